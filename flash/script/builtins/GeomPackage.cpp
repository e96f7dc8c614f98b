#include "flash/script/builtins/Builtins.h"

namespace qb::script {

namespace {

Object* Child(Runtime& rt, Object* parent, const std::string& name) {
    Value v = rt.Get(parent, name);
    if (v.IsObject()) return v.O;
    Object* o = rt.NewObject();
    rt.Constant(parent, name, Value::Obj(o), DontEnum);
    return o;
}

}  // namespace

Object* GeomPackage(Runtime& rt) { return Child(rt, Child(rt, rt.Global(), "flash"), "geom"); }

FunctionObject* DefineGeomClass(Runtime& rt, const std::string& name, NativeFn init, Object* proto) {
    // No native constructor: `new` makes a plain object and runs `init` on
    // it, so script subclasses calling super() get the same fields.
    FunctionObject* ctor = rt.NewNative(init);
    rt.GivePrototype(ctor, proto);
    rt.Constant(GeomPackage(rt), name, Value::Obj(ctor), DontEnum);
    return ctor;
}

// Looked up as scripts see the package now, never remade: a script that
// replaced or removed it gets undefined, as the player's own classes did.
Value GeomClass(Runtime& rt, const std::string& name) {
    return rt.GetMember(rt.GetMember(rt.GetMember(Value::Obj(rt.Global()), "flash"), "geom"), name);
}

Value NewGeom(Runtime& rt, const std::string& name, const std::vector<Value>& args) {
    return rt.Construct(GeomClass(rt, name), args);
}

double NumberOf(Runtime& rt, const Value& target, const std::string& name) {
    return rt.ToNumber(rt.GetMember(target, name));
}

}  // namespace qb::script
