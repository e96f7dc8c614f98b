/*
 * Defines the Rectangle geometry class, whose instances keep x, y, width and height as ordinary
 * properties. Most methods first take a Box snapshot through NumberOf, compute on it, and then
 * write results with Put, or with PutRaw when a value should keep its given type. The derived
 * edges and corners are accessors on the prototype, and each setter moves one edge while the
 * opposite edge stays fixed. NaN is handled deliberately throughout: containment questions about
 * NaN give undefined, and union lets NaN spread into its result. Results that are new rectangles
 * or points are built through NewGeom.
 */
#include "flash/script/builtins/Builtins.h"

#include <algorithm>
#include <cmath>

namespace qb::script {

namespace {

// Box holds one read of the four numbers, so a setter computes from the old values even after it
// has started writing new ones.
struct Box {
    double X, Y, W, H;
    double Right() const { return X + W; }
    double Bottom() const { return Y + H; }
    // Written as a negation so that a NaN width or height also counts as empty.
    bool Empty() const { return !(W > 0 && H > 0); }
    bool HasNaN() const { return std::isnan(X) || std::isnan(Y) || std::isnan(W) || std::isnan(H); }
};

Value Self(CallArgs& c) { return c.This ? Value::Obj(c.This) : Value{}; }

Box Read(Runtime& rt, const Value& r) {
    return {NumberOf(rt, r, "x"), NumberOf(rt, r, "y"), NumberOf(rt, r, "width"), NumberOf(rt, r, "height")};
}

// Put stores a converted number and does nothing when there is no receiver.
void Put(Runtime& rt, CallArgs& c, const char* name, double v) {
    if (c.This) rt.Set(c.This, name, Value::Num(v));
}

Value Make(Runtime& rt, const Box& b) {
    return NewGeom(rt, "Rectangle", {Value::Num(b.X), Value::Num(b.Y), Value::Num(b.W), Value::Num(b.H)});
}

Value MakePoint(Runtime& rt, double x, double y) { return NewGeom(rt, "Point", {Value::Num(x), Value::Num(y)}); }

Value Init(Runtime& rt, CallArgs& c) {
    if (!c.This) return Value{};
    const bool none = c.Count() == 0;
    const char* names[] = {"x", "y", "width", "height"};
    // As with Point, given arguments are kept as they are, and any left out become undefined.
    for (size_t i = 0; i < 4; ++i) rt.Set(c.This, names[i], none ? Value::Num(0) : c.At(i));
    return Value{};
}

Value Left(Runtime& rt, CallArgs& c) { return rt.GetMember(Self(c), "x"); }
Value Top(Runtime& rt, CallArgs& c) { return rt.GetMember(Self(c), "y"); }
// right and bottom are derived from the stored values and are never stored themselves.
Value Right(Runtime& rt, CallArgs& c) { return Value::Num(Read(rt, Self(c)).Right()); }
Value Bottom(Runtime& rt, CallArgs& c) { return Value::Num(Read(rt, Self(c)).Bottom()); }
Value TopLeft(Runtime& rt, CallArgs& c) {
    return NewGeom(rt, "Point", {rt.GetMember(Self(c), "x"), rt.GetMember(Self(c), "y")});
}
Value BottomRight(Runtime& rt, CallArgs& c) {
    const Box b = Read(rt, Self(c));
    return MakePoint(rt, b.Right(), b.Bottom());
}
Value Size(Runtime& rt, CallArgs& c) {
    return NewGeom(rt, "Point", {rt.GetMember(Self(c), "width"), rt.GetMember(Self(c), "height")});
}

void PutRaw(Runtime& rt, CallArgs& c, const char* name, const Value& v) {
    if (c.This) rt.Set(c.This, name, v);
}

// Moving an edge keeps the opposite one where it was; the new edge itself
// is kept as it was given.
Value SetLeft(Runtime& rt, CallArgs& c) {
    const Box b = Read(rt, Self(c));
    // For example, with x=10 and width=20 the right edge is 30. setLeft(15) makes the width 15, so
    // the right edge stays at 30.
    Put(rt, c, "width", b.W + b.X - rt.ToNumber(c.At(0)));
    PutRaw(rt, c, "x", c.At(0));
    return Value{};
}
Value SetTop(Runtime& rt, CallArgs& c) {
    const Box b = Read(rt, Self(c));
    Put(rt, c, "height", b.H + b.Y - rt.ToNumber(c.At(0)));
    PutRaw(rt, c, "y", c.At(0));
    return Value{};
}
Value SetRight(Runtime& rt, CallArgs& c) {
    // Only the width changes; x stays where it is.
    Put(rt, c, "width", rt.ToNumber(c.At(0)) - Read(rt, Self(c)).X);
    return Value{};
}
Value SetBottom(Runtime& rt, CallArgs& c) {
    Put(rt, c, "height", rt.ToNumber(c.At(0)) - Read(rt, Self(c)).Y);
    return Value{};
}
Value SetTopLeft(Runtime& rt, CallArgs& c) {
    const Box b = Read(rt, Self(c));
    const Value x = rt.GetMember(c.At(0), "x"), y = rt.GetMember(c.At(0), "y");
    // The point's x and y are read once and then used for both the width arithmetic and the raw
    // store.
    Put(rt, c, "width", b.W + b.X - rt.ToNumber(x));
    Put(rt, c, "height", b.H + b.Y - rt.ToNumber(y));
    PutRaw(rt, c, "x", x);
    PutRaw(rt, c, "y", y);
    return Value{};
}
Value SetBottomRight(Runtime& rt, CallArgs& c) {
    const Box b = Read(rt, Self(c));
    // For example, on (10,10,5,5), bottomRight=(30,40) gives width 20 and height 30.
    Put(rt, c, "width", NumberOf(rt, c.At(0), "x") - b.X);
    Put(rt, c, "height", NumberOf(rt, c.At(0), "y") - b.Y);
    return Value{};
}
Value SetSize(Runtime& rt, CallArgs& c) {
    // size copies the point's raw x and y into width and height without converting them.
    PutRaw(rt, c, "width", rt.GetMember(c.At(0), "x"));
    PutRaw(rt, c, "height", rt.GetMember(c.At(0), "y"));
    return Value{};
}

Value Clone(Runtime& rt, CallArgs& c) {
    const Value s = Self(c);
    return NewGeom(rt, "Rectangle", {rt.GetMember(s, "x"), rt.GetMember(s, "y"), rt.GetMember(s, "width"),
                                     rt.GetMember(s, "height")});
}

Value IsEmpty(Runtime& rt, CallArgs& c) { return Value::Bool(Read(rt, Self(c)).Empty()); }

Value SetEmpty(Runtime& rt, CallArgs& c) {
    // Every field becomes 0, which makes the rectangle empty.
    for (const char* n : {"x", "y", "width", "height"}) Put(rt, c, n, 0);
    return Value{};
}

// A question about a NaN coordinate has no answer: undefined.
Value Inside(const Box& b, double x, double y) {
    if (b.HasNaN() || std::isnan(x) || std::isnan(y)) return Value{};
    // The test is half-open: the left and top edges are inside, the right and bottom edges are
    // not. On (0,0,10,10), contains(0,0) is true and contains(10,5) is false.
    return Value::Bool(x >= b.X && x < b.Right() && y >= b.Y && y < b.Bottom());
}

Value Contains(Runtime& rt, CallArgs& c) {
    return Inside(Read(rt, Self(c)), rt.ToNumber(c.At(0)), rt.ToNumber(c.At(1)));
}

Value ContainsPoint(Runtime& rt, CallArgs& c) {
    return Inside(Read(rt, Self(c)), NumberOf(rt, c.At(0), "x"), NumberOf(rt, c.At(0), "y"));
}

Value ContainsRectangle(Runtime& rt, CallArgs& c) {
    const Box b = Read(rt, Self(c)), o = Read(rt, c.At(0));
    if (b.HasNaN() || o.HasNaN()) return Value{};
    // Shared edges are allowed, so a rectangle contains itself.
    return Value::Bool(o.X >= b.X && o.Y >= b.Y && o.Right() <= b.Right() && o.Bottom() <= b.Bottom());
}

// Unlike std::min and std::max, a NaN on either side wins.
double Lesser(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : std::min(a, b); }
// Greater mirrors Lesser for maxima.
double Greater(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : std::max(a, b); }

Box Overlap(const Box& a, const Box& b) {
    const double x0 = Greater(a.X, b.X), y0 = Greater(a.Y, b.Y);
    const double x1 = Lesser(a.Right(), b.Right()), y1 = Lesser(a.Bottom(), b.Bottom());
    // Touching, disjoint or NaN boxes collapse to all zeros. For example, (0,0,10,10) and
    // (5,5,10,10) give x0=5, y0=5, x1=10, y1=10, so the overlap is (5,5,5,5).
    if (!(x1 > x0 && y1 > y0)) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

Value Intersects(Runtime& rt, CallArgs& c) {
    // Rectangles that only share an edge do not intersect.
    return Value::Bool(!Overlap(Read(rt, Self(c)), Read(rt, c.At(0))).Empty());
}

Value Intersection(Runtime& rt, CallArgs& c) { return Make(rt, Overlap(Read(rt, Self(c)), Read(rt, c.At(0)))); }

// Only a side known to be flat drops out; NaN spreads into the result.
Value Union(Runtime& rt, CallArgs& c) {
    const Box a = Read(rt, Self(c)), b = Read(rt, c.At(0));
    // An a with zero width, such as (50,50,0,10), returns a copy of b and ignores a's position. A
    // NaN width is not <= 0, so it does not drop out.
    if (a.W <= 0 || a.H <= 0) return Make(rt, b);
    if (b.W <= 0 || b.H <= 0) return Make(rt, a);
    const double x0 = Lesser(a.X, b.X), y0 = Lesser(a.Y, b.Y);
    // For example, (0,0,10,10) united with (20,5,5,5) gives x0=0 and y0=0, a right edge of 25 and
    // a bottom of 10, so the result is (0,0,25,10).
    return Make(rt, {x0, y0, Greater(a.Right(), b.Right()) - x0, Greater(a.Bottom(), b.Bottom()) - y0});
}

void Grow(Runtime& rt, CallArgs& c, double dx, double dy) {
    const Box b = Read(rt, Self(c));
    Put(rt, c, "x", b.X - dx);
    // Each side moves outward by the amount, so the size grows by twice that. inflate(2,3) on
    // (10,10,20,20) gives (8,7,24,26).
    Put(rt, c, "width", b.W + 2 * dx);
    Put(rt, c, "y", b.Y - dy);
    Put(rt, c, "height", b.H + 2 * dy);
}

Value Inflate(Runtime& rt, CallArgs& c) {
    Grow(rt, c, rt.ToNumber(c.At(0)), rt.ToNumber(c.At(1)));
    return Value{};
}

Value InflatePoint(Runtime& rt, CallArgs& c) {
    Grow(rt, c, NumberOf(rt, c.At(0), "x"), NumberOf(rt, c.At(0), "y"));
    return Value{};
}

void Move(Runtime& rt, CallArgs& c, double dx, double dy) {
    const Box b = Read(rt, Self(c));
    // Only the position moves; the width and height are left untouched.
    Put(rt, c, "x", b.X + dx);
    Put(rt, c, "y", b.Y + dy);
}

Value OffsetFn(Runtime& rt, CallArgs& c) {
    Move(rt, c, rt.ToNumber(c.At(0)), rt.ToNumber(c.At(1)));
    return Value{};
}

Value OffsetPoint(Runtime& rt, CallArgs& c) {
    Move(rt, c, NumberOf(rt, c.At(0), "x"), NumberOf(rt, c.At(0), "y"));
    return Value{};
}

Value Equals(Runtime& rt, CallArgs& c) {
    const Value& other = c.At(0);
    const Value cls = GeomClass(rt, "Rectangle");
    // Only instances of the registered Rectangle class can be equal.
    if (!other.IsObject() || !cls.IsObject() || !rt.InstanceOf(other.O, cls.O)) return Value::Bool(false);
    const Box a = Read(rt, Self(c)), b = Read(rt, other);
    // A NaN in either rectangle makes the comparison false, even when the rectangle is compared
    // with itself.
    return Value::Bool(a.X == b.X && a.Y == b.Y && a.W == b.W && a.H == b.H);
}

Value ToStringFn(Runtime& rt, CallArgs& c) {
    const Value s = Self(c);
    return Value::Str("(x=" + rt.ToString(rt.GetMember(s, "x")) + ", y=" + rt.ToString(rt.GetMember(s, "y")) +
                      ", w=" + rt.ToString(rt.GetMember(s, "width")) + ", h=" +
                      rt.ToString(rt.GetMember(s, "height")) + ")");
}

}  // namespace

void InstallRectangle(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    // No static methods are added, so the constructor's return value is not kept.
    DefineGeomClass(rt, "Rectangle", Init, proto);
    // Each accessor pairs a getter with a setter that keeps the opposite edge in place.
    Accessor(rt, proto, "left", Left, SetLeft);
    Accessor(rt, proto, "top", Top, SetTop);
    Accessor(rt, proto, "right", Right, SetRight);
    Accessor(rt, proto, "bottom", Bottom, SetBottom);
    Accessor(rt, proto, "topLeft", TopLeft, SetTopLeft);
    Accessor(rt, proto, "bottomRight", BottomRight, SetBottomRight);
    Accessor(rt, proto, "size", Size, SetSize);
    rt.Method(proto, "clone", Clone);
    rt.Method(proto, "isEmpty", IsEmpty);
    rt.Method(proto, "setEmpty", SetEmpty);
    rt.Method(proto, "contains", Contains);
    rt.Method(proto, "containsPoint", ContainsPoint);
    rt.Method(proto, "containsRectangle", ContainsRectangle);
    rt.Method(proto, "intersects", Intersects);
    rt.Method(proto, "intersection", Intersection);
    rt.Method(proto, "union", Union);
    rt.Method(proto, "inflate", Inflate);
    rt.Method(proto, "inflatePoint", InflatePoint);
    rt.Method(proto, "offset", OffsetFn);
    rt.Method(proto, "offsetPoint", OffsetPoint);
    rt.Method(proto, "equals", Equals);
    rt.Method(proto, "toString", ToStringFn);
}

}  // namespace qb::script
