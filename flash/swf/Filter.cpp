/*
 * Turns a FILTERLIST's bytes into Filter values. The list reader reads one id byte per entry and
 * dispatches to a per-kind layout, using the helpers below for fixed-point numbers, the shared
 * flags byte and gradient colour stops. Each finished filter has its sizes, passes, strength,
 * distance and angle forced into usable ranges before it is kept. A filter the reader overran is
 * dropped, along with the rest of the list.
 */
#include "flash/swf/Filter.h"

#include "flash/swf/Reader.h"

#include <algorithm>
#include <cmath>

namespace qb::swf {
namespace {

// 16.16 fixed point: 0x00048000 reads as 4.5.
double Fixed(Reader& r) { return static_cast<double>(r.S32()) / 65536.0; }
// 8.8 fixed point: 0x0180 reads as 1.5.
double Fixed8(Reader& r) { return static_cast<double>(r.S16()) / 256.0; }

// Sizes in files can be anything: kept to what a picture can use.
double Size(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 255.0) : 0.0; }

// Bit 0x20 set means the object is drawn, so HideObject is its inverse. Bevels and gradient kinds
// give bit 0x10 to OnTop and keep four bits of passes; the others keep five, which may exceed the
// later 0..15 clamp.
void ReadShadowFlags(Reader& r, Filter& f, bool fourBitPasses) {
    const uint8_t flags = r.U8();
    f.Inner = flags & 0x80;
    f.Knockout = flags & 0x40;
    f.HideObject = !(flags & 0x20);
    if (fourBitPasses) {
        f.OnTop = flags & 0x10;
        f.Passes = flags & 0x0F;
    } else {
        f.Passes = flags & 0x1F;
    }
}

// All n colours come first, then all n ratios, so the two vectors pair up by index; an overrun
// leaves them shorter, but the caller then drops the filter.
void ReadGradient(Reader& r, Filter& f) {
    const int n = r.U8();
    for (int i = 0; i < n && !r.Overrun(); ++i) f.Colors.push_back(r.ReadRgba());
    for (int i = 0; i < n && !r.Overrun(); ++i) f.Ratios.push_back(r.U8());
}

}  // namespace

std::vector<Filter> ReadFilterList(Reader& r) {
    std::vector<Filter> out;
    const int count = r.U8();
    for (int i = 0; i < count && !r.Overrun(); ++i) {
        Filter f;
        const uint8_t id = r.U8();
        switch (id) {
            case 0:  // drop shadow
                f.Color = r.ReadRgba();
                f.BlurX = Fixed(r), f.BlurY = Fixed(r), f.Angle = Fixed(r), f.Distance = Fixed(r);
                f.Strength = Fixed8(r);
                ReadShadowFlags(r, f, false);
                break;
            case 1:  // blur
                f.BlurX = Fixed(r), f.BlurY = Fixed(r);
                // The passes sit in the byte's top five bits.
                f.Passes = r.U8() >> 3;
                break;
            case 2:  // glow
                f.Color = r.ReadRgba();
                f.BlurX = Fixed(r), f.BlurY = Fixed(r);
                f.Strength = Fixed8(r);
                ReadShadowFlags(r, f, false);
                // Glows have no offset, whatever the default Distance was.
                f.Distance = 0;
                break;
            case 3:  // bevel
                // The lit side's colour comes first, whatever the tag's
                // published layout says.
                f.Highlight = r.ReadRgba();
                f.Color = r.ReadRgba();
                f.BlurX = Fixed(r), f.BlurY = Fixed(r), f.Angle = Fixed(r), f.Distance = Fixed(r);
                f.Strength = Fixed8(r);
                ReadShadowFlags(r, f, true);
                break;
            case 4:  // gradient glow
            case 7:  // gradient bevel
                ReadGradient(r, f);
                f.BlurX = Fixed(r), f.BlurY = Fixed(r), f.Angle = Fixed(r), f.Distance = Fixed(r);
                f.Strength = Fixed8(r);
                ReadShadowFlags(r, f, true);
                break;
            case 5: {  // convolution
                f.MatrixX = r.U8(), f.MatrixY = r.U8();
                f.Divisor = r.F32(), f.Bias = r.F32();
                for (int k = 0; k < f.MatrixX * f.MatrixY && !r.Overrun(); ++k) f.Matrix.push_back(r.F32());
                f.Default = r.ReadRgba();
                const uint8_t flags = r.U8();
                f.Clamp = flags & 0x02;
                f.PreserveAlpha = flags & 0x01;
                break;
            }
            case 6:  // colour matrix
                for (float& v : f.Colour) v = r.F32();
                break;
            // An unknown id has no known length, so the bytes after it cannot be skipped.
            default:
                return out;
        }
        // A filter whose fields ran past the data is not kept, and neither is anything after it.
        if (r.Overrun()) break;
        f.Type = static_cast<Filter::Kind>(id);
        f.BlurX = Size(f.BlurX), f.BlurY = Size(f.BlurY);
        // A drop shadow's flags byte 0x1F gives 31 passes, kept as 15.
        f.Passes = std::clamp(f.Passes, 0, 15);
        if (!std::isfinite(f.Strength)) f.Strength = 0;
        if (!std::isfinite(f.Distance)) f.Distance = 0;
        if (!std::isfinite(f.Angle)) f.Angle = 0;
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace qb::swf
