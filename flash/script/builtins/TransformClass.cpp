#include "flash/script/builtins/Builtins.h"

#include "flash/movie/DisplayObject.h"
#include "flash/movie/Movie.h"

#include <cmath>

namespace qb::script {

namespace {

// A Transform holds the face of the clip it speaks for in its primitive
// slot, so it follows the clip without keeping it alive.
class TransformObject : public Object {
public:
    using Object::Object;
    ObjectClass Class() const override { return ObjectClass::Other; }
};

std::shared_ptr<movie::DisplayObject> Target(Runtime& rt, CallArgs& c) {
    auto* t = dynamic_cast<TransformObject*>(c.This);
    return t ? rt.DisplayOf(t->Primitive) : nullptr;
}

// Without a clip to speak for there is no Transform at all.
Value Construct(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> d = rt.DisplayOf(c.At(0));
    if (!d) return Value{};
    Value proto = rt.Get(c.Callee, "prototype");
    auto* o = rt.Objects().Make<TransformObject>(proto.IsObject() ? proto.O : rt.Protos.Object);
    o->Primitive = Value::Obj(rt.Face(*d));
    return Value::Obj(o);
}

// Translation in pixels here, in twips on the display list.
Value MatrixValue(Runtime& rt, const swf::Matrix& m) {
    return NewGeom(rt, "Matrix", {Value::Num(m.A), Value::Num(m.B), Value::Num(m.C), Value::Num(m.D),
                                  Value::Num(m.Tx / 20.0), Value::Num(m.Ty / 20.0)});
}

void Changed(Runtime& rt, movie::DisplayObject& d) {
    d.Scripted = true;
    rt.GetMovie().MarkDirty();
}

Value GetMatrix(Runtime& rt, CallArgs& c) {
    auto d = Target(rt, c);
    return d ? MatrixValue(rt, d->Matrix) : Value{};
}

// A matrix with a part that is no finite number is ignored whole.
Value SetMatrix(Runtime& rt, CallArgs& c) {
    auto d = Target(rt, c);
    if (!d || !c.At(0).IsObject()) return Value{};
    const Value& v = c.At(0);
    const swf::Matrix m{NumberOf(rt, v, "a"),         NumberOf(rt, v, "b"),         NumberOf(rt, v, "c"),
                        NumberOf(rt, v, "d"),         NumberOf(rt, v, "tx") * 20.0, NumberOf(rt, v, "ty") * 20.0};
    for (double x : {m.A, m.B, m.C, m.D, m.Tx, m.Ty})
        if (!std::isfinite(x)) return Value{};
    d->Matrix = m;
    Changed(rt, *d);
    return Value{};
}

Value GetConcatenatedMatrix(Runtime& rt, CallArgs& c) {
    auto d = Target(rt, c);
    return d ? MatrixValue(rt, d->ToStage()) : Value{};
}

Value GetColorTransform(Runtime& rt, CallArgs& c) {
    auto d = Target(rt, c);
    return d ? ColorTransformValue(rt, d->Cx) : Value{};
}

Value SetColorTransform(Runtime& rt, CallArgs& c) {
    auto d = Target(rt, c);
    swf::ColorTransform cx;
    if (!d || !ColorTransformOf(c.At(0), cx)) return Value{};
    d->Cx = cx;
    Changed(rt, *d);
    return Value{};
}

// clip.transform: a new Transform each time; assigning one copies its
// matrix and colour transform onto the clip.
Value ClipTransform(Runtime& rt, CallArgs& c) {
    if (!c.This || !rt.DisplayOf(Value::Obj(c.This))) return Value{};
    return NewGeom(rt, "Transform", {Value::Obj(c.This)});
}

Value SetClipTransform(Runtime& rt, CallArgs& c) {
    if (!c.This || !c.At(0).IsObject()) return Value{};
    const Value target = ClipTransform(rt, c);
    if (!target.IsObject()) return Value{};
    rt.Set(target.O, "matrix", rt.GetMember(c.At(0), "matrix"));
    rt.Set(target.O, "colorTransform", rt.GetMember(c.At(0), "colorTransform"));
    return Value{};
}

}  // namespace

void InstallTransform(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    FunctionObject* ctor = rt.NewNative(Construct, Construct);
    rt.GivePrototype(ctor, proto);
    rt.Constant(GeomPackage(rt), "Transform", Value::Obj(ctor), DontEnum);
    Accessor(rt, proto, "matrix", GetMatrix, SetMatrix);
    Accessor(rt, proto, "concatenatedMatrix", GetConcatenatedMatrix);
    Accessor(rt, proto, "colorTransform", GetColorTransform, SetColorTransform);
    Accessor(rt, rt.Protos.MovieClip, "transform", ClipTransform, SetClipTransform);
}

}  // namespace qb::script
