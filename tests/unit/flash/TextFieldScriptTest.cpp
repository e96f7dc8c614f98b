// Text fields and text formats as scripts see them: a placed field's
// properties, html text in and out, formats over spans, the variable a
// field is bound to, fields scripts make, and TextFormat's conversions.
#include "flash/movie/HtmlText.h"
#include "tests/support/ActionAssembler.h"
#include "tests/support/TextBuilder.h"
#include "tests/unit/flash/FlashTestMovies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb::test {
namespace {

using Lines = std::vector<std::string>;

// Listing pieces: `o.p = v` (v a literal of the assembler), trace(o.p),
// o.m(args) left on the stack.
std::string Put(const std::string& o, const std::string& p, const std::string& v) {
    // Pushes the object's name and resolves it with getVariable, then pushes the property name and
    // the value; setMember takes all three, so the piece leaves the stack as it found it.
    return "push \"" + o + "\"\ngetVariable\npush \"" + p + "\", " + v + "\nsetMember\n";
}
// getMember replaces the object and the name with the property's value, and trace then consumes
// it, so this piece also leaves nothing on the stack.
std::string Show(const std::string& o, const std::string& p) {
    return "push \"" + o + "\"\ngetVariable\npush \"" + p + "\"\ngetMember\ntrace\n";
}
// `args` in call order, as assembler literals.
std::string Call(const std::string& o, const std::string& m, const std::vector<std::string>& args) {
    // Arguments are pushed last to first so the first argument ends up nearest the top, under the
    // count, the object and the method name; callMethod's result stays on the stack for the caller
    // to pop or use.
    std::string s;
    for (auto it = args.rbegin(); it != args.rend(); ++it) s += "push " + *it + "\n";
    return s + "push " + std::to_string(args.size()) + ", \"" + o + "\"\ngetVariable\npush \"" + m + "\"\ncallMethod\n";
}
// The variable name goes first so it sits beneath the new object when setVariable runs; e.g. ("f",
// {"\"Blocks\"", "12"}) pushes "f", 12, "Blocks", 2, "TextFormat".
std::string NewFormat(const std::string& var, const std::vector<std::string>& args) {
    std::string s = "push \"" + var + "\"\n";
    for (auto it = args.rbegin(); it != args.rend(); ++it) s += "push " + *it + "\n";
    return s + "push " + std::to_string(args.size()) + ", \"TextFormat\"\nnewObject\nsetVariable\n";
}

// A movie with a field named "field" made from `tag` that runs `script` in
// its first frame. The field may use font 2, BlockFont.
Lines Traced(const std::string& script, uint8_t version = 8, const EditTextTag& tag = {}) {
    // The header's version sets which version rules the scripts run under; several tests pass 7 to
    // compare with 8.
    SwfWriter w(MovieHeader{.Version = version});
    DefineFont2(w, 2, BlockFont());
    DefineEditText(w, 1, tag);
    Place(w, {.Depth = 1, .Character = 1, .Name = std::string("field")});
    w.DoAction(Assemble(script));
    w.ShowFrame().End();
    Lines lines;
    // The tests read the traces right after construction, so they depend on the first frame's
    // actions having run by then; no Tick is needed.
    movie::Movie m(LoadMovie(w), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    return lines;
}

TEST(TextFieldScript, PlacedFieldAnswersItsProperties) {
    EditTextTag tag;
    tag.Text = "hello";
    tag.MaxLength = 12;
    tag.Border = true;
    const std::string script = Show("field", "text") + Show("field", "length") + Show("field", "maxChars") +
                               Show("field", "border") + Show("field", "type") + Show("field", "variable") +
                               "push \"field\"\ngetVariable\ntypeOf\ntrace\n" +
                               // Line breaks read back as '\r'.
                               Put("field", "text", "\"a\\nb\"") + Show("field", "text") + Show("field", "length") +
                               Put("field", "type", "\"INPUT\"") + Show("field", "type") +
                               Put("field", "type", "\"nonsense\"") + Show("field", "type") +
                               Put("field", "autoSize", "true") + Show("field", "autoSize") +
                               Put("field", "_x", "15") + Show("field", "_x") + Show("field", "_width") +
                               // A field is its own first listener.
                               Show("field", "_listeners");
    // "a\nb" is three characters once its break becomes '\r'. "nonsense" leaves the type at
    // "input", autoSize true reads back as "left", and the field was never bound, so variable is
    // null.
    EXPECT_EQ(Traced(script, 8, tag), (Lines{"hello", "5", "12", "true", "dynamic", "null", "object", "a\rb", "3", "input",
                                              "input", "left", "15", "100", "_level0.field"}));
}

TEST(TextFieldScript, HtmlTextPrintsParagraphsAndRuns) {
    EditTextTag tag;
    tag.Html = true;
    tag.Multiline = true;
    tag.FontClass = "Arial";
    const std::string head = "<P ALIGN=\"LEFT\"><FONT FACE=\"Arial\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">";
    // The second paragraph has no <p>, so it prints with the default head. "&amp;" is escaped
    // again on output but reads as '&' in text. The seven-digit colour keeps only its last six
    // digits, #345678.
    const std::string script = Put("field", "htmlText", "\"<p align='center'>a<b>b</b></p>c &amp; <font color='#2345678'>d</font>\"") +
                               Show("field", "htmlText") + Show("field", "text") +
                               Put("field", "htmlText", "\"\"") + Show("field", "htmlText");
    EXPECT_EQ(Traced(script, 8, tag),
              (Lines{"<P ALIGN=\"CENTER\"><FONT FACE=\"Arial\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">a<B>b</B></FONT></P>" +
                         head + "c &amp; <FONT COLOR=\"#345678\">d</FONT></FONT></P>",
                     "ab\rc & d", ""}));
}

// The third argument to ParseHtml is false in every case here and true in the whitespace check
// below; the fourth is the field's multiline flag.
TEST(TextFieldScript, ParagraphsBreakOnlyInMultilineFields) {
    const movie::TextFormat base = movie::DefaultTextFormat();
    struct Case {
        const char* Html;
        bool Multiline;
        std::u32string Text;
    } cases[] = {
        {"<p>a</p>b", true, U"a\rb"},
        {"<p>a</p>b", false, U"ab"},
        {"a<br>b", false, U"a\rb"},
        {"a\nb", false, U"a\rb"},
        {"x<li>y</li>", true, U"x\ry\r"},
        {"<b>cut<", true, U"cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Html);
        const std::string html = c.Html;
        EXPECT_EQ(movie::ParseHtml(std::u32string(html.begin(), html.end()), base, false, c.Multiline).Chars, c.Text);
    }
    const std::string spaced = "  a \n  b\nc<br> d";
    // With the third argument true, runs of spaces and newlines shrink to one space, leading ones
    // go, and a space right after <br> is dropped: "  a \n  b\nc<br> d" gives "a b c\rd".
    EXPECT_EQ(movie::ParseHtml(std::u32string(spaced.begin(), spaced.end()), base, true, true).Chars, U"a b c\rd");
}

TEST(TextFieldScript, FontsNestUntilARunReturnsToAnOuterOne) {
    const std::string html = "a<font color='#ff0000'>b</font>c<font color='#00ff00'>d<font color='#0000ff'>e</font></font>";
    const movie::RichText text =
        movie::ParseHtml(std::u32string(html.begin(), html.end()), movie::DefaultTextFormat(), false, false);
    // Red closes before "c" because c is back in the outer font. Blue opens inside green because
    // e's font is nested in d's, and both close together at the end.
    EXPECT_EQ(movie::PrintHtml(text, movie::DefaultTextFormat()),
              "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" "
              "KERNING=\"0\">a<FONT COLOR=\"#FF0000\">b</FONT>c<FONT COLOR=\"#00FF00\">d<FONT COLOR=\"#0000FF\">e</FONT>"
              "</FONT></FONT></P>");
}

TEST(TextFieldScript, FormatsApplyToSpansAndReadWhatTheyShare) {
    // The constructor arguments are font, size, color and bold, so this format sets only colour
    // 0xFF0000 and bold.
    const std::string script = Put("field", "text", "\"abcd\"") + NewFormat("bold", {"undefined", "undefined", "0xFF0000", "true"}) +
                               Call("field", "setTextFormat", {"1", "3", "\"bold\"\ngetVariable"}) + "pop\n" +
                               // getTextFormat(1, 3).bold, (0, 4).bold, (0).color
                               Call("field", "getTextFormat", {"1", "3"}) + "push \"bold\"\ngetMember\ntrace\n" +
                               Call("field", "getTextFormat", {"0", "4"}) + "push \"bold\"\ngetMember\ntrace\n" +
                               Call("field", "getTextFormat", {"2"}) + "push \"color\"\ngetMember\ntrace\n" +
                               Call("field", "getTextFormat", {"0"}) + "push \"size\"\ngetMember\ntrace\n" +
                               // Replaced text takes the format of what it replaces.
                               Call("field", "replaceText", {"1", "2", "\"XY\""}) + "pop\n" + Show("field", "text") +
                               Call("field", "getTextFormat", {"2"}) + "push \"bold\"\ngetMember\ntrace\n";
    // (0, 4) mixes bold and plain characters, so bold reads null. 16711680 is 0xFF0000. Size 12 is
    // the untouched default. replaceText(1, 2, "XY") swaps the bold "b", so the Y at index 2 is
    // bold too.
    EXPECT_EQ(Traced(script), (Lines{"true", "null", "16711680", "12", "aXYcd", "true"}));
}

TEST(TextFieldScript, BoundFieldAndVariableFollowEachOther) {
    EditTextTag tag;
    tag.Variable = "score";
    tag.Text = "start";
    // Setting the bound variable to 7 shows as the field's text "7". Writing "nine" to the text
    // flows back into score.
    const std::string script = "push \"score\", 7\nsetVariable\n" + Show("field", "text") +
                               Put("field", "text", "\"nine\"") + "push \"score\"\ngetVariable\ntrace\n" +
                               // A new binding to an unset variable gives it the field's text.
                               Put("field", "variable", "\"other\"") + "push \"other\"\ngetVariable\ntrace\n" +
                               Put("field", "variable", "null") + Show("field", "variable");
    // Rebinding to "other", which is unset, gives it "nine". Setting variable to null unbinds the
    // field, and variable then reads null.
    EXPECT_EQ(Traced(script, 8, tag), (Lines{"7", "nine", "nine", "null"}));
}

TEST(TextFieldScript, CreatedFieldsTakeWholePixelsAndGoAway) {
    // createTextField("made", 5, 2.7, -3.2, -40.9, 20) answers the field from version 8.
    const std::string make = Call("_root", "createTextField", {"\"made\"", "5", "2.7", "-3.2", "-40.9", "20"});
    // The result of createTextField is traced straight off the stack.
    const std::string script = make + "trace\n" + Show("made", "_x") + Show("made", "_y") + Show("made", "_width") +
                               Show("made", "_height") + Call("made", "getDepth", {}) + "trace\n" +
                               Call("made", "getNewTextFormat", {}) + "push \"font\"\ngetMember\ntrace\n" +
                               // Whole twips; the frame, not a scale, takes a new size.
                               Put("made", "_y", "3.94") + Show("made", "_y") + Put("made", "_width", "2.1") +
                               Show("made", "_width") + Show("made", "_xscale") +
                               Call("made", "removeTextField", {}) + "pop\n" + Show("made", "_x");
    // The position cuts toward zero (2.7 to 2, -3.2 to -3), and the negative width becomes 40. _y
    // 3.94 is 78.8 twips and keeps 78, so it reads 3.9. The width 2.1 is 42 whole twips, and
    // _xscale stays 100. After removeTextField, "made" no longer resolves.
    EXPECT_EQ(Traced(script), (Lines{"_level0.made", "2", "-3", "40", "20", "5", "Times New Roman", "3.9", "2.1", "100",
                                     "undefined"}));
    // Under version 7, createTextField returns nothing, so the trace shows undefined.
    EXPECT_EQ(Traced(make + "trace\n", 7), (Lines{"undefined"}));
}

TEST(TextFieldScript, TextMeasuresAndScrollsByItsLines) {
    // BlockFont at 12 pixels: 9 pixels a character, 12 a line; the field
    // shows one line of its three.
    EditTextTag tag;
    tag.Font = 2;
    tag.UseOutlines = true;
    tag.Multiline = true;
    // Three lines: "AB", "A" and "B".
    tag.Text = "AB\nA\nB";
    const std::string script = Show("field", "textWidth") + Show("field", "textHeight") + Show("field", "maxscroll") +
                               Put("field", "scroll", "2") + Show("field", "scroll") + Show("field", "bottomScroll") +
                               Put("field", "scroll", "10") + Show("field", "scroll") +
                               Put("field", "text", "\"ABAB\"") + Show("field", "textWidth") + Show("field", "maxscroll") +
                               Show("field", "scroll");
    EXPECT_EQ(Traced(script, 8, tag), (Lines{"18", "36", "3", "2", "2", "3", "36", "1", "1"}));
}

TEST(TextFieldScript, TextExtentMeasuresInTheFormatsFont) {
    // BlockFont ("Blocks") at 12 pixels: 9 a character, ascent 10.5, descent 1.5.
    const std::string extent = "push \"AB\", 1, \"f\"\ngetVariable\npush \"getTextExtent\"\ncallMethod\n"
                               "push \"e\"\nstackSwap\nsetVariable\n";
    const std::string script = NewFormat("f", {"\"Blocks\"", "12"}) + extent + Show("e", "width") + Show("e", "height") +
                               Show("e", "ascent") + Show("e", "descent") + Show("e", "textFieldWidth") +
                               Show("e", "textFieldHeight");
    // width 18 is 2 × 9. Ascent 10.5 and descent 1.5 read as 11 and 2. The field sizes 22 and 16
    // are 4 more than the width and the height of 12.
    EXPECT_EQ(Traced(script), (Lines{"18", "12", "11", "2", "22", "16"}));
}

TEST(TextFieldScript, TextFormatConvertsAsThePlayerDoes) {
    struct Case {
        const char* Name;
        uint8_t Version;
        std::string Script;
        Lines Expect;
    };
    // The four numeric properties every case traces, in this order.
    const std::string each = Show("f", "size") + Show("f", "color") + Show("f", "leftMargin") + Show("f", "indent");
    const Case cases[] = {
        {"the constructor cuts toward zero", 8,
         NewFormat("f", {"\"x\"", "-10.9", "-10.9", "1", "0", "null", "undefined", "undefined", "\"middle\"", "-3.5",
                         "0", "-2.5"}) +
             each + Show("f", "bold") + Show("f", "italic") + Show("f", "underline") + Show("f", "align") + Show("f", "url"),
         {"-10", "4294967286", "-3", "-2", "true", "false", "null", "null", "null"}},
        {"setters round to even from 8", 8,
         NewFormat("f", {}) + Put("f", "size", "2.5") + Put("f", "color", "-1.5") + Put("f", "leftMargin", "-4") +
             Put("f", "indent", "-3.5") + each,
         {"2", "4294967295", "0", "-4"}},
        {"setters cut before 8 and keep spacing positive", 7,
         NewFormat("f", {}) + Put("f", "size", "2.9") + Put("f", "color", "1") + Put("f", "leftMargin", "-4") +
             Put("f", "indent", "-3.5") + each,
         {"2", "1", "0", "0"}},
        {"an unknown alignment keeps the old one", 8,
         NewFormat("f", {}) + Put("f", "align", "\"RIGHT\"") + Put("f", "align", "\"sideways\"") + Show("f", "align") +
             Put("f", "display", "\"inline\"") + Put("f", "display", "\"Inline\"") + Show("f", "display"),
         {"right", "block"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Traced(c.Script, c.Version), c.Expect);
    }
}

}  // namespace
}  // namespace qb::test
