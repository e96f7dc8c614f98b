#include "flash/render/BlendMode.h"

#include "flash/render/Blend.h"
#include "flash/render/Image.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace qb::render {
namespace {

constexpr std::array<std::string_view, 14> kNames{"normal",   "layer",  "multiply", "screen",  "lighten",
                                                  "darken",   "difference", "add",  "subtract", "invert",
                                                  "alpha",    "erase",  "overlay",  "hardlight"};

// Channels as 0..255 integers, premultiplied.
struct Px {
    int A, R, G, B;
};
Px Split(uint32_t c) {
    return {static_cast<int>(c >> 24), static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
            static_cast<int>(c & 0xFF)};
}
uint32_t Join(const Px& p) {
    auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    const uint32_t a = c(p.A);
    // Premultiplied colour never exceeds its alpha.
    return pixel::Pack(a, std::min(c(p.R), a), std::min(c(p.G), a), std::min(c(p.B), a));
}
int Mul(int a, int b) { return (a * b + 127) / 255; }

// The separable modes: the mixed colour of straight source s and backdrop
// d (0..255), weighed in where both are there, each alone where the other
// is not.
template <typename Fn>
int Separable(int sc, int sa, int dc, int da, Fn&& mix) {
    const int s = sa ? std::min(255, sc * 255 / sa) : 0;
    const int d = da ? std::min(255, dc * 255 / da) : 0;
    return Mul(sc, 255 - da) + Mul(dc, 255 - sa) + Mul(Mul(sa, da), mix(s, d));
}

int Overlay(int s, int d) { return d <= 127 ? Mul(2 * s, d) : 255 - Mul(2 * (255 - s), 255 - d); }

uint32_t Blend(uint32_t dst, uint32_t src, BlendMode mode) {
    const Px s = Split(src), d = Split(dst);
    auto each = [&](auto&& mix) {
        const int a = s.A + Mul(d.A, 255 - s.A);
        return Join({a, Separable(s.R, s.A, d.R, d.A, mix), Separable(s.G, s.A, d.G, d.A, mix),
                     Separable(s.B, s.A, d.B, d.A, mix)});
    };
    // Multiply and screen need no straight colour: the premultiplied
    // channels mix directly, without a division a pixel.
    auto direct = [&](auto&& mix) {
        return Join({s.A + Mul(d.A, 255 - s.A), mix(s.R, s.A, d.R, d.A), mix(s.G, s.A, d.G, d.A),
                     mix(s.B, s.A, d.B, d.A)});
    };
    switch (mode) {
        case BlendMode::Multiply:
            return direct([](int sc, int sa, int dc, int da) { return Mul(sc, 255 - da) + Mul(dc, 255 - sa) + Mul(sc, dc); });
        case BlendMode::Screen: return direct([](int sc, int, int dc, int) { return sc + dc - Mul(sc, dc); });
        case BlendMode::Lighten: return each([](int a, int b) { return std::max(a, b); });
        case BlendMode::Darken: return each([](int a, int b) { return std::min(a, b); });
        case BlendMode::Difference: return each([](int a, int b) { return std::abs(a - b); });
        case BlendMode::Invert: return each([](int, int b) { return 255 - b; });
        case BlendMode::Overlay: return each([](int a, int b) { return Overlay(a, b); });
        case BlendMode::Hardlight: return each([](int a, int b) { return Overlay(b, a); });
        case BlendMode::Add: return Join({s.A + d.A, s.R + d.R, s.G + d.G, s.B + d.B});
        // The backdrop's colour loses the layer's; coverage adds as for Add.
        case BlendMode::Subtract: return Join({s.A + d.A, d.R - s.R, d.G - s.G, d.B - s.B});
        // The layer's alpha becomes the backdrop's (used inside a layer).
        case BlendMode::Alpha: return pixel::Scale(dst, static_cast<uint32_t>(s.A + (s.A >> 7)));
        case BlendMode::Erase: return pixel::Scale(dst, static_cast<uint32_t>(256 - (s.A + (s.A >> 7))));
        default: return pixel::Over(src, dst);
    }
}

uint32_t Lerp(uint32_t from, uint32_t to, int f) {
    const Px a = Split(from), b = Split(to);
    auto mix = [f](int x, int y) { return x + Mul(y - x, f); };
    return Join({mix(a.A, b.A), mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B)});
}

}  // namespace

BlendMode BlendModeOf(unsigned number) {
    return number >= 1 && number <= kNames.size() ? static_cast<BlendMode>(number) : BlendMode::Normal;
}

std::optional<BlendMode> BlendModeNamed(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<BlendMode>(i + 1);
    return std::nullopt;
}

std::string_view BlendModeName(BlendMode mode) {
    const auto i = static_cast<size_t>(mode);
    return i >= 1 && i <= kNames.size() ? kNames[i - 1] : kNames[0];
}

void BlendRow(uint32_t* dst, const uint32_t* src, const uint8_t* cover, int n, BlendMode mode) {
    if (!cover && (mode == BlendMode::Normal || mode == BlendMode::Layer)) {
        blend::Over(dst, src, n);
        return;
    }
    for (int i = 0; i < n; ++i) {
        // Where the layer has nothing, the backdrop stays as it is (even
        // for Alpha: it acts only where the object is).
        if (!src[i] || (cover && !cover[i])) continue;
        const uint32_t mixed = Blend(dst[i], src[i], mode);
        // A mask lets part of the blended pixel through over the backdrop.
        dst[i] = cover && cover[i] < 255 ? Lerp(dst[i], mixed, cover[i]) : mixed;
    }
}

}  // namespace qb::render
