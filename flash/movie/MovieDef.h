#pragma once
#include "flash/movie/EditText.h"
#include "flash/movie/Text.h"
#include "flash/render/Image.h"
#include "flash/sound/SoundDef.h"
#include "flash/sound/SoundInfo.h"
#include "flash/swf/MovieFile.h"
#include "flash/swf/Shape.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace qb::movie {

// The tags of a timeline cut into frames: what happens on each frame, in
// file order (placements, removals, scripts, labels).
struct Timeline {
    std::vector<std::vector<swf::Tag>> Frames;
    std::vector<std::pair<std::string, int>> Labels;  // lower-cased label, frame number from 1
    std::optional<sound::StreamHead> Stream;            // the sound its SoundStreamBlocks carry

    int FrameCount() const { return std::max<int>(1, static_cast<int>(Frames.size())); }
    // Frame number from 1 of a label (case-insensitive), 0 when absent.
    int FindLabel(const std::string& label) const;
};

struct SpriteDef {
    movie::Timeline Timeline;
};

// A shape that changes between two outlines as its ratio goes from 0 to 65535.
struct MorphDef {
    swf::ShapeDef Start, End;
    // The outline at a ratio; edges and styles the two ends do not share
    // are taken from the start.
    swf::ShapeDef At(uint16_t ratio) const;
};

// A button: what it shows in each state, where the pointer meets it, and
// the scripts and sounds of its changes of state.
struct ButtonDef {
    struct Part {
        uint16_t CharacterId = 0;
        int Depth = 0;
        swf::Matrix Matrix;
        swf::ColorTransform Cx;
    };
    // A sound for a change of state (0 for none).
    struct Sound {
        uint16_t SoundId = 0;
        sound::SoundInfo Info;
    };
    // Changes of state a script answers, as the file's condition bits.
    enum Condition : uint16_t {
        IdleToOverUp = 0x1, OverUpToIdle = 0x2, OverUpToOverDown = 0x4, OverDownToOverUp = 0x8,
        OverDownToOutDown = 0x10, OutDownToOverDown = 0x20, OutDownToIdle = 0x40, IdleToOverDown = 0x80,
        OverDownToIdle = 0x100,
    };
    struct Action {
        uint16_t Conditions = 0;
        uint8_t Key = 0;  // a key press's code (0: none)
        std::span<const uint8_t> Code;
    };
    enum class State : uint8_t { Up, Over, Down };
    std::vector<Part> Up, Over, Down, Hit;
    std::vector<Action> Actions;
    bool TrackAsMenu = false;
    // Leaving the pointer (over to up), the pointer arriving (up to over),
    // pressing (over to down), releasing (down to over).
    std::array<Sound, 4> Sounds;
    movie::Timeline Timeline;  // none of its own: one still frame

    const std::vector<Part>& PartsOf(State s) const { return s == State::Up ? Up : s == State::Over ? Over : Down; }
};

struct Character {
    // Text: static text in a device font, drawn from the host's fonts
    // (static text in embedded fonts is a Shape).
    enum class Kind : uint8_t { Shape, Sprite, Morph, Bitmap, Button, Text, EditText };
    Character::Kind Kind = Kind::Shape;
    std::shared_ptr<const swf::ShapeDef> Shape;
    std::shared_ptr<const SpriteDef> Sprite;
    std::shared_ptr<const MorphDef> Morph;
    std::shared_ptr<const render::Image> Bitmap;
    std::shared_ptr<const ButtonDef> Button;
    std::shared_ptr<const StaticTextDef> Text;
    // Static text in embedded fonts as its glyphs too (Shape is its outline).
    std::shared_ptr<const TextShape> StaticGlyphs;
    std::shared_ptr<const EditTextDef> EditText;
};

// Everything a movie file defines, read once; shared by its players.
class MovieDef {
public:
    // Null when the bytes are not a movie we can play (error says why):
    // TooLarge once the file and what its definitions make pass `budget`
    // bytes.
    static std::shared_ptr<const MovieDef> Load(std::vector<uint8_t> file, swf::LoadError& error,
                                                size_t budget = swf::kMaxMovieMemory);

    const swf::MovieFile& File() const { return file_; }
    const Timeline& Root() const { return root_; }
    // A movie may free an id and define it again later (one picture a frame
    // under one id): what an id means depends on the root's frame (from 1).
    // A frame before the id's first definition sees that first definition,
    // so a placement ahead of its definition still finds it.
    const Character* FindAt(uint16_t id, int frame) const;
    // Whether the id has more than one meaning over the timeline.
    bool Redefined(uint16_t id) const;
    // The id's last definition, as the whole file leaves it.
    const Character* Find(uint16_t id) const;
    // The embedded font of that name with glyph outlines, the one of the
    // same style first; null when none.
    std::shared_ptr<const FontDef> FindFont(const std::string& name, bool bold, bool italic) const;
    const render::Image* FindBitmapAt(uint16_t id, int frame) const;
    const render::Image* FindBitmap(uint16_t id) const;
    swf::Rgba Background() const { return background_; }
    const sound::SoundDef* FindSound(uint16_t id) const;
    // The character exported (or bound to a class) under `name`, 0 when none.
    uint16_t FindExport(const std::string& name) const;
    // Every name a character is exported under.
    std::vector<std::string> ExportNames(uint16_t id) const;
    // Whether a text field shows a variable (setting variables then changes
    // the picture).
    bool HasBoundText() const { return boundText_; }

    // Ceilings that keep hostile movies bounded.
    static constexpr int kMaxSpriteNesting = 32;
    static constexpr size_t kMaxBitmapPixels = size_t{16} << 20;

private:
    struct OverBudget {};
    // Counts bytes the movie holds; throws OverBudget past the budget.
    void Charge(size_t bytes);
    void ReadTimeline(std::span<const uint8_t> tags, Timeline& out, int nesting);
    void Define(const swf::Tag& tag, int nesting);
    void Put(uint16_t id, std::optional<Character> c);
    Character* Latest(uint16_t id);

    // One meaning of an id from the root frame that defines (or frees) it on.
    struct Version {
        int Frame = 1;
        std::optional<Character> Char;  // none: freed
    };

    swf::MovieFile file_;
    Timeline root_;
    std::unordered_map<uint16_t, std::vector<Version>> dictionary_;  // each in file order
    int defineFrame_ = 1;  // the root frame the tags being read belong to
    std::vector<uint8_t> jpegTables_;
    FontTable fonts_;  // for the texts defined after them
    // Sounds apart from the other characters: a movie that reuses a sound's
    // id for a shape keeps both.
    std::unordered_map<uint16_t, sound::SoundDef> sounds_;
    std::unordered_map<std::string, uint16_t> exports_;
    swf::Rgba background_{255, 255, 255, 255};
    bool backgroundSet_ = false;
    bool boundText_ = false;
    size_t bitmapPixels_ = 0;
    size_t bytes_ = 0;
    size_t budget_ = swf::kMaxMovieMemory;
};

}  // namespace qb::movie
