/*
 * Checks TMultiLan, which keeps tables of translated strings and picks one language's column out
 * of text split by a delimiter character. It walks multi-byte text by the rules of the set code
 * page, so a trailing byte that equals the delimiter does not split the text. Choosing a language
 * on one component sets the static CurrentLanguage and reaches every component in the static
 * MultiLanList, and each of those updates its own form's controls. That state outlives a single
 * test, so the fixture resets it around each one.
 */
#include <gtest/gtest.h>

#include "TestForms.h"
#include "multilan/MultiLan.h"

namespace qb {
namespace {

class MultiLanTest : public ::testing::Test {
protected:
    // -1 is the "no language chosen" value that DesignDataIsStoredNotAppliedUntilLoaded expects.
    // Resetting in both SetUp and TearDown keeps a switch made in one test from reaching the next.
    void SetUp() override { TMultiLan::CurrentLanguage = -1; }
    void TearDown() override { TMultiLan::CurrentLanguage = -1; }
};

TEST_F(MultiLanTest, FreshComponentDefaults) {
    TMultiLan m;
    EXPECT_EQ(m.DeliChar(), '{');
    EXPECT_EQ(m.ActiveLanguage(), 0);
    EXPECT_EQ(m.Get(TMultiLan::LangNames).Lines(), (std::vector<std::string>{"lan1", "lan2"}));
    EXPECT_EQ(m.Version(), "1.50.0000");
    // Only LangNames has default content; the streamed table name labels a failure.
    for (int t = 0; t < TMultiLan::TableCount; ++t)
        if (t != TMultiLan::LangNames) {
            EXPECT_TRUE(m.Get(TMultiLan::Table(t)).Empty()) << TMultiLan::TableName(TMultiLan::Table(t));
        }
    EXPECT_EQ(m.FindProperty("Version")->getString(m), "1.50.0000");
}

// Languages count from 1. A language past the last column, or below 1, gets the first column, and
// so does one whose own column is empty ("A{" in 2, "A{{D" in 2). An empty first column stays
// empty ("{B" in 1), and text without a delimiter is returned whole.
TEST_F(MultiLanTest, SelectLanguageTextPicksTheColumn) {
    struct Case {
        const char* value;
        int language;
        const char* expected;
    } cases[] = {
        {"A{B", 1, "A"}, {"A{B", 2, "B"}, {"A{B", 3, "A"}, {"A{B", 0, "A"}, {"A{B", -4, "A"},
        {"A{", 1, "A"}, {"A{", 2, "A"}, {"{B", 1, ""}, {"{B", 2, "B"},
        {"A{{D", 2, "A"}, {"A{{D", 3, "D"}, {"10", 2, "10"}, {"GB2312_CHARSET", 7, "GB2312_CHARSET"},
        {"", 2, ""},
        // The second byte of a GB2312 character (0x7B here) is no delimiter.
        {"\xB0{x{\xD6\xD0", 1, "\xB0{x"}, {"\xB0{x{\xD6\xD0", 2, "\xD6\xD0"},
        {"a=b{c=d", 2, "c=d"},
    };
    TMultiLan m;
    // Under 936, 0xB0 is a lead byte, so the '{' right after it belongs to that character and only
    // the later '{' splits.
    m.SetCodePage(936);
    for (auto& c : cases) {
        m.SetActiveLanguage(c.language);
        EXPECT_EQ(m.SelectLanguageText(c.value), c.expected) << c.value << " in language " << c.language;
    }
    // After the change, '{' is an ordinary character and stays inside "B{C".
    m.SetDeliChar('|');
    m.SetActiveLanguage(2);
    EXPECT_EQ(m.SelectLanguageText("A|B{C"), "B{C");
}

// The same bytes split differently by code page. Under 936 no delimiter is found at all, so both
// languages get the whole text, while under 1252 every byte stands alone.
TEST_F(MultiLanTest, TextIsWalkedByTheCodePagesOwnDoubleByteRules) {
    struct Case {
        unsigned codePage;
        const char* value;
        const char* first;
        const char* second;
    } cases[] = {
        // A half-width katakana is one byte in Shift-JIS, a lead byte in GBK.
        {932, "\xB1{B", "\xB1", "B"},
        {936, "\xB1{B", "\xB1{B", "\xB1{B"},
        // 0x83 0x7B is one Shift-JIS character whose second byte looks like the delimiter.
        {932, "\x83{x{y", "\x83{x", "y"},
        {1252, "\x83{x{y", "\x83", "x"},
        {949, "\xB0{x{y", "\xB0{x", "y"},
        {950, "\xA4{x{y", "\xA4{x", "y"},
        {1361, "\xD5{x{y", "\xD5", "x"},  // no Johab character starts with 0xD5
    };
    TMultiLan m;
    for (const auto& c : cases) {
        m.SetCodePage(c.codePage);
        m.SetActiveLanguage(1);
        EXPECT_EQ(m.SelectLanguageText(c.value), c.first) << c.value << " in " << c.codePage;
        m.SetActiveLanguage(2);
        EXPECT_EQ(m.SelectLanguageText(c.value), c.second) << c.value << " in " << c.codePage;
    }
}

#ifdef _WIN32
// Our tables stand in for the system's where it has none (natively); here
// they are checked against the system's own.
TEST_F(MultiLanTest, LeadByteTablesAgreeWithTheSystems) {
    // Compares the built-in lead-byte tables with the system's for all 256 byte values of each
    // listed code page; this test is only compiled on Windows.
    for (unsigned codePage : {932u, 936u, 949u, 950u, 1361u, 1252u})
        for (int c = 0; c < 256; ++c)
            EXPECT_EQ(IsLeadByteOf(codePage, static_cast<unsigned char>(c)),
                      IsLeadByte(codePage, static_cast<unsigned char>(c)))
                << "byte " << c << " of code page " << codePage;
}
#endif

TEST_F(MultiLanTest, DecodeLineBreaksReplacesEachCharacterOnItsOwn) {
    // \x19 becomes \r and \x1A becomes \n wherever each one stands, so the reversed pair at the
    // end comes out as "\n\r".
    EXPECT_EQ(TMultiLan::DecodeLineBreaks("a\x19\x1A" "b\x1A\x19"), "a\r\nb\n\r");
}

// Keys match regardless of case, and the first matching line wins over the later one that differs
// only in case. Only the first '=' splits key from value, so "a=b{c" yields "a=b", and break codes
// in the value are decoded. Language 2 keeps the space after the delimiter, and an unknown key
// gives "".
TEST_F(MultiLanTest, GetLStringLooksUpByKeyFirstLineWins) {
    TMultiLan m;
    m.Set(TMultiLan::LStrings, {"SaverBuildFrm.str_1= exists, \x19\x1AReplace it?{ \xD2\xD1\xB4\xE6\xD4\xDA",
                                "saverbuildfrm.STR_1=second{second", "FlashMainFrm.str_5=Missing Build Files{",
                                "Eq.str_0=a=b{c"});
    m.SetActiveLanguage(1);
    EXPECT_EQ(m.GetLString("SaverBuildFrm.str_1"), " exists, \r\nReplace it?");
    EXPECT_EQ(m.GetLString("SAVERBUILDFRM.str_1"), " exists, \r\nReplace it?");
    EXPECT_EQ(m.GetLString("Eq.str_0"), "a=b");
    m.SetActiveLanguage(2);
    EXPECT_EQ(m.GetLString("SaverBuildFrm.str_1"), " \xD2\xD1\xB4\xE6\xD4\xDA");
    EXPECT_EQ(m.GetLString("FlashMainFrm.str_5"), "Missing Build Files");
    EXPECT_EQ(m.GetLString("No.such_key"), "");
}

TEST_F(MultiLanTest, SwitchingOneWindowSwitchesEveryLiveWindowOnce) {
    auto a = ui::Form::Create<test::TOtherFrm>();
    auto b = ui::Form::Create<test::TOtherFrm>();
    // Switching on a's component also sets the shared current language and updates b's label.
    a->MultiLan1->SetActiveLanguage(1);
    EXPECT_EQ(TMultiLan::CurrentLanguage, 1);
    EXPECT_EQ(b->Label1->GetText(), "One");
    // The counters are reset so the next switch can be checked as exactly one event per form.
    a->changes = b->changes = 0;

    b->MultiLan1->SetActiveLanguage(2);
    EXPECT_EQ(TMultiLan::CurrentLanguage, 2);
    EXPECT_EQ(a->Label1->GetText(), "Two");
    EXPECT_EQ(b->Label1->GetText(), "Two");
    // Each form's change event fires once, even though the switch started from b alone.
    EXPECT_EQ(a->changes, 1);
    EXPECT_EQ(b->changes, 1);

    // A window made later shows the language as soon as its design is read.
    auto c = ui::Form::Create<test::TOtherFrm>();
    EXPECT_EQ(c->MultiLan1->ActiveLanguage(), 2);
    EXPECT_EQ(c->Label1->GetText(), "Two");

    // Freed windows leave the list.
    size_t before = TMultiLan::MultiLanList.size();
    c.reset();
    // Destroying the form takes its component off the static list, so the switch below touches
    // only a and b.
    EXPECT_EQ(TMultiLan::MultiLanList.size(), before - 1);
    a->MultiLan1->SetActiveLanguage(1);
    EXPECT_EQ(b->Label1->GetText(), "One");
}

TEST_F(MultiLanTest, DesignDataIsStoredNotAppliedUntilLoaded) {
    auto f = ui::Form::Create<test::TOtherFrm>();
    // No language chosen: the design tables are kept, nothing applied.
    EXPECT_EQ(f->Label1->GetText(), "");
    EXPECT_EQ(f->changes, 0);
    EXPECT_EQ(TMultiLan::CurrentLanguage, -1);
}

TEST_F(MultiLanTest, ComponentWithoutOwnerAppliesNothing) {
    TMultiLan m;
    int events = 0;
    m.OnChangeLanguage = [&](ui::Component&) { ++events; };
    m.SetActiveLanguage(2);
    // Without an owning form, no event is raised and the shared current language stays at -1.
    EXPECT_EQ(events, 0);
    EXPECT_EQ(TMultiLan::CurrentLanguage, -1);
}

TEST_F(MultiLanTest, AssignCopiesEverythingButTheEvent) {
    TMultiLan src;
    src.SetDeliChar('|');
    src.SetLanguage("free");
    for (int t = 0; t < TMultiLan::TableCount; ++t)
        src.Set(TMultiLan::Table(t), {std::string(TMultiLan::TableName(TMultiLan::Table(t))) + "=x"});
    src.SetActiveLanguage(2);
    src.OnChangeLanguage = [](ui::Component&) {};

    TMultiLan dst;
    // Every table is copied line by line along with the delimiter, language and active language;
    // the handler is not copied.
    dst.Assign(src);
    EXPECT_EQ(dst.DeliChar(), '|');
    EXPECT_EQ(dst.ActiveLanguage(), 2);
    EXPECT_EQ(dst.Language(), "free");
    for (int t = 0; t < TMultiLan::TableCount; ++t)
        EXPECT_EQ(dst.Get(TMultiLan::Table(t)).Lines(), src.Get(TMultiLan::Table(t)).Lines());
    EXPECT_FALSE(dst.OnChangeLanguage);

    ui::Strings other{"untouched"};
    other.Assign(src);  // another class: nothing happens, nothing is raised
    EXPECT_EQ(other.Lines(), std::vector<std::string>{"untouched"});
}

TEST_F(MultiLanTest, ClearTablesKeepsNamesAndStoredOnlyTables) {
    TMultiLan m;
    for (int t = 0; t < TMultiLan::TableCount; ++t) m.Set(TMultiLan::Table(t), {"k=v"});
    // Clears the tables applied to controls plus LStrings, and keeps the language names and the
    // tables in the second list.
    m.ClearTables();
    for (auto t : {TMultiLan::Captions, TMultiLan::Fonts, TMultiLan::FontSizes, TMultiLan::Charsets, TMultiLan::Hints,
                   TMultiLan::Multilines, TMultiLan::OtherStrings, TMultiLan::Collections, TMultiLan::LStrings})
        EXPECT_TRUE(m.Get(t).Empty());
    for (auto t : {TMultiLan::LangNames, TMultiLan::DisplayLabels, TMultiLan::DlgsCaptions, TMultiLan::DoNotTranslage,
                   TMultiLan::ExcludeProperties, TMultiLan::Locales})
        EXPECT_EQ(m.Get(t).Count(), 1);
}

}  // namespace
}  // namespace qb
