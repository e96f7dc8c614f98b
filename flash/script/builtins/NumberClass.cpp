/*
 * Sets up the Number class. Calling it converts to a number, and constructing it wraps one in an
 * object whose Primitive holds the value. The prototype's toString and valueOf read that primitive
 * back. The prototype itself carries 0 as its primitive, so methods called on it read 0.
 */
#include "flash/script/builtins/Builtins.h"

#include <cmath>
#include <limits>

namespace qb::script {

namespace {

// No this gives NaN. A wrapper's stored number is used directly, and anything else goes through
// rt.ToNumber.
double This(Runtime& rt, CallArgs& c) {
    if (!c.This) return std::nan("");
    if (c.This->Primitive.IsNumber()) return c.This->Primitive.N;
    return rt.ToNumber(Value::Obj(c.This));
}

// Number() with no argument gives 0, not NaN.
Value Call(Runtime& rt, CallArgs& c) { return Value::Num(c.Count() ? rt.ToNumber(c.At(0)) : 0); }

Value Construct(Runtime& rt, CallArgs& c) {
    Object* o = rt.Objects().Make<Object>(rt.Protos.Number);
    o->Primitive = Value::Num(c.Count() ? rt.ToNumber(c.At(0)) : 0);
    return Value::Obj(o);
}

// Digits of `n` in `radix` (2 to 36), integers only as the player does.
std::string InRadix(double n, int radix) {
    if (!std::isfinite(n)) return NumberToString(n);
    const bool neg = n < 0;
    // Fractions are dropped: 10.7 in radix 2 gives 1010. From 2^53 on, the decimal form is used.
    double v = std::trunc(std::fabs(n));
    if (v >= 9007199254740992.0) return NumberToString(n);
    std::string digits;
    uint64_t u = static_cast<uint64_t>(v);
    do {
        digits += "0123456789abcdefghijklmnopqrstuvwxyz"[u % static_cast<uint64_t>(radix)];
        u /= static_cast<uint64_t>(radix);
    } while (u);
    // Digits are built lowest first, so the sign is appended last and ends up leading after
    // reversal: -255 in radix 16 goes ff, ff-, then -ff.
    if (neg) digits += '-';
    return {digits.rbegin(), digits.rend()};
}

Value ToStringFn(Runtime& rt, CallArgs& c) {
    const double n = This(rt, c);
    const int radix = c.At(0).IsUndefined() ? 10 : static_cast<int>(rt.ToInteger(c.At(0)));
    // Radix 10, or one outside 2–36, keeps the decimal form, fractions included.
    if (radix == 10 || radix < 2 || radix > 36) return Value::Str(NumberToString(n));
    return Value::Str(InRadix(n, radix));
}

Value ValueOf(Runtime& rt, CallArgs& c) { return Value::Num(This(rt, c)); }

}  // namespace

void InstallNumber(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    proto->Primitive = Value::Num(0);
    rt.Protos.Number = proto;
    FunctionObject* ctor = DefineClass(rt, "Number", Call, Construct, proto);
    rt.Method(proto, "toString", ToStringFn);
    rt.Method(proto, "valueOf", ValueOf);
    rt.Constant(ctor, "MAX_VALUE", Value::Num(std::numeric_limits<double>::max()));
    // MIN_VALUE is the smallest positive subnormal, not the smallest normal double.
    rt.Constant(ctor, "MIN_VALUE", Value::Num(std::numeric_limits<double>::denorm_min()));
    rt.Constant(ctor, "NaN", Value::Num(std::numeric_limits<double>::quiet_NaN()));
    rt.Constant(ctor, "POSITIVE_INFINITY", Value::Num(std::numeric_limits<double>::infinity()));
    rt.Constant(ctor, "NEGATIVE_INFINITY", Value::Num(-std::numeric_limits<double>::infinity()));
}

}  // namespace qb::script
