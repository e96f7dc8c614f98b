// A clip's opaque background: placed with it or set by a script, it fills
// the box around what the clip shows, under it.
#include "flash/movie/StageRenderer.h"
#include "tests/support/ActionAssembler.h"
#include "tests/unit/flash/FlashTestMovies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb::test {
namespace {

constexpr int kSide = 40;

// Sprite 3: red squares at its top left and bottom right corners, (5..10)
// and (25..30) pixels, with an empty gap between them.
void Corners(TagList& w) {
    ShapeBuilder s;
    s.Rect(100, 100, 200, 200, s.Solid(0xFF0000FF));
    s.Rect(500, 500, 600, 600, s.Solid(0xFF0000FF));
    Shape(w, 1, s);
    TagList sprite;
    Place(sprite, {.Depth = 1, .Character = 1});
    sprite.ShowFrame().End();
    w.DefineSprite(3, sprite);
}

uint32_t At(const render::Image& img, int x, int y) { return img.Row(y)[x] & 0xFFFFFF; }

TEST(OpaqueBackground, FillsTheBoxOfWhatTheClipShowsUnderIt) {
    SwfWriter w(MovieHeader{.Version = 8, .FrameRect = {0, kSide * 20, 0, kSide * 20}});
    w.SetBackgroundColor(0xFFFFFF);
    Corners(w);
    ByteWriter place;  // PlaceObject3: sprite 3 with a green opaque background
    place.U8(0x02).U8(0x40).U16(1).U16(3).U8(0).U8(255).U8(0).U8(0);
    w.Tag(70, place.Data());
    w.ShowFrame().End();
    const render::Image img = movie::RenderFrame(LoadMovie(w), 0, kSide, kSide);
    EXPECT_EQ(At(img, 7, 7), 0xFF0000u);    // the clip over its background
    EXPECT_EQ(At(img, 17, 17), 0x00FF00u);  // between its parts, the background (alpha 0 or not)
    EXPECT_EQ(At(img, 27, 12), 0x00FF00u);
    EXPECT_EQ(At(img, 32, 32), 0xFFFFFFu);  // past its box, the stage
}

TEST(OpaqueBackground, ScriptsSetReadAndClearIt) {
    SwfWriter w(MovieHeader{.Version = 8, .FrameRect = {0, kSide * 20, 0, kSide * 20}});
    w.SetBackgroundColor(0xFFFFFF);
    Corners(w);
    Place(w, {.Depth = 1, .Character = 3, .Name = std::string("a")});
    Place(w, {.Depth = 2, .Character = 3, .Name = std::string("b")});
    const Bytes code = Assemble(
        "push \"a\"\ngetVariable\npush \"opaqueBackground\"\ngetMember\ntrace\n"
        "push \"a\"\ngetVariable\npush \"opaqueBackground\", 255\nsetMember\n"
        "push \"a\"\ngetVariable\npush \"opaqueBackground\"\ngetMember\ntrace\n"
        "push \"b\"\ngetVariable\npush \"opaqueBackground\", 65280\nsetMember\n"
        "push \"b\"\ngetVariable\npush \"opaqueBackground\", undefined\nsetMember\n");
    w.DoAction(code);
    w.ShowFrame().End();
    std::vector<std::string> lines;
    movie::Movie m(LoadMovie(w), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"undefined", "255"}));
    render::Image img;
    img.Resize(kSide, kSide);
    movie::StageRenderer().Render(m, img);
    // b (above a) took its background away again: a's blue shows.
    EXPECT_EQ(At(img, 17, 17), 0x0000FFu);
}

}  // namespace
}  // namespace qb::test
