#pragma once
#include "flash/render/Image.h"
#include "flash/render/Rasterizer.h"
#include "flash/swf/Filter.h"

// Each filter over the pixels of a layer in a rectangle. Sizes and
// distances in the filter are the movie's pixels; `scale` makes them the
// layer's.
namespace qb::render::filter {

void ApplyBlur(Image& layer, const PixelRect& r, const swf::Filter& f, double scale);
// Drop shadow, glow and gradient glow: the object's silhouette, blurred
// and coloured, behind it, inside it, or alone.
void ApplyShadow(Image& layer, const PixelRect& r, const swf::Filter& f, double scale);
// Bevel and gradient bevel: lit and shaded edges from the silhouette
// offset both ways.
void ApplyBevel(Image& layer, const PixelRect& r, const swf::Filter& f, double scale);
void ApplyConvolution(Image& layer, const PixelRect& r, const swf::Filter& f);
void ApplyColorMatrix(Image& layer, const PixelRect& r, const swf::Filter& f);

}  // namespace qb::render::filter
