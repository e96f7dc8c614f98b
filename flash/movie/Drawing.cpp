/*
 * Builds a single shape from drawing calls. Edges drawn with a line but no fill go straight into
 * the shape. Edges drawn under an open fill gather in path_ until MoveTo, BeginFill or EndFill
 * closes it and decides which side the fill lies on. Line and fill styles are 1-based indices into
 * the shape's lists, with 0 meaning none. The bounds grow with every point, padded by half the
 * line width.
 */
#include "flash/movie/Drawing.h"

#include <algorithm>

namespace qb::movie {

void Drawing::Clear() { *this = Drawing(); }

void Drawing::Grow(int32_t x, int32_t y, int32_t pad) {
    swf::Rect& b = shape_.Bounds;
    // The first point sets the box; later points only widen it.
    if (!bounded_) {
        b = {x - pad, x + pad, y - pad, y + pad};
        bounded_ = true;
        return;
    }
    b.XMin = std::min(b.XMin, x - pad), b.XMax = std::max(b.XMax, x + pad);
    b.YMin = std::min(b.YMin, y - pad), b.YMax = std::max(b.YMax, y + pad);
}

void Drawing::LineStyle(int32_t width, swf::Rgba color, bool none) {
    if (none) {
        line_ = 0;
        return;
    }
    swf::LineStyle s;
    // Widths are clamped to 0..5100 twips, that is 255 pixels at 20 twips a pixel.
    s.Width = std::clamp(width, 0, 255 * 20);
    s.Fill.Color = color;
    shape_.Lines.push_back(s);
    // The index is one past the vector slot, so Add reads Lines[line_ - 1].
    line_ = static_cast<uint32_t>(shape_.Lines.size());
}

void Drawing::BeginFill(const swf::FillStyle& fill) {
    ClosePath();
    shape_.Fills.push_back(fill);
    fill_ = static_cast<uint32_t>(shape_.Fills.size());
    startX_ = x_, startY_ = y_;
}

void Drawing::EndFill() {
    ClosePath();
    fill_ = 0;
}

void Drawing::ClosePath() {
    // With no fill there is nothing to close; the path is just dropped.
    if (!fill_ || path_.empty()) {
        path_.clear();
        return;
    }
    if (x_ != startX_ || y_ != startY_) {
        // A fill always closes, by a side without a line.
        swf::Edge e{x_, y_, 0, 0, startX_, startY_, false, 0, 0, 0, 0};
        path_.push_back(e);
        x_ = startX_, y_ = startY_;
    }
    // Twice the signed area: positive when the outline runs clockwise on
    // the screen, which puts the inside on its right.
    double area = 0;
    // Shoelace sum over end points only (curve controls are ignored). A square (0,0) (20,0)
    // (20,20) (0,20) gives 0 + 400 + 400 + 0 = 800, which is positive, so the fill goes on the
    // right.
    for (const auto& e : path_) area += static_cast<double>(e.X0) * e.Y1 - static_cast<double>(e.X1) * e.Y0;
    for (auto& e : path_) {
        if (area >= 0) e.FillRight = fill_;
        else e.FillLeft = fill_;
        // Edges past kMaxEdges are not stored.
        if (shape_.Edges.size() < kMaxEdges) shape_.Edges.push_back(e);
    }
    path_.clear();
}

void Drawing::Add(swf::Edge e) {
    e.Line = line_;
    // Half the stroke width pads the bounds so the whole line fits inside.
    const int32_t pad = line_ ? shape_.Lines[line_ - 1].Width / 2 : 0;
    Grow(e.X0, e.Y0, pad);
    Grow(e.X1, e.Y1, pad);
    if (e.Curved) Grow(e.CX, e.CY, pad);
    // Under a fill every edge waits in path_, stroked or not. Without a fill, only stroked edges
    // are kept; unstroked ones just move the pen and the bounds.
    if (fill_) {
        if (path_.size() < kMaxEdges) path_.push_back(e);
    } else if (line_ && shape_.Edges.size() < kMaxEdges) {
        shape_.Edges.push_back(e);
    }
    x_ = e.X1, y_ = e.Y1;
}

void Drawing::MoveTo(int32_t x, int32_t y) {
    ClosePath();
    x_ = startX_ = x;
    y_ = startY_ = y;
}

void Drawing::LineTo(int32_t x, int32_t y) { Add({x_, y_, 0, 0, x, y, false, 0, 0, 0, 0}); }

void Drawing::CurveTo(int32_t cx, int32_t cy, int32_t x, int32_t y) { Add({x_, y_, cx, cy, x, y, true, 0, 0, 0, 0}); }

}  // namespace qb::movie
