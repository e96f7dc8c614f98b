#pragma once
#include "flash/script/Object.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qb::movie { class DisplayObject; }

namespace qb::script {

class Runtime;

// One link of a scope chain: where names are looked up, innermost first.
class Scope : public Object {
public:
    enum class Kind : uint8_t { Global, Target, Local, With };
    Scope(Kind kind, Object* holder, Scope* parent) : Object(nullptr), K(kind), Holder(holder), Parent(parent) {}
    ObjectClass Class() const override { return ObjectClass::Scope; }
    void TraceRefs(Marker& m) override;

    Kind K;
    Object* Holder;
    Scope* Parent;
};

// What a call hands to built-in code: `this` (primitives boxed), the
// arguments, and the object the function was found on (for `super`).
struct CallArgs {
    Object* This = nullptr;
    const std::vector<Value>& Args;
    Object* Callee = nullptr;
    const Value& At(size_t i) const {
        static const Value undefined;
        return i < Args.size() ? Args[i] : undefined;
    }
    size_t Count() const { return Args.size(); }
};

using NativeFn = Value (*)(Runtime&, CallArgs&);

// A function: built-in code, or a body of script bytecode with the scope
// chain it was defined in.
class FunctionObject : public Object {
public:
    using Object::Object;
    ObjectClass Class() const override { return ObjectClass::Function; }
    void TraceRefs(Marker& m) override;

    NativeFn Native = nullptr;
    // `new` on a built-in class that makes its own kind of object.
    NativeFn Constructor = nullptr;

    // Script functions.
    std::string Name;
    std::span<const uint8_t> Code;
    std::vector<std::pair<uint8_t, std::string>> Params;  // register (0: none) and name
    bool Second = false;                                  // DefineFunction2
    uint8_t RegisterCount = 4;
    uint16_t Flags = 0;
    Scope* Closure = nullptr;
    std::shared_ptr<const std::vector<std::string>> Constants;
    std::weak_ptr<movie::DisplayObject> Base;  // the timeline it was defined on
};

// `super`: method lookups start above the prototype the running method
// came from; calling it runs the class above's constructor.
class SuperObject : public Object {
public:
    SuperObject(Object* self, Object* home) : Object(nullptr), This(self), Home(home) {}
    ObjectClass Class() const override { return ObjectClass::Super; }
    void TraceRefs(Marker& m) override;
    Object* This;
    Object* Home;
};

// Preload flags of DefineFunction2.
enum Preload : uint16_t {
    PreloadThis = 0x01, SuppressThis = 0x02, PreloadArguments = 0x04, SuppressArguments = 0x08,
    PreloadSuper = 0x10, SuppressSuper = 0x20, PreloadRoot = 0x40, PreloadParent = 0x80, PreloadGlobal = 0x100,
};

}  // namespace qb::script
