#pragma once
#include "flash/script/Object.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qb::script {

// Thrown when a script would grow the heap past its bound; the script
// that asked stops.
struct HeapExhausted : std::runtime_error {
    HeapExhausted() : std::runtime_error("script heap exhausted") {}
};

// Finds what is reachable: everything marked is kept.
class Marker {
public:
    void Mark(Object* o) {
        if (o && !o->Marked) {
            o->Marked = true;
            work_.push_back(o);
        }
    }
    void Mark(const Value& v) {
        if (v.K == Value::Kind::Object) Mark(v.O);
    }
    void Drain() {
        while (!work_.empty()) {
            Object* o = work_.back();
            work_.pop_back();
            o->TraceRefs(*this);
        }
    }

private:
    std::vector<Object*> work_;
};

// What native code holds while scripts run (a running script's stack and
// registers), outside every object.
class Holder {
public:
    virtual size_t HeldBytes() const = 0;

protected:
    ~Holder() = default;
};

// Owns every script object of a movie. Objects point at each other
// freely; Collect frees those the roots no longer reach, cycles included.
// It runs only between scripts, when no native code holds an object.
//
// The heap also keeps the movie's scripts within a memory budget. What
// scripts make is charged as it is made (Reserve); once the charges would
// pass the budget, the heap is measured (every object, the unreachable
// ones too, for none can be freed while a script runs, and what running
// scripts hold), and a script asking for more than that leaves room gets
// HeapExhausted: its action list ends and the movie plays on.
class Heap {
public:
    static constexpr size_t kMaxObjects = 1'000'000;
    static constexpr size_t kMaxBytes = size_t{256} << 20;

    void SetFold(bool fold) { fold_ = fold; }
    template <class T, class... A>
    T* Make(A&&... args) {
        if (objects_.size() >= kMaxObjects) throw HeapExhausted();
        Reserve(sizeof(T) + kObjectOverhead);
        auto o = std::make_unique<T>(std::forward<A>(args)...);
        o->Props.SetFold(fold_);
        T* raw = o.get();
        objects_.push_back(std::move(o));
        ++made_;
        return raw;
    }
    // Room for `bytes` more, or HeapExhausted.
    void Reserve(size_t bytes);
    // Frees what `roots` does not reach; returns how many went.
    size_t Collect(const std::function<void(Marker&)>& roots);
    size_t Count() const { return objects_.size(); }
    // Objects made, and bytes charged, since the last collection.
    size_t MadeSinceCollect() const { return made_; }
    size_t ChargedSinceCollect() const { return charged_; }
    // What the objects and the running scripts hold now, as measured.
    size_t Measure() const;

    // A running script's values, counted by measurements while it runs.
    class Hold {
    public:
        Hold(Heap& heap, const Holder& holder);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Heap& heap_;
        const Holder& holder_;
    };

private:
    // A heap object's own allocation beyond its class.
    static constexpr size_t kObjectOverhead = 16;
    // Charges since the last measurement below this are not worth another:
    // a heap that nearly fills its budget refuses at once.
    static constexpr size_t kMeasureEvery = kMaxBytes / 16;

    bool fold_ = false;
    size_t made_ = 0;
    size_t measured_ = 0;  // bytes at the last measurement or collection
    size_t charged_ = 0;   // bytes charged since then
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<const Holder*> holders_;
};

}  // namespace qb::script
