/*
 * Keeps a field's characters and a list of one format per character in step; each change bumps the
 * revision. The constructor gives the field its own copy of its definition, reached through its
 * own Character. It then takes the starting format from that definition and loads the initial text
 * as plain text or as HTML.
 */
#include "flash/movie/EditField.h"

#include <algorithm>

namespace qb::movie {

TextFormat FormatOfDef(const EditTextDef& def) {
    TextFormat f = DefaultTextFormat();
    if (def.Font && !def.Font->Name.empty()) f.Font = def.Font->Name;
    else if (!def.FontClass.empty()) f.Font = def.FontClass;
    f.Bold = def.Font && def.Font->Bold;
    f.Italic = def.Font && def.Font->Italic;
    // Twip values become points by dividing by 20: a FontHeight of 240 gives size 12. The colour
    // packs to 0xRRGGBB, and alpha is dropped.
    f.Size = def.FontHeight / 20;
    f.Color = static_cast<uint32_t>(def.Color.R) << 16 | static_cast<uint32_t>(def.Color.G) << 8 | def.Color.B;
    f.Align = def.Align;
    f.LeftMargin = def.LeftMargin / 20, f.RightMargin = def.RightMargin / 20;
    f.Indent = def.Indent / 20, f.Leading = def.Leading / 20;
    return f;
}

EditField::EditField(const EditTextDef& def, uint16_t id, bool utf8)
    : DisplayObject(&own_, id), def_(std::make_shared<EditTextDef>(def)), utf8_(utf8) {
    own_.Kind = Character::Kind::EditText;
    own_.EditText = def_;
    NewFormat = FormatOfDef(def);
    // Html text says itself what is bold or italic.
    if (def.Html) NewFormat.Bold = NewFormat.Italic = false;
    if (def.Html) SetHtml(DecodeText(def.InitialText, utf8));
    else SetText(DecodeText(def.InitialText, utf8));
}

void EditField::SetText(std::u32string_view text) {
    rich_ = {};
    Replace(0, 0, text, NewFormat);
}

void EditField::SetHtml(std::u32string_view html) {
    rich_ = ParseHtml(html, NewFormat, CondenseWhite, def_->Multiline);
    Touch();
}

void EditField::Replace(size_t begin, size_t end, std::u32string_view text, const TextFormat& f) {
    // End is clamped to the length and begin to end, so any range is valid.
    end = std::min(end, rich_.Chars.size());
    begin = std::min(begin, end);
    std::u32string clean;
    for (size_t i = 0; i < text.size(); ++i) {
        // A "\r\n" pair keeps only its '\n', which then becomes '\r' like any lone '\n'.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        clean.push_back(text[i] == '\n' ? U'\r' : text[i]);
    }
    // Room is kMaxFieldChars less the characters that stay outside [begin, end); text beyond it is
    // cut off.
    const size_t room = kMaxFieldChars - std::min(kMaxFieldChars, rich_.Chars.size() - (end - begin));
    if (clean.size() > room) clean.resize(room);
    rich_.Chars.replace(begin, end - begin, clean);
    // Formats are erased and inserted over the same span as the characters, so the
    // one-per-character rule holds.
    rich_.Formats.erase(rich_.Formats.begin() + static_cast<ptrdiff_t>(begin),
                        rich_.Formats.begin() + static_cast<ptrdiff_t>(end));
    rich_.Formats.insert(rich_.Formats.begin() + static_cast<ptrdiff_t>(begin), clean.size(), f);
    Touch();
}

void EditField::ApplyFormat(size_t begin, size_t end, const TextFormat& f) {
    end = std::min(end, rich_.Chars.size());
    // Begin is not clamped, but the loop stops at the clamped end.
    for (size_t i = begin; i < end; ++i) rich_.Formats[i].Apply(f);
    Touch();
}

TextFormat EditField::FormatOf(size_t begin, size_t end) const {
    if (begin >= rich_.Formats.size()) return NewFormat;
    // An empty span widens to the one character at begin. KeepCommon then narrows the result to
    // what every character shares.
    end = std::clamp(end, begin + 1, rich_.Formats.size());
    TextFormat common = rich_.Formats[begin];
    for (size_t i = begin + 1; i < end; ++i) common.KeepCommon(rich_.Formats[i]);
    return common;
}

}  // namespace qb::movie
