#pragma once
#include "flash/swf/Shape.h"

#include <vector>

namespace qb::movie {

// What a clip's scripts draw with the drawing methods (lineStyle,
// beginFill, moveTo, lineTo, curveTo, endFill, clear): one shape under the
// clip's children. Points are in twips.
class Drawing {
public:
    void Clear();
    // A width of 0 is a hairline; `none` ends lines.
    void LineStyle(int32_t width, swf::Rgba color, bool none);
    void BeginFill(const swf::FillStyle& fill);
    void EndFill();
    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    void CurveTo(int32_t cx, int32_t cy, int32_t x, int32_t y);

    const swf::ShapeDef& Shape() const { return shape_; }
    bool Empty() const { return shape_.Edges.empty() && path_.empty(); }

    // The bytes it holds, for its movie's script memory budget.
    size_t Footprint() const {
        return (shape_.Edges.capacity() + path_.capacity()) * sizeof(swf::Edge) +
               shape_.Fills.capacity() * sizeof(swf::FillStyle) + shape_.Lines.capacity() * sizeof(swf::LineStyle);
    }

    static constexpr size_t kMaxEdges = 1 << 20;

private:
    void Add(swf::Edge e);
    void ClosePath();
    void Grow(int32_t x, int32_t y, int32_t pad);

    swf::ShapeDef shape_;
    std::vector<swf::Edge> path_;  // the open fill's outline, sides decided when it closes
    uint32_t fill_ = 0, line_ = 0;
    int32_t x_ = 0, y_ = 0, startX_ = 0, startY_ = 0;
    bool bounded_ = false;
};

}  // namespace qb::movie
