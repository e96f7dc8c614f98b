#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "flash/movie/FieldEditing.h"

namespace qb::movie { class Movie; }

namespace qbtool {

// One recorded user action of a test's input file.
struct InputEvent {
    enum class Kind { Wait, MouseMove, MouseDown, MouseUp, Wheel, KeyDown, KeyUp, Text, Command, Clipboard, Composing, Other };
    Kind Type = Kind::Other;
    double X = 0, Y = 0;  // stage pixels
    int Lines = 0;        // wheel
    int VirtualKey = 0;
    uint32_t Char = 0;
    std::u32string Text;  // typed, or put on the clipboard
    qb::movie::FieldCommand Command{};
    std::optional<size_t> Cursor;  // in what an input method composes

};

struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads an input file: a JSON array of events ({"type":"MouseDown",
// "pos":[x,y],"btn":"Left"}, {"type":"KeyDown","key":"Enter"} or
// {"key":{"Char":"a"}}, {"type":"TextInput","codepoint":"a"},
// {"type":"TextControl","code":"Paste"}, {"type":"SetClipboardText",
// "text":"abc"}, {"type":"ImePreedit","text":"q","cursor":[1,1]},
// {"type":"Wait"}, ...). An input method's commit and window focus events
// are read as Other: the movie never hears of them.
// Throws InputError on malformed JSON or an unknown event or key.
std::vector<InputEvent> ParseInputScript(const std::string& json);

// Plays events from `next` up to the next Wait (which is consumed) into a
// movie; returns where it stopped.
size_t PlayUntilWait(const std::vector<InputEvent>& events, size_t next, qb::movie::Movie& movie);

}  // namespace qbtool
