#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace qb::render {

// How a layer meets what lies under it, numbered as movies store them
// (0 counts as Normal).
enum class BlendMode : uint8_t {
    Normal = 1, Layer, Multiply, Screen, Lighten, Darken, Difference, Add, Subtract, Invert, Alpha, Erase,
    Overlay, Hardlight,
};

// A stored number as a mode: out of range is Normal.
BlendMode BlendModeOf(unsigned number);
// Names as scripts give them ("multiply", "hardlight"...); none for others.
std::optional<BlendMode> BlendModeNamed(std::string_view name);
std::string_view BlendModeName(BlendMode mode);

// Lays `n` premultiplied pixels of a layer over a row by `mode`; `cover`
// (null: everything) lets each through by cover/255, as a mask does.
void BlendRow(uint32_t* dst, const uint32_t* src, const uint8_t* cover, int n, BlendMode mode);

}  // namespace qb::render
