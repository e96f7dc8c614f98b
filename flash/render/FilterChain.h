#pragma once
#include "flash/render/Image.h"
#include "flash/render/Rasterizer.h"
#include "flash/swf/Filter.h"

#include <vector>

namespace qb::render {

// An object's filters, applied one after the other to the layer it was
// drawn into. Sizes and distances are the movie's pixels; `scale` turns
// them into the target's.
class FilterChain {
public:
    FilterChain(const std::vector<swf::Filter>& filters, double scale) : filters_(filters), scale_(scale) {}

    bool Empty() const { return filters_.empty(); }
    // How far past the object's own pixels the filters draw.
    PixelRect Grow(const PixelRect& r) const;
    // Filters the layer's pixels in `r` (which Grow made room for).
    void Apply(Image& layer, const PixelRect& r) const;

private:
    const std::vector<swf::Filter>& filters_;
    double scale_;
};

}  // namespace qb::render
