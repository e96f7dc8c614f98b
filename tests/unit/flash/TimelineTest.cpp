// The root timeline's frame numbers as the control reports them, the
// display list through placements, removals, sprites and gotos.
#include "flash/movie/StageRenderer.h"
#include "platform/File.h"
#include "tests/support/TempDir.h"
#include "tests/unit/flash/FlashTestMovies.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace qb::test {
namespace {

using movie::Movie;

// Frames: 1 places square 1 at depth 1; 2 places sprite 3 at depth 2;
// 3 removes depth 1. The sprite has 3 frames of its own.
SwfWriter ThreeFrames() {
    // Square 2 is used only inside the sprite. Stage reports character ids in depth order, which
    // is what the tests compare.
    SwfWriter w;
    Square(w, 1);
    Square(w, 2, 0x00FF00FF);
    TagList sprite;
    Place(sprite, {.Depth = 1, .Character = 2});
    // The sprite places its square once and then shows three frames.
    sprite.ShowFrame().ShowFrame().ShowFrame().End();
    w.DefineSprite(3, sprite);
    Place(w, {.Depth = 1, .Character = 1});
    w.ShowFrame();
    Place(w, {.Depth = 2, .Character = 3, .Name = std::string("kid")});
    w.ShowFrame();
    Remove(w, 1);
    w.ShowFrame().End();
    return w;
}

TEST(Timeline, FrameNumbersCountFromZeroAndLoopOrHaltAtTheEnd) {
    auto def = LoadMovie(ThreeFrames());
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop);
        Movie m(def);
        m.SetLoop(loop);
        EXPECT_EQ(m.TotalFrames(), 3);
        // FrameNum counts from 0 while TotalFrames reports 3, so four ticks go past the last
        // frame.
        std::vector<int> seen{m.FrameNum()};
        for (int i = 0; i < 4; ++i) {
            m.Tick();
            seen.push_back(m.FrameNum());
        }
        if (loop) {
            EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1}));
        } else {
            // Without looping, the movie holds on frame 2 and reports that it is no longer
            // playing.
            EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 2, 2}));
            EXPECT_FALSE(m.Playing());
        }
    }
}

TEST(Timeline, StopHaltsAndPlayResumes) {
    auto def = LoadMovie(ThreeFrames());
    Movie m(def);
    m.Tick();
    m.Stop();
    m.Tick();
    m.Tick();
    // The first Tick reached frame 1; the two ticks after Stop leave it there.
    EXPECT_EQ(m.FrameNum(), 1);
    m.Play();
    m.Tick();
    EXPECT_EQ(m.FrameNum(), 2);
}

TEST(Timeline, PlacementsRemovalsAndSpritesFollowTheFrames) {
    auto def = LoadMovie(ThreeFrames());
    Movie m(def);
    EXPECT_EQ(Stage(m.Root()), (std::vector<uint16_t>{1}));
    m.Tick();
    EXPECT_EQ(Stage(m.Root()), (std::vector<uint16_t>{1, 3}));
    // Children are keyed by depth, so 2 is the sprite placed as "kid".
    auto* kid = m.Root().Children().at(2)->AsClip();
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->CurrentFrame(), 1);  // placed this frame: shows its first frame
    EXPECT_EQ(Stage(*kid), (std::vector<uint16_t>{2}));
    m.Tick();
    EXPECT_EQ(Stage(m.Root()), (std::vector<uint16_t>{3}));
    // The root removed depth 1 on its third frame, while the sprite went on from its own frame 1
    // to frame 2.
    EXPECT_EQ(kid->CurrentFrame(), 2);  // the sprite runs on its own timeline
}

TEST(Timeline, GoingBackRebuildsTheStageAndKeepsWhatStays) {
    auto def = LoadMovie(ThreeFrames());
    Movie m(def);
    m.Tick();
    m.Tick();
    m.Tick();  // wraps to frame 1: square back, sprite gone
    EXPECT_EQ(m.FrameNum(), 0);
    EXPECT_EQ(Stage(m.Root()), (std::vector<uint16_t>{1}));

    // GotoFrame takes the zero-based frame number here, and false leaves the movie stopped, as the
    // check on Playing at the end shows.
    m.GotoFrame(2, false);  // forward over frame 2: sprite placed, square removed
    EXPECT_EQ(Stage(m.Root()), (std::vector<uint16_t>{3}));
    auto kid = m.Root().Children().at(2);
    m.GotoFrame(1, false);  // back: the sprite is placed on frame 2 too, so it stays
    EXPECT_EQ(Stage(m.Root()), (std::vector<uint16_t>{1, 3}));
    // The same child object survives the backward goto, because depth 2 holds the same placement
    // on both frames.
    EXPECT_EQ(m.Root().Children().at(2), kid);
    EXPECT_FALSE(m.Playing());
}

TEST(Timeline, MovesChangeTheObjectAtADepth) {
    SwfWriter w;
    Square(w, 1);
    Square(w, 2);
    Place(w, {.Depth = 5, .Character = 1, .Matrix = MatrixSpec{.Tx = 100}});
    w.ShowFrame();
    // A move with no character changes only the matrix of what is already at depth 5.
    Place(w, {.Depth = 5, .Move = true, .Matrix = MatrixSpec{.Tx = 300}});
    w.ShowFrame();
    // A move that names a character swaps the object but keeps the matrix it already had.
    Place(w, {.Depth = 5, .Move = true, .Character = 2});
    Place(w, {.Depth = 7, .Move = true, .Character = 1});  // nothing there yet: placed afresh
    w.ShowFrame().End();
    Movie m(LoadMovie(w));
    m.Tick();
    EXPECT_EQ(m.Root().Children().at(5)->Matrix.Tx, 300);
    m.Tick();
    EXPECT_EQ(m.Root().Children().at(5)->CharacterId, 2);
    EXPECT_EQ(m.Root().Children().at(5)->Matrix.Tx, 300);  // the replacement keeps the place
    // Depths 5 and 7 now hold characters 2 and 1.
    EXPECT_EQ(Stage(m.Root()), (std::vector<uint16_t>{2, 1}));
    // Going back to frame 0 drops depth 7 and restores depth 5's first character and matrix.
    m.GotoFrame(0, false);
    EXPECT_EQ(Stage(m.Root()), (std::vector<uint16_t>{1}));
    EXPECT_EQ(m.Root().Children().at(5)->CharacterId, 1);
    EXPECT_EQ(m.Root().Children().at(5)->Matrix.Tx, 100);
}

TEST(Timeline, ButtonsShowTheirUpState) {
    SwfWriter w;
    Square(w, 1);
    Square(w, 2, 0x00FF00FF);
    ByteWriter button;  // DefineButton2: square 1 when up, square 2 only when over
    // In the DefineButton2 layout these are the button id 3, a flags byte and an action offset of
    // 0, so there are no actions; each record then gives state flags, character id, depth, matrix
    // and colour transform.
    button.U16(3).U8(0).U16(0);
    // State flag 0x01 is the up state, so only this record should appear on the stage.
    button.U8(0x01).U16(1).U16(1).Append(EncodeMatrix({.Tx = 60})).Append(EncodeCxformWithAlpha({}));
    button.U8(0x02).U16(2).U16(2).Append(EncodeMatrix({})).Append(EncodeCxformWithAlpha({}));
    // A zero flags byte ends the record list.
    button.U8(0);
    w.Tag(34, button.Data());
    Place(w, {.Depth = 1, .Character = 3});
    w.ShowFrame().End();
    Movie m(LoadMovie(w));
    auto* b = m.Root().Children().at(1)->AsClip();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Stage(*b), (std::vector<uint16_t>{1}));
    EXPECT_EQ(b->Children().at(1)->Matrix.Tx, 60);
}

TEST(Timeline, ButtonsShowTheirUpPartsWhateverElseTheyCarry) {
    // Squares 1 and 2 up, square 4 only when over; button 3.
    const Bytes dropShadowGlowAndConvolution = [] {
        ByteWriter f;
        // A filter count of 3, then each filter's id byte and body. The body sizes must match
        // exactly, or the part after them would be read from the wrong place.
        f.U8(3);
        f.U8(0).Append(Bytes(23, 0x11));
        f.U8(4).U8(2).Append(Bytes(2 * 5 + 19, 0x22));
        f.U8(5).U8(3).U8(3).Append(Bytes(8 + 9 * 4 + 5, 0x33));
        return f.Take();
    }();
    const Bytes condScripts = ByteWriter().U16(0).U16(0x0008).Append(ActionWriter().Stop().End()).Take();
    struct Case {
        const char* name;
        std::function<void(TagList&)> button;
        std::vector<uint16_t> up;
    };
    // The first part has no States, the second is flagged 0x02 (over), and the third is 0x09,
    // which includes the up bit, so the up stage is {1, 2}.
    const std::vector<ButtonPart> parts = {{.Character = 1, .Depth = 1}, {.States = 0x02, .Character = 4, .Depth = 2},
                                           {.States = 0x09, .Character = 2, .Depth = 3}};
    const Case cases[] = {
        {"first form, with its scripts", [&](TagList& t) { Button(t, 1, 3, parts, ActionWriter().Play().End()); }, {1, 2}},
        {"second form, with condition scripts", [&](TagList& t) { Button(t, 2, 3, parts, condScripts); }, {1, 2}},
        {"filters and a blend mode before the last part",
         [&](TagList& t) {
             auto withFilters = parts;
             withFilters[1].Filters = dropShadowGlowAndConvolution;
             withFilters[1].Blend = 3;
             Button(t, 2, 3, withFilters);
         },
         {1, 2}},
        {"an unknown filter ends the parts",
         [&](TagList& t) {
             auto odd = parts;
             // One filter with id 42, which the parser doesn't know; reading stops there, leaving
             // only the first part.
             odd[1].Filters = Bytes{1, 42, 0, 0};
             Button(t, 2, 3, odd);
         },
         {1}},
        {"cut inside the last part",
         [&](TagList& t) {
             TagList whole;
             Button(whole, 2, 3, parts, condScripts);
             const Bytes& b = whole.Data();
             const size_t header = 6;  // a long tag header
             // Drops the long tag header and trims the condition scripts plus 4 more bytes from
             // the end, so the last part is cut off and only the first is kept.
             t.Tag(tag::DefineButton2, Bytes(b.begin() + header, b.end() - static_cast<long>(condScripts.size()) - 4));
         },
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwfWriter w;
        Square(w, 1);
        Square(w, 2, 0x00FF00FF);
        Square(w, 4, 0x0000FFFF);
        c.button(w);
        Place(w, {.Depth = 1, .Character = 3});
        w.ShowFrame().End();
        Movie m(LoadMovie(w));
        // A tick runs before the check so the button has built its up state.
        m.Tick();
        auto* b = m.Root().Children().at(1)->AsClip();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Stage(*b), c.up);
    }
}

TEST(Timeline, ButtonSoundsAreKeptAndNeverHeard) {
    SwfWriter w;
    w.DefineSound(5, Bytes(512, 0xC0));
    Square(w, 1);
    Button(w, 2, 3, {{.Character = 1}});
    w.DefineButtonSound(3, {0, 5, 5, 0});
    // These two target ids have no button (one is a shape, one isn't defined), so their sounds are
    // discarded.
    w.DefineButtonSound(1, {5, 5, 5, 5});  // a shape: no button to keep them
    w.DefineButtonSound(99, {5, 0, 0, 0});  // nothing of that id
    w.Tag(tag::DefineButtonSound, Bytes{3, 0, 5});  // cut short: the kept ones stay
    Place(w, {.Depth = 1, .Character = 3});
    w.ShowFrame().ShowFrame().End();
    const auto def = LoadMovie(w);
    const auto& sounds = def->Find(3)->Button->Sounds;
    EXPECT_EQ(sounds[0].SoundId, 0);
    EXPECT_EQ(sounds[1].SoundId, 5);
    EXPECT_EQ(sounds[2].SoundId, 5);
    EXPECT_EQ(sounds[3].SoundId, 0);
    sound::Mixer mixer;
    Movie m(def, &mixer, 1);
    for (int i = 0; i < 4; ++i) m.Tick();
    // Four ticks with a mixer still start no voice.
    EXPECT_EQ(mixer.Voices(), 0u);
}

TEST(Timeline, CompressedMoviesPlayLikeUncompressedOnes) {
    const SwfWriter w = ThreeFrames();
    Movie m(LoadMovie(w.CompressedMovie()));
    EXPECT_EQ(m.TotalFrames(), 3);
    m.Tick();
    EXPECT_EQ(Stage(m.Root()), (std::vector<uint16_t>{1, 3}));
}

TEST(Timeline, UnplayableFilesAreRefused) {
    SwfWriter w = ThreeFrames();
    Bytes lzma = w.Movie();
    // A 'Z' first byte marks an LZMA-compressed movie, which loads as Unsupported.
    lzma[0] = 'Z';
    swf::LoadError error;
    EXPECT_EQ(movie::MovieDef::Load(lzma, error), nullptr);
    EXPECT_EQ(error, swf::LoadError::Unsupported);
    // A bare signature and version, with no length or body, is refused too.
    EXPECT_EQ(movie::MovieDef::Load(Bytes{'F', 'W', 'S', 6}, error), nullptr);
    EXPECT_EQ(movie::MovieDef::Load(Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, error), nullptr);
    EXPECT_EQ(error, swf::LoadError::NotAMovie);
}

TEST(Timeline, AMovieThatNeedsMoreMemoryThanItsBudgetIsRefused) {
    // Small files whose definitions take far more than their bytes.
    SwfWriter frames;
    for (int i = 0; i < 20000; ++i) frames.ShowFrame();
    frames.End();
    SwfWriter shapes;
    for (uint16_t id = 1; id <= 2000; ++id) Square(shapes, id);
    shapes.ShowFrame().End();
    for (const SwfWriter* w : {&frames, &shapes}) {
        const Bytes movie = w->Movie();
        swf::LoadError error;
        EXPECT_NE(movie::MovieDef::Load(movie, error), nullptr);
        // The third argument is a memory budget: the file's size plus 64 KiB. Both the 20000
        // frames and the 2000 shapes need more than that, so the load fails with TooLarge.
        EXPECT_EQ(movie::MovieDef::Load(movie, error, movie.size() + (64 << 10)), nullptr);
        EXPECT_EQ(error, swf::LoadError::TooLarge);
    }
}

TEST(Timeline, ACompressedMovieIsInflatedOnlyAsFarAsAMovieMayGo) {
    // Lengths claimed far beyond what is there cost nothing; a body that
    // inflates past the ceiling refuses the movie, whatever its header says.
    SwfWriter w(MovieHeader{.FileLength = 0xFFFFFFFF});
    w.ShowFrame().End();
    const Bytes small = w.Movie();
    Bytes bomb = small;
    // Zero-padded to one byte past kMaxMovieBytes before compressing, so it is small on disk but
    // too large once inflated.
    bomb.resize(swf::kMaxMovieBytes + 1);
    bomb = CompressMovie(bomb);
    swf::LoadError error;
    EXPECT_NE(movie::MovieDef::Load(CompressMovie(small), error), nullptr);
    EXPECT_EQ(movie::MovieDef::Load(bomb, error), nullptr);
    EXPECT_EQ(error, swf::LoadError::TooLarge);
    // The error's description names the 256 MB ceiling.
    EXPECT_NE(swf::Describe(error).find("256 MB"), std::string::npos);
}

#ifndef _WIN32
TEST(Timeline, AMovieWrittenByFfmpegShowsItsJpegFrames) {
    // Another program's idea of a movie: a JPEG bitmap and a shape filled
    // with it each frame, and a frame count left at 0 in the header.
    TempDir dir;
    const std::string path = dir.File("elsewhere.swf");
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -y -f lavfi -i color=c=red:s=64x48:r=12:d=1 "
        "-vf drawbox=x=0:y=0:w=32:h=48:color=blue:t=fill -c:v mjpeg -q:v 2 '" + path + "' 2>/dev/null";
    // The test skips instead of failing when ffmpeg is absent or fails.
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no ffmpeg here";
    const auto bytes = ReadWholeFile(path);
    ASSERT_TRUE(bytes);
    // Renders frame 5 at the clip's own 64×48 size.
    const auto image = movie::RenderFrame(LoadMovie(*bytes), 5, 64, 48, render::Quality::High);
    auto near = [](uint32_t got, uint32_t want) {
        // Compares only the low three bytes, one channel each, and lets each differ by up to 12;
        // the top byte is not checked.
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 12)
                return false;
        return true;
    };
    // In these pixel values blue is the lowest byte and red the third, with 0xFF on top.
    EXPECT_TRUE(near(image.Row(24)[10], 0xFF0000FFu)) << std::hex << image.Row(24)[10];  // blue on the left
    EXPECT_TRUE(near(image.Row(24)[50], 0xFFFF0000u)) << std::hex << image.Row(24)[50];  // red on the right
}
#endif

}  // namespace
}  // namespace qb::test
