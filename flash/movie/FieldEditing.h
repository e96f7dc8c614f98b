#pragma once
#include "flash/movie/EditField.h"

#include <optional>
#include <string>
#include <string_view>

namespace qb::movie {

// What a user does to the text of the field that has the focus, beyond
// typing characters.
enum class FieldCommand {
    Backspace, Delete, Enter,
    MoveLeft, MoveRight, MoveLeftWord, MoveRightWord, MoveLineStart, MoveLineEnd, MoveStart, MoveEnd,
    SelectLeft, SelectRight, SelectLeftWord, SelectRightWord, SelectLineStart, SelectLineEnd, SelectStart,
    SelectEnd, SelectAll,
    Copy, Cut, Paste,
};

// The command a key makes in a field (Backspace, the arrows with Shift and
// Ctrl, Home and End, Ctrl+A/C/X/V, Shift+Delete and the Insert combinations
// of old keyboards); nothing for any other key.
std::optional<FieldCommand> FieldCommandForKey(int virtualKey, bool shift, bool ctrl);

// A command's name in a recorded input file ("MoveLeft", "Paste", ...).
std::optional<FieldCommand> FieldCommandNamed(std::string_view name);

// The format text put in at `at` takes: that of the character it replaces
// or follows, the field's new-text format in an empty field.
TextFormat FormatForInsertAt(const EditField& f, size_t at);

// Edits a field as a user does, within the field's rules: what a user
// types replaces the selection, as much of it as the field's restriction and
// field's maximum length let in, line breaks only in a multi-line field.
// Each returns whether the text changed.
class FieldEditor {
public:
    explicit FieldEditor(EditField& field) : f_(field) {}

    bool Type(std::u32string_view text);
    // `clipboard`: what a copy or cut leaves there, and what a paste
    // puts in. A password field lets nothing out.
    bool Run(FieldCommand command, std::u32string& clipboard);

private:
    bool Erase(bool forward);
    void Move(size_t to, bool extend);
    size_t Caret() const;
    size_t Anchor() const;
    size_t WordEdge(size_t from, bool forward) const;
    size_t LineEdge(size_t from, bool forward) const;

    EditField& f_;
};

}  // namespace qb::movie
