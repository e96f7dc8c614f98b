/*
 * Implements the script Color class, which tints a display object by editing its colour transform
 * directly. The constructor stores the target's face as the object's primitive, and every method
 * recovers the display object from it through Target. Writes set Scripted on the target and mark
 * the movie dirty through Changed, so each setter must end by calling it.
 */
#include "flash/script/builtins/Builtins.h"

#include "flash/movie/Movie.h"

#include <algorithm>
#include <cmath>

namespace qb::script {

namespace {

// A Color holds the clip it tints (as its face) in its primitive slot.
std::shared_ptr<movie::DisplayObject> Target(Runtime& rt, CallArgs& c) {
    if (!c.This || c.This->Class() != ObjectClass::Color) return nullptr;
    return rt.DisplayOf(c.This->Primitive);
}

class ColorObject : public Object {
public:
    using Object::Object;
    ObjectClass Class() const override { return ObjectClass::Color; }
};

Value Construct(Runtime& rt, CallArgs& c) {
    auto* o = rt.Objects().Make<ColorObject>(rt.Protos.Color);
    std::shared_ptr<movie::DisplayObject> d = rt.DisplayOf(c.At(0));
    // A value that is not a display object is read as a target path resolved from the root. If
    // neither resolves, the primitive stays undefined.
    if (!d && c.Count()) d = rt.ResolveTarget(rt.ToString(c.At(0)), rt.GetMovie().Root());
    if (d) o->Primitive = Value::Obj(rt.Face(*d));
    return Value::Obj(o);
}

void Changed(Runtime& rt, movie::DisplayObject& d) {
    // Scripted is set on the target and the movie is marked dirty after each change.
    d.Scripted = true;
    rt.GetMovie().MarkDirty();
}

Value SetRGB(Runtime& rt, CallArgs& c) {
    auto d = Target(rt, c);
    if (!d) return Value{};
    const uint32_t rgb = ToUint32(rt.ToNumber(c.At(0))) & 0xFFFFFF;
    swf::ColorTransform& cx = d->Cx;
    // Only the red, green and blue channels change; the alpha multiplier and offset are kept.
    cx.RMul = cx.GMul = cx.BMul = 0;
    // 0x336699 gives offsets 51, 102 and 153 with the multipliers at 0, so the clip becomes that
    // single colour.
    cx.RAdd = static_cast<int32_t>(rgb >> 16), cx.GAdd = static_cast<int32_t>(rgb >> 8 & 0xFF);
    cx.BAdd = static_cast<int32_t>(rgb & 0xFF);
    Changed(rt, *d);
    return Value{};
}

Value GetRGB(Runtime& rt, CallArgs& c) {
    auto d = Target(rt, c);
    if (!d) return Value{};
    const swf::ColorTransform& cx = d->Cx;
    // Only the low byte of each offset is used, so offsets outside 0 to 255 come back wrapped.
    return Value::Num(static_cast<double>(((cx.RAdd & 0xFF) << 16) | ((cx.GAdd & 0xFF) << 8) | (cx.BAdd & 0xFF)));
}

// Percentages for the multipliers, offsets as they are.
Value SetTransform(Runtime& rt, CallArgs& c) {
    auto d = Target(rt, c);
    if (!d || !c.At(0).IsObject()) return Value{};
    Object* t = c.At(0).O;
    swf::ColorTransform& cx = d->Cx;
    struct Field {
        const char* Name;
        int32_t* Slot;
        bool Multiplier;
    } fields[] = {{"ra", &cx.RMul, true}, {"ga", &cx.GMul, true}, {"ba", &cx.BMul, true}, {"aa", &cx.AMul, true},
                  {"rb", &cx.RAdd, false}, {"gb", &cx.GAdd, false}, {"bb", &cx.BAdd, false}, {"ab", &cx.AAdd, false}};
    for (const Field& f : fields) {
        // Missing or non-finite fields leave their channel as it was.
        if (!rt.Has(t, f.Name)) continue;
        const double v = rt.ToNumber(rt.Get(t, f.Name));
        if (!std::isfinite(v)) continue;
        *f.Slot = static_cast<int32_t>(std::clamp(f.Multiplier ? v * 2.56 : v, -32768.0, 32767.0));
    }
    Changed(rt, *d);
    return Value{};
}

Value GetTransform(Runtime& rt, CallArgs& c) {
    auto d = Target(rt, c);
    if (!d) return Value{};
    const swf::ColorTransform& cx = d->Cx;
    Object* o = rt.NewObject();
    // Multipliers come back as percentages. A stored 128 reads as 50, and a value set as 33 reads
    // back as its truncation, 84, divided by 2.56.
    rt.Set(o, "ra", Value::Num(cx.RMul / 2.56));
    rt.Set(o, "rb", Value::Num(cx.RAdd));
    rt.Set(o, "ga", Value::Num(cx.GMul / 2.56));
    rt.Set(o, "gb", Value::Num(cx.GAdd));
    rt.Set(o, "ba", Value::Num(cx.BMul / 2.56));
    rt.Set(o, "bb", Value::Num(cx.BAdd));
    rt.Set(o, "aa", Value::Num(cx.AMul / 2.56));
    rt.Set(o, "ab", Value::Num(cx.AAdd));
    return Value::Obj(o);
}

}  // namespace

void InstallColor(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    rt.Protos.Color = proto;
    DefineClass(rt, "Color", Construct, Construct, proto);
    rt.Method(proto, "setRGB", SetRGB);
    rt.Method(proto, "getRGB", GetRGB);
    rt.Method(proto, "setTransform", SetTransform);
    rt.Method(proto, "getTransform", GetTransform);
}

}  // namespace qb::script
