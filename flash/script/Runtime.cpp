/*
 * Holds the script side of one movie: the heap, the global object and prototypes, property access
 * along prototype chains, calls, and the version-dependent conversions and equality. Before
 * version 7 the special names __proto__ and length match in any case, and for-in treats names that
 * differ only in case as one. Calls run natively or through RunFunction, each counted by
 * DepthGuard. Entry points the movie uses (RunActions, RunEvent, CallFromHost, timers, listeners,
 * sound events) catch script failures so one failing script ends only its own work. MarkRoots
 * supplies every reference the runtime and the stage hold to the collector.
 */
#include "flash/script/Runtime.h"

#include "flash/movie/Clip.h"
#include "flash/movie/EditField.h"
#include "flash/movie/Movie.h"
#include "flash/script/ClipObject.h"
#include "flash/script/Interpreter.h"
#include "flash/script/builtins/Builtins.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace qb::script {

namespace {
// Bounds every prototype walk here (Lookup, Set, Has, Keys, InstanceOf), so a chain that loops
// cannot hang them.
constexpr int kMaxChain = 256;  // prototype chains longer than this are cut
// CollectIfDue collects once this many objects were made since the last collection.
constexpr size_t kCollectEvery = 20000;

// Casting to unsigned char before tolower keeps bytes above 127 valid input. Used for
// case-insensitive names before version 7.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

// The count is undone before throwing, because the destructor does not run for a guard whose
// constructor threw.
Runtime::DepthGuard::DepthGuard(Runtime& rt) : rt_(rt) {
    if (++rt_.depth_ > kMaxDepth) {
        --rt_.depth_;
        throw ScriptAbort("256 levels of recursion were exceeded in one action list.");
    }
}

Runtime::Runtime(movie::Movie& movie) : movie_(movie), version_(movie.Version()), random_(std::random_device{}()) {
    // Set from the version before any object is made.
    heap_.SetFold(version_ < 7);
    // _global has no prototype: not even Object's methods.
    global_ = heap_.Make<Object>();
    InstallBuiltins(*this);
}

Runtime::~Runtime() = default;

Object* Runtime::NewObject() { return heap_.Make<Object>(Protos.Object); }

ArrayObject* Runtime::NewArray(std::vector<Value> elements) {
    heap_.Reserve(elements.size() * ArrayObject::kSlotBytes);
    auto* a = heap_.Make<ArrayObject>(Protos.Array);
    a->Elements = std::move(elements);
    a->Renumber();
    return a;
}

FunctionObject* Runtime::NewNative(NativeFn fn, NativeFn constructor) {
    auto* f = heap_.Make<FunctionObject>(Protos.Function);
    f->Native = fn;
    f->Constructor = constructor;
    return f;
}

// Both links are DontEnum so for-in skips them; the flags are assigned outright, replacing any
// earlier ones.
Object* Runtime::GivePrototype(FunctionObject* fn, Object* proto) {
    if (!proto) proto = NewObject();
    Property& c = proto->Props.Insert("constructor");
    c.V = Value::Obj(fn);
    c.Flags = DontEnum;
    Property& p = fn->Props.Insert("prototype");
    p.V = Value::Obj(proto);
    p.Flags = DontEnum;
    return proto;
}

FunctionObject* Runtime::Method(Object* on, const std::string& name, NativeFn fn, uint8_t flags) {
    FunctionObject* f = NewNative(fn);
    Property& p = on->Props.Insert(name);
    p.V = Value::Obj(f);
    p.Flags = flags;
    return f;
}

void Runtime::Constant(Object* on, const std::string& name, Value v, uint8_t flags) {
    Property& p = on->Props.Insert(name);
    p.V = std::move(v);
    p.Flags = flags;
}

// __proto__ is answered from the object itself before any search. Otherwise each object on the
// chain is asked for its own property first, then its special ones. A getter runs with the
// original object `o` as `this`, not the object it was found on. On failure `out` is reset to the
// default Value.
bool Runtime::Lookup(Object* o, const std::string& name, Value& out, Object** home) {
    if (!o) return false;
    if (name == "__proto__" || (version_ < 7 && Lower(name) == "__proto__")) {
        out = Value::Obj(o->Proto);
        if (home) *home = o;
        return true;
    }
    Object* at = o;
    for (int i = 0; at && i < kMaxChain; ++i, at = at->Proto) {
        if (Property* p = at->Props.Find(name)) {
            if (home) *home = at;
            if (p->Getter) {
                Object* getter = p->Getter;
                out = Call(Value::Obj(getter), o, {});
            } else {
                out = p->V;
            }
            return true;
        }
        if (at->GetSpecial(*this, name, out)) {
            if (home) *home = at;
            return true;
        }
    }
    out = Value{};
    return false;
}

// A string's length is its byte count. Other members of primitives come from their class
// prototype; undefined and null give the default Value.
Value Runtime::GetMember(const Value& target, const std::string& name) {
    if (target.IsObject()) return Get(target.O, name);
    if (target.IsString()) {
        if (name == "length" || (version_ < 7 && Lower(name) == "length"))
            return Value::Num(static_cast<double>(target.S.size()));
        return Get(Protos.String, name);
    }
    if (target.IsNumber()) return Get(Protos.Number, name);
    if (target.K == Value::Kind::Bool) return Get(Protos.Boolean, name);
    return Value{};
}

void Runtime::Set(Object* o, const std::string& name, Value v) {
    if (!o) return;
    if (name == "__proto__" || (version_ < 7 && Lower(name) == "__proto__")) {
        // A non-object value sets the prototype to null. The loop check walks the new chain: with
        // b.__proto__ == a, setting a.__proto__ = b is refused.
        Object* p = v.IsObject() ? v.O : nullptr;
        // A prototype chain that loops is refused.
        for (Object* at = p; at; at = at->Proto)
            if (at == o) return;
        o->Proto = p;
        return;
    }
    // The order matters: special properties first, then an own property, then an accessor up the
    // chain, and only then a new own property.
    if (o->SetSpecial(*this, name, v)) return;
    if (Property* p = o->Props.Find(name)) {
        if (p->Setter) {
            Object* setter = p->Setter;
            Call(Value::Obj(setter), o, {std::move(v)});
        } else if (p->Getter) {
            // A property with a getter and no setter cannot be written.
        } else if (!(p->Flags & ReadOnly)) {
            p->V = std::move(v);
        }
        return;
    }
    // A setter further up the chain takes the write.
    int i = 0;
    for (Object* at = o->Proto; at && i < kMaxChain; at = at->Proto, ++i)
        if (Property* p = at->Props.Find(name); p && (p->Setter || p->Getter)) {
            if (p->Setter) {
                Object* setter = p->Setter;
                Call(Value::Obj(setter), o, {std::move(v)});
            }
            // A getter without a setter up the chain also blocks the write, so no own property
            // shadows it.
            return;
        }
    if (o->Props.Size() >= 1'000'000) throw ScriptAbort("too many properties on one object");
    o->Props.Insert(name).V = std::move(v);
    // Adding a member to a clip can change bound text, so the movie is redrawn.
    if (o->Class() == ObjectClass::Clip && movie_.Definition().HasBoundText()) movie_.MarkDirty();
}

bool Runtime::HasOwn(Object* o, const std::string& name) {
    return o && (o->Props.Find(name) || o->HasSpecial(*this, name));
}

bool Runtime::Has(Object* o, const std::string& name) {
    int i = 0;
    for (Object* at = o; at && i < kMaxChain; at = at->Proto, ++i)
        if (HasOwn(at, name)) return true;
    return false;
}

// Only own properties are removed; nothing up the chain is touched. DontDelete ones are refused.
bool Runtime::Delete(Object* o, const std::string& name) {
    if (!o) return false;
    if (Property* p = o->Props.Find(name)) {
        if (p->Flags & DontDelete) return false;
        return o->Props.Erase(name);
    }
    return o->DeleteSpecial(name);
}

// Own names, hidden ones included, are added to `shadowed` only after the object's own list is
// emitted. So an own hidden x keeps a prototype's enumerable x out. Special and ordinary keys are
// merged by their Seq. Before version 7 they are compared lower-cased, but the output keeps each
// name's spelling.
std::vector<std::string> Runtime::Keys(Object* o) {
    std::vector<Object*> chain;
    for (Object* at = o; at && chain.size() < kMaxChain; at = at->Proto) chain.push_back(at);
    std::vector<std::string> out;
    auto key = [&](const std::string& n) { return version_ < 7 ? Lower(n) : n; };
    // Each name once, as the nearest object that has it says: hidden there
    // hides it further up, and one hidden only further up still shows.
    // The object's own names first, then its prototypes', each object's in
    // the order they were made (a for-in loop visits them from the end).
    std::unordered_set<std::string> shadowed;
    for (Object* at : chain) {
        std::vector<std::pair<uint64_t, std::string>> own;
        at->SpecialKeys(own);
        for (const auto& p : at->Props.Entries())
            if (!(p.Flags & DontEnum)) own.emplace_back(p.Seq, p.Name);
        std::stable_sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [seq, name] : own)
            if (shadowed.insert(key(name)).second) out.push_back(name);
        for (const auto& p : at->Props.Entries()) shadowed.insert(key(p.Name));
    }
    return out;
}

// A value that is neither a function nor a super object gives the default Value.
Value Runtime::Call(const Value& fn, Object* self, const std::vector<Value>& args, Object* home) {
    if (!fn.IsObject()) return Value{};
    Object* o = fn.O;
    if (o->Class() == ObjectClass::Super) {
        // super(...): the constructor of the class above.
        auto* s = static_cast<SuperObject*>(o);
        Value ctor;
        Object* found = nullptr;
        if (!s->Home || !Lookup(s->Home, "__constructor__", ctor, &found)) return Value{};
        // The constructor is found from Home up its chain; Home's prototype becomes the home, so a
        // super() inside it reaches one class higher.
        return Call(ctor, s->This, args, s->Home->Proto);
    }
    if (o->Class() != ObjectClass::Function) return Value{};
    auto* f = static_cast<FunctionObject*>(o);
    DepthGuard guard(*this);
    if (f->Native) {
        CallArgs call{self, args, f};
        return f->Native(*this, call);
    }
    // A script function with no code, no name and no closure returns at once without running.
    if (f->Code.empty() && f->Name.empty() && !f->Closure) return Value{};
    return CallScript(*f, self, args, home);
}

Value Runtime::CallScript(FunctionObject& fn, Object* self, const std::vector<Value>& args, Object* home) {
    return RunFunction(*this, fn, self, args, home);
}

// Primitives are wrapped by ToObject so the method gets an object as `this`; undefined and null
// call nothing.
Value Runtime::CallMethod(const Value& target, const std::string& name, const std::vector<Value>& args) {
    Object* self = ToObject(target);
    if (!self) return Value{};
    Value fn;
    Object* home = nullptr;
    if (target.IsObject() && target.O->Class() == ObjectClass::Super) {
        auto* s = static_cast<SuperObject*>(target.O);
        // super.method() searches from the prototype above Home and runs with the super object's
        // This.
        if (!s->Home || !Lookup(s->Home->Proto, name, fn, &home)) return Value{};
        return Call(fn, s->This, args, home);
    }
    if (!Lookup(self, name, fn, &home)) return Value{};
    return Call(fn, self, args, home);
}

Value Runtime::Construct(const Value& ctor, const std::vector<Value>& args) {
    if (!ctor.IsObject() || ctor.O->Class() != ObjectClass::Function) return Value{};
    auto* f = static_cast<FunctionObject*>(ctor.O);
    // A native constructor gets a null `this`, and what it returns is the result.
    if (f->Constructor) {
        DepthGuard guard(*this);
        CallArgs call{nullptr, args, f};
        return f->Constructor(*this, call);
    }
    Value proto = Get(f, "prototype");
    // A `prototype` that is not an object falls back to Object.prototype.
    Object* o = heap_.Make<Object>(proto.IsObject() ? proto.O : Protos.Object);
    // Kept hidden so super() in the constructor can find it.
    Property& c = o->Props.Insert("__constructor__");
    c.V = ctor;
    c.Flags = DontEnum;
    if (version_ < 6) {
        Property& k = o->Props.Insert("constructor");
        k.V = ctor;
        k.Flags = DontEnum;
    }
    // The constructor's return value is ignored; the new object is always the result.
    Call(ctor, o, args, o->Proto);
    return Value::Obj(o);
}

// The walk starts at o's prototype, not o. Each object on the way also has its interfaces checked,
// with each interface's whole prototype chain.
bool Runtime::InstanceOf(Object* o, Object* ctor) {
    if (!o || !ctor) return false;
    Value proto = Get(ctor, "prototype");
    if (!proto.IsObject()) return false;
    int i = 0;
    for (Object* at = o->Proto; at && i < kMaxChain; at = at->Proto, ++i) {
        if (at == proto.O) return true;
        for (Object* iface : at->Interfaces) {
            // An interface's own prototype, and what it extends.
            Value ip = Get(iface, "prototype");
            int j = 0;
            for (Object* x = ip.IsObject() ? ip.O : nullptr; x && j < kMaxChain; x = x->Proto, ++j)
                if (x == proto.O) return true;
        }
    }
    return false;
}

Value Runtime::ToPrimitive(const Value& v, bool forAdd) {
    if (!v.IsObject()) return v;
    Object* o = v.O;
    if (o->Class() == ObjectClass::Clip) {
        // Outside `+`, a clip is kept as it is.
        if (!forAdd) return v;
        // A clip joins strings by its path unless its valueOf says otherwise.
        Value r = CallMethod(v, "valueOf", {});
        // Only an undefined valueOf result turns the clip into its path; any other result keeps
        // the clip itself.
        return r.IsUndefined() ? Value::Str(ToString(v)) : v;
    }
    if (!forAdd) return CallMethod(v, "valueOf", {});
    // From version 6, a Date under `+` uses toString. Any object result keeps the original object.
    const bool dateAsString = version_ > 5 && o->Class() == ObjectClass::Date;
    Value r = CallMethod(v, dateAsString ? "toString" : "valueOf", {});
    return r.IsObject() ? v : r;
}

double Runtime::ToNumber(const Value& v) {
    if (!v.IsObject()) return PrimitiveToNumber(v, version_);
    const Value p = ToPrimitive(v);
    // An object whose valueOf gives an object is NaN.
    if (p.IsObject()) return std::numeric_limits<double>::quiet_NaN();
    return PrimitiveToNumber(p, version_);
}

std::string Runtime::ToString(const Value& v) {
    if (!v.IsObject()) return PrimitiveToString(v, version_);
    Object* o = v.O;
    if (o->Class() == ObjectClass::Clip) {
        auto d = static_cast<ClipObject*>(o)->Target.lock();
        // A clip whose display object is gone gives an empty string.
        return d ? d->Path() : "";
    }
    Value r = CallMethod(v, "toString", {});
    if (r.IsString()) return r.S;
    // A toString that returns a non-string falls back to these fixed texts.
    return o->Class() == ObjectClass::Function ? "[type Function]" : "[type Object]";
}

// NaN becomes 0 and the rest truncate toward zero: -2.7 gives -2, while infinities stay as they
// are.
double Runtime::ToInteger(const Value& v) {
    const double n = ToNumber(v);
    if (std::isnan(n)) return 0;
    return std::trunc(n);
}

// Each call wraps a primitive in a new object, so two wrappings of one string are different
// objects.
Object* Runtime::ToObject(const Value& v) {
    switch (v.K) {
        case Value::Kind::Object: return v.O;
        case Value::Kind::String: {
            Object* o = heap_.Make<Object>(Protos.String);
            o->Primitive = v;
            return o;
        }
        case Value::Kind::Number: {
            Object* o = heap_.Make<Object>(Protos.Number);
            o->Primitive = v;
            return o;
        }
        case Value::Kind::Bool: {
            Object* o = heap_.Make<Object>(Protos.Boolean);
            o->Primitive = v;
            return o;
        }
        default: return nullptr;
    }
}

std::string Runtime::TypeOf(const Value& v) {
    switch (v.K) {
        case Value::Kind::Undefined: return "undefined";
        case Value::Kind::Null: return "null";
        case Value::Kind::Bool: return "boolean";
        case Value::Kind::Number: return "number";
        case Value::Kind::String: return "string";
        case Value::Kind::Object:
            if (v.O->Class() == ObjectClass::Function) return "function";
            if (v.O->Class() == ObjectClass::Clip) {
                auto d = static_cast<ClipObject*>(v.O)->Target.lock();
                // Text fields and buttons are objects to typeof.
                const bool clip = !d || !d->Char || d->Char->Kind == movie::Character::Kind::Sprite;
                return clip ? "movieclip" : "object";
            }
            return "object";
    }
    return "undefined";
}

bool Runtime::StrictEquals(const Value& a, const Value& b) const {
    if (a.K != b.K) return false;
    switch (a.K) {
        case Value::Kind::Undefined:
        case Value::Kind::Null: return true;
        case Value::Kind::Bool: return a.B == b.B;
        case Value::Kind::Number: return a.N == b.N;
        case Value::Kind::String: return a.S == b.S;
        case Value::Kind::Object: return a.O == b.O;
    }
    return false;
}

bool Runtime::LooseEquals(const Value& x, const Value& y) {
    // Version 5 asks both sides for valueOf first, objects included.
    const Value a = version_ > 5 ? x : ToPrimitive(x), b = version_ > 5 ? y : ToPrimitive(y);
    if (a.IsNullish() && b.IsNullish()) return true;
    if (a.K == b.K) {
        // Here NaN equals NaN.
        if (a.IsNumber()) return a.N == b.N || (std::isnan(a.N) && std::isnan(b.N));
        return StrictEquals(a, b);
    }
    // Booleans become 1 or 0 and the comparison repeats: true == "1" becomes 1 == "1", then 1 ==
    // 1.
    if (a.K == Value::Kind::Bool) return LooseEquals(Value::Num(a.B ? 1 : 0), b);
    if (b.K == Value::Kind::Bool) return LooseEquals(a, Value::Num(b.B ? 1 : 0));
    if (a.IsNumber() && b.IsString()) return a.N == StringToNumber(b.S, version_);
    if (a.IsString() && b.IsNumber()) return StringToNumber(a.S, version_) == b.N;
    if (a.IsObject() || b.IsObject()) {
        const Value& obj = a.IsObject() ? a : b;
        const Value& other = a.IsObject() ? b : a;
        if (other.IsObject()) return false;
        const Value p = ToPrimitive(obj);
        // Two objects compare by identity above; an object against a primitive is false when its
        // primitive is still an object.
        return !p.IsObject() && LooseEquals(other, p);
    }
    return false;
}

// Made once on first use and cached in d.Face. It holds the display object only weakly.
Object* Runtime::Face(movie::DisplayObject& d) {
    if (d.Face) return d.Face;
    auto* face = heap_.Make<ClipObject>(d.AsField() ? Protos.TextField : Protos.MovieClip, d.weak_from_this());
    d.Face = face;
    if (d.AsField()) {
        // A field tells its listeners of changes, itself the first of them.
        MakeBroadcaster(*this, face);
        if (Property* p = face->Props.Find("_listeners"); p && p->V.IsObject())
            static_cast<ArrayObject*>(p->V.O)->Elements.push_back(Value::Obj(face));
    }
    return face;
}

std::shared_ptr<movie::DisplayObject> Runtime::DisplayOf(const Value& v) {
    if (!v.IsObject() || v.O->Class() != ObjectClass::Clip) return nullptr;
    return static_cast<ClipObject*>(v.O)->Live();
}

std::shared_ptr<movie::DisplayObject> Runtime::ResolveTarget(const std::string& path, movie::DisplayObject& base) {
    movie::Clip* clip = base.AsClip();
    // Paths from a non-clip, such as a text field, start at its parent; with no parent there is no
    // result.
    if (!clip) clip = base.Parent;
    if (!clip) return nullptr;
    return movie::ResolvePath(path, *clip, movie_.Root());
}

// A cut-off or a full heap ends only this action list.
void Runtime::RunActions(movie::Clip& clip, std::span<const uint8_t> code) {
    try {
        RunFrameCode(*this, clip, code);
    } catch (const ScriptAbort&) {
    } catch (const HeapExhausted&) {
    }
}

void Runtime::RunEvent(movie::DisplayObject& d, const std::string& method, const std::vector<Value>& args) {
    // A handler can only live on the face, so an object without one has nothing to run.
    if (!d.Face) return;  // nothing of its could have set a handler
    try {
        Object* face = d.Face;
        Value fn = Get(face, method);
        // A member that is not a function is left alone rather than called.
        if (fn.IsObject() && fn.O->Class() == ObjectClass::Function) CallMethod(Value::Obj(face), method, args);
    } catch (const ScriptThrow&) {
    } catch (const ScriptAbort&) {
    } catch (const HeapExhausted&) {
    }
}

// With `symbol` empty, the export names are tried in order, and the first that names an object in
// __registeredClasses wins. The Prototype step only sets the prototype, the Constructor step only
// runs the constructor, and Both does each.
bool Runtime::ConstructRegisteredClass(movie::DisplayObject& d, const std::string& symbol, ClassStep step) {
    const Value table = Get(global_, "__registeredClasses");
    if (!table.IsObject()) return false;
    Value cls;
    for (const std::string& name :
         symbol.empty() ? movie_.Definition().ExportNames(d.CharacterId) : std::vector<std::string>{symbol}) {
        cls = Get(table.O, name);
        if (cls.IsObject()) break;
    }
    if (!cls.IsObject()) return false;
    Object* face = Face(d);
    const Value proto = Get(cls.O, "prototype");
    if (proto.IsObject() && step != ClassStep::Constructor) face->Proto = proto.O;
    if (step == ClassStep::Prototype) return true;
    Object* home = proto.IsObject() ? proto.O : nullptr;
    // Timeline placement swallows the constructor's failures; attachMovie's plain Call lets them
    // reach the script.
    if (symbol.empty()) CallFromHost(cls, face, {}, home);
    else Call(cls, face, {}, home);
    return true;
}

void Runtime::CallFromHost(const Value& fn, Object* self, const std::vector<Value>& args, Object* home) {
    if (!fn.IsObject() || fn.O->Class() != ObjectClass::Function) return;
    try {
        Call(fn, self, args, home);
    } catch (const ScriptThrow&) {
    } catch (const ScriptAbort&) {
    } catch (const HeapExhausted&) {
    }
}

void Runtime::NotifyListeners(const std::string& broadcaster, const std::string& method, const std::vector<Value>& args) {
    Value source = Get(global_, broadcaster);
    if (source.IsObject()) NotifyListenersOf(source.O, method, args);
}

void Runtime::NotifyListenersOf(Object* source, const std::string& method, const std::vector<Value>& args) {
    Value list = Get(source, "_listeners");
    if (!list.IsObject() || list.O->Class() != ObjectClass::Array) return;
    // Listeners may come and go while they are told.
    const std::vector<Value> targets = static_cast<ArrayObject*>(list.O)->Elements;
    for (const Value& t : targets) {
        // One listener's failure does not stop the others.
        try {
            CallMethod(t, method, args);
        } catch (const ScriptThrow&) {
        } catch (const ScriptAbort&) {
        } catch (const HeapExhausted&) {
        }
    }
}

// Returns 0 when 10000 timers exist; ids start at 1, so 0 is never a real id. A negative interval
// is due at once.
int Runtime::AddTimer(Timer t) {
    if (timers_.size() >= 10000) return 0;
    t.Id = nextTimer_++;
    t.Due = now_ + std::max(t.Interval, 0.0);
    timers_.push_back(std::move(t));
    return timers_.back().Id;
}

void Runtime::RemoveTimer(int id) {
    std::erase_if(timers_, [id](const Timer& t) { return t.Id == id; });
}

void Runtime::RunTimers(double nowMs) {
    now_ = nowMs;
    // Each due timer fires at most once a frame, in the order they were set.
    std::vector<int> due;
    // The due ids are taken first, so timers set by callbacks wait for a later call.
    for (const Timer& t : timers_)
        if (t.Due <= nowMs) due.push_back(t.Id);
    for (int id : due) {
        auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.Id == id; });
        // An earlier callback may have removed this timer.
        if (it == timers_.end()) continue;
        // Copied before erasing, because the call below needs the timer's values.
        Timer t = *it;
        if (t.Once) timers_.erase(it);
        else it->Due = nowMs + std::max(t.Interval, 1.0);
        try {
            if (t.Target) CallMethod(Value::Obj(t.Target), t.Method, t.Args);
            else Call(t.Fn, nullptr, t.Args);
        } catch (const ScriptThrow&) {
        } catch (const ScriptAbort&) {
        } catch (const HeapExhausted&) {
        }
    }
}

movie::DisplayObject& Runtime::Acting() {
    auto d = acting_.lock();
    // Falls back to the root when the acting object has expired or was removed from the stage.
    return d && !d->Removed ? *d : movie_.Root();
}

void Runtime::TrackSound(uint64_t token, Object* sound) {
    // At the limit the oldest entry is dropped, and its completion goes unheard.
    if (sounding_.size() >= kMaxSounding) sounding_.erase(sounding_.begin());
    sounding_.emplace_back(token, sound);
}

void Runtime::ForgetSounds(Object* sound) {
    std::erase_if(sounding_, [sound](const auto& s) { return !sound || s.second == sound; });
}

// Tokens of sounds not tracked are skipped. The entry is erased before its handler runs, so the
// handler may start and track a new sound.
void Runtime::DeliverSoundEvents() {
    for (uint64_t token : movie_.TakeFinishedSounds()) {
        const auto it = std::find_if(sounding_.begin(), sounding_.end(), [token](const auto& s) { return s.first == token; });
        if (it == sounding_.end()) continue;
        Object* sound = it->second;
        sounding_.erase(it);
        try {
            CallMethod(Value::Obj(sound), "onSoundComplete", {});
        } catch (const ScriptThrow&) {
        } catch (const ScriptAbort&) {
        } catch (const HeapExhausted&) {
        }
    }
}

void Runtime::MarkRoots(Marker& m) {
    m.Mark(global_);
    for (Object* p : {Protos.Object, Protos.Function, Protos.Array, Protos.String, Protos.Number, Protos.Boolean,
                      Protos.Date, Protos.MovieClip, Protos.Color, Protos.Sound, Protos.XmlNode, Protos.Xml,
                      Protos.LoadVars, Protos.TextField, Protos.TextFormat})
        m.Mark(p);
    for (const auto& s : sounding_) m.Mark(s.second);
    for (const Load& l : loads_) m.Mark(l.Target);
    for (const Timer& t : timers_) {
        m.Mark(t.Fn);
        m.Mark(t.Target);
        for (const Value& v : t.Args) m.Mark(v);
    }
    // Every display object on the stage keeps its face.
    std::vector<movie::DisplayObject*> stack{&movie_.Root()};
    while (!stack.empty()) {
        movie::DisplayObject* d = stack.back();
        stack.pop_back();
        m.Mark(d->Face);
        if (movie::Clip* c = d->AsClip())
            for (auto& [depth, child] : c->Children()) stack.push_back(child.get());
    }
    movie_.MarkScriptRoots(m);
}

void Runtime::Collect() {
    heap_.Collect([this](Marker& m) { MarkRoots(m); });
}

void Runtime::CollectIfDue() {
    // Big strings and arrays make few objects: what they charged counts too.
    if (heap_.MadeSinceCollect() >= kCollectEvery || heap_.ChargedSinceCollect() >= Heap::kMaxBytes / 4) Collect();
}

void Runtime::Trace(const std::string& line) { movie_.Trace(line); }

}  // namespace qb::script
