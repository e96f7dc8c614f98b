#pragma once
#include "flash/movie/TextFormat.h"

#include <string>
#include <vector>

namespace qb::movie {

// A field's text with a format for each character; paragraphs end at '\r'.
struct RichText {
    std::u32string Chars;
    std::vector<TextFormat> Formats;  // one a character
    void Append(std::u32string_view s, const TextFormat& f) {
        Chars.append(s);
        Formats.insert(Formats.end(), s.size(), f);
    }
};

// The markup a field accepts (p, br, b, i, u, font, a, li, textformat and
// the common entities) read onto `base`. Unknown tags are dropped, their
// text kept; `condenseWhite` turns each run of white space, line breaks
// too, into one space and drops what leads a line. Paragraphs break lines
// only in a multiline field.
RichText ParseHtml(std::u32string_view html, const TextFormat& base, bool condenseWhite, bool multiline);

// The text as the field prints its markup (UTF-8): a P (or LI) per paragraph with
// its whole FONT, inner tags where runs differ, TEXTFORMAT when the
// paragraph has margins, indent, leading or tab stops; nothing for no
// text. `empty` formats a paragraph with no characters.
std::string PrintHtml(const RichText& text, const TextFormat& empty);

}  // namespace qb::movie
