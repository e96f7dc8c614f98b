// Picture filters over a layer: how far each reaches, what the shadow,
// glow and bevel options do, the pixel filters' arithmetic, and a filter
// list placed with a clip.
#include "flash/movie/StageRenderer.h"
#include "flash/render/FilterChain.h"
#include "flash/swf/Reader.h"
#include "tests/support/ActionAssembler.h"
#include "tests/unit/flash/FlashTestMovies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qb::test {
namespace {

using swf::Filter;
constexpr int kSide = 40;
constexpr uint32_t kRed = 0xFFFF0000;

int Alpha(uint32_t c) { return static_cast<int>(c >> 24); }
int Channel(uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

// A layer with an opaque red square in [10, 30) each way.
render::Image Square() {
    render::Image img;
    img.Resize(kSide, kSide);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) img.Row(y)[x] = kRed;
    return img;
}

render::Image Filtered(const std::vector<Filter>& filters, double scale = 1) {
    render::Image img = Square();
    render::FilterChain(filters, scale).Apply(img, {0, 0, kSide, kSide});
    return img;
}

Filter Shadow(Filter::Kind kind, double distance = 4) {
    Filter f;
    f.Type = kind;
    f.BlurX = f.BlurY = 4;
    f.Passes = 1;
    f.Angle = std::numbers::pi / 4;  // down and to the right
    f.Distance = distance;
    f.Color = {0, 0, 255, 255};
    return f;
}

TEST(Filters, BlurSpreadsNoFurtherThanTheFiltersGrowTheObject) {
    for (int passes : {1, 2, 3}) {
        SCOPED_TRACE(passes);
        Filter f;
        f.BlurX = 6, f.BlurY = 0;  // no vertical blur
        f.Passes = passes;
        for (double scale : {1.0, 2.0}) {
            const render::PixelRect grown = render::FilterChain({f}, scale).Grow({10, 10, 30, 30});
            const render::Image img = Filtered({f}, scale);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const bool inside = x >= grown.X0 && x < grown.X1 && y >= grown.Y0 && y < grown.Y1;
                    if (!inside) {
                        ASSERT_EQ(img.Row(y)[x], 0u) << x << "," << y;
                    }
                }
            // The edge softens across, not along; the middle stays whole.
            EXPECT_GT(Alpha(img.Row(20)[9]), 0);
            EXPECT_LT(Alpha(img.Row(20)[10]), 255);
            EXPECT_EQ(Alpha(img.Row(9)[20]), 0);
            EXPECT_GT(Alpha(img.Row(20)[20]), 200);
        }
    }
}

TEST(Filters, ShadowsAndGlowsFollowTheirOptions) {
    struct Case {
        const char* name;
        Filter f;
        bool objectShows, shadowOutside, shadowInside;
    };
    auto with = [](Filter f, auto change) {
        change(f);
        return f;
    };
    const Filter drop = Shadow(Filter::Kind::DropShadow);
    const Case cases[] = {
        {"drop shadow", drop, true, true, false},
        {"knockout", with(drop, [](Filter& f) { f.Knockout = true; }), false, true, false},
        {"hide object", with(drop, [](Filter& f) { f.HideObject = true; }), false, true, false},
        {"inner", with(drop, [](Filter& f) { f.Inner = true; }), true, false, true},
        {"inner knockout", with(drop, [](Filter& f) { f.Inner = f.Knockout = true; }), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const render::Image img = Filtered({c.f});
        // The shadow falls down and right: past the square's bottom right
        // corner, and inside along its top and left edges.
        const uint32_t below = img.Row(32)[32], middle = img.Row(20)[20], topEdge = img.Row(11)[20];
        EXPECT_EQ(Channel(below, 0) > 40, c.shadowOutside) << std::hex << below;
        EXPECT_EQ(Alpha(img.Row(5)[5]), 0);  // the other side stays clear
        EXPECT_EQ(Channel(middle, 16) > 200, c.objectShows) << std::hex << middle;
        if (c.shadowInside) {
            EXPECT_GT(Channel(topEdge, 0), 40) << std::hex << topEdge;
        } else if (c.objectShows) {
            EXPECT_EQ(topEdge, kRed);
        }
    }
    // A glow is a shadow without distance: all round.
    const render::Image glow = Filtered({Shadow(Filter::Kind::Glow)});
    EXPECT_GT(Channel(glow.Row(20)[9], 0), 40);
    EXPECT_GT(Channel(glow.Row(20)[30], 0), 40);
    EXPECT_EQ(glow.Row(20)[20], kRed);
}

TEST(Filters, BevelLightsTheEdgesFacingAwayFromTheAngle) {
    Filter f = Shadow(Filter::Kind::Bevel, 2);
    f.Inner = true;
    f.Highlight = {255, 255, 255, 255};
    f.Color = {0, 0, 0, 255};
    f.Strength = 2;
    const render::Image img = Filtered({f});
    const uint32_t lit = img.Row(11)[20], shaded = img.Row(28)[20];
    EXPECT_GT(Channel(lit, 8), 100) << std::hex << lit;     // white over red
    EXPECT_LT(Channel(shaded, 16), 200) << std::hex << shaded;  // black over red
    EXPECT_EQ(Alpha(img.Row(5)[20]), 0);  // an inner bevel stays inside
}

TEST(Filters, ColourMatrixAndConvolutionWorkOnStraightColour) {
    Filter swap;  // red and blue change places; alpha halves
    swap.Type = Filter::Kind::ColorMatrix;
    swap.Colour = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0};
    const uint32_t swapped = Filtered({swap}).Row(20)[20];
    EXPECT_EQ(Alpha(swapped), 128);
    EXPECT_EQ(Channel(swapped, 0), 128);  // premultiplied by the new alpha
    EXPECT_EQ(Channel(swapped, 16), 0);

    Filter box;  // a 3 x 3 mean over a clamped edge
    box.Type = Filter::Kind::Convolution;
    box.MatrixX = box.MatrixY = 3;
    box.Matrix.assign(9, 1.0f);
    box.Divisor = 9;
    box.PreserveAlpha = false;
    const render::Image img = Filtered({box});
    EXPECT_EQ(img.Row(20)[20], kRed);
    EXPECT_NEAR(Alpha(img.Row(20)[10]), 170, 1);  // a third of the window is empty
    EXPECT_NEAR(Alpha(img.Row(10)[10]), 113, 1);  // four ninths
    // A matrix larger than the player takes is left alone.
    box.MatrixX = box.MatrixY = 16;
    box.Matrix.assign(256, 1.0f);
    EXPECT_EQ(Filtered({box}).Pixels, Square().Pixels);
}

TEST(Filters, AListReadsEachFilterAndStopsAtAnUnknownKind) {
    ByteWriter b;
    b.U8(3);
    b.U8(3);                                  // bevel: its lit colour first
    b.U8(255).U8(255).U8(255).U8(255);
    b.U8(0).U8(0).U8(0).U8(128);
    b.U32(6 << 16).U32(2 << 16).U32(0).U32(3 << 16).U16(0x0200);
    b.U8(0x80 | 0x20 | 0x10 | 3);             // inner, shown with the object, on top, 3 passes
    b.U8(1).U32(5 << 16).U32(5 << 16).U8(2 << 3);  // blur, 2 passes
    b.U8(9).U8(0).U8(0);                      // a kind nobody knows
    swf::Reader r(b.Data());
    const std::vector<Filter> list = swf::ReadFilterList(r);
    ASSERT_EQ(list.size(), 2u);
    const Filter& bevel = list[0];
    EXPECT_EQ(bevel.Type, Filter::Kind::Bevel);
    EXPECT_EQ(bevel.Highlight, (swf::Rgba{255, 255, 255, 255}));
    EXPECT_EQ(bevel.Color, (swf::Rgba{0, 0, 0, 128}));
    EXPECT_EQ(bevel.BlurX, 6);
    EXPECT_EQ(bevel.Distance, 3);
    EXPECT_EQ(bevel.Strength, 2);
    EXPECT_TRUE(bevel.Inner && bevel.OnTop && !bevel.Knockout && !bevel.HideObject);
    EXPECT_EQ(bevel.Passes, 3);
    EXPECT_EQ(list[1].Type, Filter::Kind::Blur);
    EXPECT_EQ(list[1].Passes, 2);
}

// PlaceObject3 placing shape 1 with a drop shadow (or a knockout one).
Bytes PlaceWithShadow(bool knockout) {
    ByteWriter b;
    b.U8(0x02).U8(0x01).U16(1).U16(1);
    b.U8(1).U8(0);                                 // one drop shadow
    b.U8(0).U8(0).U8(255).U8(255);                 // blue
    b.U32(4 << 16).U32(4 << 16);                   // blur 4 x 4
    b.U32(static_cast<uint32_t>(0.7854 * 65536));  // angle
    b.U32(4 << 16).U16(0x0100);                    // distance 4, strength 1
    b.U8(static_cast<uint8_t>(0x21 | (knockout ? 0x40 : 0)));
    return b.Take();
}

TEST(Filters, APlacedShadowShowsOnTheStageAsTheMovieIsScaled) {
    for (bool knockout : {false, true}) {
        SCOPED_TRACE(knockout);
        SwfWriter w(MovieHeader{.Version = 8, .FrameRect = {0, kSide * 20, 0, kSide * 20}});
        w.SetBackgroundColor(0xFFFFFF);
        ShapeBuilder s;
        s.Rect(200, 200, 600, 600, s.Solid(0xFF0000FF));
        Shape(w, 1, s);
        w.Tag(70, PlaceWithShadow(knockout));
        w.ShowFrame().End();
        const auto def = LoadMovie(w);
        // Twice the size: the shadow's offset doubles too.
        const render::Image img = movie::RenderFrame(def, 0, kSide * 2, kSide * 2);
        const uint32_t shadow = img.Row(63)[63], clear = img.Row(10)[10], middle = img.Row(40)[40];
        EXPECT_LT(Channel(shadow, 16), 200) << std::hex << shadow;  // blue darkens the white
        EXPECT_EQ(clear & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ((middle & 0xFFFFFF) == 0xFF0000, !knockout) << std::hex << middle;
    }
}

TEST(Filters, ScriptsGiveClipsFilterObjectsAndGetCopiesBack) {
    SwfWriter w(MovieHeader{.Version = 8, .FrameRect = {0, kSide * 20, 0, kSide * 20}});
    w.SetBackgroundColor(0xFFFFFF);
    ShapeBuilder s;
    s.Rect(200, 200, 600, 600, s.Solid(0xFF0000FF));
    Shape(w, 1, s);
    TagList sprite;
    Place(sprite, {.Depth = 1, .Character = 1});
    sprite.ShowFrame().End();
    w.DefineSprite(2, sprite);
    Place(w, {.Depth = 1, .Character = 2, .Name = std::string("a")});
    // a.filters = [new DropShadowFilter(4, 45, 0x0000FF, 1, 4, 4, 1, 1, false, true), 7, new GlowFilter()];
    // then what a.filters gives back, and a clone's knockout.
    const Bytes code = Assemble(R"(
        push "a"
        getVariable
        push "filters"
        push 0, "flash"
        getVariable
        push "filters"
        getMember
        push "GlowFilter"
        newMethod
        push 7
        push true, false, 1, 1, 4, 4, 1, 255, 45, 4, 10, "flash"
        getVariable
        push "filters"
        getMember
        push "DropShadowFilter"
        newMethod
        push 3
        initArray
        setMember
        push "a"
        getVariable
        push "filters"
        getMember
        storeRegister 1
        pop
        push r:1, "length"
        getMember
        trace
        push r:1, "0"
        getMember
        push "color"
        getMember
        trace
        push r:1, "1"
        getMember
        push "color"
        getMember
        trace
        push 0, r:1, "0"
        getMember
        push "clone"
        callMethod
        push "knockout"
        getMember
        trace
    )");
    w.DoAction(code);
    w.ShowFrame().End();
    std::vector<std::string> lines;
    movie::Movie m(LoadMovie(w), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"2", "255", "16711680", "true"}));
    render::Image img;
    img.Resize(kSide, kSide);
    movie::StageRenderer().Render(m, img);
    EXPECT_LT(Channel(img.Row(32)[32], 16), 200);  // the blue shadow down and right
    EXPECT_EQ(img.Row(20)[20] & 0xFFFFFF, 0xFFFFFFu);  // knocked out: the object is gone
}

}  // namespace
}  // namespace qb::test
