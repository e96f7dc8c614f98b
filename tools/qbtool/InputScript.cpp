/*
 * Turns a recorded input file into InputEvent values and plays them into a movie. A small
 * recursive JSON reader builds a Json tree. ParseInputScript requires the root to be an array of
 * objects that each have a string "type", turns each one into a single event, and throws
 * InputError on anything it cannot read. PlayUntilWait feeds the events to the movie's input
 * methods in order and stops after each Wait. A caller therefore alternates frame ticks with calls
 * to it, passing back the index it returned.
 */
#include "tools/qbtool/InputScript.h"

#include "flash/movie/Movie.h"
#include "flash/movie/TextLayout.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>

namespace qbtool {
namespace {

// Just enough JSON for input files: objects, arrays, strings, numbers,
// true, false and null.
struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object } Type = Kind::Null;
    // A Bool is also held here, as 1 for true and 0 for false.
    double Number = 0;
    std::string Text;
    std::vector<Json> Items;
    std::map<std::string, Json> Fields;

    // Returns nullptr when the name is absent. It also returns nullptr for any node that is not an
    // object, because such a node has no Fields, so callers may ask any node.
    const Json* Field(const std::string& name) const {
        auto it = Fields.find(name);
        return it == Fields.end() ? nullptr : &it->second;
    }
};

class JsonReader {
public:
    explicit JsonReader(const std::string& s) : s_(s) {}

    // Exactly one value may be read, followed only by whitespace. For example, "[1] x" reads the
    // array to offset 3, skips the space and fails with "text after the end at offset 4".
    Json Document() {
        Json v = Value(0);
        Space();
        if (pos_ != s_.size()) Fail("text after the end");
        return v;
    }

private:
    // Always throws, and the message carries the current byte offset.
    [[noreturn]] void Fail(const std::string& what) const {
        throw InputError("input file: " + what + " at offset " + std::to_string(pos_));
    }
    void Space() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    // Skips whitespace first, so callers need not. On a mismatch, pos_ is left after that
    // whitespace.
    bool Eat(char c) {
        Space();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (!Eat(c)) Fail(std::string("expected '") + c + "'");
    }
    Json Value(int depth) {
        // Bounds the recursion: each array or object level adds one to depth, and a value reached
        // at depth 65 fails.
        if (depth > 64) Fail("nesting too deep");
        Space();
        if (pos_ >= s_.size()) Fail("unexpected end");
        Json v;
        const char c = s_[pos_];
        if (c == '{') {
            ++pos_;
            v.Type = Json::Kind::Object;
            // After a comma a name string is required, so {"a":1,} fails with "expected a string".
            if (Eat('}')) return v;
            do {
                // String does not skip whitespace itself, unlike Eat.
                Space();
                std::string name = String();
                Expect(':');
                // A repeated name keeps the last value read for it.
                v.Fields[name] = Value(depth + 1);
            } while (Eat(','));
            Expect('}');
        } else if (c == '[') {
            ++pos_;
            v.Type = Json::Kind::Array;
            if (Eat(']')) return v;
            // A trailing comma as in "[1,]" fails: Value finds ']', which no branch accepts, and
            // strtod reads nothing.
            do v.Items.push_back(Value(depth + 1));
            while (Eat(','));
            Expect(']');
        } else if (c == '"') {
            v.Type = Json::Kind::String;
            v.Text = String();
        } else if (s_.compare(pos_, 4, "true") == 0 || s_.compare(pos_, 5, "false") == 0) {
            v.Type = Json::Kind::Bool;
            // Only the first letter is checked, because the branch was entered on a match of
            // "true" or "false".
            v.Number = s_[pos_] == 't';
            pos_ += s_[pos_] == 't' ? 4 : 5;
        } else if (s_.compare(pos_, 4, "null") == 0) {
            pos_ += 4;
        } else {
            // strtod reads the longest number it can from here, and the string's terminating null
            // stops it at the end of the text. If no characters are read, the text is not a
            // number.
            const char* start = s_.c_str() + pos_;
            char* end = nullptr;
            v.Number = std::strtod(start, &end);
            if (end == start) Fail("unexpected character");
            v.Type = Json::Kind::Number;
            pos_ += static_cast<size_t>(end - start);
        }
        return v;
    }
    // Encodes one code point as UTF-8 in one to four bytes. For example, 0xE9 becomes 0xC3 0xA9:
    // 0xC0 | (0xE9 >> 6) gives 0xC3, and 0x80 | (0xE9 & 0x3F) gives 0xA9.
    static void Utf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) out += static_cast<char>(0xC0 | cp >> 6), out += static_cast<char>(0x80 | (cp & 0x3F));
        else if (cp < 0x10000)
            out += static_cast<char>(0xE0 | cp >> 12), out += static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                out += static_cast<char>(0x80 | (cp & 0x3F));
        else
            out += static_cast<char>(0xF0 | cp >> 18), out += static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
                out += static_cast<char>(0x80 | (cp >> 6 & 0x3F)), out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    // Reads exactly four hex digits of either case, since h | 0x20 lower-cases a letter. For
    // example, "00e9" gives 233.
    uint32_t Hex4() {
        if (pos_ + 4 > s_.size()) Fail("cut-off escape");
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = s_[pos_++];
            if (!std::isxdigit(static_cast<unsigned char>(h))) Fail("bad escape");
            v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (h | 0x20) - 'a' + 10);
        }
        return v;
    }
    std::string String() {
        if (pos_ >= s_.size() || s_[pos_] != '"') Fail("expected a string");
        ++pos_;
        std::string out;
        while (pos_ < s_.size() && s_[pos_] != '"') {
            char c = s_[pos_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash at the very end leaves the loop, and the check after it reports
            // "unterminated string".
            if (pos_ >= s_.size()) break;
            c = s_[pos_++];
            switch (c) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    uint32_t cp = Hex4();
                    if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(pos_, 2, "\\u") == 0) {
                        pos_ += 2;
                        const uint32_t low = Hex4();
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    Utf8(out, cp);
                    break;
                }
                default: out += c; break;
            }
        }
        if (pos_ >= s_.size()) Fail("unterminated string");
        ++pos_;
        return out;
    }

    const std::string& s_;
    size_t pos_ = 0;
};

// The first character of UTF-8 text.
uint32_t FirstChar(const std::string& s) {
    // Empty text gives 0. Continuation bytes past the end read as 0. For example, "é" (C3 A9)
    // gives (0x03 << 6) | 0x29 = 0xE9.
    if (s.empty()) return 0;
    const auto b = [&](size_t i) { return i < s.size() ? static_cast<uint32_t>(static_cast<unsigned char>(s[i])) : 0u; };
    const uint32_t c = b(0);
    if (c < 0x80) return c;
    if (c < 0xE0) return (c & 0x1F) << 6 | (b(1) & 0x3F);
    if (c < 0xF0) return (c & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    return (c & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
}

// A key of the input file as a Windows virtual key and the character it types.
void ReadKey(const Json& key, InputEvent& e) {
    // The object form {"Char":"x"} gives both the typed character and a virtual key derived from
    // it.
    if (key.Type == Json::Kind::Object) {
        const Json* ch = key.Field("Char");
        if (!ch || ch->Type != Json::Kind::String || ch->Text.empty()) throw InputError("input file: bad key");
        const uint32_t c = FirstChar(ch->Text);
        e.Char = c;
        // A lower-case letter takes the key of its capital while Char keeps the letter itself, so
        // 'a' gives VirtualKey 65 and Char 97.
        if (c >= 'a' && c <= 'z') e.VirtualKey = static_cast<int>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) e.VirtualKey = static_cast<int>(c);
        else {
            // The punctuation keys of a US keyboard.
            static const std::map<uint32_t, int> punctuation = {
                {';', 186}, {':', 186}, {'=', 187}, {'+', 187}, {',', 188}, {'<', 188}, {'-', 189}, {'_', 189},
                {'.', 190}, {'>', 190}, {'/', 191}, {'?', 191}, {'`', 192}, {'~', 192}, {'[', 219}, {'{', 219},
                {'\\', 220}, {'|', 220}, {']', 221}, {'}', 221}, {'\'', 222}, {'"', 222}, {' ', 32}};
            auto it = punctuation.find(c);
            // A character not in the table, such as "é", keeps its Char but gets virtual key 0.
            e.VirtualKey = it == punctuation.end() ? 0 : it->second;
        }
        return;
    }
    // The string form names a key; Char is 0 for keys that type nothing.
    if (key.Type != Json::Kind::String) throw InputError("input file: bad key");
    struct Named {
        const char* Name;
        int Vk;
        uint32_t Char;
    };
    static const Named named[] = {
        {"Backspace", 8, 8},   {"Tab", 9, 9},         {"Enter", 13, 13},      {"LeftShift", 16, 0},
        {"RightShift", 16, 0}, {"Shift", 16, 0},      {"LeftControl", 17, 0}, {"RightControl", 17, 0},
        {"Control", 17, 0},    {"LeftAlt", 18, 0},    {"RightAlt", 18, 0},    {"Alt", 18, 0},
        {"Pause", 19, 0},      {"CapsLock", 20, 0},   {"Escape", 27, 27},     {"Space", 32, 32},
        {"PageUp", 33, 0},     {"PageDown", 34, 0},   {"End", 35, 0},         {"Home", 36, 0},
        {"ArrowLeft", 37, 0},  {"ArrowUp", 38, 0},    {"ArrowRight", 39, 0},  {"ArrowDown", 40, 0},
        {"Insert", 45, 0},     {"Delete", 46, 127},   {"NumLock", 144, 0},    {"ScrollLock", 145, 0},
    };
    // Names must match exactly, including case.
    for (const Named& n : named)
        if (key.Text == n.Name) {
            e.VirtualKey = n.Vk;
            e.Char = n.Char;
            return;
        }
    // "F1" to "F24" give virtual keys 112 to 135 with Char 0; for example, "F5" gives 116. atoi
    // stops at the first non-digit, so anything after the number is not read.
    if (key.Text.size() >= 2 && key.Text[0] == 'F') {
        const int f = std::atoi(key.Text.c_str() + 1);
        if (f >= 1 && f <= 24) {
            e.VirtualKey = 111 + f;
            return;
        }
    }
    throw InputError("input file: unknown key " + key.Text);
}

// A mouse event must carry exactly two numbers, which are stored as stage coordinates.
void ReadPos(const Json& o, InputEvent& e) {
    const Json* pos = o.Field("pos");
    if (!pos || pos->Type != Json::Kind::Array || pos->Items.size() != 2 ||
        pos->Items[0].Type != Json::Kind::Number || pos->Items[1].Type != Json::Kind::Number)
        throw InputError("input file: a mouse event needs \"pos\": [x, y]");
    e.X = pos->Items[0].Number;
    e.Y = pos->Items[1].Number;
}

}  // namespace

std::vector<InputEvent> ParseInputScript(const std::string& json) {
    const Json doc = JsonReader(json).Document();
    if (doc.Type != Json::Kind::Array) throw InputError("input file: not a list of events");
    std::vector<InputEvent> out;
    for (const Json& o : doc.Items) {
        // Field is asked before the object check, which works because a non-object returns
        // nullptr.
        const Json* type = o.Field("type");
        if (o.Type != Json::Kind::Object || !type || type->Type != Json::Kind::String)
            throw InputError("input file: an event without a type");
        InputEvent e;
        const std::string& t = type->Text;
        if (t == "Wait") e.Type = InputEvent::Kind::Wait;
        else if (t == "MouseMove" || t == "MouseDown" || t == "MouseUp") {
            e.Type = t == "MouseMove" ? InputEvent::Kind::MouseMove
                     : t == "MouseDown" ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
            ReadPos(o, e);
            // Only the left button clicks; the others are pointer moves to a movie.
            const Json* btn = o.Field("btn");
            // A press or release without "btn" counts as the left button. A "btn" that is not a
            // string has empty Text, so it too turns the event into a move.
            if (e.Type != InputEvent::Kind::MouseMove && btn && btn->Text != "Left") e.Type = InputEvent::Kind::MouseMove;
        } else if (t == "MouseWheel") {
            e.Type = InputEvent::Kind::Wheel;
            const Json* lines = o.Field("lines");
            // A missing or non-number "lines" gives 0, and fractions are cut toward zero.
            e.Lines = lines && lines->Type == Json::Kind::Number ? static_cast<int>(lines->Number) : 0;
        } else if (t == "KeyDown" || t == "KeyUp") {
            e.Type = t == "KeyDown" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            const Json* key = o.Field("key");
            if (!key) throw InputError("input file: a key event without a key");
            ReadKey(*key, e);
        } else if (t == "TextInput" || t == "SetClipboardText") {
            e.Type = t == "TextInput" ? InputEvent::Kind::Text : InputEvent::Kind::Clipboard;
            // The two events keep their text under different names: "codepoint" for TextInput and
            // "text" for SetClipboardText.
            const Json* text = o.Field(t == "TextInput" ? "codepoint" : "text");
            if (!text || text->Type != Json::Kind::String) throw InputError("input file: " + t + " without its text");
            e.Text = qb::movie::DecodeText(text->Text, true);
        } else if (t == "TextControl") {
            e.Type = InputEvent::Kind::Command;
            const Json* code = o.Field("code");
            // A missing, non-string or unrecognised "code" leaves command empty and throws.
            const auto command = code && code->Type == Json::Kind::String ? qb::movie::FieldCommandNamed(code->Text)
                                                                          : std::nullopt;
            if (!command) throw InputError("input file: unknown text control " + (code ? code->Text : std::string()));
            e.Command = *command;
        } else if (t == "ImePreedit") {
            e.Type = InputEvent::Kind::Composing;
            const Json* text = o.Field("text");
            if (!text || text->Type != Json::Kind::String) throw InputError("input file: ImePreedit without its text");
            e.Text = qb::movie::DecodeText(text->Text, true);
            const Json* cursor = o.Field("cursor");
            // Only the first cursor number is used. A missing, negative or non-number cursor
            // leaves Cursor empty. The cap keeps the cast to size_t in range, so 5e20 becomes
            // 1000000.
            if (cursor && cursor->Type == Json::Kind::Array && !cursor->Items.empty() &&
                cursor->Items[0].Type == Json::Kind::Number && cursor->Items[0].Number >= 0)
                e.Cursor = static_cast<size_t>(std::min(cursor->Items[0].Number, 1e6));
        } else if (t == "ImeCommit" || t == "FocusGained" || t == "FocusLost") {
            // These events are kept in the list so the order stays as recorded, but playing them
            // does nothing.
            e.Type = InputEvent::Kind::Other;
        } else {
            throw InputError("input file: unknown event " + t);
        }
        out.push_back(e);
    }
    return out;
}

// Returns the index after the Wait that stopped it, or events.size() when the list runs out. A
// start at or past the end returns the start unchanged, and an empty list returns 0.
size_t PlayUntilWait(const std::vector<InputEvent>& events, size_t next, qb::movie::Movie& movie) {
    for (; next < events.size(); ++next) {
        const InputEvent& e = events[next];
        switch (e.Type) {
            case InputEvent::Kind::Wait: return next + 1;
            case InputEvent::Kind::MouseMove: movie.MouseMove(e.X, e.Y); break;
            case InputEvent::Kind::MouseDown: movie.MouseDown(e.X, e.Y); break;
            case InputEvent::Kind::MouseUp: movie.MouseUp(e.X, e.Y); break;
            case InputEvent::Kind::Wheel: movie.MouseWheel(e.Lines); break;
            case InputEvent::Kind::KeyDown: movie.KeyDown(e.VirtualKey, e.Char); break;
            case InputEvent::Kind::KeyUp: movie.KeyUp(e.VirtualKey, e.Char); break;
            case InputEvent::Kind::Text: movie.TextInput(e.Text); break;
            case InputEvent::Kind::Command: movie.TextCommand(e.Command); break;
            // The clipboard text is put straight into the movie's input state, and no event is
            // sent.
            case InputEvent::Kind::Clipboard: movie.Input().Clipboard = e.Text; break;
            case InputEvent::Kind::Composing: movie.ImePreedit(e.Text, e.Cursor); break;
            case InputEvent::Kind::Other: break;
        }
    }
    return next;
}

}  // namespace qbtool
