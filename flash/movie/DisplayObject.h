#pragma once
#include "flash/movie/MovieDef.h"
#include "flash/render/BlendMode.h"
#include "flash/swf/Filter.h"
#include "flash/swf/Types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>
#include <string>

namespace qb::script { class Object; }

namespace qb::movie {

class Clip;
class Drawing;
class EditField;

// Clip events a placed clip's own scripts answer (onClipEvent).
enum ClipEvent : uint32_t {
    EventLoad = 0x1, EventEnterFrame = 0x2, EventUnload = 0x4, EventMouseMove = 0x8, EventMouseDown = 0x10,
    EventMouseUp = 0x20, EventKeyDown = 0x40, EventKeyUp = 0x80, EventData = 0x100, EventInitialize = 0x200,
    EventPress = 0x400, EventRelease = 0x800, EventReleaseOutside = 0x1000, EventRollOver = 0x2000,
    EventRollOut = 0x4000, EventDragOver = 0x8000, EventDragOut = 0x10000, EventKeyPress = 0x20000,
    EventConstruct = 0x40000,
};
struct ClipAction {
    uint32_t Events = 0;
    uint8_t Key = 0;  // for key presses
    std::span<const uint8_t> Code;
};

// One PlaceObject tag (any of the three forms), fields present or not.
struct PlaceRecord {
    int Depth = 0;
    bool Move = false;  // modifies what is at the depth rather than adding
    std::optional<uint16_t> CharacterId;
    std::optional<swf::Matrix> Matrix;
    std::optional<swf::ColorTransform> Cx;
    std::optional<uint16_t> Ratio;
    std::optional<std::string> Name;
    std::optional<int> ClipDepth;
    std::optional<std::vector<swf::Filter>> Filters;
    std::optional<render::BlendMode> Blend;
    std::optional<bool> CacheAsBitmap;
    std::optional<swf::Rgba> OpaqueBackground;
    std::vector<ClipAction> Actions;
};

// Reads a PlaceObject, PlaceObject2 or PlaceObject3 tag of a movie of
// `version` (which sets the width of clip event flags).
PlaceRecord ReadPlaceRecord(const swf::Tag& tag, int version = 6);
// The depth a RemoveObject or RemoveObject2 tag clears.
int ReadRemoveDepth(const swf::Tag& tag);

// Something on the stage: a shape, a morph, a clip. Depth orders siblings;
// ClipDepth > 0 makes it a mask over the siblings up to that depth.
class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject(const Character* character, uint16_t id) : Char(character), CharacterId(id) {}
    virtual ~DisplayObject() = default;

    virtual Clip* AsClip() { return nullptr; }
    virtual EditField* AsField() { return nullptr; }
    // "_level0.a.b": how scripts name this object.
    std::string Path() const;

    const Character* Char;
    uint16_t CharacterId;
    int Depth = 0;
    swf::Matrix Matrix;
    swf::ColorTransform Cx;
    uint16_t Ratio = 0;
    std::string Name;
    int ClipDepth = 0;
    render::BlendMode Blend = render::BlendMode::Normal;
    std::vector<swf::Filter> Filters;
    bool CacheAsBitmap = false;
    // A colour filling the object's bounding box under what it shows.
    std::optional<swf::Rgba> OpaqueBackground;
    // scrollRect: the part of its own space (twips) the object shows, with
    // that part's corner where its origin would be.
    std::optional<swf::Rect> ScrollRect;
    bool Visible = true;
    bool Scripted = false;  // moved by a script: the timeline no longer moves it
    uint64_t BornTick = 0;
    std::shared_ptr<const int> LiveToken;  // its count of holders is the movie's object count
    Clip* Parent = nullptr;
    std::vector<ClipAction> Actions;
    // Its object in the movie's scripts, once a script has met it (the
    // script heap owns it and clears this when it goes).
    script::Object* Face = nullptr;
    // _xscale, _yscale and _rotation as scripts last set them: the matrix
    // alone cannot tell a negative scale from a half turn.
    struct ScriptTransform {
        double XScale = 100, YScale = 100, Rotation = 0;
    };
    std::optional<ScriptTransform> Transform;
    bool Removed = false;  // taken off the stage
    // Where a drag of it last ended: the slash path of the clip under the
    // pointer then (_droptarget).
    std::string DropTarget;
    // What its scripts drew, under its children (shared by a duplicate).
    std::shared_ptr<Drawing> Drawn;
    // setMask: the object this one shows only through, and the one it is
    // the mask of (a mask is not drawn in its own right).
    std::weak_ptr<DisplayObject> MaskedBy;
    std::weak_ptr<DisplayObject> Masking;
    // The live, not removed mask over this object, if any.
    std::shared_ptr<DisplayObject> ScriptMask() const;
    bool IsScriptMask() const;

    // The whole matrix from this object's space to the stage's.
    swf::Matrix ToStage() const;
};

}  // namespace qb::movie
