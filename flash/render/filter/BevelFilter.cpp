#include "flash/render/filter/Effect.h"
#include "flash/render/filter/Filters.h"
#include "flash/render/filter/Plane.h"

#include <cmath>

namespace qb::render::filter {

void ApplyBevel(Image& layer, const PixelRect& r, const swf::Filter& f, double scale) {
    if (r.Empty()) return;
    const Plane alpha = AlphaOf(layer, r);
    Plane soft = alpha;
    Blur(soft, f.BlurX * scale, f.BlurY * scale, f.Passes);
    // The light comes from the side the angle points away from: an edge
    // facing it is lit where the object lies behind the point and not
    // ahead of it, shaded the other way round.
    const double d = f.Distance * scale;
    const int dx = static_cast<int>(std::lround(std::cos(f.Angle) * d));
    const int dy = static_cast<int>(std::lround(std::sin(f.Angle) * d));
    const bool gradient = f.Type == swf::Filter::Kind::GradientBevel;
    const auto table = gradient ? GradientTable(f) : std::array<uint32_t, 256>{};
    const float strength = static_cast<float>(f.Strength);
    const Side side = SideOf(f);
    for (int y = 0; y < alpha.Height; ++y) {
        uint32_t* row = layer.Row(r.Y0 + y) + r.X0;
        for (int x = 0; x < alpha.Width; ++x) {
            const float lit = soft.Get(x + dx, y + dy, 0) - soft.Get(x - dx, y - dy, 0);
            const float v = std::clamp(lit * strength, -1.0f, 1.0f);
            uint32_t effect;
            if (gradient) {
                effect = table[static_cast<size_t>(std::clamp(127.5f - v * 127.5f, 0.0f, 255.0f))];
            } else {
                effect = v > 0 ? Tint(f.Highlight, v) : Tint(f.Color, -v);
            }
            row[x] = Compose(row[x], effect, alpha.At(x, y), side, f);
        }
    }
}

}  // namespace qb::render::filter
