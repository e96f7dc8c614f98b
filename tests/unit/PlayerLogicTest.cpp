/*
 * Tests the player's movie rotation, sound rotation and exit rules against fakes that record what
 * they are told. ScriptedControl logs every call the rotation makes to the movie control,
 * RecordingTimers keeps the last on/off state of each timer, and ScriptedRandom hands out a fixed
 * list of draws. The Rotation fixture builds a MovieRotation over these, using a blank movie and a
 * working-copy path inside a temporary folder. Each test then drives the rotation by hand: it
 * calls Start, sets the scripted frame and total, calls SlowTick, FastTick, IntervalTick or
 * EndMovie, and checks the log, timers, bounds and loading flags. The sound tests share one log
 * between FakeMp3 and FakeMci so that the order across both devices is checked, and the exit tests
 * call ExitRules directly.
 */
#include "player/ExitRules.h"
#include "player/MovieFiles.h"
#include "player/MovieRotation.h"
#include "player/SoundRotation.h"

#include "tests/support/SwfWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <stdexcept>

namespace qb {
namespace {

using test::Bytes;
using test::SwfWriter;
using test::TempDir;

// The control as the players see it: remembers what it was told and reports
// the frames a test scripts.
class ScriptedControl : public MovieControl {
public:
    // The path is stored before the refusal check, so Movie() reports even a refused movie. A
    // non-empty return is the engine's reason, and the rotation logs it as "skipped <path>:
    // <reason>".
    std::string SetMovie(const std::string& path) override {
        movie_ = path;
        log.push_back("movie " + path);
        return path == refused ? "needs too much memory" : "";
    }
    std::string Movie() const override { return movie_; }
    void SetLoop(bool loop) override { log.push_back(loop ? "loop" : "no loop"); }
    int32_t TotalFrames() const override { return total; }
    int32_t FrameNum() const override { return frame; }
    void Play() override { log.push_back("play"); }
    void Stop() override { log.push_back("stop"); }
    void SetBounds(const Bounds& b) override { bounds = b; }

    // The rotation reads these through TotalFrames and FrameNum, and tests change them between
    // ticks to script where playback stands.
    int32_t total = 60, frame = 0;
    // The -1 values show whether SetBounds was ever called, which is how the full-screen case is
    // told apart.
    Bounds bounds{-1, -1, -1, -1};
    // SetMovie returns an error for exactly this path.
    std::string refused;  // a movie the engine turns down
    std::vector<std::string> log;

private:
    std::string movie_;
};

// Only the latest state of each timer is kept, so a test sees where a sequence of calls ended and
// not how many calls there were.
struct RecordingTimers : MovieTimers {
    void SetWatching(bool on) override { watching = on; }
    void SetInterval(bool on) override { interval = on; }
    bool watching = false, interval = false;
};

// Random numbers from a script, so that random order is tested exactly.
struct ScriptedRandom {
    std::deque<int32_t> draws;
    // Pops the next scripted draw. When the script runs out it records a failure and returns 0 so
    // the test can go on. It also checks that the draw lies below n, the count the rotation asked
    // for.
    int32_t operator()(int32_t n) {
        EXPECT_FALSE(draws.empty()) << "more random draws than scripted";
        const int32_t v = draws.empty() ? 0 : draws.front();
        if (!draws.empty()) draws.pop_front();
        EXPECT_LT(v, n);
        return v;
    }
};

// Sizes go into the header in twips, 20 per pixel, so 800 px becomes 16000. With withSound set, a
// sound is defined and started so that a silenced copy differs from the original.
Bytes MovieOf(int32_t widthPx, int32_t heightPx, bool withSound = false) {
    test::MovieHeader h;
    h.FrameRect = {0, widthPx * 20, 0, heightPx * 20};
    SwfWriter swf(h);
    swf.SetBackgroundColor(0x102030);
    if (withSound) swf.DefineSound(1, std::array<uint8_t, 4>{1, 2, 3, 4}).StartSound(1);
    swf.ShowFrame().End();
    return swf.Movie();
}

class Rotation : public ::testing::Test {
protected:
    // Play is sequential on a 1024x768 screen. The blank movie is rewritten on every call, and the
    // working copy is only a path that the rotation creates when it needs one.
    MovieRotationConfig Config(std::vector<std::string> movies) {
        MovieRotationConfig c;
        c.Movies = std::move(movies);
        c.RandomOrder = false;
        c.ScreenWidth = 1024;
        c.ScreenHeight = 768;
        c.BlankMovie = dir.Write("blank.swf", MovieOf(1, 1));
        c.WorkingCopy = dir.File("work.swf");
        return c;
    }
    // random is passed by std::ref so the rotation consumes the fixture's deque instead of a copy
    // of it. The callback records each loading on/off in order.
    std::unique_ptr<MovieRotation> Make(MovieRotationConfig c) {
        return std::make_unique<MovieRotation>(std::move(c), control, timers, std::ref(random),
                                               [this](bool on) { loading.push_back(on); });
    }

    TempDir dir;
    ScriptedControl control;
    RecordingTimers timers;
    ScriptedRandom random;
    std::vector<bool> loading;
};

TEST_F(Rotation, MoviesPlayInOrderWithAPauseBetweenAndWrap) {
    const std::string a = dir.Write("a.swf", MovieOf(800, 600)), b = dir.Write("b.swf", MovieOf(400, 300));
    auto r = Make(Config({a, b}));
    r->Start();
    // Every load shows the blank movie first, and a watched movie never loops.
    EXPECT_EQ(control.log, (std::vector<std::string>{"movie " + dir.File("blank.swf"), "movie " + a, "no loop", "play"}));
    // A load is bracketed by loading on and then off, so input stays ignored while it runs.
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));
    EXPECT_TRUE(timers.watching);

    // With frames counted from 0, frame 239 of 240 is the last one. A movie is over only when a
    // second check finds it still on that frame.
    control.total = 240;
    control.frame = 239;
    r->SlowTick();  // still moving
    r->SlowTick();  // halted on its last frame: over
    EXPECT_EQ(control.log.back(), "stop");
    EXPECT_FALSE(timers.watching);
    EXPECT_TRUE(timers.interval);
    r->FastTick();  // no checks while it pauses
    EXPECT_EQ(control.log.back(), "stop");

    r->IntervalTick();
    EXPECT_FALSE(timers.interval);
    EXPECT_EQ(r->CurrentMovie(), 1);
    EXPECT_EQ(control.Movie(), b);
    EXPECT_EQ(r->EndMargin(), 20);
    // EndMovie ends b's turn early. The next IntervalTick moves past the last entry and wraps to
    // index 0.
    r->EndMovie();
    r->IntervalTick();
    EXPECT_EQ(r->CurrentMovie(), 0);
}

TEST_F(Rotation, RandomOrderNeverPlaysTheSameMovieTwiceInARow) {
    const std::string a = dir.Write("a.swf", MovieOf(10, 10)), b = dir.Write("b.swf", MovieOf(10, 10));
    auto c = Config({a, b});
    c.RandomOrder = true;
    auto r = Make(c);
    // Start takes the first 1. The next turn rejects the two 1s because they match the current
    // movie and takes 0. The last turn rejects 0 and takes 1, which uses up every scripted draw.
    random.draws = {1, 1, 1, 0, 0, 1};
    r->Start();
    EXPECT_EQ(r->CurrentMovie(), 1);
    r->EndMovie();
    r->IntervalTick();  // draws 1, 1 (the same again), then 0
    EXPECT_EQ(r->CurrentMovie(), 0);
    r->EndMovie();
    r->IntervalTick();  // 0 again, then 1
    EXPECT_EQ(r->CurrentMovie(), 1);
    EXPECT_TRUE(random.draws.empty());
}

// A single entry is handed to the control with looping on, and the end watch stays off. Even at
// frame 0, no tick starts the pause timer.
TEST_F(Rotation, ASingleMovieLoopsInsideTheControlUnwatched) {
    auto r = Make(Config({dir.Write("a.swf", MovieOf(10, 10))}));
    r->Start();
    EXPECT_EQ(control.log.back(), "play");
    EXPECT_EQ(control.log[control.log.size() - 2], "loop");
    EXPECT_FALSE(timers.watching);
    control.frame = 0;
    r->FastTick();
    r->SlowTick();
    r->SlowTick();
    EXPECT_FALSE(timers.interval);
}

// Each pass runs on fresh state. The same file is listed twice so the rotation watches it instead
// of looping it, and frame 20 of 60 seen twice counts as halted partway through. Only AutoPlay
// issues a second "play", and neither setting starts the pause.
TEST_F(Rotation, AutoPlayResumesAMovieHaltedInItsMiddle) {
    for (bool autoPlay : {true, false}) {
        SCOPED_TRACE(autoPlay);
        control.log.clear();
        const std::string a = dir.Write("a.swf", MovieOf(10, 10));
        auto c = Config({a, a});
        c.AutoPlay = autoPlay;
        auto r = Make(c);
        r->Start();
        control.frame = 20;
        r->SlowTick();
        r->SlowTick();
        EXPECT_EQ(std::count(control.log.begin(), control.log.end(), "play"), autoPlay ? 2 : 1);
        EXPECT_FALSE(timers.interval);
    }
}

// Size 0 keeps the natural size and centres it: (1024-800)/2=112 and (768-600)/2=84. Size 1 scales
// to fit while keeping the aspect ratio: 1280/400=3.2 gives 1280x960, and (1024-960)/2=32. A movie
// larger than the screen gets negative offsets: (1024-2000)/2=-488 and (768-1000)/2=-116.
TEST_F(Rotation, MoviesArePlacedBySize) {
    struct Case {
        int32_t size, w, h, W, H;
        Bounds expected;
    } cases[] = {
        {0, 800, 600, 1024, 768, {112, 84, 800, 600}},
        {1, 400, 300, 1280, 1024, {0, 32, 1280, 960}},
        {0, 2000, 1000, 1024, 768, {-488, -116, 2000, 1000}},  // cut on both sides
    };
    for (const auto& k : cases) {
        // Every case rewrites the same m.swf with its own size.
        auto c = Config({dir.Write("m.swf", MovieOf(k.w, k.h))});
        c.MovieSize = k.size;
        c.ScreenWidth = k.W;
        c.ScreenHeight = k.H;
        Make(c)->Start();
        EXPECT_EQ(control.bounds, k.expected) << k.size << " " << k.w << "x" << k.h;
    }
    // Full screen leaves the control as the window aligned it.
    control.bounds = {-1, -1, -1, -1};
    auto c = Config({dir.Write("m.swf", MovieOf(800, 600))});
    c.MovieSize = 2;
    Make(c)->Start();
    EXPECT_EQ(control.bounds, (Bounds{-1, -1, -1, -1}));
}

TEST_F(Rotation, WorkingCopiesForProjectorsAndSilencedMovies) {
    const Bytes loud = MovieOf(100, 100, true);
    const std::string swf = dir.Write("a.swf", loud);
    const std::string exe = dir.Write("b.EXE", test::MakeProjector(std::array<uint8_t, 2>{'M', 'Z'}, loud));
    struct Case {
        std::string listed;
        bool bgSound;
        std::string played;
        bool silenced;
    } cases[] = {
        {swf, true, swf, false},
        {swf, false, dir.File("work.swf"), true},
        {exe, true, dir.File("work.swf"), false},
        {exe, false, dir.File("work.swf"), true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.listed + (k.bgSound ? " with sound" : " silent"));
        auto c = Config({k.listed});
        c.MovieBgSound = k.bgSound;
        Make(c)->Start();
        EXPECT_EQ(control.Movie(), k.played);
        EXPECT_EQ(test::ReadBytes(k.played) != loud, k.silenced);
    }
    EXPECT_EQ(test::ReadBytes(swf), loud) << "the listed movie itself is never changed";
}

// In all four combinations the played file stays zlib-compressed, because it starts with 'C'.
// Decompressing it shows whether it was silenced. The bounds (1024-100)/2=462 and (768-100)/2=334
// show that the size was read from inside the compressed data.
TEST_F(Rotation, CompressedMoviesPlayFromSilencedCompressedCopies) {
    const Bytes plain = MovieOf(100, 100, true);
    const Bytes loud = test::CompressMovie(plain);
    const std::string swf = dir.Write("a.swf", loud);
    const std::string exe = dir.Write("b.exe", test::MakeProjector(std::array<uint8_t, 2>{'M', 'Z'}, loud));
    for (const auto& listed : {swf, exe}) {
        for (bool bgSound : {true, false}) {
            SCOPED_TRACE(listed + (bgSound ? " with sound" : " silent"));
            auto c = Config({listed});
            c.MovieBgSound = bgSound;
            c.MovieSize = 0;
            Make(c)->Start();
            const Bytes played = test::ReadBytes(control.Movie());
            EXPECT_EQ(played[0], 'C');
            EXPECT_EQ(test::DecompressMovie(played) != plain, !bgSound);
            EXPECT_EQ(control.bounds, (Bounds{462, 334, 100, 100})) << "sized from the compressed header";
        }
    }
    EXPECT_EQ(test::ReadBytes(swf), loud) << "the listed movie itself is never changed";
}

// The truncated zlib movie and the ZWS movie must each be logged once and skipped without reaching
// the control, in full screen and preview, with sound on and off. The good third movie then plays
// normally.
TEST_F(Rotation, MoviesThatCannotBePlayedAreLoggedAndPassedOver) {
    Bytes damaged = test::CompressMovie(MovieOf(100, 100, true));
    damaged.resize(damaged.size() - 6);
    const Bytes lzma{'Z', 'W', 'S', 13, 100, 0, 0, 0, 10, 0, 0, 0, 0x5D, 0, 0, 0x10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::string bad = dir.Write("bad.swf", damaged), zws = dir.Write("zws.swf", lzma);
    const std::string good = dir.Write("good.swf", MovieOf(10, 10));
    for (auto kind : {MovieEndWatch::Kind::FullScreen, MovieEndWatch::Kind::Preview}) {
        for (bool bgSound : {true, false}) {
            SCOPED_TRACE(std::string(kind == MovieEndWatch::Kind::Preview ? "preview" : "full screen") +
                         (bgSound ? " with sound" : " silent"));
            control.log.clear();
            loading.clear();
            // Assigning a default RecordingTimers clears both flags between passes.
            timers = {};
            auto c = Config({bad, zws, good});
            c.Kind = kind;
            c.MovieBgSound = bgSound;
            std::vector<std::string> logged;
            auto r = std::make_unique<MovieRotation>(c, control, timers, std::ref(random), [this](bool on) {
                loading.push_back(on);
            }, [&](const std::string& line) { logged.push_back(line); });

            r->Start();
            // Start alone logs only the damaged movie. The pause timer is left running, so the ZWS
            // movie's turn comes at the next IntervalTick.
            ASSERT_EQ(logged.size(), 1u);
            EXPECT_EQ(logged[0].rfind("skipped " + bad + ": the compressed movie is cut short", 0), 0u) << logged[0];
            EXPECT_TRUE(timers.interval) << "the next movie follows after the pause";
            EXPECT_FALSE(r->Watching());
            r->IntervalTick();
            ASSERT_EQ(logged.size(), 2u);
            EXPECT_EQ(logged[1], "skipped " + zws + ": LZMA-compressed (ZWS) movies are not supported");
            EXPECT_TRUE(timers.interval);
            r->IntervalTick();
            EXPECT_EQ(logged.size(), 2u);
            EXPECT_FALSE(timers.interval);
            EXPECT_TRUE(r->Watching());
            EXPECT_EQ(r->CurrentMovie(), 2);
            // SetMovie was never called with either bad path.
            for (const auto& entry : control.log) {
                EXPECT_EQ(entry.find("movie " + bad), std::string::npos);
                EXPECT_EQ(entry.find("movie " + zws), std::string::npos);
            }
            // Only full screen marks loads, and it marks one on/off pair for each of the three
            // attempts, including the skipped ones.
            if (kind == MovieEndWatch::Kind::FullScreen) {
                EXPECT_EQ(loading, (std::vector<bool>{true, false, true, false, true, false}));
            }
            EXPECT_EQ(test::ReadBytes(bad), damaged);
        }
    }
}

// The control's refusal text becomes the logged reason. The load is still bracketed by loading on
// and off, and the pause leads on to the next movie.
TEST_F(Rotation, AMovieTheEngineRefusesIsLoggedAndPassedOver) {
    const std::string huge = dir.Write("huge.swf", MovieOf(10, 10)), good = dir.Write("good.swf", MovieOf(10, 10));
    control.refused = huge;
    std::vector<std::string> logged;
    MovieRotation r(Config({huge, good}), control, timers, std::ref(random), [this](bool on) { loading.push_back(on); },
                    [&](const std::string& line) { logged.push_back(line); });
    r.Start();
    EXPECT_EQ(logged, (std::vector<std::string>{"skipped " + huge + ": needs too much memory"}));
    EXPECT_FALSE(r.Watching());
    EXPECT_TRUE(timers.interval) << "the next movie follows after the pause";
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));
    r.IntervalTick();
    EXPECT_EQ(control.Movie(), good);
    EXPECT_TRUE(r.Watching());
    EXPECT_EQ(logged.size(), 1u);
}

// In preview a movie with sound still plays from a silenced working copy, and no loading flags are
// recorded. gone.swf is never written, so its turn ends at once.
TEST_F(Rotation, ThePreviewPlaysSilencedCopiesAndSkipsAMissingMovie) {
    const Bytes loud = MovieOf(100, 100, true);
    const std::string a = dir.Write("a.swf", loud);
    auto c = Config({a, dir.File("gone.swf")});
    c.Kind = MovieEndWatch::Kind::Preview;
    auto r = Make(c);
    r->Start();
    EXPECT_EQ(control.Movie(), dir.File("work.swf"));
    EXPECT_NE(test::ReadBytes(dir.File("work.swf")), loud);
    EXPECT_TRUE(loading.empty()) << "the preview takes no input, so it never marks a load";

    r->EndMovie();
    r->IntervalTick();
    // The missing movie's turn ends at once: the pause before the next runs already.
    EXPECT_EQ(r->CurrentMovie(), 1);
    // The working copy it was given holds nothing: the first check ends the turn.
    control.total = 0;
    control.frame = 0;
    // The first check sees 0 frames and ends the turn, which starts the pause. The following
    // IntervalTick wraps back to movie 0.
    r->FastTick();
    EXPECT_TRUE(timers.interval);
    r->IntervalTick();
    EXPECT_EQ(r->CurrentMovie(), 0);
}

TEST_F(Rotation, AFailedLoadLeavesThePauseRunningForTheNextMovie) {
    // A projector whose movie cannot be written out: the working copy's
    // place is taken by a directory.
    const std::string exe =
        dir.Write("p.exe", test::MakeProjector(std::array<uint8_t, 2>{'M', 'Z'}, MovieOf(10, 10)));
    const std::string a = dir.Write("a.swf", MovieOf(10, 10));
    auto c = Config({a, exe});
    // The working copy is placed under a folder the test never creates, so writing out the
    // projector's movie fails.
    c.WorkingCopy = dir.Path() + "missing-dir" + "/" + "work.swf";
    auto r = Make(c);
    // Start must succeed on a. The throw is expected only when the projector's turn comes at the
    // IntervalTick.
    r->Start();
    r->EndMovie();
    // The failure escapes IntervalTick, leaving the pause timer on and loading still marked.
    EXPECT_ANY_THROW(r->IntervalTick());
    EXPECT_TRUE(timers.interval);
    EXPECT_EQ(loading.back(), true) << "the caller ends the load after reporting the error";
}

// ---------------------------------------------------------------- sounds

struct FakeMp3 : Mp3Output {
    // Reports one of two mode values depending on whether PlayFile last started a file or Stop was
    // called.
    int32_t GetPlayerMode() override { return playing ? 3 : 1; }
    void Stop() override {
        playing = false;
        log.push_back("mp3 stop");
    }
    void PlayFile(const std::string& path) override {
        // Any path containing "bad" throws, which scripts a file that cannot be opened. log is a
        // reference and must outlive this fake.
        if (path.find("bad") != std::string::npos) throw std::runtime_error("cannot open");
        playing = true;
        log.push_back("mp3 " + path);
    }
    bool playing = false;
    std::vector<std::string>& log;
    explicit FakeMp3(std::vector<std::string>& l) : log(l) {}
};

struct FakeMci : MciOutput {
    void Open(const std::string& path) override {
        if (path.find("bad") != std::string::npos) throw std::runtime_error("cannot open");
        log.push_back("mci " + path);
    }
    // Play marks the device busy. Tests set stopped back to true to script the end of a wave or
    // MIDI file.
    void Play() override { stopped = false; }
    void Close() override { log.push_back("mci close"); }
    bool Stopped() override { return stopped; }
    bool stopped = true;
    std::vector<std::string>& log;
    explicit FakeMci(std::vector<std::string>& l) : log(l) {}
};

TEST(Sounds, PlayOneAfterAnotherThroughTheRightDevice) {
    std::vector<std::string> log;
    FakeMp3 mp3(log);
    FakeMci mci(log);
    ScriptedRandom random;
    // Sequential order uses no draws, so any draw would fail the empty script. The path's
    // extension picks the device: ".mp3" goes to the MP3 output, while ".wav" and ".MID" go to
    // MCI, the upper-case extension included.
    SoundRotation s({"a.mp3", "b.wav", "c.MID"}, false, &mp3, mci, std::ref(random));
    s.Start();
    s.Tick();       // an MP3's end comes through its own event, not the tick
    s.NextSound();  // that event: the MP3 still plays and is stopped first
    s.Tick();       // the wave plays on
    mci.stopped = true;
    s.Tick();       // the wave is over
    mci.stopped = true;
    s.Tick();       // so is the MIDI file: back to the first
    EXPECT_EQ(log, (std::vector<std::string>{"mp3 a.mp3", "mp3 stop", "mci b.wav", "mci c.MID", "mp3 a.mp3"}));
    EXPECT_EQ(s.ActiveKind(), SoundRotation::Kind::Mp3);
    // Switching from an MP3 to a wave stops nothing on MCI, so the wave simply opens.
    s.NextSound();
    EXPECT_EQ(log.back(), "mci b.wav");
    s.NextSound();
    EXPECT_EQ(log[log.size() - 2], "mci close") << "switching away from a playing wave closes its device";
}

TEST(Sounds, ASoundThatCannotStartEndsTheSequence) {
    struct Case {
        std::vector<std::string> sounds;
        bool withMp3;
        std::vector<std::string> expected;
    } cases[] = {
        {{"a.wav", "bad.wav", "c.wav"}, true, {"mci a.wav"}},
        {{"a.wav", "b.mp3"}, false, {"mci a.wav"}},  // no decoder library
        {{"bad.mp3", "b.wav"}, true, {}},
    };
    // Each case ticks four times with the MCI device reported as stopped. A wave that fails to
    // open, or an MP3 with no MP3 output, ends the sequence with nothing further played. A failing
    // first sound leaves the log empty, and the rotation always ends inactive.
    for (auto& k : cases) {
        std::vector<std::string> log;
        FakeMp3 mp3(log);
        FakeMci mci(log);
        ScriptedRandom random;
        SoundRotation s(k.sounds, false, k.withMp3 ? &mp3 : nullptr, mci, std::ref(random));
        s.Start();
        for (int i = 0; i < 4; ++i) {
            mci.stopped = true;
            s.Tick();
        }
        EXPECT_EQ(log, k.expected) << k.sounds[0];
        EXPECT_FALSE(s.Active());
    }
}

TEST(Sounds, RandomSoundsNeverRepeatAndMp3StopsAtTheEnd) {
    std::vector<std::string> log;
    FakeMp3 mp3(log);
    FakeMci mci(log);
    ScriptedRandom random;
    // Start takes 0 for a.mp3. NextSound rejects 0 as a repeat and takes 1, after stopping a.
    // StopMp3 then stops b.
    random.draws = {0, 0, 1};
    SoundRotation s({"a.mp3", "b.mp3"}, true, &mp3, mci, std::ref(random));
    s.Start();
    s.NextSound();
    EXPECT_EQ(s.CurrentSound(), 1);
    s.StopMp3();
    EXPECT_EQ(log, (std::vector<std::string>{"mp3 a.mp3", "mp3 stop", "mp3 b.mp3", "mp3 stop"}));
}

// ---------------------------------------------------------------- exit

TEST(Exit, MouseMovesCountFromAnOriginSetAfterEachLoad) {
    // Each axis is compared on its own: 15 px in both directions stays, while 16 px along one axis
    // in either direction exits. Each case starts from fresh rules whose first move only sets the
    // origin.
    struct Case {
        int32_t dx, dy;
        bool exits;
    } cases[] = {{15, 15, false}, {16, 0, true}, {0, -16, true}, {-15, 0, false}};
    for (const auto& k : cases) {
        ExitRules rules;
        rules.SetLoading(false);
        EXPECT_FALSE(rules.MouseMoved(500, 400));
        EXPECT_EQ(rules.MouseMoved(500 + k.dx, 400 + k.dy), k.exits) << k.dx << "," << k.dy;
    }
    // Moves made while loading are ignored, and after loading ends the origin is set again. So
    // (100,100) is a new origin, and only 16 px past it counts.
    ExitRules rules;
    EXPECT_FALSE(rules.MouseMoved(0, 0));
    rules.SetLoading(true);
    EXPECT_FALSE(rules.MouseMoved(100, 100)) << "nothing counts while loading";
    rules.SetLoading(false);
    EXPECT_FALSE(rules.MouseMoved(100, 100)) << "the first move after a load only sets the origin";
    EXPECT_TRUE(rules.MouseMoved(116, 100));
}

TEST(Exit, OnlyTheChosenInputsEndTheSaver) {
    // With only the second flag set, keys and mouse moves are ignored. A mouse press ends the
    // saver only while not loading, and an ignored press leaves no request behind.
    ExitRules rules({false, true, false});
    EXPECT_FALSE(rules.Key());
    EXPECT_FALSE(rules.MouseMoved(0, 0) || rules.MouseMoved(500, 500));
    rules.SetLoading(true);
    EXPECT_FALSE(rules.MouseDown());
    EXPECT_FALSE(rules.ExitRequested());
    rules.SetLoading(false);
    EXPECT_TRUE(rules.MouseDown());
    EXPECT_TRUE(rules.ExitRequested());
}

TEST(Exit, CloseWaitsForARequestAndThePassword) {
    ExitRules rules;
    int asked = 0;
    // The password callback runs only after an exit has been requested. Loading is held on while
    // it runs, is restored to off afterwards, and a refusal keeps the request for the next close.
    auto refuse = [&] {
        ++asked;
        EXPECT_TRUE(rules.Loading()) << "input is ignored while the password dialog shows";
        return false;
    };
    EXPECT_FALSE(rules.CloseQuery(refuse));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(rules.Key());
    EXPECT_FALSE(rules.CloseQuery(refuse));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(rules.ExitRequested()) << "a refused close leaves the request standing";
    EXPECT_FALSE(rules.Loading());
    EXPECT_TRUE(rules.CloseQuery([] { return true; }));
}

}  // namespace
}  // namespace qb
