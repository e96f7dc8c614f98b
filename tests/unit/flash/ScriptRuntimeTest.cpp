// The script runtime through whole movies: values and how they print,
// names by version, objects, arrays, classes, exceptions, events, timers,
// the collector, and the bounds on runaway scripts. Scripts are written as
// action listings (tests/support/ActionAssembler.h).
#include "flash/movie/StageRenderer.h"
#include "flash/script/Runtime.h"
#include "tests/support/ActionAssembler.h"
#include "tests/unit/flash/FlashTestMovies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb::test {
namespace {

using movie::Movie;
using script::StringLess;

// A movie of `version` whose frames run `scripts` (one a frame, in order);
// a 4-frame sprite named "kid" sits at depth 1 and is exported as "kid".
std::shared_ptr<const movie::MovieDef> ScriptMovie(const std::vector<std::string>& scripts, uint8_t version = 7) {
    SwfWriter w(MovieHeader{.Version = version});
    Square(w, 1);
    TagList sprite;
    Place(sprite, {.Depth = 1, .Character = 1});
    sprite.ShowFrame().ShowFrame().ShowFrame().ShowFrame().End();
    w.DefineSprite(2, sprite);
    w.ExportAssets(2, "kid");
    Place(w, {.Depth = 1, .Character = 2, .Name = std::string("kid")});
    for (const auto& s : scripts) {
        const Bytes code = Assemble(s);
        w.DoAction(code);
        w.ShowFrame();
    }
    w.End();
    return LoadMovie(w);
}

// What the movie traced over `frames` frames.
std::vector<std::string> Traced(const std::vector<std::string>& scripts, uint8_t version = 7, int frames = 1) {
    std::vector<std::string> lines;
    Movie m(ScriptMovie(scripts, version), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    for (int i = 1; i < frames; ++i) m.Tick();
    return lines;
}

using Lines = std::vector<std::string>;

TEST(ScriptRuntime, ValuesPrintAsThePlayerPrintsThem) {
    struct Case {
        const char* name;
        uint8_t version;
        const char* script;
        Lines expect;
    };
    const Case cases[] = {
        {"fifteen digits", 7, "push 0.1, 0.2\nadd2\ntrace", {"0.3"}},
        {"exponents from 1e15", 7, "push 1e21\ntrace\npush 123456789012345678\ntrace\npush 1e15\ntrace\npush 999999999999999\ntrace",
         {"1e+21", "1.23456789012346e+17", "1e+15", "999999999999999"}},
        {"small numbers", 7, "push 0.00001\ntrace\npush 0.000001\ntrace\npush -2.5e-7\ntrace", {"0.00001", "1e-6", "-2.5e-7"}},
        {"infinity and NaN", 7, "push 1, 0\ndivide\ntrace\npush 0, 0\ndivide\ntrace", {"Infinity", "NaN"}},
        {"undefined joins as nothing before 7", 6, "push \"a\", undefined\nadd2\ntrace\npush undefined\ntrace", {"a", "undefined"}},
        {"undefined joins by name from 7", 7, "push \"a\", undefined\nadd2\ntrace", {"aundefined"}},
        {"undefined counts 0 before 7", 6, "push undefined, 1\nadd2\ntrace", {"1"}},
        {"undefined is NaN from 7", 7, "push undefined, 1\nadd2\ntrace", {"NaN"}},
        {"text that is no number", 7,
         "push \"12abc\"\ntoNumber\ntrace\npush \" 12\"\ntoNumber\ntrace\npush \"12 \"\ntoNumber\ntrace\npush \"0x1F\"\ntoNumber\ntrace",
         {"NaN", "12", "NaN", "31"}},
        {"octal text from 6", 6, "push \"010\"\ntoNumber\ntrace\npush \"019\"\ntoNumber\ntrace\npush \"-010\"\ntoNumber\ntrace",
         {"8", "19", "-8"}},
        {"no octal before 6", 5, "push \"010\"\ntoNumber\ntrace", {"10"}},
        {"+ converts its right side first", 7,
         "push \"l\", \"valueOf\"\nfunction ()\npush \"left\"\ntrace\npush 1\nreturn\nend\npush 1\ninitObject\nsetVariable\n"
         "push \"r\", \"valueOf\"\nfunction ()\npush \"right\"\ntrace\npush 2\nreturn\nend\npush 1\ninitObject\nsetVariable\n"
         "push \"l\"\ngetVariable\npush \"r\"\ngetVariable\nadd2\ntrace",
         {"right", "left", "3"}},
        {"the fourth version reads a leading number", 4, "push \"150a\", \"300\"\nadd\ntrace\npush 1, 1\nequals\ntrace", {"450", "1"}},
        {"types", 7, "push 1\ntypeOf\ntrace\npush \"s\"\ntypeOf\ntrace\npush null\ntypeOf\ntrace\npush \"kid\"\ngetVariable\ntypeOf\ntrace",
         {"number", "string", "null", "movieclip"}},
        {"a clip prints its path", 7, "push \"kid\"\ngetVariable\ntrace", {"_level0.kid"}},
        {"a negative array length ends the script", 7,
         "push 2, 1, \"Array\"\ncallFunction\npush \"length\"\ngetMember\ntrace\npush -1, 1, \"Array\"\nnewObject\ntrace\n"
         "push \"after\"\ntrace",
         {"2"}},
        {"bit operations wrap to 32 bits", 7, "push 4294967295, 0\nbitOr\ntrace\npush -1, 28\nbitURShift\ntrace", {"-1", "15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Traced({c.script}, c.version), c.expect);
    }
}

TEST(ScriptRuntime, TextComparesByCharacterWithSurrogatePairsAsOne) {
    EXPECT_TRUE(StringLess("A", "B"));
    EXPECT_TRUE(StringLess("ab", "abc"));
    EXPECT_FALSE(StringLess("abc", "abc"));
    // U+FF61 against U+10002 written as two three-byte surrogates: a byte
    // or UTF-16 order puts the pair first, the player puts it last.
    EXPECT_TRUE(StringLess("\xEF\xBD\xA1", "\xED\xA0\x80\xED\xB0\x82"));
    EXPECT_FALSE(StringLess("\xED\xA0\x80\xED\xB0\x82", "\xEF\xBD\xA1"));
    // Broken sequences still order, byte by byte.
    EXPECT_TRUE(StringLess("\xC3", "\xC3\xA9"));
}

TEST(ScriptRuntime, NamesIgnoreCaseBeforeVersionSeven) {
    const std::string script = "push \"Speed\", 3\nsetVariable\npush \"speed\"\ngetVariable\ntrace";
    EXPECT_EQ(Traced({script}, 6), Lines{"3"});
    EXPECT_EQ(Traced({script}, 7), Lines{"undefined"});
}

TEST(ScriptRuntime, ObjectsAndArrays) {
    // o = {a: 1, b: "two"}; p = {c: 3}; o.__proto__ = p; trace(o.c);
    // for (k in o) trace(k);  arr = [10, 9, 100]; arr.sort(NUMERIC); arr.push(1);
    const std::string script = R"(
        push "o", "a", 1, "b", "two", 2
        initObject
        setVariable
        push "p", "c", 3, 1
        initObject
        setVariable
        push "o"
        getVariable
        push "__proto__", "p"
        getVariable
        setMember
        push "o"
        getVariable
        push "c"
        getMember
        trace
        push "o"
        getVariable
        enumerate2
      loop:
        storeRegister 1
        push null
        equals2
        if done
        push r:1
        trace
        jump loop
      done:
        push "arr", 100, 9, 10, 3
        initArray
        setVariable
        push 16, 1, "arr"
        getVariable
        push "sort"
        callMethod
        pop
        push 1, 1, "arr"
        getVariable
        push "push"
        callMethod
        trace
        push "arr"
        getVariable
        trace
        push "arr"
        getVariable
        push "length", 2
        setMember
        push "arr"
        getVariable
        push "length"
        getMember
        trace
    )";
    // For-in visits the prototype's names first, then the object's own,
    // newest first (initObject makes them from the top of the stack down).
    EXPECT_EQ(Traced({script}), (Lines{"3", "c", "a", "b", "4", "9,10,100,1", "2"}));
}

// calls = 0; function cmp(a, b) { return ++calls == 1 ? 1 : -1; }
// arr = [9, ..., 0]; arr.sort(cmp); arr.sort(NUMERIC); trace(arr);
// A compare function that is no order (it contradicts itself) leaves the
// array a reordering of what it held.
TEST(ScriptRuntime, ASortByACompareFunctionThatIsNoOrderKeepsEveryElement) {
    const std::string script = R"(
        push "calls", 0
        setVariable
        function cmp(a, b)
          push "calls", "calls"
          getVariable
          increment
          setVariable
          push 2, "calls"
          getVariable
          push 1
          equals2
          multiply
          push 1
          subtract
          return
        end
        push "arr", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10
        initArray
        setVariable
        push "cmp"
        getVariable
        push 1, "arr"
        getVariable
        push "sort"
        callMethod
        pop
        push 16, 1, "arr"
        getVariable
        push "sort"
        callMethod
        trace
    )";
    EXPECT_EQ(Traced({script}), Lines{"0,1,2,3,4,5,6,7,8,9"});
}

// o = {}; o.toString = 1; o.valueOf = 2; ASSetPropFlags(o, "valueOf", 1); for (k in o) trace(k);
// A name hidden only on Object.prototype still shows on the object that
// has its own; one the object hides stays hidden.
TEST(ScriptRuntime, ForInAsksTheNearestHolderOfEachName) {
    const std::string script = R"(
        push "o", 0
        initObject
        setVariable
        push "o"
        getVariable
        push "toString", 1
        setMember
        push "o"
        getVariable
        push "valueOf", 2
        setMember
        push 1, "valueOf", "o"
        getVariable
        push 3, "ASSetPropFlags"
        callFunction
        pop
        push "o"
        getVariable
        enumerate2
      loop:
        storeRegister 1
        push null
        equals2
        if done
        push r:1
        trace
        jump loop
      done:
    )";
    EXPECT_EQ(Traced({script}), (Lines{"toString"}));
}

TEST(ScriptRuntime, ClassesWithExtendsSuperAndInstanceof) {
    // (this, then super, preloaded into the first registers)
    // function A(x) { this.x = x; }  A.prototype.hello = function() { return "A" + this.x; };
    // function B(x) { super(x); }     B extends A;
    // B.prototype.hello = function() { return "B" + super.hello(); };
    // b = new B(5); trace(b.hello()); trace(b instanceof A); trace(b.x);
    const std::string script = R"(
        function2 A(r2:x) regs=3 flags=0x0001
          push r:1, "x", r:2
          setMember
        end
        function2 B(r3:x) regs=4 flags=0x0011
          push r:3, 1, r:2, undefined
          callMethod
          pop
        end
        push "B"
        getVariable
        push "A"
        getVariable
        extends
        push "A"
        getVariable
        push "prototype"
        getMember
        push "hello"
        function2 () regs=2 flags=0x0001
          push "A", r:1, "x"
          getMember
          add2
          return
        end
        setMember
        push "B"
        getVariable
        push "prototype"
        getMember
        push "hello"
        function2 () regs=3 flags=0x0011
          push "B", 0, r:2, "hello"
          callMethod
          add2
          return
        end
        setMember
        push "b", 5, 1, "B"
        newObject
        setVariable
        push 0, "b"
        getVariable
        push "hello"
        callMethod
        trace
        push "b"
        getVariable
        push "A"
        getVariable
        instanceOf
        trace
        push "b"
        getVariable
        push "x"
        getMember
        trace
    )";
    EXPECT_EQ(Traced({script}), (Lines{"BA5", "true", "5"}));
}

TEST(ScriptRuntime, ThrowsReachTheNearestCatchAndFinallyRuns) {
    const std::string script = R"(
        function boom()
          push "from inside"
          throw
        end
        try catch=e
          push 0, "boom"
          callFunction
          push "not reached"
          trace
        catch
          push "e"
          getVariable
          trace
        finally
          push "finally"
          trace
        end
        try catchReg=1
          push "in a register"
          throw
        catch
          push r:1
          trace
        end
        push "after"
        trace
    )";
    EXPECT_EQ(Traced({script}), (Lines{"from inside", "finally", "in a register", "after"}));
}

TEST(ScriptRuntime, AnUncaughtThrowEndsOnlyItsScript) {
    EXPECT_EQ(Traced({"push \"x\"\nthrow\npush \"no\"\ntrace", "push \"next frame\"\ntrace"}, 7, 2),
              Lines{"next frame"});
}

TEST(ScriptRuntime, UnknownActionsAreSteppedOverWithoutTouchingTheStack) {
    // 0xEE carries three bytes, 0x7F none; neither may pop or push.
    EXPECT_EQ(Traced({"push 1, 2\nraw 0xEE 1 2 3\nraw 0x7F\nadd2\ntrace"}), Lines{"3"});
    // getURL2 takes both of its operands.
    EXPECT_EQ(Traced({"push 7, \"http://x\", \"_blank\"\nraw 0x9A 0\ntrace"}), Lines{"7"});
}

TEST(ScriptRuntime, EnterFrameHandlersAndIntervalsRun) {
    // _root.onEnterFrame = function() { trace("frame"); };
    // setInterval(function() { trace("tick"); }, 1);
    const std::string setup = R"(
        push "_root"
        getVariable
        push "onEnterFrame"
        function ()
          push "frame"
          trace
        end
        setMember
        push 1
        function ()
          push "tick"
          trace
        end
        push 2, "setInterval"
        callFunction
        push "id"
        stackSwap
        setVariable
    )";
    const std::string stop = "push \"id\"\ngetVariable\npush 1, \"clearInterval\"\ncallFunction\npop";
    const auto lines = Traced({setup, "", stop, ""}, 7, 4);
    EXPECT_EQ(lines, (Lines{"frame", "tick", "frame", "frame"}));
}

TEST(ScriptRuntime, ScaleAndRotationReadBackAsSet) {
    const std::string script = R"(
        push "kid"
        getVariable
        push "_xscale", -50
        setMember
        push "kid"
        getVariable
        push "_rotation", 270
        setMember
        push "kid"
        getVariable
        push "_xscale"
        getMember
        trace
        push "kid"
        getVariable
        push "_rotation"
        getMember
        trace
        push "kid"
        getVariable
        push "_yscale"
        getMember
        trace
    )";
    EXPECT_EQ(Traced({script}), (Lines{"-50", "-90", "100"}));
}

// Where kid.gotoAndStop(frame) leaves the 4-frame kid, starting from frame 3.
TEST(ScriptRuntime, FrameNumbersWrapAndStopAtTheEnds) {
    struct Case {
        const char* frame;
        const char* expect;
    };
    const Case cases[] = {
        {"2", "2"},       {"999", "4"},          {"0", "3"},          {"-99", "3"},
        {"NaN", "3"},     {"4294967298", "2"},   {"2147483648", "4"}, {"\"2\"", "2"},
        {"\"2.5\"", "3"}, {"\"nolabel\"", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const std::string script = std::string("push 3, 1, \"kid\"\ngetVariable\npush \"gotoAndStop\"\ncallMethod\npop\n") +
                                   "push " + c.frame + ", 1, \"kid\"\ngetVariable\npush \"gotoAndStop\"\ncallMethod\npop\n" +
                                   "push \"kid\"\ngetVariable\npush \"_currentframe\"\ngetMember\ntrace";
        EXPECT_EQ(Traced({script}), Lines{c.expect});
    }
}

TEST(ScriptRuntime, AJumpPastTheLastFrameLandsThereWithoutItsScript) {
    const std::string last = "push \"last frame ran\"\ntrace";
    EXPECT_EQ(Traced({"gotoFrame 40\npush \"\", 4\ngetProperty\ntrace", last}), Lines{"2"});
    EXPECT_EQ(Traced({"gotoFrame 1\npush \"\", 4\ngetProperty\ntrace", last}), (Lines{"2", "last frame ran"}));
}

TEST(ScriptRuntime, AttachedClipsLoadAfterTheFrameThatMadeThem) {
    // kid2 = attachMovie("kid", "kid2", 5); kid2.onLoad never set, but the
    // class-less clip still has its first frame; its path and depth print.
    const std::string script = R"(
        push 5, "kid2", "kid", 3, "_root"
        getVariable
        push "attachMovie"
        callMethod
        pop
        push "_root"
        getVariable
        push "kid2"
        getMember
        trace
        push 0, "kid2"
        getVariable
        push "getDepth"
        callMethod
        trace
        push 0, "kid2"
        getVariable
        push "removeMovieClip"
        callMethod
        pop
        push "kid2"
        getVariable
        trace
    )";
    EXPECT_EQ(Traced({script}), (Lines{"_level0.kid2", "5", "undefined"}));
}

TEST(ScriptRuntime, TheCollectorFreesCyclesAndKeepsWhatIsReachable) {
    // 2000 pairs pointing at each other, each dropped; `kept` stays.
    const std::string script = R"(
        push "kept", "v", 42, 1
        initObject
        setVariable
        push "i", 0
        setVariable
      top:
        push "i"
        getVariable
        push 2000
        less2
        not
        if done
        push "a", 0
        initObject
        setVariable
        push "a"
        getVariable
        push "b", 0
        initObject
        setMember
        push "a"
        getVariable
        push "b"
        getMember
        push "a", "a"
        getVariable
        setMember
        push "i", "i"
        getVariable
        increment
        setVariable
        jump top
      done:
    )";
    Movie m(ScriptMovie({script}));
    auto& rt = m.Scripts();
    const size_t before = rt.Objects().Count();
    rt.Collect();
    const size_t after = rt.Objects().Count();
    EXPECT_LT(after + 3000, before);
    script::Value kept = rt.Get(m.Root().Face, "kept");
    ASSERT_TRUE(kept.IsObject());
    EXPECT_EQ(rt.Get(kept.O, "v").N, 42);
    // Collecting again frees nothing more: all that is left is reachable.
    rt.Collect();
    EXPECT_EQ(rt.Objects().Count(), after);
}

// Sets `name` to a string of 16 << doublings characters.
std::string LongString(const std::string& name, int doublings) {
    const std::string n = "\"" + name + "\"";
    return "push " + n + ", \"0123456789abcdef\"\nsetVariable\npush \"i\", 0\nsetVariable\ndouble:\npush " + n + ", " +
           n + "\ngetVariable\npush " + n + "\ngetVariable\nadd2\nsetVariable\npush \"i\", \"i\"\ngetVariable\n" +
           "increment\nsetVariable\npush \"i\"\ngetVariable\npush " + std::to_string(doublings) + "\nless2\nif double\n";
}

TEST(ScriptRuntime, RunawayScriptsAreCutOffAndTheMoviePlaysOn) {
    const std::string forever = "push \"start\"\ntrace\nloop:\njump loop";
    const std::string recurse = "function f()\npush 0, \"f\"\ncallFunction\nend\npush 0, \"f\"\ncallFunction\npush \"no\"\ntrace";
    EXPECT_EQ(Traced({forever, "push \"later\"\ntrace"}, 7, 2), (Lines{"start", "later"}));
    EXPECT_EQ(Traced({recurse, "push \"later\"\ntrace"}, 7, 2), Lines{"later"});
    // Handling a long string costs as many steps as the text it copies.
    const std::string copying = LongString("s", 12) +
                                "push \"n\", 0\nsetVariable\nloop:\npush \"s\"\ngetVariable\npop\npush \"n\", \"n\"\n"
                                "getVariable\nincrement\nsetVariable\njump loop";
    EXPECT_EQ(Traced({copying, "push \"n\"\ngetVariable\npush 20000\nless2\ntrace"}, 7, 2), Lines{"true"});
}

TEST(ScriptRuntime, ScriptsAskingForMoreMemoryThanTheMovieHasEndTheirActionList) {
    // Each script traces "start", asks for far more than the heap's budget
    // and would trace "end"; the next frame's script still runs.
    const std::string longArray = "push \"a\", 0\ninitArray\nsetVariable\npush \"a\"\ngetVariable\npush \"length\", 10000000\nsetMember";
    const std::string newArray = "push 10000000, 1, \"Array\"\nnewObject\npop";
    for (const std::string& hungry : {longArray, newArray}) {
        const std::string script = "push \"start\"\ntrace\n" + hungry + "\npush \"end\"\ntrace";
        EXPECT_EQ(Traced({script, "push \"later\"\ntrace"}, 7, 2), (Lines{"start", "later"})) << hungry;
    }
    // A megabyte string kept a hundred times a frame: the third frame's
    // script fills the heap and ends early.
    auto keep = [](int upTo) {
        return "more:\npush \"s\"\ngetVariable\npush 1, \"kept\"\ngetVariable\npush \"push\"\ncallMethod\npush " +
               std::to_string(upTo) + "\nless2\nif more\npush \"stored\"\ntrace";
    };
    const std::string first = LongString("s", 16) + "push \"kept\", 0\ninitArray\nsetVariable\n" + keep(100);
    EXPECT_EQ(Traced({first, keep(200), keep(300), "push \"later\"\ntrace"}, 7, 4),
              (Lines{"stored", "stored", "later"}));
}

// _root.method(args...) as a listing, its result dropped.
// target.method(args...), its result dropped; args are push literals.
std::string CallOn(const std::string& target, const std::string& method, std::vector<std::string> args) {
    std::string pushes;
    for (auto it = args.rbegin(); it != args.rend(); ++it) pushes += (pushes.empty() ? "" : ", ") + *it;
    return "push " + (pushes.empty() ? "" : pushes + ", ") + std::to_string(args.size()) + ", \"" + target +
           "\"\ngetVariable\npush \"" + method + "\"\ncallMethod\npop\n";
}

std::string RootCall(const std::string& method, std::vector<std::string> args) {
    return CallOn("_root", method, std::move(args));
}

// A filled square drawn into `target` from (x, y), `size` pixels a side.
std::string DrawSquare(const std::string& target, const std::string& color, int x, int y, int size) {
    const std::string x0 = std::to_string(x), y0 = std::to_string(y), x1 = std::to_string(x + size),
                      y1 = std::to_string(y + size);
    return CallOn(target, "beginFill", {color}) + CallOn(target, "moveTo", {x0, y0}) + CallOn(target, "lineTo", {x1, y0}) +
           CallOn(target, "lineTo", {x1, y1}) + CallOn(target, "lineTo", {x0, y1}) + CallOn(target, "endFill", {});
}

TEST(ScriptRuntime, DrawnShapesFillWhicheverWayTheyGoRound) {
    // A red square drawn clockwise, a blue one the other way round, and a
    // green outline with no fill.
    std::string script = RootCall("beginFill", {"16711680"}) + RootCall("moveTo", {"10", "10"}) +
                         RootCall("lineTo", {"30", "10"}) + RootCall("lineTo", {"30", "30"}) +
                         RootCall("lineTo", {"10", "30"}) + RootCall("endFill", {});
    script += RootCall("beginFill", {"255", "100"}) + RootCall("moveTo", {"40", "40"}) + RootCall("lineTo", {"40", "60"}) +
              RootCall("lineTo", {"60", "60"}) + RootCall("lineTo", {"60", "40"}) + RootCall("endFill", {});
    script += RootCall("lineStyle", {"4", "65280"}) + RootCall("moveTo", {"100", "100"}) + RootCall("lineTo", {"200", "100"});
    script += "push \"_root\"\ngetVariable\npush \"_width\"\ngetMember\ntrace\n";
    const auto def = ScriptMovie({script});
    std::vector<std::string> lines;
    Movie m(def, nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    // From 2 (the kid's square at the origin) to 202 (the line's end and half its width).
    EXPECT_EQ(lines, Lines{"202"});
    render::Image image;
    image.Resize(550, 400);
    movie::StageRenderer renderer(render::Quality::High);
    renderer.Render(m, image);
    auto at = [&](int x, int y) { return image.Pixels[static_cast<size_t>(y) * 550 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(20, 20), 0xFF0000u);
    EXPECT_EQ(at(50, 50), 0x0000FFu);
    EXPECT_EQ(at(150, 100), 0x00FF00u);
    EXPECT_EQ(at(35, 35), 0xFFFFFFu);
    EXPECT_EQ(at(150, 110), 0xFFFFFFu);
}

TEST(ScriptRuntime, GradientFillsPlaceTheirSquareByBoxOrMatrix) {
    // Black to white across x 100..200: once by a box, once by the older
    // 3x3 matrix over a unit square, 200 pixels lower.
    std::string script = R"(
        push "cols", 16777215, 0, 2
        initArray
        setVariable
        push "alphas", 100, 100, 2
        initArray
        setVariable
        push "ratios", 255, 0, 2
        initArray
        setVariable
        push "box", "matrixType", "box", "x", 100, "y", 0, "w", 100, "h", 100, "r", 0, 6
        initObject
        setVariable
        push "old", "a", 100, "b", 0, "d", 0, "e", 100, "g", 150, "h", 250, 6
        initObject
        setVariable
    )";
    const auto fill = [](const std::string& matrix) {
        return "push \"" + matrix + "\"\ngetVariable\npush \"ratios\"\ngetVariable\npush \"alphas\"\ngetVariable\n"
               "push \"cols\"\ngetVariable\npush \"linear\", 5, \"_root\"\ngetVariable\npush \"beginGradientFill\"\n"
               "callMethod\npop\n";
    };
    for (const auto& [matrix, top] : {std::pair{"box", 0}, {"old", 200}}) {
        const std::string y0 = std::to_string(top), y1 = std::to_string(top + 100);
        script += fill(matrix) + RootCall("moveTo", {"100", y0}) + RootCall("lineTo", {"200", y0}) +
                  RootCall("lineTo", {"200", y1}) + RootCall("lineTo", {"100", y1}) + RootCall("endFill", {});
    }
    // Lists of different lengths begin no fill: nothing drawn at 300.
    script += RootCall("beginGradientFill", {"\"linear\"", "1", "2", "3"}) + RootCall("moveTo", {"300", "0"}) +
              RootCall("lineTo", {"400", "0"}) + RootCall("lineTo", {"400", "100"}) + RootCall("endFill", {});
    Movie m(ScriptMovie({script}), nullptr, 0);
    render::Image image;
    image.Resize(550, 400);
    movie::StageRenderer renderer(render::Quality::High);
    renderer.Render(m, image);
    auto red = [&](int x, int y) { return static_cast<int>(image.Pixels[static_cast<size_t>(y) * 550 + x] >> 16 & 0xFF); };
    for (int top : {0, 200}) {
        SCOPED_TRACE(top);
        EXPECT_LT(red(102, top + 50), 0x20);
        EXPECT_NEAR(red(150, top + 50), 0x80, 0x10);
        EXPECT_GT(red(198, top + 50), 0xE0);
    }
    EXPECT_EQ(image.Pixels[50 * 550 + 350] & 0xFFFFFF, 0xFFFFFFu);
}

TEST(ScriptRuntime, AScriptMaskShowsItsClipThroughItsShapeAndIsNotDrawn) {
    // a: red 0..100; m (a sibling, moved by 20): blue 30..130, so 50..150 on
    // the stage. a.setMask(m) on frame 1, a.setMask(null) on frame 2.
    const std::string setup = RootCall("createEmptyMovieClip", {"\"a\"", "10"}) +
                              RootCall("createEmptyMovieClip", {"\"m\"", "11"}) + DrawSquare("a", "16711680", 0, 0, 100) +
                              DrawSquare("m", "255", 30, 30, 100) +
                              "push \"m\"\ngetVariable\npush \"_x\", 20\nsetMember\npush \"m\"\ngetVariable\npush \"_y\", 20\nsetMember\n" +
                              "push \"m\"\ngetVariable\npush 1, \"a\"\ngetVariable\npush \"setMask\"\ncallMethod\npop\n";
    const std::string unmask = CallOn("a", "setMask", {"null"});
    Movie m(ScriptMovie({setup, unmask}), nullptr, 0);
    movie::StageRenderer renderer(render::Quality::High);
    auto picture = [&] {
        render::Image image;
        image.Resize(550, 400);
        renderer.Render(m, image);
        return image;
    };
    auto at = [](const render::Image& image, int x, int y) { return image.Pixels[static_cast<size_t>(y) * 550 + x] & 0xFFFFFF; };
    const render::Image masked = picture();
    EXPECT_EQ(at(masked, 40, 40), 0xFFFFFFu);   // a, outside the mask
    EXPECT_EQ(at(masked, 75, 75), 0xFF0000u);   // a, inside it
    EXPECT_EQ(at(masked, 125, 125), 0xFFFFFFu); // the mask itself
    m.Tick();
    const render::Image plain = picture();
    EXPECT_EQ(at(plain, 40, 40), 0xFF0000u);
    EXPECT_EQ(at(plain, 125, 125), 0x0000FFu);
}

TEST(ScriptRuntime, AnEmptyClipDuplicatesWithWhatWasDrawnInIt) {
    const std::string script = RootCall("createEmptyMovieClip", {"\"a\"", "10"}) + DrawSquare("a", "255", 0, 0, 100) +
                               CallOn("a", "duplicateMovieClip", {"\"b\"", "20"}) +
                               "push \"b\"\ngetVariable\npush \"_width\"\ngetMember\ntrace\n";
    EXPECT_EQ(Traced({script}), Lines{"100"});
}

TEST(ScriptRuntime, AClipTheTimelinePlacesBecomesAnInstanceOfItsSymbolsClass) {
    // A sprite with no frame of its own, exported as "thing"; its set-up
    // script registers the class on the frame that places it, after the
    // placement in the file, as compilers write it.
    SwfWriter w(MovieHeader{.Version = 7});
    TagList empty;
    empty.End();
    w.DefineSprite(2, empty);
    w.ExportAssets(2, "thing");
    Place(w, {.Depth = 1, .Character = 2, .Name = std::string("t")});
    ByteWriter init;
    // The set-up script runs in the sprite's first instance: the class
    // goes where everyone finds it.
    init.U16(2).Append(Assemble(R"(
        push "_global"
        getVariable
        push "Thing"
        function ()
          push "constructed, frames: "
          push "this"
          getVariable
          push "_totalframes"
          getMember
          add2
          trace
        end
        setMember
        push "Thing"
        getVariable
        push "prototype"
        getMember
        push "onLoad"
        function ()
          push "loaded"
          trace
        end
        setMember
        push "Thing"
        getVariable
        push "thing", 2, "Object"
        getVariable
        push "registerClass"
        callMethod
        pop
    )"));
    w.Tag(tag::DoInitAction, init.Take());
    w.DoAction(Assemble(R"(
        push "t"
        getVariable
        push "Thing"
        getVariable
        instanceOf
        trace
    )"));
    w.ShowFrame().End();
    Lines lines;
    Movie m(LoadMovie(w), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(lines, (Lines{"constructed, frames: 1", "loaded", "true"}));
}

}  // namespace
}  // namespace qb::test
