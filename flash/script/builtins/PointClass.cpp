/*
 * Defines the Point geometry class, whose instances keep x and y as ordinary properties. Prototype
 * methods read those properties through NumberOf. add, subtract and clone return new points built
 * by NewGeom, while normalize and offset write back into the receiver with rt.Set. The
 * constructor's static methods, distance, interpolate and polar, accept any objects that carry x
 * and y.
 */
#include "flash/script/builtins/Builtins.h"

#include <cmath>

namespace qb::script {

namespace {

// Self turns a missing receiver into undefined, so methods still have a value to hand to NumberOf
// and GetMember.
Value Self(CallArgs& c) { return c.This ? Value::Obj(c.This) : Value{}; }

Value MakePoint(Runtime& rt, double x, double y) { return NewGeom(rt, "Point", {Value::Num(x), Value::Num(y)}); }

// Without arguments a point is the origin; given any, it keeps them as they
// are (new Point(1) has an undefined y).
Value Init(Runtime& rt, CallArgs& c) {
    if (!c.This) return Value{};
    const bool none = c.Count() == 0;
    rt.Set(c.This, "x", none ? Value::Num(0) : c.At(0));
    rt.Set(c.This, "y", none ? Value::Num(0) : c.At(1));
    return Value{};
}

Value Length(Runtime& rt, CallArgs& c) {
    // The length is computed by Pythagoras: (3,4) gives 5.
    const double x = NumberOf(rt, Self(c), "x"), y = NumberOf(rt, Self(c), "y");
    return Value::Num(std::sqrt(x * x + y * y));
}

Value Add(Runtime& rt, CallArgs& c) {
    return MakePoint(rt, NumberOf(rt, Self(c), "x") + NumberOf(rt, c.At(0), "x"),
                     NumberOf(rt, Self(c), "y") + NumberOf(rt, c.At(0), "y"));
}

Value Subtract(Runtime& rt, CallArgs& c) {
    return MakePoint(rt, NumberOf(rt, Self(c), "x") - NumberOf(rt, c.At(0), "x"),
                     NumberOf(rt, Self(c), "y") - NumberOf(rt, c.At(0), "y"));
}

Value Equals(Runtime& rt, CallArgs& c) {
    const Value& other = c.At(0);
    const Value cls = GeomClass(rt, "Point");
    // Only instances of the registered Point class can be equal. A plain {x:1, y:2} object is
    // false even when its coordinates match.
    if (!other.IsObject() || !cls.IsObject() || !rt.InstanceOf(other.O, cls.O)) return Value::Bool(false);
    return Value::Bool(NumberOf(rt, Self(c), "x") == NumberOf(rt, other, "x") &&
                       NumberOf(rt, Self(c), "y") == NumberOf(rt, other, "y"));
}

// Only a point of two numbers with a length is scaled; anything else is
// left as it is.
Value Normalize(Runtime& rt, CallArgs& c) {
    if (!c.This) return Value{};
    const Value xv = rt.Get(c.This, "x"), yv = rt.Get(c.This, "y");
    // A coordinate stored as a string such as "3" is not converted, so the point stays unchanged.
    if (xv.K != Value::Kind::Number || yv.K != Value::Kind::Number) return Value{};
    const double len = std::sqrt(xv.N * xv.N + yv.N * yv.N);
    // This rejects a zero length, and also a NaN length from NaN coordinates.
    if (!(len > 0)) return Value{};
    // For example, (3,4).normalize(10) gives len 5 and k 2, so the point becomes (6,8).
    const double k = rt.ToNumber(c.At(0)) / len;
    rt.Set(c.This, "x", Value::Num(xv.N * k));
    rt.Set(c.This, "y", Value::Num(yv.N * k));
    return Value{};
}

Value Offset(Runtime& rt, CallArgs& c) {
    if (!c.This) return Value{};
    rt.Set(c.This, "x", Value::Num(NumberOf(rt, Self(c), "x") + rt.ToNumber(c.At(0))));
    rt.Set(c.This, "y", Value::Num(NumberOf(rt, Self(c), "y") + rt.ToNumber(c.At(1))));
    return Value{};
}

Value Clone(Runtime& rt, CallArgs& c) {
    // The raw values are copied, so an undefined y stays undefined in the clone.
    return NewGeom(rt, "Point", {rt.GetMember(Self(c), "x"), rt.GetMember(Self(c), "y")});
}

Value ToStringFn(Runtime& rt, CallArgs& c) {
    return Value::Str("(x=" + rt.ToString(rt.GetMember(Self(c), "x")) + ", y=" +
                      rt.ToString(rt.GetMember(Self(c), "y")) + ")");
}

// Through the first point's own subtract, as the player did: a plain
// object there gives undefined.
Value Distance(Runtime& rt, CallArgs& c) {
    if (!c.At(0).IsObject()) return Value{};
    // subtract is looked up on the first object, so a subtract that point overrides changes what
    // distance returns.
    return rt.GetMember(rt.CallMethod(c.At(0), "subtract", {c.At(1)}), "length");
}

Value Interpolate(Runtime& rt, CallArgs& c) {
    const double f = rt.ToNumber(c.At(2));
    const double x1 = NumberOf(rt, c.At(0), "x"), y1 = NumberOf(rt, c.At(0), "y");
    const double x2 = NumberOf(rt, c.At(1), "x"), y2 = NumberOf(rt, c.At(1), "y");
    // f weights the first point: f=1 gives p1 and f=0 gives p2. With p1=(10,0), p2=(0,0) and
    // f=0.25, the result is (2.5,0).
    return MakePoint(rt, x2 + f * (x1 - x2), y2 + f * (y1 - y2));
}

Value Polar(Runtime& rt, CallArgs& c) {
    const double len = rt.ToNumber(c.At(0)), angle = rt.ToNumber(c.At(1));
    // The angle is in radians: polar(2, 0) gives (2,0).
    return MakePoint(rt, len * std::cos(angle), len * std::sin(angle));
}

}  // namespace

void InstallPoint(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    FunctionObject* ctor = DefineGeomClass(rt, "Point", Init, proto);
    // length has no setter, so assignments to it change nothing through the accessor.
    Accessor(rt, proto, "length", Length);
    rt.Method(proto, "add", Add);
    rt.Method(proto, "subtract", Subtract);
    rt.Method(proto, "equals", Equals);
    rt.Method(proto, "normalize", Normalize);
    rt.Method(proto, "offset", Offset);
    rt.Method(proto, "clone", Clone);
    rt.Method(proto, "toString", ToStringFn);
    rt.Method(ctor, "distance", Distance);
    rt.Method(ctor, "interpolate", Interpolate);
    rt.Method(ctor, "polar", Polar);
}

}  // namespace qb::script
