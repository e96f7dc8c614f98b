/*
 * Frees script objects that no root reaches and keeps the heap within a byte budget. Collect
 * clears every mark, lets `roots` mark through a Marker, drains it, frees what stayed unmarked and
 * restarts the charge count from a fresh Measure. Reserve charges against the last measurement,
 * and a Hold makes Measure count a running script's Holder while the Hold lives.
 */
#include "flash/script/Heap.h"

#include <algorithm>

namespace qb::script {

size_t Heap::Collect(const std::function<void(Marker&)>& roots) {
    for (auto& o : objects_) o->Marked = false;
    Marker m;
    roots(m);
    m.Drain();
    // Marked objects move to the front in their old order, and everything from `keep` to the end
    // is freed.
    const auto keep = std::stable_partition(objects_.begin(), objects_.end(), [](const auto& o) { return o->Marked; });
    const size_t freed = static_cast<size_t>(objects_.end() - keep);
    // Destructors may look at other dead objects' addresses but never
    // follow them, so the order of freeing does not matter.
    objects_.erase(keep, objects_.end());
    made_ = 0;
    measured_ = Measure();
    charged_ = 0;
    return freed;
}

size_t Heap::Measure() const {
    size_t bytes = objects_.capacity() * sizeof(objects_[0]);
    for (const auto& o : objects_) bytes += o->Footprint() + kObjectOverhead;
    for (const Holder* h : holders_) bytes += h->HeldBytes();
    return bytes;
}

void Heap::Reserve(size_t bytes) {
    if (measured_ + charged_ + bytes <= kMaxBytes) {
        charged_ += bytes;
        return;
    }
    // When less than kMeasureEvery has been charged since the last measurement, the request is
    // refused without measuring again.
    if (charged_ < kMeasureEvery) throw HeapExhausted();
    measured_ = Measure();
    charged_ = 0;
    if (measured_ + bytes > kMaxBytes) throw HeapExhausted();
    charged_ = bytes;
}

Heap::Hold::Hold(Heap& heap, const Holder& holder) : heap_(heap), holder_(holder) { heap_.holders_.push_back(&holder_); }

Heap::Hold::~Hold() { std::erase(heap_.holders_, &holder_); }

}  // namespace qb::script
