// scrollRect: a clip shows one window of its own space, that window's
// corner at its origin, and nothing outside it.
#include "flash/movie/StageRenderer.h"
#include "tests/support/ActionAssembler.h"
#include "tests/unit/flash/FlashTestMovies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb::test {
namespace {

constexpr int kSide = 40;

TEST(ScrollRect, AClipShowsItsWindowAtItsOrigin) {
    SwfWriter w(MovieHeader{.Version = 8, .FrameRect = {0, kSide * 20, 0, kSide * 20}});
    w.SetBackgroundColor(0xFFFFFF);
    // Red over the sprite's first 10 pixels each way, blue from 10 to 30.
    ShapeBuilder s;
    s.Rect(0, 0, 600, 600, s.Solid(0x0000FFFF));
    s.NewGroup();
    s.Rect(0, 0, 200, 200, s.Solid(0xFF0000FF));
    Shape(w, 1, s);
    TagList sprite;
    Place(sprite, {.Depth = 1, .Character = 1});
    sprite.ShowFrame().End();
    w.DefineSprite(2, sprite);
    Place(w, {.Depth = 1, .Character = 2, .Matrix = MatrixSpec{.Tx = 100, .Ty = 100}, .Name = std::string("a")});
    const Bytes code = Assemble(R"(
        push "a"
        getVariable
        push "scrollRect"
        push 10, 10, 5, 5, 4, "flash"
        getVariable
        push "geom"
        getMember
        push "Rectangle"
        newMethod
        setMember
        push "a"
        getVariable
        push "scrollRect"
        getMember
        trace
    )");
    w.DoAction(code);
    w.ShowFrame().End();
    std::vector<std::string> lines;
    movie::Movie m(LoadMovie(w), nullptr, 0, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"(x=5, y=5, w=10, h=10)"}));
    render::Image img;
    img.Resize(kSide, kSide);
    movie::StageRenderer().Render(m, img);
    auto at = [&](int x, int y) { return img.Row(y)[x] & 0xFFFFFF; };
    // The window (5..15) sits at the clip's origin (5, 5 on the stage):
    // red up to 10 in the sprite's space, so up to 10 on the stage, then blue.
    EXPECT_EQ(at(7, 7), 0xFF0000u);
    EXPECT_EQ(at(12, 12), 0x0000FFu);
    EXPECT_EQ(at(3, 3), 0xFFFFFFu);    // before the clip's origin
    EXPECT_EQ(at(17, 12), 0xFFFFFFu);  // past the window's width
}

}  // namespace
}  // namespace qb::test
