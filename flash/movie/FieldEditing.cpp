/*
 * Maps keys and recorded command names to field commands, and applies typing, erasing, caret
 * moves, selection and clipboard commands to an EditField. The selection is held as SelBegin ≤
 * SelEnd, with CaretAtBegin saying which end is the caret; Move rewrites all three and calls
 * Touch, and text changes go through the field's Replace followed by Move. Type passes input
 * through the line-break, control-character, restriction and maximum-length rules before it
 * replaces the selection. Run dispatches each command and refuses edits in a read-only field.
 */
#include "flash/movie/FieldEditing.h"

#include "flash/movie/TextRestriction.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qb::movie {
namespace {

// Word breaks for word moves: ASCII space, tab and line breaks, plus no-break space and
// ideographic space.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0 || c == 0x3000; }

// Searched in order by FieldCommandNamed; the count in the type must match the entries. The "Line"
// and "Document" names map to the LineStart/LineEnd and Start/End commands.
constexpr std::array<std::pair<std::string_view, FieldCommand>, 23> kNames{{
    {"Backspace", FieldCommand::Backspace},
    {"Delete", FieldCommand::Delete},
    {"Enter", FieldCommand::Enter},
    {"MoveLeft", FieldCommand::MoveLeft},
    {"MoveRight", FieldCommand::MoveRight},
    {"MoveLeftWord", FieldCommand::MoveLeftWord},
    {"MoveRightWord", FieldCommand::MoveRightWord},
    {"MoveLeftLine", FieldCommand::MoveLineStart},
    {"MoveRightLine", FieldCommand::MoveLineEnd},
    {"MoveLeftDocument", FieldCommand::MoveStart},
    {"MoveRightDocument", FieldCommand::MoveEnd},
    {"SelectLeft", FieldCommand::SelectLeft},
    {"SelectRight", FieldCommand::SelectRight},
    {"SelectLeftWord", FieldCommand::SelectLeftWord},
    {"SelectRightWord", FieldCommand::SelectRightWord},
    {"SelectLeftLine", FieldCommand::SelectLineStart},
    {"SelectRightLine", FieldCommand::SelectLineEnd},
    {"SelectLeftDocument", FieldCommand::SelectStart},
    {"SelectRightDocument", FieldCommand::SelectEnd},
    {"SelectAll", FieldCommand::SelectAll},
    {"Copy", FieldCommand::Copy},
    {"Cut", FieldCommand::Cut},
    {"Paste", FieldCommand::Paste},
}};

}  // namespace

// Exact, case-sensitive match against the table; any other name gives nothing.
std::optional<FieldCommand> FieldCommandNamed(std::string_view name) {
    for (const auto& [n, c] : kNames)
        if (n == name) return c;
    return std::nullopt;
}

// virtualKey uses Windows virtual-key codes: 8 Backspace, 13 Enter, 35 End, 36 Home, 37 Left, 39
// Right, 45 Insert, 46 Delete; letters are their uppercase ASCII codes.
std::optional<FieldCommand> FieldCommandForKey(int virtualKey, bool shift, bool ctrl) {
    using C = FieldCommand;
    // Chooses by Shift and Ctrl: Ctrl+Shift+Left gives SelectLeftWord, Ctrl+Home gives MoveStart
    // (the whole text's edge, not the line's).
    const auto pick = [&](C plain, C word, C select, C selectWord) {
        return shift ? (ctrl ? selectWord : select) : (ctrl ? word : plain);
    };
    switch (virtualKey) {
        case 8: return C::Backspace;
        case 13: return C::Enter;
        case 37: return pick(C::MoveLeft, C::MoveLeftWord, C::SelectLeft, C::SelectLeftWord);
        case 39: return pick(C::MoveRight, C::MoveRightWord, C::SelectRight, C::SelectRightWord);
        case 36: return pick(C::MoveLineStart, C::MoveStart, C::SelectLineStart, C::SelectStart);
        case 35: return pick(C::MoveLineEnd, C::MoveEnd, C::SelectLineEnd, C::SelectEnd);
        // Shift+Delete cuts whatever Ctrl is; Backspace and Enter above also ignore both
        // modifiers.
        case 46: return shift ? C::Cut : C::Delete;
        // Ctrl wins when both are held; Insert alone makes no command.
        case 45:
            if (ctrl) return C::Copy;
            if (shift) return C::Paste;
            return std::nullopt;
        default: break;
    }
    // The letter shortcuts need Ctrl without Shift.
    if (!ctrl || shift) return std::nullopt;
    switch (virtualKey) {
        case 'A': return C::SelectAll;
        case 'C': return C::Copy;
        case 'X': return C::Cut;
        case 'V': return C::Paste;
        default: return std::nullopt;
    }
}

// Inside the text the character at `at` gives the format; at or past the end of a non-empty text
// the last character does; only an empty field falls back to NewFormat.
TextFormat FormatForInsertAt(const EditField& f, size_t at) {
    const size_t length = f.Rich().Chars.size();
    if (at < length) return f.FormatOf(at, at + 1);
    if (at > 0 && length > 0) return f.FormatOf(length - 1, length);
    return f.NewFormat;
}

size_t FieldEditor::Caret() const { return f_.CaretAtBegin ? f_.SelBegin : f_.SelEnd; }
size_t FieldEditor::Anchor() const { return f_.CaretAtBegin ? f_.SelEnd : f_.SelBegin; }

// Without `extend` the anchor collapses onto `to`, leaving an empty selection. Example: selection
// [2,5) with the caret at 5, extend to 1: anchor 2, so SelBegin 1, SelEnd 2, CaretAtBegin true.
void FieldEditor::Move(size_t to, bool extend) {
    to = std::min(to, f_.Rich().Chars.size());
    const size_t anchor = extend ? Anchor() : to;
    f_.SelBegin = std::min(anchor, to);
    f_.SelEnd = std::max(anchor, to);
    f_.CaretAtBegin = to < anchor;
    f_.Touch();
}

// Forward skips the rest of the current word, then the spaces after it, landing on the next word's
// start; backward skips spaces, then the word, landing on its start. Example "ab  cd" from 0
// forward: 4.
size_t FieldEditor::WordEdge(size_t from, bool forward) const {
    const std::u32string& s = f_.Rich().Chars;
    if (forward) {
        while (from < s.size() && !IsSpace(s[from])) ++from;
        while (from < s.size() && IsSpace(s[from])) ++from;
    } else {
        while (from > 0 && IsSpace(s[from - 1])) --from;
        while (from > 0 && !IsSpace(s[from - 1])) --from;
    }
    return from;
}

// Lines are split only at '\r', the one break Type inserts, so wrapped lines do not count; forward
// stops on the '\r', backward just after it.
size_t FieldEditor::LineEdge(size_t from, bool forward) const {
    const std::u32string& s = f_.Rich().Chars;
    if (forward) {
        while (from < s.size() && s[from] != '\r') ++from;
    } else {
        while (from > 0 && s[from - 1] != '\r') --from;
    }
    return from;
}

bool FieldEditor::Type(std::u32string_view text) {
    const std::optional<TextRestriction> rules =
        f_.Restrict ? std::optional<TextRestriction>(TextRestriction(*f_.Restrict)) : std::nullopt;
    const size_t length = f_.Rich().Chars.size();
    // The selection is clamped to the text so stale ends past it cannot index out of range; end is
    // never below begin.
    const size_t begin = std::min(f_.SelBegin, length), end = std::clamp(f_.SelEnd, begin, length);
    std::u32string in;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A CR LF pair makes one break.
        if (c == '\n' && i > 0 && text[i - 1] == '\r') continue;  // one break, as Windows writes it
        if (c == '\n' || c == '\r') {
            // A single-line field drops breaks entirely.
            if (f_.Def().Multiline) in.push_back('\r');
            continue;
        }
        // Other control characters and DEL never go in.
        if (c < 32 || c == 127) continue;
        if (rules) {
            // The restriction either rejects the character or returns the one to insert instead.
            const std::optional<char32_t> admitted = rules->Admit(c);
            if (!admitted) continue;
            c = *admitted;
        }
        in.push_back(c);
    }
    // MaxLength 0 means no limit. `kept` is what remains once the selection goes; input is cut to
    // the room left. Example: MaxLength 10, length 8, two selected: kept 6, room 4.
    if (const size_t most = f_.Def().MaxLength) {
        const size_t kept = length - (end - begin);
        in.resize(std::min(in.size(), most > kept ? most - kept : 0));
    }
    // Nothing survived the rules: text and selection stay as they are.
    if (in.empty()) return false;
    // The format is read at `begin` before the replacement; the caret then sits after the inserted
    // text with nothing selected.
    f_.Replace(begin, end, in, FormatForInsertAt(f_, begin));
    Move(begin + in.size(), false);
    return true;
}

// A selection is erased whichever the direction; with none, one character after or before the
// caret goes. At the text's edge nothing changes.
bool FieldEditor::Erase(bool forward) {
    const size_t length = f_.Rich().Chars.size();
    size_t begin = std::min(f_.SelBegin, length), end = std::clamp(f_.SelEnd, begin, length);
    if (begin == end) {
        if (forward && end < length) ++end;
        else if (!forward && begin > 0) --begin;
        else return false;
    }
    f_.Replace(begin, end, {}, f_.NewFormat);
    Move(begin, false);
    return true;
}

bool FieldEditor::Run(FieldCommand command, std::u32string& clipboard) {
    using C = FieldCommand;
    const size_t length = f_.Rich().Chars.size();
    const size_t caret = std::min(Caret(), length);
    // A selection counts only if non-empty and starting inside the text.
    const bool selected = f_.SelBegin < f_.SelEnd && f_.SelBegin < length;
    const bool editable = !f_.Def().ReadOnly;
    switch (command) {
        case C::Backspace: return editable && Erase(false);
        case C::Delete: return editable && Erase(true);
        // Goes through Type, so MaxLength still applies to the break.
        case C::Enter: return editable && f_.Def().Multiline && Type(U"\r");
        // An arrow without Shift ends a selection at its side.
        case C::MoveLeft: Move(selected ? f_.SelBegin : caret > 0 ? caret - 1 : 0, false); return false;
        // caret + 1 past the end is clamped by Move.
        case C::MoveRight: Move(selected ? std::min(f_.SelEnd, length) : caret + 1, false); return false;
        case C::MoveLeftWord: Move(WordEdge(caret, false), false); return false;
        case C::MoveRightWord: Move(WordEdge(caret, true), false); return false;
        case C::MoveLineStart: Move(LineEdge(caret, false), false); return false;
        case C::MoveLineEnd: Move(LineEdge(caret, true), false); return false;
        case C::MoveStart: Move(0, false); return false;
        case C::MoveEnd: Move(length, false); return false;
        case C::SelectLeft: Move(caret > 0 ? caret - 1 : 0, true); return false;
        case C::SelectRight: Move(caret + 1, true); return false;
        case C::SelectLeftWord: Move(WordEdge(caret, false), true); return false;
        case C::SelectRightWord: Move(WordEdge(caret, true), true); return false;
        case C::SelectLineStart: Move(LineEdge(caret, false), true); return false;
        case C::SelectLineEnd: Move(LineEdge(caret, true), true); return false;
        case C::SelectStart: Move(0, true); return false;
        case C::SelectEnd: Move(length, true); return false;
        case C::SelectAll:
            // The caret ends at the text's end.
            f_.SelBegin = 0, f_.SelEnd = length, f_.CaretAtBegin = false;
            f_.Touch();
            return false;
        case C::Copy:
        case C::Cut:
            // What a password field holds never leaves it.
            if (!selected || f_.Def().Password) return false;
            // SelEnd is clamped to the text; `selected` guarantees SelBegin is inside it.
            clipboard = f_.Rich().Chars.substr(f_.SelBegin, std::min(f_.SelEnd, length) - f_.SelBegin);
            // The selection is non-empty here, so Erase removes exactly it; a copy, or a cut in a
            // read-only field, leaves the text and returns false.
            return command == C::Cut && editable && Erase(false);
        case C::Paste:
            // An empty clipboard leaves the selection as it is.
            return editable && !clipboard.empty() && Type(clipboard);
    }
    // Reached only for a value outside the enumeration.
    return false;
}

}  // namespace qb::movie
