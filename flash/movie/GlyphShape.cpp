/*
 * Collects glyph outlines into one shape for a text: each glyph is transformed, rounded and given
 * a solid fill style, while Style reuses one fill per colour. The list of placed glyphs survives
 * only while every glyph added is kept; one unkept glyph drops it. Finish computes bounds and
 * group count and moves the outline, any backdrop and the glyph list into a TextShape, leaving the
 * builder emptied.
 */
#include "flash/movie/GlyphShape.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qb::movie {

uint32_t GlyphShape::Style(swf::Rgba c) {
    // Packed RGBA key; styles are numbered from 1 because 0 means no fill. First colour gets 1, a
    // new one 2, a repeat of the first 1 again.
    const uint32_t key = uint32_t{c.R} << 24 | c.G << 16 | c.B << 8 | c.A;
    auto [it, added] = styleOf_.emplace(key, static_cast<uint32_t>(shape_.Fills.size() + 1));
    if (added) {
        swf::FillStyle f;
        f.Color = c;
        shape_.Fills.push_back(f);
    }
    return it->second;
}

void GlyphShape::Add(const swf::ShapeDef& glyph, const swf::Matrix& m, uint32_t style, uint16_t group, bool kept) {
    // A glyph that would exceed kMaxEdges is left out whole, never in part; an empty one changes
    // nothing, not even allKept_.
    if (shape_.Edges.size() + glyph.Edges.size() > kMaxEdges) return;
    if (glyph.Edges.empty()) return;
    allKept_ = allKept_ && kept;
    // The largest absolute coordinate in the glyph's own units, before the transform.
    double size = 0;
    auto put = [&](int32_t& x, int32_t& y) {
        double tx, ty;
        m.Apply(x, y, tx, ty);
        // Clamping to ±1e9 keeps the rounded value within int32.
        x = static_cast<int32_t>(std::lround(std::clamp(tx, -1e9, 1e9)));
        y = static_cast<int32_t>(std::lround(std::clamp(ty, -1e9, 1e9)));
    };
    for (swf::Edge e : glyph.Edges) {
        for (int32_t v : {e.X0, e.Y0, e.X1, e.Y1, e.CX, e.CY}) size = std::max(size, std::fabs(static_cast<double>(v)));
        put(e.X0, e.Y0);
        put(e.X1, e.Y1);
        put(e.CX, e.CY);
        // A fill on either side becomes `style`; lines are dropped and the group stamped.
        e.FillLeft = e.FillLeft ? style : 0;
        e.FillRight = e.FillRight ? style : 0;
        e.Line = 0;
        e.Group = group;
        shape_.Edges.push_back(e);
    }
    // Stores a pointer to `glyph`, so that shape must outlive the glyph list's use.
    if (allKept_) glyphs_.push_back({&glyph, m, style, size});
}

void GlyphShape::AddBar(double x0, double y0, double x1, double y1, uint32_t style, uint16_t group) {
    swf::ShapeDef bar;
    // The rectangle is rounded to whole units and added untransformed.
    const auto ix0 = static_cast<int32_t>(std::lround(x0)), ix1 = static_cast<int32_t>(std::lround(x1));
    const auto iy0 = static_cast<int32_t>(std::lround(y0)), iy1 = static_cast<int32_t>(std::lround(y1));
    const int32_t xs[] = {ix0, ix1, ix1, ix0}, ys[] = {iy0, iy0, iy1, iy1};
    for (int i = 0; i < 4; ++i) {
        swf::Edge e;
        e.X0 = xs[i], e.Y0 = ys[i], e.X1 = xs[(i + 1) % 4], e.Y1 = ys[(i + 1) % 4];
        e.FillRight = 1;  // clockwise with y down: the inside is on the right
        bar.Edges.push_back(e);
    }
    Add(bar, swf::Matrix{}, style, group);
}

// Backdrop edges go into both the outline and a separate backdrop shape, bypassing the edge limit
// and style mapping.
void GlyphShape::AddBackdrop(const swf::Edge& e) {
    shape_.Edges.push_back(e);
    backdrop_.Edges.push_back(e);
}

TextShape GlyphShape::Finish() {
    if (!shape_.Edges.empty()) {
        // Bounds cover endpoints and, for curved edges, control points; an empty outline keeps its
        // default bounds.
        swf::Rect b{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
        auto grow = [&b](int32_t px, int32_t py) {
            b.XMin = std::min(b.XMin, px), b.XMax = std::max(b.XMax, px);
            b.YMin = std::min(b.YMin, py), b.YMax = std::max(b.YMax, py);
        };
        for (const auto& e : shape_.Edges) {
            grow(e.X0, e.Y0);
            grow(e.X1, e.Y1);
            if (e.Curved) grow(e.CX, e.CY);
        }
        shape_.Bounds = b;
    }
    // One more than the highest group number, at least 1.
    uint16_t groups = 1;
    for (const auto& e : shape_.Edges) groups = std::max<uint16_t>(groups, e.Group + 1);
    shape_.Groups = groups;
    TextShape text;
    if (!backdrop_.Edges.empty()) {
        // The backdrop shares fills, lines and bounds so its style numbers resolve.
        backdrop_.Fills = shape_.Fills;
        backdrop_.Lines = shape_.Lines;
        backdrop_.Bounds = shape_.Bounds;
        text.Backdrop = std::move(backdrop_);
    }
    if (allKept_) text.Glyphs = std::move(glyphs_);
    text.Outline = std::move(shape_);
    return text;
}

}  // namespace qb::movie
