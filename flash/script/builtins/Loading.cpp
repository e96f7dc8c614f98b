/*
 * Shared load, send and byte-count methods for the text-loading classes. The parse mode picks
 * whether onData hands text to parseXML or decode. A load queues a data request and resets the
 * target's loaded state; onData, given the text, parses it and calls onLoad.
 */
#include "flash/script/builtins/Loading.h"

#include "flash/script/builtins/Builtins.h"

namespace qb::script {

namespace {

bool Begin(Runtime& rt, Object* target, const Value& url) {
    // A refused request leaves the target untouched and returns false.
    if (!rt.QueueLoad(target, rt.ToString(url), Runtime::LoadKind::Data)) return false;
    rt.Set(target, "loaded", Value::Bool(false));
    // Hidden byte counts read back by getBytesLoaded and getBytesTotal; the total starts
    // undefined.
    Property& loaded = target->Props.Insert("_bytesLoaded");
    loaded.V = Value::Num(0);
    loaded.Flags = DontEnum;
    Property& total = target->Props.Insert("_bytesTotal");
    total.V = Value{};
    total.Flags = DontEnum;
    return true;
}

Value Load(Runtime& rt, CallArgs& c) {
    if (!c.This || c.At(0).IsUndefined()) return Value::Bool(false);
    return Value::Bool(Begin(rt, c.This, c.At(0)));
}

// Nothing is sent anywhere: the answer is read as load reads a file, into
// the target.
Value SendAndLoad(Runtime& rt, CallArgs& c) {
    if (!c.This || c.At(0).IsUndefined() || !c.At(1).IsObject()) return Value::Bool(false);
    return Value::Bool(Begin(rt, c.At(1).O, c.At(0)));
}

// A movie here has nowhere to send to.
Value Send(Runtime&, CallArgs&) { return Value::Bool(false); }

Value BytesLoaded(Runtime& rt, CallArgs& c) { return c.This ? rt.Get(c.This, "_bytesLoaded") : Value{}; }
Value BytesTotal(Runtime& rt, CallArgs& c) { return c.This ? rt.Get(c.This, "_bytesTotal") : Value{}; }

template <LoadedText Parse>
Value OnData(Runtime& rt, CallArgs& c) {
    if (!c.This) return Value{};
    const Value self = Value::Obj(c.This);
    // An undefined argument is a failed load: loaded becomes false and onLoad gets false.
    if (c.At(0).IsUndefined()) {
        rt.Set(c.This, "loaded", Value::Bool(false));
        rt.CallMethod(self, "onLoad", {Value::Bool(false)});
        return Value{};
    }
    // Parsing goes through the object's own method, so a script's replacement is used; loaded is
    // set before onLoad so the handler sees true.
    rt.CallMethod(self, Parse == LoadedText::Xml ? "parseXML" : "decode", {c.At(0)});
    rt.Set(c.This, "loaded", Value::Bool(true));
    rt.CallMethod(self, "onLoad", {Value::Bool(true)});
    return Value{};
}

}  // namespace

void InstallLoading(Runtime& rt, Object* proto, LoadedText parse) {
    rt.Method(proto, "load", Load);
    rt.Method(proto, "sendAndLoad", SendAndLoad);
    rt.Method(proto, "send", Send);
    rt.Method(proto, "getBytesLoaded", BytesLoaded);
    rt.Method(proto, "getBytesTotal", BytesTotal);
    rt.Method(proto, "onData", parse == LoadedText::Xml ? OnData<LoadedText::Xml> : OnData<LoadedText::Variables>);
    // Placed on the prototype directly, not enumerable.
    Property& type = proto->Props.Insert("contentType");
    type.V = Value::Str("application/x-www-form-urlencoded");
    type.Flags = DontEnum;
}

}  // namespace qb::script
