/*
 * Answers whether a stage point touches a display object by mapping the point into each
 * character's own space and testing the geometry there. Hits walks the live display list and
 * honours masks by testing each mask before the sibling depths it covers. For static definitions
 * it uses HitsCharacter: shapes, morphs, text rectangles, a button's hit parts and a sprite's
 * first frame. ShapeContains runs the winding and stroke test. Every recursion carries a depth
 * counter that gives up past kMaxDepth, so definitions that place themselves still end.
 * StageMatrix composes parent matrices outward, and callers also use it to map the pointer back
 * into an object's space.
 */
#include "flash/movie/HitTest.h"

#include "flash/movie/Clip.h"
#include "flash/movie/Drawing.h"
#include "flash/movie/Movie.h"

#include <cmath>
#include <vector>

namespace qb::movie {
namespace {

// Nesting limit shared by Hits, HitsCharacter and HitsSpriteFrame; anything deeper counts as a
// miss instead of recursing further.
constexpr int kMaxDepth = 64;

// The movie's ids as the frame being shown means them.
struct Dictionary {
    const MovieDef& Def;
    // Passed to FindAt, so an id resolves to what it names as of this frame.
    int Frame;
};
// Number of chords each quadratic edge becomes in ForEachSegment; every hit test pays for this
// many segments per curved edge.
constexpr int kCurveSteps = 8;

struct Segment {
    double X0, Y0, X1, Y1;
};

// Curves as short lines: a pointer's position needs no finer answer.
template <typename Fn>
void ForEachSegment(const swf::Edge& e, Fn&& fn) {
    if (!e.Curved) {
        fn(Segment{double(e.X0), double(e.Y0), double(e.X1), double(e.Y1)});
        return;
    }
    double px = e.X0, py = e.Y0;
    // Samples the quadratic Bézier u²·P0 + 2ut·C + t²·P1 at t = 1/8 … 1, joining each sample to
    // the previous one; at i = 4, t = u = 0.5 and the point is a quarter of each end plus half the
    // control point.
    for (int i = 1; i <= kCurveSteps; ++i) {
        const double t = double(i) / kCurveSteps, u = 1 - t;
        const double x = u * u * e.X0 + 2 * u * t * e.CX + t * t * e.X1;
        const double y = u * u * e.Y0 + 2 * u * t * e.CY + t * t * e.Y1;
        fn(Segment{px, py, x, y});
        px = x, py = y;
    }
}

// Projects the point onto the segment's line, clamps the parameter to the segment's ends, and
// measures from there; a zero-length segment measures from its start. For segment (0,0)-(10,0) and
// point (15,3), t = 1.5 clamps to 1, giving 5² + 3² = 34.
double DistanceSquared(const Segment& s, double x, double y) {
    const double dx = s.X1 - s.X0, dy = s.Y1 - s.Y0;
    const double len = dx * dx + dy * dy;
    double t = len > 0 ? ((x - s.X0) * dx + (y - s.Y0) * dy) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = s.X0 + t * dx - x, ey = s.Y0 + t * dy - y;
    return ex * ex + ey * ey;
}

// Declared ahead because HitsSpriteFrame and HitsCharacter call each other.
bool HitsCharacter(const Dictionary& def, uint16_t id, const swf::Matrix& toStage, double x, double y, int depth);

bool HitsShape(const swf::ShapeDef& shape, const swf::Matrix& toStage, double x, double y) {
    const swf::Rect& b = shape.Bounds;
    double lx, ly;
    // The pointer is mapped into shape space once, and both the bounds reject and the winding test
    // use it; bounds with zero width or height are not used to reject, so such shapes go straight
    // to the full test.
    toStage.Inverse().Apply(x, y, lx, ly);
    // Lines reach past the fills' outline by half their width at most,
    // which the bounds include.
    if (b.Width() > 0 && b.Height() > 0 && (lx < b.XMin || lx > b.XMax || ly < b.YMin || ly > b.YMax)) return false;
    return ShapeContains(shape, lx, ly);
}

// A sprite used as a button's hit area: what its first frame places.
bool HitsSpriteFrame(const Dictionary& def, const SpriteDef& sprite, const swf::Matrix& toStage, double x, double y,
                     int depth) {
    // Only the first frame's place tags count; later frames and every other tag are ignored.
    if (sprite.Timeline.Frames.empty()) return false;
    for (const swf::Tag& tag : sprite.Timeline.Frames.front()) {
        if (tag.Code != swf::tags::PlaceObject && tag.Code != swf::tags::PlaceObject2 &&
            tag.Code != swf::tags::PlaceObject3)
            continue;
        // The record is decoded with the file's version.
        const PlaceRecord p = ReadPlaceRecord(tag, def.Def.File().Version);
        // Records without a character id are skipped, and so are mask placements (ClipDepth set),
        // so a mask inside the hit sprite never adds hit area.
        if (!p.CharacterId || p.ClipDepth) continue;
        // The placement matrix applies first, then toStage; a record with no matrix places with
        // the identity.
        if (HitsCharacter(def, *p.CharacterId, toStage * p.Matrix.value_or(swf::Matrix{}), x, y, depth + 1))
            return true;
    }
    return false;
}

// Tests a character definition by id rather than a live object: shapes by fill and stroke, morphs
// by their start shape, sprites by their first frame, text fields by their bounds rectangle only,
// buttons by their hit parts.
bool HitsCharacter(const Dictionary& def, uint16_t id, const swf::Matrix& toStage, double x, double y, int depth) {
    if (depth > kMaxDepth) return false;
    const Character* c = def.Def.FindAt(id, def.Frame);
    if (!c) return false;
    if (c->Shape) return HitsShape(*c->Shape, toStage, x, y);
    if (c->Morph) return HitsShape(c->Morph->Start, toStage, x, y);
    if (c->Sprite) return HitsSpriteFrame(def, *c->Sprite, toStage, x, y, depth);
    if (c->EditText) {
        double lx, ly;
        toStage.Inverse().Apply(x, y, lx, ly);
        const swf::Rect& b = c->EditText->Bounds;
        return lx >= b.XMin && lx <= b.XMax && ly >= b.YMin && ly <= b.YMax;
    }
    if (c->Button) {
        // A hit part naming the button's own id is skipped; longer cycles end at the depth limit.
        for (const ButtonDef::Part& part : c->Button->Hit)
            if (part.CharacterId != id && HitsCharacter(def, part.CharacterId, toStage * part.Matrix, x, y, depth + 1))
                return true;
    }
    return false;
}

// `hidden` lets invisible objects count; it is forced true when testing a mask, so a mask's own
// Visible flag never stops it clipping.
bool Hits(const Dictionary& def, const DisplayObject& obj, const swf::Matrix& toStage, double x, double y, int depth,
          bool hidden) {
    if ((!obj.Visible && !hidden) || obj.Removed || depth > kMaxDepth) return false;
    const Character* c = obj.Char;
    // A button is touched through its hit area, whatever state it shows.
    if (c && c->Button) return HitsCharacter(def, obj.CharacterId, toStage, x, y, depth);
    // A live morph is tested at its current Ratio, unlike the definition path in HitsCharacter,
    // which uses the start shape.
    if (c && c->Morph) {
        double lx, ly;
        toStage.Inverse().Apply(x, y, lx, ly);
        return ShapeContains(c->Morph->At(obj.Ratio), lx, ly);
    }
    // Sprites skip the definition test because their live children are walked below; every other
    // character kind goes through its definition.
    if (c && !c->Sprite && HitsCharacter(def, obj.CharacterId, toStage, x, y, depth)) return true;
    // Scripted drawing on the object is tested as well as its character.
    if (obj.Drawn && !obj.Drawn->Shape().Edges.empty()) {
        double lx, ly;
        toStage.Inverse().Apply(x, y, lx, ly);
        if (ShapeContains(obj.Drawn->Shape(), lx, ly)) return true;
    }
    // AsClip is reached through a const_cast; the clip is only read here.
    const Clip* clip = const_cast<DisplayObject&>(obj).AsClip();
    if (!clip) return false;
    // A mask hides its siblings up to its clip depth where the pointer is
    // outside it.
    int maskedUpTo = 0;
    // Starts as a hit so children below the first mask are never hidden.
    bool maskHit = true;
    // Children come in ascending depth, so a mask is met before the depths it covers: a missed
    // mask at depth 2 with ClipDepth 5 hides depths 3 to 5, and depth 6 is tested normally.
    for (const auto& [d, child] : clip->Children()) {
        const swf::Matrix m = toStage * child->Matrix;
        if (child->ClipDepth > 0) {
            maskedUpTo = child->ClipDepth;
            maskHit = Hits(def, *child, m, x, y, depth + 1, true);
            continue;
        }
        if (d <= maskedUpTo && !maskHit) continue;
        if (Hits(def, *child, m, x, y, depth + 1, hidden)) return true;
    }
    return false;
}

}  // namespace

// Casts a ray toward +x. Each crossing adds ±1 to the fill on the edge's left and the opposite to
// the fill on its right, and any fill left with a nonzero count contains the point. Strokes are
// tested per edge before that, and touching any stroke returns at once.
bool ShapeContains(const swf::ShapeDef& shape, double x, double y) {
    // Winding numbers by fill: each edge bounds the fill on its left one way
    // and the fill on its right the other.
    std::vector<int> winding(shape.Fills.size() + 1, 0);
    bool onLine = false;
    for (const swf::Edge& e : shape.Edges) {
        double halfWidth = 0;
        // Line indexes are 1-based, and 0 or an index past Lines means no stroke; widths below 20
        // twips count as 20, so width 10 gives a half width of 10.
        if (e.Line && e.Line <= shape.Lines.size())
            halfWidth = std::max<double>(shape.Lines[e.Line - 1].Width, 20.0) / 2;
        ForEachSegment(e, [&](const Segment& s) {
            if (halfWidth > 0 && !onLine && DistanceSquared(s, x, y) <= halfWidth * halfWidth) onLine = true;
            // An edge with the same fill on both sides changes no count, but its stroke was
            // already tested above.
            if (e.FillLeft == e.FillRight) return;
            // Half-open in y: a vertex shared by two segments is counted once, and horizontal
            // segments never cross.
            const bool down = s.Y0 <= y && y < s.Y1, up = s.Y1 <= y && y < s.Y0;
            if (!down && !up) return;
            // The x where the segment meets the ray's line; only crossings strictly to the right
            // of the point count.
            const double cx = s.X0 + (y - s.Y0) * (s.X1 - s.X0) / (s.Y1 - s.Y0);
            if (cx <= x) return;
            const int dir = down ? 1 : -1;
            // Fill 0 means no fill, and indexes past Fills are ignored, so neither touches the
            // counts.
            if (e.FillLeft && e.FillLeft < winding.size()) winding[e.FillLeft] += dir;
            if (e.FillRight && e.FillRight < winding.size()) winding[e.FillRight] -= dir;
        });
        if (onLine) return true;
    }
    // Starts at 1 because slot 0 is never written.
    for (size_t f = 1; f < winding.size(); ++f)
        if (winding[f] != 0) return true;
    return false;
}

// Premultiplies each parent's matrix, innermost first, so the result maps object space to stage
// space; the walk stops after 1024 parents.
swf::Matrix StageMatrix(const DisplayObject& obj) {
    swf::Matrix m = obj.Matrix;
    int i = 0;
    for (const DisplayObject* p = obj.Parent; p && i < 1024; p = p->Parent, ++i) m = p->Matrix * m;
    return m;
}

bool HitsObject(const Movie& movie, const DisplayObject& obj, double x, double y, bool hidden) {
    // The walk starts at depth 0 with ids resolved as of the movie's dictionary frame.
    return Hits(Dictionary{movie.Definition(), movie.DictionaryFrame()}, obj, StageMatrix(obj), x, y, 0, hidden);
}

}  // namespace qb::movie
