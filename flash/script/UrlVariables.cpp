/*
 * Converts between URL-encoded "name=value&..." text and an object's properties. DecodeVariables
 * splits the text on '&' and then on the first '=', unescapes both sides, and stores each value as
 * a string. EncodeVariables walks rt.Keys in reverse and escapes both names and values.
 */
#include "flash/script/UrlVariables.h"

#include "flash/script/Runtime.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace qb::script {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// '+' becomes a space, and '%' followed by two hex digits becomes that byte, so "a%2Bb+c" gives
// "a+b c". A '%' without two hex digits after it, as in "%zz" or a trailing "%4", stays literal.
std::string Unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) << 4 | HexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string Escape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            // Each other byte becomes %XX in upper-case hex, so "a b" gives "a%20b" and a two-byte
            // UTF-8 character gives two escapes.
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace

void DecodeVariables(Runtime& rt, Object* into, const std::string& text) {
    if (!into) return;
    size_t from = 0;
    // `<=` lets the text after the last '&' be read; "a=1&" leaves an empty final pair, which is
    // skipped.
    while (from <= text.size()) {
        size_t amp = text.find('&', from);
        if (amp == std::string::npos) amp = text.size();
        const std::string pair = text.substr(from, amp - from);
        from = amp + 1;
        if (pair.empty()) continue;
        // Only the first '=' splits the pair, so "a=b=c" names "a" with value "b=c".
        const size_t eq = pair.find('=');
        const std::string name = Unescape(pair.substr(0, eq));
        // A pair with an empty name, such as "=5", is dropped.
        if (name.empty()) continue;
        rt.Set(into, name, Value::Str(eq == std::string::npos ? "" : Unescape(pair.substr(eq + 1))));
    }
}

std::string EncodeVariables(Runtime& rt, Object* from) {
    std::string out;
    if (!from) return out;
    // As a for-in loop visits them: newest first.
    const std::vector<std::string> names = rt.Keys(from);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const std::string& name = *it;
        if (!out.empty()) out += '&';
        out += Escape(name) + '=' + Escape(rt.ToString(rt.Get(from, name)));
    }
    return out;
}

}  // namespace qb::script
