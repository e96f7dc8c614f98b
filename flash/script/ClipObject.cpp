/*
 * Connects script objects to display objects. It reads and writes the numbered display properties
 * (_x, _alpha, _width and so on) on an object's matrix, colour transform and flags. It resolves
 * _root, _parent, field and picture properties and child instance names through a ClipObject that
 * holds only a weak reference to its target. Width, height and bounds come from walking shapes,
 * edit text and script drawings down the child tree. Successful writes mark the object scripted
 * and the movie dirty. GotoFrame turns a number, a label or "target:label" into a frame jump.
 */
#include "flash/script/ClipObject.h"

#include "flash/movie/Clip.h"
#include "flash/movie/Drawing.h"
#include "flash/movie/EditField.h"
#include "flash/movie/HitTest.h"
#include "flash/movie/Movie.h"
#include "flash/script/PictureProperties.h"
#include "flash/script/Runtime.h"
#include "flash/script/TextFieldProperties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace qb::script {

namespace {

// The position in this list is the property index used by the switches below: 0 is _x, 8 _width, 9
// _height, 10 _rotation, 11 _target, 17 _focusrect, 20 _xmouse and 21 _ymouse.
const char* const kDisplayProperties[] = {
    "_x",        "_y",        "_xscale", "_yscale",       "_currentframe", "_totalframes", "_alpha",      "_visible",
    "_width",    "_height",   "_rotation", "_target",     "_framesloaded", "_name",        "_droptarget", "_url",
    "_highquality", "_focusrect", "_soundbuftime", "_quality", "_xmouse", "_ymouse"};

// Only `a` is lowercased, so `b` must already be lower case. Both strings must end together, so
// "_x" does not match "_xscale".
bool SameNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return i == a.size() && !b[i];
}

// From version 7 on, the path names must match exactly; before that, any case matches.
bool Same(Runtime& rt, const std::string& a, const char* b) {
    return rt.Version() >= 7 ? a == b : SameNoCase(a, b);
}

void Grow(Box& b, double x, double y) {
    // The first point makes a zero-sized box, and Empty stays false from then on.
    if (b.Empty) {
        b = {x, y, x, y, false};
        return;
    }
    b.XMin = std::min(b.XMin, x), b.XMax = std::max(b.XMax, x);
    b.YMin = std::min(b.YMin, y), b.YMax = std::max(b.YMax, y);
}

// All four corners are taken after the matrix, so the box of a rotated rectangle covers its turned
// outline.
void AddRect(Box& out, const swf::Rect& r, const swf::Matrix& m) {
    const double xs[2] = {static_cast<double>(r.XMin), static_cast<double>(r.XMax)};
    const double ys[2] = {static_cast<double>(r.YMin), static_cast<double>(r.YMax)};
    for (double x : xs)
        for (double y : ys) {
            double ox, oy;
            m.Apply(x, y, ox, oy);
            Grow(out, ox, oy);
        }
}

// Gathers a shape's or edit text's bounds, any non-empty script drawing, and each child's bounds
// with the child's matrix composed onto the parent's. The descent stops past 64 levels.
void Collect(const movie::DisplayObject& d, const swf::Matrix& m, Box& out, int nesting) {
    if (nesting > 64) return;
    if (const movie::Character* c = d.Char) {
        if (c->Shape) AddRect(out, c->Shape->Bounds, m);
        else if (c->EditText) AddRect(out, c->EditText->Bounds, m);
    }
    if (d.Drawn && !d.Drawn->Shape().Edges.empty()) AddRect(out, d.Drawn->Shape().Bounds, m);
    if (const movie::Clip* clip = const_cast<movie::DisplayObject&>(d).AsClip())
        for (const auto& [depth, child] : clip->Children()) Collect(*child, m * child->Matrix, out, nesting + 1);
}

// A transform set by script is returned as stored. Otherwise each scale is the length of a matrix
// column, (A, B) or (C, D), times 100, and rotation is the angle of (A, B). A mirrored matrix
// shows as a negative y scale: A = -1, D = 1 gives x scale 100, y scale -100 and rotation 180.
movie::DisplayObject::ScriptTransform TransformOf(const movie::DisplayObject& d) {
    if (d.Transform) return *d.Transform;
    const swf::Matrix& m = d.Matrix;
    movie::DisplayObject::ScriptTransform t;
    t.XScale = std::hypot(m.A, m.B) * 100;
    t.YScale = std::hypot(m.C, m.D) * 100;
    if (m.Determinant() < 0) t.YScale = -t.YScale;
    t.Rotation = std::atan2(m.B, m.A) * 180 / std::numbers::pi;
    return t;
}

// Rebuilds the matrix from scale and rotation, keeping its skew.
void ApplyTransform(movie::DisplayObject& d, const movie::DisplayObject::ScriptTransform& t) {
    swf::Matrix& m = d.Matrix;
    // rx and ry are the angles of the two axes, and their difference is the skew that survives the
    // rebuild. A mirrored matrix adds half a turn to ry so the flip is not taken as skew. A
    // zero-length axis has no angle, so the skew is then 0.
    const double rx = std::atan2(m.B, m.A);
    double ry = std::atan2(-m.C, m.D);
    if (m.Determinant() < 0) ry += std::numbers::pi;
    const double skew = (std::hypot(m.A, m.B) == 0 || std::hypot(m.C, m.D) == 0) ? 0 : ry - rx;
    const double r = t.Rotation * std::numbers::pi / 180;
    const double xs = t.XScale / 100, ys = t.YScale / 100;
    m.A = xs * std::cos(r), m.B = xs * std::sin(r);
    m.C = -ys * std::sin(r + skew), m.D = ys * std::cos(r + skew);
    // Reads now return what the script set, rather than values recovered from the matrix. With a
    // zero scale those would lose the rotation, since atan2(0, 0) is 0.
    d.Transform = t;
}

// Infinity and NaN become 0, and everything else is clamped to ±1e9, so later twip arithmetic
// stays finite.
double Finite(double x) { return std::isfinite(x) ? std::clamp(x, -1e9, 1e9) : 0.0; }

// A field sits on whole twips, and its width and height are its frame's,
// not a scale. False for the properties it shares with every object.
bool SetFieldPlace(Runtime& rt, movie::EditField& field, int index, double n) {
    // Indices 0, 1, 8 and 9 are _x, _y, _width and _height; any other index goes on to the shared
    // handling.
    if (index != 0 && index != 1 && index != 8 && index != 9) return false;
    // A non-finite value is swallowed: true is returned and nothing changes.
    if (!std::isfinite(n)) return true;
    // Truncation goes toward zero: 10.07 pixels is 201.4 twips, stored as 201.
    const double twips = std::trunc(Finite(n) * 20.0);
    swf::Rect& b = field.Def().Bounds;
    switch (index) {
        case 0: field.Matrix.Tx = twips; break;
        case 1: field.Matrix.Ty = twips; break;
        // A negative width or height leaves the frame alone but still counts as handled and marks
        // the field.
        case 8: if (n >= 0) b.XMax = b.XMin + static_cast<int32_t>(twips); break;
        default: if (n >= 0) b.YMax = b.YMin + static_cast<int32_t>(twips); break;
    }
    field.Touch();
    field.Scripted = true;
    rt.GetMovie().MarkDirty();
    return true;
}

}  // namespace

Box LocalBounds(const movie::DisplayObject& d) {
    Box b;
    Collect(d, swf::Matrix{}, b, 0);
    return b;
}

ClipObject::~ClipObject() {
    // The back-pointer is cleared only while it still names this face, so a newer face is left in
    // place.
    if (auto d = Target.lock(); d && d->Face == this) d->Face = nullptr;
}

size_t ClipObject::Footprint() const {
    const auto d = Target.lock();
    return Object::Footprint() + (d && d->Drawn ? d->Drawn->Footprint() : 0);
}

std::shared_ptr<movie::DisplayObject> ClipObject::Live() const {
    auto d = Target.lock();
    // A removed object counts as gone even while something still holds a reference to it.
    return d && !d->Removed ? d : nullptr;
}

int DisplayPropertyIndex(const std::string& name) {
    if (name.empty() || name[0] != '_') return -1;
    for (int i = 0; i < static_cast<int>(std::size(kDisplayProperties)); ++i)
        if (SameNoCase(name, kDisplayProperties[i])) return i;
    return -1;
}

Value GetDisplayProperty(Runtime& rt, movie::DisplayObject& d, int index) {
    const swf::Matrix& m = d.Matrix;
    movie::Clip* clip = d.AsClip();
    switch (index) {
        case 0: return Value::Num(m.Tx / 20.0);
        case 1: return Value::Num(m.Ty / 20.0);
        case 2: return Value::Num(TransformOf(d).XScale);
        case 3: return Value::Num(TransformOf(d).YScale);
        case 4: return Value::Num(clip ? clip->CurrentFrame() : 1);
        case 5:
        case 12: return Value::Num(clip ? clip->FrameCount() : 1);
        // AMul is in 256ths, so 256 reads as _alpha 100 and 128 as 50.
        case 6: return Value::Num(d.Cx.AMul / 256.0 * 100.0);
        case 7: return Value::Bool(d.Visible);
        case 8:
        case 9: {
            Box b;
            // Measured with the object's own matrix, so scale and rotation are included. The size
            // is rounded to whole twips before it becomes pixels.
            Collect(d, m, b, 0);
            if (b.Empty) return Value::Num(0);
            const double twips = index == 8 ? b.XMax - b.XMin : b.YMax - b.YMin;
            return Value::Num(std::round(twips) / 20.0);
        }
        case 10: return Value::Num(TransformOf(d).Rotation);
        case 11: {
            // Slash syntax: "/" for the root, "/a/b" below it.
            std::string path;
            // The walk stops at the object with no parent, so the root's own name never appears:
            // clip b in clip a under the root gives "/a/b".
            for (const movie::DisplayObject* o = &d; o->Parent; o = o->Parent) path = "/" + o->Name + path;
            return Value::Str(path.empty() ? "/" : path);
        }
        case 13: return Value::Str(d.Name);
        case 14: return Value::Str(d.DropTarget);
        case 15: return Value::Str("file:///movie.swf");
        case 16: return Value::Num(1);
        case 17: return Value::Num(rt.GetMovie().Input().ShowFocus ? 1 : 0);
        case 18: return Value::Num(5);
        case 19: return Value::Str("HIGH");
        case 20:
        case 21: {
            // The pointer in the object's own space, to the twip.
            const movie::InputRouter& in = rt.GetMovie().Input();
            double x, y;
            // The pointer's stage position goes through the inverse of the object's stage matrix.
            // It is therefore relative to the object's own origin and rotation.
            movie::StageMatrix(d).Inverse().Apply(in.X(), in.Y(), x, y);
            return Value::Num(std::round(index == 20 ? x : y) / 20.0);
        }
        default: return Value{};
    }
}

void SetDisplayProperty(Runtime& rt, movie::DisplayObject& d, int index, const Value& v) {
    const double n = rt.ToNumber(v);
    swf::Matrix& m = d.Matrix;
    auto t = TransformOf(d);
    if (movie::EditField* field = d.AsField(); field && SetFieldPlace(rt, *field, index, n)) return;
    switch (index) {
        // A non-finite position is ignored but still marks the object scripted and the movie
        // dirty. The other numeric cases return before doing that.
        case 0: if (std::isfinite(n)) m.Tx = Finite(n) * 20.0; break;
        case 1: if (std::isfinite(n)) m.Ty = Finite(n) * 20.0; break;
        case 2: if (!std::isfinite(n)) return; t.XScale = Finite(n); ApplyTransform(d, t); break;
        case 3: if (!std::isfinite(n)) return; t.YScale = Finite(n); ApplyTransform(d, t); break;
        // This is the reverse of the read, with the fraction dropped: _alpha 50 gives 128, and 33
        // gives 84.
        case 6: if (!std::isfinite(n)) return; d.Cx.AMul = static_cast<int32_t>(Finite(n) * 2.56); break;
        case 7: d.Visible = rt.ToBool(v); break;
        case 17: rt.GetMovie().Input().ShowFocus = rt.ToBool(v); break;
        case 8:
        case 9: {
            if (!std::isfinite(n) || n < 0) return;
            Box b;
            // Scale multiplies the local size, taken without the object's matrix. An outline 2000
            // twips wide set to _width 50 gives 50 × 20 / 2000 × 100 = 50% x scale.
            Collect(d, swf::Matrix{}, b, 0);
            const double size = index == 8 ? b.XMax - b.XMin : b.YMax - b.YMin;
            // An object with nothing drawn, or no extent in that direction, cannot be sized and
            // keeps its scale.
            if (b.Empty || size <= 0) return;
            const double scale = Finite(n) * 20.0 / size * 100;
            if (index == 8) t.XScale = scale;
            else t.YScale = scale;
            ApplyTransform(d, t);
            break;
        }
        case 10: {
            if (!std::isfinite(n)) return;
            // fmod keeps the sign, so the result is brought into -180..180: 270 becomes -90 and
            // -200 becomes 160.
            double r = std::fmod(n, 360.0);
            if (r > 180) r -= 360;
            else if (r < -180) r += 360;
            t.Rotation = r;
            ApplyTransform(d, t);
            break;
        }
        case 13:
            d.Name = rt.ToString(v);
            if (d.Parent) d.Parent->NamesChanged();
            break;
        // Read-only and unknown indices change nothing and do not mark the movie dirty.
        default: return;
    }
    d.Scripted = true;
    rt.GetMovie().MarkDirty();
}

bool ClipObject::GetSpecial(Runtime& rt, const std::string& name, Value& out) {
    auto d = Live();
    // A removed or expired target answers nothing, so every name reads as not found.
    if (!d || name.empty()) return false;
    if (name[0] == '_') {
        // Path names are checked before fields, pictures and children of the same name. _global
        // only exists from version 6, and _level0 gives the same root as _root.
        if (Same(rt, name, "_root")) {
            out = rt.FaceValue(&rt.GetMovie().Root());
            return true;
        }
        if (Same(rt, name, "_parent")) {
            out = d->Parent ? rt.FaceValue(d->Parent) : Value{};
            return true;
        }
        if (Same(rt, name, "_global") && rt.Version() >= 6) {
            out = Value::Obj(rt.Global());
            return true;
        }
        if (Same(rt, name, "_level0")) {
            out = rt.FaceValue(&rt.GetMovie().Root());
            return true;
        }
    }
    // After the path names, the order is field properties, picture properties, a child by instance
    // name, then display properties. A child named like a display property therefore hides that
    // property.
    if (movie::EditField* field = d->AsField(); field && GetFieldProperty(rt, *field, name, out)) return true;
    if (d->AsClip() && GetPictureProperty(rt, *d, name, out)) return true;
    if (movie::Clip* clip = d->AsClip())
        if (auto child = clip->ChildNamed(name)) {
            out = rt.FaceValue(child.get());
            return true;
        }
    const int index = DisplayPropertyIndex(name);
    if (index < 0) return false;
    out = GetDisplayProperty(rt, *d, index);
    return true;
}

bool ClipObject::SetSpecial(Runtime& rt, const std::string& name, const Value& v) {
    // Liveness is checked again at each step. A known display property name is reported as handled
    // even when the target is gone, so the write is dropped.
    if (auto d = Live())
        if (movie::EditField* field = d->AsField(); field && SetFieldProperty(rt, *field, name, v)) return true;
    if (auto d = Live(); d && d->AsClip() && SetPictureProperty(rt, *d, name, v)) return true;
    const int index = DisplayPropertyIndex(name);
    if (index < 0) return false;
    if (auto d = Live()) SetDisplayProperty(rt, *d, index, v);
    return true;
}

bool ClipObject::HasSpecial(Runtime& rt, const std::string& name) {
    Value ignored;
    // HasSpecial answers yes exactly for the names GetSpecial can read.
    return GetSpecial(rt, name, ignored);
}

void ClipObject::SpecialKeys(std::vector<std::pair<uint64_t, std::string>>& out) {
    auto d = Live();
    movie::Clip* clip = d ? d->AsClip() : nullptr;
    if (!clip) return;
    for (const auto& [depth, child] : clip->Children())
        if (!child->Name.empty()) out.emplace_back(0, child->Name);
}

}  // namespace qb::script

namespace qb::script {

namespace {
// Frame numbers wrap as 32-bit integers, and what lands before the first
// frame is no frame at all; past the last is the last.
void GotoNumber(movie::Clip& clip, double n, bool play, int bias) {
    // The value goes through ToInt32 and unsigned arithmetic, so it wraps instead of overflowing.
    // Frame 1 with bias 0 is index 0, and frame 0 gives -1, which is ignored.
    const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(ToInt32(n)) - 1u + static_cast<uint32_t>(bias));
    if (index < 0) return;
    // An index past the end goes to the last frame: frame 12 of a 10-frame clip goes to frame 10.
    if (index >= clip.FrameCount()) clip.Goto(clip.FrameCount(), play, false);
    else clip.Goto(index + 1, play);
}
}  // namespace

void GotoFrame(Runtime& rt, movie::Clip& clip, const Value& frame, bool play, int bias) {
    if (frame.IsNumber()) {
        GotoNumber(clip, frame.N, play, bias);
        return;
    }
    // Anything else is a label, or a number written as text.
    std::string s = rt.ToString(frame);
    movie::Clip* where = &clip;
    std::shared_ptr<movie::DisplayObject> keep;
    // Only the last colon splits, so "a:b:c" targets "a:b" and names the frame "c".
    if (const size_t colon = s.rfind(':'); colon != std::string::npos) {
        // keep holds the resolved target alive while it is used. A target that is not a clip ends
        // the call.
        keep = rt.ResolveTarget(s.substr(0, colon), clip);
        where = keep ? keep->AsClip() : nullptr;
        s = s.substr(colon + 1);
    }
    if (!where) return;
    // A label found (a nonzero frame number) wins over reading the text as a number. With a bias,
    // a result below frame 1 is ignored.
    if (const int number = where->Timeline().FindLabel(s)) {
        if (number + bias >= 1) where->Goto(number + bias, play);
        return;
    }
    // Text names a frame only as a whole number ("4.5" names none).
    const double d = StringToNumber(s, rt.Version());
    if (std::isfinite(d) && d == std::trunc(d)) GotoNumber(*where, d, play, bias);
}

}  // namespace qb::script
