/*
 * Merges, intersects and names text formats. EachPart hands the matching optional parts of two
 * formats to one function in a fixed order, covering every part, so Apply and KeepCommon always
 * treat the same set of parts. Apply copies in each part the other format sets. KeepCommon unsets
 * each part that differs. DefaultTextFormat gives a format with no part unset.
 */
#include "flash/movie/TextFormat.h"

#include <cctype>

namespace qb::movie {

namespace {
template <typename F>
void EachPart(TextFormat& a, const TextFormat& b, F f) {
    f(a.Font, b.Font), f(a.Url, b.Url), f(a.Target, b.Target), f(a.Display, b.Display);
    f(a.Size, b.Size), f(a.LeftMargin, b.LeftMargin), f(a.RightMargin, b.RightMargin), f(a.Indent, b.Indent);
    f(a.Leading, b.Leading), f(a.BlockIndent, b.BlockIndent), f(a.LetterSpacing, b.LetterSpacing);
    f(a.Color, b.Color), f(a.Bold, b.Bold), f(a.Italic, b.Italic), f(a.Underline, b.Underline);
    f(a.Bullet, b.Bullet), f(a.Kerning, b.Kerning), f(a.Align, b.Align), f(a.TabStops, b.TabStops);
}
}  // namespace

// An unset part of `other` leaves this format's part as it was, so applying an empty format
// changes nothing.
void TextFormat::Apply(const TextFormat& other) {
    EachPart(*this, other, [](auto& mine, const auto& theirs) {
        if (theirs) mine = theirs;
    });
}

// Set against unset also counts as differing; e.g. Size 12 against 14 becomes unset, while Bold
// true against true stays.
void TextFormat::KeepCommon(const TextFormat& other) {
    EachPart(*this, other, [](auto& mine, const auto& theirs) {
        if (mine != theirs) mine.reset();
    });
}

TextFormat DefaultTextFormat() {
    TextFormat f;
    f.Font = "Times New Roman";
    f.Size = 12;
    f.Color = 0;
    f.Bold = f.Italic = f.Underline = f.Bullet = f.Kerning = false;
    f.Url = f.Target = "";
    f.Align = TextAlign::Left;
    f.LeftMargin = f.RightMargin = f.Indent = f.Leading = f.BlockIndent = f.LetterSpacing = 0;
    f.TabStops = std::vector<double>{};
    f.Display = "block";
    return f;
}

const char* AlignName(TextAlign a) {
    switch (a) {
        case TextAlign::Right: return "right";
        case TextAlign::Center: return "center";
        case TextAlign::Justify: return "justify";
        // Left and any value not listed above both give "left".
        default: return "left";
    }
}

std::optional<TextAlign> AlignNamed(std::string_view name) {
    std::string lower;
    // The cast to unsigned char keeps std::tolower defined for bytes above 127; "CENTER" becomes
    // "center" and matches Center.
    for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (TextAlign a : {TextAlign::Left, TextAlign::Right, TextAlign::Center, TextAlign::Justify})
        if (lower == AlignName(a)) return a;
    return std::nullopt;
}

}  // namespace qb::movie
