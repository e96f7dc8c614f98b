/*
 * Draws drop shadows, glows and gradient glows from the alpha of the object in a rectangle. That
 * alpha is inverted for inner effects, moved along the angle by the distance (glows are not moved)
 * and blurred. It is then multiplied by the strength and turned into either a tinted colour or a
 * gradient table entry. The result is composed with each original pixel according to the inner,
 * outer or knockout settings.
 */
#include "flash/render/filter/Effect.h"
#include "flash/render/filter/Filters.h"
#include "flash/render/filter/Plane.h"

#include <cmath>

namespace qb::render::filter {

void ApplyShadow(Image& layer, const PixelRect& r, const swf::Filter& f, double scale) {
    if (r.Empty()) return;
    const Plane alpha = AlphaOf(layer, r);
    const Side side = SideOf(f);
    // An inner shadow is cast by what lies outside the object.
    Plane cast = alpha;
    if (side == Side::Inner)
        for (float& v : cast.V) v = 1 - v;
    // Beyond the rectangle there is no object, so in the inverted plane of an inner effect those
    // pixels count as 1. This matches every other empty pixel of that plane.
    const float outside = side == Side::Inner ? 1.0f : 0.0f;
    const double d = f.Type == swf::Filter::Kind::Glow || f.Type == swf::Filter::Kind::GradientGlow ? 0 : f.Distance * scale;
    const int dx = static_cast<int>(std::lround(std::cos(f.Angle) * d));
    const int dy = static_cast<int>(std::lround(std::sin(f.Angle) * d));
    if (dx || dy) cast = Shifted(cast, dx, dy, outside);
    Blur(cast, f.BlurX * scale, f.BlurY * scale, f.Passes, outside);
    const bool gradient = f.Type == swf::Filter::Kind::GradientGlow;
    const auto table = gradient ? GradientTable(f) : std::array<uint32_t, 256>{};
    const float strength = static_cast<float>(f.Strength);
    for (int y = 0; y < alpha.Height; ++y) {
        uint32_t* row = layer.Row(r.Y0 + y) + r.X0;
        for (int x = 0; x < alpha.Width; ++x) {
            const float w = std::clamp(cast.At(x, y) * strength, 0.0f, 1.0f);
            const uint32_t effect = gradient ? table[static_cast<size_t>(w * 255.0f + 0.5f)] : Tint(f.Color, w);
            row[x] = Compose(row[x], effect, alpha.At(x, y), side, f);
        }
    }
}

}  // namespace qb::render::filter
