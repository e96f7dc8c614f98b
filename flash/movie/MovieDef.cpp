/*
 * Builds a movie's definition from its file: the root timeline's frames and labels, plus a
 * dictionary where each id keeps a list of meanings tagged with the root frame that defined them,
 * so playback can ask what an id meant at a given frame. Load parses the file, then ReadTimeline
 * walks the tags. It keeps the tags that play on a frame and hands definition tags to Define,
 * which recurses back into ReadTimeline for sprites. Every stored structure is charged against a
 * byte budget; Charge throws OverBudget, which Load turns into TooLarge. Fonts, sounds, exports
 * and JPEG tables sit in their own maps, where a later definition replaces an earlier one.
 */
#include "flash/movie/MovieDef.h"

#include "flash/movie/BitmapDecoder.h"
#include "flash/movie/Button.h"
#include "flash/movie/Footprint.h"
#include "flash/movie/LowerCase.h"
#include "flash/movie/Morph.h"
#include "flash/swf/Reader.h"

#include <algorithm>

namespace qb::movie {


// Labels are stored lowercased by ReadTimeline, so lowering the key makes the match
// case-insensitive. The first label with that name wins, and 0, which is never a frame because
// frames count from 1, means no such label.
int Timeline::FindLabel(const std::string& label) const {
    const std::string key = LowerCase(label);
    for (const auto& [name, frame] : Labels)
        if (name == key) return frame;
    return 0;
}

// A parse error returns null with `error` set. An OverBudget thrown anywhere in the nested reads
// also returns null, with TooLarge, so a caller never gets a half-read definition.
std::shared_ptr<const MovieDef> MovieDef::Load(std::vector<uint8_t> file, swf::LoadError& error, size_t budget) {
    auto def = std::shared_ptr<MovieDef>(new MovieDef());
    def->budget_ = budget;
    error = swf::ParseMovieFile(file, def->file_);
    if (error != swf::LoadError::None) return nullptr;
    try {
        // The file's own bytes are charged first, so a file already over the budget fails before
        // any tag is read.
        def->Charge(def->file_.Bytes.capacity());
        def->ReadTimeline(def->file_.Tags(), def->root_, 0);
    } catch (const OverBudget&) {
        error = swf::LoadError::TooLarge;
        return nullptr;
    }
    return def;
}

// Versions are in ascending Frame order because Put appends with defineFrame_, which only grows.
// upper_bound finds the first version defined after `frame`, and the one before it is the meaning
// at `frame`. Example: versions at frames 1 and 5, asked for frame 3, upper_bound gives 5, so
// frame 1's meaning. A frame before every version falls back to the first. A freed version gives
// null.
const Character* MovieDef::FindAt(uint16_t id, int frame) const {
    auto it = dictionary_.find(id);
    if (it == dictionary_.end() || it->second.empty()) return nullptr;
    const std::vector<Version>& versions = it->second;
    auto after = std::upper_bound(versions.begin(), versions.end(), frame,
                                  [](int f, const Version& v) { return f < v.Frame; });
    const Version& v = after == versions.begin() ? versions.front() : *std::prev(after);
    return v.Char ? &*v.Char : nullptr;
}

// The total only grows. Once it passes the budget, each further charge throws again, unwinding to
// Load.
void MovieDef::Charge(size_t bytes) {
    bytes_ += bytes;
    if (bytes_ > budget_) throw OverBudget{};
}

// The newest meaning, whatever frame is playing; an id whose latest version freed it gives null.
const Character* MovieDef::Find(uint16_t id) const {
    auto it = dictionary_.find(id);
    if (it == dictionary_.end() || it->second.empty() || !it->second.back().Char) return nullptr;
    return &*it->second.back().Char;
}

// Counts every version, a FreeCharacter's empty one too, so a freed id reads as redefined.
bool MovieDef::Redefined(uint16_t id) const {
    auto it = dictionary_.find(id);
    return it != dictionary_.end() && it->second.size() > 1;
}

// An empty `c` records the id as freed from the current define frame on.
void MovieDef::Put(uint16_t id, std::optional<Character> c) {
    std::vector<Version>& versions = dictionary_[id];
    // Two meanings within one frame: the later one is what the frame sees.
    if (!versions.empty() && versions.back().Frame == defineFrame_) versions.pop_back();
    versions.push_back({defineFrame_, std::move(c)});
}

// Like Find but writable, so DefineButtonSound can amend the newest button in place.
Character* MovieDef::Latest(uint16_t id) {
    auto it = dictionary_.find(id);
    if (it == dictionary_.end() || it->second.empty() || !it->second.back().Char) return nullptr;
    return &*it->second.back().Char;
}

const sound::SoundDef* MovieDef::FindSound(uint16_t id) const {
    auto it = sounds_.find(id);
    return it == sounds_.end() ? nullptr : &it->second;
}

// 0 when no export or symbol class has that name.
uint16_t MovieDef::FindExport(const std::string& name) const {
    auto it = exports_.find(name);
    return it == exports_.end() ? 0 : it->second;
}

std::vector<std::string> MovieDef::ExportNames(uint16_t id) const {
    std::vector<std::string> names;
    for (const auto& [name, exported] : exports_)
        if (exported == id) names.push_back(name);
    std::sort(names.begin(), names.end());  // one answer, whatever the map's order
    return names;
}

namespace {
// Null both for a missing id and for a character that is not a bitmap.
const render::Image* BitmapOf(const Character* c) {
    return c && c->Kind == Character::Kind::Bitmap ? c->Bitmap.get() : nullptr;
}
}  // namespace

const render::Image* MovieDef::FindBitmapAt(uint16_t id, int frame) const { return BitmapOf(FindAt(id, frame)); }

const render::Image* MovieDef::FindBitmap(uint16_t id) const { return BitmapOf(Find(id)); }

// `frame` collects the tags a frame plays until ShowFrame closes it. A label names the frame still
// being built, numbered from 1.
void MovieDef::ReadTimeline(std::span<const uint8_t> tags, Timeline& out, int nesting) {
    swf::TagWalker walker(tags);
    std::vector<swf::Tag> frame;
    while (auto tag = walker.Next()) {
        // What a sprite defines belongs to the root frame that holds the sprite.
        if (nesting == 0) defineFrame_ = static_cast<int>(out.Frames.size()) + 1;
        switch (tag->Code) {
            case swf::tags::ShowFrame:
                Charge(sizeof frame + frame.size() * sizeof(swf::Tag));
                out.Frames.push_back(std::move(frame));
                // Leaves the moved-from vector in a known empty state for the next frame.
                frame.clear();
                break;
            case swf::tags::FrameLabel: {
                swf::Reader r(tag->Body);
                out.Labels.emplace_back(LowerCase(r.String()), static_cast<int>(out.Frames.size()) + 1);
                Charge(sizeof out.Labels.back() + out.Labels.back().first.capacity());
                break;
            }
            case swf::tags::PlaceObject:
            case swf::tags::PlaceObject2:
            case swf::tags::PlaceObject3:
            case swf::tags::RemoveObject:
            case swf::tags::RemoveObject2:
            case swf::tags::DoAction:
            case swf::tags::DoInitAction:
            case swf::tags::StartSound:
            case swf::tags::StartSound2:
            case swf::tags::SoundStreamBlock:
                frame.push_back(*tag);
                break;
            case swf::tags::SoundStreamHead:
            case swf::tags::SoundStreamHead2:
                // A later stream head replaces the earlier one for this timeline.
                out.Stream = sound::ReadStreamHead(tag->Body);
                break;
            case swf::tags::SetBackgroundColor:
                // Only the first background color of the root counts; sprites' colors and later
                // ones are ignored.
                if (!backgroundSet_ && nesting == 0) {
                    swf::Reader r(tag->Body);
                    background_ = r.ReadRgb();
                    backgroundSet_ = true;
                }
                break;
            default:
                Define(*tag, nesting);
                break;
        }
    }
    // Tags after the last ShowFrame still make a frame (the player shows it).
    if (!frame.empty()) {
        Charge(sizeof frame + frame.size() * sizeof(swf::Tag));
        out.Frames.push_back(std::move(frame));
    }
    // A timeline with no frame at all still has the one it shows empty.
    if (out.Frames.empty()) out.Frames.emplace_back();
}

void MovieDef::Define(const swf::Tag& tag, int nesting) {
    swf::Reader r(tag.Body);
    // Every definition counts, one that replaces another too: a movie
    // redefining one id over and over is as hostile as one defining many.
    auto put = [this](uint16_t id, Character c, size_t bytes) {
        Charge(sizeof(Character) + bytes);
        Put(id, std::move(c));
    };
    switch (tag.Code) {
        case swf::tags::DefineShape:
        case swf::tags::DefineShape2:
        case swf::tags::DefineShape3:
        case swf::tags::DefineShape4: {
            const uint16_t id = r.U16();
            // The tag code picks the shape format the reader expects: 1 to 4.
            const int version = tag.Code == swf::tags::DefineShape    ? 1
                                : tag.Code == swf::tags::DefineShape2 ? 2
                                : tag.Code == swf::tags::DefineShape3 ? 3
                                                                      : 4;
            Character c;
            c.Shape = std::make_shared<swf::ShapeDef>(swf::ReadShape(r, version));
            const size_t bytes = Footprint(*c.Shape);
            put(id, std::move(c), bytes);
            break;
        }
        case swf::tags::DefineMorphShape:
        case swf::tags::DefineMorphShape2: {
            const uint16_t id = r.U16();
            Character c;
            c.Kind = Character::Kind::Morph;
            c.Morph = std::make_shared<MorphDef>(ReadMorph(r, tag.Code == swf::tags::DefineMorphShape2 ? 2 : 1));
            const size_t bytes = Footprint(c.Morph->Start) + Footprint(c.Morph->End);
            put(id, std::move(c), bytes);
            break;
        }
        case swf::tags::DefineSprite: {
            // Sprites nested this deep are skipped with their whole body, leaving the id
            // undefined; this bounds the ReadTimeline-Define recursion.
            if (nesting >= kMaxSpriteNesting) break;
            const uint16_t id = r.U16();
            r.U16();  // declared frame count: the ShowFrame tags decide
            auto sprite = std::make_shared<SpriteDef>();
            ReadTimeline(r.Rest(), sprite->Timeline, nesting + 1);
            Character c;
            c.Kind = Character::Kind::Sprite;
            c.Sprite = std::move(sprite);
            put(id, std::move(c), sizeof(SpriteDef));  // its frames counted as they were read
            break;
        }
        case swf::tags::DefineFont:
        case swf::tags::DefineFont2:
        case swf::tags::DefineFont3: {
            const uint16_t id = r.U16();
            const int version = tag.Code == swf::tags::DefineFont ? 1 : tag.Code == swf::tags::DefineFont2 ? 2 : 3;
            auto font = std::make_shared<FontDef>(ReadFont(r, version));
            Charge(Footprint(*font));
            // Fonts are not versioned by frame: a later font with the same id replaces the earlier
            // one for text read after it.
            fonts_.insert_or_assign(id, std::move(font));
            break;
        }
        case swf::tags::DefineFontInfo:
        case swf::tags::DefineFontInfo2: {
            auto it = fonts_.find(r.U16());
            // Font info for an id with no font is ignored.
            if (it != fonts_.end()) ReadFontInfo(r, tag.Code == swf::tags::DefineFontInfo2 ? 2 : 1, *it->second);
            break;
        }
        case swf::tags::DefineText:
        case swf::tags::DefineText2: {
            const uint16_t id = r.U16();
            auto text = std::make_shared<StaticTextDef>(
                ReadStaticText(r, tag.Code == swf::tags::DefineText2 ? 2 : 1, fonts_));
            Character c;
            size_t bytes = Footprint(*text);
            // Text that needs host glyphs stays a Text character. Otherwise its glyphs become one
            // shape now, and the aliasing pointer makes Shape point at the outline while sharing
            // ownership of the whole TextShape.
            if (text->NeedsHost()) {
                c.Kind = Character::Kind::Text;
            } else {
                auto shape = std::make_shared<const TextShape>(BuildStaticText(*text, nullptr));
                bytes += Footprint(*shape);
                c.Shape = std::shared_ptr<const swf::ShapeDef>(shape, &shape->Outline);
                c.StaticGlyphs = std::move(shape);
            }
            c.Text = std::move(text);  // keeps the glyphs' fonts
            put(id, std::move(c), bytes);
            break;
        }
        case swf::tags::DefineEditText: {
            const uint16_t id = r.U16();
            Character c;
            c.Kind = Character::Kind::EditText;
            c.EditText = std::make_shared<EditTextDef>(ReadEditText(r, fonts_));
            // Becomes true once any edit field names a variable, and is never reset.
            boundText_ = boundText_ || !c.EditText->VariableName.empty();
            const size_t bytes = Footprint(*c.EditText);
            put(id, std::move(c), bytes);
            break;
        }
        case swf::tags::DefineButton:
        case swf::tags::DefineButton2: {
            const uint16_t id = r.U16();
            Character c;
            c.Kind = Character::Kind::Button;
            c.Button = std::make_shared<ButtonDef>(ReadButton(r, tag.Code == swf::tags::DefineButton2 ? 2 : 1));
            const size_t bytes = Footprint(*c.Button);
            put(id, std::move(c), bytes);
            break;
        }
        case swf::tags::DefineButtonSound: {
            Character* c = Latest(r.U16());
            if (!c || c->Kind != Character::Kind::Button) break;
            // The sounds go into a copy that then replaces the pointer, so anything still holding
            // the old ButtonDef keeps it unchanged; the whole copy is charged again.
            auto button = std::make_shared<ButtonDef>(*c->Button);
            ReadButtonSounds(r, *button);
            Charge(Footprint(*button));
            c->Button = std::move(button);
            break;
        }
        case swf::tags::FreeCharacter: {
            const uint16_t id = r.U16();
            // A free is recorded only for an id read in full and already in the dictionary.
            if (!r.Overrun() && dictionary_.contains(id)) Put(id, std::nullopt);
            break;
        }
        case swf::tags::DefineSound: {
            const uint16_t id = r.U16();
            if (auto sound = sound::ReadDefineSound(r.Rest()); sound && !r.Overrun()) {
                Charge(sizeof *sound);  // its samples stay in the file's bytes
                sounds_.insert_or_assign(id, *sound);
            }
            break;
        }
        case swf::tags::ExportAssets:
        case swf::tags::SymbolClass: {
            const uint16_t count = r.U16();
            // Stops at the declared count or as soon as the reader runs past the body. A name cut
            // short by the end is dropped, not stored.
            for (int i = 0; i < count && !r.Overrun(); ++i) {
                const uint16_t id = r.U16();
                std::string name = r.String();
                if (r.Overrun()) break;
                Charge(sizeof(std::pair<std::string, uint16_t>) + name.capacity());
                exports_.insert_or_assign(std::move(name), id);
            }
            break;
        }
        case swf::tags::JpegTables:
            Charge(tag.Body.size());
            jpegTables_.assign(tag.Body.begin(), tag.Body.end());
            break;
        case swf::tags::DefineBits:
        case swf::tags::DefineBitsJpeg2:
        case swf::tags::DefineBitsJpeg3:
        case swf::tags::DefineBitsJpeg4:
        case swf::tags::DefineBitsLossless:
        case swf::tags::DefineBitsLossless2: {
            // A body shorter than 2 bytes has no room for an id.
            if (tag.Body.size() < 2) break;
            const uint16_t id = r.U16();
            // The decoder gets only what is left of the movie-wide pixel allowance, and the
            // decoded image's Pixels size is added to it. A failed decode leaves the id undefined.
            auto image = DecodeBitmap(tag.Code, r.Rest(), jpegTables_, kMaxBitmapPixels - bitmapPixels_);
            if (!image) break;
            bitmapPixels_ += image->Pixels.size();
            const size_t bytes = Footprint(*image);
            Character c;
            c.Kind = Character::Kind::Bitmap;
            c.Bitmap = std::move(image);
            put(id, std::move(c), bytes);
            break;
        }
        default:
            break;  // unknown or unsupported: skipped
    }
}

// Returns the first font of that name with outlines and the asked style. Failing that, the first
// outline font of that name in the map's order, or null if there is none.
std::shared_ptr<const FontDef> MovieDef::FindFont(const std::string& name, bool bold, bool italic) const {
    std::shared_ptr<const FontDef> any;
    for (const auto& [id, font] : fonts_) {
        if (!font || font->Name != name || !font->HasOutlines()) continue;
        if (font->Bold == bold && font->Italic == italic) return font;
        if (!any) any = font;
    }
    return any;
}

}  // namespace qb::movie
