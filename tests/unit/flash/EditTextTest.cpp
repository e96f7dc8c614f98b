// Text fields and text in device fonts: read from the tags, laid out with
// the embedded font's advances or the host's glyphs, bound to variables.
#include "flash/movie/FieldText.h"
#include "flash/movie/StageRenderer.h"
#include "tests/support/TextBuilder.h"
#include "tests/unit/flash/FlashTestMovies.h"

#include <gtest/gtest.h>

#include <set>

namespace qb::test {
namespace {

using movie::Character;

// A host whose every glyph is a 512 x 512 square on the baseline, advance
// 600, and which remembers what it was asked for.
class SquareHost final : public movie::FontHost {
public:
    // Each request is recorded in `asked` before the '#' check, so a character the face lacks
    // still shows up as asked for. A space gets an empty outline but keeps its 600 advance. The
    // square runs from the baseline up to -512, so negative y is above the baseline. The
    // device-font test expects, at a 256-twip height, 128, 150 and 200 from the 512 side, the 600
    // advance and the 800, a quarter of each.
    std::optional<movie::HostGlyph> Glyph(const movie::FontFace& face, char32_t c) const override {
        asked.insert({face.Name, c});
        if (c == '#') return std::nullopt;  // a character the face lacks
        movie::OutlinePen pen;
        if (c != ' ') {
            pen.MoveTo(0, 0);
            pen.LineTo(0, -512);
            pen.LineTo(512, -512);
            pen.LineTo(512, 0);
        }
        return movie::HostGlyph{pen.Take(), 600, 800, 200};
    }
    // Mutable because Glyph is const yet must record every call; tests read it and clear it
    // between builds.
    mutable std::set<std::pair<std::string, char32_t>> asked;
};

// With embed false, font id 1 is never defined, so the field's font reference resolves to nothing;
// the field is always character 2 at depth 1 on a single frame.
SwfWriter FieldMovie(const EditTextTag& field, bool embed = true) {
    SwfWriter w(MovieHeader{.Version = 8});
    if (embed) DefineFont2(w, 1, BlockFont(), 2);
    DefineEditText(w, 2, field);
    Place(w, {.Depth = 1, .Character = 2});
    w.ShowFrame().End();
    return w;
}

// Checks the kind before dereferencing EditText and throws instead of returning null, so a wrong
// id fails the test at once.
const movie::EditTextDef& FieldOf(const movie::MovieDef& def, uint16_t id = 2) {
    const Character* c = def.Find(id);
    if (!c || c->Kind != Character::Kind::EditText) throw std::runtime_error("no text field");
    return *c->EditText;
}

TEST(EditText, ReadsEveryField) {
    // Every flag is set and every optional part is given, so each branch of the reader is taken;
    // Align 2 must come back as Center, and the Rgba word splits into its four bytes in order.
    const EditTextTag field{.Bounds = {-40, 3000, 100, 900}, .WordWrap = true, .Multiline = true, .Password = true,
                            .ReadOnly = false, .AutoSize = true, .NoSelect = true, .Border = true, .WasStatic = true,
                            .Html = true, .UseOutlines = true, .Font = 1, .FontClass = "Lib.Font", .Height = 360,
                            .Rgba = 0x11223344, .MaxLength = 12,
                            .Layout = FieldLayoutSpec{.Align = 2, .LeftMargin = 20, .RightMargin = 40, .Indent = 60, .Leading = -20},
                            .Variable = "_root.score", .Text = "<b>Hi</b>"};
    auto def = LoadMovie(FieldMovie(field));
    const auto& f = FieldOf(*def);
    EXPECT_EQ(f.Bounds, (swf::Rect{-40, 3000, 100, 900}));
    EXPECT_TRUE(f.HasText && f.WordWrap && f.Multiline && f.Password && !f.ReadOnly && f.AutoSize && f.NoSelect &&
                f.Border && f.WasStatic && f.Html && f.UseOutlines);
    ASSERT_TRUE(f.Font);
    EXPECT_EQ(f.Font->Name, "Blocks");
    EXPECT_EQ(f.FontClass, "Lib.Font");
    EXPECT_EQ(f.FontHeight, 360);
    EXPECT_EQ(f.Color, (swf::Rgba{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(f.MaxLength, 12);
    EXPECT_EQ(f.Align, movie::TextAlign::Center);
    EXPECT_EQ(f.LeftMargin, 20);
    EXPECT_EQ(f.RightMargin, 40);
    EXPECT_EQ(f.Indent, 60);
    EXPECT_EQ(f.Leading, -20);
    EXPECT_EQ(f.VariableName, "_root.score");
    EXPECT_EQ(f.InitialText, "<b>Hi</b>");

    // Nothing optional present: defaults, and the strings still in place.
    auto bare = LoadMovie(FieldMovie({.ReadOnly = false, .Variable = "v"}, false));
    const auto& b = FieldOf(*bare);
    EXPECT_FALSE(b.HasText || b.Font || b.Border || b.UseOutlines);
    EXPECT_EQ(b.Color, (swf::Rgba{0, 0, 0, 255}));
    EXPECT_EQ(b.VariableName, "v");
    EXPECT_EQ(b.InitialText, "");
}

TEST(EditText, FontLayoutAndCodesAreRead) {
    // Version 2 and 3 fonts differ in em size (1024 against 20480), yet the advance, ascent,
    // descent and leading read back with the same numbers for both.
    for (int version : {2, 3}) {
        SCOPED_TRACE(version);
        SwfWriter w;
        FontSpec written = BlockFont("Pixel");
        written.Bold = true;
        written.Leading = 64;
        DefineFont2(w, 1, written, version);
        DefineEditText(w, 2, {.Font = 1});
        w.ShowFrame().End();
        auto def = LoadMovie(w);
        const movie::FontDef& font = *FieldOf(*def).Font;
        EXPECT_EQ(font.Name, "Pixel");
        EXPECT_TRUE(font.Bold);
        EXPECT_FALSE(font.Italic);
        EXPECT_TRUE(font.HasOutlines());
        EXPECT_EQ(font.EmSize, version == 3 ? 20480 : 1024);
        EXPECT_EQ(font.IndexOf('Q'), BlockFontIndex('Q'));
        // Lookup is case-exact: the block font has 'Q' but not 'q', and a missing character gives
        // -1.
        EXPECT_EQ(font.IndexOf('q'), -1);
        ASSERT_EQ(font.Advances.size(), font.Glyphs.size());
        EXPECT_EQ(font.Advances[font.IndexOf('A')], 768);
        EXPECT_EQ(font.Ascent, 896);
        EXPECT_EQ(font.Descent, 128);
        EXPECT_EQ(font.Leading, 64);
    }
}

// The drawn shape of a field: its bounds tell where the glyphs went.
swf::ShapeDef Build(const EditTextTag& field, const std::string& text, movie::HostGlyphCache* host = nullptr) {
    // Only the outline of the built field is kept; callers compare its bounds or count its edges
    // and fills.
    auto def = LoadMovie(FieldMovie(field));
    return movie::BuildEditText(FieldOf(*def), text, true, host).Outline;
}

TEST(EditText, EmbeddedGlyphsFollowTheLayout) {
    // 240 twips high: a block is 30 twips, an advance 180; text starts 40
    // twips (the gutter) in from the field's edges, the first baseline one
    // ascent (210) below that.
    const EditTextTag base{.Bounds = {0, 2000, 0, 1000}, .UseOutlines = true, .Font = 1, .Height = 240};
    struct Case {
        const char* Name;
        EditTextTag Field;
        std::string Text;
        swf::Rect Bounds;
    };
    // Copies base and lets the lambda change one setting, so each case differs from base only
    // where it says.
    auto with = [&base](auto set) {
        EditTextTag s = base;
        set(s);
        return s;
    };
    const Case cases[] = {
        {"left", base, "AB", {40, 40 + 180 + 150, 40 + 210 - 210, 40 + 210}},
        {"right", with([](EditTextTag& s) { s.Layout = FieldLayoutSpec{.Align = 1}; }), "AB",
         {2000 - 40 - 360, 2000 - 40 - 360 + 330, 40, 250}},
        {"center", with([](EditTextTag& s) { s.Layout = FieldLayoutSpec{.Align = 2}; }), "AB",
         {40 + (1920 - 360) / 2, 40 + (1920 - 360) / 2 + 330, 40, 250}},
        {"second line one line height down", with([](EditTextTag& s) { s.Multiline = true; }), "A\rA",
         {40, 40 + 150, 40, 250 + 240}},
        {"leading adds to the line height", with([](EditTextTag& s) {
             s.Multiline = true;
             s.Layout = FieldLayoutSpec{.Leading = 100};
         }),
         "A\rA", {40, 40 + 150, 40, 250 + 340}},
        {"wrapped at the field's width", with([](EditTextTag& s) {
             // Three advances (540) fit in 620 and a fourth (720) would not, so "AAA AAA" breaks
             // at the space; the second line's last glyph ink ends at 40 + 360 + 150.
             s.Multiline = s.WordWrap = true;
             s.Bounds.XMax = 700;  // 620 inside: three glyphs
         }),
         "AAA AAA", {40, 40 + 360 + 150, 40, 250 + 240}},
        {"lines below the field are not drawn", with([](EditTextTag& s) {
             // The second line starts inside the field and is drawn whole, down to 490, past YMax
             // 400; only the third line, starting past YMax, is dropped.
             s.Multiline = true;
             s.Bounds.YMax = 400;  // the second line starts at 280, the third at 520
         }),
         "A\rA\rA", {40, 40 + 150, 40, 250 + 240}},
        {"password stars", with([](EditTextTag& s) { s.Password = true; }), "AB", {40, 40 + 180 + 150, 40 + 30, 250 - 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const swf::ShapeDef s = Build(c.Field, c.Text);
        // The whole bounds rectangle is compared, so an error in either axis fails the case.
        EXPECT_EQ(s.Bounds, c.Bounds);
    }
}

// Caret cases: at 0 the bar is at the gutter; after one or two letters it is at 40 + 180 = 220 or
// 40 + 360 = 400; after a line break it is back at 40 and one line height down, at 280.
TEST(EditText, TheCaretIsAPixelWideBarBeforeItsCharacter) {
    // Advances of 180 twips from the gutter at 40; a second line 240 down.
    const EditTextTag field{.Bounds = {0, 2000, 0, 1000}, .Multiline = true, .UseOutlines = true, .Font = 1, .Height = 240};
    auto def = LoadMovie(FieldMovie(field));
    struct Case {
        std::string Text;
        size_t Caret;
        int32_t Left, Top;
    };
    for (const Case& c : {Case{"", 0, 40, 40}, Case{"AB", 1, 220, 40}, Case{"AB", 2, 400, 40}, Case{"A\rB", 2, 40, 280}}) {
        SCOPED_TRACE(c.Text + " at " + std::to_string(c.Caret));
        const swf::ShapeDef with = movie::BuildEditText(FieldOf(*def), c.Text, true, nullptr, c.Caret).Outline;
        const swf::ShapeDef without = movie::BuildEditText(FieldOf(*def), c.Text, true, nullptr).Outline;
        // The caret adds exactly four edges, one rectangle, appended after the glyph edges, so the
        // loop below looks only at the extra ones.
        ASSERT_EQ(with.Edges.size(), without.Edges.size() + 4);
        int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX;
        for (size_t i = without.Edges.size(); i < with.Edges.size(); ++i) {
            left = std::min({left, with.Edges[i].X0, with.Edges[i].X1});
            right = std::max({right, with.Edges[i].X0, with.Edges[i].X1});
            top = std::min({top, with.Edges[i].Y0, with.Edges[i].Y1});
        }
        EXPECT_EQ(left, c.Left);
        // One pixel is 20 twips, so the bar is 20 twips wide.
        EXPECT_EQ(right, c.Left + 20);
        EXPECT_EQ(top, c.Top);
    }
}

TEST(EditText, SelectedLettersShowWhiteOnABlackBarUnderThem) {
    const EditTextTag field{.Bounds = {0, 2000, 0, 1000}, .UseOutlines = true, .Font = 1, .Height = 240,
                            .Rgba = 0xFF0000FF};
    auto def = LoadMovie(FieldMovie(field));
    const swf::ShapeDef plain = movie::BuildEditText(FieldOf(*def), "AAAA", true, nullptr).Outline;
    // Selection {1, 3} covers the second and third letters; the caret argument is left empty so
    // only the selection adds edges.
    const swf::ShapeDef marked = movie::BuildEditText(FieldOf(*def), "AAAA", true, nullptr, std::nullopt, {1, 3}).Outline;
    // A bar under each of the two letters, drawn before them.
    ASSERT_EQ(marked.Edges.size(), plain.Edges.size() + 8);
    EXPECT_EQ(marked.Groups, 2);
    std::vector<swf::Rgba> colours;
    for (const auto& f : marked.Fills) colours.push_back(f.Color);
    // The text colour comes first, then the black bar, then the white used for the selected
    // letters.
    EXPECT_EQ(colours, (std::vector<swf::Rgba>{{255, 0, 0, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}));
    int32_t left = INT32_MAX, right = INT32_MIN;
    // Edges bordering fill 2, the black bar, span from the second letter's start at 220 to the
    // third letter's end at 580.
    for (const auto& e : marked.Edges)
        if (e.FillRight == 2 || e.FillLeft == 2) left = std::min({left, e.X0, e.X1}), right = std::max({right, e.X0, e.X1});
    EXPECT_EQ(left, 40 + 180);
    EXPECT_EQ(right, 40 + 3 * 180);
}

TEST(EditText, BorderIsAFramedWhiteBackgroundUnderTheText) {
    // A border adds a white background fill under the red text and a black line; the shape's
    // bounds become the field's own bounds rather than the glyphs'.
    const swf::ShapeDef s =
        Build({.Bounds = {100, 1100, 200, 800}, .Border = true, .UseOutlines = true, .Font = 1, .Rgba = 0xFF0000FF}, "A");
    ASSERT_EQ(s.Fills.size(), 2u);
    EXPECT_EQ(s.Fills[0].Color, (swf::Rgba{255, 255, 255, 255}));
    EXPECT_EQ(s.Fills[1].Color, (swf::Rgba{255, 0, 0, 255}));
    ASSERT_EQ(s.Lines.size(), 1u);
    EXPECT_EQ(s.Lines[0].Fill.Color, (swf::Rgba{0, 0, 0, 255}));
    EXPECT_EQ(s.Bounds, (swf::Rect{100, 1100, 200, 800}));
    EXPECT_EQ(s.Groups, 2);  // the glyphs over the background
    // No border: the glyphs alone.
    EXPECT_TRUE(Build({.Bounds = {100, 1100, 200, 800}, .UseOutlines = true, .Font = 1}, "A").Lines.empty());
}

// The field is 1000 x 600 twips, 50 x 30 pixels; twenty advances of 180 run far past its right
// side.
TEST(EditText, ALongLineEndsAtTheFieldsSide) {
    // A 50 x 30 pixel field on a 100 x 50 stage; twenty letters reach far past it.
    SwfWriter w(MovieHeader{.Version = 8, .FrameRect = {0, 2000, 0, 1000}});
    DefineFont2(w, 1, BlockFont(), 2);
    DefineEditText(w, 2, {.Bounds = {0, 1000, 0, 600}, .UseOutlines = true, .Font = 1, .Height = 240,
                          .Rgba = 0x000000FF, .Text = std::string(20, 'A')});
    Place(w, {.Depth = 1, .Character = 2});
    w.ShowFrame().End();
    const auto image = movie::RenderFrame(LoadMovie(w), 0, 100, 50, render::Quality::High);
    // The bottom-right pixel lies outside both the field and the text, so it gives the background
    // colour.
    const uint32_t background = image.Pixels[49 * 100 + 99];
    int inside = 0, outside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            if (image.Pixels[static_cast<size_t>(y) * 100 + x] != background) ++(x < 51 ? inside : outside);
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

// Twenty advances end near 3640 twips, about 182 pixels, well past the 50-pixel field; the second
// line starts 280 twips, 14 pixels, down, below the 10-pixel field height.
TEST(EditText, AFieldThatGrowsToFitShowsAllItsText) {
    // The same line in a field that sizes itself, and more lines than its
    // height holds: nothing is cut.
    SwfWriter w(MovieHeader{.Version = 8, .FrameRect = {0, 2000, 0, 2000}});
    DefineFont2(w, 1, BlockFont(), 2);
    DefineEditText(w, 2, {.Bounds = {0, 1000, 0, 200}, .Multiline = true, .AutoSize = true, .UseOutlines = true,
                          .Font = 1, .Height = 240, .Rgba = 0x000000FF,
                          .Text = std::string(20, 'A') + "\r" + std::string(3, 'A')});
    Place(w, {.Depth = 1, .Character = 2});
    w.ShowFrame().End();
    const auto image = movie::RenderFrame(LoadMovie(w), 0, 100, 100, render::Quality::High);
    const uint32_t background = image.Pixels[99 * 100 + 99];
    auto marked = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (image.Pixels[static_cast<size_t>(y) * 100 + x] != background) return true;
        return false;
    };
    EXPECT_TRUE(marked(60, 100, 0, 15));  // the first line past the field's side
    EXPECT_TRUE(marked(0, 30, 15, 30));   // the second line below its height
}

TEST(EditText, DeviceFontsComeFromTheHost) {
    auto host = std::make_shared<SquareHost>();
    movie::HostGlyphCache cache(host);
    // No outlines used: the host draws, by the font's name; a missing
    // character is left out and asked for once.
    const EditTextTag field{.Bounds = {0, 4000, 0, 1000}, .Font = 1, .Height = 256};
    // UseOutlines is false, so the host draws even though the font is embedded. '#' has no glyph
    // and takes no advance: the second 'A' starts at 40 + 150 = 190, and its 128 side ends at 318.
    const swf::ShapeDef s = Build(field, "A#A#", &cache);
    EXPECT_EQ(s.Edges.size(), 8u);
    // 256 high: a square is 128, an advance 150, the ascent 200.
    EXPECT_EQ(s.Bounds, (swf::Rect{40, 40 + 150 + 128, 40 + 200 - 128, 240}));
    EXPECT_EQ(host->asked, (std::set<std::pair<std::string, char32_t>>{{"Blocks", 'A'}, {"Blocks", '#'}}));
    // No font at all: the default face.
    host->asked.clear();
    // With no font id the FontClass names the face asked for; with neither, the host is asked for
    // "_sans".
    Build({.Bounds = {0, 4000, 0, 1000}, .FontClass = "_serif"}, "b", &cache);
    Build({.Bounds = {0, 4000, 0, 1000}}, "c", &cache);
    EXPECT_TRUE(host->asked.count({"_serif", 'b'}));
    EXPECT_TRUE(host->asked.count({"_sans", 'c'}));
    // No host: nothing drawn, nothing broken.
    EXPECT_TRUE(Build(field, "AB").Edges.empty());
}

TEST(EditText, StaticTextInADeviceFontDrawsFromTheHost) {
    SwfWriter w(MovieHeader{.Version = 8, .FrameRect = {0, 2000, 0, 2000}});
    // The font names its characters but has no outlines.
    FontSpec device = BlockFont("_sans");
    // Empty outlines keep the font's character codes but give nothing to draw, so the text must
    // come from the host.
    for (auto& g : device.Glyphs) g.Outline = ShapeBuilder();
    DefineFont2(w, 1, device);
    DefineText2(w, 2, {0, 2000, 0, 2000}, {}, {BlockRun(1, "HI", 400, 100, 1000, 0x000000FF)});
    Place(w, {.Depth = 1, .Character = 2});
    w.ShowFrame().End();
    auto def = LoadMovie(w);
    const Character* c = def->Find(2);
    ASSERT_TRUE(c && c->Kind == Character::Kind::Text);

    auto host = std::make_shared<SquareHost>();
    const auto image = movie::RenderFrame(def, 0, 100, 100, render::Quality::High, host);
    EXPECT_EQ(host->asked, (std::set<std::pair<std::string, char32_t>>{{"_sans", 'H'}, {"_sans", 'I'}}));
    // The H square covers 5..15 px across, 40..50 down; the gap after it is
    // background.
    EXPECT_EQ(image.Pixels[45 * 100 + 10] & 0xFFFFFF, 0u);
    // Pixel 17 lies in the gap after the H square and must equal the top-left background pixel.
    EXPECT_EQ(image.Pixels[45 * 100 + 17], image.Pixels[0]);
    // Without a host the text is simply missing.
    const auto none = movie::RenderFrame(def, 0, 100, 100, render::Quality::High, nullptr);
    EXPECT_EQ(none.Pixels[45 * 100 + 10], none.Pixels[0]);
}

TEST(EditText, ShowsTheVariableItIsBoundTo) {
    struct Case {
        const char* Variable;
        bool SetInSprite;
    };
    // The field sits on the root for the plain name and inside sprite "game" for the two root-path
    // spellings, so each path form must find the root's variable.
    for (const Case c : {Case{"score", false}, Case{"_root.score", true}, Case{"/:score", true}}) {
        SCOPED_TRACE(c.Variable);
        SwfWriter w(MovieHeader{.Version = 8});
        DefineFont2(w, 1, BlockFont());
        DefineEditText(w, 2, {.UseOutlines = true, .Font = 1, .Variable = c.Variable, .Text = "START"});
        TagList sprite;
        Place(sprite, {.Depth = 1, .Character = 2});
        sprite.ShowFrame().End();
        w.DefineSprite(3, sprite);
        if (c.SetInSprite) Place(w, {.Depth = 1, .Character = 3, .Name = std::string("game")});
        else Place(w, {.Depth = 1, .Character = 2});
        w.ShowFrame();
        // Frame 2 sets root variable "score" to 42; the field shows it only after the tick that
        // runs this frame.
        w.DoAction(ActionWriter().Push("score").Push(42.0).Op(0x1D).End());
        w.ShowFrame().End();

        movie::Movie m(LoadMovie(w));
        const auto& root = m.Root();
        // Children are looked up by depth, so at(1) is the object at depth 1.
        const movie::DisplayObject* field = root.Children().at(1).get();
        if (c.SetInSprite) field = const_cast<movie::DisplayObject*>(field)->AsClip()->Children().at(1).get();
        const movie::EditField& text = *const_cast<movie::DisplayObject*>(field)->AsField();
        EXPECT_EQ(movie::FieldText(text, m), "START");
        // Clearing the dirty flag first means the later true comes from the variable change alone.
        m.TakeDirty();
        m.Tick();
        EXPECT_EQ(movie::FieldText(text, m), "42");
        EXPECT_TRUE(m.TakeDirty());
    }
}

TEST(EditText, DamagedTagsReadWithoutHarm) {
    // Every cut of a full field tag, and of a font, loads and draws.
    SwfWriter full(MovieHeader{.Version = 8});
    DefineFont2(full, 1, BlockFont());
    const Bytes field = EncodeEditText(2, {.WordWrap = true, .Multiline = true, .Border = true, .Html = true,
                                           .UseOutlines = true, .Font = 1, .FontClass = "F", .Rgba = 0x102030FF,
                                           .MaxLength = 50, .Layout = FieldLayoutSpec{.Align = 3, .Leading = -30000},
                                           .Variable = "v", .Text = "<p>AB CD</p>"});
    // Every prefix of the encoded tag, from empty to whole, is written as a long-form tag; the
    // test passes if loading and drawing never crash.
    for (size_t cut = 0; cut <= field.size(); ++cut) {
        SwfWriter w(MovieHeader{.Version = 8, .FrameRect = {0, 400, 0, 400}});
        DefineFont2(w, 1, BlockFont());
        w.Tag(tag::DefineEditText, std::span(field).first(cut), TagForm::Long);
        Place(w, {.Depth = 1, .Character = 2});
        w.ShowFrame().End();
        auto def = LoadMovie(w);
        movie::RenderFrame(def, 0, 20, 20);
    }
    SwfWriter fontOnly;
    DefineFont2(fontOnly, 1, BlockFont());
    const Bytes movieBytes = fontOnly.Movie();
    // The 6 skips the tag's two-byte code and length field and its four-byte long length, so cuts
    // start inside the font's body.
    const size_t tagAt = fontOnly.TagsOffset() + 6;  // the font's long header
    for (size_t cut = tagAt; cut < movieBytes.size(); cut += 7) {
        Bytes b = movieBytes;
        // A font tag that claims its whole length but ends early.
        std::fill(b.begin() + static_cast<long>(cut), b.end(), 0xFF);
        swf::LoadError error;
        auto def = movie::MovieDef::Load(b, error);
        // Loading may fail on such bytes; rendering is tried only when a definition came back.
        if (def) movie::RenderFrame(def, 0, 10, 10);
    }
}

}  // namespace
}  // namespace qb::test
