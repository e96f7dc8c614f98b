#pragma once
#include "flash/movie/DisplayObject.h"
#include "flash/movie/FieldEditing.h"
#include "flash/movie/MovieDef.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb::movie {

class Movie;

// The pointer and the keyboard as a movie sees them: where the pointer is,
// which button or clip it is over or has pressed, what is being dragged,
// which keys are down; and the events each change of them sends to clips,
// buttons and listeners, in the order the Flash Player sends them.
// Positions are stage twips.
class InputRouter {
public:
    explicit InputRouter(Movie& movie) : movie_(movie) {}

    void Move(double x, double y);
    void Down(double x, double y);
    void Up(double x, double y);
    void Wheel(int delta);
    void KeyDown(int virtualKey, uint32_t ch);
    void KeyUp(int virtualKey, uint32_t ch);
    // Characters typed (the keyboard's or an input method's): a button or
    // clip waiting for a character's key takes it; the rest go into the
    // input field that has the focus.
    void TextInput(std::u32string_view text);
    // An editing command for the field that has the focus.
    void TextCommand(FieldCommand command);
    // What an input method is composing, shown in the focused field at the
    // caret in place of what it composed before (`cursor`: where in it the
    // caret stands; none: at its end). Losing the focus keeps it as typed.
    void ImePreedit(std::u32string_view text, std::optional<size_t> cursor);
    // What copy and cut leave and paste takes; the host keeps it in step
    // with the system's.
    std::u32string Clipboard;
    // _focusrect: whether the object with the focus shows it, and so may be
    // clicked from the keyboard.
    bool ShowFocus = true;

    // After a frame: what moved under a still pointer is rolled over or out.
    void AfterFrame();

    double X() const { return x_; }
    double Y() const { return y_; }
    bool KeyIsDown(int virtualKey) const { return virtualKey >= 0 && virtualKey < 256 && keys_[virtualKey]; }
    bool KeyToggled(int virtualKey) const { return virtualKey >= 0 && virtualKey < 256 && toggled_[virtualKey]; }
    int LastKey() const { return lastKey_; }
    uint32_t LastChar() const { return lastChar_; }
    // Whether the pointer is over something that answers a click and shows
    // the hand for it.
    bool HandCursor() const;

    // startDrag: the object follows the pointer, its registration point on
    // it (lock) or keeping its distance, inside bounds in its parent's
    // space (twips) when given.
    struct Bounds {
        double Left, Top, Right, Bottom;
    };
    void StartDrag(const std::shared_ptr<DisplayObject>& obj, bool lock, std::optional<Bounds> bounds);
    void StopDrag();
    DisplayObject* Dragged() const { return drag_.Object.lock().get(); }

    // What the keyboard is on (Selection.setFocus): it hears onKeyDown and
    // onKeyUp, Space presses it, Tab moves on. Setting it tells the old one
    // onKillFocus(new), the new one onSetFocus(old), then Selection's
    // listeners onSetFocus(old, new).
    void SetFocus(const std::shared_ptr<DisplayObject>& obj);
    std::shared_ptr<DisplayObject> Focus() const;

    // The topmost button or clip-as-button under the pointer.
    std::shared_ptr<DisplayObject> Pick() const;
    // The clip whose content lies topmost under the pointer, `except` and
    // what it holds left out (null: nothing but the stage).
    std::shared_ptr<DisplayObject> PickClip(const DisplayObject* except) const;

private:
    struct Drag {
        std::weak_ptr<DisplayObject> Object;
        double OffsetX = 0, OffsetY = 0;
        std::optional<Bounds> Limits;
    };
    // What the pointer is over or has pressed. A button the timeline takes
    // away and puts back (same character, same depth, same parent) is the
    // same button to the pointer: it gets no second roll over.
    class Tracked {
    public:
        void Set(const std::shared_ptr<DisplayObject>& obj);
        void Reset() { *this = Tracked{}; }
        // The object, or the one that took its place (shown in `state`
        // if a button); null when gone.
        std::shared_ptr<DisplayObject> Get(ButtonDef::State state) const;

    private:
        mutable std::weak_ptr<DisplayObject> obj_;
        std::weak_ptr<DisplayObject> parent_;
        int depth_ = 0;
        uint16_t id_ = 0;
    };
    void FollowDrag();
    void UpdateHover();
    // A change of a button's or clip-as-button's state.
    void StateEvent(const std::shared_ptr<DisplayObject>& target, uint16_t condition, uint32_t clipEvent,
                    const char* method, ButtonDef::State state, int sound);
    // onClipEvent and the clips' own `method` (none: no method), children
    // first, the newest first; then the listeners of the Mouse or Key object.
    void Broadcast(uint32_t clipEvent, const char* method, const char* broadcaster, const char* listenerMethod,
                   int wheel = 0);
    // Whether a button or clip waited for the key.
    bool KeyPress(int code);
    // Tab: the next (or previous) stop in the tab order.
    void MoveFocus(bool back);
    // What Tab visits, in order: the stops that have a tabIndex by it, or,
    // when none has, every stop by where its top left corner is.
    std::vector<std::shared_ptr<DisplayObject>> TabOrder() const;
    bool TabStop(DisplayObject& obj) const;
    bool Interactive(DisplayObject& obj) const;
    // The text field with the focus, its text brought up to date with the
    // variable it shows.
    EditField* FocusedField();
    // A user's change to a field: its variable and its listeners hear of it.
    void Edited(EditField& field);
    // The character of `f` under the pointer (`between` true: the place
    // between characters nearest it).
    size_t FieldCharAtPointer(EditField& f, bool between) const;
    // A click on a link in a field; false when there is none under it.
    bool FollowLink(EditField& f);
    // The topmost text field under the pointer.
    std::shared_ptr<DisplayObject> PickField(const std::shared_ptr<DisplayObject>& obj, int depth) const;
    std::shared_ptr<DisplayObject> PickIn(const std::shared_ptr<DisplayObject>& obj, bool anyClip,
                                          const DisplayObject* except, int depth) const;

    Movie& movie_;
    double x_ = 0, y_ = 0;
    bool seen_ = false;  // the pointer has been over the movie
    Tracked hovered_, pressed_;
    ButtonDef::State shown_ = ButtonDef::State::Up;  // what a tracked button shows
    Drag drag_;
    std::weak_ptr<DisplayObject> focus_;
    bool keysToFocus_ = false;
    struct Composition {
        std::weak_ptr<DisplayObject> Field;
        size_t Begin = 0, Length = 0;
    };
    Composition composing_;
    // The field whose text the held button is selecting.
    std::weak_ptr<DisplayObject> selecting_;
    void ExtendSelection();
    // The composition, if any, becomes typed text.
    void CommitComposition();
    std::bitset<256> keys_, toggled_;
    int lastKey_ = 0;
    uint32_t lastChar_ = 0;
};

}  // namespace qb::movie
