/*
 * Implements the MovieClip prototype. Script calls resolve this to a display object, act on the
 * movie's clip tree, drawing, hit testing or input routing, and return script values. Each method
 * first turns c.This into a shared_ptr through rt.DisplayOf and holds it for the whole call, so
 * the object cannot go away while a raw Clip* or Drawing* is in use. Coordinates arrive in pixels
 * and are multiplied by 20 into the twips the movie keeps, then divided by 20 on the way out.
 * Depths go through InternalDepth, which shifts script numbering into the clip's own depth range.
 */
#include "flash/script/builtins/Builtins.h"

#include "flash/movie/Clip.h"
#include "flash/movie/Drawing.h"
#include "flash/movie/HitTest.h"
#include "flash/movie/Movie.h"
#include "flash/script/ClipObject.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qb::script {

namespace {

// Null when there is no this, or when it maps to no display object.
std::shared_ptr<movie::DisplayObject> Self(Runtime& rt, CallArgs& c) {
    return c.This ? rt.DisplayOf(Value::Obj(c.This)) : nullptr;
}

// The shared_ptr goes into the caller's keep so the returned Clip* stays valid. The result is null
// when this is not a clip.
movie::Clip* SelfClip(Runtime& rt, CallArgs& c, std::shared_ptr<movie::DisplayObject>& keep) {
    keep = Self(rt, c);
    return keep ? keep->AsClip() : nullptr;
}

// Script depths count from 0 where the timeline's end, wrap to 32 bits,
// and stop at the highest a clip may take (-1: none).
constexpr int kHighestDepth = 2130690044;
// Example: depth 5 maps to 5 + kScriptDepths, while -16385, NaN or Infinity give -1, which callers
// either check or pass on as is.
int InternalDepth(Runtime& rt, const Value& d) {
    const double n = rt.ToNumber(d);
    if (!std::isfinite(n)) return -1;
    const int32_t depth = ToInt32(n);
    if (depth < -16384 || depth > kHighestDepth) return -1;
    return depth + movie::Clip::kScriptDepths;
}

Value Play(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    if (movie::Clip* clip = SelfClip(rt, c, keep)) clip->SetPlaying(true);
    return Value{};
}

Value Stop(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    if (movie::Clip* clip = SelfClip(rt, c, keep)) clip->SetPlaying(false);
    return Value{};
}

Value GotoAndPlay(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    // The flag selects playing (true) or stopping (false) after the jump.
    if (movie::Clip* clip = SelfClip(rt, c, keep)) GotoFrame(rt, *clip, c.At(0), true);
    return Value{};
}

Value GotoAndStop(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    if (movie::Clip* clip = SelfClip(rt, c, keep)) GotoFrame(rt, *clip, c.At(0), false);
    return Value{};
}

Value NextFrame(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    // Frame bounds are left to Clip::Goto; this only steps the frame number by one.
    if (movie::Clip* clip = SelfClip(rt, c, keep)) clip->Goto(clip->CurrentFrame() + 1, false);
    return Value{};
}

Value PrevFrame(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    if (movie::Clip* clip = SelfClip(rt, c, keep)) clip->Goto(clip->CurrentFrame() - 1, false);
    return Value{};
}

// Copies the properties of an init object onto a new clip.
void Init(Runtime& rt, const std::shared_ptr<movie::DisplayObject>& made, const Value& init) {
    // A null new clip or a non-object init, such as undefined or a number, leaves the clip as
    // made. Otherwise each key that rt.Keys reports is set on the clip's script face.
    if (!made || !init.IsObject()) return;
    Object* face = rt.Face(*made);
    for (const auto& name : rt.Keys(init.O)) rt.Set(face, name, rt.Get(init.O, name));
}

Value AttachMovie(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    movie::Clip* clip = SelfClip(rt, c, keep);
    // Needs the symbol, the new name and the depth; the init object is the optional fourth
    // argument.
    if (!clip || c.Count() < 3) return Value{};
    const std::string symbol = rt.ToString(c.At(0));
    const uint16_t id = rt.GetMovie().Definition().FindExport(symbol);
    // An id of 0 means no export carries that symbol name, so nothing is attached.
    if (!id) return Value{};
    auto made = clip->Attach(id, rt.ToString(c.At(1)), InternalDepth(rt, c.At(2)));
    // A class registered for the symbol makes the clip one of its own.
    if (made) rt.ConstructRegisteredClass(*made, symbol);
    // Runs after the class constructor, so init values overwrite anything the constructor set.
    Init(rt, made, c.At(3));
    return rt.FaceValue(made.get());
}

Value CreateEmptyMovieClip(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    movie::Clip* clip = SelfClip(rt, c, keep);
    // Needs a name and a depth; an unusable depth reaches AttachEmpty as -1.
    if (!clip || c.Count() < 2) return Value{};
    auto made = clip->AttachEmpty(rt.ToString(c.At(0)), InternalDepth(rt, c.At(1)));
    return rt.FaceValue(made.get());
}

Value DuplicateMovieClip(Runtime& rt, CallArgs& c) {
    auto self = Self(rt, c);
    // The copy is made by the parent, so a clip with no parent cannot be duplicated.
    if (!self || !self->Parent || c.Count() < 2) return Value{};
    auto made = self->Parent->Duplicate(*self, rt.ToString(c.At(0)), InternalDepth(rt, c.At(1)));
    if (made && self->Face) {
        // The copy belongs to the same class as the original.
        Object* from = self->Face;
        Object* to = rt.Face(*made);
        // Only a prototype other than the plain MovieClip one is copied, so ordinary clips keep
        // whatever prototype rt.Face gave the copy.
        if (from->Proto != rt.Protos.MovieClip) to->Proto = from->Proto;
    }
    Init(rt, made, c.At(2));
    return rt.FaceValue(made.get());
}

Value RemoveMovieClip(Runtime& rt, CallArgs& c) {
    auto self = Self(rt, c);
    if (self && self->Parent) self->Parent->RemoveScripted(*self);
    return Value{};
}

Value GetDepth(Runtime& rt, CallArgs& c) {
    auto self = Self(rt, c);
    if (!self) return Value{};
    // Shifts back to script numbering: a child at kScriptDepths reports 0, and depths below that
    // report negative numbers.
    return Value::Num(self->Depth - movie::Clip::kScriptDepths);
}

Value GetNextHighestDepth(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    movie::Clip* clip = SelfClip(rt, c, keep);
    if (!clip) return Value{};
    // Starts at script depth 0, so an empty clip answers 0. Children at or above kHighestDepth are
    // skipped, and those below kScriptDepths never raise the result. Example: script children at 0
    // and 4 give 5.
    int top = movie::Clip::kScriptDepths;
    for (const auto& [depth, child] : clip->Children())
        if (depth - movie::Clip::kScriptDepths < kHighestDepth) top = std::max(top, depth + 1);
    return Value::Num(top - movie::Clip::kScriptDepths);
}

Value GetInstanceAtDepth(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    movie::Clip* clip = SelfClip(rt, c, keep);
    if (!clip) return Value{};
    // An invalid depth becomes -1 and is looked up like any other key.
    auto it = clip->Children().find(InternalDepth(rt, c.At(0)));
    if (it == clip->Children().end()) return Value{};
    return rt.FaceValue(it->second.get());
}

Value SwapDepths(Runtime& rt, CallArgs& c) {
    auto self = Self(rt, c);
    if (!self || !self->Parent) return Value{};
    int depth;
    // A display object argument is tried before a number. It must share this clip's parent, and
    // this clip takes its depth.
    if (auto other = rt.DisplayOf(c.At(0))) {
        if (other->Parent != self->Parent) return Value{};
        depth = other->Depth;
    } else {
        depth = InternalDepth(rt, c.At(0));
        // Out-of-range or non-finite numbers leave both clips where they are.
        if (depth < 0) return Value{};
    }
    self->Parent->SwapDepths(*self, depth);
    return Value{};
}

swf::Matrix ToStage(const movie::DisplayObject& d) { return d.ToStage(); }

Value GetBounds(Runtime& rt, CallArgs& c) {
    auto self = Self(rt, c);
    if (!self) return Value{};
    // LocalBounds is in twips. With no target clip the identity matrix keeps the result in this
    // clip's own space.
    Box b = LocalBounds(*self);
    swf::Matrix to = swf::Matrix{};
    // Combines this clip's stage matrix with the inverse of the target's, so the bounds come out
    // in the target clip's coordinates.
    if (auto space = rt.DisplayOf(c.At(0))) to = ToStage(*space).Inverse() * ToStage(*self);
    Object* o = rt.NewObject();
    if (b.Empty) {
        // An empty outline reports the same fixed value for all four edges rather than zeros.
        for (const char* n : {"xMin", "xMax", "yMin", "yMax"}) rt.Set(o, n, Value::Num(6710886.35));
        return Value::Obj(o);
    }
    // All four corners are transformed because rotation or skew can move any of them to an
    // extreme. Results are divided by 20, so 200 twips report as 10.
    double xs[4], ys[4];
    to.Apply(b.XMin, b.YMin, xs[0], ys[0]);
    to.Apply(b.XMax, b.YMin, xs[1], ys[1]);
    to.Apply(b.XMin, b.YMax, xs[2], ys[2]);
    to.Apply(b.XMax, b.YMax, xs[3], ys[3]);
    rt.Set(o, "xMin", Value::Num(*std::min_element(xs, xs + 4) / 20));
    rt.Set(o, "xMax", Value::Num(*std::max_element(xs, xs + 4) / 20));
    rt.Set(o, "yMin", Value::Num(*std::min_element(ys, ys + 4) / 20));
    rt.Set(o, "yMax", Value::Num(*std::max_element(ys, ys + 4) / 20));
    return Value::Obj(o);
}

void MapPoint(Runtime& rt, CallArgs& c, bool toGlobal) {
    auto self = Self(rt, c);
    if (!self || !c.At(0).IsObject()) return;
    Object* pt = c.At(0).O;
    // Changes the caller's point object in place; a non-object argument is ignored. Example: with
    // a stage matrix that only shifts by 2000 twips, local x = 5 becomes 100 twips, then 2100, and
    // is written back as 105.
    const double x = rt.ToNumber(rt.Get(pt, "x")) * 20, y = rt.ToNumber(rt.Get(pt, "y")) * 20;
    const swf::Matrix m = toGlobal ? ToStage(*self) : ToStage(*self).Inverse();
    double ox, oy;
    m.Apply(x, y, ox, oy);
    rt.Set(pt, "x", Value::Num(ox / 20));
    rt.Set(pt, "y", Value::Num(oy / 20));
}

Value LocalToGlobal(Runtime& rt, CallArgs& c) {
    MapPoint(rt, c, true);
    return Value{};
}

Value GlobalToLocal(Runtime& rt, CallArgs& c) {
    MapPoint(rt, c, false);
    return Value{};
}

// The clip's own outline moved to the stage.
Box StageBox(const movie::DisplayObject& d) {
    // An empty box is returned as is. The first transformed corner seeds the result, so the min
    // and max start from a real point.
    Box b = LocalBounds(d);
    if (b.Empty) return b;
    const swf::Matrix m = ToStage(d);
    Box out;
    const double xs[2] = {b.XMin, b.XMax}, ys[2] = {b.YMin, b.YMax};
    for (double x : xs)
        for (double y : ys) {
            double ox, oy;
            m.Apply(x, y, ox, oy);
            if (out.Empty) out = {ox, oy, ox, oy, false};
            out.XMin = std::min(out.XMin, ox), out.XMax = std::max(out.XMax, ox);
            out.YMin = std::min(out.YMin, oy), out.YMax = std::max(out.YMax, oy);
        }
    return out;
}

Value HitTest(Runtime& rt, CallArgs& c) {
    auto self = Self(rt, c);
    if (!self) return Value::Bool(false);
    const Box a = StageBox(*self);
    if (a.Empty) return Value::Bool(false);
    // Two or more arguments mean the point form, hitTest(x, y, shapeFlag); otherwise the first
    // argument names a target.
    if (c.Count() >= 2) {
        // The point is in the root's space.
        double x, y;
        rt.GetMovie().Root().Matrix.Apply(rt.ToNumber(c.At(0)) * 20, rt.ToNumber(c.At(1)) * 20, x, y);
        // shapeFlag: the outline itself rather than its box.
        if (c.Count() >= 3 && rt.ToBool(c.At(2)))
            return Value::Bool(movie::HitsObject(rt.GetMovie(), *self, x, y, true));
        // Edges count as inside, so a point exactly on the box's border hits.
        return Value::Bool(x >= a.XMin && x <= a.XMax && y >= a.YMin && y <= a.YMax);
    }
    auto other = rt.DisplayOf(c.At(0));
    // A non-clip argument is taken as a target path and resolved relative to this clip.
    if (!other) {
        const std::string path = rt.ToString(c.At(0));
        other = rt.ResolveTarget(path, *self);
    }
    if (!other) return Value::Bool(false);
    const Box b = StageBox(*other);
    if (b.Empty) return Value::Bool(false);
    // Boxes that merely touch along an edge still count as overlapping.
    return Value::Bool(a.XMin <= b.XMax && b.XMin <= a.XMax && a.YMin <= b.YMax && b.YMin <= a.YMax);
}

// The drawing methods: pixels in, twips kept.
movie::Drawing* Pen(Runtime& rt, CallArgs& c, std::shared_ptr<movie::DisplayObject>& keep) {
    // The Drawing is made on first use. The movie is marked for redraw on every drawing call, even
    // ones that change nothing.
    keep = Self(rt, c);
    if (!keep) return nullptr;
    if (!keep->Drawn) keep->Drawn = std::make_shared<movie::Drawing>();
    rt.GetMovie().MarkDirty();
    return keep->Drawn.get();
}

int32_t Twips(Runtime& rt, const Value& v) {
    const double n = rt.ToNumber(v);
    // Clamping before the cast keeps the value inside int32. The cast truncates, so 12.34 px
    // becomes 246 twips, and NaN or Infinity become 0.
    return std::isfinite(n) ? static_cast<int32_t>(std::clamp(n * 20, -1e9, 1e9)) : 0;
}

swf::Rgba Colour(Runtime& rt, const Value& rgb, const Value& alpha) {
    const uint32_t c = ToUint32(rt.ToNumber(rgb));
    // Alpha is a 0–100 percentage, defaulting to 100 when absent or non-finite; 50 maps to
    // lround(127.5) = 128. The colour's top byte is dropped.
    double a = alpha.IsUndefined() ? 100 : rt.ToNumber(alpha);
    if (!std::isfinite(a)) a = 100;
    return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
            static_cast<uint8_t>(std::lround(std::clamp(a, 0.0, 100.0) * 2.55))};
}

Value Clear(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    if (auto* pen = Pen(rt, c, keep)) pen->Clear();
    return Value{};
}

Value LineStyle(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    if (auto* pen = Pen(rt, c, keep)) {
        // The style is charged to the script heap before the drawing grows. The last argument
        // tells the drawing whether the thickness was omitted.
        rt.Objects().Reserve(sizeof(swf::LineStyle));
        pen->LineStyle(Twips(rt, c.At(0)), Colour(rt, c.At(1), c.At(2)), c.At(0).IsUndefined());
    }
    return Value{};
}

Value BeginFill(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    auto* pen = Pen(rt, c, keep);
    if (!pen) return Value{};
    // beginFill() with no colour closes the current fill instead of starting one.
    if (c.At(0).IsUndefined()) {
        pen->EndFill();
        return Value{};
    }
    swf::FillStyle fill;
    fill.Color = Colour(rt, c.At(0), c.At(1));
    rt.Objects().Reserve(sizeof(swf::FillStyle));
    pen->BeginFill(fill);
    return Value{};
}

// The gradient square spans 32768 twips (1638.4 pixels) each way about its
// centre; a script places it with a box, a 3x3 matrix over a unit square,
// or a Matrix (a, b, c, d, tx, ty) in pixels.
std::optional<swf::Matrix> GradientMatrix(Runtime& rt, const Value& v) {
    // Anything other than an object gives no matrix, and beginGradientFill then begins no fill.
    if (!v.IsObject()) return std::nullopt;
    Object* m = v.O;
    const auto num = [&](const char* name) { return rt.ToNumber(rt.Get(m, name)); };
    double a, b, c, d, tx, ty;  // gradient pixels to clip pixels
    // Example for a box: w = h = 1638.4, r = 0 and x = y = 0 give a = d = 1 and tx = ty = 819.2
    // pixels, which is 16384 twips.
    if (rt.ToString(rt.Get(m, "matrixType")) == "box") {
        const double w = num("w"), h = num("h"), r = num("r");
        a = std::cos(r) * w / 1638.4, b = std::sin(r) * w / 1638.4;
        c = -std::sin(r) * h / 1638.4, d = std::cos(r) * h / 1638.4;
        tx = num("x") + w / 2, ty = num("y") + h / 2;
    } else if (rt.Has(m, "tx")) {
        a = num("a"), b = num("b"), c = num("c"), d = num("d"), tx = num("tx"), ty = num("ty");
    } else {
        a = num("a") / 1638.4, b = num("b") / 1638.4, c = num("d") / 1638.4, d = num("e") / 1638.4;
        tx = num("g"), ty = num("h");
    }
    // Non-finite entries, or ones larger than 1e7 in size, reject the whole matrix. Only the
    // offset is scaled to twips, since a to d are ratios.
    for (double x : {a, b, c, d, tx, ty})
        if (!std::isfinite(x) || std::abs(x) > 1e7) return std::nullopt;
    return swf::Matrix{a, b, c, d, tx * 20, ty * 20};
}

// beginGradientFill(type, colors, alphas, ratios, matrix, spread,
// interpolation, focalPointRatio): lists of unequal length, or none at all,
// begin no fill.
Value BeginGradientFill(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    auto* pen = Pen(rt, c, keep);
    if (!pen) return Value{};
    const std::string type = rt.ToString(c.At(0));
    const auto matrix = GradientMatrix(rt, c.At(4));
    if ((type != "linear" && type != "radial") || !matrix || !c.At(1).IsObject() || !c.At(2).IsObject() ||
        !c.At(3).IsObject())
        return Value{};
    Object *colors = c.At(1).O, *alphas = c.At(2).O, *ratios = c.At(3).O;
    const double n = rt.ToNumber(rt.Get(colors, "length"));
    // The negated test also rejects a NaN length, and all three lists must report the same length.
    if (!(n >= 1) || n != rt.ToNumber(rt.Get(alphas, "length")) || n != rt.ToNumber(rt.Get(ratios, "length")))
        return Value{};
    swf::FillStyle fill;
    fill.Matrix = *matrix;
    // Past fifteen stops the player keeps the first fifteen.
    for (int i = 0; i < std::min(n, 15.0); ++i) {
        const std::string k = std::to_string(i);
        const double ratio = rt.ToNumber(rt.Get(ratios, k));
        // Ratios are clamped to 0–255, and a non-finite ratio becomes 0. Each stop's alpha comes
        // from the same index in alphas.
        fill.Gradient.Stops.push_back({static_cast<uint8_t>(std::isfinite(ratio) ? std::clamp(ratio, 0.0, 255.0) : 0),
                                       Colour(rt, rt.Get(colors, k), rt.Get(alphas, k))});
    }
    const std::string spread = rt.ToString(c.At(5));
    // Anything other than reflect or repeat, including an absent argument, pads.
    fill.Gradient.Spread = spread == "reflect" ? swf::SpreadMode::Reflect
                           : spread == "repeat" ? swf::SpreadMode::Repeat
                                                : swf::SpreadMode::Pad;
    if (rt.ToString(c.At(6)) == "linearRGB") fill.Gradient.Interpolation = swf::InterpolationMode::LinearRgb;
    const double focal = rt.ToNumber(c.At(7));
    fill.Kind = type == "linear" ? swf::FillKind::Linear : swf::FillKind::Radial;
    // A non-zero focal ratio makes a radial fill focal, clamped to -1..1; linear fills ignore it.
    if (fill.Kind == swf::FillKind::Radial && std::isfinite(focal) && focal != 0) {
        fill.Kind = swf::FillKind::Focal;
        fill.Gradient.Focal = std::clamp(focal, -1.0, 1.0);
    }
    rt.Objects().Reserve(sizeof(swf::FillStyle));
    pen->BeginFill(fill);
    return Value{};
}

Value EndFill(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    if (auto* pen = Pen(rt, c, keep)) pen->EndFill();
    return Value{};
}

Value MoveTo(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    // Moving the pen adds no edge, so nothing is charged to the heap.
    if (auto* pen = Pen(rt, c, keep)) pen->MoveTo(Twips(rt, c.At(0)), Twips(rt, c.At(1)));
    return Value{};
}

// Each edge drawn is charged to the script heap, which measures drawings
// through their clips' faces.
Value LineTo(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    if (auto* pen = Pen(rt, c, keep)) {
        rt.Objects().Reserve(sizeof(swf::Edge));
        pen->LineTo(Twips(rt, c.At(0)), Twips(rt, c.At(1)));
    }
    return Value{};
}

Value CurveTo(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    if (auto* pen = Pen(rt, c, keep)) {
        rt.Objects().Reserve(sizeof(swf::Edge));
        // A curve is charged as one edge, like a straight line.
        pen->CurveTo(Twips(rt, c.At(0)), Twips(rt, c.At(1)), Twips(rt, c.At(2)), Twips(rt, c.At(3)));
    }
    return Value{};
}

// setMask(clip or its path): this shows only through that clip's shapes,
// which are no longer drawn themselves; null (or nothing found) unmasks.
Value SetMask(Runtime& rt, CallArgs& c) {
    auto self = Self(rt, c);
    if (!self) return Value{};
    // Both links are weak and are reached through lock. The old mask is released before the new
    // one is looked for, so a failed lookup leaves this clip unmasked.
    if (auto old = self->MaskedBy.lock()) old->Masking.reset();
    self->MaskedBy.reset();
    std::shared_ptr<movie::DisplayObject> mask = rt.DisplayOf(c.At(0));
    if (!mask && c.At(0).IsString()) mask = rt.ResolveTarget(c.At(0).S, *self);
    if (mask && mask != self) {
        // A clip masks only one other, so whatever it masked before loses its mask. A clip asked
        // to mask itself is ignored.
        if (auto before = mask->Masking.lock()) before->MaskedBy.reset();
        mask->Masking = self;
        self->MaskedBy = mask;
    }
    rt.GetMovie().MarkDirty();
    // Returns true whether or not a mask was found.
    return Value::Bool(true);
}

Value BytesTotal(Runtime& rt, CallArgs&) {
    // Reports the whole file's size, so getBytesLoaded equals getBytesTotal from the start.
    return Value::Num(static_cast<double>(rt.GetMovie().Definition().File().Bytes.size()));
}

Value Nothing(Runtime&, CallArgs&) { return Value{}; }

// loadVariables(url, method): the variables come on a later frame, from a
// file beside the movie; nothing is sent.
Value LoadVariables(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    movie::Clip* clip = SelfClip(rt, c, keep);
    // A removed clip or an absent url queues nothing. The method argument is never read.
    if (clip && !clip->Removed && !c.At(0).IsUndefined())
        rt.QueueLoad(rt.Face(*clip), rt.ToString(c.At(0)), Runtime::LoadKind::ClipVariables);
    return Value{};
}

// startDrag(lock, left, top, right, bottom): bounds only when all four are given.
Value StartDrag(Runtime& rt, CallArgs& c) {
    auto self = Self(rt, c);
    if (!self) return Value{};
    std::optional<movie::InputRouter::Bounds> bounds;
    // Pixel bounds become twips; with fewer than five arguments the drag is unbounded.
    if (c.Count() >= 5)
        bounds = movie::InputRouter::Bounds{rt.ToNumber(c.At(1)) * 20, rt.ToNumber(c.At(2)) * 20,
                                            rt.ToNumber(c.At(3)) * 20, rt.ToNumber(c.At(4)) * 20};
    rt.GetMovie().Input().StartDrag(self, rt.ToBool(c.At(0)), bounds);
    return Value{};
}

// Needs no clip: whatever drag is active stops, whichever clip this is called on.
Value StopDrag(Runtime& rt, CallArgs&) {
    rt.GetMovie().Input().StopDrag();
    return Value{};
}

}  // namespace

void InstallMovieClip(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    // Stored before the class is defined; DuplicateMovieClip compares against it to tell class
    // prototypes apart.
    rt.Protos.MovieClip = proto;
    // Calling MovieClip does nothing, and new MovieClip gives a plain object, not a clip on the
    // stage.
    DefineClass(rt, "MovieClip", Nothing, [](Runtime& r, CallArgs&) { return Value::Obj(r.NewObject()); }, proto);
    rt.Method(proto, "play", Play);
    rt.Method(proto, "stop", Stop);
    rt.Method(proto, "gotoAndPlay", GotoAndPlay);
    rt.Method(proto, "gotoAndStop", GotoAndStop);
    rt.Method(proto, "nextFrame", NextFrame);
    rt.Method(proto, "prevFrame", PrevFrame);
    rt.Method(proto, "attachMovie", AttachMovie);
    rt.Method(proto, "createEmptyMovieClip", CreateEmptyMovieClip);
    rt.Method(proto, "duplicateMovieClip", DuplicateMovieClip);
    rt.Method(proto, "removeMovieClip", RemoveMovieClip);
    rt.Method(proto, "getDepth", GetDepth);
    rt.Method(proto, "getNextHighestDepth", GetNextHighestDepth);
    rt.Method(proto, "getInstanceAtDepth", GetInstanceAtDepth);
    rt.Method(proto, "swapDepths", SwapDepths);
    rt.Method(proto, "getBounds", GetBounds);
    // getRect shares getBounds, just as getBytesLoaded shares getBytesTotal below.
    rt.Method(proto, "getRect", GetBounds);
    rt.Method(proto, "localToGlobal", LocalToGlobal);
    rt.Method(proto, "globalToLocal", GlobalToLocal);
    rt.Method(proto, "hitTest", HitTest);
    rt.Method(proto, "setMask", SetMask);
    rt.Method(proto, "loadVariables", LoadVariables);
    rt.Method(proto, "getBytesLoaded", BytesTotal);
    rt.Method(proto, "getBytesTotal", BytesTotal);
    rt.Method(proto, "clear", Clear);
    rt.Method(proto, "lineStyle", LineStyle);
    rt.Method(proto, "beginFill", BeginFill);
    rt.Method(proto, "beginGradientFill", BeginGradientFill);
    rt.Method(proto, "endFill", EndFill);
    rt.Method(proto, "moveTo", MoveTo);
    rt.Method(proto, "lineTo", LineTo);
    rt.Method(proto, "curveTo", CurveTo);
    rt.Method(proto, "startDrag", StartDrag);
    rt.Method(proto, "stopDrag", StopDrag);
}

}  // namespace qb::script
