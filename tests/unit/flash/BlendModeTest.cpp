// Blend modes: each mode's arithmetic on one pixel, and whole movies where
// placements and scripts give clips a mode and layers hold what alpha and
// erase act on.
#include "flash/movie/StageRenderer.h"
#include "flash/render/BlendMode.h"
#include "tests/support/ActionAssembler.h"
#include "tests/unit/flash/FlashTestMovies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb::test {
namespace {

using render::BlendMode;

int Channel(uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

void ExpectNear(uint32_t got, uint32_t want) {
    for (int shift : {24, 16, 8, 0}) EXPECT_NEAR(Channel(got, shift), Channel(want, shift), 1) << std::hex << got << " " << want;
}

TEST(BlendModes, EachModeMixesALayerPixelWithTheBackdrop) {
    const uint32_t backdrop = 0xFFC86432;  // opaque (200, 100, 50)
    const uint32_t opaque = 0xFF6496FA;    // opaque (100, 150, 250)
    const uint32_t quarter = 0x40102030;   // a quarter opaque, premultiplied
    struct Case {
        BlendMode mode;
        uint32_t src, want;
    };
    const Case cases[] = {
        {BlendMode::Normal, opaque, opaque},
        {BlendMode::Layer, quarter, 0xFFA66B55},
        {BlendMode::Multiply, opaque, 0xFF4E3B31},
        {BlendMode::Screen, opaque, 0xFFDEBFFB},
        {BlendMode::Lighten, opaque, 0xFFC896FA},
        {BlendMode::Darken, opaque, 0xFF646432},
        {BlendMode::Difference, opaque, 0xFF6432C8},
        {BlendMode::Add, opaque, 0xFFFFFAFF},
        {BlendMode::Subtract, opaque, 0xFF640000},
        {BlendMode::Invert, opaque, 0xFF379BCD},
        {BlendMode::Overlay, opaque, 0xFFBC7662},
        {BlendMode::Hardlight, opaque, 0xFF9D7FF7},
        // Alpha keeps the backdrop as much as the layer is there; erase the rest.
        {BlendMode::Alpha, quarter, 0x3F32190C},
        {BlendMode::Erase, quarter, 0xBF964B25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(render::BlendModeName(c.mode)));
        uint32_t dst = backdrop;
        render::BlendRow(&dst, &c.src, nullptr, 1, c.mode);
        ExpectNear(dst, c.want);
        // Where the layer has nothing, or a mask lets nothing through, the
        // backdrop stays.
        const uint32_t none = 0;
        const uint8_t hidden = 0;
        uint32_t kept = backdrop;
        render::BlendRow(&kept, &none, nullptr, 1, c.mode);
        render::BlendRow(&kept, &c.src, &hidden, 1, c.mode);
        EXPECT_EQ(kept, backdrop);
    }
    EXPECT_EQ(render::BlendModeNamed("hardlight"), BlendMode::Hardlight);
    EXPECT_EQ(render::BlendModeNamed("Multiply"), std::nullopt);
    EXPECT_EQ(render::BlendModeOf(0), BlendMode::Normal);
    EXPECT_EQ(render::BlendModeOf(15), BlendMode::Normal);
}

constexpr int kSide = 10;

// PlaceObject3 with a character and a blend mode.
void PlaceBlended(TagList& tags, uint16_t depth, uint16_t id, uint8_t mode, const std::string& name = {}) {
    ByteWriter b;
    b.U8(0x02 | (name.empty() ? 0 : 0x20)).U8(0x02).U16(depth).U16(id);
    if (!name.empty()) b.Text(name);
    b.U8(mode);
    tags.Tag(70, b.Data());
}

void Rect(TagList& tags, uint16_t id, uint32_t rgba, int x0 = 0, int x1 = kSide * 20) {
    ShapeBuilder s;
    s.Rect(x0, 0, x1, kSide * 20, s.Solid(rgba));
    Shape(tags, id, s);
}

uint32_t Middle(const std::shared_ptr<const movie::MovieDef>& def) {
    return movie::RenderFrame(def, 0, kSide, kSide).Row(5)[5] & 0xFFFFFF;
}

SwfWriter Stage() {
    SwfWriter w(MovieHeader{.Version = 8, .FrameRect = {0, kSide * 20, 0, kSide * 20}});
    w.SetBackgroundColor(0xFFFFFF);
    return w;
}

TEST(BlendModes, PlacedClipsBlendAndAlphaActsOnItsParentsLayer) {
    struct Case {
        const char* name;
        uint8_t outer, inner;  // the sprite's mode, its half-clear child's
        uint32_t want;
    };
    // Grey (0x808080) under a sprite holding red, and over the red a black
    // shape of half alpha with the inner mode (normal: dark red).
    const Case cases[] = {
        {"multiply over grey", 3, 1, 0x400000},
        {"screen over grey", 4, 1, 0xBF8080},
        // Alpha inside a layer: the red shows at half strength over grey.
        {"alpha in a layer", 2, 11, 0xC04040},
        {"erase in a layer", 2, 12, 0xC04040},
        // Straight onto the stage alpha has no layer to act on: only the
        // red is seen, untouched.
        {"alpha without a layer", 1, 11, 0xFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwfWriter w = Stage();
        Rect(w, 1, 0x808080FF);
        Rect(w, 2, 0xFF0000FF);
        Rect(w, 3, 0x00000080);
        TagList sprite;
        Place(sprite, {.Depth = 1, .Character = 2});
        PlaceBlended(sprite, 2, 3, c.inner);
        sprite.ShowFrame().End();
        w.DefineSprite(4, sprite);
        Place(w, {.Depth = 1, .Character = 1});
        PlaceBlended(w, 2, 4, c.outer);
        w.ShowFrame().End();
        const uint32_t got = Middle(LoadMovie(w));
        for (int shift : {16, 8, 0}) EXPECT_NEAR(Channel(got, shift), Channel(c.want, shift), 2) << std::hex << got;
    }
}

TEST(BlendModes, ScriptsSetTheModeByNumberOrName) {
    SwfWriter w = Stage();
    Rect(w, 1, 0x808080FF);
    Rect(w, 2, 0xFF0000FF, 0, kSide * 10);
    Rect(w, 3, 0xFF0000FF, kSide * 10, kSide * 20);
    for (uint16_t id : {2, 3}) {
        TagList sprite;
        Place(sprite, {.Depth = 1, .Character = id});
        sprite.ShowFrame().End();
        w.DefineSprite(static_cast<uint16_t>(id + 2), sprite);
    }
    Place(w, {.Depth = 1, .Character = 1});
    Place(w, {.Depth = 2, .Character = 4, .Name = std::string("left")});
    Place(w, {.Depth = 3, .Character = 5, .Name = std::string("right")});
    const Bytes code = Assemble(
        "push \"left\"\ngetVariable\npush \"blendMode\", 3\nsetMember\n"
        "push \"right\"\ngetVariable\npush \"blendMode\", \"screen\"\nsetMember\n"
        // Names the player does not know leave the mode alone.
        "push \"right\"\ngetVariable\npush \"blendMode\", \"Multiply\"\nsetMember\n"
        "push \"left\"\ngetVariable\npush \"blendMode\"\ngetMember\ntrace\n"
        "push \"right\"\ngetVariable\npush \"blendMode\"\ngetMember\ntrace\n");
    w.DoAction(code);
    w.ShowFrame().End();
    std::vector<std::string> lines;
    movie::Movie m(LoadMovie(w), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"multiply", "screen"}));
    render::Image image;
    image.Resize(kSide, kSide);
    movie::StageRenderer().Render(m, image);
    EXPECT_NEAR(Channel(image.Row(5)[2], 16), 0x80, 2);  // red times grey
    EXPECT_NEAR(Channel(image.Row(5)[2], 8), 0, 2);
    EXPECT_NEAR(Channel(image.Row(5)[7], 16), 0xFF, 2);  // red screened on grey
    EXPECT_NEAR(Channel(image.Row(5)[7], 8), 0x80, 2);
}

}  // namespace
}  // namespace qb::test
