/*
 * Defines the String class. A string wrapper is an object whose Primitive holds the text, plus a
 * fixed length property. Each prototype method first reduces its receiver to a plain std::string
 * through This, then works on bytes: indices, lengths and character codes count bytes, not
 * characters. Calling String converts without wrapping, while new String wraps. fromCharCode
 * encodes each code as UTF-8.
 */
#include "flash/script/builtins/Builtins.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace qb::script {

namespace {

// A wrapper gives its primitive. Any other receiver is converted with ToString, and a missing
// receiver gives the empty string.
std::string This(Runtime& rt, CallArgs& c) {
    if (!c.This) return "";
    if (c.This->Primitive.IsString()) return c.This->Primitive.S;
    return rt.ToString(Value::Obj(c.This));
}

Value Call(Runtime& rt, CallArgs& c) { return Value::Str(c.Count() ? rt.ToString(c.At(0)) : ""); }

Value Construct(Runtime& rt, CallArgs& c) {
    Object* o = rt.Objects().Make<Object>(rt.Protos.String);
    o->Primitive = Value::Str(c.Count() ? rt.ToString(c.At(0)) : "");
    // length is fixed at construction, measured in bytes, and made read-only and undeletable.
    o->Props.Insert("length").V = Value::Num(static_cast<double>(o->Primitive.S.size()));
    o->Props.Find("length")->Flags = DontEnum | DontDelete | ReadOnly;
    return Value::Obj(o);
}

Value ToStringFn(Runtime& rt, CallArgs& c) { return Value::Str(This(rt, c)); }

Value CharAt(Runtime& rt, CallArgs& c) {
    const std::string s = This(rt, c);
    const double i = rt.ToInteger(c.At(0));
    // An index outside the string, including a negative one, gives the empty string.
    if (i < 0 || i >= static_cast<double>(s.size())) return Value::Str("");
    return Value::Str(s.substr(static_cast<size_t>(i), 1));
}

Value CharCodeAt(Runtime& rt, CallArgs& c) {
    const std::string s = This(rt, c);
    const double i = rt.ToInteger(c.At(0));
    if (i < 0 || i >= static_cast<double>(s.size())) return Value::Num(std::nan(""));
    // The result is one byte from 0 to 255, so a multi-byte UTF-8 character yields only its first
    // byte.
    return Value::Num(static_cast<unsigned char>(s[static_cast<size_t>(i)]));
}

Value IndexOf(Runtime& rt, CallArgs& c) {
    const std::string s = This(rt, c), what = rt.ToString(c.At(0));
    double from = c.Count() > 1 ? rt.ToInteger(c.At(1)) : 0;
    // A negative start is clamped to 0, and a start past the end is clamped to the length, where
    // only an empty search string is found.
    from = std::clamp(from, 0.0, static_cast<double>(s.size()));
    const size_t at = s.find(what, static_cast<size_t>(from));
    return Value::Num(at == std::string::npos ? -1 : static_cast<double>(at));
}

Value LastIndexOf(Runtime& rt, CallArgs& c) {
    const std::string s = This(rt, c), what = rt.ToString(c.At(0));
    size_t from = std::string::npos;
    if (c.Count() > 1) {
        const double f = rt.ToInteger(c.At(1));
        // A negative start answers -1 at once; it is not clamped to 0.
        if (f < 0) return Value::Num(-1);
        from = static_cast<size_t>(std::min(f, static_cast<double>(s.size())));
    }
    const size_t at = s.rfind(what, from);
    return Value::Num(at == std::string::npos ? -1 : static_cast<double>(at));
}

Value Substr(Runtime& rt, CallArgs& c) {
    const std::string s = This(rt, c);
    const double n = static_cast<double>(s.size());
    double start = rt.ToInteger(c.At(0));
    // A negative start counts from the end: "hello".substr(-3) gives start 2, so the result is
    // "llo".
    if (start < 0) start = std::max(0.0, start + n);
    start = std::min(start, n);
    double len = c.At(1).IsUndefined() ? n - start : rt.ToInteger(c.At(1));
    // A negative length also counts back from the end: "hello".substr(1,-1) gives len -1+5-1=3, so
    // the result is "ell".
    if (len < 0) len = std::max(0.0, len + n - start);
    len = std::clamp(len, 0.0, n - start);
    return Value::Str(s.substr(static_cast<size_t>(start), static_cast<size_t>(len)));
}

Value Substring(Runtime& rt, CallArgs& c) {
    const std::string s = This(rt, c);
    const double n = static_cast<double>(s.size());
    double a = std::clamp(rt.ToInteger(c.At(0)), 0.0, n);
    double b = c.At(1).IsUndefined() ? n : std::clamp(rt.ToInteger(c.At(1)), 0.0, n);
    // The bounds are swapped when reversed, so substring(4,1) equals substring(1,4).
    if (a > b) std::swap(a, b);
    return Value::Str(s.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
}

Value Slice(Runtime& rt, CallArgs& c) {
    const std::string s = This(rt, c);
    const double n = static_cast<double>(s.size());
    auto at = [&](const Value& v, double otherwise) {
        if (v.IsUndefined()) return otherwise;
        double i = rt.ToInteger(v);
        // Negative positions count from the end: "hello".slice(-3,-1) gives a=2 and b=4, so the
        // result is "ll".
        if (i < 0) i += n;
        return std::clamp(i, 0.0, n);
    };
    const double a = at(c.At(0), 0), b = at(c.At(1), n);
    if (a >= b) return Value::Str("");
    return Value::Str(s.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
}

Value Split(Runtime& rt, CallArgs& c) {
    const std::string s = This(rt, c);
    ArrayObject* out = rt.NewArray();
    // With no separator, the whole string becomes the single element.
    if (c.At(0).IsUndefined()) {
        out->Elements.push_back(Value::Str(s));
        return Value::Obj(out);
    }
    const std::string sep = rt.ToString(c.At(0));
    size_t limit = ArrayObject::kMaxLength;
    if (!c.At(1).IsUndefined()) {
        const double l = rt.ToInteger(c.At(1));
        // A negative limit means no limit.
        limit = l < 0 ? limit : static_cast<size_t>(std::min(l, static_cast<double>(limit)));
    }
    // Pieces are charged to the heap a block at a time, before they are made.
    auto add = [&](std::string piece) {
        // A reservation is made when the array holds 0, 4096, 8192 and so on elements, each one
        // covering the next block.
        if (out->Elements.size() % 4096 == 0) rt.Objects().Reserve(4096 * ArrayObject::kSlotBytes);
        out->Elements.push_back(Value::Str(std::move(piece)));
    };
    if (sep.empty()) {
        // An empty separator splits the string into single bytes, up to the limit.
        for (size_t i = 0; i < s.size() && out->Elements.size() < limit; ++i) add(s.substr(i, 1));
        return Value::Obj(out);
    }
    size_t from = 0;
    while (out->Elements.size() < limit) {
        const size_t at = s.find(sep, from);
        if (at == std::string::npos) {
            // The text after the last separator is always added, so "a,b," yields "a", "b" and "".
            add(s.substr(from));
            break;
        }
        add(s.substr(from, at - from));
        from = at + sep.size();
    }
    return Value::Obj(out);
}

Value Upper(Runtime& rt, CallArgs& c) {
    std::string s = This(rt, c);
    // Each byte is converted on its own, so bytes of multi-byte characters go to toupper one at a
    // time.
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return Value::Str(s);
}

Value Lower(Runtime& rt, CallArgs& c) {
    std::string s = This(rt, c);
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return Value::Str(s);
}

Value Concat(Runtime& rt, CallArgs& c) {
    std::string s = This(rt, c);
    for (const Value& v : c.Args) s += rt.ToString(v);
    return Value::Str(s);
}

Value FromCharCode(Runtime& rt, CallArgs& c) {
    std::string s;
    for (const Value& v : c.Args) {
        const uint32_t code = ToUint32(rt.ToNumber(v)) & 0xFFFF;
        // Codes are cut to 16 bits, so 65601 becomes 65 ("A"). A code of 0 ends the string, and
        // any later arguments are dropped.
        if (code == 0) break;
        s += Utf8(code);
    }
    return Value::Str(s);
}

}  // namespace

void InstallString(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    // The prototype holds the empty string, so its methods called on String.prototype itself see
    // "".
    proto->Primitive = Value::Str("");
    rt.Protos.String = proto;
    // Call only converts its argument to a primitive string, while Construct makes a wrapper
    // object.
    FunctionObject* ctor = DefineClass(rt, "String", Call, Construct, proto);
    rt.Method(proto, "toString", ToStringFn);
    rt.Method(proto, "valueOf", ToStringFn);
    rt.Method(proto, "charAt", CharAt);
    rt.Method(proto, "charCodeAt", CharCodeAt);
    rt.Method(proto, "indexOf", IndexOf);
    rt.Method(proto, "lastIndexOf", LastIndexOf);
    rt.Method(proto, "substr", Substr);
    rt.Method(proto, "substring", Substring);
    rt.Method(proto, "slice", Slice);
    rt.Method(proto, "split", Split);
    rt.Method(proto, "toUpperCase", Upper);
    rt.Method(proto, "toLowerCase", Lower);
    rt.Method(proto, "concat", Concat);
    rt.Method(ctor, "fromCharCode", FromCharCode);
}

}  // namespace qb::script
