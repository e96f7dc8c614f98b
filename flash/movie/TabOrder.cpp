// Where Tab takes the focus: InputRouter's tab order.
#include "flash/movie/Clip.h"
#include "flash/movie/EditField.h"
#include "flash/movie/HitTest.h"
#include "flash/movie/InputRouter.h"
#include "flash/movie/Movie.h"
#include "flash/script/ClipObject.h"
#include "flash/script/Runtime.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qb::movie {
namespace {

// A script's setting on an object, if it made one.
std::optional<script::Value> Setting(script::Runtime& rt, const DisplayObject& obj, const char* name) {
    script::Value v;
    if (!obj.Face || !rt.Lookup(obj.Face, name, v) || v.IsUndefined()) return std::nullopt;
    return v;
}

// Reading order: down the stage, leaning so that what sits a little
// higher but further right still comes after.
int64_t ReadingKey(const DisplayObject& obj) {
    const script::Box b = script::LocalBounds(obj);
    double x = 0, y = 0;
    const swf::Matrix m = StageMatrix(obj);
    if (b.Empty) {
        x = m.Tx, y = m.Ty;
    } else {
        double xs[4], ys[4];
        m.Apply(b.XMin, b.YMin, xs[0], ys[0]);
        m.Apply(b.XMax, b.YMin, xs[1], ys[1]);
        m.Apply(b.XMin, b.YMax, xs[2], ys[2]);
        m.Apply(b.XMax, b.YMax, xs[3], ys[3]);
        x = *std::min_element(xs, xs + 4), y = *std::min_element(ys, ys + 4);
    }
    const auto clamp = [](double v) { return static_cast<int64_t>(std::clamp(std::round(v), -1e12, 1e12)); };
    return clamp(y) * 6 + clamp(x);
}

// Whether a clip has a button's handler; one set even to undefined counts.
bool NamesButtonHandler(script::Runtime& rt, const DisplayObject& obj) {
    if (!obj.Face) return false;
    for (const char* m : {"onPress", "onRelease", "onReleaseOutside", "onRollOver", "onRollOut", "onDragOver", "onDragOut"}) {
        script::Value v;
        if (rt.Lookup(obj.Face, m, v)) return true;
    }
    return false;
}

}  // namespace

bool InputRouter::TabStop(DisplayObject& obj) const {
    script::Runtime& rt = movie_.Scripts();
    const std::optional<script::Value> enabled = Setting(rt, obj, "tabEnabled");
    if (enabled && !rt.ToBool(*enabled)) return false;
    // A field a user cannot type into is never a stop.
    if (EditField* f = obj.AsField()) return !f->Def().ReadOnly;
    if (obj.Char && obj.Char->Kind == Character::Kind::Button) return Interactive(obj);
    if (!obj.AsClip()) return false;
    // A clip is one when told so, when it acts as a button, or when it
    // has a place in a custom order.
    return enabled || Interactive(obj) || NamesButtonHandler(rt, obj) || Setting(rt, obj, "tabIndex").has_value();
}

std::vector<std::shared_ptr<DisplayObject>> InputRouter::TabOrder() const {
    script::Runtime& rt = movie_.Scripts();
    std::vector<std::shared_ptr<DisplayObject>> stops;
    // Depth first, each clip before what it holds, the lowest depth first.
    std::vector<std::shared_ptr<DisplayObject>> stack{movie_.Root().shared_from_this()};
    for (size_t visited = 0; !stack.empty() && visited < Movie::kMaxObjects; ++visited) {
        auto obj = stack.back();
        stack.pop_back();
        if (obj->Removed || !obj->Visible) continue;
        if (obj.get() != &movie_.Root() && TabStop(*obj)) stops.push_back(obj);
        Clip* c = obj->AsClip();
        if (!c || (obj->Char && obj->Char->Kind == Character::Kind::Button)) continue;
        if (const auto children = Setting(rt, *obj, "tabChildren"); children && !rt.ToBool(*children)) continue;
        for (auto it = c->Children().rbegin(); it != c->Children().rend(); ++it) stack.push_back(it->second);
    }
    std::vector<std::pair<int64_t, std::shared_ptr<DisplayObject>>> keyed;
    const bool byIndex = std::any_of(stops.begin(), stops.end(),
                                     [&](const auto& s) { return Setting(rt, *s, "tabIndex").has_value(); });
    for (const auto& s : stops) {
        if (!byIndex) {
            keyed.emplace_back(ReadingKey(*s), s);
        } else if (const auto index = Setting(rt, *s, "tabIndex")) {
            // Only the stops given an index take part, as 32-bit numbers.
            keyed.emplace_back(script::ToInt32(rt.ToNumber(*index)), s);
        }
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Two stops at one place in reading order: only the first is visited.
    if (!byIndex)
        keyed.erase(std::unique(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                    keyed.end());
    std::vector<std::shared_ptr<DisplayObject>> order;
    for (auto& [key, s] : keyed) order.push_back(std::move(s));
    return order;
}

void InputRouter::MoveFocus(bool back) {
    const auto order = TabOrder();
    if (order.empty()) return;
    const auto current = Focus();
    const auto at = std::find(order.begin(), order.end(), current);
    size_t next = back ? order.size() - 1 : 0;
    if (at != order.end()) {
        const size_t i = static_cast<size_t>(at - order.begin());
        if (back ? i > 0 : i + 1 < order.size()) next = back ? i - 1 : i + 1;
    }
    SetFocus(order[next]);
    // An input field reached by Tab has all its text selected.
    if (EditField* f = order[next]->AsField(); f && !f->Def().ReadOnly) {
        f->SelBegin = 0, f->SelEnd = f->Rich().Chars.size(), f->CaretAtBegin = false;
        f->Touch();
    }
}

}  // namespace qb::movie
