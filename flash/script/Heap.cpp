#include "flash/script/Heap.h"

#include <algorithm>

namespace qb::script {

size_t Heap::Collect(const std::function<void(Marker&)>& roots) {
    for (auto& o : objects_) o->Marked = false;
    Marker m;
    roots(m);
    m.Drain();
    const auto keep = std::stable_partition(objects_.begin(), objects_.end(), [](const auto& o) { return o->Marked; });
    const size_t freed = static_cast<size_t>(objects_.end() - keep);
    // Destructors may look at other dead objects' addresses but never
    // follow them, so the order of freeing does not matter.
    objects_.erase(keep, objects_.end());
    made_ = 0;
    return freed;
}

}  // namespace qb::script
