/*
 * Turns pointer, key, text and input-method events into button states, clip events, script
 * callbacks, focus changes, field edits and drags. A pointer event stores the position in x_ and
 * y_ and broadcasts to every clip and the Mouse listeners. It then re-picks the topmost
 * interactive object and fires roll, press, drag and release transitions through StateEvent.
 * hovered_ and pressed_ hold objects weakly and can adopt a replacement placed at the same depth.
 * Keys update keys_ and toggled_, reach the focus and the Key listeners, and may fire key-press
 * actions, while typed text goes to the focused field through FieldEditor and Edited. Scripts may
 * remove objects during any call, so steps recheck Removed and call RunPendingScripts after
 * running code.
 */
#include "flash/movie/InputRouter.h"

#include "flash/movie/Clip.h"
#include "flash/movie/EditField.h"
#include "flash/movie/FieldText.h"
#include "flash/movie/HitTest.h"
#include "flash/movie/Movie.h"
#include "flash/script/Runtime.h"
#include "flash/script/TextFieldProperties.h"

#include <algorithm>
#include <cmath>

namespace qb::movie {
namespace {

// Recursion limit for PickIn and PickField.
constexpr int kMaxPickDepth = 64;

// Clip events that make a clip act as a button.
constexpr uint32_t kButtonEvents =
    EventPress | EventRelease | EventReleaseOutside | EventRollOver | EventRollOut | EventDragOver | EventDragOut;

// Methods whose presence as object properties makes a clip interactive, matching kButtonEvents one
// for one.
const char* const kButtonMethods[] = {"onPress",   "onRelease", "onReleaseOutside", "onRollOver",
                                      "onRollOut", "onDragOver", "onDragOut"};

bool IsButton(const DisplayObject& obj) { return obj.Char && obj.Char->Kind == Character::Kind::Button; }

// A script's answer to a yes-or-no property it may have set (`enabled`,
// `useHandCursor`); true when it set nothing.
bool FlagOf(script::Runtime& rt, const DisplayObject& obj, const char* name) {
    // No script object, or a property missing or undefined, counts as true; otherwise the script
    // value's truth decides, so enabled = 0 disables.
    if (!obj.Face) return true;
    script::Value v;
    if (!rt.Lookup(obj.Face, name, v) || v.IsUndefined()) return true;
    return rt.ToBool(v);
}

// The code a button's or clip's key press condition names: characters by
// their code, the keys that make none by the numbers the file format gives them.
int KeyPressCode(int virtualKey, uint32_t ch) {
    // Printable ASCII maps to itself unless the virtual key is 46, which always gives 6. For
    // example, 'a' gives 97, virtual key 37 with no character gives 1, and an unlisted key gives
    // 0, which KeyPress ignores.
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

// Resets first, so a null object clears the record. It also remembers the parent, depth and
// character id so Get can find whatever replaced the object at that place.
void InputRouter::Tracked::Set(const std::shared_ptr<DisplayObject>& obj) {
    *this = Tracked{};
    if (!obj) return;
    obj_ = obj;
    if (obj->Parent) parent_ = obj->Parent->weak_from_this();
    depth_ = obj->Depth;
    id_ = obj->CharacterId;
}

// Returns the object if it is still live. Otherwise it takes the parent's child at the saved
// depth, but only one with the same character id, and adopts it. A button adopted this way is
// shown in `state` to match. Returns null when the parent is gone or no id was saved.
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

// Buttons depend only on `enabled`. A clip needs a button-like clip event, or one of
// kButtonMethods set to an object, and `enabled` not false; anything else, fields included, is
// never interactive.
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

// Walks children topmost first. With anyClip false, it returns the first interactive clip or
// button met whose shape is hit, and does not look for others inside it. With anyClip true, it
// ignores interactivity and returns the clip holding the first hit non-clip child, or a clip whose
// own drawing is hit. `except` and everything in it are skipped.
std::shared_ptr<DisplayObject> InputRouter::PickIn(const std::shared_ptr<DisplayObject>& obj, bool anyClip,
                                                   const DisplayObject* except, int depth) const {
    if (depth > kMaxPickDepth || !obj->Visible || obj->Removed || obj.get() == except) return nullptr;
    const Movie& movie = movie_;
    if (!anyClip && IsButton(*obj)) {
        // A button among a button's parts takes the pointer before it.
        if (Clip* b = obj->AsClip())
            for (auto it = b->Children().rbegin(); it != b->Children().rend(); ++it)
                if (auto found = PickIn(it->second, false, except, depth + 1)) return found;
        return Interactive(*obj) && HitsObject(movie, *obj, x_, y_) ? obj : nullptr;
    }
    // An interactive clip is tested as a whole; interactive clips inside it are never picked apart
    // from it.
    if (!anyClip && Interactive(*obj)) return HitsObject(movie, *obj, x_, y_) ? obj : nullptr;
    Clip* clip = obj->AsClip();
    // Non-clips end here, and so do buttons when anyClip is true.
    if (!clip || IsButton(*obj)) return nullptr;
    // Each child's mask, if it has one.
    std::vector<std::pair<std::shared_ptr<DisplayObject>, DisplayObject*>> children;
    DisplayObject* mask = nullptr;
    // Pairs each child with the mask covering it: a mask at depth 3 with ClipDepth 6 covers depths
    // 4 to 6, and depth 7 has none until another mask appears. Masks are never candidates
    // themselves.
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
        // A child whose mask misses the pointer cannot be hit.
        if (childMask && !HitsObject(movie, *childMask, x_, y_)) continue;
        if (child->AsClip() && !IsButton(*child)) {
            if (auto found = PickIn(child, anyClip, except, depth + 1)) return found;
            continue;
        }
        if (!anyClip) {
            if (auto found = PickIn(child, anyClip, except, depth + 1)) return found;
        } else if (child.get() != except && HitsObject(movie, *child, x_, y_)) {
            return obj;
        }
    }
    // The clip's own drawing is tried only after every child has missed.
    if (anyClip && obj->Drawn && HitsObject(movie, *obj, x_, y_)) return obj;
    return nullptr;
}

std::shared_ptr<DisplayObject> InputRouter::Pick() const {
    // Starts at the root, which is itself returned when it is interactive and hit.
    return PickIn(movie_.Root().shared_from_this(), false, nullptr, 0);
}

std::shared_ptr<DisplayObject> InputRouter::PickClip(const DisplayObject* except) const {
    auto found = PickIn(movie_.Root().shared_from_this(), true, except, 0);
    // The root is never a drop target, so finding only the root gives null.
    return found.get() == &movie_.Root() ? nullptr : found;
}

// True only over an interactive object whose useHandCursor is not false.
bool InputRouter::HandCursor() const {
    auto over = hovered_.Get(shown_);
    if (!over || !Interactive(*over)) return false;
    return FlagOf(movie_.Scripts(), *over, "useHandCursor");
}

// Runs one state transition. A button shows `state`, plays sound slot `sound` when that slot has a
// sound id (-1 plays none), and runs each action whose condition bits include `condition` in its
// parent timeline. A clip jumps to the frame labelled _up, _over or _down and runs its actions
// that match `clipEvent`. The script method `method` runs last, and pending scripts are flushed.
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
        // A result of 0 means no such label, and the clip stays on its frame.
        if (const int frame = c->Timeline().FindLabel(label)) {
            c->Goto(frame, false);
            // Frame scripts from the jump run before the clip's event actions.
            movie_.RunPendingScripts();
        }
        // Removed is checked before each action, since an earlier action may remove the target.
        for (const ClipAction& a : target->Actions)
            if ((a.Events & clipEvent) && !target->Removed) rt.RunActions(*c, a.Code);
    }
    if (!target->Removed) rt.RunEvent(*target, method);
    movie_.RunPendingScripts();
}

// Sends the clip event and method to every live object in EventOrder, then calls `listenerMethod`
// on `broadcaster`'s listeners. A nonzero `wheel` is the only argument; Wheel passes no event or
// method, so only listeners hear it.
void InputRouter::Broadcast(uint32_t clipEvent, const char* method, const char* broadcaster, const char* listenerMethod,
                            int wheel) {
    if (clipEvent || method)
        for (const auto& c : EventOrder(movie_.Root()))
            // A button hears of the mouse and keys only through its own
            // conditions.
            if (!c->Removed) movie_.RunClipEvent(*c, clipEvent, IsButton(*c) ? nullptr : method);
    std::vector<script::Value> args;
    if (wheel) args.push_back(script::Value::Num(wheel));
    movie_.Scripts().NotifyListeners(broadcaster, listenerMethod, args);
    movie_.RunPendingScripts();
}

// While a press is held, hover changes only turn into drag-out and drag-over on the pressed
// object. Otherwise the stale press is cleared, and a change of picked object rolls the old one
// out (sound 0) before rolling the new one over (sound 1).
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
    // The same object under the pointer fires nothing.
    if (over == hovered) return;
    hovered_.Set(over);
    if (hovered) StateEvent(hovered, ButtonDef::OverUpToIdle, EventRollOut, "onRollOut", ButtonDef::State::Up, 0);
    if (over && !over->Removed)
        StateEvent(over, ButtonDef::IdleToOverUp, EventRollOver, "onRollOver", ButtonDef::State::Over, 1);
}

void InputRouter::AfterFrame() {
    // Nothing until the pointer has been seen once; after that, a frame that moves objects under a
    // still pointer gets drag and hover re-evaluated.
    if (!seen_) return;
    FollowDrag();
    UpdateHover();
}

void InputRouter::Move(double x, double y) {
    const bool moved = x != x_ || y != y_;
    x_ = x, y_ = y;
    seen_ = true;
    // Once the pointer moves, the keyboard no longer works the object with
    // the focus, until the focus is set again.
    keysToFocus_ = false;
    // A move to where the pointer already is still tells the movie.
    if (moved) FollowDrag();
    if (moved) ExtendSelection();
    // Broadcast even when the position is unchanged, but hover and drag are re-evaluated only on a
    // real move.
    Broadcast(EventMouseMove, "onMouseMove", "Mouse", "onMouseMove");
    if (moved) UpdateHover();
}

void InputRouter::Down(double x, double y) {
    x_ = x, y_ = y;
    seen_ = true;
    // The left button is key 1 to Key.isDown and Key.isToggled.
    keys_[1] = true;
    // toggled_ flips on every press, as for keyboard keys.
    toggled_.flip(1);
    Broadcast(EventMouseDown, "onMouseDown", "Mouse", "onMouseDown");
    UpdateHover();
    // A press on an interactive object wins over any field under it.
    if (auto over = hovered_.Get(shown_)) {
        pressed_.Set(over);
        StateEvent(over, ButtonDef::OverUpToOverDown, EventPress, "onPress", ButtonDef::State::Down, 2);
        return;
    }
    // A click on a field gives it the focus with the caret where it fell;
    // a click anywhere else takes the focus from the field that had it.
    auto picked = PickField(movie_.Root().shared_from_this(), 0);
    EditField* f = picked ? picked->AsField() : nullptr;
    // A click on any link is consumed here and gives no focus.
    if (f && FollowLink(*f)) return;
    // A field takes the focus when it is editable or selectable.
    if (f && (!f->Def().ReadOnly || !f->Def().NoSelect)) {
        SetFocus(picked);
        if (!f->Removed) {
            // `true` asks for the gap between characters nearest the pointer, so the caret lands
            // at the click.
            f->SelBegin = f->SelEnd = FieldCharAtPointer(*f, true);
            f->CaretAtBegin = false;
            f->Touch();
            movie_.MarkDirty();
            // Dragging from here selects.
            selecting_ = picked;
        }
    } else if (auto focus = Focus(); focus && focus->AsField()) {
        // A click elsewhere clears the focus only when a field held it; a focused button keeps it.
        SetFocus(nullptr);
    }
}

// Finishes any selection drag, releases key 1 and broadcasts, then settles the press. Release over
// the pressed object fires onRelease, anywhere else onReleaseOutside, and the final UpdateHover
// rolls over whatever now lies under the pointer.
void InputRouter::Up(double x, double y) {
    x_ = x, y_ = y;
    seen_ = true;
    ExtendSelection();
    selecting_.reset();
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
    // Only codes 0 to 255 are tracked in keys_ and toggled_; any code is kept in lastKey_.
    if (virtualKey >= 0 && virtualKey < 256) {
        keys_[virtualKey] = true;
        toggled_.flip(virtualKey);
    }
    lastKey_ = virtualKey;
    lastChar_ = ch;
    // A text field takes its keys as text, not as events.
    if (auto focus = Focus(); focus && !focus->AsField() && keysToFocus_) {
        // A focused object that is not a field gets onKeyDown only while keysToFocus_ holds.
        movie_.Scripts().RunEvent(*focus, "onKeyDown");
        movie_.RunPendingScripts();
    }
    // onClipEvent(keyDown) reaches every clip; the method only the focus.
    Broadcast(EventKeyDown, nullptr, "Key", "onKeyDown");
    // A character's key press waits for the character itself, which a
    // field's restriction or an input method may yet change or withhold.
    const int code = KeyPressCode(virtualKey, ch);
    // Printable codes 33 to 126 wait for TextInput; space and the listed control keys are tried
    // here. For example, 'a' gives 97 and waits, and Enter gives 13, offered to KeyPress now.
    const bool taken = code > 32 && code < 127 ? false : KeyPress(code);
    if (virtualKey == 9) {
        // KeyIsDown(16) chooses the direction focus moves.
        MoveFocus(KeyIsDown(16));
    } else if ((virtualKey == 32 || virtualKey == 13) && !taken) {
        // Space and Enter click what has the focus, while the movie lets
        // the focus be seen.
        if (auto focus = Focus(); focus && keysToFocus_ && Interactive(*focus) && ShowFocus) {
            // A simulated click: press, then release only if the press left the object in place.
            StateEvent(focus, ButtonDef::OverUpToOverDown, EventPress, "onPress", ButtonDef::State::Down, 2);
            if (!focus->Removed)
                StateEvent(focus, ButtonDef::OverDownToOverUp, EventRelease, "onRelease", ButtonDef::State::Up, 3);
        }
    }
}

// Key release toggles nothing and fires no key-press actions.
void InputRouter::KeyUp(int virtualKey, uint32_t ch) {
    if (virtualKey >= 0 && virtualKey < 256) keys_[virtualKey] = false;
    lastKey_ = virtualKey;
    lastChar_ = ch;
    if (auto focus = Focus(); focus && !focus->AsField() && keysToFocus_) {
        movie_.Scripts().RunEvent(*focus, "onKeyUp");
        movie_.RunPendingScripts();
    }
    Broadcast(EventKeyUp, nullptr, "Key", "onKeyUp");
}

// Each printable ASCII character is offered to KeyPress, and one that is taken is dropped. Others
// collect in `typed`, flushed before each offer so order holds: "ab" with 'b' taken types only
// "a". Spaces and other characters go straight to `typed`.
void InputRouter::TextInput(std::u32string_view text) {
    std::u32string typed;
    const auto flush = [&] {
        if (typed.empty()) return;
        // Read-only fields take nothing, and Edited runs only when Type reports a change.
        if (EditField* f = FocusedField(); f && !f->Def().ReadOnly && FieldEditor(*f).Type(typed)) Edited(*f);
        typed.clear();
    };
    for (char32_t c : text) {
        if (c > 32 && c < 127) {
            flush();
            if (KeyPress(static_cast<int>(c))) continue;
        }
        typed.push_back(c);
    }
    flush();
}

void InputRouter::TextCommand(FieldCommand command) {
    EditField* f = FocusedField();
    if (!f) return;
    // The editor's result decides whether Edited runs, but the movie is marked dirty either way.
    if (FieldEditor(*f).Run(command, Clipboard)) Edited(*f);
    movie_.MarkDirty();
}

// Replaces the composition range, or the selection when this field is not composing, with the
// preedit text, and remembers start and length for the next preedit. With selection 3..5 and
// preedit "ka", characters 3 and 4 become "ka", composing_ is {3, 2}, and the caret sits at 5
// unless `cursor` places it. A later "kan" replaces 3..5, and empty text removes the range and
// ends composing.
void InputRouter::ImePreedit(std::u32string_view text, std::optional<size_t> cursor) {
    EditField* f = FocusedField();
    if (!f || f->Def().ReadOnly) return;
    const size_t length = f->Rich().Chars.size();
    // Both ends are clamped into the text, with the end never before the start.
    size_t begin = std::min(f->SelBegin, length), end = std::clamp(f->SelEnd, begin, length);
    if (composing_.Field.lock().get() == f) {
        begin = std::min(composing_.Begin, length);
        end = std::min(begin + composing_.Length, length);
    }
    // Nothing to remove and nothing to insert.
    if (text.empty() && begin == end) return;
    f->Replace(begin, end, text, FormatForInsertAt(*f, begin));
    composing_ = {f->weak_from_this(), begin, text.size()};
    if (text.empty()) composing_ = {};
    f->SelBegin = f->SelEnd = begin + std::min(cursor.value_or(text.size()), text.size());
    f->CaretAtBegin = false;
    // The variable is stored, but listeners hear nothing until CommitComposition.
    script::StoreFieldVariable(movie_.Scripts(), *f);
    movie_.MarkDirty();
}

// composing_ is cleared before Edited runs scripts, so those scripts see no composition.
void InputRouter::CommitComposition() {
    auto obj = composing_.Field.lock();
    const size_t begin = composing_.Begin;
    composing_ = {};
    EditField* f = obj ? obj->AsField() : nullptr;
    if (!f || f->Removed) return;
    // The caret goes to where the composition began.
    f->SelBegin = f->SelEnd = std::min(begin, f->Rich().Chars.size());
    Edited(*f);
}

void InputRouter::ExtendSelection() {
    auto obj = selecting_.lock();
    EditField* f = obj ? obj->AsField() : nullptr;
    // Acts only on a live field, with the left button down, that still has the focus.
    if (!f || f->Removed || !keys_[1] || Focus() != obj) return;
    // The selection runs from where the press fell to the pointer.
    const size_t anchor = f->CaretAtBegin ? f->SelEnd : f->SelBegin;
    const size_t at = FieldCharAtPointer(*f, true);
    f->SelBegin = std::min(anchor, at), f->SelEnd = std::max(anchor, at);
    f->CaretAtBegin = at < anchor;
    f->Touch();
    movie_.MarkDirty();
}

EditField* InputRouter::FocusedField() {
    auto focus = Focus();
    EditField* f = focus ? focus->AsField() : nullptr;
    // FieldTextValue runs on every lookup before any edit touches the field's text; its result is
    // not used.
    if (f) script::FieldTextValue(movie_.Scripts(), *f);
    return f;
}

void InputRouter::Edited(EditField& field) {
    script::Runtime& rt = movie_.Scripts();
    // Holds a reference so the field stays alive while listeners and pending scripts run.
    auto keep = field.shared_from_this();
    script::StoreFieldVariable(rt, field);
    script::Object* face = rt.Face(field);
    rt.NotifyListenersOf(face, "onChanged", {script::Value::Obj(face)});
    movie_.RunPendingScripts();
}

// Maps the pointer into field space and lays out the field's text as plain text. `between` picks
// the nearest gap between characters rather than the character under the pointer.
size_t InputRouter::FieldCharAtPointer(EditField& f, bool between) const {
    double lx, ly;
    StageMatrix(f).Inverse().Apply(x_, y_, lx, ly);
    EditTextDef plain = f.Def();
    plain.Html = false;  // the field's text is plain already
    const std::u32string shown = ShownText(plain, FieldText(f, movie_), f.Utf8());
    return CharAtPoint(plain, shown, lx, ly, &movie_.MeasuringGlyphs(), between);
}

// Returns true, consuming the click, whenever the character under the pointer has a non-empty URL.
// Only "asfunction:" links, matched case-insensitively, do anything. "asfunction:_root.go,3" calls
// go on _root's object with "3", and "asfunction:go" looks go up from the field's timeline, then
// the global object.
bool InputRouter::FollowLink(EditField& f) {
    const size_t at = FieldCharAtPointer(f, false);
    if (at >= f.Rich().Formats.size()) return false;
    const std::optional<std::string>& url = f.Rich().Formats[at].Url;
    if (!url || url->empty()) return false;
    // "asfunction:name,argument" calls a script function, found from the
    // field's timeline; the movie opens no other kind of link.
    static constexpr std::string_view kScheme = "asfunction:";
    if (url->size() < kScheme.size() || !std::equal(kScheme.begin(), kScheme.end(), url->begin(), [](char a, char b) {
            // Lower-cases each URL character so any letter case of the scheme matches.
            return a == std::tolower(static_cast<unsigned char>(b));
        }))
        return true;
    const std::string call = url->substr(kScheme.size());
    const size_t comma = call.find(',');
    const std::string name = call.substr(0, comma);
    std::vector<script::Value> args;
    if (comma != std::string::npos) args.push_back(script::Value::Str(call.substr(comma + 1)));
    script::Runtime& rt = movie_.Scripts();
    Clip* home = f.Parent;
    if (!home) return true;
    auto keep = f.shared_from_this();
    // The last '.' or ':' splits the target path from the function name.
    const size_t dot = name.find_last_of(".:");
    if (dot != std::string::npos) {
        // An unresolved target calls nothing, though the click is still consumed.
        if (auto owner = rt.ResolveTarget(name.substr(0, dot), *home)) {
            script::Object* face = rt.Face(*owner);
            rt.CallFromHost(rt.Get(face, name.substr(dot + 1)), face, args);
        }
    } else {
        // The function's `this` is where it was found.
        script::Value fn;
        script::Object* self = rt.Face(*home);
        if (!rt.Lookup(self, name, fn)) {
            self = rt.Global();
            rt.Lookup(self, name, fn);
        }
        rt.CallFromHost(fn, self, args);
    }
    movie_.RunPendingScripts();
    return true;
}

// Returns the topmost field the pointer hits, ignoring interactivity and skipping masks and button
// contents.
std::shared_ptr<DisplayObject> InputRouter::PickField(const std::shared_ptr<DisplayObject>& obj, int depth) const {
    if (depth > kMaxPickDepth || !obj->Visible || obj->Removed) return nullptr;
    if (obj->AsField()) return HitsObject(movie_, *obj, x_, y_) ? obj : nullptr;
    Clip* clip = obj->AsClip();
    if (!clip || IsButton(*obj)) return nullptr;
    for (auto it = clip->Children().rbegin(); it != clip->Children().rend(); ++it)
        if (it->second->ClipDepth == 0)
            if (auto found = PickField(it->second, depth + 1)) return found;
    return nullptr;
}

std::shared_ptr<DisplayObject> InputRouter::Focus() const {
    // A removed focus reads as no focus.
    auto f = focus_.lock();
    return f && !f->Removed ? f : nullptr;
}

void InputRouter::SetFocus(const std::shared_ptr<DisplayObject>& obj) {
    auto old = Focus();
    // Set even when the focus is unchanged, so clicking the focused field gives keys back to it.
    keysToFocus_ = obj != nullptr;
    if (old == obj) return;
    // Order: commit any composition on the old focus, send onKillFocus to the old with the new,
    // onSetFocus to the new with the old, then notify Selection listeners with old and new.
    if (old && composing_.Field.lock() == old) CommitComposition();
    focus_ = obj;
    script::Runtime& rt = movie_.Scripts();
    // No focus is null to scripts.
    const auto face = [&](DisplayObject* d) { return d ? rt.FaceValue(d) : script::Value::Null(); };
    if (old) rt.RunEvent(*old, "onKillFocus", {face(obj.get())});
    if (obj && !obj->Removed) rt.RunEvent(*obj, "onSetFocus", {face(old.get())});
    rt.NotifyListeners("Selection", "onSetFocus", {face(old.get()), face(obj.get())});
    movie_.RunPendingScripts();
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

// Without lock, keeps the offset from the pointer to the object's origin in parent space, so the
// object does not jump: origin (100,50) and pointer (120,60) give offset (-20,-10). With lock the
// offset is zero and the origin follows the pointer.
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
    // Applies the first position right away.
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
        // Drops the path's first segment and turns dots into slashes: "x.a.b" becomes "/a/b", and
        // a path with no dot gives "".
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
        // Bounds may be given in either order: Left 200 and Right 100 clamp x to 100..200.
        px = std::clamp(px, std::min(b->Left, b->Right), std::max(b->Left, b->Right));
        py = std::clamp(py, std::min(b->Top, b->Bottom), std::max(b->Top, b->Bottom));
    }
    // No movement means no change and no redraw.
    if (px == obj->Matrix.Tx && py == obj->Matrix.Ty) return;
    obj->Matrix.Tx = px;
    obj->Matrix.Ty = py;
    obj->Scripted = true;
    movie_.MarkDirty();
}

}  // namespace qb::movie
