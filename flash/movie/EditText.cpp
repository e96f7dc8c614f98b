/*
 * Reads DefineEditText into a definition, and measures, draws and hit-tests a field's text from
 * it. Each of MeasureEditText, BuildEditText and CharAtPoint makes a FieldFont as its glyph source
 * and lays out lines with ParamsOf. Because of that, their line breaks and character positions
 * agree for the same text. The first two pass the raw string through ShownText first, while
 * CharAtPoint takes the text as given. Text sits kGutter twips inside the bounds on both axes.
 */
#include "flash/movie/EditText.h"

#include "flash/movie/GlyphShape.h"
#include "flash/swf/Reader.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qb::movie {
namespace {

// Text fields keep two pixels between their frame and their text.
constexpr double kGutter = 40;

// Where a field's glyphs come from: the embedded font's outlines and
// advances, or the host's face of the same name.
class FieldFont {
public:
    FieldFont(const EditTextDef& field, HostGlyphCache* host) : field_(field), host_(host) {
        // Embedded outlines are used only when the field asks for them and the font has them.
        // Otherwise a host face is named after the font, then the font class, then "_sans".
        embedded_ = field.UseOutlines && field.Font && field.Font->HasOutlines() ? field.Font.get() : nullptr;
        face_.Name = field.Font && !field.Font->Name.empty() ? field.Font->Name
                     : !field.FontClass.empty()                ? field.FontClass
                                                               : "_sans";
        face_.Bold = field.Font && field.Font->Bold;
        face_.Italic = field.Font && field.Font->Italic;
        const double h = field.FontHeight;
        // Metrics scale from em units to the field height. For example, an ascent of 800 in a 1024
        // em at FontHeight 240 gives 187.5 twips. The fallbacks are the host's metrics for 'A',
        // then 0.9 and 0.22 of the height.
        if (embedded_ && embedded_->Ascent > 0) {
            ascent_ = embedded_->Ascent * h / embedded_->EmSize;
            descent_ = embedded_->Descent * h / embedded_->EmSize;
        } else if (const HostGlyph* g = !embedded_ && host_ ? host_->Find(face_, 'A') : nullptr; g && g->Ascent > 0) {
            ascent_ = g->Ascent * h / FontHost::kEm;
            descent_ = g->Descent * h / FontHost::kEm;
        } else {
            ascent_ = h * 0.9, descent_ = h * 0.22;
        }
    }

    bool Usable() const { return embedded_ || host_; }
    double Ascent() const { return ascent_; }
    double Descent() const { return descent_; }
    // Leading is signed, so a line height can be zero or negative; callers raise the step to at
    // least 1.
    double LineHeight() const { return ascent_ + descent_ + field_.Leading; }

    double Advance(char32_t c) const {
        const double h = field_.FontHeight;
        if (embedded_) {
            const int i = embedded_->IndexOf(c);
            // A character the font lacks advances 0.
            if (i < 0) return 0;
            // With no advance table, the rightmost x of the glyph's edges serves as its width.
            if (static_cast<size_t>(i) < embedded_->Advances.size()) return embedded_->Advances[i] * h / embedded_->EmSize;
            // No layout: the glyph's own width stands in.
            int32_t right = 0;
            for (const auto& e : embedded_->Glyphs[i].Edges) right = std::max({right, e.X0, e.X1});
            return right * h / embedded_->EmSize;
        }
        const HostGlyph* g = host_ ? host_->Find(face_, c) : nullptr;
        return g ? g->Advance * h / FontHost::kEm : 0;
    }

    // Puts the glyph of `c` with its origin at x, y (twips, field space).
    void Draw(GlyphShape& out, char32_t c, double x, double y, uint32_t style, uint16_t group) const {
        const double h = field_.FontHeight;
        if (embedded_) {
            const int i = embedded_->IndexOf(c);
            if (i < 0) return;
            // k maps em units to twips; the glyph is scaled by k and moved to (x, y). A character
            // without a glyph draws nothing.
            const double k = h / embedded_->EmSize;
            out.Add(embedded_->Glyphs[i], {k, 0, 0, k, x, y}, style, group, true);
        } else if (const HostGlyph* g = host_ ? host_->Find(face_, c) : nullptr) {
            const double k = h / FontHost::kEm;
            out.Add(g->Outline, {k, 0, 0, k, x, y}, style, group);
        }
    }

private:
    const EditTextDef& field_;
    HostGlyphCache* host_;
    const FontDef* embedded_ = nullptr;
    FontFace face_;
    double ascent_ = 0, descent_ = 0;
};

// Where each line starts in `text`: lines are the text in order, less the
// spaces that end a wrapped line and the breaks between paragraphs.
std::vector<size_t> LineStarts(std::u32string_view text, const std::vector<TextLine>& lines) {
    std::vector<size_t> starts;
    size_t at = 0;
    for (const TextLine& line : lines) {
        // Example: "ab cd" wrapped as "ab" and "cd" gives a start of 0. Then at becomes 2, the
        // space is skipped to 3, and 3 is the start of the second line. Starts never pass the text
        // length.
        starts.push_back(std::min(at, text.size()));
        at += line.Chars.size();
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        // Only one '\n' is skipped per line, so an empty paragraph stays a line of its own.
        if (at < text.size() && text[at] == '\n') ++at;
    }
    return starts;
}

LayoutParams ParamsOf(const EditTextDef& field) {
    LayoutParams p;
    // The layout width is the bounds width less a gutter on each side.
    p.Width = field.Bounds.Width() - 2 * kGutter;
    p.WordWrap = field.WordWrap;
    p.Multiline = field.Multiline;
    p.Align = field.Align;
    p.LeftMargin = field.LeftMargin, p.RightMargin = field.RightMargin, p.Indent = field.Indent;
    return p;
}

void AddBackdrop(GlyphShape& out, const EditTextDef& field) {
    const swf::Rect& b = field.Bounds;
    // A fill or line of 0 leaves that part off: no background means no fill, and no border means
    // no line.
    const uint32_t fill = field.Background ? out.Style(field.BackgroundColor) : 0;
    uint32_t line = 0;
    if (field.Border) {
        swf::LineStyle frame;  // hairline: a pixel wide at any scale
        frame.Width = 0;
        frame.Fill.Color = field.BorderColor;
        out.Shape().Lines.push_back(frame);
        line = static_cast<uint32_t>(out.Shape().Lines.size());
    }
    const int32_t xs[] = {b.XMin, b.XMax, b.XMax, b.XMin}, ys[] = {b.YMin, b.YMin, b.YMax, b.YMax};
    for (int i = 0; i < 4; ++i) {
        swf::Edge e;
        e.X0 = xs[i], e.Y0 = ys[i], e.X1 = xs[(i + 1) % 4], e.Y1 = ys[(i + 1) % 4];
        e.FillRight = fill;  // clockwise with y down: the inside is on the right
        e.Line = line;
        out.AddBackdrop(e);
    }
}

// The caret: a bar a pixel wide and a line high before the character at
// `at`, or after the last one.
void AddCaret(GlyphShape& out, const EditTextDef& field, std::u32string_view text, const std::vector<TextLine>& lines,
              size_t at, double height, double step, uint32_t style, uint16_t group) {
    const std::vector<size_t> starts = LineStarts(text, lines);
    size_t n = 0;
    while (n + 1 < starts.size() && starts[n + 1] <= at) ++n;
    // An empty line, or one past the last, puts the caret at margin plus indent.
    double x = field.LeftMargin + field.Indent;
    if (n < lines.size()) {
        const TextLine& line = lines[n];
        const size_t i = std::min(at - std::min(at, starts[n]), line.Chars.size());
        if (i < line.X.size()) x = line.X[i];
        else if (!line.X.empty()) x = line.X.back() + (line.X.size() > 1 ? line.X.back() - line.X[line.X.size() - 2] : 0);
    }
    const double left = field.Bounds.XMin + kGutter + x, top = field.Bounds.YMin + kGutter + static_cast<double>(n) * step;
    // A caret on a line below the field is not drawn, and a bar that crosses the bottom is cut
    // there.
    if (top >= field.Bounds.YMax) return;
    out.AddBar(left, top, left + swf::kTwipsPerPixel, std::min<double>(top + height, field.Bounds.YMax), style, group);
}

}  // namespace

EditTextDef ReadEditText(swf::Reader& r, const FontTable& fonts) {
    EditTextDef f;
    f.Bounds = r.ReadRect();
    const uint8_t a = r.U8(), b = r.U8();
    f.HasText = a & 0x80, f.WordWrap = a & 0x40, f.Multiline = a & 0x20, f.Password = a & 0x10;
    f.ReadOnly = a & 0x08;
    const bool hasColor = a & 0x04, hasMaxLength = a & 0x02, hasFont = a & 0x01;
    const bool hasFontClass = b & 0x80, hasLayout = b & 0x20;
    f.AutoSize = b & 0x40, f.NoSelect = b & 0x10, f.Border = b & 0x08, f.WasStatic = b & 0x04;
    f.Html = b & 0x02, f.UseOutlines = b & 0x01;
    // The tag has one bit for both border and background.
    f.Background = f.Border;
    if (hasFont) {
        // An unknown font id leaves Font unset, but the id is still consumed.
        auto it = fonts.find(r.U16());
        if (it != fonts.end()) f.Font = it->second;
    }
    if (hasFontClass) f.FontClass = r.String();
    // A height is present when either a font or a font class is.
    if (hasFont || hasFontClass) f.FontHeight = r.U16();
    if (hasColor) f.Color = r.ReadRgba();
    if (hasMaxLength) f.MaxLength = r.U16();
    if (hasLayout) {
        // Alignment values above 3 become 3.
        f.Align = static_cast<TextAlign>(std::min<uint8_t>(r.U8(), 3));
        f.LeftMargin = r.U16();
        f.RightMargin = r.U16();
        f.Indent = r.U16();
        f.Leading = r.S16();
    }
    f.VariableName = r.String();
    if (f.HasText) f.InitialText = r.String();
    return f;
}

std::u32string ShownText(const EditTextDef& field, std::string_view text, bool utf8) {
    std::u32string s = DecodeText(text, utf8);
    if (field.Html) s = StripHtml(s);
    // Line ends as any system writes them.
    std::u32string t;
    // "a\r\nb\rc" becomes "a\nb\nc": a CR before an LF is dropped, and a lone CR becomes LF.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            if (i + 1 < s.size() && s[i + 1] == '\n') continue;
            t.push_back('\n');
        } else {
            t.push_back(s[i]);
        }
    }
    // A single-line field runs its lines together: "a\nb" shows as "ab".
    if (!field.Multiline) std::erase(t, U'\n');
    // A MaxLength of 0 sets no limit.
    if (field.MaxLength && t.size() > field.MaxLength) t.resize(field.MaxLength);
    if (field.Password)
        for (char32_t& c : t)
            if (c != '\n') c = '*';
    return t;
}

TextExtent MeasureEditText(const EditTextDef& field, std::string_view text, bool utf8, HostGlyphCache* host) {
    TextExtent out;
    const FieldFont font(field, host);
    const auto advance = [&font](char32_t c) { return font.Advance(c); };
    const auto lines = LayoutLines(ShownText(field, text, utf8), ParamsOf(field), advance);
    for (const TextLine& line : lines) {
        double width = 0;
        // Width is the sum of advances of the widest line.
        for (char32_t c : line.Chars) width += advance(c);
        out.Width = std::max(out.Width, width);
    }
    out.Lines = static_cast<int>(lines.size());
    out.Ascent = font.Ascent(), out.Descent = font.Descent();
    const double step = std::max(1.0, font.LineHeight());
    // Height leaves off the last line's leading: 3 lines at step 300 with leading 40 give 860.
    if (!lines.empty()) out.Height = static_cast<double>(lines.size()) * step - field.Leading;
    const double room = field.Bounds.Height() - 2 * kGutter;
    // Lines that fit the inner height, counted with one more leading, and at least 1. A height of
    // 1000 leaves room 920, and (920 + 40) / 300 = 3.2 gives 3.
    out.Visible = std::max(1, static_cast<int>((room + field.Leading) / step));
    return out;
}

TextShape BuildEditText(const EditTextDef& field, std::string_view text, bool utf8, HostGlyphCache* host,
                         std::optional<size_t> caret, std::pair<size_t, size_t> selection) {
    GlyphShape out;
    const bool backdrop = field.Border || field.Background;
    if (backdrop) AddBackdrop(out, field);
    const FieldFont font(field, host);
    // Without a glyph source, only the backdrop is drawn.
    if (!font.Usable()) return out.Finish();
    const std::u32string shown = ShownText(field, text, utf8);
    const auto lines = LayoutLines(shown, ParamsOf(field), [&font](char32_t c) { return font.Advance(c); });
    const uint32_t style = out.Style(field.Color);
    // Selected text shows white on black, the black under the letters.
    const bool marked = selection.first < selection.second;
    // Backdrop is group 0 when present, selection bars come next, and text goes one group above
    // the bars, so bars lie under the letters.
    const uint16_t group = backdrop ? 1 : 0, textGroup = marked ? group + 1 : group;
    const uint32_t mark = marked ? out.Style(swf::Rgba{0, 0, 0, 255}) : 0;
    const uint32_t inverse = marked ? out.Style(swf::Rgba{255, 255, 255, 255}) : style;
    // Starts map each line's characters back to indices in `shown`; they are needed only to test
    // the selection.
    const std::vector<size_t> starts = marked ? LineStarts(shown, lines) : std::vector<size_t>{};
    const double left = field.Bounds.XMin + kGutter, top = field.Bounds.YMin + kGutter;
    // A line height of zero or less still moves down, so lines stay apart.
    const double step = std::max(1.0, font.LineHeight());
    for (size_t n = 0; n < lines.size(); ++n) {
        const double lineTop = top + static_cast<double>(n) * step;
        // The lines below the field are hidden, unless the field grows to
        // fit its text.
        if (lineTop >= field.Bounds.YMax && !field.AutoSize) break;
        const double baseline = lineTop + font.Ascent();
        for (size_t i = 0; i < lines[n].Chars.size(); ++i) {
            const double x = left + lines[n].X[i];
            const size_t at = marked ? starts[n] + i : 0;
            const bool selected = marked && at >= selection.first && at < selection.second;
            if (selected)
                out.AddBar(x, lineTop, x + font.Advance(lines[n].Chars[i]), lineTop + font.Ascent() + font.Descent(), mark,
                           group);
            font.Draw(out, lines[n].Chars[i], x, baseline, selected ? inverse : style, textGroup);
        }
    }
    // The caret takes the text colour and the text's group.
    if (caret) AddCaret(out, field, shown, lines, *caret, font.Ascent() + font.Descent(), step, style, textGroup);
    return out.Finish();
}

size_t CharAtPoint(const EditTextDef& field, std::u32string_view text, double x, double y, HostGlyphCache* host,
                   bool between) {
    const FieldFont font(field, host);
    const auto advance = [&font](char32_t c) { return font.Advance(c); };
    const auto lines = LayoutLines(text, ParamsOf(field), advance);
    // An empty layout puts every point at index 0.
    if (lines.empty()) return 0;
    const double step = std::max(1.0, font.LineHeight());
    // The row is taken from y and clamped to the lines, so a point above or below a line still
    // picks the first or last line in between mode.
    const double row = std::floor((y - field.Bounds.YMin - kGutter) / step);
    const size_t wanted = static_cast<size_t>(std::clamp(row, 0.0, static_cast<double>(lines.size() - 1)));
    const TextLine& line = lines[wanted];
    const double local = x - field.Bounds.XMin - kGutter;
    size_t i = 0;
    // Between mode gives the nearest gap: a point past a character's midpoint counts as after it.
    if (between) {
        while (i < line.Chars.size() && local > line.X[i] + advance(line.Chars[i]) / 2) ++i;
    } else {
        // Otherwise the result is the character under the point. A point off the lines, or before
        // or after the line's characters, gives text.size().
        if (row < 0 || row >= static_cast<double>(lines.size())) return text.size();
        while (i < line.Chars.size() && local >= line.X[i] + advance(line.Chars[i])) ++i;
        if (i == line.Chars.size() || local < line.X[i]) return text.size();
    }
    return std::min(LineStarts(text, lines)[wanted] + i, text.size());
}

}  // namespace qb::movie
