#include "flash/movie/InputRouter.h"

#include "flash/movie/Clip.h"
#include "flash/movie/HitTest.h"
#include "flash/movie/Movie.h"
#include "flash/script/Runtime.h"

#include <algorithm>
#include <cmath>

namespace qb::movie {
namespace {

constexpr int kMaxPickDepth = 64;

constexpr uint32_t kButtonEvents =
    EventPress | EventRelease | EventReleaseOutside | EventRollOver | EventRollOut | EventDragOver | EventDragOut;

const char* const kButtonMethods[] = {"onPress",   "onRelease", "onReleaseOutside", "onRollOver",
                                      "onRollOut", "onDragOver", "onDragOut"};

bool IsButton(const DisplayObject& obj) { return obj.Char && obj.Char->Kind == Character::Kind::Button; }

// A script's answer to a yes-or-no property it may have set (`enabled`,
// `useHandCursor`); true when it set nothing.
bool FlagOf(script::Runtime& rt, const DisplayObject& obj, const char* name) {
    if (!obj.Face) return true;
    script::Value v;
    if (!rt.Lookup(obj.Face, name, v) || v.IsUndefined()) return true;
    return rt.ToBool(v);
}

// The code a button's or clip's key press condition names: characters by
// their code, the keys that make none by the numbers the file format gives them.
int KeyPressCode(int virtualKey, uint32_t ch) {
    if (ch >= 32 && ch < 127 && virtualKey != 46) return static_cast<int>(ch);
    switch (virtualKey) {
        case 37: return 1;
        case 39: return 2;
        case 36: return 3;
        case 35: return 4;
        case 45: return 5;
        case 46: return 6;
        case 8: return 8;
        case 13: return 13;
        case 38: return 14;
        case 40: return 15;
        case 33: return 16;
        case 34: return 17;
        case 9: return 18;
        case 27: return 19;
        default: return 0;
    }
}


}  // namespace

void InputRouter::Tracked::Set(const std::shared_ptr<DisplayObject>& obj) {
    *this = Tracked{};
    if (!obj) return;
    obj_ = obj;
    if (obj->Parent) parent_ = obj->Parent->weak_from_this();
    depth_ = obj->Depth;
    id_ = obj->CharacterId;
}

std::shared_ptr<DisplayObject> InputRouter::Tracked::Get(ButtonDef::State state) const {
    auto obj = obj_.lock();
    if (obj && !obj->Removed) return obj;
    auto parent = parent_.lock();
    if (!parent || parent->Removed || !id_) return nullptr;
    Clip* clip = parent->AsClip();
    auto it = clip->Children().find(depth_);
    if (it == clip->Children().end() || it->second->CharacterId != id_ || it->second->Removed) return nullptr;
    obj_ = it->second;
    if (Clip* b = it->second->AsClip(); b && IsButton(*b)) b->ShowButtonState(state);
    return it->second;
}

bool InputRouter::Interactive(DisplayObject& obj) const {
    script::Runtime& rt = movie_.Scripts();
    if (IsButton(obj)) return FlagOf(rt, obj, "enabled");
    if (!obj.AsClip()) return false;
    bool handles = false;
    for (const ClipAction& a : obj.Actions)
        if (a.Events & kButtonEvents) handles = true;
    if (!handles && obj.Face) {
        for (const char* m : kButtonMethods) {
            script::Value v;
            if (rt.Lookup(obj.Face, m, v) && v.IsObject()) {
                handles = true;
                break;
            }
        }
    }
    return handles && FlagOf(rt, obj, "enabled");
}

std::shared_ptr<DisplayObject> InputRouter::PickIn(const std::shared_ptr<DisplayObject>& obj, bool anyClip,
                                                   const DisplayObject* except, int depth) const {
    if (depth > kMaxPickDepth || !obj->Visible || obj->Removed || obj.get() == except) return nullptr;
    const Movie& def = movie_;
    if (!anyClip && IsButton(*obj)) {
        // A button among a button's parts takes the pointer before it.
        if (Clip* b = obj->AsClip())
            for (auto it = b->Children().rbegin(); it != b->Children().rend(); ++it)
                if (auto found = PickIn(it->second, false, except, depth + 1)) return found;
        return Interactive(*obj) && HitsObject(def, *obj, x_, y_) ? obj : nullptr;
    }
    if (!anyClip && Interactive(*obj)) return HitsObject(def, *obj, x_, y_) ? obj : nullptr;
    Clip* clip = obj->AsClip();
    if (!clip || IsButton(*obj)) return nullptr;
    // Each child's mask, if it has one.
    std::vector<std::pair<std::shared_ptr<DisplayObject>, DisplayObject*>> children;
    DisplayObject* mask = nullptr;
    for (const auto& [d, child] : clip->Children()) {
        if (mask && d > mask->ClipDepth) mask = nullptr;
        if (child->ClipDepth > 0) {
            mask = child.get();
            continue;
        }
        children.emplace_back(child, mask);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto& [child, childMask] = *it;
        if (childMask && !HitsObject(def, *childMask, x_, y_)) continue;
        if (child->AsClip() && !IsButton(*child)) {
            if (auto found = PickIn(child, anyClip, except, depth + 1)) return found;
            continue;
        }
        if (!anyClip) {
            if (auto found = PickIn(child, anyClip, except, depth + 1)) return found;
        } else if (child.get() != except && HitsObject(def, *child, x_, y_)) {
            return obj;
        }
    }
    if (anyClip && obj->Drawn && HitsObject(def, *obj, x_, y_)) return obj;
    return nullptr;
}

std::shared_ptr<DisplayObject> InputRouter::Pick() const {
    return PickIn(movie_.Root().shared_from_this(), false, nullptr, 0);
}

std::shared_ptr<DisplayObject> InputRouter::PickClip(const DisplayObject* except) const {
    auto found = PickIn(movie_.Root().shared_from_this(), true, except, 0);
    return found.get() == &movie_.Root() ? nullptr : found;
}

bool InputRouter::HandCursor() const {
    auto over = hovered_.Get(shown_);
    if (!over || !Interactive(*over)) return false;
    return FlagOf(movie_.Scripts(), *over, "useHandCursor");
}

void InputRouter::StateEvent(const std::shared_ptr<DisplayObject>& target, uint16_t condition, uint32_t clipEvent,
                             const char* method, ButtonDef::State state, int sound) {
    if (!target || target->Removed) return;
    script::Runtime& rt = movie_.Scripts();
    if (IsButton(*target)) {
        const ButtonDef& button = *target->Char->Button;
        if (Clip* b = target->AsClip()) b->ShowButtonState(state);
        shown_ = state;
        if (sound >= 0 && button.Sounds[static_cast<size_t>(sound)].SoundId)
            movie_.PlaySound(button.Sounds[static_cast<size_t>(sound)].SoundId, button.Sounds[static_cast<size_t>(sound)].Info);
        // A button's scripts run in the timeline that holds it.
        if (Clip* parent = target->Parent)
            for (const ButtonDef::Action& a : button.Actions)
                if (a.Conditions & condition) rt.RunActions(*parent, a.Code);
    } else if (Clip* c = target->AsClip()) {
        // A clip acting as a button shows its frames labelled for the state.
        const char* label = state == ButtonDef::State::Up ? "_up" : state == ButtonDef::State::Over ? "_over" : "_down";
        if (const int frame = c->Timeline().FindLabel(label)) {
            c->Goto(frame, false);
            movie_.RunPendingScripts();
        }
        for (const ClipAction& a : target->Actions)
            if ((a.Events & clipEvent) && !target->Removed) rt.RunActions(*c, a.Code);
    }
    if (!target->Removed) rt.RunEvent(*target, method);
    movie_.RunPendingScripts();
}

void InputRouter::Broadcast(uint32_t clipEvent, const char* method, const char* broadcaster, const char* listenerMethod,
                            int wheel) {
    if (clipEvent || method)
        for (const auto& c : EventOrder(movie_.Root()))
            if (!c->Removed) movie_.RunClipEvent(*c, clipEvent, method);
    std::vector<script::Value> args;
    if (wheel) args.push_back(script::Value::Num(wheel));
    movie_.Scripts().NotifyListeners(broadcaster, listenerMethod, args);
    movie_.RunPendingScripts();
}

void InputRouter::UpdateHover() {
    auto over = Pick();
    auto hovered = hovered_.Get(shown_);
    auto pressed = pressed_.Get(shown_);
    if (pressed) {
        // While held, only the pressed one hears of the pointer.
        const bool was = hovered == pressed, is = over == pressed;
        hovered_.Set(over);
        if (was && !is)
            StateEvent(pressed, ButtonDef::OverDownToOutDown, EventDragOut, "onDragOut", ButtonDef::State::Over, -1);
        else if (!was && is)
            StateEvent(pressed, ButtonDef::OutDownToOverDown, EventDragOver, "onDragOver", ButtonDef::State::Down, -1);
        return;
    }
    pressed_.Reset();
    if (over == hovered) return;
    hovered_.Set(over);
    if (hovered) StateEvent(hovered, ButtonDef::OverUpToIdle, EventRollOut, "onRollOut", ButtonDef::State::Up, 0);
    if (over && !over->Removed)
        StateEvent(over, ButtonDef::IdleToOverUp, EventRollOver, "onRollOver", ButtonDef::State::Over, 1);
}

void InputRouter::AfterFrame() {
    if (!seen_) return;
    FollowDrag();
    UpdateHover();
}

void InputRouter::Move(double x, double y) {
    const bool moved = x != x_ || y != y_;
    x_ = x, y_ = y;
    seen_ = true;
    if (!moved) return;
    FollowDrag();
    Broadcast(EventMouseMove, "onMouseMove", "Mouse", "onMouseMove");
    UpdateHover();
}

void InputRouter::Down(double x, double y) {
    x_ = x, y_ = y;
    seen_ = true;
    // The left button is key 1 to Key.isDown and Key.isToggled.
    keys_[1] = true;
    toggled_.flip(1);
    Broadcast(EventMouseDown, "onMouseDown", "Mouse", "onMouseDown");
    UpdateHover();
    if (auto over = hovered_.Get(shown_)) {
        pressed_.Set(over);
        StateEvent(over, ButtonDef::OverUpToOverDown, EventPress, "onPress", ButtonDef::State::Down, 2);
    }
}

void InputRouter::Up(double x, double y) {
    x_ = x, y_ = y;
    seen_ = true;
    keys_[1] = false;
    Broadcast(EventMouseUp, "onMouseUp", "Mouse", "onMouseUp");
    auto pressed = pressed_.Get(shown_);
    pressed_.Reset();
    if (pressed) {
        if (Pick() == pressed) {
            hovered_.Set(pressed);
            StateEvent(pressed, ButtonDef::OverDownToOverUp, EventRelease, "onRelease", ButtonDef::State::Over, 3);
        } else {
            hovered_.Reset();
            StateEvent(pressed, ButtonDef::OutDownToIdle, EventReleaseOutside, "onReleaseOutside",
                       ButtonDef::State::Up, -1);
        }
    }
    UpdateHover();
}

void InputRouter::Wheel(int delta) { Broadcast(0, nullptr, "Mouse", "onMouseWheel", delta); }

void InputRouter::KeyDown(int virtualKey, uint32_t ch) {
    if (virtualKey >= 0 && virtualKey < 256) {
        keys_[virtualKey] = true;
        toggled_.flip(virtualKey);
    }
    lastKey_ = virtualKey;
    lastChar_ = ch;
    if (auto focus = Focus()) {
        movie_.Scripts().RunEvent(*focus, "onKeyDown");
        movie_.RunPendingScripts();
    }
    // onClipEvent(keyDown) reaches every clip; the method only the focus.
    Broadcast(EventKeyDown, nullptr, "Key", "onKeyDown");
    const bool taken = KeyPress(KeyPressCode(virtualKey, ch));
    if (virtualKey == 9) {
        MoveFocus(KeyIsDown(16));
    } else if (virtualKey == 32 && !taken) {
        // Space clicks what has the focus.
        if (auto focus = Focus(); focus && Interactive(*focus)) {
            StateEvent(focus, ButtonDef::OverUpToOverDown, EventPress, "onPress", ButtonDef::State::Down, 2);
            if (!focus->Removed)
                StateEvent(focus, ButtonDef::OverDownToOverUp, EventRelease, "onRelease", ButtonDef::State::Up, 3);
        }
    }
}

void InputRouter::KeyUp(int virtualKey, uint32_t ch) {
    if (virtualKey >= 0 && virtualKey < 256) keys_[virtualKey] = false;
    lastKey_ = virtualKey;
    lastChar_ = ch;
    if (auto focus = Focus()) {
        movie_.Scripts().RunEvent(*focus, "onKeyUp");
        movie_.RunPendingScripts();
    }
    Broadcast(EventKeyUp, nullptr, "Key", "onKeyUp");
}

std::shared_ptr<DisplayObject> InputRouter::Focus() const {
    auto f = focus_.lock();
    return f && !f->Removed ? f : nullptr;
}

void InputRouter::SetFocus(const std::shared_ptr<DisplayObject>& obj) {
    auto old = Focus();
    if (old == obj) return;
    focus_ = obj;
    script::Runtime& rt = movie_.Scripts();
    // No focus is null to scripts.
    const auto face = [&](DisplayObject* d) { return d ? rt.FaceValue(d) : script::Value::Null(); };
    if (old) rt.RunEvent(*old, "onKillFocus", {face(obj.get())});
    if (obj && !obj->Removed) rt.RunEvent(*obj, "onSetFocus", {face(old.get())});
    rt.NotifyListeners("Selection", "onSetFocus", {face(old.get()), face(obj.get())});
    movie_.RunPendingScripts();
}

void InputRouter::MoveFocus(bool back) {
    // Everything that takes clicks, in reading order of where it is on stage.
    struct Stop {
        double Y, X;
        std::shared_ptr<DisplayObject> Obj;
    };
    std::vector<Stop> stops;
    std::vector<std::shared_ptr<DisplayObject>> stack{movie_.Root().shared_from_this()};
    for (size_t visited = 0; !stack.empty() && visited < Movie::kMaxObjects; ++visited) {
        auto obj = stack.back();
        stack.pop_back();
        if (obj->Removed || !obj->Visible) continue;
        if (obj.get() != &movie_.Root() && Interactive(*obj)) {
            const swf::Matrix m = StageMatrix(*obj);
            stops.push_back({m.Ty, m.Tx, obj});
            continue;
        }
        if (Clip* c = obj->AsClip(); c && !IsButton(*obj))
            for (const auto& [depth, child] : c->Children()) stack.push_back(child);
    }
    if (stops.empty()) return;
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
    auto current = Focus();
    auto at = std::find_if(stops.begin(), stops.end(), [&](const Stop& s) { return s.Obj == current; });
    size_t next = 0;
    if (at == stops.end()) next = back ? stops.size() - 1 : 0;
    else {
        const size_t i = static_cast<size_t>(at - stops.begin());
        next = back ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
    }
    SetFocus(stops[next].Obj);
}

bool InputRouter::KeyPress(int code) {
    if (!code) return false;
    script::Runtime& rt = movie_.Scripts();
    // The first button or clip waiting for this key takes it: a parent
    // before what it holds, the topmost first.
    std::vector<std::shared_ptr<DisplayObject>> stack{movie_.Root().shared_from_this()};
    for (size_t visited = 0; !stack.empty() && visited < Movie::kMaxObjects; ++visited) {
        auto obj = stack.back();
        stack.pop_back();
        if (obj->Removed) continue;
        if (IsButton(*obj)) {
            if (FlagOf(rt, *obj, "enabled") && obj->Parent)
                for (const ButtonDef::Action& a : obj->Char->Button->Actions)
                    if (a.Key == code) {
                        rt.RunActions(*obj->Parent, a.Code);
                        movie_.RunPendingScripts();
                        return true;
                    }
        } else if (Clip* c = obj->AsClip()) {
            for (const ClipAction& a : obj->Actions)
                if ((a.Events & EventKeyPress) && a.Key == code) {
                    rt.RunActions(*c, a.Code);
                    movie_.RunPendingScripts();
                    return true;
                }
        }
        if (Clip* c = obj->AsClip())
            for (const auto& [depth, child] : c->Children()) stack.push_back(child);
    }
    return false;
}

void InputRouter::StartDrag(const std::shared_ptr<DisplayObject>& obj, bool lock, std::optional<Bounds> bounds) {
    if (!obj || obj->Removed) return;
    // Bounds that are not numbers bound nothing.
    if (bounds && !(std::isfinite(bounds->Left) && std::isfinite(bounds->Top) && std::isfinite(bounds->Right) &&
                    std::isfinite(bounds->Bottom)))
        bounds.reset();
    drag_ = Drag{obj, 0, 0, bounds};
    if (!lock && obj->Parent) {
        double px, py;
        StageMatrix(*obj->Parent).Inverse().Apply(x_, y_, px, py);
        drag_.OffsetX = obj->Matrix.Tx - px;
        drag_.OffsetY = obj->Matrix.Ty - py;
    }
    FollowDrag();
}

void InputRouter::StopDrag() {
    auto obj = drag_.Object.lock();
    drag_ = Drag{};
    if (!obj || obj->Removed) return;
    // Where it was dropped, as a slash path.
    auto target = PickClip(obj.get());
    std::string path;
    if (target) {
        path = target->Path();
        const size_t dot = path.find('.');
        path = dot == std::string::npos ? "" : path.substr(dot);
        std::replace(path.begin(), path.end(), '.', '/');
    }
    obj->DropTarget = path;
}

void InputRouter::FollowDrag() {
    auto obj = drag_.Object.lock();
    if (!obj || obj->Removed || !obj->Parent) return;
    double px, py;
    StageMatrix(*obj->Parent).Inverse().Apply(x_, y_, px, py);
    px += drag_.OffsetX;
    py += drag_.OffsetY;
    if (const auto& b = drag_.Limits) {
        px = std::clamp(px, std::min(b->Left, b->Right), std::max(b->Left, b->Right));
        py = std::clamp(py, std::min(b->Top, b->Bottom), std::max(b->Top, b->Bottom));
    }
    if (px == obj->Matrix.Tx && py == obj->Matrix.Ty) return;
    obj->Matrix.Tx = px;
    obj->Matrix.Ty = py;
    obj->Scripted = true;
    movie_.MarkDirty();
}

}  // namespace qb::movie
