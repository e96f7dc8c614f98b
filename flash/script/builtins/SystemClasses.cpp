/*
 * Installs the AsBroadcaster, Key, Mouse, Stage and System globals. A broadcaster keeps a hidden
 * _listeners array on the object itself. addListener, removeListener and broadcastMessage look
 * that array up through Listeners on every call, so they work on any object MakeBroadcaster has
 * set up, including Key, Mouse and Stage. Key answers from the movie's input state, and Mouse
 * hides or shows the cursor. Stage reports the frame size in pixels, and System.capabilities holds
 * fixed values.
 */
#include "flash/script/builtins/Builtins.h"

#include "flash/movie/Movie.h"

namespace qb::script {

namespace {

// Returns null when the object has no _listeners, or when a script replaced it with something that
// is not an array; every broadcaster method then does nothing.
ArrayObject* Listeners(Runtime& rt, Object* o) {
    Value l = rt.Get(o, "_listeners");
    return l.IsObject() && l.O->Class() == ObjectClass::Array ? static_cast<ArrayObject*>(l.O) : nullptr;
}

Value AddListener(Runtime& rt, CallArgs& c) {
    if (!c.This) return Value::Bool(false);
    ArrayObject* list = Listeners(rt, c.This);
    if (!list) return Value::Bool(false);
    // A listener equal to one there (by ==) takes its place at the end.
    std::erase_if(list->Elements, [&](const Value& v) { return rt.LooseEquals(v, c.At(0)); });
    // Re-adding a listener moves it to the end, so [a, b] plus a gives [b, a], and the list never
    // holds two loosely equal entries.
    list->Elements.push_back(c.At(0));
    list->Renumber();
    return Value::Bool(true);
}

Value RemoveListener(Runtime& rt, CallArgs& c) {
    if (!c.This) return Value::Bool(false);
    ArrayObject* list = Listeners(rt, c.This);
    if (!list) return Value::Bool(false);
    // Only the first loosely equal listener is removed, and true tells the script one was found.
    for (auto it = list->Elements.begin(); it != list->Elements.end(); ++it)
        if (rt.LooseEquals(*it, c.At(0))) {
            list->Elements.erase(it);
            list->Renumber();
            return Value::Bool(true);
        }
    return Value::Bool(false);
}

Value BroadcastMessage(Runtime& rt, CallArgs& c) {
    // Without a message name there is nothing to call, so the result is undefined rather than
    // false.
    if (!c.This || c.Count() == 0) return Value{};
    ArrayObject* list = Listeners(rt, c.This);
    if (!list) return Value{};
    const std::string name = rt.ToString(c.At(0));
    // Everything after the message name is passed to each listener's method.
    const std::vector<Value> args(c.Args.begin() + 1, c.Args.end());
    const std::vector<Value> targets = list->Elements;  // listeners may leave while it runs
    for (const Value& t : targets) rt.CallMethod(t, name, args);
    // True when the list held at least one listener at the start, including any that removed
    // themselves during the broadcast.
    return Value::Bool(!targets.empty());
}

}  // namespace

// AsBroadcaster.initialize(o): o keeps listeners and tells them things.
void MakeBroadcaster(Runtime& rt, Object* o) {
    // DontEnum keeps the list out of for-in loops over the broadcaster.
    Property& l = o->Props.Insert("_listeners");
    l.V = Value::Obj(rt.NewArray());
    l.Flags = DontEnum;
    rt.Method(o, "addListener", AddListener);
    rt.Method(o, "removeListener", RemoveListener);
    rt.Method(o, "broadcastMessage", BroadcastMessage);
}

namespace {

Value Initialize(Runtime& rt, CallArgs& c) {
    // A non-object argument is ignored, and initialize returns undefined either way.
    if (c.At(0).IsObject()) MakeBroadcaster(rt, c.At(0).O);
    return Value{};
}

Value KeyIsDown(Runtime& rt, CallArgs& c) {
    return Value::Bool(rt.GetMovie().Input().KeyIsDown(static_cast<int>(rt.ToInteger(c.At(0)))));
}
Value KeyIsToggled(Runtime& rt, CallArgs& c) {
    return Value::Bool(rt.GetMovie().Input().KeyToggled(static_cast<int>(rt.ToInteger(c.At(0)))));
}
Value KeyCode(Runtime& rt, CallArgs&) { return Value::Num(rt.GetMovie().Input().LastKey()); }
Value KeyAscii(Runtime& rt, CallArgs&) { return Value::Num(rt.GetMovie().Input().LastChar()); }

Value HideMouse(Runtime& rt, CallArgs&) {
    rt.GetMovie().SetCursorHidden(true);
    // Hiding always reports 1.
    return Value::Num(1);
}

Value ShowMouse(Runtime& rt, CallArgs&) {
    const bool was = rt.GetMovie().CursorHidden();
    rt.GetMovie().SetCursorHidden(false);
    // Reports 0 if the cursor was hidden before the call and 1 if it was already showing.
    return Value::Num(was ? 0 : 1);
}

// The frame rectangle is in twips, twenty to a pixel, so a width of 11000 twips reads as 550.
Value StageWidth(Runtime& rt, CallArgs&) { return Value::Num(rt.GetMovie().Definition().File().FrameRect.Width() / 20.0); }
Value StageHeight(Runtime& rt, CallArgs&) { return Value::Num(rt.GetMovie().Definition().File().FrameRect.Height() / 20.0); }

}  // namespace

void InstallSystem(Runtime& rt) {
    Object* g = rt.Global();
    Object* broadcaster = rt.NewObject();
    rt.Constant(g, "AsBroadcaster", Value::Obj(broadcaster), DontEnum);
    rt.Method(broadcaster, "initialize", Initialize);

    Object* key = rt.NewObject();
    rt.Constant(g, "Key", Value::Obj(key), DontEnum);
    MakeBroadcaster(rt, key);
    rt.Method(key, "isDown", KeyIsDown);
    rt.Method(key, "isToggled", KeyIsToggled);
    rt.Method(key, "getCode", KeyCode);
    rt.Method(key, "getAscii", KeyAscii);
    const std::pair<const char*, int> codes[] = {
        {"BACKSPACE", 8}, {"TAB", 9},     {"ENTER", 13},    {"SHIFT", 16},   {"CONTROL", 17}, {"CAPSLOCK", 20},
        {"ESCAPE", 27},   {"SPACE", 32},  {"PGUP", 33},     {"PGDN", 34},    {"END", 35},     {"HOME", 36},
        {"LEFT", 37},     {"UP", 38},     {"RIGHT", 39},    {"DOWN", 40},    {"INSERT", 45},  {"DELETEKEY", 46}};
    // Each key code becomes a constant on Key itself, beside the query methods.
    for (auto& [name, code] : codes) rt.Constant(key, name, Value::Num(code));

    Object* mouse = rt.NewObject();
    rt.Constant(g, "Mouse", Value::Obj(mouse), DontEnum);
    MakeBroadcaster(rt, mouse);
    rt.Method(mouse, "hide", HideMouse);
    rt.Method(mouse, "show", ShowMouse);

    Object* stage = rt.NewObject();
    rt.Constant(g, "Stage", Value::Obj(stage), DontEnum);
    MakeBroadcaster(rt, stage);
    Accessor(rt, stage, "width", StageWidth);
    Accessor(rt, stage, "height", StageHeight);
    rt.Set(stage, "scaleMode", Value::Str("showAll"));
    rt.Set(stage, "align", Value::Str(""));
    rt.Set(stage, "showMenu", Value::Bool(true));
    // Runs after every Stage property exists, so width, height and the three settings all stay out
    // of for-in loops.
    for (auto& p : stage->Props.Entries()) p.Flags |= DontEnum;

    Object* system = rt.NewObject();
    rt.Constant(g, "System", Value::Obj(system), DontEnum);
    Object* caps = rt.NewObject();
    rt.Constant(system, "capabilities", Value::Obj(caps), DontEnum);
    // These values are fixed here and read nothing from the host system.
    rt.Set(caps, "version", Value::Str("WIN 8,0,0,0"));
    rt.Set(caps, "os", Value::Str("Windows XP"));
    rt.Set(caps, "playerType", Value::Str("StandAlone"));
    rt.Set(caps, "language", Value::Str("en"));
    rt.Set(caps, "hasAudio", Value::Bool(true));
    rt.Set(caps, "screenResolutionX", Value::Num(1024));
    rt.Set(caps, "screenResolutionY", Value::Num(768));
    rt.Set(caps, "screenDPI", Value::Num(72));
    rt.Set(caps, "manufacturer", Value::Str("Quenbrook"));
}

}  // namespace qb::script
