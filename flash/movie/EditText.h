#pragma once
#include "flash/movie/FontHost.h"
#include "flash/movie/GlyphShape.h"
#include "flash/movie/Text.h"
#include "flash/movie/TextLayout.h"
#include "flash/swf/Shape.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qb::swf { class Reader; }

namespace qb::movie {

// A text field (DefineEditText). The player shows it and never lets anyone
// type into it: what it shows is its initial text, or the value of the
// variable it is bound to.
struct EditTextDef {
    swf::Rect Bounds;
    bool HasText = false, WordWrap = false, Multiline = false, Password = false, ReadOnly = false;
    bool AutoSize = false, NoSelect = false, Border = false, WasStatic = false, Html = false, UseOutlines = false;
    std::shared_ptr<const FontDef> Font;  // null: no font named, or none by that id
    std::string FontClass;
    double FontHeight = 240;  // twips
    swf::Rgba Color{0, 0, 0, 255};
    // The movie's border flag gives both a frame and a fill; scripts set
    // each apart, and their colours.
    bool Background = false;
    swf::Rgba BackgroundColor{255, 255, 255, 255}, BorderColor{0, 0, 0, 255};
    uint16_t MaxLength = 0;  // 0: any length
    TextAlign Align = TextAlign::Left;
    double LeftMargin = 0, RightMargin = 0, Indent = 0, Leading = 0;
    std::string VariableName;
    std::string InitialText;
};

// Reads the body after the character id.
EditTextDef ReadEditText(swf::Reader& r, const FontTable& fonts);

// The characters the field shows for `text`: HTML reduced to plain text,
// cut to the maximum length, starred in a password field; a single-line
// field shows no line breaks.
std::u32string ShownText(const EditTextDef& field, std::string_view text, bool utf8);

// How much room a field's text takes (twips): its widest line, its lines'
// height, and how many lines there are and fit in the field.
struct TextExtent {
    double Width = 0, Height = 0;
    double Ascent = 0, Descent = 0;  // of the field's font at its size
    int Lines = 0, Visible = 1;
};
// Glyph advances as BuildEditText takes them (no host: the embedded font's
// only).
TextExtent MeasureEditText(const EditTextDef& field, std::string_view text, bool utf8, HostGlyphCache* host);

// The field showing `text` as one shape: its background and border, then
// the lines that fit its height. Glyphs come from the embedded font when
// the field uses its outlines, from `host` otherwise (none: no text).
// `caret`: where a field being typed into shows its caret; `selection`:
// the characters [first, second) shown selected.
TextShape BuildEditText(const EditTextDef& field, std::string_view text, bool utf8, HostGlyphCache* host,
                        std::optional<size_t> caret = std::nullopt, std::pair<size_t, size_t> selection = {});

// Where in `text` (as ShownText gives it) a click at (x, y) in the field's
// space puts the caret: before the character whose left half it is on.
// `between` false: the character the point is on instead (the text's
// length when on none).
size_t CharAtPoint(const EditTextDef& field, std::u32string_view text, double x, double y, HostGlyphCache* host,
                   bool between = true);

}  // namespace qb::movie
