#include "flash/script/builtins/Builtins.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qb::script {

namespace {

// The player keeps a colour transform's eight numbers inside the object and
// shows them through accessors on the prototype, so its prototype (not the
// object) lists them in for-in and whatever is stored becomes a number.
class ColorTransformObject : public Object {
public:
    using Object::Object;
    ObjectClass Class() const override { return ObjectClass::Other; }
    // Red, green, blue, alpha multipliers, then their offsets.
    std::array<double, 8> Slots{1, 1, 1, 1, 0, 0, 0, 0};
};

constexpr const char* kNames[] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                                  "redOffset",     "greenOffset",     "blueOffset",     "alphaOffset"};

ColorTransformObject* Self(CallArgs& c) { return dynamic_cast<ColorTransformObject*>(c.This); }

Value Construct(Runtime& rt, CallArgs& c) {
    Value proto = rt.Get(c.Callee, "prototype");
    auto* o = rt.Objects().Make<ColorTransformObject>(proto.IsObject() ? proto.O : rt.Protos.Object);
    if (c.Count())
        for (size_t i = 0; i < 8; ++i) o->Slots[i] = rt.ToNumber(c.At(i));
    return Value::Obj(o);
}

// One getter and setter a slot; the slot is fixed at compile time since a
// native function carries no data of its own.
template <size_t I>
Value GetSlot(Runtime&, CallArgs& c) {
    auto* t = Self(c);
    return t ? Value::Num(t->Slots[I]) : Value{};
}

template <size_t I>
Value SetSlot(Runtime& rt, CallArgs& c) {
    if (auto* t = Self(c)) t->Slots[I] = rt.ToNumber(c.At(0));
    return Value{};
}

// Offsets beyond a channel's range count as its ends.
uint32_t Channel(double v) { return std::isnan(v) ? 0 : static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)); }

Value GetRgb(Runtime&, CallArgs& c) {
    auto* t = Self(c);
    if (!t) return Value{};
    return Value::Num(Channel(t->Slots[4]) << 16 | Channel(t->Slots[5]) << 8 | Channel(t->Slots[6]));
}

// One solid colour: the multipliers drop to zero, alpha stays.
Value SetRgb(Runtime& rt, CallArgs& c) {
    auto* t = Self(c);
    if (!t) return Value{};
    const uint32_t rgb = ToUint32(rt.ToNumber(c.At(0)));
    t->Slots[0] = t->Slots[1] = t->Slots[2] = 0;
    t->Slots[4] = rgb >> 16 & 0xFF;
    t->Slots[5] = rgb >> 8 & 0xFF;
    t->Slots[6] = rgb & 0xFF;
    return Value{};
}

// The second transform applied after this one; anything but another
// colour transform leaves this one as it was.
Value Concat(Runtime&, CallArgs& c) {
    auto* t = Self(c);
    auto* o = c.At(0).IsObject() ? dynamic_cast<ColorTransformObject*>(c.At(0).O) : nullptr;
    if (!t || !o) return Value{};
    for (size_t i = 0; i < 4; ++i) {
        t->Slots[i + 4] += t->Slots[i] * o->Slots[i + 4];
        t->Slots[i] *= o->Slots[i];
    }
    return Value{};
}

Value ToStringFn(Runtime& rt, CallArgs& c) {
    auto* t = Self(c);
    if (!t) return Value::Str("[object Object]");
    std::string s = "(";
    for (size_t i = 0; i < 8; ++i) {
        if (i) s += ", ";
        s += std::string(kNames[i]) + "=" + rt.ToString(Value::Num(t->Slots[i]));
    }
    return Value::Str(s + ")");
}

template <size_t I>
void Field(Runtime& rt, Object* proto) {
    Accessor(rt, proto, kNames[I], GetSlot<I>, SetSlot<I>);
    proto->Props.Find(kNames[I])->Flags = 0;
}

}  // namespace

Value ColorTransformValue(Runtime& rt, const swf::ColorTransform& cx) {
    const Value v = NewGeom(rt, "ColorTransform", {});
    auto* t = v.IsObject() ? dynamic_cast<ColorTransformObject*>(v.O) : nullptr;
    if (!t) return v;
    const int32_t from[] = {cx.RMul, cx.GMul, cx.BMul, cx.AMul, cx.RAdd, cx.GAdd, cx.BAdd, cx.AAdd};
    for (size_t i = 0; i < 8; ++i) t->Slots[i] = i < 4 ? from[i] / 256.0 : from[i];
    return v;
}

bool ColorTransformOf(const Value& v, swf::ColorTransform& cx) {
    auto* t = v.IsObject() ? dynamic_cast<ColorTransformObject*>(v.O) : nullptr;
    if (!t) return false;
    int32_t* to[] = {&cx.RMul, &cx.GMul, &cx.BMul, &cx.AMul, &cx.RAdd, &cx.GAdd, &cx.BAdd, &cx.AAdd};
    for (size_t i = 0; i < 8; ++i) {
        const double x = i < 4 ? t->Slots[i] * 256 : t->Slots[i];
        // What a display list can hold; NaN counts as nothing.
        *to[i] = std::isnan(x) ? 0 : static_cast<int32_t>(std::clamp(x, -32768.0, 32767.0));
    }
    return true;
}

void InstallColorTransform(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    FunctionObject* ctor = rt.NewNative(Construct, Construct);
    rt.GivePrototype(ctor, proto);
    rt.Constant(GeomPackage(rt), "ColorTransform", Value::Obj(ctor), DontEnum);
    // Made in the order that puts for-in's visits where the player has them.
    Field<3>(rt, proto);
    Field<0>(rt, proto);
    Field<1>(rt, proto);
    Field<2>(rt, proto);
    Field<7>(rt, proto);
    Field<4>(rt, proto);
    Field<5>(rt, proto);
    Field<6>(rt, proto);
    Accessor(rt, proto, "rgb", GetRgb, SetRgb);
    proto->Props.Find("rgb")->Flags = 0;
    rt.Method(proto, "concat", Concat, 0);
    rt.Method(proto, "toString", ToStringFn, 0);
}

}  // namespace qb::script
