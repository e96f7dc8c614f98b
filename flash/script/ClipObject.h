#pragma once
#include "flash/script/Object.h"

#include <memory>
#include <string>

namespace qb::movie { class DisplayObject; }

namespace qb::script {

// A display object's face in the scripts: its variables live here, and
// its display properties (_x, _alpha...), children by instance name and
// the path names (_root, _parent, _levelN) answer through it. It outlives
// a removed clip harmlessly: the clip's properties then read undefined.
class ClipObject : public Object {
public:
    ClipObject(Object* proto, std::weak_ptr<movie::DisplayObject> target)
        : Object(proto), Target(std::move(target)) {}
    ~ClipObject() override;
    ObjectClass Class() const override { return ObjectClass::Clip; }
    bool GetSpecial(Runtime& rt, const std::string& name, Value& out) override;
    bool SetSpecial(Runtime& rt, const std::string& name, const Value& v) override;
    bool HasSpecial(Runtime& rt, const std::string& name) override;
    void SpecialKeys(std::vector<std::pair<uint64_t, std::string>>& out) override;
    // What its scripts drew in the clip counts too.
    size_t Footprint() const override;

    std::shared_ptr<movie::DisplayObject> Live() const;
    std::weak_ptr<movie::DisplayObject> Target;
};

// The numbered display properties of GetProperty/SetProperty (0 _x ...
// 21 _ymouse); -1 for a name that is none of them.
int DisplayPropertyIndex(const std::string& name);
Value GetDisplayProperty(Runtime& rt, movie::DisplayObject& d, int index);
void SetDisplayProperty(Runtime& rt, movie::DisplayObject& d, int index, const Value& v);
// The object's outline in its own space, in twips (empty: nothing drawn).
struct Box {
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    bool Empty = true;
};
Box LocalBounds(const movie::DisplayObject& d);

}  // namespace qb::script

namespace qb::movie { class Clip; }
namespace qb::script {
// gotoAndPlay/gotoAndStop and the goto actions: a frame number, a label,
// or "clip:frame"; `bias` is added to a number (scene offsets).
void GotoFrame(Runtime& rt, movie::Clip& clip, const Value& frame, bool play, int bias = 0);
}  // namespace qb::script
