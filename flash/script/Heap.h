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

// Owns every script object of a movie. Objects point at each other
// freely; Collect frees those the roots no longer reach, cycles included.
// It runs only between scripts, when no native code holds an object.
class Heap {
public:
    static constexpr size_t kMaxObjects = 1'000'000;

    void SetFold(bool fold) { fold_ = fold; }
    template <class T, class... A>
    T* Make(A&&... args) {
        if (objects_.size() >= kMaxObjects) throw HeapExhausted();
        auto o = std::make_unique<T>(std::forward<A>(args)...);
        o->Props.SetFold(fold_);
        T* raw = o.get();
        objects_.push_back(std::move(o));
        ++made_;
        return raw;
    }
    // Frees what `roots` does not reach; returns how many went.
    size_t Collect(const std::function<void(Marker&)>& roots);
    size_t Count() const { return objects_.size(); }
    // Objects made since the last collection.
    size_t MadeSinceCollect() const { return made_; }

private:
    bool fold_ = false;
    size_t made_ = 0;
    std::vector<std::unique_ptr<Object>> objects_;
};

}  // namespace qb::script
