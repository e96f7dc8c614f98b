// XML, XMLNode and LoadVars: the parser's events and status codes, the
// markup toString writes back, editing a tree, and loading files from the
// movie's folder on a later frame (and never from outside it).
#include "flash/script/LocalFile.h"
#include "flash/script/Runtime.h"
#include "flash/script/xml/XmlParser.h"
#include "tests/support/ActionAssembler.h"
#include "tests/support/TempDir.h"
#include "tests/unit/flash/FlashTestMovies.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qb::test {
namespace {

using Lines = std::vector<std::string>;

// The parser's events as one line each.
class Recorder : public script::xml::XmlSink {
public:
    // Writes "<name k=v ...>" with attributes in the order received and values unquoted, so a
    // value holding a quote shows bare. The entity case expects `<a v="A>` for the value `"A`.
    void StartElement(const std::string& name, const std::vector<std::pair<std::string, std::string>>& attrs) override {
        std::string line = "<" + name;
        for (const auto& [k, v] : attrs) line += " " + k + "=" + v;
        Events.push_back(line + ">");
    }
    // End events carry no name; which element closed shows only through the order of "</>" lines
    // against the starts before them.
    void EndElement() override { Events.push_back("</>"); }
    void Text(const std::string& value) override { Events.push_back("t:" + value); }
    // Declarations and document types are logged whole, delimiters included, so a case can check
    // they pass through unchanged.
    void Declaration(const std::string& decl) override { Events.push_back("decl:" + decl); }
    void DocType(const std::string& decl) override { Events.push_back("doctype:" + decl); }
    // Filled in call order and compared whole with a case's list, so a missing, extra or reordered
    // event fails the case.
    Lines Events;
};

// Each case parses into a fresh Recorder and checks status and events together. The failing cases
// therefore also pin how far the parser reported before stopping; those with empty lists fail
// before any start tag is announced.
TEST(XmlParser, EventsAndStatusCodes) {
    using namespace script::xml;
    struct Case {
        const char* name;
        std::string text;
        // Passed as ParseXml's second argument. Only text made entirely of white space is dropped
        // under it, as " x " inside <b> keeps its spaces.
        bool ignoreWhite;
        int status;
        Lines events;
    };
    // A repeated attribute keeps its first value (x=1, not 3), and unknown entities and &#0; stay
    // as written. In "<a><b></a>", the end tag of an outer element reports the inner start as
    // unmatched.
    const Case cases[] = {
        {"elements, attributes and text", "<a x='1' y=\"2\">hi<b/></a>", false, XmlOk,
         {"<a x=1 y=2>", "t:hi", "<b>", "</>", "</>"}},
        {"a repeated attribute is ignored", "<a x='1' y='2' x='3'/>", false, XmlOk, {"<a x=1 y=2>", "</>"}},
        {"end tags match in any case", "<Ab></aB>", false, XmlOk, {"<Ab>", "</>"}},
        {"declaration and document type kept, comments and instructions dropped",
         "<?xml version='1.0'?><!DOCTYPE a [<!ELEMENT a ANY>]><?pi x?><!-- c --><a/>", false, XmlOk,
         {"decl:<?xml version='1.0'?>", "doctype:<!DOCTYPE a [<!ELEMENT a ANY>]>", "<a>", "</>"}},
        {"CDATA is text as written", "<a><![CDATA[<b>&amp;]]></a>", false, XmlOk, {"<a>", "t:<b>&amp;", "</>"}},
        {"entities and character references", "<a v='&quot;&#x41;'>&lt;&amp;&#66;&bogus;&#0;</a>", false, XmlOk,
         {"<a v=\"A>", "t:<&B&bogus;&#0;", "</>"}},
        {"white space kept", "<a> <b> x </b> </a>", false, XmlOk, {"<a>", "t: ", "<b>", "t: x ", "</>", "t: ", "</>"}},
        {"white space ignored", "<a> <b> x </b>\n\t</a>", true, XmlOk, {"<a>", "<b>", "t: x ", "</>", "</>"}},
        {"unclosed element, what came before kept", "<a>t</a><b>", false, XmlUnmatchedStart,
         {"<a>", "t:t", "</>", "<b>"}},
        {"end tag of an element further out", "<a><b></a>", false, XmlUnmatchedStart, {"<a>", "<b>"}},
        {"end tag of no open element", "<a></b>", false, XmlUnmatchedEnd, {"<a>"}},
        {"end tag without a start", "x</a>", false, XmlUnmatchedEnd, {"t:x"}},
        {"attribute value unclosed", "<a x='1>", false, XmlAttributeOpen, {}},
        {"attribute without a value", "<a x>", false, XmlMalformedElement, {}},
        {"tag without a name", "< a/>", false, XmlMalformedElement, {}},
        {"tag cut off", "<a x='1'", false, XmlMalformedElement, {}},
        {"comment unclosed", "<!-- x", false, XmlCommentOpen, {}},
        {"CDATA unclosed", "<![CDATA[x", false, XmlCdataOpen, {}},
        {"declaration unclosed", "<?xml x", false, XmlDeclarationOpen, {}},
        {"document type unclosed", "<!DOCTYPE a [ > ", false, XmlDocTypeOpen, {}},
    };
    for (const Case& c : cases) {
        Recorder r;
        // The streamed name labels a failure, and EXPECT lets the loop go on so every case is
        // checked.
        EXPECT_EQ(ParseXml(c.text, c.ignoreWhite, r), c.status) << c.name;
        EXPECT_EQ(r.Events, c.events) << c.name;
    }
}

TEST(XmlParser, NestingDeeperThanTheBoundStopsAsMalformed) {
    std::string deep;
    // Ten levels past the bound, with no text or end tags, so every recorded event is a start.
    for (size_t i = 0; i < script::xml::kMaxDepth + 10; ++i) deep += "<a>";
    Recorder r;
    EXPECT_EQ(script::xml::ParseXml(deep, false, r), script::xml::XmlMalformedElement);
    // Exactly kMaxDepth starts are recorded. The tag past the bound is not reported, and no end
    // events follow for the open elements.
    EXPECT_EQ(r.Events.size(), script::xml::kMaxDepth);
}

// A movie that runs `script` and stops there, its files in `folder`; what
// it traced by the end of each frame.
std::vector<Lines> Frames(const std::string& script, int frames = 1, const std::string& folder = {}) {
    // The script runs in the first frame and ends with stop. The second, empty frame lets later
    // Ticks run with the playhead held, so anything traced after the first entry comes from
    // deferred work such as loads.
    SwfWriter w(MovieHeader{.Version = 8});
    w.DoAction(Assemble(script + "stop\n"));
    w.ShowFrame();
    w.ShowFrame();
    w.End();
    Lines lines;
    std::vector<Lines> byFrame;
    // Constructing the movie already runs the first frame's actions, whose traces reach `lines`
    // through the callback. `folder` is where the movie's files are looked up.
    movie::Movie m(LoadMovie(w), nullptr, 0, [&](const std::string& l) { lines.push_back(l); }, folder);
    // std::exchange hands the lines over and leaves `lines` empty, so each entry holds one frame's
    // traces only.
    byFrame.push_back(std::exchange(lines, {}));
    // `frames` counts entries including the first, so frames = 3 means two Ticks.
    for (int i = 1; i < frames; ++i) {
        m.Tick();
        byFrame.push_back(std::exchange(lines, {}));
    }
    return byFrame;
}

Lines Traced(const std::string& script) { return Frames(script).front(); }

// Pushes the value of a dotted path ("x.firstChild.nodeName").
std::string Path(const std::string& dotted) {
    // "x.firstChild.nodeName" becomes push "x"/getVariable, push "firstChild"/getMember, push
    // "nodeName"/getMember; only the first segment is read as a variable.
    std::string out;
    size_t from = 0;
    bool first = true;
    while (true) {
        const size_t dot = dotted.find('.', from);
        // With no dot left, dot is npos and substr takes the rest of the string.
        out += "push \"" + dotted.substr(from, dot - from) + "\"\n" + (first ? "getVariable\n" : "getMember\n");
        first = false;
        if (dot == std::string::npos) return out;
        from = dot + 1;
    }
}

// `name = new XML(src)`.
std::string NewXml(const std::string& name, const std::string& src) {
    // The stack holds name, source, argument count 1 and class name. newObject consumes the last
    // three and leaves the object under the name for setVariable. The source goes inside the
    // listing's quotes as written, so its own double quotes must arrive escaped, as in the first
    // ToString case.
    return "push \"" + name + "\", \"" + src + "\", 1, \"XML\"\nnewObject\nsetVariable\n";
}

// `target.method(arg)` with one pushed argument (a listing fragment), its result dropped.
std::string CallOne(const std::string& target, const std::string& method, const std::string& pushArg) {
    // Arguments go first, then their count, then the object and method name, matching the calls
    // written out by hand below; pop drops the result.
    return pushArg + "push 1\n" + Path(target) + "push \"" + method + "\"\ncallMethod\npop\n";
}

// Each source is parsed by the XML constructor, and then the object (its markup) and its status
// are traced; the status is "0" in every case.
TEST(XmlScript, ToStringWritesBackWhatWasParsedWithEscaping) {
    struct Case {
        const char* src;
        const char* markup;
    };
    // Values come back re-quoted with double quotes and CDATA comes back as escaped text. An empty
    // element is written as "<a />", and a comment is dropped while the space beside it stays.
    // __proto__ is kept like any other attribute.
    const Case cases[] = {
        {"<a x=\\\"1\\\" y=\\\"2\\\"><b /></a>", "<a x=\"1\" y=\"2\"><b /></a>"},
        {"<a>&lt;t&gt; &amp; &quot;q&quot; &apos;</a>", "<a>&lt;t&gt; &amp; &quot;q&quot; &apos;</a>"},
        {"<a><![CDATA[<b>]]></a>", "<a>&lt;b&gt;</a>"},
        {"<a x='&amp;' />", "<a x=\"&amp;\" />"},
        {"<?xml version='1.0'?><!DOCTYPE a><a></a>", "<?xml version='1.0'?><!DOCTYPE a><a />"},
        {"<a><!-- gone --> <b>t</b></a>", "<a> <b>t</b></a>"},
        {"<a __proto__='p' x='1' />", "<a __proto__=\"p\" x=\"1\" />"},
    };
    for (const Case& c : cases) {
        const std::string script = NewXml("x", c.src) + Path("x") + "trace\n" + Path("x.status") + "trace\n";
        EXPECT_EQ(Traced(script), (Lines{c.markup, "0"})) << c.src;
    }
}

// The walk expects nodeType 3 for a text node, "null" for the first child's previous sibling, and
// "null" as the nodeName of the top element's parent, the document.
TEST(XmlScript, NodesAreWalkedAndEditedAsATree) {
    std::string script = NewXml("x", "<a><b /><c>t</c></a>");
    const Lines walk = {"x.firstChild.nodeName", "x.firstChild.firstChild.nextSibling.nodeName",
                        "x.firstChild.lastChild.firstChild.nodeValue", "x.firstChild.lastChild.firstChild.nodeType",
                        "x.firstChild.firstChild.previousSibling", "x.firstChild.parentNode.nodeName",
                        "x.firstChild.childNodes.length"};
    for (const std::string& p : walk) script += Path(p) + "trace\n";
    // d = x.createElement("d"); a.insertBefore(d, a.firstChild); a.appendChild(x.createTextNode("<&>"))
    script += "push \"d\", \"d\", 1\n" + Path("x") + "push \"createElement\"\ncallMethod\nsetVariable\n";
    // The old first child is saved before the insert, because afterwards x.firstChild.firstChild
    // is d itself.
    script += "push \"firstKid\"\n" + Path("x.firstChild.firstChild") + "setVariable\n";
    // Arguments are pushed in reverse, so d is the first argument (the new node) and firstKid the
    // node it goes before.
    script += Path("firstKid") + Path("d") + "push 2\n" + Path("x.firstChild") + "push \"insertBefore\"\ncallMethod\npop\n";
    // The new text node stays on the stack as appendChild's single argument, and "<&>" is traced
    // back escaped as "&lt;&amp;&gt;".
    script += "push \"<&>\", 1\n" + Path("x") + "push \"createTextNode\"\ncallMethod\npush 1\n" + Path("x.firstChild") +
              "push \"appendChild\"\ncallMethod\npop\n";
    script += Path("x") + "trace\n";
    // A node cannot hold its own ancestor; a clone is a copy, deep or not.
    script += CallOne("d", "appendChild", Path("x.firstChild"));
    script += CallOne("x.firstChild.lastChild", "removeNode", "");
    script += Path("x") + "trace\n";
    // A deep clone prints the whole subtree and a shallow one only "<a />". d has no children, so
    // hasChildNodes gives "false".
    script += "push true, 1\n" + Path("x.firstChild") + "push \"cloneNode\"\ncallMethod\ntrace\n";
    script += "push false, 1\n" + Path("x.firstChild") + "push \"cloneNode\"\ncallMethod\ntrace\n";
    script += "push 0\n" + Path("x.firstChild.firstChild") + "push \"hasChildNodes\"\ncallMethod\ntrace\n";
    EXPECT_EQ(Traced(script), (Lines{"a", "c", "t", "3", "null", "null", "2",
                                     "<a><d /><b /><c>t</c>&lt;&amp;&gt;</a>", "<a><d /><b /><c>t</c></a>",
                                     "<a><d /><b /><c>t</c></a>", "<a />", "false"}));
}

// A folder holding the movie's files, with a file beside (not in) it.
struct Folders {
    // Dir is declared before Movie so it is built when Movie's initializer calls Dir.File;
    // swapping these members would use Dir before it exists.
    TempDir Dir;
    std::string Movie = Dir.File("movie");
    Folders() {
        std::filesystem::create_directories(Movie + "/sub");
        // ReadBesideMovie leaves out the three leading bytes (see ReadsOnlyWithinTheFolder). That
        // is why onLoad reports 20 bytes: 3+1+2+3+2+4+1+4 for "<a>", newline, two spaces, "<b>",
        // "hi", "</b>", newline, "</a>".
        Dir.Write("movie/data.xml", std::string("\xEF\xBB\xBF<a>\n  <b>hi</b>\n</a>"));
        // LoadVars decodes this as b = "two words" and a = "&", skips the empty pair between the
        // two '&', and sets c, which has no '=', to "".
        Dir.Write("movie/sub/vars.txt", std::string("b=two+words&a=%26&&c"));
        // This file lies beside the folder, one level up; every escaping URL in the failure test
        // aims at it.
        Dir.Write("outside.xml", std::string("<secret/>"));
    }
};

// x = new XML(); x.ignoreWhite = true; x.onLoad = function (ok) {...}; trace(x.load(url)); trace(x.loaded)
std::string LoadXml(const std::string& url) {
    // ignoreWhite is set before load, so white space around <b> is dropped and
    // firstChild.firstChild.firstChild reaches "hi". onLoad traces "loaded " plus its argument,
    // that text and getBytesLoaded. After calling load, the script traces load's return and
    // x.loaded at once.
    return NewXml("x", "") + Path("x") + "push \"ignoreWhite\", true\nsetMember\n" + Path("x") +
           "push \"onLoad\"\nfunction (ok)\n" + "push \"loaded \"\n" + Path("ok") + "add2\ntrace\n" +
           Path("this.firstChild.firstChild.firstChild.nodeValue") + "trace\n" + "push 0\n" + Path("this") +
           "push \"getBytesLoaded\"\ncallMethod\ntrace\nend\nsetMember\n" + "push \"" + url + "\", 1\n" + Path("x") +
           "push \"load\"\ncallMethod\ntrace\n" + Path("x.loaded") + "trace\n";
}

TEST(XmlScript, LoadDeliversTheFileOnALaterFrame) {
    Folders f;
    // The query after '?' does not stop the file from being found.
    const auto frames = Frames(LoadXml("data.xml?nocache=1"), 3, f.Movie);
    // Asking answers at once; the file arrives on the next frame, once.
    EXPECT_EQ(frames[0], (Lines{"true", "false"}));
    EXPECT_EQ(frames[1], (Lines{"loaded true", "hi", "20"}));
    // Nothing traces on the third frame, so onLoad ran once.
    EXPECT_EQ(frames[2], Lines{});
}

TEST(XmlScript, ADocumentOfManySiblingsLoadsWithoutQuadraticWork) {
    Folders f;
    std::string big = "<r>";
    // 200000 empty elements plus a final <b/> give 200001 children, so lastChild.previousSibling
    // must be the last <a>.
    for (int i = 0; i < 200000; ++i) big += "<a/>";
    f.Dir.Write("movie/big.xml", big + "<b/></r>");
    // x.onLoad = function () { trace(this.firstChild.childNodes.length); trace(this.firstChild.lastChild.previousSibling.nodeName) }
    const std::string script = NewXml("x", "") + Path("x") + "push \"onLoad\"\nfunction ()\n" +
                               Path("this.firstChild.childNodes.length") + "trace\n" +
                               Path("this.firstChild.lastChild.previousSibling.nodeName") + "trace\nend\nsetMember\n" +
                               "push \"big.xml\", 1\n" + Path("x") + "push \"load\"\ncallMethod\npop\n";
    EXPECT_EQ(Frames(script, 2, f.Movie)[1], (Lines{"200001", "a"}));
}

TEST(XmlScript, LoadOfAnythingOutsideTheMovieFolderFails) {
    Folders f;
    // Covers climbing out directly and through a subfolder, a web URL, a file URL, a plain
    // absolute path, a file that does not exist, and an empty URL.
    for (const std::string& url : std::vector<std::string>{"../outside.xml", "sub/../../outside.xml", "http://example.com/data.xml",
                                  "file:///" + f.Dir.File("outside.xml"), f.Dir.File("outside.xml"), "missing.xml", ""}) {
        const auto frames = Frames(LoadXml(url), 2, f.Movie);
        // Even a refused URL is accepted at the call. The failure shows only on the next frame, as
        // onLoad(false) with no tree and zero bytes.
        EXPECT_EQ(frames[0], (Lines{"true", "false"})) << url;
        EXPECT_EQ(frames[1], (Lines{"loaded false", "undefined", "0"})) << url;
    }
    // A movie without a folder loads nothing.
    EXPECT_EQ(Frames(LoadXml("data.xml"), 2)[1], (Lines{"loaded false", "undefined", "0"}));
}

TEST(XmlScript, LoadsWaitingAtOnceAreBounded) {
    Folders f;
    SwfWriter w(MovieHeader{.Version = 8});
    w.ShowFrame();
    w.End();
    // One empty frame and no trace callback; the test drives the runtime's load queue directly.
    movie::Movie m(LoadMovie(w), nullptr, 0, {}, f.Movie);
    script::Runtime& rt = m.Scripts();
    std::vector<script::Object*> targets;
    // Fills the queue with a different target each time; the next new target is refused.
    for (size_t i = 0; i < script::Runtime::kMaxLoads; ++i) {
        targets.push_back(rt.NewObject());
        ASSERT_TRUE(rt.QueueLoad(targets.back(), "data.xml", script::Runtime::LoadKind::Data));
    }
    EXPECT_FALSE(rt.QueueLoad(rt.NewObject(), "data.xml", script::Runtime::LoadKind::Data));
    // A target asking again replaces its own request.
    EXPECT_TRUE(rt.QueueLoad(targets.front(), "data.xml", script::Runtime::LoadKind::Data));
    // One Tick delivers every waiting load, which empties the queue and makes room again.
    m.Tick();
    EXPECT_FALSE(rt.HasLoads());
    EXPECT_TRUE(rt.QueueLoad(rt.NewObject(), "data.xml", script::Runtime::LoadKind::Data));
}

TEST(LocalFile, ReadsOnlyWithinTheFolder) {
    Folders f;
    // Backslashes are taken as path separators.
    EXPECT_EQ(script::ReadBesideMovie(f.Movie, "sub\\vars.txt"), "b=two+words&a=%26&&c");
    // "./" and "sub/.." resolve inside the folder and "#top" is dropped; the file comes back
    // without its three leading bytes.
    EXPECT_EQ(script::ReadBesideMovie(f.Movie, "./sub/../data.xml#top"), "<a>\n  <b>hi</b>\n</a>");
    // A folder is not read even though the path stays inside.
    EXPECT_EQ(script::ReadBesideMovie(f.Movie, "sub"), std::nullopt);  // a folder
    // A drive-prefixed name is refused even though the rest names a file in the folder.
    EXPECT_EQ(script::ReadBesideMovie(f.Movie, "C:data.xml"), std::nullopt);
    // A link inside the folder pointing out of it leads nowhere.
    std::error_code ec;
    // Creating the link can fail on some systems; the check is then skipped rather than failed.
    std::filesystem::create_symlink(f.Dir.File("outside.xml"), f.Movie + "/link.xml", ec);
    if (!ec) {
        EXPECT_EQ(script::ReadBesideMovie(f.Movie, "link.xml"), std::nullopt);
    }
    // UTF-16 text becomes UTF-8.
    f.Dir.Write("movie/wide.txt", std::vector<uint8_t>{0xFF, 0xFE, 'a', 0, 0xE9, 0});
    EXPECT_EQ(script::ReadBesideMovie(f.Movie, "wide.txt"), "a\xC3\xA9");
}

TEST(LoadVarsScript, LoadDecodesAndToStringEncodes) {
    Folders f;
    // v = new LoadVars(); v.onLoad = function (ok) { trace(ok); trace(this.a); trace(this.b); trace(this.c); trace(this) };
    // trace(v.load("sub/vars.txt")); trace(v.load())
    std::string script = "push \"v\", 0, \"LoadVars\"\nnewObject\nsetVariable\n" + Path("v") + "push \"onLoad\"\nfunction (ok)\n" +
                         Path("ok") + "trace\n" + Path("this.a") + "trace\n" + Path("this.b") + "trace\n" + Path("this.c") +
                         "trace\n" + Path("this") + "trace\nend\nsetMember\n" + "push \"sub/vars.txt\", 1\n" + Path("v") +
                         "push \"load\"\ncallMethod\ntrace\n" + "push 0\n" + Path("v") + "push \"load\"\ncallMethod\ntrace\n";
    // load() with no argument returns false without cancelling the first request, whose results
    // arrive on frame 1.
    const auto frames = Frames(script, 2, f.Movie);
    EXPECT_EQ(frames[0], (Lines{"true", "false"}));
    // toString lists c, a, b, loaded, onLoad, in that order. It encodes a space as %20 and '&' as
    // %26, writes a function in its encoded text form, and keeps the empty c as "c=".
    EXPECT_EQ(frames[1], (Lines{"true", "&", "two words", "", "c=&a=%26&b=two%20words&loaded=true&onLoad=%5Btype%20Function%5D"}));
}

TEST(LoadVarsScript, LoadVariablesSetsTheClipsVariablesThenItsDataEvent) {
    Folders f;
    // _root.onData = function () { trace(this.b) }; loadVariablesNum("sub/vars.txt", 0)
    const std::string script = Path("_root") + "push \"onData\"\nfunction ()\n" + Path("this.b") +
                               "trace\nend\nsetMember\npush \"sub/vars.txt\", \"_level0\"\nraw 0x9A 0x80\n";
    const auto frames = Frames(script, 2, f.Movie);
    // Nothing is traced on the first frame, since the variables arrive later.
    EXPECT_EQ(frames[0], Lines{});
    // By the time onData runs on the next frame, the variables are already set, so this.b reads
    // the decoded "two words".
    EXPECT_EQ(frames[1], Lines{"two words"});
}

}  // namespace
}  // namespace qb::test
