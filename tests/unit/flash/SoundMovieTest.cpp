// The movies' own sound as their timelines and scripts play it, and the
// playback's sound output opening and closing with the movie.
#include "flash/Playback.h"
#include "player/MovieFiles.h"
#include "tests/support/ActionAssembler.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/flash/FlashTestMovies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace qb::test {
namespace {

using namespace std::chrono_literals;

// A second of a flat 8-bit mono tone at 5.5 kHz.
const Bytes kTone(5512, 0xC0);

struct Frame {
    std::vector<std::function<void(TagList&)>> Tags;
};

// A movie of `frames` frames; `at(f, tags)` adds tags to frame f (from 1).
SwfWriter SoundMovie(int frames, const std::function<void(int, TagList&)>& at) {
    // Every movie defines the one-second tone as sound 1 before frame 1's own tags, so a case can
    // start, stop or export id 1 from any frame.
    SwfWriter w(MovieHeader{.FrameRect = {0, 400, 0, 400}, .FrameRate = 30});
    w.DefineSound(1, kTone);
    for (int f = 1; f <= frames; ++f) {
        // The writer is passed as the TagList, so tags added here land in frame f, ahead of the
        // ShowFrame that closes it.
        at(f, w);
        w.ShowFrame();
    }
    w.End();
    return w;
}

// Mixer is declared before Movie, so it is built first and destroyed last; the movie is handed a
// pointer to it and must not outlive it.
struct Played {
    sound::Mixer Mixer;
    std::unique_ptr<movie::Movie> Movie;
    // Building the movie already shows frame 1: a start on frame 1 counts as a voice before any
    // tick, and a start on frame 2 needs one tick.
    explicit Played(const Bytes& bytes) { Movie = std::make_unique<movie::Movie>(LoadMovie(bytes), &Mixer, 1); }
    size_t Ticked(int ticks) {
        for (int i = 0; i < ticks; ++i) Movie->Tick();
        // Nothing is mixed while ticking, so voices never play out here; the count changes only
        // through starts and stops.
        return Mixer.Voices();
    }
};

TEST(MovieSound, FramesStartAndStopSoundsAsTheyAreShown) {
    sound::SoundInfo once;
    struct Case {
        const char* name;
        SwfWriter movie;
        std::vector<size_t> voices;  // after loading, then after each tick
    };
    // Example, "again each time the movie comes round": load shows frame 1 (1 voice), tick to
    // frame 2 (1), back to frame 1 (2), frame 2 (2), frame 1 (3). "stopped by a stop start" gives
    // 1, then 2 from frame 2's plain start, then 0 when frame 3's stop ends both voices of sound
    // 1.
    const Case cases[] = {
        {"a start on frame 2", SoundMovie(3, [](int f, TagList& t) { if (f == 2) t.StartSound(1); }), {0, 1, 1, 1}},
        {"again each time the movie comes round",
         SoundMovie(2, [](int f, TagList& t) { if (f == 1) t.StartSound(1); }), {1, 1, 2, 2, 3}},
        {"not while it already plays",
         SoundMovie(2, [](int f, TagList& t) { if (f == 1) t.StartSound(1, {.SyncNoMultiple = true}); }),
         {1, 1, 1, 1}},
        {"stopped by a stop start",
         SoundMovie(3, [](int f, TagList& t) { f == 1 ? t.StartSound(1) : t.StartSound(1, {.SyncStop = f == 3}); }),
         {1, 2, 0}},
        {"stopped by the script's StopSounds",
         SoundMovie(3, [](int f, TagList& t) { f == 1 ? t.StartSound(1) : t.DoAction(ActionWriter().Op(f == 3 ? 0x09 : 0x00).End()); }),
         {1, 1, 0}},
        {"started by its exported name",
         SoundMovie(2, [](int f, TagList& t) { if (f == 1) t.ExportAssets(1, "tone"); else t.StartSound2("tone"); }),
         {0, 1}},
        {"a name nobody exported", SoundMovie(2, [](int f, TagList& t) { if (f == 2) t.StartSound2("none"); }), {0, 0}},
        {"a sound that was never defined", SoundMovie(2, [](int f, TagList& t) { if (f == 2) t.StartSound(9); }), {0, 0}},
        {"a shape taking the sound's id later",
         SoundMovie(2, [](int f, TagList& t) { if (f == 1) { Square(t, 1); t.StartSound(1); } }), {1}},
    };
    // Each expected vector starts with the count after loading, so a case of length n runs n - 1
    // ticks; the shape case checks only the load.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Played p(c.movie.Movie());
        std::vector<size_t> seen{p.Mixer.Voices()};
        while (seen.size() < c.voices.size()) seen.push_back(p.Ticked(1));
        EXPECT_EQ(seen, c.voices);
    }
}

TEST(MovieSound, JumpsStartOnlyTheFrameLandedOn) {
    // Frame 1 jumps to 4 over frame 2's sound; frame 4 starts one; frame 5
    // jumps back to 3, whose sound starts.
    auto movie = SoundMovie(5, [](int f, TagList& t) {
        // GotoFrame counts frames from 0, so 3 is the fourth frame; frame 2's start is jumped
        // over.
        if (f == 1) t.DoAction(ActionWriter().GotoFrame(3).Op(0x06).End());
        if (f == 2 || f == 3 || f == 4) t.StartSound(1);
        // From frame 5, GotoFrame(2) lands on the third frame, whose start adds a second voice on
        // top of frame 4's.
        if (f == 5) t.DoAction(ActionWriter().GotoFrame(2).End());
    });
    Played p(movie.Movie());
    // FrameNum also counts from 0, so 3 means the fourth frame.
    EXPECT_EQ(p.Movie->FrameNum(), 3);
    EXPECT_EQ(p.Mixer.Voices(), 1u);
    p.Ticked(1);
    EXPECT_EQ(p.Movie->FrameNum(), 2);
    EXPECT_EQ(p.Mixer.Voices(), 2u);
}

TEST(MovieSound, ScriptsPlayExportedSoundsAtTheirVolumeAndHearThemEnd) {
    // s = new Sound(); s.attachSound("tone"); s.onSoundComplete = ...;
    // s.setVolume(50); trace(s.getVolume()); trace(s.duration); s.start();
    // k = new Sound(kid); k.setPan(-40); trace(k.getPan()); trace(k.getTransform().rr);
    // trace(s.getPan());
    const std::string script = R"(
        push "s", 0, "Sound"
        newObject
        setVariable
        push "tone", 1, "s"
        getVariable
        push "attachSound"
        callMethod
        pop
        push "s"
        getVariable
        push "onSoundComplete"
        function ()
        push "played out"
        trace
        end
        setMember
        push 50, 1, "s"
        getVariable
        push "setVolume"
        callMethod
        pop
        push 0, "s"
        getVariable
        push "getVolume"
        callMethod
        trace
        push "s"
        getVariable
        push "duration"
        getMember
        trace
        push 0, "s"
        getVariable
        push "start"
        callMethod
        pop
        push "k", "kid"
        getVariable
        push 1, "Sound"
        newObject
        setVariable
        push -40, 1, "k"
        getVariable
        push "setPan"
        callMethod
        pop
        push 0, "k"
        getVariable
        push "getPan"
        callMethod
        trace
        push 0, "k"
        getVariable
        push "getTransform"
        callMethod
        push "rr"
        getMember
        trace
        push 0, "s"
        getVariable
        push "getPan"
        callMethod
        trace
    )";
    SwfWriter w(MovieHeader{.FrameRect = {0, 400, 0, 400}, .FrameRate = 30});
    // The export gives the tone the name that attachSound looks up.
    w.DefineSound(1, kTone).ExportAssets(1, "tone");
    TagList sprite;
    sprite.ShowFrame().End();
    w.DefineSprite(2, sprite);
    // The sprite is placed under the name "kid" so the script can build a Sound on that clip.
    Place(w, {.Depth = 1, .Character = 2, .Name = std::string("kid")});
    w.DoAction(Assemble(script)).ShowFrame().ShowFrame().End();
    sound::Mixer mixer;
    std::vector<std::string> lines;
    movie::Movie m(LoadMovie(w.Movie()), &mixer, 1, [&](const std::string& l) { lines.push_back(l); });
    // The traces are volume 50, duration 1000 (5512 samples at 5.5 kHz), k's pan -40, a
    // right-to-right share of 60 under that pan, and 0 for s's own pan, which k's setting does not
    // touch.
    EXPECT_EQ(lines, (std::vector<std::string>{"50", "1000", "-40", "60", "0"}));
    std::vector<int16_t> mix(2 * 40000);
    mixer.Mix(mix);
    // A level of 0xC0 is 0x40 above the unsigned midpoint; full would be 0x40 << 8, and volume 50
    // halves it to 0x40 << 7.
    EXPECT_EQ(mix[0], (0xC0 - 0x80) << 7);  // half of full
    m.Tick();
    // At 8 mix frames per 5.5 kHz sample the tone runs 5512 * 8 = 44096 frames; after 40000 some
    // 4096 remain, so the completion handler has not run.
    EXPECT_EQ(lines.size(), 5u);  // a tenth of the sound is still to come
    std::vector<int16_t> rest(2 * 8000);
    mixer.Mix(rest);
    // The 8000 frames just mixed ran past the tone's end, but the trace shows up only once the
    // movie ticks again.
    m.Tick();
    EXPECT_EQ(lines.back(), "played out");
}

TEST(MovieSound, SilencedCopiesPlayNothing) {
    auto movie = SoundMovie(3, [](int f, TagList& t) {
        // Every frame also gets a 200-byte stream block, so the stream voice has data from frame
        // 1.
        if (f == 1) t.SoundStreamHead2(100, 0x32).ExportAssets(1, "tone");
        // Two event starts on frame 2, one by id with loops and one by exported name, each giving
        // its own voice.
        if (f == 2) t.StartSound(1, {.LoopCount = 5}).StartSound2("tone");
        t.SoundStreamBlock(Bytes(200, 0x40));
    });
    Bytes loud = movie.Movie(), silenced = loud;
    // MuteMovieBytes rewrites the copy in place and reports whether it could.
    ASSERT_TRUE(MuteMovieBytes(silenced));
    Played a(loud), b(silenced);
    // After two ticks the loud copy holds the stream plus both event starts; the muted copy holds
    // none.
    EXPECT_EQ(a.Ticked(2), 3u);  // the stream and the event sound, twice
    EXPECT_EQ(b.Ticked(2), 0u);
}

TEST(MovieSound, StreamsFollowTheirTimelineFrameByFrame) {
    // 100 frames of 16-bit mono at 5.5 kHz a frame: 800 frames of the mix each.
    Bytes block;
    // The bytes 0x00, 0x20 are the little-endian sample 0x2000, repeated for 100 samples.
    for (int i = 0; i < 100; ++i) block.insert(block.end(), {0x00, 0x20});
    TagList sprite;
    sprite.SoundStreamHead2(100, 0x32);
    for (int f = 0; f < 3; ++f) sprite.SoundStreamBlock(block).ShowFrame();
    // The fourth frame halts the sprite, so its stream gets no blocks after the third.
    sprite.DoAction(ActionWriter().Stop().End()).ShowFrame().End();
    SwfWriter w(MovieHeader{.FrameRect = {0, 400, 0, 400}});
    w.DefineSprite(5, sprite);
    Place(w, {.Depth = 1, .Character = 5});
    // The main timeline keeps running for five frames, which shows that the halt comes from the
    // sprite, not from the movie ending.
    w.ShowFrame().ShowFrame().ShowFrame().ShowFrame().ShowFrame().End();
    Played p(w.Movie());
    std::vector<int16_t> heard, piece(2 * 800);
    // Each step mixes one block's 800 frames before the next tick feeds another block.
    for (int tick = 0; tick < 6; ++tick) {
        p.Mixer.Mix(piece);
        heard.insert(heard.end(), piece.begin(), piece.end());
        p.Movie->Tick();
    }
    // Three blocks, one a frame, then the halted sprite gives no more.
    const auto loud = std::count(heard.begin(), heard.end(), 0x2000);
    // Mono samples reach both channels: 2 sides * 3 blocks * 800 frames hold 0x2000.
    EXPECT_EQ(loud, 2 * 3 * 800);
    // Mixing past kMaxDryFrames without new blocks ends the starved stream voice.
    std::vector<int16_t> rest(2 * (sound::Voice::kMaxDryFrames + 1000));
    p.Mixer.Mix(rest);
    EXPECT_FALSE(p.Mixer.Sounding());
}

TEST(MovieSound, BrokenSoundTagsAreSilentOrBounded) {
    struct Case {
        const char* name;
        std::function<void(TagList&)> tags;
        size_t heard;  // frames of the mix
    };
    // Example: ten 8-bit samples at 5.5 kHz give 10 * 8 = 80 mix frames even though the count
    // claims far more; four samples give 32 whether the start's info or envelope bytes are
    // missing.
    const Case cases[] = {
        {"a count far beyond the bytes",
         [](TagList& t) { t.DefineSound(2, 0x30, 0xFFFFFFFF, Bytes(10, 0xC0)).StartSound(2); }, 80},
        {"ADPCM cut inside its first packet",
         [](TagList& t) { t.DefineSound(2, 0x12, 1000000, Bytes{0x80, 0x00, 0x00, 0x77}).StartSound(2); }, 24},
        {"a sound tag cut before its count", [](TagList& t) { t.Tag(tag::DefineSound, Bytes{2, 0, 0x30, 1}).StartSound(2); }, 0},
        {"a start without its info byte",
         [](TagList& t) { t.DefineSound(2, 0x30, 4, Bytes(4, 0xC0)).Tag(tag::StartSound, Bytes{2, 0}); }, 32},
        {"an envelope of points that are not there",
         [](TagList& t) { t.DefineSound(2, 0x30, 4, Bytes(4, 0xC0)).Tag(tag::StartSound, Bytes{2, 0, 0x08, 255, 1}); }, 32},
        {"an in point past the end, looped for ever",
         [](TagList& t) { t.DefineSound(2, 0x30, 4, Bytes(4, 0xC0)).StartSound(2, {.InPoint = 0xFFFFFFFF, .LoopCount = 65535}); }, 0},
        {"stream blocks without a head", [](TagList& t) { t.SoundStreamBlock(Bytes(200, 0x40)); }, 0},
        {"a stream head of an unknown codec",
         [](TagList& t) { t.SoundStreamHead2(100, 0xF2).SoundStreamBlock(Bytes(200, 0x40)); }, 0},
        {"an MP3 stream without a codec",
         [](TagList& t) { t.SoundStreamHead2(100, 0x2E).SoundStreamBlock(Bytes(200, 0xFF)); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwfWriter w(MovieHeader{.FrameRect = {0, 400, 0, 400}});
        c.tags(w);
        w.ShowFrame().End();
        Played p(w.Movie());
        std::vector<int16_t> mix(2 * 1000);
        p.Mixer.Mix(mix);
        // Counts up to the last non-silent stereo frame; silence in the middle still counts.
        size_t heard = 0;  // up to the last frame that is not silence
        for (size_t i = 0; i < mix.size(); i += 2)
            if (mix[i] != 0 || mix[i + 1] != 0) heard = i / 2 + 1;
        EXPECT_EQ(heard, c.heard);
        // However broken the tags, the frame never starts more than one voice.
        EXPECT_LE(p.Mixer.Voices(), 1u);
    }
}

// A sound output that counts its openings and lets the test pull the mix;
// with Refuse, there is no device.
struct FakeOutputs {
    // These are atomics because the test polls them through WaitFor while the playback may update
    // them.
    std::atomic<int> Opened{0}, Closed{0}, Asked{0};
    std::atomic<bool> Refuse{false};
    sound::Mixer* Mixer = nullptr;

    sound::AudioHost Host() {
        // Closing an output means destroying it; the destructor is what counts Closed.
        struct Output : sound::AudioOutput {
            FakeOutputs& owner;
            explicit Output(FakeOutputs& o) : owner(o) {}
            ~Output() override { ++owner.Closed; }
        };
        return {[this](sound::Mixer& m) -> std::unique_ptr<sound::AudioOutput> {
                    // The mixer is kept even when the device is refused, so tests can still see
                    // what it holds.
                    Mixer = &m;
                    ++Asked;
                    // A refused open counts in Asked but not in Opened, and yields no output.
                    if (Refuse) return nullptr;
                    ++Opened;
                    return std::make_unique<Output>(*this);
                },
                nullptr};
    }
};

TEST(PlaybackSound, OutputOpensWithTheFirstSoundAndClosesWhenTheMovieStops) {
    FakeOutputs outputs;
    flash::Playback p({}, outputs.Host());
    p.SetSize(20, 20);
    auto loud = SoundMovie(2, [](int f, TagList& t) { if (f == 2) t.StartSound(1); });
    ASSERT_TRUE(p.LoadBytes(loud.Movie()));
    // The sound starts on frame 2, so the output can only open once playback reaches that frame.
    ASSERT_TRUE(WaitFor([&] { return p.SoundOpen(); }));
    EXPECT_EQ(outputs.Opened, 1);
    std::vector<int16_t> mix(2 * 100);
    outputs.Mixer->Mix(mix);
    // The test pulls the mix itself; a full-volume 0xC0 sample comes out as 0x40 << 8.
    EXPECT_EQ(mix[0], 0x40 << 8);

    // Stopping closes the output and clears the mixer, though the tone was far from over.
    p.Stop();
    ASSERT_TRUE(WaitFor([&] { return outputs.Closed == 1; }));
    EXPECT_FALSE(p.SoundOpen());
    EXPECT_FALSE(outputs.Mixer->Sounding());

    p.Play();
    // Playing again reaches frame 2's start once more, which opens a second output.
    ASSERT_TRUE(WaitFor([&] { return outputs.Opened == 2; }));  // frame 2 came round again
    p.Unload();
    ASSERT_TRUE(WaitFor([&] { return outputs.Closed == 2; }));

    // A silenced copy plays its frames without ever opening the output.
    Bytes silenced = loud.Movie();
    ASSERT_TRUE(MuteMovieBytes(silenced));
    ASSERT_TRUE(p.LoadBytes(silenced));
    ASSERT_TRUE(WaitFor([&] { return p.FrameNum() == 1; }));
    const uint64_t drawn = p.FramesDrawn();
    // More than two frames drawn shows the muted copy is playing, yet Opened stays at 2.
    ASSERT_TRUE(WaitFor([&] { return p.FramesDrawn() > drawn + 2; }));
    EXPECT_EQ(outputs.Opened, 2);
    EXPECT_FALSE(p.SoundOpen());
}

TEST(PlaybackSound, AMovieThatHaltsAtItsEndFallsSilent) {
    struct Case {
        const char* name;
        int stopAt;  // frame of the stop action, from 1
        bool loop;
        bool heardAfter;
    };
    // A stopAt of 0 matches no frame, because frames count from 1, so that case halts only because
    // looping is off.
    const Case cases[] = {
        {"its own stop on the last frame", 3, true, false},
        {"the end of a movie that does not loop", 0, false, false},
        {"a stop on the way", 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOutputs outputs;
        flash::Playback p({}, outputs.Host());
        p.SetLoop(c.loop);
        auto movie = SoundMovie(3, [&](int f, TagList& t) {
            if (f == 1) t.StartSound(1);
            if (f == c.stopAt) t.DoAction(ActionWriter().Stop().End());
        });
        ASSERT_TRUE(p.LoadBytes(movie.Movie()));
        ASSERT_TRUE(WaitFor([&] { return !p.Playing(); }));
        // Halting part-way leaves the one-second tone sounding; halting at the end closes the
        // output even though the tone is still far from over.
        if (c.heardAfter) {
            EXPECT_TRUE(p.SoundOpen());
            EXPECT_TRUE(outputs.Mixer->Sounding());
        } else {
            ASSERT_TRUE(WaitFor([&] { return outputs.Closed == 1; }));
            EXPECT_FALSE(outputs.Mixer->Sounding());
        }
    }
}

TEST(PlaybackSound, ANewMovieSilencesTheOldOnesSounds) {
    FakeOutputs outputs;
    {
        flash::Playback p({}, outputs.Host());
        auto loud = SoundMovie(1, [](int, TagList& t) { t.StartSound(1); });
        ASSERT_TRUE(p.LoadBytes(loud.Movie()));
        ASSERT_TRUE(WaitFor([&] { return p.SoundOpen(); }));
        // Loading a movie with no sound closes the old output, and the old sound is gone from the
        // mixer.
        ASSERT_TRUE(p.LoadBytes(SoundMovie(1, [](int, TagList&) {}).Movie()));
        ASSERT_TRUE(WaitFor([&] { return outputs.Closed == 1; }));
        EXPECT_FALSE(outputs.Mixer->Sounding());
        ASSERT_TRUE(p.LoadBytes(loud.Movie()));
        ASSERT_TRUE(WaitFor([&] { return outputs.Opened == 2; }));
    }
    // Leaving the scope destroys the playback, which closes the second output.
    EXPECT_EQ(outputs.Closed, 2);  // the playback's end closes it too
}

TEST(PlaybackSound, FramesWaitForTheirStreamToBeHeard) {
    // This output never pulls the mix itself, so a stream block counts as heard only after the
    // test mixes it.
    FakeOutputs outputs;  // plays only what the test pulls
    flash::Playback p({}, outputs.Host());
    p.SetSize(20, 20);
    // 60 frames at 60 a second, each with 100 samples (800 frames of the mix).
    SwfWriter w(MovieHeader{.FrameRect = {0, 400, 0, 400}, .FrameRate = 60});
    w.SoundStreamHead2(100, 0x32);
    // Each frame carries one 100-sample block of 16-bit mono at 5.5 kHz: 800 frames of the mix.
    for (int f = 0; f < 60; ++f) w.SoundStreamBlock(Bytes(200, 0x40)).ShowFrame();
    w.End();
    ASSERT_TRUE(p.LoadBytes(w.Movie()));
    ASSERT_TRUE(WaitFor([&] { return p.SoundOpen(); }));
    // Five blocks wait unheard after frame 5 (counted from 0: 4): it stays.
    const int held = static_cast<int>(flash::Playback::kMaxStreamAhead);
    // With nothing heard, playback stops advancing once kMaxStreamAhead blocks wait unheard.
    ASSERT_TRUE(WaitFor([&] { return p.FrameNum() == held; }));
    // Two blocks heard: two frames more, and no further.
    std::vector<int16_t> mix(2 * 1601);
    outputs.Mixer->Mix(mix);
    ASSERT_TRUE(WaitFor([&] { return p.FrameNum() == held + 2; }));
    EXPECT_EQ(p.FrameNum(), held + 2);
}

TEST(PlaybackSound, WithoutADeviceTheMoviePlaysSilentAndAsksOncePerStart) {
    FakeOutputs outputs;
    outputs.Refuse = true;
    flash::Playback p({}, outputs.Host());
    p.SetSize(20, 20);
    // A sound that lasts while the movie goes round and round.
    auto loud = SoundMovie(3, [](int f, TagList& t) { if (f == 1) t.StartSound(1, {.SyncNoMultiple = true}); });
    ASSERT_TRUE(p.LoadBytes(loud.Movie()));
    ASSERT_TRUE(WaitFor([&] { return outputs.Asked == 1; }));
    const uint64_t drawn = p.FramesDrawn();
    // Six frames drawn is two rounds of the loop, with still only the one request for a device.
    ASSERT_TRUE(WaitFor([&] { return p.FramesDrawn() > drawn + 6; }));  // twice round
    EXPECT_EQ(outputs.Asked, 1);
    EXPECT_FALSE(p.SoundOpen());
    // After a stop, the next start asks again.
    p.Stop();
    p.Play();
    ASSERT_TRUE(WaitFor([&] { return outputs.Asked == 2; }));
}

}  // namespace
}  // namespace qb::test
