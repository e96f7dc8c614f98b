// flash.geom through scripts: Point, Rectangle, Matrix, ColorTransform and a
// clip's Transform; how they print, what they answer for odd arguments, and
// what for-in sees.
#include "flash/script/Runtime.h"
#include "tests/support/ActionAssembler.h"
#include "tests/unit/flash/FlashTestMovies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb::test {
namespace {

using Lines = std::vector<std::string>;

// Builds a one-frame movie of the given version whose only action is the listing followed by stop.
// It returns every line the script traced, in order. The lines are gathered by the callback while
// the Movie is being constructed, and nothing advances the movie afterwards, so only what runs on
// creation is seen.
Lines Traced(const std::string& script, uint8_t version = 8) {
    SwfWriter w(MovieHeader{.Version = version});
    w.DoAction(Assemble(script + "stop\n"));
    w.ShowFrame();
    w.End();
    Lines lines;
    // The trace callback appends to the local vector, which it captures by reference; the vector
    // is declared before m, so it outlives the movie.
    movie::Movie m(LoadMovie(w), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    return lines;
}

// Listing fragments; each pushes one value.
using Code = std::string;

// Pushes the text verbatim, so a string needs its own quotes: Lit("\"k\"") pushes the string k,
// while Lit("1") pushes a number and Lit("undefined") pushes the undefined value.
Code Lit(const std::string& literal) { return "push " + literal + "\n"; }

// Turns a dotted name into lookups: the first part is read with getVariable and each later part
// with getMember on the value before it. For example, "p.length" becomes push "p", getVariable,
// push "length", getMember.
Code Path(const std::string& dotted) {
    Code out;
    size_t from = 0;
    for (bool first = true;; first = false) {
        const size_t dot = dotted.find('.', from);
        // On the last part dot is npos; substr then takes the rest of the string, because a count
        // running past the end is clamped.
        out += "push \"" + dotted.substr(from, dot - from) + "\"\n" + (first ? "getVariable\n" : "getMember\n");
        if (dot == std::string::npos) return out;
        from = dot + 1;
    }
}

// Pushes the arguments last to first, so the first argument sits just below the count, which is
// pushed last. For example, Args({Lit("3"), Lit("4")}) emits push 4, push 3, push 2.
Code Args(const std::vector<Code>& args) {
    Code out;
    for (auto it = args.rbegin(); it != args.rend(); ++it) out += *it;
    return out + "push " + std::to_string(args.size()) + "\n";
}

// new flash.geom.<cls>(args)
Code New(const std::string& cls, const std::vector<Code>& args = {}) {
    // The class is looked up through flash.geom each time the emitted code runs, so a script that
    // has replaced _global.flash changes what later constructions see.
    return Args(args) + Path("flash.geom") + "push \"" + cls + "\"\nnewMethod\n";
}

Code Call(const std::string& target, const std::string& method, const std::vector<Code>& args = {}) {
    // Same layout as New, but the method is called on the value found at target; its result stays
    // on the stack for Trace or Do to consume.
    return Args(args) + Path(target) + "push \"" + method + "\"\ncallMethod\n";
}

// Statements.
std::string Let(const std::string& name, const Code& value) { return "push \"" + name + "\"\n" + value + "setVariable\n"; }
// Emits the target, then the member name, then the value; setMember pops them in the reverse
// order.
std::string SetMember(const std::string& target, const std::string& name, const Code& value) {
    return Path(target) + "push \"" + name + "\"\n" + value + "setMember\n";
}
// pop drops a call's result, so no value is left over on the stack between statements.
std::string Do(const Code& value) { return value + "pop\n"; }
std::string Trace(const Code& value) { return value + "trace\n"; }
// for (k in value) trace(k); `tag` keeps each loop's labels apart.
std::string TraceKeys(const Code& value, const std::string& tag) {
    // enumerate2 leaves a null marker below the keys. storeRegister keeps each key on the stack
    // for the null comparison and in register 1 for the trace, and the loop ends when it reaches
    // the marker. Distinct tags are needed when two loops share one listing, as in the for-in case
    // with "1" and "2".
    return value + "enumerate2\nloop" + tag + ":\nstoreRegister 1\npush null\nequals2\nif done" + tag +
           "\npush r:1\ntrace\njump loop" + tag + "\ndone" + tag + ":\n";
}

// Each case is a whole script plus the lines it must trace, in order. The expectations carry
// worked numbers: Point(3, 4) has length 5, and translate(10, 20) then scale(2, 3) gives tx=20,
// ty=60. Also, createGradientBox(1638.4, 3276.8) gives a=1, d=2, tx=819.2, ty=1638.4, with half
// the width and height as the offsets.
TEST(GeomScript, ClassesAnswerAsThePlayers) {
    struct Case {
        const char* name;
        std::string script;
        Lines expect;
    };
    // This is listing text, not an object, so each case that splices it in builds a fresh Point(3,
    // 4).
    const Code p34 = New("Point", {Lit("3"), Lit("4")});
    // Setting rgb to 16718080, which is 0xFF1900, zeroes the colour multipliers and splits into
    // redOffset 255, greenOffset 25, blueOffset 0. In the last transform, offsets 300, -5 and
    // 255.9 read back as rgb 16711935 (0xFF00FF), so each offset lands in 0 to 255.
    const Case cases[] = {
        {"points keep what they were given",
         Trace(New("Point")) + Trace(New("Point", {Lit("1")})) + Let("p", p34) + Trace(Path("p.length")) +
             Trace(Call("p", "add", {New("Point", {Lit("1"), Lit("2")})})) +
             Trace(Call("p", "subtract", {New("Point", {Lit("1"), Lit("2")})})) + Trace(Call("p", "add", {Lit("undefined")})) +
             Trace(Call("p", "equals", {Call("p", "clone")})) + Do(Call("p", "offset", {Lit("1")})) + Trace(Path("p")),
         {"(x=0, y=0)", "(x=1, y=undefined)", "5", "(x=4, y=6)", "(x=2, y=2)", "(x=NaN, y=NaN)", "true", "(x=4, y=NaN)"}},
        {"point statics",
         Trace(Call("flash.geom.Point", "distance", {New("Point", {Lit("-100"), Lit("200")}), New("Point", {Lit("100"), Lit("200")})})) +
             Trace(Call("flash.geom.Point", "interpolate", {New("Point", {Lit("-100"), Lit("-200")}), New("Point", {Lit("100"), Lit("200")}), Lit("2")})) +
             Trace(Call("flash.geom.Point", "interpolate")) + Trace(Call("flash.geom.Point", "polar", {Lit("5"), Lit("0")})),
         {"200", "(x=-300, y=-600)", "(x=NaN, y=NaN)", "(x=5, y=0)"}},
        {"normalize scales only a point of two numbers",
         Let("p", New("Point", {Lit("100"), Lit("200")})) + Do(Call("p", "normalize", {Lit("10")})) + Trace(Path("p")) +
             Let("q", New("Point", {Lit("undefined"), Lit("100")})) + Do(Call("q", "normalize", {Lit("3")})) + Trace(Path("q")) +
             Let("z", New("Point")) + Do(Call("z", "normalize", {Lit("3")})) + Trace(Path("z")),
         {"(x=4.47213595499958, y=8.94427190999916)", "(x=undefined, y=100)", "(x=0, y=0)"}},
        {"rectangle edges and questions",
         Let("r", New("Rectangle", {Lit("1"), Lit("3"), Lit("5"), Lit("7")})) + Trace(Path("r.bottomRight")) +
             Trace(Call("r", "contains", {Lit("1"), Lit("3")})) + Trace(Call("r", "contains", {Lit("6"), Lit("10")})) +
             Trace(Call("r", "contains", {Lit("4"), Lit("undefined")})) + SetMember("r", "left", Lit("\"0\"")) + Trace(Path("r")) +
             Trace(Call("r", "intersection", {New("Rectangle", {Lit("3"), Lit("5"), Lit("7"), Lit("9")})})) +
             Trace(Call("r", "union", {New("Rectangle", {Lit("3"), Lit("5"), Lit("7"), Lit("9")})})) +
             Trace(Call("r", "intersects")) + Trace(Call("r", "union")) +
             Trace(Call("r", "isEmpty")),
         {"(x=6, y=10)", "true", "false", "undefined", "(x=0, y=3, w=6, h=7)", "(x=3, y=5, w=3, h=5)",
          "(x=0, y=3, w=10, h=11)", "false", "(x=NaN, y=NaN, w=NaN, h=NaN)", "false"}},
        {"matrices",
         Let("m", New("Matrix")) + Do(Call("m", "translate", {Lit("10"), Lit("20")})) + Do(Call("m", "scale", {Lit("2"), Lit("3")})) +
             Trace(Path("m")) + Do(Call("m", "invert")) + Trace(Call("m", "transformPoint", {New("Point", {Lit("20"), Lit("60")})})) +
             Trace(Call("m", "deltaTransformPoint", {New("Point", {Lit("2"), Lit("3")})})) +
             Let("n", New("Matrix", {Lit("1"), Lit("2"), Lit("3"), Lit("4"), Lit("5"), Lit("6")})) +
             Do(Call("n", "concat", {New("Matrix", {Lit("2"), Lit("0"), Lit("0"), Lit("2"), Lit("1"), Lit("1")})})) + Trace(Path("n")) +
             Let("s", New("Matrix", {Lit("1"), Lit("2"), Lit("2"), Lit("4"), Lit("0"), Lit("0")})) + Do(Call("s", "invert")) +
             Trace(Path("s")) + Do(Call("s", "createGradientBox", {Lit("1638.4"), Lit("3276.8")})) + Trace(Path("s")),
         {"(a=2, b=0, c=0, d=3, tx=20, ty=60)", "(x=0, y=0)", "(x=1, y=1)", "(a=2, b=4, c=6, d=8, tx=11, ty=13)",
          "(a=1, b=0, c=0, d=1, tx=0, ty=0)", "(a=1, b=0, c=0, d=2, tx=819.2, ty=1638.4)"}},
        {"colour transforms hold numbers",
         Let("c", New("ColorTransform")) + SetMember("c", "rgb", Lit("16718080")) + Trace(Path("c.rgb")) + Trace(Path("c")) +
             Let("h", New("ColorTransform", {Lit("0.5"), Lit("0.5"), Lit("0.5"), Lit("0.5"), Lit("10"), Lit("20"), Lit("30"), Lit("40")})) +
             Do(Call("h", "concat", {Path("h")})) + Trace(Path("h")) + Do(Call("h", "concat", {Lit("5")})) + Trace(Path("h.alphaOffset")) +
             SetMember("h", "redMultiplier", Lit("\"x\"")) + Trace(Path("h.redMultiplier")) +
             Trace(New("ColorTransform", {Lit("1"), Lit("1"), Lit("1"), Lit("1"), Lit("300"), Lit("-5"), Lit("255.9"), Lit("0")}) +
                   "push \"rgb\"\ngetMember\n"),
         {"16718080",
          "(redMultiplier=0, greenMultiplier=0, blueMultiplier=0, alphaMultiplier=1, redOffset=255, greenOffset=25, blueOffset=0, alphaOffset=0)",
          "(redMultiplier=0.25, greenMultiplier=0.25, blueMultiplier=0.25, alphaMultiplier=0.25, redOffset=15, greenOffset=30, blueOffset=45, alphaOffset=60)",
          "60", "NaN", "16711935"}},
        {"a clip's transform reads and writes its matrix and colours",
         Do(Call("_root", "createEmptyMovieClip", {Lit("\"k\""), Lit("1")})) + SetMember("k", "_x", Lit("10")) +
             Trace(Path("k.transform.matrix")) + Let("t", Path("k.transform")) +
             SetMember("t", "matrix", New("Matrix", {Lit("2"), Lit("0"), Lit("0"), Lit("2"), Lit("5"), Lit("6")})) +
             Trace(Path("k._xscale")) + Trace(Path("k._y")) +
             SetMember("t", "colorTransform", New("ColorTransform", {Lit("0.5"), Lit("1"), Lit("1"), Lit("1"), Lit("10"), Lit("0"), Lit("0"), Lit("0")})) +
             Trace(Path("k.transform.colorTransform")) + Trace(New("Transform") + "typeOf\n"),
         {"(a=1, b=0, c=0, d=1, tx=10, ty=0)", "200", "6",
          "(redMultiplier=0.5, greenMultiplier=1, blueMultiplier=1, alphaMultiplier=1, redOffset=10, greenOffset=0, blueOffset=0, alphaOffset=0)",
          "undefined"}},
        {"results come from the package as scripts left it",
         Let("p", p34) + SetMember("_global", "flash", Lit("5")) + Trace(Call("p", "clone")) + Trace(Path("_global.flash")),
         {"undefined", "5"}},
        {"for-in: a point's own fields, a colour transform's prototype",
         TraceKeys(p34, "1") + TraceKeys(New("ColorTransform"), "2"),
         {"y", "x", "toString", "concat", "rgb", "blueOffset", "greenOffset", "redOffset", "alphaOffset", "blueMultiplier",
          "greenMultiplier", "redMultiplier", "alphaMultiplier"}},
    };
    // Every case runs in its own version 8 movie, so variables set by one case never reach
    // another; the case name is printed only when the lines differ.
    for (const Case& c : cases) EXPECT_EQ(Traced(c.script), c.expect) << c.name;
}

TEST(GeomScript, MoviesBeforeEightHaveNoPackage) {
    // Traces the type of flash, then creates clip k on _root and traces the type of its transform.
    const std::string script = Trace(Path("flash") + "typeOf\n") +
                               Do(Call("_root", "createEmptyMovieClip", {Lit("\"k\""), Lit("1")})) +
                               Trace(Path("k.transform") + "typeOf\n");
    // A version 7 movie sees neither the flash package nor a clip's transform, so both typeOf
    // results are undefined.
    EXPECT_EQ(Traced(script, 7), (Lines{"undefined", "undefined"}));
    // The same script at version 8 finds both as objects.
    EXPECT_EQ(Traced(script, 8), (Lines{"object", "object"}));
}

}  // namespace
}  // namespace qb::test
