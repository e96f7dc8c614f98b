/*
 * Converts between a field's markup and RichText, a UTF-32 string with one TextFormat per
 * character. ParseHtml scans the input once and keeps a stack of open tags, each paired with the
 * format it set up. Text is appended in the top entry's format, a closing tag pops back to its
 * match, and paragraph ends become '\r'. PrintHtml splits the text at '\r' and writes each
 * paragraph's P or LI, FONT and TEXTFORMAT from the format of the paragraph's first character.
 * Within a paragraph, Run opens or closes nested FONT tags as run formats change. Narrow produces
 * the UTF-8 used by string format fields and by the printed markup.
 */
#include "flash/movie/HtmlText.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace qb::movie {

namespace {

// ASCII-only case folding, so tag and attribute names match case-insensitively only in ASCII.
char32_t Lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
bool IsWhite(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Encodes UTF-8 by code point range: one byte below 0x80, two below 0x800, three below 0x10000,
// four otherwise; U+00E9 becomes 0xC3 0xA9.
std::string Narrow(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) out.push_back(static_cast<char>(c));
        else if (c < 0x800) out += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                    static_cast<char>(0x80 | (c & 0x3F))};
        else
            out += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                    static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

// Attributes are kept in source order; Attr returns the first match, so a repeated key's later
// values are never read.
struct Tag {
    std::u32string Name;  // lower case
    bool Closing = false;
    std::vector<std::pair<std::u32string, std::u32string>> Attrs;
    const std::u32string* Attr(std::u32string_view name) const {
        for (const auto& [k, v] : Attrs)
            if (k == name) return &v;
        return nullptr;
    }
};

// The inside of <...>.
Tag ReadTag(std::u32string_view s) {
    // A leading '/' marks a closing tag, and the name runs to white space or '/', so "br/" reads
    // as br. Keys are lower-cased and values kept as written, double-quoted, single-quoted or bare
    // up to white space: `font COLOR='#FF0000' size=12` gives name font, color #FF0000, size 12.
    Tag t;
    size_t i = 0;
    if (i < s.size() && s[i] == '/') t.Closing = true, ++i;
    while (i < s.size() && !IsWhite(s[i]) && s[i] != '/') t.Name.push_back(Lower(s[i++]));
    while (i < s.size()) {
        while (i < s.size() && (IsWhite(s[i]) || s[i] == '/')) ++i;
        std::u32string key;
        while (i < s.size() && !IsWhite(s[i]) && s[i] != '=') key.push_back(Lower(s[i++]));
        while (i < s.size() && IsWhite(s[i])) ++i;
        std::u32string value;
        if (i < s.size() && s[i] == '=') {
            ++i;
            while (i < s.size() && IsWhite(s[i])) ++i;
            if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
                const char32_t quote = s[i++];
                while (i < s.size() && s[i] != quote) value.push_back(s[i++]);
                // Steps over the closing quote; on an unterminated value i passes s.size() and
                // every loop condition then fails.
                ++i;
            } else {
                while (i < s.size() && !IsWhite(s[i])) value.push_back(s[i++]);
            }
        }
        // A stray '=' yields an empty key, which is dropped; a key without '=' is kept with an
        // empty value.
        if (!key.empty()) t.Attrs.emplace_back(std::move(key), std::move(value));
    }
    return t;
}

// Reads the leading number as strtod does, so "12px" reads 12; no digits, or an infinite or NaN
// result, gives the fallback.
double Number(const std::u32string& s, double fallback) {
    const std::string n = Narrow(s);
    char* end = nullptr;
    const double d = std::strtod(n.c_str(), &end);
    return end != n.c_str() && std::isfinite(d) ? d : fallback;
}

// "#rrggbb": the hex digits up to the first that is none, the last six
// of them counting.
std::optional<uint32_t> Colour(const std::u32string& s) {
    // White space right after '#' is skipped. Because each step masks to 24 bits, "#1234567" keeps
    // 234567; "#zz" has no digits and gives no colour.
    if (s.empty() || s[0] != '#') return std::nullopt;
    uint32_t c = 0;
    size_t i = 1;
    while (i < s.size() && IsWhite(s[i])) ++i;
    const size_t first = i;
    for (; i < s.size(); ++i) {
        const char32_t h = Lower(s[i]);
        const int v = h >= '0' && h <= '9' ? static_cast<int>(h - '0') : h >= 'a' && h <= 'f' ? static_cast<int>(h - 'a' + 10) : -1;
        if (v < 0) break;
        c = (c << 4 | static_cast<uint32_t>(v)) & 0xFFFFFF;
    }
    if (i == first) return std::nullopt;
    return c;
}

// Reads a tag's attributes into the format it opens.
void Open(const Tag& t, TextFormat& f) {
    // Each tag starts from a copy of the enclosing format, so attributes accumulate down the
    // nesting; tags not listed leave the copy unchanged, which is how unknown tags keep their
    // text's format.
    if (t.Name == U"b") f.Bold = true;
    else if (t.Name == U"i") f.Italic = true;
    else if (t.Name == U"u") f.Underline = true;
    else if (t.Name == U"li") f.Bullet = true;
    else if (t.Name == U"p") {
        // A name AlignNamed does not recognise leaves the inherited alignment.
        if (const auto* a = t.Attr(U"align"))
            if (auto align = AlignNamed(Narrow(*a))) f.Align = align;
    } else if (t.Name == U"a") {
        if (const auto* a = t.Attr(U"href")) f.Url = Narrow(*a);
        if (const auto* a = t.Attr(U"target")) f.Target = Narrow(*a);
    } else if (t.Name == U"font") {
        if (const auto* a = t.Attr(U"face")) f.Font = Narrow(*a);
        if (const auto* a = t.Attr(U"size")) {
            // "+2" and "-2" are relative to the size around.
            const double n = Number(*a, 0);
            // A leading sign makes the size relative: "+2" under 14 gives 16, and with no outer
            // size 12 is assumed, giving 14; "10" gives 10, and an unreadable size gives 0.
            f.Size = !a->empty() && ((*a)[0] == '+' || (*a)[0] == '-') ? f.Size.value_or(12) + n : n;
        }
        if (const auto* a = t.Attr(U"color"))
            if (auto c = Colour(*a)) f.Color = c;
        if (const auto* a = t.Attr(U"letterspacing")) f.LetterSpacing = Number(*a, 0);
        // Any nonzero number turns kerning on.
        if (const auto* a = t.Attr(U"kerning")) f.Kerning = Number(*a, 0) != 0;
    } else if (t.Name == U"textformat") {
        // Pairs each attribute name with the numeric paragraph member it sets; an absent attribute
        // leaves its member as inherited.
        struct Part {
            std::u32string_view Name;
            std::optional<double> TextFormat::*Slot;
        };
        for (const Part& p : {Part{U"leftmargin", &TextFormat::LeftMargin}, Part{U"rightmargin", &TextFormat::RightMargin},
                              Part{U"indent", &TextFormat::Indent}, Part{U"leading", &TextFormat::Leading},
                              Part{U"blockindent", &TextFormat::BlockIndent}})
            if (const auto* a = t.Attr(p.Name)) f.*p.Slot = Number(*a, 0);
    }
}

// Only these six names, matched case-sensitively, are decoded; anything else after '&' stays
// literal text.
constexpr std::array<std::pair<std::u32string_view, char32_t>, 6> kEntities{
    {{U"amp", '&'}, {U"lt", '<'}, {U"gt", '>'}, {U"quot", '"'}, {U"apos", '\''}, {U"nbsp", 0xA0}}};

// Whole numbers below 1e15 print without a decimal point (12, not 12.000000); others use %g with
// six significant digits.
std::string Num(double d) {
    char buf[40];
    if (d == std::trunc(d) && std::fabs(d) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", d);
    else std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

std::string Hex(uint32_t c) {
    char buf[16];
    // Upper-case, six digits, anything above the low 24 bits dropped.
    std::snprintf(buf, sizeof buf, "#%06X", c & 0xFFFFFF);
    return buf;
}

// Escapes the five markup characters and encodes each other character as UTF-8 one at a time.
std::string Escape(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += Narrow(std::u32string_view(&c, 1));
        }
    }
    return out;
}

// FONT attributes of `f` that differ from `base` (all of them with no base).
std::string FontAttrs(const TextFormat& f, const TextFormat* base) {
    // With a base, an attribute is written only when `f` sets it and its value differs from the
    // base's; one the base sets and `f` leaves unset writes nothing.
    std::string out;
    // Generic so one lambda compares members of differing optional types through member pointers.
    auto differs = [&](auto member) { return !base || f.*member != base->*member; };
    if (f.Font && differs(&TextFormat::Font)) out += " FACE=\"" + *f.Font + "\"";
    if (f.Size && differs(&TextFormat::Size)) out += " SIZE=\"" + Num(*f.Size) + "\"";
    if (f.Color && differs(&TextFormat::Color)) out += " COLOR=\"" + Hex(*f.Color) + "\"";
    if (f.LetterSpacing && differs(&TextFormat::LetterSpacing)) out += " LETTERSPACING=\"" + Num(*f.LetterSpacing) + "\"";
    if (f.Kerning && differs(&TextFormat::Kerning)) out += std::string(" KERNING=\"") + (*f.Kerning ? "1" : "0") + "\"";
    return out;
}

// A run's text in its link and style tags. Fonts nest: a run whose font
// is one in force further out closes back to it, any other opens a FONT
// for what differs from the innermost; they all close at the paragraph's end.
std::string Run(std::u32string_view chars, const TextFormat& f, std::vector<TextFormat>& fonts) {
    std::string out;
    size_t level = 0;
    while (level < fonts.size() && !FontAttrs(f, &fonts[level]).empty()) ++level;
    if (level < fonts.size()) {
        for (size_t k = fonts.size(); k-- > level + 1;) out += "</FONT>";
        fonts.resize(level + 1);
    } else {
        out += "<FONT" + FontAttrs(f, &fonts.back()) + ">";
        // Copies the innermost level and takes only font attributes from `f`, so the stack records
        // exactly what the open FONT tags set.
        TextFormat inner = fonts.back();
        inner.Font = f.Font, inner.Size = f.Size, inner.Color = f.Color;
        inner.LetterSpacing = f.LetterSpacing, inner.Kerning = f.Kerning;
        fonts.push_back(std::move(inner));
    }
    std::string open, close;
    // Link and style tags wrap only this run and close in reverse order of opening, so they never
    // span runs; an empty URL opens no link, and TARGET is written even when unset.
    if (f.Url && !f.Url->empty()) {
        open += "<A HREF=\"" + *f.Url + "\" TARGET=\"" + f.Target.value_or("") + "\">";
        close = "</A>" + close;
    }
    // Only flags both set and true open a tag.
    for (auto [flag, name] : {std::pair{f.Bold, "B"}, std::pair{f.Italic, "I"}, std::pair{f.Underline, "U"}})
        if (flag.value_or(false)) {
            open += std::string("<") + name + ">";
            close = std::string("</") + name + ">" + close;
        }
    return out + open + Escape(chars) + close;
}

// Paragraph-level attributes come from `p`, the format of the paragraph's first character.
std::string Paragraph(const RichText& text, size_t begin, size_t end, const TextFormat& p) {
    std::string frame;
    // Zero or unset margins, indents and leading are left out.
    for (auto [slot, name] : {std::pair{p.LeftMargin, "LEFTMARGIN"}, std::pair{p.RightMargin, "RIGHTMARGIN"},
                              std::pair{p.Indent, "INDENT"}, std::pair{p.BlockIndent, "BLOCKINDENT"},
                              std::pair{p.Leading, "LEADING"}})
        if (slot.value_or(0) != 0) frame += std::string(" ") + name + "=\"" + Num(*slot) + "\"";
    if (p.TabStops && !p.TabStops->empty()) {
        std::string stops;
        for (double s : *p.TabStops) stops += (stops.empty() ? "" : ",") + Num(s);
        frame += " TABSTOPS=\"" + stops + "\"";
    }
    std::string out = frame.empty() ? "" : "<TEXTFORMAT" + frame + ">";
    const bool bullet = p.Bullet.value_or(false);
    std::string align = AlignName(p.Align.value_or(TextAlign::Left));
    // Upper-cases the alignment name for the ALIGN attribute.
    for (char& ch : align) ch = static_cast<char>(ch - 'a' + 'A');
    out += bullet ? "<LI>" : "<P ALIGN=\"" + align + "\">";
    out += "<FONT" + FontAttrs(p, nullptr) + ">";
    // The paragraph's break joins the last run: its own format shows as
    // tags around nothing.
    const size_t stop = end < text.Chars.size() ? end + 1 : end;
    // The bottom level is the paragraph's own FONT, opened just above and closed after the loop.
    std::vector<TextFormat> fonts{p};
    for (size_t i = begin; i < stop;) {
        size_t j = i + 1;
        while (j < stop && text.Formats[j] == text.Formats[i]) ++j;
        out += Run(std::u32string_view(text.Chars).substr(i, std::min(j, end) - std::min(i, end)), text.Formats[i], fonts);
        i = j;
    }
    // Closes the inner levels Run left open; the outer FONT closes with the P or LI.
    for (size_t k = 1; k < fonts.size(); ++k) out += "</FONT>";
    out += bullet ? "</FONT></LI>" : "</FONT></P>";
    if (!frame.empty()) out += "</TEXTFORMAT>";
    return out;
}

}  // namespace

// Each loop step appends at most one character and the loop ends once kMaxFieldChars are reached,
// so the result never grows past that count.
RichText ParseHtml(std::u32string_view html, const TextFormat& base, bool condenseWhite, bool multiline) {
    RichText out;
    // The bottom entry, with an empty name, holds `base`; the closing-tag search stops above index
    // 0, so it is never popped.
    std::vector<std::pair<std::u32string, TextFormat>> open{{U"", base}};
    auto current = [&]() -> const TextFormat& { return open.back().second; };
    auto breakLine = [&] { out.Append(U"\r", current()); };
    for (size_t i = 0; i < html.size() && out.Chars.size() < kMaxFieldChars;) {
        const char32_t c = html[i];
        if (c == '<') {
            const size_t close = html.find('>', i);
            if (close == std::u32string_view::npos) break;  // a cut-off tag ends the text
            // The tag's text runs to the first '>', so a '>' inside a quoted value ends the tag
            // there.
            const Tag t = ReadTag(html.substr(i + 1, close - i - 1));
            i = close + 1;
            // br and sbr break the line even outside multiline fields and are never pushed, so
            // their closing forms are ignored.
            if (t.Name == U"br" || t.Name == U"sbr") {
                breakLine();
                continue;
            }
            const bool paragraph = t.Name == U"p" || t.Name == U"li";
            if (t.Closing) {
                // Searches from the innermost entry for the nearest open tag of that name and pops
                // it with everything inside it: in <b><i>x</b>, the </b> closes both. A closing
                // tag with no open match is ignored.
                for (size_t k = open.size(); k-- > 1;)
                    if (open[k].first == t.Name) {
                        // The paragraph's end looks like its last character.
                        if (paragraph && multiline)
                            out.Append(U"\r", !out.Chars.empty() && out.Chars.back() != '\r' ? TextFormat(out.Formats.back())
                                                                                           : current());
                        // The break above is appended before this pop, so when the text is empty
                        // or already ends in a break, it takes the format of the tag being closed.
                        open.resize(k);
                        break;
                    }
                continue;
            }
            // A list item starts a line of its own.
            if (t.Name == U"li" && multiline && !out.Chars.empty() && out.Chars.back() != '\r') breakLine();
            // Every opening tag, known or not, pushes a copy of the current format; an unknown one
            // changes nothing but still takes its matching close to pop.
            TextFormat f = current();
            Open(t, f);
            // Past 256 open entries, opening tags have no effect, and their closes match an
            // earlier entry of the same name or nothing.
            if (open.size() < 256) open.emplace_back(t.Name, std::move(f));
            continue;
        }
        if (c == '&') {
            const size_t semi = html.find(';', i);
            // Caps the name at five characters, which covers every name in the table; an unmatched
            // entity falls through and its '&' is kept as text.
            if (semi != std::u32string_view::npos && semi - i <= 6) {
                const auto name = html.substr(i + 1, semi - i - 1);
                bool found = false;
                for (const auto& [entity, ch] : kEntities)
                    if (entity == name) {
                        out.Append(std::u32string_view(&ch, 1), current());
                        found = true;
                    }
                if (found) {
                    i = semi + 1;
                    continue;
                }
            }
        }
        // Any white space, line breaks included, becomes one space, and none is added at the start
        // or after a break: "a \n b" becomes "a b".
        if (condenseWhite && IsWhite(c)) {
            if (!out.Chars.empty() && out.Chars.back() != ' ' && out.Chars.back() != '\r') out.Append(U" ", current());
            ++i;
            continue;
        }
        if (c == '\n' || c == '\r') {
            // "\r\n" is one break, and a lone '\r' or '\n' is one each; these break even in a
            // single-line field.
            if (c == '\r' && i + 1 < html.size() && html[i + 1] == '\n') ++i;
            breakLine();
            ++i;
            continue;
        }
        // Everything else, a stray '>' included, is kept as written.
        out.Append(std::u32string_view(&html[i], 1), current());
        ++i;
    }
    return out;
}

// Every '\r' ends a paragraph, and a final '\r' starts no empty one, since the loop stops once
// begin reaches the end: "a\rb" gives two paragraphs, "a\r" gives one.
std::string PrintHtml(const RichText& text, const TextFormat& empty) {
    if (text.Chars.empty()) return "";
    std::string out;
    size_t begin = 0;
    do {
        size_t end = text.Chars.find('\r', begin);
        if (end == std::u32string::npos) end = text.Chars.size();
        // `empty` is used when Formats has no entry at the paragraph's start.
        const TextFormat& p = begin < text.Formats.size() ? text.Formats[begin] : empty;
        out += Paragraph(text, begin, end, p);
        begin = end + 1;
    } while (begin < text.Chars.size());
    return out;
}

}  // namespace qb::movie
