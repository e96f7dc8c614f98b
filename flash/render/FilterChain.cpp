/*
 * Works out how far an object's filters spread its pixels and runs them over a layer, in the order
 * stored.
 */
#include "flash/render/FilterChain.h"

#include "flash/render/filter/Filters.h"

#include <algorithm>
#include <cmath>

namespace qb::render {

namespace {
// A layer's filters never reach further than this (pixels each way).
constexpr int kMaxReach = 1024;
}

PixelRect FilterChain::Grow(const PixelRect& r) const {
    PixelRect out = r;
    // Each filter grows the rectangle the previous one gave, so the reaches of the filters add up.
    for (const swf::Filter& f : filters_) {
        using K = swf::Filter::Kind;
        // These two kinds add no margin here.
        if (f.Type == K::ColorMatrix || f.Type == K::Convolution) continue;
        // Each pass of a box blur spreads a pixel by half the box.
        const int rx = static_cast<int>(std::ceil(f.BlurX * scale_ / 2)) * std::max(f.Passes, 0);
        const int ry = static_cast<int>(std::ceil(f.BlurY * scale_ / 2)) * std::max(f.Passes, 0);
        int ox = 0, oy = 0;
        // Only the offset kinds move pixels: a distance of 4 at angle 0 and scale 1 gives ox 4, oy
        // 0.
        if (f.Type != K::Blur && f.Type != K::Glow && f.Type != K::GradientGlow) {
            ox = static_cast<int>(std::ceil(std::abs(std::cos(f.Angle) * f.Distance * scale_)));
            oy = static_cast<int>(std::ceil(std::abs(std::sin(f.Angle) * f.Distance * scale_)));
        }
        // The cap holds for each filter on its own, not for the chain's total.
        const int gx = std::min(rx + ox, kMaxReach), gy = std::min(ry + oy, kMaxReach);
        out = {out.X0 - gx, out.Y0 - gy, out.X1 + gx, out.Y1 + gy};
    }
    return out;
}

void FilterChain::Apply(Image& layer, const PixelRect& r) const {
    using K = swf::Filter::Kind;
    for (const swf::Filter& f : filters_) {
        switch (f.Type) {
            case K::Blur: filter::ApplyBlur(layer, r, f, scale_); break;
            case K::DropShadow:
            case K::Glow:
            case K::GradientGlow: filter::ApplyShadow(layer, r, f, scale_); break;
            case K::Bevel:
            case K::GradientBevel: filter::ApplyBevel(layer, r, f, scale_); break;
            // Convolution and colour matrix are given no scale.
            case K::Convolution: filter::ApplyConvolution(layer, r, f); break;
            case K::ColorMatrix: filter::ApplyColorMatrix(layer, r, f); break;
        }
    }
}

}  // namespace qb::render
