// The pointer and the keys reaching a movie: button states and scripts by
// the shape of the hit area, clip events before listeners, key codes, and
// dragging inside bounds. Movies are built here; scripts are action
// listings (tests/support/ActionAssembler.h).
#include "flash/movie/Movie.h"
#include "flash/script/Runtime.h"
#include "tests/support/ActionAssembler.h"
#include "tests/unit/flash/FlashTestMovies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb::test {
namespace {

using movie::Movie;
using Lines = std::vector<std::string>;

Bytes TraceScript(const std::string& text) { return Assemble("push \"" + text + "\"\ntrace"); }

// DefineButton2 script records: each condition traces its own name.
Bytes ButtonScripts(const std::vector<std::pair<uint16_t, std::string>>& records) {
    ByteWriter w;
    for (size_t i = 0; i < records.size(); ++i) {
        const Bytes code = TraceScript(records[i].second);
        const bool last = i + 1 == records.size();
        w.U16(last ? 0 : static_cast<uint16_t>(4 + code.size())).U16(records[i].first).Append(code);
    }
    return w.Take();
}

// A button at (100, 100) pixels showing a different square in each state;
// its hit area is a circle of radius 50 pixels around (150, 150), so the
// corners of its box are not on it.
std::shared_ptr<const movie::MovieDef> ButtonMovie() {
    SwfWriter w;
    Square(w, 1, 0xFF0000FF);
    Square(w, 2, 0x00FF00FF);
    Square(w, 3, 0x0000FFFF);
    ShapeBuilder circle;
    circle.Circle(1000, 1000, 1000, circle.Solid(0x000000FF));
    Shape(w, 4, circle);
    const Bytes scripts = ButtonScripts({{0x001, "rollOver"},
                                         {0x002, "rollOut"},
                                         {0x004, "press"},
                                         {0x008, "release"},
                                         {0x010, "dragOut"},
                                         {0x020, "dragOver"},
                                         {0x040, "releaseOutside"}});
    Button(w, 2, 10,
           {{.States = 0x01, .Character = 1}, {.States = 0x02, .Character = 2}, {.States = 0x04, .Character = 3},
            {.States = 0x08, .Character = 4}},
           scripts);
    Place(w, {.Depth = 1, .Character = 10, .Matrix = MatrixSpec{.Tx = 2000, .Ty = 2000}, .Name = std::string("b")});
    w.ShowFrame();
    w.End();
    return LoadMovie(w);
}

TEST(Input, ButtonStatesAndScriptsFollowThePointerOverItsHitShape) {
    enum Kind { Move, Down, Up };
    struct Step {
        Kind What;
        double X, Y;
        uint16_t Shows;  // the character the button shows after it
        Lines Traced;
        bool Hand;
    };
    const Step steps[] = {
        {Move, 105, 105, 1, {}, false},  // inside the box, outside the circle
        {Move, 150, 150, 2, {"rollOver"}, true},
        {Down, 150, 150, 3, {"press"}, true},
        {Move, 300, 300, 2, {"dragOut"}, false},
        {Move, 140, 160, 3, {"dragOver"}, true},
        {Up, 140, 160, 2, {"release"}, true},
        {Move, 105, 195, 1, {"rollOut"}, false},
        {Move, 150, 190, 2, {"rollOver"}, true},
        {Down, 150, 190, 3, {"press"}, true},
        {Move, 10, 10, 2, {"dragOut"}, false},
        {Up, 10, 10, 1, {"releaseOutside"}, false},
        {Down, 105, 105, 1, {}, false},  // a press beside it does nothing
        {Up, 105, 105, 1, {}, false},
    };
    Lines lines;
    Movie m(ButtonMovie(), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    auto button = m.Root().ChildNamed("b");
    ASSERT_TRUE(button && button->AsClip());
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        lines.clear();
        if (s.What == Move) m.MouseMove(s.X, s.Y);
        else if (s.What == Down) m.MouseDown(s.X, s.Y);
        else m.MouseUp(s.X, s.Y);
        EXPECT_EQ(lines, s.Traced) << "step " << i;
        EXPECT_EQ(Stage(*button->AsClip()), std::vector<uint16_t>{s.Shows}) << "step " << i;
        EXPECT_EQ(m.WantsHandCursor(), s.Hand) << "step " << i;
    }
}

TEST(Input, ADisabledButtonIgnoresThePointerAndNoHandShowsWhenTurnedOff) {
    for (const char* property : {"enabled", "useHandCursor"}) {
        Lines lines;
        Movie m(ButtonMovie(), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
        auto button = m.Root().ChildNamed("b");
        m.Scripts().Set(m.Scripts().Face(*button), property, script::Value::Bool(false));
        m.MouseMove(150, 150);
        m.MouseDown(150, 150);
        if (std::string(property) == "enabled") EXPECT_EQ(lines, Lines{});
        else EXPECT_EQ(lines, (Lines{"rollOver", "press"}));
        EXPECT_FALSE(m.WantsHandCursor()) << property;
    }
}

TEST(Input, AButtonMovingUnderAStillPointerIsRolledOverAfterTheFrame) {
    Lines lines;
    Movie m(ButtonMovie(), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    m.MouseMove(400, 400);
    auto button = m.Root().ChildNamed("b");
    button->Matrix.Tx = button->Matrix.Ty = (400 - 50) * 20;
    EXPECT_EQ(lines, Lines{});
    m.Tick();
    EXPECT_EQ(lines, Lines{"rollOver"});
}

TEST(Input, AClipWithButtonHandlersShowsItsLabelledFrames) {
    // A 3-frame clip labelled _up, _over, _down; its onRelease is set.
    SwfWriter w;
    Square(w, 1);
    TagList sprite;
    Place(sprite, {.Depth = 1, .Character = 1, .Matrix = MatrixSpec{.A = 10, .D = 10}});
    Label(sprite, "_up");
    sprite.ShowFrame();
    Label(sprite, "_over");
    sprite.ShowFrame();
    Label(sprite, "_down");
    sprite.ShowFrame().End();
    w.DefineSprite(2, sprite);
    Place(w, {.Depth = 1, .Character = 2, .Name = std::string("kid")});
    w.DoAction(Assemble(R"(
        push "kid"
        getVariable
        push "onRelease"
        function ()
          push "released"
          trace
        end
        setMember
    )"));
    w.ShowFrame();
    w.End();
    Lines lines;
    Movie m(LoadMovie(w), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    movie::Clip* kid = m.Root().ChildNamed("kid")->AsClip();
    m.MouseMove(5, 5);
    EXPECT_EQ(kid->CurrentFrame(), 2);
    m.MouseDown(5, 5);
    EXPECT_EQ(kid->CurrentFrame(), 3);
    m.MouseUp(5, 5);
    EXPECT_EQ(kid->CurrentFrame(), 2);
    EXPECT_EQ(lines, Lines{"released"});
    m.MouseMove(100, 100);
    EXPECT_EQ(kid->CurrentFrame(), 1);
}

TEST(Input, HitTestWithTheShapeFlagFollowsTheOutline) {
    // A circle of radius 50 pixels in a clip: its box's corner is off it.
    SwfWriter w;
    ShapeBuilder circle;
    circle.Circle(1000, 1000, 1000, circle.Solid(0x000000FF));
    Shape(w, 1, circle);
    TagList sprite;
    Place(sprite, {.Depth = 1, .Character = 1});
    sprite.ShowFrame().End();
    w.DefineSprite(2, sprite);
    Place(w, {.Depth = 1, .Character = 2, .Name = std::string("kid")});
    const auto hit = [](int x, int y, bool shape) {
        return "push " + std::string(shape ? "true" : "false") + ", " + std::to_string(y) + ", " + std::to_string(x) +
               ", 3, \"kid\"\ngetVariable\npush \"hitTest\"\ncallMethod\ntrace\n";
    };
    w.DoAction(Assemble(hit(3, 3, false) + hit(3, 3, true) + hit(50, 50, true) + hit(120, 50, true)));
    w.ShowFrame();
    w.End();
    Lines lines;
    Movie m(LoadMovie(w), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(lines, (Lines{"true", "false", "true", "false"}));
}

// PlaceObject2 of `id` at `depth` with one onClipEvent script for `events`.
void PlaceWithClipEvent(TagList& tags, uint16_t depth, uint16_t id, uint32_t events, const Bytes& code) {
    ByteWriter w;
    w.U8(0x80 | 0x02).U16(depth).U16(id);
    w.U16(0).U32(events);
    w.U32(events).U32(static_cast<uint32_t>(code.size())).Append(code);
    w.U32(0);
    tags.Tag(tag::PlaceObject2, w.Data(), TagForm::Long);
}

TEST(Input, ClipEventsComeBeforeListenersAndKeysReadBack) {
    SwfWriter w;
    Square(w, 1);
    TagList sprite;
    sprite.ShowFrame().End();
    w.DefineSprite(2, sprite);
    Place(w, {.Depth = 1, .Character = 2, .Name = std::string("kid")});
    // onClipEvent(keyDown) and onClipEvent(mouseDown) on a second clip.
    PlaceWithClipEvent(w, 2, 2, 0x40 | 0x10, TraceScript("clip event"));
    // A Key listener tracing Key.getCode() and Key.isDown(65), a Mouse
    // listener, and the clip's own onMouseDown.
    w.DoAction(Assemble(R"(
        push "l"
        push 0, "Object"
        newObject
        setVariable
        push "l"
        getVariable
        push "onKeyDown"
        function ()
          push 0, "Key"
          getVariable
          push "getCode"
          callMethod
          trace
          push 65, 1, "Key"
          getVariable
          push "isDown"
          callMethod
          trace
        end
        setMember
        push "l"
        getVariable
        push "onMouseDown"
        function ()
          push "mouse listener"
          trace
        end
        setMember
        push "l"
        getVariable
        push 1, "Key"
        getVariable
        push "addListener"
        callMethod
        pop
        push "l"
        getVariable
        push 1, "Mouse"
        getVariable
        push "addListener"
        callMethod
        pop
        push "kid"
        getVariable
        push "onMouseDown"
        function ()
          push "kid onMouseDown"
          trace
        end
        setMember
    )"));
    w.ShowFrame();
    w.End();
    Lines lines;
    Movie m(LoadMovie(w), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    m.KeyDown(65, 'a');
    EXPECT_EQ(lines, (Lines{"clip event", "65", "true"}));
    lines.clear();
    m.KeyUp(65, 'a');
    EXPECT_EQ(lines, Lines{});
    EXPECT_FALSE(m.Input().KeyIsDown(65));
    m.MouseDown(300, 300);
    EXPECT_EQ(lines, (Lines{"clip event", "kid onMouseDown", "mouse listener"}));
}

TEST(Input, ADraggedClipFollowsThePointerInsideItsBounds) {
    SwfWriter w;
    Square(w, 1);
    TagList sprite;
    Place(sprite, {.Depth = 1, .Character = 1});
    sprite.ShowFrame().End();
    w.DefineSprite(2, sprite);
    Place(w, {.Depth = 1, .Character = 2, .Matrix = MatrixSpec{.Tx = 200, .Ty = 200}, .Name = std::string("kid")});
    Place(w, {.Depth = 2, .Character = 2, .Matrix = MatrixSpec{.Tx = 800, .Ty = 800}, .Name = std::string("pad")});
    // kid.startDrag(false, 0, 0, 50, 30): it keeps its distance from the pointer.
    w.DoAction(Assemble(R"(
        push 30, 50, 0, 0, false, 5, "kid"
        getVariable
        push "startDrag"
        callMethod
        pop
    )"));
    w.ShowFrame();
    w.End();
    Movie m(LoadMovie(w), nullptr, 0);
    auto kid = m.Root().ChildNamed("kid");
    const auto at = [&] { return std::pair{kid->Matrix.Tx / 20, kid->Matrix.Ty / 20}; };
    m.MouseMove(20, 5);
    EXPECT_EQ(at(), (std::pair{30.0, 15.0}));
    m.MouseMove(400, -80);
    EXPECT_EQ(at(), (std::pair{50.0, 0.0}));
    // Dropped over "pad": its slash path is the drop target.
    m.MouseMove(41, 41);
    m.Input().StopDrag();
    EXPECT_EQ(kid->DropTarget, "/pad");
    m.MouseMove(5, 5);
    EXPECT_EQ(at(), (std::pair{50.0, 30.0}));
    // The pointer in the clip's own space.
    script::Runtime& rt = m.Scripts();
    EXPECT_EQ(rt.ToNumber(rt.Get(rt.Face(*kid), "_xmouse")), -45);
    EXPECT_EQ(rt.ToNumber(rt.Get(rt.Face(*kid), "_ymouse")), -25);
}

TEST(Input, TabVisitsStopsInReadingOrderOrByTheirIndex) {
    // Four clips told to be stops, at (x, y) pixels: c is higher than a but
    // so far right that a comes first; d sits where c is and is left out;
    // e has said it is no stop.
    SwfWriter w;
    TagList sprite;
    Square(sprite, 1);
    sprite.ShowFrame().End();
    w.DefineSprite(2, sprite);
    const struct {
        const char* Name;
        int X, Y;
    } clips[] = {{"a", 0, 10}, {"b", 0, 100}, {"c", 200, 0}, {"d", 200, 0}, {"e", 10, 50}};
    std::string script;
    uint16_t depth = 1;
    for (const auto& c : clips) {
        Place(w, {.Depth = depth++, .Character = 2,
                  .Matrix = MatrixSpec{.Tx = c.X * 20, .Ty = c.Y * 20}, .Name = std::string(c.Name)});
        script += std::string("push \"") + c.Name + "\"\ngetVariable\npush \"tabEnabled\", " +
                  (c.Name[0] == 'e' ? "false" : "true") + "\nsetMember\n";
    }
    w.DoAction(Assemble(script));
    w.ShowFrame();
    w.End();
    Lines lines;
    Movie m(LoadMovie(w), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    const auto visits = [&](int presses) {
        Lines names;
        for (int i = 0; i < presses; ++i) {
            m.KeyDown(9, 9);
            m.KeyUp(9, 9);
            names.push_back(m.Input().Focus() ? m.Input().Focus()->Name : "none");
        }
        return names;
    };
    EXPECT_EQ(visits(4), (Lines{"a", "c", "b", "a"}));
    // Once any stop has an index, only those with one take part, by it.
    m.Scripts().RunActions(m.Root(), Assemble(R"(
        push "b"
        getVariable
        push "tabIndex", 1
        setMember
        push "d"
        getVariable
        push "tabIndex", -1
        setMember
    )"));
    EXPECT_EQ(visits(3), (Lines{"d", "b", "d"}));
}

}  // namespace
}  // namespace qb::test
