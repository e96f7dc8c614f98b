#include "flash/script/builtins/Builtins.h"

#include "flash/movie/Movie.h"

namespace qb::script {

namespace {

// setFocus(target): a clip, button or path; null or undefined takes the
// focus away. True when it took.
Value SetFocus(Runtime& rt, CallArgs& c) {
    movie::InputRouter& input = rt.GetMovie().Input();
    const Value& target = c.At(0);
    if (target.IsUndefined() || target.IsNull()) {
        input.SetFocus(nullptr);
        return Value::Bool(true);
    }
    auto obj = rt.DisplayOf(target);
    if (!obj && target.IsString()) obj = rt.ResolveTarget(rt.ToString(target), rt.GetMovie().Root());
    // The stage itself never has the focus.
    if (!obj || obj.get() == &rt.GetMovie().Root()) return Value::Bool(false);
    input.SetFocus(obj);
    return Value::Bool(true);
}

// getFocus(): the path of what has the focus, or null.
Value GetFocus(Runtime& rt, CallArgs&) {
    auto focus = rt.GetMovie().Input().Focus();
    return focus ? Value::Str(focus->Path()) : Value::Null();
}

}  // namespace

void InstallSelection(Runtime& rt) {
    Object* selection = rt.NewObject();
    rt.Constant(rt.Global(), "Selection", Value::Obj(selection), DontEnum);
    MakeBroadcaster(rt, selection);
    rt.Method(selection, "setFocus", SetFocus);
    rt.Method(selection, "getFocus", GetFocus);
}

}  // namespace qb::script
