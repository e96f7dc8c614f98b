#pragma once
#include "flash/movie/MovieDef.h"

#include <cstddef>

namespace qb::movie {

// The bytes a definition holds, near enough to keep a movie within its
// memory budget: its containers' elements, not the allocator's overhead.
size_t Footprint(const swf::ShapeDef& shape);
size_t Footprint(const FontDef& font);
size_t Footprint(const StaticTextDef& text);
size_t Footprint(const TextShape& text);
size_t Footprint(const EditTextDef& field);
size_t Footprint(const ButtonDef& button);
size_t Footprint(const render::Image& image);

}  // namespace qb::movie
