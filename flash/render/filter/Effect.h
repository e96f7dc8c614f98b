#pragma once
#include "flash/render/Image.h"
#include "flash/swf/Filter.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace qb::render::filter {

// Where an effect goes against the object: behind it (outer), on it
// (inner), or both (full, a bevel's "on top").
enum class Side : uint8_t { Outer, Inner, Full };

inline Side SideOf(const swf::Filter& f) { return f.OnTop ? Side::Full : f.Inner ? Side::Inner : Side::Outer; }

// A straight colour times a weight 0..1 as a premultiplied pixel.
inline uint32_t Tint(const swf::Rgba& c, float weight) {
    const float a = std::clamp(weight, 0.0f, 1.0f) * static_cast<float>(c.A) / 255.0f;
    auto ch = [a](uint8_t v) { return static_cast<uint32_t>(static_cast<float>(v) * a + 0.5f); };
    return pixel::Pack(static_cast<uint32_t>(a * 255.0f + 0.5f), ch(c.R), ch(c.G), ch(c.B));
}

// The object's pixel `src` (alpha `a` 0..1) with the effect's pixel: the
// effect shows only outside the object, only inside it, or everywhere;
// knockout and hide-object leave the object itself out.
inline uint32_t Compose(uint32_t src, uint32_t effect, float a, Side side, const swf::Filter& f) {
    const auto part = [](uint32_t c, float w) { return pixel::Scale(c, static_cast<uint32_t>(std::clamp(w, 0.0f, 1.0f) * 256.0f + 0.5f)); };
    switch (side) {
        case Side::Outer:
            if (f.Knockout) return part(effect, 1 - a);
            return f.HideObject ? effect : pixel::Over(src, effect);
        case Side::Inner:
            effect = part(effect, a);
            return f.Knockout || f.HideObject ? effect : pixel::Over(effect, src);
        case Side::Full:
        default:
            return f.Knockout || f.HideObject ? effect : pixel::Over(effect, src);
    }
}

// A gradient's 256 colours (premultiplied) from its stops.
inline std::array<uint32_t, 256> GradientTable(const swf::Filter& f) {
    std::array<uint32_t, 256> t{};
    if (f.Colors.empty() || f.Ratios.size() != f.Colors.size()) return t;
    for (int i = 0; i < 256; ++i) {
        size_t k = 0;
        while (k + 1 < f.Colors.size() && f.Ratios[k + 1] < i) ++k;
        const swf::Rgba& a = f.Colors[k];
        const swf::Rgba& b = f.Colors[std::min(k + 1, f.Colors.size() - 1)];
        const int r0 = f.Ratios[k], r1 = f.Ratios[std::min(k + 1, f.Ratios.size() - 1)];
        const float u = i <= r0 ? 0.0f : i >= r1 || r1 == r0 ? 1.0f : static_cast<float>(i - r0) / static_cast<float>(r1 - r0);
        auto mix = [u](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * u + 0.5f); };
        t[static_cast<size_t>(i)] = Tint({mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B), mix(a.A, b.A)}, 1.0f);
    }
    return t;
}

}  // namespace qb::render::filter
