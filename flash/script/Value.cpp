/*
 * Converts script values between numbers, strings and booleans by rules that change with the
 * movie's version, and compares names and strings. StringToNumber falls back to LeadingNumber
 * before version 5. PrimitiveToNumber, PrimitiveToString and ToBoolean branch on the value's kind.
 * NumberToString prints 15 significant digits. Utf8 encodes code points and NextCode decodes them
 * so StringLess can order strings by code point.
 */
#include "flash/script/Value.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace qb::script {

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

// The fourth version reads the number a string starts with ("150a" is
// 150) and 0 when it starts with none.
double LeadingNumber(const std::string& s) {
    // Skips leading space, then reads an optional sign and digits with an optional fraction. A
    // lone "-" or "." has no digits and gives 0.
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    size_t j = i;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
    bool digits = false;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, digits = true;
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, digits = true;
    }
    if (!digits) return 0;
    // The exponent counts only when a digit follows the 'e' and its sign, so "2e" gives 2 and
    // "1.5e3x" gives 1500.
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < s.size() && (s[k] == '-' || s[k] == '+')) ++k;
        if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
            while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
            j = k;
        }
    }
    return std::strtod(s.substr(i, j - i).c_str(), nullptr);
}

double StringToNumber(const std::string& s, int version) {
    if (version < 5) return LeadingNumber(s);
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    // Empty or all-space text gives NaN here, since earlier versions have already returned.
    if (i == s.size()) return version >= 5 ? kNaN : 0;
    const char* start = s.c_str() + i;
    // Hexadecimal "0x1F" (and "-0x1F") counts from version 6 on.
    bool neg = false;
    const char* p = start;
    if (*p == '-' || *p == '+') neg = *p++ == '-';
    // Every character after "0x" must be a hex digit: "0x1F" gives 31, "-0x10" gives -16, and "0x"
    // alone or "0x1F " gives NaN.
    if (version >= 6 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        double v = 0;
        const char* q = p + 2;
        if (!*q) return kNaN;
        for (; *q; ++q) {
            const int d = std::isdigit(static_cast<unsigned char>(*q)) ? *q - '0'
                          : std::isxdigit(static_cast<unsigned char>(*q))
                              ? std::tolower(static_cast<unsigned char>(*q)) - 'a' + 10
                              : -1;
            if (d < 0) return kNaN;
            v = v * 16 + d;
        }
        return neg ? -v : v;
    }
    // From the sixth version a leading 0 before octal digits only means
    // octal ("010" is 8, "019" still 19).
    if (version >= 6 && p[0] == '0' && p[1]) {
        double v = 0;
        const char* q = p + 1;
        while (*q >= '0' && *q <= '7') v = v * 8 + (*q++ - '0');
        // Only text that is all octal digits returns here; "019", "0.5" or "07 " fall through to
        // the decimal check.
        if (!*q) return neg ? -v : v;
    }
    // Only decimal text: no "inf", "nan" or hex floats from strtod.
    for (const char* q = p; *q; ++q) {
        const char c = *q;
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+' ||
              IsSpace(c)))
            return version >= 5 ? kNaN : 0;
    }
    // Space may lead the number but not follow it.
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    // strtod must use every character: "12 " gives NaN, and "1-2" passes the character check but
    // stops at '-' and gives NaN.
    if (end == start || *end) return version >= 5 ? kNaN : 0;
    return v;
}

double PrimitiveToNumber(const Value& v, int version) {
    switch (v.K) {
        case Value::Kind::Number: return v.N;
        case Value::Kind::Bool: return v.B ? 1 : 0;
        case Value::Kind::String: return StringToNumber(v.S, version);
        case Value::Kind::Undefined:
        // undefined and null give NaN from version 7 and 0 before it.
        case Value::Kind::Null: return version >= 7 ? kNaN : 0;
        case Value::Kind::Object: return kNaN;
    }
    return kNaN;
}

std::string NumberToString(double n) {
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
    if (n == 0) return "0";
    // Fifteen significant digits; plain notation from 1e-5 up to 1e15.
    char buf[64];
    // "%.14e" gives 15 significant digits: 123.5 prints "1.23500000000000e+02", which gives the
    // digits "1235" and exponent 2 once trailing zeros are dropped.
    std::snprintf(buf, sizeof buf, "%.14e", n);
    // buf: [-]d.dddddddddddddde[+-]XX
    char* e = std::strchr(buf, 'e');
    const int exp = std::atoi(e + 1);
    std::string digits;
    for (char* p = buf; p < e; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p))) digits += *p;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = n < 0 ? "-" : "";
    // Exponent form: 1e21 gives "1e+21" and 1.5e-7 gives "1.5e-7".
    if (exp >= 15 || exp < -5) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exp < 0 ? "e-" : "e+";
        out += std::to_string(exp < 0 ? -exp : exp);
        return out;
    }
    if (exp < 0) {
        // 0.00123 has exponent -3, giving "0." + "00" + "123".
        out += "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
        return out;
    }
    // With exponent 2, "1235" becomes "123.5"; 1200 has the digits "12" and exponent 3, which are
    // padded to "1200".
    const size_t intLen = static_cast<size_t>(exp) + 1;
    if (digits.size() <= intLen) {
        out += digits + std::string(intLen - digits.size(), '0');
    } else {
        out += digits.substr(0, intLen) + "." + digits.substr(intLen);
    }
    return out;
}

std::string PrimitiveToString(const Value& v, int version) {
    switch (v.K) {
        case Value::Kind::Undefined: return version >= 7 ? "undefined" : "";
        case Value::Kind::Null: return "null";
        // Booleans print as "1" and "0" before version 5.
        case Value::Kind::Bool: return version < 5 ? (v.B ? "1" : "0") : (v.B ? "true" : "false");
        case Value::Kind::Number: return NumberToString(v.N);
        case Value::Kind::String: return v.S;
        case Value::Kind::Object: return "[object Object]";
    }
    return "";
}

bool ToBoolean(const Value& v, int version) {
    switch (v.K) {
        case Value::Kind::Bool: return v.B;
        case Value::Kind::Number: return v.N != 0 && !std::isnan(v.N);
        case Value::Kind::String: {
            // From version 7 any non-empty string is true, "0" included; before that the string's
            // number decides, so "0" and "abc" are false.
            if (version >= 7) return !v.S.empty();
            const double n = StringToNumber(v.S, version);
            return n != 0 && !std::isnan(n);
        }
        case Value::Kind::Object: return true;
        default: return false;
    }
}

uint32_t ToUint32(double n) {
    if (!std::isfinite(n)) return 0;
    // Wraps modulo 2^32 after truncation: -1 gives 4294967295, 4294967297 gives 1, and NaN or an
    // infinity gives 0.
    double m = std::fmod(std::trunc(n), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<uint32_t>(m);
}

// Reinterprets the wrapped value, so 4294967295 gives -1.
int32_t ToInt32(double n) { return static_cast<int32_t>(ToUint32(n)); }

// Writes one to four bytes: 0xE9 gives C3 A9. Surrogate halves are written as three bytes each,
// and NextCode can join them again.
std::string Utf8(uint32_t c) {
    std::string s;
    if (c < 0x80) s += static_cast<char>(c);
    else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Beyond the 16-bit plane, as typed into a field; past the last
        // code point there is nothing to write.
        if (c > 0x10FFFF) return s;
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

namespace {
// Lenient: a stray byte reads as itself, so any byte string has an order.
uint32_t NextCode(const std::string& s, size_t& i) {
    const auto at = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = at(i);
    // The lead byte sets the length. A sequence cut short by the end of the string, or one with a
    // bad continuation byte, returns the lead byte alone and moves on by one, so "\xC3(" reads
    // 0xC3 and then '('.
    const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (len == 1 || i + len > s.size()) return at(i++);
    // `0x7F >> len` keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three and
    // 0x07 for four.
    uint32_t code = c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) return at(i++);
        code = code << 6 | (at(i + k) & 0x3F);
    }
    i += len;
    // A high surrogate followed by an encoded low one joins into one code point: D83D and DE00
    // give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (code >= 0xD800 && code < 0xDC00 && i < s.size()) {
        size_t j = i;
        const uint32_t low = NextCode(s, j);
        if (low >= 0xDC00 && low < 0xE000) {
            i = j;
            return 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return code;
}
}  // namespace

// From version 7 the name must match exactly; before that it matches ASCII case-insensitively over
// its full length, so "TEXT" matches "text" but "tex" does not.
bool SameName(int version, const std::string& name, const char* known) {
    if (version >= 7) return name == known;
    size_t i = 0;
    for (; i < name.size() && known[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(known[i])))
            return false;
    return i == name.size() && !known[i];
}

// Compares decoded code points one at a time, and the first difference decides.
bool StringLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const uint32_t x = NextCode(a, i), y = NextCode(b, j);
        if (x != y) return x < y;
    }
    // True only when `a` ran out first: "ab" is less than "abc", and equal strings give false.
    return i >= a.size() && j < b.size();
}

}  // namespace qb::script
