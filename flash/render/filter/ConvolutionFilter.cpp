/*
 * Runs a convolution kernel over a rectangle of a layer in place. Every pixel of the rectangle is
 * first copied as straight colour into a buffer. The sums therefore read unchanged neighbours
 * while the layer is being overwritten. Each result is then divided, biased, clamped and written
 * back premultiplied.
 */
#include "flash/render/filter/Filters.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qb::render::filter {

namespace {
constexpr int kMaxSide = 15;  // the largest matrix the player takes
}

// Each pixel becomes the weighed sum of its neighbours' straight colours,
// divided and offset; the edge repeats (clamp) or is the default colour.
void ApplyConvolution(Image& layer, const PixelRect& r, const swf::Filter& f) {
    const int mw = f.MatrixX, mh = f.MatrixY;
    // A kernel with a non-positive side, a side over 15, or a weight count other than width times
    // height leaves the layer untouched.
    if (mw <= 0 || mh <= 0 || mw > kMaxSide || mh > kMaxSide || f.Matrix.size() != static_cast<size_t>(mw * mh)) return;
    // A zero divisor is treated as 1, so the weighted sum is used as it is.
    const float div = f.Divisor != 0 ? f.Divisor : 1.0f;
    const int w = r.X1 - r.X0, h = r.Y1 - r.Y0;
    std::vector<std::array<float, 4>> src(static_cast<size_t>(w) * static_cast<size_t>(h));
    auto straight = [](uint32_t px) {
        const float a = static_cast<float>(px >> 24);
        const float k = a > 0 ? 255.0f / a : 0.0f;
        return std::array<float, 4>{static_cast<float>(px >> 16 & 0xFF) * k, static_cast<float>(px >> 8 & 0xFF) * k,
                                    static_cast<float>(px & 0xFF) * k, a};
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) src[static_cast<size_t>(y * w + x)] = straight(layer.Row(r.Y0 + y)[r.X0 + x]);
    const std::array<float, 4> def{float(f.Default.R), float(f.Default.G), float(f.Default.B), float(f.Default.A)};
    const float bias = f.Bias;
    for (int y = 0; y < h; ++y) {
        uint32_t* row = layer.Row(r.Y0 + y) + r.X0;
        for (int x = 0; x < w; ++x) {
            std::array<float, 4> sum{};
            for (int j = 0; j < mh; ++j)
                for (int i = 0; i < mw; ++i) {
                    // The kernel is centred with integer halves. A 3-wide kernel with i = 0..2
                    // reaches x-1..x+1, while a 4-wide one reaches x-2..x+1.
                    int sx = x + i - mw / 2, sy = y + j - mh / 2;
                    const bool in = sx >= 0 && sy >= 0 && sx < w && sy < h;
                    if (!in && f.Clamp) sx = std::clamp(sx, 0, w - 1), sy = std::clamp(sy, 0, h - 1);
                    const auto& p = in || f.Clamp ? src[static_cast<size_t>(sy * w + sx)] : def;
                    const float k = f.Matrix[static_cast<size_t>(j * mw + i)];
                    for (size_t c = 0; c < 4; ++c) sum[c] += p[c] * k;
                }
            const auto& self = src[static_cast<size_t>(y * w + x)];
            std::array<float, 4> out{};
            for (size_t c = 0; c < 4; ++c) out[c] = std::clamp(sum[c] / div + bias, 0.0f, 255.0f);
            // With PreserveAlpha the pixel keeps its own alpha, and only the colour channels take
            // the filtered values.
            if (f.PreserveAlpha) out[3] = self[3];
            const float na = out[3] / 255.0f;
            auto ch = [na](float v) { return static_cast<uint32_t>(v * na + 0.5f); };
            row[x] = pixel::Pack(static_cast<uint32_t>(out[3] + 0.5f), ch(out[0]), ch(out[1]), ch(out[2]));
        }
    }
}

}  // namespace qb::render::filter
