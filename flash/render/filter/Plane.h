#pragma once
#include "flash/render/Image.h"
#include "flash/render/Rasterizer.h"

#include <vector>

namespace qb::render::filter {

// One channel of a rectangle of a layer as 0..1 values, for the filters
// that work on an object's silhouette.
struct Plane {
    int Width = 0, Height = 0;
    std::vector<float> V;

    Plane(int w, int h, float fill = 0) : Width(w), Height(h), V(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
    float& At(int x, int y) { return V[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)]; }
    float At(int x, int y) const { return V[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)]; }
    // Outside the rectangle: `outside`.
    float Get(int x, int y, float outside) const {
        return x < 0 || y < 0 || x >= Width || y >= Height ? outside : At(x, y);
    }
};

// The alpha of the layer's pixels in `r`.
Plane AlphaOf(const Image& layer, const PixelRect& r);
// The plane moved by (dx, dy) pixels; what comes in from outside is `outside`.
Plane Shifted(const Plane& p, int dx, int dy, float outside);
// Box blurs of `sizeX` by `sizeY` pixels, `passes` times (each pass makes a
// softer, rounder edge); sizes under 2 leave that direction alone. Pixels
// past the edges count as `outside`.
void Blur(Plane& p, double sizeX, double sizeY, int passes, float outside = 0);
// The same over the four channels of the layer's pixels in `r`.
void BlurPixels(Image& layer, const PixelRect& r, double sizeX, double sizeY, int passes);

}  // namespace qb::render::filter
