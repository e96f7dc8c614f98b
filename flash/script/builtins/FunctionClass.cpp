/*
 * Installs Function, whose call and apply run the function they are invoked on, treating a null or
 * undefined first argument as the global object.
 */
#include "flash/script/builtins/Builtins.h"

namespace qb::script {

namespace {

Value Construct(Runtime& rt, CallArgs&) { return Value::Obj(rt.NewObject()); }

Value CallFn(Runtime& rt, CallArgs& c) {
    if (!c.This) return Value{};
    std::vector<Value> rest(c.Args.size() > 1 ? c.Args.begin() + 1 : c.Args.end(), c.Args.end());
    // No `this` given: the global object is `this`.
    Object* self = c.At(0).IsNullish() ? rt.Global() : rt.ToObject(c.At(0));
    return rt.Call(Value::Obj(c.This), self, rest);
}

Value Apply(Runtime& rt, CallArgs& c) {
    if (!c.This) return Value{};
    std::vector<Value> list;
    if (c.At(1).IsObject()) {
        const double n = rt.ToNumber(rt.Get(c.At(1).O, "length"));
        // Arguments come from an array-like second argument, at most 65536; a non-object, or a
        // zero, negative or NaN length, passes none.
        for (size_t i = 0; n > 0 && i < static_cast<size_t>(std::min(n, 65536.0)); ++i)
            list.push_back(rt.Get(c.At(1).O, std::to_string(i)));
    }
    Object* self = c.At(0).IsNullish() ? rt.Global() : rt.ToObject(c.At(0));
    return rt.Call(Value::Obj(c.This), self, list);
}

}  // namespace

void InstallFunction(Runtime& rt) {
    Object* proto = rt.Protos.Function;
    DefineClass(rt, "Function", Construct, Construct, proto);
    rt.Method(proto, "call", CallFn);
    rt.Method(proto, "apply", Apply);
}

}  // namespace qb::script
