// An id a movie frees and defines again means, on each frame, what the
// frames up to it made of it: in the root, in sprites, and after a jump back.
#include "flash/movie/StageRenderer.h"
#include "tests/unit/flash/FlashTestMovies.h"

#include <gtest/gtest.h>

namespace qb::test {
namespace {

constexpr int kSide = 10;  // pixels
constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0x0000FFFF, kGreen = 0x00FF00FF;

void Free(TagList& tags, uint16_t id) {
    ByteWriter b;
    b.U16(id);
    tags.Tag(3, b.Data());
}

void Picture(TagList& tags, uint16_t id, uint32_t rgba) { BitmapLossless(tags, id, 2, 2, std::vector<uint32_t>(4, rgba)); }

void RightHalf(TagList& tags, uint16_t id, uint32_t rgba) {
    ShapeBuilder s;
    s.Rect(kSide * 10, 0, kSide * 20, kSide * 20, s.Solid(rgba));
    Shape(tags, id, s);
}

// The left half shows bitmap 1 through shape 2, which is defined once, as a
// movie writing one picture a frame does; the right half shows shape 5,
// which sprite 6 places on its first frame. Frame 2 frees and redefines
// both ids, frame 3 the bitmap again, frame 4 frees shape 2 and places it.
SwfWriter Redefining() {
    SwfWriter w(MovieHeader{.Version = 8, .FrameRect = {0, kSide * 20, 0, kSide * 20}});
    w.SetBackgroundColor(0xFFFFFF);
    Picture(w, 1, kRed);
    ShapeBuilder s;
    s.Rect(0, 0, kSide * 10, kSide * 20, s.Bitmap(1, {.A = 100, .D = 100}, false, false));
    Shape(w, 2, s);
    RightHalf(w, 5, kRed);
    TagList sprite;
    Place(sprite, {.Depth = 1, .Character = 5});
    sprite.ShowFrame().ShowFrame().End();
    w.DefineSprite(6, sprite);
    Place(w, {.Depth = 1, .Character = 2});
    Place(w, {.Depth = 2, .Character = 6});
    w.ShowFrame();
    Remove(w, 1);
    Free(w, 1);
    Picture(w, 1, kBlue);
    Place(w, {.Depth = 1, .Character = 2});
    Free(w, 5);
    RightHalf(w, 5, kBlue);
    w.ShowFrame();
    Free(w, 1);
    Picture(w, 1, kGreen);
    w.ShowFrame();
    Remove(w, 1);
    Free(w, 2);
    Place(w, {.Depth = 1, .Character = 2});
    w.ShowFrame().End();
    return w;
}

// The stage's left and right halves as 0xRRGGBB.
std::pair<uint32_t, uint32_t> Halves(const movie::Movie& m) {
    render::Image image;
    image.Resize(kSide, kSide);
    movie::StageRenderer(render::Quality::High).Render(m, image);
    return {image.Row(5)[2] & 0xFFFFFF, image.Row(5)[7] & 0xFFFFFF};
}

TEST(Dictionary, EachFrameSeesTheDefinitionsMadeUpToIt) {
    movie::Movie m(LoadMovie(Redefining()));
    m.Stop();
    using Want = std::pair<uint32_t, uint32_t>;
    constexpr uint32_t red = 0xFF0000, blue = 0x0000FF, green = 0x00FF00, white = 0xFFFFFF;
    EXPECT_EQ(Halves(m), (Want{red, red}));
    // The sprite's shape stays what it was placed as until the sprite
    // places it again on its next loop.
    m.Tick();
    m.GotoFrame(1, false);
    EXPECT_EQ(Halves(m), (Want{blue, red}));
    m.GotoFrame(2, false);
    m.Tick();
    EXPECT_EQ(Halves(m), (Want{green, blue}));
    // A freed id places nothing.
    m.GotoFrame(3, false);
    EXPECT_EQ(Halves(m).first, white);
    // Going back finds the first meanings again.
    m.GotoFrame(0, false);
    EXPECT_EQ(Halves(m).first, red);
    m.Tick();
    m.Tick();
    EXPECT_EQ(Halves(m), (Want{red, red}));
    m.GotoFrame(1, false);
    EXPECT_EQ(Halves(m).first, blue);
}

}  // namespace
}  // namespace qb::test
