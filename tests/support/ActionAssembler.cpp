/*
 * Turns a text listing of action mnemonics into action bytecode for the tests. Assemble strips
 * comments and blank lines while keeping source line numbers, then one Assembler reads the lines
 * in order through a shared cursor. Block assembles lines until a stop word, calling itself for
 * function, with and try bodies, so each body has its own labels and jump fixups, resolved when it
 * ends. Errors are std::invalid_argument carrying the line number, and the output ends with a zero
 * byte.
 */
#include "tests/support/ActionAssembler.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace qb::test {

namespace {

// Mnemonics of actions without operands; every code here is below 0x80, so each is written as a
// single byte with no length.
const std::map<std::string, uint8_t>& Simple() {
    static const std::map<std::string, uint8_t> ops = {
        {"nextFrame", 0x04}, {"prevFrame", 0x05}, {"play", 0x06}, {"stop", 0x07}, {"toggleQuality", 0x08},
        {"stopSounds", 0x09}, {"add", 0x0A}, {"subtract", 0x0B}, {"multiply", 0x0C}, {"divide", 0x0D},
        {"equals", 0x0E}, {"less", 0x0F}, {"and", 0x10}, {"or", 0x11}, {"not", 0x12}, {"stringEquals", 0x13},
        {"stringLength", 0x14}, {"stringExtract", 0x15}, {"pop", 0x17}, {"toInteger", 0x18},
        {"getVariable", 0x1C}, {"setVariable", 0x1D}, {"setTarget2", 0x20}, {"stringAdd", 0x21},
        {"getProperty", 0x22}, {"setProperty", 0x23}, {"cloneSprite", 0x24}, {"removeSprite", 0x25},
        {"trace", 0x26}, {"startDrag", 0x27}, {"endDrag", 0x28}, {"stringLess", 0x29}, {"throw", 0x2A},
        {"castOp", 0x2B}, {"implementsOp", 0x2C}, {"random", 0x30}, {"mbStringLength", 0x31},
        {"charToAscii", 0x32}, {"asciiToChar", 0x33}, {"getTime", 0x34}, {"mbStringExtract", 0x35},
        {"mbCharToAscii", 0x36}, {"mbAsciiToChar", 0x37}, {"delete", 0x3A}, {"delete2", 0x3B},
        {"defineLocal", 0x3C}, {"callFunction", 0x3D}, {"return", 0x3E}, {"modulo", 0x3F}, {"newObject", 0x40},
        {"defineLocal2", 0x41}, {"initArray", 0x42}, {"initObject", 0x43}, {"typeOf", 0x44},
        {"targetPath", 0x45}, {"enumerate", 0x46}, {"add2", 0x47}, {"less2", 0x48}, {"equals2", 0x49},
        {"toNumber", 0x4A}, {"toString", 0x4B}, {"pushDuplicate", 0x4C}, {"stackSwap", 0x4D},
        {"getMember", 0x4E}, {"setMember", 0x4F}, {"increment", 0x50}, {"decrement", 0x51},
        {"callMethod", 0x52}, {"newMethod", 0x53}, {"instanceOf", 0x54}, {"enumerate2", 0x55},
        {"bitAnd", 0x60}, {"bitOr", 0x61}, {"bitXor", 0x62}, {"bitLShift", 0x63}, {"bitRShift", 0x64},
        {"bitURShift", 0x65}, {"strictEquals", 0x66}, {"greater", 0x67}, {"stringGreater", 0x68},
        {"extends", 0x69}};
    return ops;
}

// The line number is kept for error messages after blank and comment lines are dropped.
struct Line {
    int Number;
    std::string Text;
};

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Splits on commas outside quotes.
std::vector<std::string> SplitArgs(const std::string& s) {
    // A quote after a backslash does not toggle quoting. Empty pieces between commas are kept but
    // a trailing one is not: "a,,b" gives a, empty, b; "a," gives a; an empty string gives
    // nothing.
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"' && (i == 0 || s[i - 1] != '\\')) quoted = !quoted;
        if (c == ',' && !quoted) {
            out.push_back(Trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!Trim(cur).empty()) out.push_back(Trim(cur));
    return out;
}

// Null-terminated, as action strings are stored.
void Text(Bytes& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// Little-endian, low 16 bits only: 0x1234 gives 34 12.
void U16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8 & 0xFF));
}

// An action with data: code, 16-bit data length, data.
void Action(Bytes& out, uint8_t code, const Bytes& data) {
    out.push_back(code);
    U16(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

class Assembler {
public:
    explicit Assembler(std::vector<Line> lines) : lines_(std::move(lines)) {}

    // Consumes lines from next_ until one starts with a word in stops, recording which in
    // stoppedAt; with no stops it reads to the end of the listing.
    Bytes Block(const std::vector<std::string>& stops, std::string* stoppedAt) {
        Bytes out;
        std::map<std::string, size_t> labels;
        struct Fixup {
            size_t At;  // where the 16-bit offset goes; the action ends 2 bytes later
            std::string Label;
            int Line;
        };
        std::vector<Fixup> fixups;
        while (next_ < lines_.size()) {
            // The cursor advances before the line is handled, so a nested Block called from
            // Instruction continues after it.
            const Line line = lines_[next_++];
            std::string word, rest;
            {
                std::istringstream in(line.Text);
                in >> word;
                std::getline(in, rest);
                rest = Trim(rest);
            }
            for (const auto& s : stops)
                if (word == s) {
                    if (stoppedAt) *stoppedAt = word;
                    // Labels and fixups belong to this block only, so they are resolved before
                    // returning to the enclosing one.
                    Patch(out, labels, fixups);
                    stoppedRest_ = rest;
                    return out;
                }
            // Assemble drops blank lines, so word is never empty; a word ending in a colon with
            // nothing after it names the offset of the next action.
            if (word.back() == ':' && rest.empty()) {
                labels[word.substr(0, word.size() - 1)] = out.size();
                continue;
            }
            try {
                if (word == "jump" || word == "if") {
                    // The length is always 2; the offset is left as zero and filled in by Patch.
                    out.push_back(word == "jump" ? 0x99 : 0x9D);
                    U16(out, 2);
                    fixups.push_back({out.size(), rest, line.Number});
                    U16(out, 0);
                } else {
                    Instruction(out, word, rest);
                }
            } catch (const std::invalid_argument& e) {
                throw std::invalid_argument("line " + std::to_string(line.Number) + ": " + e.what());
            }
        }
        // A nested body that reaches the end of the listing never met its `end`.
        if (!stops.empty()) throw std::invalid_argument("missing `end`");
        Patch(out, labels, fixups);
        return out;
    }

private:
    template <class F>
    void Patch(Bytes& out, const std::map<std::string, size_t>& labels, const std::vector<F>& fixups) {
        for (const auto& f : fixups) {
            auto it = labels.find(f.Label);
            if (it == labels.end())
                throw std::invalid_argument("line " + std::to_string(f.Line) + ": no label " + f.Label);
            // Offsets count from the end of the jump action: a jump whose offset sits at 13 ends
            // at 15, so a label at 5 gives -10, written F6 FF.
            const auto offset = static_cast<int64_t>(it->second) - static_cast<int64_t>(f.At + 2);
            out[f.At] = static_cast<uint8_t>(offset & 0xFF);
            out[f.At + 1] = static_cast<uint8_t>(offset >> 8 & 0xFF);
        }
    }

    static std::string Unquote(const std::string& s) {
        if (s.size() < 2 || s.front() != '"' || s.back() != '"') throw std::invalid_argument("expected a string: " + s);
        std::string out;
        for (size_t i = 1; i + 1 < s.size(); ++i) {
            // A backslash escapes the next character and \n becomes a newline; a backslash just
            // before the closing quote is kept as is. "a\"b" gives a"b.
            if (s[i] == '\\' && i + 2 < s.size()) {
                ++i;
                out += s[i] == 'n' ? '\n' : s[i];
            } else {
                out += s[i];
            }
        }
        return out;
    }

    // The first byte of each value gives its type: string 0, null 2, undefined 3, register r:N 4,
    // boolean 5, double 6, integer 7, constant c:N 8, or 9 once N reaches 256.
    static void PushValue(Bytes& data, const std::string& a) {
        if (a.empty()) throw std::invalid_argument("empty push argument");
        if (a[0] == '"') {
            data.push_back(0);
            Text(data, Unquote(a));
        } else if (a == "null") {
            data.push_back(2);
        } else if (a == "undefined") {
            data.push_back(3);
        } else if (a.rfind("r:", 0) == 0) {
            data.push_back(4);
            data.push_back(static_cast<uint8_t>(std::stoi(a.substr(2))));
        } else if (a == "true" || a == "false") {
            data.push_back(5);
            data.push_back(a == "true");
        } else if (a.rfind("c:", 0) == 0) {
            const int i = std::stoi(a.substr(2));
            if (i < 256) {
                data.push_back(8);
                data.push_back(static_cast<uint8_t>(i));
            } else {
                data.push_back(9);
                U16(data, static_cast<uint32_t>(i));
            }
        } else {
            char* end = nullptr;
            const double d = std::strtod(a.c_str(), &end);
            if (end == a.c_str() || *end) throw std::invalid_argument("cannot push " + a);
            // Integral means no '.', 'e' or 'E' and within the int32 range: "5" becomes 7 then 05
            // 00 00 00, while "1.5" or "1e3" becomes a double.
            const bool integral = a.find_first_of(".eE") == std::string::npos && d >= INT32_MIN && d <= INT32_MAX;
            if (integral) {
                data.push_back(7);
                // Negative values are written in two's complement: -1 gives FF FF FF FF.
                const uint32_t v = static_cast<uint32_t>(static_cast<int32_t>(d));
                for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
            } else {
                data.push_back(6);
                uint64_t bits;
                static_assert(sizeof bits == sizeof d);
                std::memcpy(&bits, &d, sizeof d);
                // Doubles in actions store their high word first.
                for (int i = 4; i < 8; ++i) data.push_back(static_cast<uint8_t>(bits >> (8 * i)));
                for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(bits >> (8 * i)));
            }
        }
    }

    // "name(a, b)" into its parts.
    static void Signature(const std::string& s, std::string& name, std::vector<std::string>& params, std::string& tail) {
        // Uses the first '(' and first ')'; what follows ')' is kept as the tail for options such
        // as regs= and flags=.
        const size_t open = s.find('('), close = s.find(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            throw std::invalid_argument("expected name(params)");
        name = Trim(s.substr(0, open));
        params = SplitArgs(s.substr(open + 1, close - open - 1));
        tail = Trim(s.substr(close + 1));
    }

    // Returns the value of the first key=value word, or an empty string when the key is absent.
    static std::string Option(const std::string& tail, const std::string& key) {
        std::istringstream in(tail);
        std::string w;
        while (in >> w)
            if (w.rfind(key + "=", 0) == 0) return w.substr(key.size() + 1);
        return "";
    }

    void Instruction(Bytes& out, const std::string& word, const std::string& rest) {
        if (auto it = Simple().find(word); it != Simple().end()) {
            // Simple actions accept no operand at all.
            if (!rest.empty()) throw std::invalid_argument(word + " takes no operand");
            out.push_back(it->second);
            return;
        }
        Bytes data;
        if (word == "push") {
            for (const auto& a : SplitArgs(rest)) PushValue(data, a);
            Action(out, 0x96, data);
        } else if (word == "constants") {
            const auto names = SplitArgs(rest);
            U16(data, static_cast<uint32_t>(names.size()));
            for (const auto& n : names) Text(data, Unquote(n));
            Action(out, 0x88, data);
        } else if (word == "storeRegister") {
            data.push_back(static_cast<uint8_t>(std::stoi(rest)));
            Action(out, 0x87, data);
        } else if (word == "gotoFrame") {
            U16(data, static_cast<uint32_t>(std::stoi(rest)));
            Action(out, 0x81, data);
        } else if (word == "gotoLabel" || word == "setTarget") {
            Text(data, Unquote(rest));
            Action(out, word == "gotoLabel" ? 0x8C : 0x8B, data);
        } else if (word == "gotoFrame2") {
            // The flag is 1 only for the exact word "play"; anything else, even empty, gives 0.
            data.push_back(rest == "play" ? 1 : 0);
            Action(out, 0x9F, data);
        } else if (word == "raw") {
            std::istringstream in(rest);
            std::string b;
            in >> b;
            // Base 0 accepts decimal, 0x hex or leading-zero octal. Only codes of 0x80 and above
            // are written with the bytes that follow them.
            const auto code = static_cast<uint8_t>(std::stoul(b, nullptr, 0));
            while (in >> b) data.push_back(static_cast<uint8_t>(std::stoul(b, nullptr, 0)));
            if (code & 0x80) Action(out, code, data);
            else out.push_back(code);
        } else if (word == "function" || word == "function2") {
            std::string name, tail;
            std::vector<std::string> params;
            Signature(rest, name, params, tail);
            Text(data, name);
            U16(data, static_cast<uint32_t>(params.size()));
            if (word == "function2") {
                const std::string regs = Option(tail, "regs"), flags = Option(tail, "flags");
                data.push_back(static_cast<uint8_t>(regs.empty() ? 0 : std::stoi(regs)));
                U16(data, static_cast<uint32_t>(flags.empty() ? 0 : std::stoul(flags, nullptr, 0)));
                for (const auto& p : params) {
                    const size_t colon = p.find(':');
                    // A parameter "rN:name" binds register N, so "r1:x" gives 01 then x and a
                    // zero; any other parameter gets register 0 and its whole text.
                    const bool reg = p.size() > 1 && p[0] == 'r' && colon != std::string::npos;
                    data.push_back(static_cast<uint8_t>(reg ? std::stoi(p.substr(1, colon - 1)) : 0));
                    Text(data, reg ? p.substr(colon + 1) : p);
                }
            } else {
                for (const auto& p : params) Text(data, p);
            }
            // The body is assembled after the header, and only its size goes into the action's
            // data; its bytes follow the action record.
            const Bytes body = Block({"end"}, nullptr);
            U16(data, static_cast<uint32_t>(body.size()));
            Action(out, word == "function2" ? 0x8E : 0x9B, data);
            out.insert(out.end(), body.begin(), body.end());
        } else if (word == "with") {
            const Bytes body = Block({"end"}, nullptr);
            U16(data, static_cast<uint32_t>(body.size()));
            Action(out, 0x94, data);
            out.insert(out.end(), body.begin(), body.end());
        } else if (word == "try") {
            // catch=name names the catch variable; catchReg=N puts it in a register instead and
            // replaces the name in the data.
            const std::string name = Option(rest, "catch"), reg = Option(rest, "catchReg");
            std::string stop;
            Bytes tryBlock = Block({"catch", "finally", "end"}, &stop), catchBlock, finallyBlock;
            bool hasCatch = false, hasFinally = false;
            // Blocks follow the order try, catch, finally, end; after catch the stop may be
            // finally or end.
            if (stop == "catch") {
                hasCatch = true;
                catchBlock = Block({"finally", "end"}, &stop);
            }
            if (stop == "finally") {
                hasFinally = true;
                finallyBlock = Block({"end"}, &stop);
            }
            // Bit 1 marks a catch block, bit 2 a finally block, bit 4 a catch register.
            data.push_back(static_cast<uint8_t>((hasCatch ? 1 : 0) | (hasFinally ? 2 : 0) | (reg.empty() ? 0 : 4)));
            U16(data, static_cast<uint32_t>(tryBlock.size()));
            U16(data, static_cast<uint32_t>(catchBlock.size()));
            U16(data, static_cast<uint32_t>(finallyBlock.size()));
            if (reg.empty()) Text(data, name);
            else data.push_back(static_cast<uint8_t>(std::stoi(reg)));
            Action(out, 0x8F, data);
            out.insert(out.end(), tryBlock.begin(), tryBlock.end());
            out.insert(out.end(), catchBlock.begin(), catchBlock.end());
            out.insert(out.end(), finallyBlock.begin(), finallyBlock.end());
        } else {
            throw std::invalid_argument("unknown mnemonic " + word);
        }
    }

    std::vector<Line> lines_;
    size_t next_ = 0;
    std::string stoppedRest_;
};

}  // namespace

Bytes Assemble(const std::string& listing) {
    std::vector<Line> lines;
    std::istringstream in(listing);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Every line is counted, blank and comment ones too, so numbers match the listing.
        ++number;
        // A # outside quotes starts a comment.
        bool quoted = false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '"' && (i == 0 || text[i - 1] != '\\')) quoted = !quoted;
            // A # inside quotes is kept as text.
            if (text[i] == '#' && !quoted) {
                text.resize(i);
                break;
            }
        }
        text = Trim(text);
        if (!text.empty()) lines.push_back({number, text});
    }
    Assembler a(std::move(lines));
    // The top level has no stop words and reads every line; the final zero byte ends the action
    // list.
    Bytes out = a.Block({}, nullptr);
    out.push_back(0);
    return out;
}

}  // namespace qb::test
