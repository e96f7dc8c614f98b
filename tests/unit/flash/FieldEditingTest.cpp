// Editing what a user types into a text field: the restriction's rules,
// the editor's commands on text and selection within a field's limits,
// and a movie's field hearing typing, clicks and key presses.
#include "flash/movie/EditField.h"
#include "flash/movie/FieldEditing.h"
#include "flash/movie/Movie.h"
#include "flash/movie/TextRestriction.h"
#include "flash/script/Runtime.h"
#include "tests/support/ActionAssembler.h"
#include "tests/support/TextBuilder.h"
#include "tests/unit/flash/FlashTestMovies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb::test {
namespace {

using movie::FieldCommand;
using Lines = std::vector<std::string>;

TEST(FieldEditing, RestrictionLetsInWhatItsRulesName) {
    struct Case {
        const char32_t* Rules;
        const char32_t* Typed;
        const char32_t* Kept;
    };
    const Case cases[] = {
        {U"a-z", U"aZ5-", U"az"},        // the other case of a refused letter goes in
        // A leading ^ lets in everything else; a refused small vowel
        // still goes in as its capital.
        {U"^aeiou", U"banana!", U"bAnAnA!"},
        {U"a-z^x", U"wxyz", U"wyz"},     // a later rule wins
        {U"0-9\\-", U"-1a", U"-1"},      // an escaped dash is itself
        {U"-a", U"-ab", U"-a"},          // and so is one at the start
        {U"\\^", U"^a", U"^"},
        {U"", U"abc", U""},              // empty rules let nothing in
        {U"z-a", U"az-", U"az-"},        // a backwards range is three characters
        {U"\u00e0-\u00ff", U"\u00c0a", U"\u00e0"},
    };
    for (const Case& c : cases) {
        const movie::TextRestriction r(c.Rules);
        std::u32string kept;
        for (const char32_t* p = c.Typed; *p; ++p)
            if (auto admitted = r.Admit(*p)) kept.push_back(*admitted);
        EXPECT_EQ(kept, std::u32string(c.Kept)) << "rules #" << (&c - cases);
    }
}

struct Field {
    movie::EditTextDef def;
    std::unique_ptr<movie::EditField> f;
    explicit Field(const std::u32string& text, bool multiline = false, uint16_t maxLength = 0, bool password = false) {
        def.Multiline = multiline;
        def.MaxLength = maxLength;
        def.Password = password;
        f = std::make_unique<movie::EditField>(def, 1, true);
        f->SetText(text);
    }
};

TEST(FieldEditing, CommandsChangeTextAndSelectionWithinTheFieldsLimits) {
    struct Step {
        std::optional<FieldCommand> Command;  // none: type `Typed`
        std::u32string Typed;
    };
    struct Case {
        std::u32string Start;
        size_t SelBegin, SelEnd;
        std::vector<Step> Steps;
        std::u32string Text;
        size_t CaretBegin, CaretEnd;
        bool Multiline = false;
        uint16_t MaxLength = 0;
        bool Password = false;
        std::u32string Clipboard = U"";
    };
    using C = FieldCommand;
    const std::vector<Case> cases = {
        {U"hello", 5, 5, {{std::nullopt, U"!"}}, U"hello!", 6, 6},
        {U"hello", 1, 4, {{std::nullopt, U"ipp"}}, U"hippo", 4, 4},
        {U"hello", 5, 5, {{C::Backspace, {}}, {C::MoveLeft, {}}, {C::Delete, {}}}, U"hel", 3, 3},
        {U"hello", 0, 0, {{C::Backspace, {}}}, U"hello", 0, 0},
        {U"two words", 9, 9, {{C::SelectLeftWord, {}}}, U"two words", 4, 9},
        {U"two words", 9, 9, {{C::SelectLeft, {}}, {C::SelectLeft, {}}, {C::MoveRight, {}}}, U"two words", 9, 9},
        {U"ab\rcd", 4, 4, {{C::MoveLineStart, {}}}, U"ab\rcd", 3, 3},
        {U"ab\rcd", 1, 1, {{C::SelectLineEnd, {}}}, U"ab\rcd", 1, 2},
        // A single-line field takes no line break; a multi-line one does.
        {U"ab", 2, 2, {{C::Enter, {}}, {std::nullopt, U"c\nd"}}, U"abcd", 4, 4},
        {U"ab", 2, 2, {{C::Enter, {}}}, U"ab\r", 3, 3, true},
        // The maximum length cuts what goes in, counting what it replaces.
        {U"abc", 3, 3, {{std::nullopt, U"defg"}}, U"abcd", 4, 4, false, 4},
        {U"abcd", 0, 2, {{std::nullopt, U"xyz"}}, U"xycd", 2, 2, false, 4},
        {U"hello", 0, 0, {{C::SelectAll, {}}, {C::Cut, {}}, {C::Paste, {}}, {C::Paste, {}}}, U"hellohello", 10, 10},
        // An empty clipboard pastes nothing, selection and all.
        {U"hello", 0, 0, {{C::SelectAll, {}}, {C::Paste, {}}}, U"hello", 0, 5},
        // Nothing leaves a password field.
        {U"secret", 0, 0, {{C::SelectAll, {}}, {C::Cut, {}}, {C::Paste, {}}}, U"x", 1, 1, false, 0, true, U"x"},
        {U"abc", 1, 1, {{C::Copy, {}}, {C::Paste, {}}}, U"aclipbc", 5, 5, false, 0, false, U"clip"},
    };
    for (const Case& c : cases) {
        Field field(c.Start, c.Multiline, c.MaxLength, c.Password);
        field.f->SelBegin = c.SelBegin, field.f->SelEnd = c.SelEnd;
        std::u32string clipboard = c.Clipboard;
        movie::FieldEditor editor(*field.f);
        for (const Step& s : c.Steps) {
            if (s.Command) editor.Run(*s.Command, clipboard);
            else editor.Type(s.Typed);
        }
        const size_t i = static_cast<size_t>(&c - cases.data());
        EXPECT_EQ(field.f->Rich().Chars, c.Text) << "case #" << i;
        EXPECT_EQ(field.f->SelBegin, c.CaretBegin) << "case #" << i;
        EXPECT_EQ(field.f->SelEnd, c.CaretEnd) << "case #" << i;
    }
}

TEST(FieldEditing, KeysMakeTheEditingCommands) {
    EXPECT_EQ(movie::FieldCommandForKey(37, false, false), FieldCommand::MoveLeft);
    EXPECT_EQ(movie::FieldCommandForKey(37, true, true), FieldCommand::SelectLeftWord);
    EXPECT_EQ(movie::FieldCommandForKey(36, false, true), FieldCommand::MoveStart);
    EXPECT_EQ(movie::FieldCommandForKey('V', false, true), FieldCommand::Paste);
    EXPECT_EQ(movie::FieldCommandForKey(46, true, false), FieldCommand::Cut);
    EXPECT_EQ(movie::FieldCommandForKey('V', false, false), std::nullopt);
    EXPECT_EQ(movie::FieldCommandForKey('A', true, true), std::nullopt);
    EXPECT_EQ(movie::FieldCommandNamed("MoveLeftLine"), FieldCommand::MoveLineStart);
    EXPECT_EQ(movie::FieldCommandNamed("Nonsense"), std::nullopt);
}

// An input field "field" bound to variable "v" at (0, 0)-(100, 20) pixels,
// with onChanged tracing its text and a button at (0, 100) that waits for
// the "k" key; `script` runs in the first frame after those are set up.
std::shared_ptr<const movie::MovieDef> FieldMovie(const std::string& script, bool restrictToDigits = false) {
    SwfWriter w(MovieHeader{.Version = 8});
    EditTextTag tag;
    tag.ReadOnly = false;
    tag.Variable = "v";
    tag.FontClass = "_sans";
    DefineEditText(w, 1, tag);
    Square(w, 2);
    ByteWriter keyRecord;
    const Bytes code = Assemble("push \"key k\"\ntrace");
    keyRecord.U16(0).U16(static_cast<uint16_t>('k' << 9)).Append(code);
    Button(w, 2, 3, {{.States = 0x0F, .Character = 2}}, keyRecord.Take());
    Place(w, {.Depth = 1, .Character = 1, .Name = std::string("field")});
    Place(w, {.Depth = 2, .Character = 3, .Matrix = MatrixSpec{.Ty = 2000}});
    std::string setup = R"(
        push "field"
        getVariable
        push "onChanged"
        function ()
          push "changed: "
          push "v"
          getVariable
          add2
          trace
        end
        setMember
    )";
    if (restrictToDigits) setup += "push \"field\"\ngetVariable\npush \"restrict\", \"0-9\"\nsetMember\n";
    w.DoAction(Assemble(setup + script));
    w.ShowFrame();
    w.End();
    return LoadMovie(w);
}

const std::string kFocusTheField = R"(
    push "field", 1, "Selection"
    getVariable
    push "setFocus"
    callMethod
    pop
)";

TEST(FieldEditing, TypingGoesIntoTheFocusedFieldAndItsVariable) {
    Lines lines;
    movie::Movie m(FieldMovie(kFocusTheField, true), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    // "k" is the button's before it is the field's; letters the
    // restriction refuses change nothing and tell nobody.
    m.TextInput(U"1k2x");
    m.TextCommand(FieldCommand::Backspace);
    m.TextInput(U"3");
    EXPECT_EQ(lines, (Lines{"changed: 1", "key k", "changed: 12", "changed: 1", "changed: 13"}));
}

TEST(FieldEditing, AnInputMethodsCompositionShowsInTheFieldAndIsTypedWhenTheFocusGoes) {
    Lines lines;
    movie::Movie m(FieldMovie(kFocusTheField), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    m.TextInput(U"a");
    m.ImePreedit(U"\u4e2d", std::nullopt);
    m.ImePreedit(U"\u4e2d\u6587", 1u);  // the second replaces the first
    auto* f = m.Input().Focus()->AsField();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Rich().Chars, U"a\u4e2d\u6587");
    EXPECT_EQ(f->SelEnd, 2u);
    EXPECT_EQ(lines, Lines{"changed: a"});  // composing is no change yet
    m.Input().SetFocus(nullptr);
    EXPECT_EQ(lines, (Lines{"changed: a", "changed: a\u4e2d\u6587"}));
}

TEST(FieldEditing, AClickFocusesAFieldAndAClickElsewhereTakesTheFocusAway) {
    Lines lines;
    movie::Movie m(FieldMovie(""), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    m.TextInput(U"a");  // nothing has the focus yet
    EXPECT_EQ(lines, Lines{});
    m.MouseDown(50, 10);
    m.MouseUp(50, 10);
    m.TextInput(U"ab");
    EXPECT_EQ(lines, (Lines{"changed: a", "changed: ab"}));
    ASSERT_TRUE(m.Input().Focus());
    m.MouseDown(300, 300);
    m.MouseUp(300, 300);
    EXPECT_FALSE(m.Input().Focus());
    m.TextInput(U"c");
    EXPECT_EQ(lines.size(), 2u);
}

TEST(FieldEditing, AClickOnALinkCallsTheFunctionItNames) {
    // Four blocks of 180 twips from the gutter at 40 twips: pixels 2 to 38.
    SwfWriter w(MovieHeader{.Version = 8});
    DefineFont2(w, 2, BlockFont());
    EditTextTag tag;
    tag.Html = true;
    tag.UseOutlines = true;
    tag.Font = 2;
    tag.Text = "<a href='asfunction:hit,x, y'>AAAA</a>";
    DefineEditText(w, 1, tag);
    Place(w, {.Depth = 1, .Character = 1, .Name = std::string("field")});
    w.DoAction(Assemble(R"(
        push "hit"
        function (arg)
          push "hit: "
          push "arg"
          getVariable
          add2
          trace
          push "this is root: "
          push "this"
          getVariable
          push "_root"
          getVariable
          equals2
          add2
          trace
        end
        setVariable
    )"));
    w.ShowFrame();
    w.End();
    Lines lines;
    movie::Movie m(LoadMovie(w), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    m.MouseDown(20, 8);
    m.MouseUp(20, 8);
    EXPECT_EQ(lines, (Lines{"hit: x, y", "this is root: true"}));
    // Past the link's text the click only takes the field.
    m.MouseDown(80, 8);
    m.MouseUp(80, 8);
    EXPECT_EQ(lines.size(), 2u);
}

TEST(FieldEditing, TheKeyboardClicksTheFocusUntilThePointerMovesOrTheFocusIsHidden) {
    SwfWriter w(MovieHeader{.Version = 8});
    TagList sprite;
    sprite.ShowFrame().End();
    w.DefineSprite(2, sprite);
    Place(w, {.Depth = 1, .Character = 2, .Name = std::string("c")});
    w.DoAction(Assemble(R"(
        push "c"
        getVariable
        push "onPress"
        function ()
          push "press"
          trace
        end
        setMember
    )"));
    w.ShowFrame();
    w.End();
    Lines lines;
    movie::Movie m(LoadMovie(w), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    const auto key = [&](int vk) {
        m.KeyDown(vk, static_cast<uint32_t>(vk));
        m.KeyUp(vk, static_cast<uint32_t>(vk));
    };
    key(9);
    key(13);
    key(32);
    EXPECT_EQ(lines, (Lines{"press", "press"}));
    m.MouseMove(300, 300);
    key(13);
    EXPECT_EQ(lines.size(), 2u);
    key(9);  // the focus set again, on the only stop
    m.Scripts().RunActions(m.Root(), Assemble("push \"_focusrect\", false\nsetVariable"));
    key(13);
    EXPECT_EQ(lines.size(), 2u);
}

TEST(FieldEditing, DraggingAcrossAFieldSelectsAndSelectionTellsWhere) {
    // Blocks of 180 twips from the gutter at 40: the boundaries between
    // letters at pixels 2, 11, 20, 29, 38.
    SwfWriter w(MovieHeader{.Version = 8});
    DefineFont2(w, 2, BlockFont());
    EditTextTag tag;
    tag.UseOutlines = true;
    tag.Font = 2;
    tag.Text = "AAAA";
    DefineEditText(w, 1, tag);
    Place(w, {.Depth = 1, .Character = 1, .Name = std::string("field")});
    w.ShowFrame();
    w.End();
    Lines lines;
    movie::Movie m(LoadMovie(w), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    const Bytes tell = Assemble(R"(
        push 0, "Selection"
        getVariable
        push "getBeginIndex"
        callMethod
        trace
        push 0, "Selection"
        getVariable
        push "getEndIndex"
        callMethod
        trace
        push 0, "Selection"
        getVariable
        push "getCaretIndex"
        callMethod
        trace
    )");
    m.Scripts().RunActions(m.Root(), tell);
    m.MouseDown(30, 8);
    m.MouseMove(12, 8);
    m.MouseUp(12, 8);
    m.Scripts().RunActions(m.Root(), tell);
    // A later move with the button up selects no more.
    m.MouseMove(2, 8);
    m.Scripts().RunActions(m.Root(), Assemble(R"(
        push 4, 1, 2, "Selection"
        getVariable
        push "setSelection"
        callMethod
        pop
    )"));
    m.Scripts().RunActions(m.Root(), tell);
    EXPECT_EQ(lines, (Lines{"-1", "-1", "-1", "1", "3", "1", "1", "4", "4"}));
}

}  // namespace
}  // namespace qb::test
