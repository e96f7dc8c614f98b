/*
 * Sets up the root Object class that every other script object inherits from. The constructor
 * wraps a non-nullish argument with ToObject, or else makes a fresh object. InstallObject attaches
 * each native method to rt.Protos.Object, so that prototype must already exist when it runs.
 * registerClass keeps its symbol-to-class map in a hidden global table, made the first time it is
 * needed.
 */
#include "flash/script/builtins/Builtins.h"

#include <sstream>

namespace qb::script {

namespace {

Value Construct(Runtime& rt, CallArgs& c) {
    if (c.Count() && !c.At(0).IsNullish()) return Value::Obj(rt.ToObject(c.At(0)));
    return Value::Obj(rt.NewObject());
}

Value ToStringFn(Runtime&, CallArgs& c) {
    // Only function objects report "[type Function]"; every other receiver, including a missing
    // one, gives "[object Object]".
    if (c.This && c.This->Class() == ObjectClass::Function) return Value::Str("[type Function]");
    return Value::Str("[object Object]");
}

Value ValueOf(Runtime&, CallArgs& c) {
    // A wrapper that holds a primitive hands it back, but a Date falls through and returns the
    // object itself.
    if (c.This && !c.This->Primitive.IsUndefined() && c.This->Class() != ObjectClass::Date) return c.This->Primitive;
    return Value::Obj(c.This);
}

Value HasOwnProperty(Runtime& rt, CallArgs& c) {
    return Value::Bool(c.This && rt.HasOwn(c.This, rt.ToString(c.At(0))));
}

Value IsPropertyEnumerable(Runtime& rt, CallArgs& c) {
    if (!c.This) return Value::Bool(false);
    const std::string name = rt.ToString(c.At(0));
    if (Property* p = c.This->Props.Find(name)) return Value::Bool(!(p->Flags & DontEnum));
    // A name with no stored property may still be a special member, and HasSpecial decides that
    // case.
    return Value::Bool(c.This->HasSpecial(rt, name));
}

Value IsPrototypeOf(Runtime&, CallArgs& c) {
    if (!c.This || !c.At(0).IsObject()) return Value::Bool(false);
    int i = 0;
    // The walk starts at the argument's prototype, so o.isPrototypeOf(o) is false. The 256-step
    // cap stops a cyclic chain from looping forever.
    for (Object* at = c.At(0).O->Proto; at && i < 256; at = at->Proto, ++i)
        if (at == c.This) return Value::Bool(true);
    return Value::Bool(false);
}

bool IsFunction(const Value& v) { return v.IsObject() && v.O->Class() == ObjectClass::Function; }

Value AddProperty(Runtime& rt, CallArgs& c) {
    const std::string name = rt.ToString(c.At(0));
    if (!c.This || name.empty() || !IsFunction(c.At(1))) return Value::Bool(false);
    // The setter must be null or a function. An omitted setter is undefined rather than null, so
    // it makes the call fail.
    if (!c.At(2).IsNull() && !IsFunction(c.At(2))) return Value::Bool(false);
    Property& p = c.This->Props.Insert(name);
    p.Getter = c.At(1).O;
    p.Setter = c.At(2).IsObject() ? c.At(2).O : nullptr;
    // The stored value is cleared, so reads go through the getter.
    p.V = Value{};
    return Value::Bool(true);
}

Value Watch(Runtime& rt, CallArgs& c) {
    // Watchers are not kept yet; the answer tells the script none was set.
    (void)rt;
    (void)c;
    return Value::Bool(false);
}

Value RegisterClass(Runtime& rt, CallArgs& c) {
    // The symbol's instances take the class's prototype when attached.
    if (!c.At(1).IsNullish() && !c.At(1).IsObject()) return Value::Bool(false);
    Object* table = rt.Get(rt.Global(), "__registeredClasses").IsObject()
                        ? rt.Get(rt.Global(), "__registeredClasses").O
                        : nullptr;
    if (!table) {
        table = rt.Objects().Make<Object>(nullptr);
        rt.Constant(rt.Global(), "__registeredClasses", Value::Obj(table), DontEnum);
    }
    // Registering the same name again overwrites the earlier entry.
    table->Props.Insert(rt.ToString(c.At(0))).V = c.At(1);
    return Value::Bool(true);
}

}  // namespace

void InstallObject(Runtime& rt) {
    Object* proto = rt.Protos.Object;
    FunctionObject* ctor = DefineClass(rt, "Object", Construct, Construct, proto);
    rt.Method(proto, "toString", ToStringFn);
    rt.Method(proto, "toLocaleString", ToStringFn);
    rt.Method(proto, "valueOf", ValueOf);
    rt.Method(proto, "hasOwnProperty", HasOwnProperty);
    rt.Method(proto, "isPropertyEnumerable", IsPropertyEnumerable);
    rt.Method(proto, "isPrototypeOf", IsPrototypeOf);
    rt.Method(proto, "addProperty", AddProperty);
    rt.Method(proto, "watch", Watch);
    // unwatch shares Watch, so it also answers false.
    rt.Method(proto, "unwatch", Watch);
    rt.Method(ctor, "registerClass", RegisterClass);
}

}  // namespace qb::script
