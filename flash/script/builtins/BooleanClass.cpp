/*
 * Implements the script Boolean class: a call converts its argument, `new` wraps the result in an
 * object holding it as its primitive, and toString and valueOf read that primitive back.
 */
#include "flash/script/builtins/Builtins.h"

namespace qb::script {

namespace {

bool This(Runtime& rt, CallArgs& c) {
    if (!c.This) return false;
    // A `this` without a boolean primitive is converted by the runtime instead; a missing `this`
    // counts as false.
    if (c.This->Primitive.K == Value::Kind::Bool) return c.This->Primitive.B;
    return rt.ToBool(Value::Obj(c.This));
}

Value Call(Runtime& rt, CallArgs& c) { return Value::Bool(rt.ToBool(c.At(0))); }

Value Construct(Runtime& rt, CallArgs& c) {
    Object* o = rt.Objects().Make<Object>(rt.Protos.Boolean);
    o->Primitive = Value::Bool(rt.ToBool(c.At(0)));
    return Value::Obj(o);
}

Value ToStringFn(Runtime& rt, CallArgs& c) { return Value::Str(This(rt, c) ? "true" : "false"); }
Value ValueOf(Runtime& rt, CallArgs& c) { return Value::Bool(This(rt, c)); }

}  // namespace

void InstallBoolean(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    // Holding false lets Boolean.prototype.toString() answer "false".
    proto->Primitive = Value::Bool(false);
    rt.Protos.Boolean = proto;
    DefineClass(rt, "Boolean", Call, Construct, proto);
    rt.Method(proto, "toString", ToStringFn);
    rt.Method(proto, "valueOf", ValueOf);
}

}  // namespace qb::script
