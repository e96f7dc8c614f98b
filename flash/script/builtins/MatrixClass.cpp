/*
 * Implements the script Matrix class over six number properties, a, b, c, d, tx and ty, stored on
 * the object itself. Each operation reads those properties into an Affine, computes in C++ and
 * writes all six back through Write, so no state is held beyond the properties. Points map as x' =
 * a·x + c·y + tx and y' = b·x + d·y + ty, and composition follows that row-vector order.
 */
#include "flash/script/builtins/Builtins.h"

#include <cmath>

namespace qb::script {

namespace {

struct Affine {
    double A = 1, B = 0, C = 0, D = 1, Tx = 0, Ty = 0;
    // This one, then `m`.
    Affine Then(const Affine& m) const {
        // Example: a translation by tx=10 followed by a scale of 2 gives Tx = 10·2 + 0 = 20,
        // because the earlier translation is itself scaled.
        return {A * m.A + B * m.C,       A * m.B + B * m.D,       C * m.A + D * m.C,
                C * m.B + D * m.D,       Tx * m.A + Ty * m.C + m.Tx, Tx * m.B + Ty * m.D + m.Ty};
    }
};

// The order matches the Affine fields, which Write, Init, Clone and toString all rely on to pair
// values with property names.
constexpr const char* kNames[] = {"a", "b", "c", "d", "tx", "ty"};

Value Self(CallArgs& c) { return c.This ? Value::Obj(c.This) : Value{}; }

Affine Read(Runtime& rt, const Value& m) {
    return {NumberOf(rt, m, "a"), NumberOf(rt, m, "b"), NumberOf(rt, m, "c"),
            NumberOf(rt, m, "d"), NumberOf(rt, m, "tx"), NumberOf(rt, m, "ty")};
}

// Does nothing for a call without this; otherwise it overwrites all six properties, even ones that
// did not change.
void Write(Runtime& rt, CallArgs& c, const Affine& m) {
    if (!c.This) return;
    const double v[] = {m.A, m.B, m.C, m.D, m.Tx, m.Ty};
    for (size_t i = 0; i < 6; ++i) rt.Set(c.This, kNames[i], Value::Num(v[i]));
}

// Without arguments the identity; given any, they are kept as they are.
Value Init(Runtime& rt, CallArgs& c) {
    if (!c.This) return Value{};
    if (c.Count() == 0) {
        Write(rt, c, Affine{});
        return Value{};
    }
    for (size_t i = 0; i < 6; ++i) rt.Set(c.This, kNames[i], c.At(i));
    return Value{};
}

Value Identity(Runtime& rt, CallArgs& c) {
    Write(rt, c, Affine{});
    return Value{};
}

// Passes the stored property values on as they are, without converting them to numbers, to build a
// new Matrix.
Value Clone(Runtime& rt, CallArgs& c) {
    std::vector<Value> args;
    for (const char* n : kNames) args.push_back(rt.GetMember(Self(c), n));
    return NewGeom(rt, "Matrix", args);
}

// Applies the argument's transform after this one, so concat with a pure translation shifts the
// result after any rotation or scale.
Value Concat(Runtime& rt, CallArgs& c) {
    Write(rt, c, Read(rt, Self(c)).Then(Read(rt, c.At(0))));
    return Value{};
}

// A matrix that cannot be inverted becomes the identity.
Value Invert(Runtime& rt, CallArgs& c) {
    const Affine m = Read(rt, Self(c));
    const double det = m.A * m.D - m.B * m.C;
    if (det == 0) {
        Write(rt, c, Affine{});
        return Value{};
    }
    // Example: a=d=2 and tx=10 give det 4, a=d=0.5 and tx = -(0.5·10) = -5, which undoes the
    // original.
    Affine r{m.D / det, -m.B / det, -m.C / det, m.A / det, 0, 0};
    r.Tx = -(r.A * m.Tx + r.C * m.Ty);
    r.Ty = -(r.B * m.Tx + r.D * m.Ty);
    Write(rt, c, r);
    return Value{};
}

Affine Rotation(double q) { return {std::cos(q), std::sin(q), -std::sin(q), std::cos(q), 0, 0}; }

Value Rotate(Runtime& rt, CallArgs& c) {
    Write(rt, c, Read(rt, Self(c)).Then(Rotation(rt.ToNumber(c.At(0)))));
    return Value{};
}

// Scaling after the current transform scales tx and ty as well: tx 10 with scale(2, 3) becomes 20.
// Rotate likewise rotates the offset.
Value Scale(Runtime& rt, CallArgs& c) {
    const Affine s{rt.ToNumber(c.At(0)), 0, 0, rt.ToNumber(c.At(1)), 0, 0};
    Write(rt, c, Read(rt, Self(c)).Then(s));
    return Value{};
}

// Unlike rotate and scale, the offset is added straight to tx and ty, so a, b, c and d do not
// affect it.
Value Translate(Runtime& rt, CallArgs& c) {
    Affine m = Read(rt, Self(c));
    m.Tx += rt.ToNumber(c.At(0));
    m.Ty += rt.ToNumber(c.At(1));
    Write(rt, c, m);
    return Value{};
}

// Missing trailing arguments count as 0, so createBox(2, 2) has no rotation and no offset.
double Or0(Runtime& rt, CallArgs& c, size_t i) { return i < c.Count() ? rt.ToNumber(c.At(i)) : 0; }

// Rotation then scale gives A = cos·sx, B = sin·sy, C = -sin·sx and D = cos·sy. The offset is set
// directly rather than composed.
Affine Box(double sx, double sy, double rotation, double tx, double ty) {
    Affine m = Rotation(rotation).Then({sx, 0, 0, sy, 0, 0});
    m.Tx = tx, m.Ty = ty;
    return m;
}

Value CreateBox(Runtime& rt, CallArgs& c) {
    Write(rt, c, Box(rt.ToNumber(c.At(0)), rt.ToNumber(c.At(1)), Or0(rt, c, 2), Or0(rt, c, 3), Or0(rt, c, 4)));
    return Value{};
}

// A gradient's square spans 1638.4 units each way about its centre.
Value CreateGradientBox(Runtime& rt, CallArgs& c) {
    // Example: width 200 gives sx = 200/1638.4 ≈ 0.122 and tx = x + 100, so the gradient square is
    // squeezed to the box and centred in it.
    const double w = rt.ToNumber(c.At(0)), h = rt.ToNumber(c.At(1));
    Write(rt, c, Box(w / 1638.4, h / 1638.4, Or0(rt, c, 2), Or0(rt, c, 3) + w / 2, Or0(rt, c, 4) + h / 2));
    return Value{};
}

// Reads x and y from the argument through NumberOf. With translate false the offset is dropped, so
// a vector's direction and length change but it is not moved.
Value Transform(Runtime& rt, CallArgs& c, bool translate) {
    const Affine m = Read(rt, Self(c));
    const double x = NumberOf(rt, c.At(0), "x"), y = NumberOf(rt, c.At(0), "y");
    const double tx = translate ? m.Tx : 0, ty = translate ? m.Ty : 0;
    return NewGeom(rt, "Point", {Value::Num(m.A * x + m.C * y + tx), Value::Num(m.B * x + m.D * y + ty)});
}

Value TransformPoint(Runtime& rt, CallArgs& c) { return Transform(rt, c, true); }
Value DeltaTransformPoint(Runtime& rt, CallArgs& c) { return Transform(rt, c, false); }

// Builds "(a=…, b=…, …)" in kNames order, converting each stored value with rt.ToString.
Value ToStringFn(Runtime& rt, CallArgs& c) {
    std::string s = "(";
    for (size_t i = 0; i < 6; ++i) {
        if (i) s += ", ";
        s += std::string(kNames[i]) + "=" + rt.ToString(rt.GetMember(Self(c), kNames[i]));
    }
    return Value::Str(s + ")");
}

}  // namespace

// The prototype inherits from Object's. It is handed to DefineGeomClass together with Init before
// the methods are attached to it.
void InstallMatrix(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    DefineGeomClass(rt, "Matrix", Init, proto);
    rt.Method(proto, "identity", Identity);
    rt.Method(proto, "clone", Clone);
    rt.Method(proto, "concat", Concat);
    rt.Method(proto, "invert", Invert);
    rt.Method(proto, "rotate", Rotate);
    rt.Method(proto, "scale", Scale);
    rt.Method(proto, "translate", Translate);
    rt.Method(proto, "createBox", CreateBox);
    rt.Method(proto, "createGradientBox", CreateGradientBox);
    rt.Method(proto, "transformPoint", TransformPoint);
    rt.Method(proto, "deltaTransformPoint", DeltaTransformPoint);
    rt.Method(proto, "toString", ToStringFn);
}

}  // namespace qb::script
