/*
 * Applies a 4×5 colour matrix to each pixel of a rectangle in place. Each pixel is
 * un-premultiplied, and each output channel is the dot product of a matrix row with (R, G, B, A)
 * plus the row's fifth entry as an offset. The result is clamped to 0..255 and premultiplied
 * again.
 */
#include "flash/render/filter/Filters.h"

#include <algorithm>
#include <array>

namespace qb::render::filter {

// The matrix works on straight colour: each pixel is un-premultiplied,
// mixed, and premultiplied again.
void ApplyColorMatrix(Image& layer, const PixelRect& r, const swf::Filter& f) {
    const auto& m = f.Colour;
    for (int y = r.Y0; y < r.Y1; ++y) {
        uint32_t* row = layer.Row(y);
        for (int x = r.X0; x < r.X1; ++x) {
            const uint32_t px = row[x];
            const float a = static_cast<float>(px >> 24);
            // A fully transparent pixel gets k = 0, so its colour reads as black instead of
            // causing a division by zero. The matrix offsets can still give it colour and alpha.
            const float k = a > 0 ? 255.0f / a : 0.0f;
            const std::array<float, 4> in{static_cast<float>(px >> 16 & 0xFF) * k, static_cast<float>(px >> 8 & 0xFF) * k,
                                          static_cast<float>(px & 0xFF) * k, a};
            std::array<float, 4> out{};
            for (size_t i = 0; i < 4; ++i) {
                const float* rowM = &m[i * 5];
                out[i] = std::clamp(rowM[0] * in[0] + rowM[1] * in[1] + rowM[2] * in[2] + rowM[3] * in[3] + rowM[4], 0.0f, 255.0f);
            }
            const float na = out[3] / 255.0f;
            auto c = [na](float v) { return static_cast<uint32_t>(v * na + 0.5f); };
            row[x] = pixel::Pack(static_cast<uint32_t>(out[3] + 0.5f), c(out[0]), c(out[1]), c(out[2]));
        }
    }
}

}  // namespace qb::render::filter
