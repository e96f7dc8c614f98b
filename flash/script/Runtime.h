#pragma once
#include "flash/script/Function.h"
#include "flash/script/Heap.h"
#include "flash/script/Object.h"
#include "flash/script/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qb::movie {
class Clip;
class DisplayObject;
class Movie;
}  // namespace qb::movie

namespace qb::script {

// A script's `throw` on its way to a `catch`.
struct ScriptThrow {
    Value V;
};
// A script cut off (time budget, recursion, heap): the action list that
// was running ends; the movie plays on.
struct ScriptAbort : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Prototypes {
    ::qb::script::Object* Object = nullptr;
    ::qb::script::Object* Function = nullptr;
    ::qb::script::Object* Array = nullptr;
    ::qb::script::Object* String = nullptr;
    ::qb::script::Object* Number = nullptr;
    ::qb::script::Object* Boolean = nullptr;
    ::qb::script::Object* Date = nullptr;
    ::qb::script::Object* MovieClip = nullptr;
    ::qb::script::Object* Color = nullptr;
    ::qb::script::Object* Sound = nullptr;
    ::qb::script::Object* XmlNode = nullptr;
    ::qb::script::Object* Xml = nullptr;
    ::qb::script::Object* LoadVars = nullptr;
    ::qb::script::Object* TextField = nullptr;
    ::qb::script::Object* TextFormat = nullptr;
};

// The script runtime of one movie: its heap, its global object and the
// built-in classes, the calls into scripts the movie makes (frame scripts,
// events, timers), and the language's conversions and property rules.
class Runtime {
public:
    explicit Runtime(movie::Movie& movie);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    int Version() const { return version_; }
    movie::Movie& GetMovie() { return movie_; }
    Heap& Objects() { return heap_; }
    Object* Global() const { return global_; }
    Prototypes Protos;

    // Making objects.
    Object* NewObject();
    ArrayObject* NewArray(std::vector<Value> elements = {});
    FunctionObject* NewNative(NativeFn fn, NativeFn constructor = nullptr);
    // A function's `prototype` (with `constructor` pointing back).
    Object* GivePrototype(FunctionObject* fn, Object* proto = nullptr);
    // Built-in members: hidden from for-in.
    FunctionObject* Method(Object* on, const std::string& name, NativeFn fn, uint8_t flags = DontEnum);
    void Constant(Object* on, const std::string& name, Value v, uint8_t flags = DontEnum | DontDelete | ReadOnly);

    // Properties, through prototypes and getters/setters. `home` receives
    // the object the name was found on.
    bool Lookup(Object* o, const std::string& name, Value& out, Object** home = nullptr);
    Value Get(Object* o, const std::string& name) {
        Value v;
        Lookup(o, name, v);
        return v;
    }
    // Members of any value: primitives answer through their class.
    Value GetMember(const Value& target, const std::string& name);
    void Set(Object* o, const std::string& name, Value v);
    bool Has(Object* o, const std::string& name);
    bool HasOwn(Object* o, const std::string& name);
    bool Delete(Object* o, const std::string& name);
    // For-in: enumerable names, the prototypes' first, each once.
    std::vector<std::string> Keys(Object* o);

    // Calls.
    Value Call(const Value& fn, Object* self, const std::vector<Value>& args, Object* home = nullptr);
    Value CallMethod(const Value& target, const std::string& name, const std::vector<Value>& args);
    Value Construct(const Value& ctor, const std::vector<Value>& args);
    bool InstanceOf(Object* o, Object* ctor);

    // Conversions.
    // valueOf, as comparisons and arithmetic ask (clips stay themselves);
    // `forAdd`: as `+` asks, Dates by toString, a failed answer keeping the object.
    Value ToPrimitive(const Value& v, bool forAdd = false);
    double ToNumber(const Value& v);
    std::string ToString(const Value& v);
    bool ToBool(const Value& v) const { return ToBoolean(v, version_); }
    double ToInteger(const Value& v);
    Object* ToObject(const Value& v);  // null for undefined and null
    std::string TypeOf(const Value& v);
    bool LooseEquals(const Value& a, const Value& b);
    bool StrictEquals(const Value& a, const Value& b) const;

    // Display objects as scripts see them. Each has one face object.
    Object* Face(movie::DisplayObject& d);
    Value FaceValue(movie::DisplayObject* d) { return d ? Value::Obj(Face(*d)) : Value{}; }
    // The display object behind a value (its face), if it is still live.
    std::shared_ptr<movie::DisplayObject> DisplayOf(const Value& v);
    // A clip by target path ("/a/b", "_root.a", "../b") from `base`.
    std::shared_ptr<movie::DisplayObject> ResolveTarget(const std::string& path, movie::DisplayObject& base);

    // What the movie asks of its scripts.
    void RunActions(movie::Clip& clip, std::span<const uint8_t> code);
    // clip.method() when the clip's script object has one.
    void RunEvent(movie::DisplayObject& d, const std::string& method, const std::vector<Value>& args = {});
    // The listeners of a global broadcaster (Key, Mouse) told of an event.
    void NotifyListeners(const std::string& broadcaster, const std::string& method, const std::vector<Value>& args = {});
    // A clip whose symbol has a class registered (Object.registerClass)
    // takes the class's prototype and runs its constructor; `symbol` empty:
    // any name the clip's character is exported under. False when no class
    // is registered. A script's attachMovie hears what the constructor
    // throws; the timeline's placing (`symbol` empty) does not, and takes
    // the steps apart, its construct events between them.
    enum class ClassStep { Prototype, Constructor, Both };
    bool ConstructRegisteredClass(movie::DisplayObject& d, const std::string& symbol = {},
                                  ClassStep step = ClassStep::Both);
    // fn.apply(self, args) for the movie's own doings: what the script
    // throws or how it ends stays inside it.
    void CallFromHost(const Value& fn, Object* self, const std::vector<Value>& args, Object* home = nullptr);
    // The listeners in `source`'s own list told of an event.
    void NotifyListenersOf(Object* source, const std::string& method, const std::vector<Value>& args = {});
    // Timers due by `nowMs` of movie time.
    void RunTimers(double nowMs);
    // Frees unreachable objects when enough were made since the last time.
    void CollectIfDue();
    void Collect();

    // Timers of setInterval and setTimeout.
    struct Timer {
        int Id = 0;
        Value Fn;              // a function, or
        Object* Target = nullptr;  // an object and the name of its method
        std::string Method;
        std::vector<Value> Args;
        double Interval = 0;
        double Due = 0;
        bool Once = false;
    };
    int AddTimer(Timer t);
    void RemoveTimer(int id);
    double NowMs() const { return now_; }
    bool HasTimers() const { return !timers_.empty(); }

    // Sounds scripts started, until they play out: then their Sound object
    // hears onSoundComplete. Held at most kMaxSounding, the oldest dropped.
    void TrackSound(uint64_t token, Object* sound);
    void ForgetSounds(Object* sound);  // null: every one
    void DeliverSoundEvents();
    static constexpr size_t kMaxSounding = 256;
    // What scripts set for a sound group (a clip's serial; 0 the movie's),
    // in percent.
    struct SoundLevels {
        double Volume = 100;
        double LL = 100, LR = 0, RL = 0, RR = 100;
    };
    SoundLevels& Levels(uint64_t group) { return soundLevels_[group]; }
    // Files scripts asked for. Each arrives on a frame after the one that
    // asked: for Data through the target's onData (the text, or undefined
    // when the file could not be read), for ClipVariables as variables of
    // the clip followed by its data event. A new request for a target
    // replaces the one it had waiting. False when too many wait already.
    enum class LoadKind : uint8_t { Data, ClipVariables };
    bool QueueLoad(Object* target, std::string url, LoadKind kind);
    static constexpr size_t kMaxLoads = 256;
    void RunLoads();
    bool HasLoads() const { return !loads_.empty(); }

    void Trace(const std::string& line);
    std::mt19937& Random() { return random_; }

    // Entered for each call; too deep throws ScriptAbort.
    class DepthGuard {
    public:
        explicit DepthGuard(Runtime& rt);
        ~DepthGuard() { --rt_.depth_; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
    private:
        Runtime& rt_;
    };
    static constexpr int kMaxDepth = 256;

    // The script function running now (null at a script's top level): what
    // `arguments.caller` of a function it calls names.
    FunctionObject* Running() const { return running_; }
    FunctionObject* SetRunning(FunctionObject* fn) { return std::exchange(running_, fn); }
    // The clip whose code runs now: where target paths that built-ins are
    // given start from (the root when none runs, or it is gone).
    movie::DisplayObject& Acting();
    std::weak_ptr<movie::DisplayObject> SetActing(std::weak_ptr<movie::DisplayObject> d) {
        return std::exchange(acting_, std::move(d));
    }

private:
    void MarkRoots(Marker& m);
    Value CallScript(FunctionObject& fn, Object* self, const std::vector<Value>& args, Object* home);

    movie::Movie& movie_;
    int version_;
    Heap heap_;
    Object* global_ = nullptr;
    std::vector<Timer> timers_;
    struct Load {
        Object* Target = nullptr;
        std::string Url;
        LoadKind Kind = LoadKind::Data;
        uint64_t Tick = 0;  // the frame that asked
    };
    std::vector<Load> loads_;
    int nextTimer_ = 1;
    double now_ = 0;
    int depth_ = 0;
    FunctionObject* running_ = nullptr;
    std::weak_ptr<movie::DisplayObject> acting_;
    std::vector<std::pair<uint64_t, Object*>> sounding_;
    std::map<uint64_t, SoundLevels> soundLevels_;
    std::mt19937 random_;
};

}  // namespace qb::script
