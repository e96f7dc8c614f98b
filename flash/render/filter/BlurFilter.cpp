/*
 * Blurs the layer's pixels in `r`, with the filter's blur radii turned into target pixels by
 * `scale`.
 */
#include "flash/render/filter/Filters.h"
#include "flash/render/filter/Plane.h"

namespace qb::render::filter {

void ApplyBlur(Image& layer, const PixelRect& r, const swf::Filter& f, double scale) {
    BlurPixels(layer, r, f.BlurX * scale, f.BlurY * scale, f.Passes);
}

}  // namespace qb::render::filter
