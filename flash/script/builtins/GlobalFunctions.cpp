/*
 * Installs the global functions on the global object, each a native that reads its arguments with
 * the runtime's conversions. The timer functions build a Runtime::Timer and hand back the id the
 * runtime gives it. getTimer measures from the movie's start. NaN and Infinity are defined only
 * from version 5.
 */
#include "flash/script/builtins/Builtins.h"

#include "flash/movie/Movie.h"

#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qb::script {

namespace {

Value ParseInt(Runtime& rt, CallArgs& c) {
    const std::string s = rt.ToString(c.At(0));
    // Radix 0 means detect it from the text; ToInteger truncates, so a radix of 1 or 37 gives NaN.
    int radix = c.At(1).IsUndefined() ? 0 : static_cast<int>(rt.ToInteger(c.At(1)));
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    // The sign comes before any prefix, so "-0x1F" gives -31. "012" reads as octal 10, and "09"
    // also starts octal and stops at 9, giving 0.
    if (radix == 0) {
        if (s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0) {
            radix = 16;
            i += 2;
        } else if (i + 1 < s.size() && s[i] == '0' && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
            radix = 8;  // a leading zero reads octal
        } else {
            radix = 10;
        }
    } else if (radix == 16 && (s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0)) {
        i += 2;
    }
    if (radix < 2 || radix > 36) return Value::Num(std::nan(""));
    double v = 0;
    bool any = false;
    for (; i < s.size(); ++i) {
        const char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        // Letters count as digits 10 to 35 and anything else as 99, so parsing stops at the first
        // character outside the radix: "12px" gives 12.
        const int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'z' ? ch - 'a' + 10 : 99;
        if (d >= radix) break;
        v = v * radix + d;
        any = true;
    }
    // No digit at all, as in "" or "0x", gives NaN.
    if (!any) return Value::Num(std::nan(""));
    return Value::Num(neg ? -v : v);
}

Value ParseFloat(Runtime& rt, CallArgs& c) {
    const std::string s = rt.ToString(c.At(0));
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    // Finds the numeric prefix by hand so strtod sees only it; the mantissa needs a digit, so "."
    // and "-" give NaN while ".5" gives 0.5.
    size_t j = i;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
    bool digits = false;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, digits = true;
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, digits = true;
    }
    if (!digits) return Value::Num(std::nan(""));
    // An exponent counts only with a digit after it, so "1e" and "2e+" give 1 and 2.
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < s.size() && (s[k] == '-' || s[k] == '+')) ++k;
        if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
            while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
            j = k;
        }
    }
    return Value::Num(std::strtod(s.substr(i, j - i).c_str(), nullptr));
}

Value IsNaN(Runtime& rt, CallArgs& c) { return Value::Bool(std::isnan(rt.ToNumber(c.At(0)))); }
Value IsFinite(Runtime& rt, CallArgs& c) { return Value::Bool(std::isfinite(rt.ToNumber(c.At(0)))); }

Value Escape(Runtime& rt, CallArgs& c) {
    const std::string s = rt.ToString(c.At(0));
    std::string out;
    // Each byte outside letters and digits becomes %XX in uppercase hex, so "a b" becomes "a%20b";
    // buf fits the three characters and the terminator.
    for (unsigned char ch : s) {
        if (std::isalnum(ch)) {
            out += static_cast<char>(ch);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", ch);
            out += buf;
        }
    }
    return Value::Str(out);
}

Value Unescape(Runtime& rt, CallArgs& c) {
    const std::string s = rt.ToString(c.At(0));
    std::string out;
    // "%" with two hex digits decodes to that byte and skips them, a plus becomes a space, and
    // anything else, a lone "%" included, is copied.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() + 0 && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (s[i] == '+') {
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return Value::Str(out);
}

// setInterval(fn, ms, args...) or setInterval(object, "method", ms, args...).
int AddTimer(Runtime& rt, CallArgs& c, bool once) {
    Runtime::Timer t;
    size_t next;
    // A function first is the callback with the interval next; any other object needs a method
    // name second and the interval third.
    if (c.At(0).IsObject() && c.At(0).O->Class() == ObjectClass::Function) {
        t.Fn = c.At(0);
        next = 1;
    } else if (c.At(0).IsObject() && c.Count() >= 2) {
        t.Target = c.At(0).O;
        t.Method = rt.ToString(c.At(1));
        next = 2;
    } else {
        // Zero means no timer, which SetInterval and SetTimeout turn into undefined.
        return 0;
    }
    // Without an interval there is no timer.
    if (c.Count() <= next || c.At(next).IsUndefined()) return 0;
    t.Interval = rt.ToNumber(c.At(next));
    // NaN or infinite intervals become 0; arguments after the interval are kept in Args.
    if (!std::isfinite(t.Interval)) t.Interval = 0;
    t.Args.assign(c.Args.begin() + static_cast<std::ptrdiff_t>(next + 1), c.Args.end());
    t.Once = once;
    return rt.AddTimer(std::move(t));
}

Value SetInterval(Runtime& rt, CallArgs& c) {
    const int id = AddTimer(rt, c, false);
    return id ? Value::Num(id) : Value{};
}

Value SetTimeout(Runtime& rt, CallArgs& c) {
    const int id = AddTimer(rt, c, true);
    return id ? Value::Num(id) : Value{};
}

Value ClearTimer(Runtime& rt, CallArgs& c) {
    const double id = rt.ToNumber(c.At(0));
    // Non-finite ids are ignored and others truncate, so 3.7 clears timer 3.
    if (std::isfinite(id)) rt.RemoveTimer(static_cast<int>(id));
    return Value{};
}

// ASSetPropFlags(object, names, set, clear): names as an array, a
// comma-separated string, or null for every property.
Value SetPropFlags(Runtime& rt, CallArgs& c) {
    if (!c.At(0).IsObject()) return Value{};
    Object* o = c.At(0).O;
    // Only the low three bits count. Clear is applied before set, so a bit in both ends up set:
    // flags 5 with clear 1 and set 2 become 6.
    const uint8_t set = static_cast<uint8_t>(ToInt32(rt.ToNumber(c.At(2))) & 7);
    const uint8_t clear = static_cast<uint8_t>(c.Count() > 3 ? ToInt32(rt.ToNumber(c.At(3))) & 7 : 0);
    auto apply = [&](Property& p) { p.Flags = static_cast<uint8_t>((p.Flags & ~clear) | set); };
    const Value& names = c.At(1);
    if (names.IsNull()) {
        for (auto& p : o->Props.Entries()) apply(p);
        return Value{};
    }
    std::vector<std::string> list;
    // Array elements are read directly; a string is split at each comma without trimming, so "a,
    // b" names "a" and " b". Names not found are skipped.
    if (names.IsObject() && names.O->Class() == ObjectClass::Array) {
        for (auto& v : static_cast<ArrayObject*>(names.O)->Elements) list.push_back(rt.ToString(v));
    } else {
        const std::string s = rt.ToString(names);
        size_t from = 0;
        while (true) {
            const size_t comma = s.find(',', from);
            list.push_back(s.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }
    for (auto& n : list)
        if (Property* p = o->Props.Find(n)) apply(*p);
    return Value{};
}

Value GetTimer(Runtime& rt, CallArgs&) {
    // The steady clock is unaffected by wall-clock changes; the result is milliseconds since the
    // movie's start.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    return Value::Num(static_cast<double>(static_cast<uint64_t>(now) - rt.GetMovie().StartMillis()));
}

Value Nothing(Runtime&, CallArgs&) { return Value{}; }

}  // namespace

void InstallGlobals(Runtime& rt) {
    Object* g = rt.Global();
    rt.Method(g, "parseInt", ParseInt);
    rt.Method(g, "parseFloat", ParseFloat);
    rt.Method(g, "isNaN", IsNaN);
    rt.Method(g, "isFinite", IsFinite);
    rt.Method(g, "escape", Escape);
    rt.Method(g, "unescape", Unescape);
    rt.Method(g, "setInterval", SetInterval);
    rt.Method(g, "setTimeout", SetTimeout);
    rt.Method(g, "clearInterval", ClearTimer);
    rt.Method(g, "clearTimeout", ClearTimer);
    rt.Method(g, "ASSetPropFlags", SetPropFlags);
    rt.Method(g, "getTimer", GetTimer);
    rt.Method(g, "updateAfterEvent", Nothing);
    // Movies of the fourth version know no such names.
    if (rt.Version() < 5) return;
    rt.Constant(g, "NaN", Value::Num(std::numeric_limits<double>::quiet_NaN()));
    rt.Constant(g, "Infinity", Value::Num(std::numeric_limits<double>::infinity()));
}

}  // namespace qb::script
