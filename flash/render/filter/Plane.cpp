#include "flash/render/filter/Plane.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qb::render::filter {
namespace {

// One pass of a box `size` wide over a line of `n` values `stride` apart:
// each value becomes the mean of the window centred on it, the window's two
// end taps weighed by the fraction of the size they cover.
void BoxLine(float* line, int n, size_t stride, double size, float outside, std::vector<float>& scratch) {
    const double half = (size - 1) / 2;  // the window spans `size` pixels
    const int whole = static_cast<int>(std::floor(half));
    const float edge = static_cast<float>(half - whole);  // weight of the taps whole+1 away
    const int reach = whole + (edge > 0 ? 1 : 0);
    scratch.assign(static_cast<size_t>(n + 2 * reach + 1), outside);
    for (int i = 0; i < n; ++i) scratch[static_cast<size_t>(i + reach)] = line[static_cast<size_t>(i) * stride];
    // Prefix sums make each window two look-ups.
    std::vector<double> sum(scratch.size() + 1, 0);
    for (size_t i = 0; i < scratch.size(); ++i) sum[i + 1] = sum[i] + scratch[i];
    const double norm = 1.0 / size;
    for (int i = 0; i < n; ++i) {
        const int c = i + reach;
        double v = sum[static_cast<size_t>(c + whole + 1)] - sum[static_cast<size_t>(c - whole)];
        if (edge > 0) v += edge * (scratch[static_cast<size_t>(c - whole - 1)] + scratch[static_cast<size_t>(c + whole + 1)]);
        line[static_cast<size_t>(i) * stride] = static_cast<float>(v * norm);
    }
}

}  // namespace

Plane AlphaOf(const Image& layer, const PixelRect& r) {
    Plane p(r.X1 - r.X0, r.Y1 - r.Y0);
    for (int y = 0; y < p.Height; ++y) {
        const uint32_t* row = layer.Row(r.Y0 + y) + r.X0;
        for (int x = 0; x < p.Width; ++x) p.At(x, y) = static_cast<float>(row[x] >> 24) / 255.0f;
    }
    return p;
}

Plane Shifted(const Plane& p, int dx, int dy, float outside) {
    Plane out(p.Width, p.Height);
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) out.At(x, y) = p.Get(x - dx, y - dy, outside);
    return out;
}

void Blur(Plane& p, double sizeX, double sizeY, int passes, float outside) {
    std::vector<float> scratch;
    for (int pass = 0; pass < passes; ++pass) {
        if (sizeX >= 2)
            for (int y = 0; y < p.Height; ++y) BoxLine(&p.At(0, y), p.Width, 1, sizeX, outside, scratch);
        if (sizeY >= 2)
            for (int x = 0; x < p.Width; ++x) BoxLine(&p.At(x, 0), p.Height, static_cast<size_t>(p.Width), sizeY, outside, scratch);
    }
}

void BlurPixels(Image& layer, const PixelRect& r, double sizeX, double sizeY, int passes) {
    if (passes <= 0 || (sizeX < 2 && sizeY < 2) || r.Empty()) return;
    const int w = r.X1 - r.X0, h = r.Y1 - r.Y0;
    std::array<Plane, 4> planes{Plane(w, h), Plane(w, h), Plane(w, h), Plane(w, h)};
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = layer.Row(r.Y0 + y) + r.X0;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) planes[static_cast<size_t>(c)].At(x, y) = static_cast<float>(row[x] >> (8 * c) & 0xFF);
    }
    for (Plane& p : planes) Blur(p, sizeX, sizeY, passes);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = layer.Row(r.Y0 + y) + r.X0;
        for (int x = 0; x < w; ++x) {
            uint32_t px = 0;
            for (int c = 0; c < 4; ++c) {
                const float v = std::clamp(planes[static_cast<size_t>(c)].At(x, y), 0.0f, 255.0f);
                px |= static_cast<uint32_t>(v + 0.5f) << (8 * c);
            }
            // Rounding must not leave colour above its alpha.
            const uint32_t a = px >> 24;
            row[x] = pixel::Pack(a, std::min(px >> 16 & 0xFF, a), std::min(px >> 8 & 0xFF, a), std::min(px & 0xFF, a));
        }
    }
}

}  // namespace qb::render::filter
