#pragma once
#include "flash/swf/Types.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qb::swf {

class Reader;

// One picture filter of a placed object, as stored (and as scripts make
// them). Blur sizes are pixels; angles radians; distance pixels.
struct Filter {
    enum class Kind : uint8_t { DropShadow, Blur, Glow, Bevel, GradientGlow, Convolution, ColorMatrix, GradientBevel };
    Kind Type = Kind::Blur;
    double BlurX = 4, BlurY = 4;
    int Passes = 1;  // the quality: box blurs one after the other
    // Shadows, glows and bevels.
    Rgba Color{0, 0, 0, 255};      // shadow colour (a bevel's shadow)
    Rgba Highlight{255, 255, 255, 255};  // a bevel's lit side
    double Angle = 0.785398163, Distance = 4, Strength = 1;
    bool Inner = false, Knockout = false, OnTop = false;
    bool HideObject = false;  // only the effect shows, not the object
    // Gradient glows and bevels: the colours along the effect's strength.
    std::vector<Rgba> Colors;
    std::vector<uint8_t> Ratios;
    // Convolution.
    int MatrixX = 0, MatrixY = 0;
    std::vector<float> Matrix;
    float Divisor = 1, Bias = 0;
    bool Clamp = true, PreserveAlpha = true;
    Rgba Default{0, 0, 0, 0};
    // Colour matrix: four rows of five (the last column an offset 0..255).
    std::array<float, 20> Colour{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
};

// FILTERLIST: a count, then the filters. Reading stops at a filter of a kind
// it does not know (what follows cannot be found), keeping those before.
std::vector<Filter> ReadFilterList(Reader& r);

}  // namespace qb::swf
