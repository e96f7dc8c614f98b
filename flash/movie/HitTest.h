#pragma once
#include "flash/movie/DisplayObject.h"
#include "flash/swf/Shape.h"

namespace qb::movie {

class Movie;

// Whether a point (twips, in the shape's own space) lies on a shape's fills
// or on its lines.
bool ShapeContains(const swf::ShapeDef& shape, double x, double y);

// The whole matrix from an object's space to the stage's (twips).
swf::Matrix StageMatrix(const DisplayObject& obj);

// Whether the pointer at (x, y) on the stage (twips) touches what an object
// shows: its shapes and texts (by their outline), what its children show
// under their masks, a button's hit area. Hidden objects are never touched
// by the pointer; `hidden` true counts them too (as scripts' hitTest does).
bool HitsObject(const Movie& movie, const DisplayObject& obj, double x, double y, bool hidden = false);

}  // namespace qb::movie
