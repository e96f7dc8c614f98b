/*
 * Sets up LoadVars, whose objects load URL-encoded variables into themselves through the shared
 * loading methods and turn them to and from text.
 */
#include "flash/script/builtins/Builtins.h"
#include "flash/script/builtins/Loading.h"

#include "flash/script/UrlVariables.h"

namespace qb::script {

namespace {

Value Construct(Runtime& rt, CallArgs& c) {
    // Uses the callee's own prototype when it is an object, so a script subclass keeps its chain;
    // otherwise LoadVars's.
    const Value proto = c.Callee ? rt.Get(c.Callee, "prototype") : Value{};
    return Value::Obj(rt.Objects().Make<Object>(proto.IsObject() ? proto.O : rt.Protos.LoadVars));
}

Value Decode(Runtime& rt, CallArgs& c) {
    // An undefined argument decodes nothing.
    if (c.This && !c.At(0).IsUndefined()) DecodeVariables(rt, c.This, rt.ToString(c.At(0)));
    return Value{};
}

Value ToString(Runtime& rt, CallArgs& c) { return Value::Str(EncodeVariables(rt, c.This)); }

}  // namespace

void InstallLoadVars(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    rt.Protos.LoadVars = proto;
    DefineClass(rt, "LoadVars", Construct, Construct, proto);
    InstallLoading(rt, proto, LoadedText::Variables);
    rt.Method(proto, "decode", Decode);
    rt.Method(proto, "toString", ToString);
}

}  // namespace qb::script
