/*
 * Estimates the bytes definitions hold by adding each object's size to its vectors' capacities
 * times element size, following nested vectors such as gradient stops and glyph shapes.
 */
#include "flash/movie/Footprint.h"

#include "flash/movie/GlyphShape.h"

namespace qb::movie {
namespace {

// Capacity, not size: reserved but unused room counts too.
template <class T>
size_t Elements(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

// Each fill's gradient stops live in their own vector.
size_t Styles(const std::vector<swf::FillStyle>& fills) {
    size_t n = Elements(fills);
    for (const auto& f : fills) n += Elements(f.Gradient.Stops);
    return n;
}

}  // namespace

size_t Footprint(const swf::ShapeDef& shape) {
    size_t n = sizeof shape + Styles(shape.Fills) + Elements(shape.Lines) + Elements(shape.Edges);
    // Line styles carry fills with their own gradients.
    for (const auto& l : shape.Lines) n += Elements(l.Fill.Gradient.Stops);
    return n;
}

size_t Footprint(const FontDef& font) {
    size_t n = sizeof font + Elements(font.Codes) + Elements(font.Advances) + font.Name.capacity();
    // Each glyph shape counts in full, its own size included.
    for (const auto& g : font.Glyphs) n += Footprint(g);
    return n;
}

size_t Footprint(const StaticTextDef& text) { return sizeof text + Elements(text.Fonts) + Elements(text.Glyphs); }

size_t Footprint(const TextShape& text) {
    return sizeof text + Footprint(text.Outline) + Footprint(text.Backdrop) + Elements(text.Glyphs);
}

// Strings count by capacity; the shared font is not counted.
size_t Footprint(const EditTextDef& field) {
    return sizeof field + field.FontClass.capacity() + field.VariableName.capacity() + field.InitialText.capacity();
}

// Only the state lists' and actions' elements count, not what they point to.
size_t Footprint(const ButtonDef& button) {
    return sizeof button + Elements(button.Up) + Elements(button.Over) + Elements(button.Down) +
           Elements(button.Hit) + Elements(button.Actions);
}

size_t Footprint(const render::Image& image) { return sizeof image + Elements(image.Pixels); }

}  // namespace qb::movie
