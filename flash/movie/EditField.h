#pragma once
#include "flash/movie/DisplayObject.h"
#include "flash/movie/EditText.h"
#include "flash/movie/HtmlText.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qb::movie {

// A text field on the stage: its own copy of the field's settings, which
// scripts change, and its text with a format for each character.
class EditField : public DisplayObject {
public:
    // `utf8`: the movie's strings are UTF-8 (version 6 on).
    EditField(const EditTextDef& def, uint16_t id, bool utf8);
    EditField* AsField() override { return this; }

    EditTextDef& Def() { return *def_; }
    const EditTextDef& Def() const { return *def_; }
    const RichText& Rich() const { return rich_; }

    // Plain text: every character takes the new-text format; line breaks
    // of any system become '\r'.
    void SetText(std::u32string_view text);
    void SetHtml(std::u32string_view html);
    std::string Html() const { return PrintHtml(rich_, NewFormat); }
    // The characters in [begin, end) become `text` in format `f`.
    void Replace(size_t begin, size_t end, std::u32string_view text, const TextFormat& f);
    // Parts `f` sets apply to the characters in [begin, end).
    void ApplyFormat(size_t begin, size_t end, const TextFormat& f);
    // What the characters in [begin, end) share (the character at `begin`
    // for an empty span, the new-text format past the end).
    TextFormat FormatOf(size_t begin, size_t end) const;

    // The format new text takes; the field's own font, size, colour and
    // paragraph settings at first.
    TextFormat NewFormat;
    bool CondenseWhite = false;
    std::string AutoSize = "none";
    int Scroll = 1, HScroll = 0;
    // The selection, or the caret where both meet; the caret is at its
    // start after selecting leftwards.
    size_t SelBegin = 0, SelEnd = 0;
    bool CaretAtBegin = false;
    // The characters a user may type, as the script wrote them (none: any).
    std::optional<std::u32string> Restrict;
    bool Utf8() const { return utf8_; }

    // Changes with every change to what the field shows.
    uint64_t Revision() const { return revision_; }
    void Touch() { ++revision_; }

private:
    std::shared_ptr<EditTextDef> def_;
    Character own_;  // what Char points to: this field's settings
    RichText rich_;
    bool utf8_;
    uint64_t revision_ = 0;
};

// A field's format as its definition gives it.
TextFormat FormatOfDef(const EditTextDef& def);

}  // namespace qb::movie
