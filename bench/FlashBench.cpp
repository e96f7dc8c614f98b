// The movie engine's speed on generated animations at 1920 x 1080:
// median and 95th-percentile milliseconds per frame (advance and draw), set
// against a plain fill of the same buffer, the floor memory bandwidth sets.
// Then memory over thousands of frames of a looping movie.
#include "flash/movie/Movie.h"
#include "flash/movie/StageRenderer.h"
#include "flash/render/Blend.h"
#include "flash/render/Png.h"
#include "tests/support/ActionAssembler.h"
#include "tests/support/MovieBuilder.h"
#include "tests/support/TextBuilder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using namespace qb;
using namespace qb::test;

namespace {

// Small deterministic random numbers: the same movies on every run.
struct Random {
    // Fixed seed, so every run draws the same sequence and builds the same movies; each generator
    // below takes the same Random in turn, so the order of the calls in main decides what each
    // movie looks like.
    uint32_t state = 12345;
    // A linear congruential step whose modulus 2^32 comes from unsigned wraparound; the low bits
    // of such a generator repeat quickly, hence the shifts below.
    uint32_t Next() { return state = state * 1664525u + 1013904223u; }
    // Uses the top 24 bits; the result lies in lo..hi inclusive, e.g. Int(6, 10) gives 6 plus a
    // remainder modulo 5, so 6 to 10.
    int Int(int lo, int hi) { return lo + static_cast<int>(Next() >> 8) % (hi - lo + 1); }
    // The top 24 bits divided by 2^24 lie in [0, 1), so the result is at least lo and below hi.
    double Real(double lo, double hi) { return lo + (hi - lo) * ((Next() >> 8) / 16777216.0); }
    // Random upper three bytes with the given alpha in the low byte, matching the 0xRRGGBBAA
    // colours used throughout, such as 0xFFD040FF.
    uint32_t Color(uint8_t alpha) { return (Next() & 0xFFFFFF00u) | alpha; }
};

// A closed blob of quadratic arcs around the origin.
void Blob(ShapeBuilder& s, Random& rnd, int radius, uint32_t fill, uint32_t line) {
    // Between six and ten points spread evenly round the circle, each at 60% to 110% of the
    // radius.
    const int n = rnd.Int(6, 10);
    std::vector<std::pair<int, int>> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n, r = radius * rnd.Real(0.6, 1.1);
        pts.push_back({static_cast<int>(r * std::cos(a)), static_cast<int>(r * std::sin(a))});
    }
    // The midpoint of point i and the next, with indices wrapping, so mid(n - 1) joins the last
    // point to the first.
    auto mid = [&](int i) {
        const auto& a = pts[i % n];
        const auto& b = pts[(i + 1) % n];
        return std::make_pair((a.first + b.first) / 2, (a.second + b.second) / 2);
    };
    s.Styles(0, fill, line);
    // Starting at a midpoint and using the points themselves as control points keeps the outline
    // smooth at every join.
    s.MoveTo(mid(0).first, mid(0).second);
    // The last arc ends at mid(n), which wraps to mid(0), so the path closes where it began.
    for (int i = 1; i <= n; ++i) s.CurveTo(pts[i % n].first, pts[i % n].second, mid(i).first, mid(i).second);
}

MatrixSpec Spin(double scale, double angle, int tx, int ty) {
    // A uniform scale combined with a rotation by angle radians, then translated by tx, ty in
    // movie units.
    return {scale * std::cos(angle), scale * std::sin(angle), -scale * std::sin(angle), scale * std::cos(angle), tx, ty};
}

const GradientSpec kSky{.Stops = {{0, 0x3060C0FF}, {160, 0x90C0F0FF}, {255, 0xF0E0B0FF}}};

// Script-driven: 500 dots attached from the library, each moved round a
// circle by its onEnterFrame with Math.random, Math.sin and Math.cos.
Bytes Particles() {
    // Twenty movie units per pixel, so this stage is exactly 1920 x 1080 pixels, the size of the
    // render image in main.
    SwfWriter w(MovieHeader{.Version = 8, .FrameRect = {0, 1920 * 20, 0, 1080 * 20}, .FrameRate = 30});
    w.SetBackgroundColor(0x000000);
    ShapeBuilder dot(true);
    dot.Circle(0, 0, 120, dot.Solid(0xFFD040FF));
    Shape(w, 1, dot);
    TagList sprite;
    Place(sprite, {.Depth = 1, .Character = 1});
    sprite.ShowFrame().End();
    w.DefineSprite(2, sprite);
    // Exported under a name so that the script can attach copies from the library.
    w.ExportAssets(2, "dot");
    // The function's body does a += s, then sets _x to 960 + r cos a and _y to 540 + r sin a,
    // centring every orbit on the stage. The loop attaches "dot" with the name "p" followed by i
    // and depth i, then gives the clip a random start angle a below 6.283, a radius r below 500
    // and a step s from 0.01 to 0.06 radians per frame.
    const Bytes script = Assemble(R"(
        push "move"
        function ()
          push "this"
          getVariable
          push "a", "this"
          getVariable
          push "a"
          getMember
          push "this"
          getVariable
          push "s"
          getMember
          add2
          setMember
          push "this"
          getVariable
          push "_x", 960, "this"
          getVariable
          push "r"
          getMember
          push "this"
          getVariable
          push "a"
          getMember
          push 1, "Math"
          getVariable
          push "cos"
          callMethod
          multiply
          add2
          setMember
          push "this"
          getVariable
          push "_y", 540, "this"
          getVariable
          push "r"
          getMember
          push "this"
          getVariable
          push "a"
          getMember
          push 1, "Math"
          getVariable
          push "sin"
          callMethod
          multiply
          add2
          setMember
        end
        setVariable
        push "i", 0
        setVariable
      top:
        push "i"
        getVariable
        push 500
        less2
        not
        if done
        push "mc", "i"
        getVariable
        push "p", "i"
        getVariable
        add2
        push "dot", 3, "_root"
        getVariable
        push "attachMovie"
        callMethod
        setVariable
        push "mc"
        getVariable
        push "a", 0, "Math"
        getVariable
        push "random"
        callMethod
        push 6.283
        multiply
        setMember
        push "mc"
        getVariable
        push "r", 0, "Math"
        getVariable
        push "random"
        callMethod
        push 500
        multiply
        setMember
        push "mc"
        getVariable
        push "s", 0, "Math"
        getVariable
        push "random"
        callMethod
        push 0.05
        multiply
        push 0.01
        add2
        setMember
        push "mc"
        getVariable
        push "onEnterFrame", "move"
        getVariable
        setMember
        push "i", "i"
        getVariable
        increment
        setVariable
        jump top
      done:
        stop
    )");
    // A single frame that ends in stop, so all later motion comes from the onEnterFrame handlers
    // and not from the timeline.
    w.DoAction(script);
    w.ShowFrame();
    w.End();
    return w.Movie();
}

// Cartoon-like: a gradient sky, ten moving sprites of thirty outlined blobs
// each (some with gradients), two of them tinted, three behind a mask.
Bytes Cartoon(Random& rnd) {
    // No FrameRect here, unlike Particles; the shapes below are laid out in an area of about 11000
    // x 8000 units.
    SwfWriter w(MovieHeader{.Version = 8, .FrameRate = 24});
    w.SetBackgroundColor(0xFFFFFF);
    ShapeBuilder sky(true);
    // A quarter-scale linear gradient, rotated and centred on the sky rectangle.
    sky.Rect(0, 0, 11000, 8000, sky.Linear({.A = 0, .B = 0.25, .C = -0.25, .D = 0, .Tx = 5500, .Ty = 4000}, kSky));
    Shape(w, 1, sky);
    // Shape ids 10 to 39: every fourth one is radial, and ids divisible by three (and not radial)
    // get alpha 180 instead of opaque.
    for (uint16_t id = 10; id < 40; ++id) {
        ShapeBuilder s(true);
        const uint32_t fill = id % 4 == 0 ? s.Radial({.A = 0.05, .D = 0.05}, {.Stops = {{0, 0xFFFFFFFF}, {255, rnd.Color(255)}}})
                                          : s.Solid(rnd.Color(id % 3 ? 255 : 180));
        Blob(s, rnd, rnd.Int(200, 700), fill, s.Line(30, 0x202020FF));
        Shape(w, id, s);
    }
    for (uint16_t sprite = 100; sprite < 110; ++sprite) {
        TagList t;
        std::vector<MatrixSpec> at;
        // Thirty depths, each holding a random shape under a random matrix; the matrices are kept
        // for the move frames.
        for (uint16_t d = 1; d <= 30; ++d) {
            at.push_back(Spin(rnd.Real(0.5, 1.2), rnd.Real(0, 6), rnd.Int(-1800, 1800), rnd.Int(-1300, 1300)));
            Place(t, {.Depth = d, .Character = static_cast<uint16_t>(rnd.Int(10, 39)), .Matrix = at.back()});
        }
        t.ShowFrame();
        // Frames 1 to 11 move every third depth (1, 4, ..., 28) from its starting place by 40
        // units right and 25 up per frame, giving a 12-frame loop.
        for (int f = 1; f < 12; ++f) {
            for (uint16_t d = 1; d <= 30; d += 3) {
                MatrixSpec m = at[d - 1];
                m.Tx += f * 40, m.Ty -= f * 25;
                Place(t, {.Depth = d, .Move = true, .Matrix = m});
            }
            t.ShowFrame();
        }
        t.End();
        w.DefineSprite(sprite, t);
    }
    ShapeBuilder mask;
    mask.Circle(0, 0, 2600, mask.Solid(0x000000FF));
    Shape(w, 200, mask);

    Place(w, {.Depth = 1, .Character = 1});
    // t goes once round the circle in 48 frames, so frame 47 runs back into frame 0 without a
    // jump.
    for (int f = 0; f < 48; ++f) {
        const double t = f / 48.0 * 2 * std::numbers::pi;
        for (uint16_t i = 0; i < 10; ++i) {
            const uint16_t depth = static_cast<uint16_t>(10 + i);
            // Sprites sit at depths 10 to 19, in two rows of five: i % 5 picks the column, i / 5
            // the row.
            PlaceSpec p{.Depth = depth, .Move = f > 0,
                        .Matrix = Spin(0.9 + 0.2 * std::sin(t + i), 0.2 * std::sin(t + i * 0.7),
                                       1500 + (i % 5) * 2000 + static_cast<int>(600 * std::cos(t + i)),
                                       2200 + (i / 5) * 3600)};
            // Only the first frame places a character and colour transform; later frames move the
            // same depth and change only its matrix.
            if (f == 0) {
                p.Character = static_cast<uint16_t>(100 + i);
                if (i == 3) p.Cx = CxformSpec{.RMul = 200, .AMul = 180, .BAdd = 40};
                if (i == 6) p.Cx = CxformSpec{.GMul = 128, .AMul = 210, .RAdd = 60};
            }
            Place(w, p);
        }
        // The mask circle at depth 5 clips depths up to 12, so only sprites at depths 10, 11 and
        // 12 show through it, and only inside the circle as it swings from side to side.
        Place(w, {.Depth = 5, .Move = f > 0, .Character = f ? std::nullopt : std::optional<uint16_t>(200),
                  .Matrix = MatrixSpec{.Tx = 5500 + static_cast<int>(2500 * std::sin(t)), .Ty = 4000},
                  .ClipDepth = f ? std::nullopt : std::optional<uint16_t>(12)});
        w.ShowFrame();
    }
    w.End();
    return w.Movie();
}

// Large overlapping translucent gradients: fill rate.
Bytes Gradients(Random& rnd) {
    SwfWriter w(MovieHeader{.Version = 8, .FrameRate = 24});
    for (uint16_t id = 1; id <= 40; ++id) {
        ShapeBuilder s(true);
        // Spread and fill kind both follow id % 3, so each kind of fill is always paired with the
        // same spread value.
        GradientSpec g{.Spread = static_cast<uint8_t>(id % 3), .Stops = {{0, rnd.Color(220)}, {255, rnd.Color(90)}}};
        const MatrixSpec m{.A = 0.08, .D = 0.08};
        // The Focal fill takes the radial gradient's spread and stops with a focal point of 0.6.
        const uint32_t fill = id % 3 == 0 ? s.Linear(m, g) : id % 3 == 1 ? s.Radial(m, g) : s.Focal(m, {g.Spread, 0, g.Stops, 0.6});
        s.Circle(0, 0, rnd.Int(1500, 3500), fill);
        Shape(w, id, s);
    }
    for (int f = 0; f < 48; ++f) {
        for (uint16_t id = 1; id <= 40; ++id) {
            // id * 7 offsets every shape's phase, so the forty circles do not move in step.
            const double t = (f + id * 7) / 48.0 * 2 * std::numbers::pi;
            PlaceSpec p{.Depth = id, .Move = f > 0,
                        .Matrix = Spin(1, t, 5500 + static_cast<int>(4000 * std::cos(t * 0.5 + id)),
                                       4000 + static_cast<int>(2800 * std::sin(t + id)))};
            if (f == 0) p.Character = id;
            Place(w, p);
        }
        w.ShowFrame();
    }
    w.End();
    return w.Movie();
}

// Strokes: two hundred curved lines of several widths, redrawn rotating.
Bytes Lines(Random& rnd) {
    SwfWriter w(MovieHeader{.Version = 8, .FrameRate = 24});
    ShapeBuilder s;
    for (int i = 0; i < 200; ++i) {
        // Each of the 200 paths sets its own line style, with widths from 10 to 120 units.
        s.Styles(0, 0, s.Line(static_cast<uint16_t>(rnd.Int(10, 120)), rnd.Color(255)));
        s.MoveTo(rnd.Int(-5000, 5000), rnd.Int(-3500, 3500));
        for (int k = 0; k < 4; ++k)
            s.CurveTo(rnd.Int(-5000, 5000), rnd.Int(-3500, 3500), rnd.Int(-5000, 5000), rnd.Int(-3500, 3500));
    }
    Shape(w, 1, s);
    for (int f = 0; f < 48; ++f) {
        Place(w, {.Depth = 1, .Move = f > 0, .Character = f ? std::nullopt : std::optional<uint16_t>(1),
                  .Matrix = Spin(1, f / 48.0 * std::numbers::pi / 8, 5500, 4000)});
        w.ShowFrame();
    }
    w.End();
    return w.Movie();
}

// Text: forty static texts of three lines and ten wrapped text fields in
// an embedded font, some four thousand glyphs, drifting, the fields
// breathing in size and a few texts turning.
Bytes Text(Random& rnd) {
    SwfWriter w(MovieHeader{.Version = 8, .FrameRate = 24});
    w.SetBackgroundColor(0xFFFFFF);
    DefineFont2(w, 1, BlockFont());
    const char* kWords[] = {"QUICK", "BROWN", "FOX", "JUMPS", "OVER", "THE", "LAZY", "DOG", "0123", "456789", "TEXT"};
    // Words are appended until at least chars bytes, then cut to exactly chars, so a text may end
    // mid-word.
    auto words = [&](size_t chars) {
        std::string s;
        while (s.size() < chars) s += std::string(kWords[rnd.Int(0, 10)]) + " ";
        return s.substr(0, chars);
    };
    for (uint16_t id = 10; id < 50; ++id) {
        const uint16_t height = static_cast<uint16_t>(rnd.Int(70, 140));
        std::vector<TextRunSpec> runs;
        for (int line = 0; line < 3; ++line)
            runs.push_back(BlockRun(1, words(25), height, 0, static_cast<int16_t>(line * height * 5 / 4), rnd.Color(255)));
        DefineText2(w, id, {0, 3000, -200, 400}, {}, runs);
    }
    for (uint16_t id = 50; id < 60; ++id)
        DefineEditText(w, id, {.Bounds = {0, 2400, 0, 1400}, .WordWrap = true, .Multiline = true, .Border = id % 2 == 0,
                               .UseOutlines = true, .Font = 1, .Height = 100, .Rgba = rnd.Color(255),
                               .Text = words(110)});
    std::vector<std::pair<int, int>> at;
    // Fifty positions, one for each depth: the forty static texts first, then the ten fields.
    for (int i = 0; i < 50; ++i) at.push_back({rnd.Int(0, 9000), rnd.Int(0, 7600)});
    for (int f = 0; f < 48; ++f) {
        const double t = f / 48.0 * 2 * std::numbers::pi;
        for (uint16_t i = 0; i < 50; ++i) {
            const auto [x, y] = at[i];
            const bool field = i >= 40;
            const double scale = field ? 1 + 0.15 * std::sin(t + i) : 1;
            const double angle = i % 8 == 0 ? 0.3 * std::sin(t + i) : 0;
            PlaceSpec p{.Depth = static_cast<uint16_t>(i + 1), .Move = f > 0,
                        .Matrix = Spin(scale, angle, x + static_cast<int>(300 * std::cos(t + i)),
                                       y + static_cast<int>(200 * std::sin(t * 2 + i)))};
            // Character 10 + i covers both ranges: texts 10 to 49 for i below 40 and fields 50 to
            // 59 for the rest.
            if (f == 0) p.Character = static_cast<uint16_t>(10 + i);
            Place(w, p);
        }
        w.ShowFrame();
    }
    w.End();
    return w.Movie();
}

// A picture of w x h pixels: soft bands of two colours with a few rings,
// the edge fading out when it has alpha.
std::vector<uint32_t> Picture(Random& rnd, int w, int h, bool alpha) {
    // The alpha byte of both colours is never used; mix blends only the three upper bytes.
    const uint32_t a = rnd.Color(255), b = rnd.Color(255);
    const double fx = rnd.Real(0.02, 0.2), fy = rnd.Real(0.02, 0.2);
    std::vector<uint32_t> px;
    px.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // t stays within 0 to 1, as 0.5 plus two terms of at most 0.25 each; the hypot term
            // draws rings about the picture's centre.
            const double t = 0.5 + 0.25 * std::sin(x * fx) + 0.25 * std::cos(y * fy + std::hypot(x - w / 2, y - h / 2) * 0.1);
            auto mix = [t](uint32_t p, uint32_t q, int shift) {
                return static_cast<uint32_t>(((p >> shift) & 0xFF) * (1 - t) + ((q >> shift) & 0xFF) * t) << shift;
            };
            uint32_t opacity = 255;
            if (alpha) {
                // Distance to the nearest edge over a quarter of the shorter side: in a 24 x 24
                // picture a pixel 6 or more pixels in is opaque, and an edge pixel is fully
                // transparent.
                const double edge = std::min({x, y, w - 1 - x, h - 1 - y}) / (0.25 * std::min(w, h));
                opacity = static_cast<uint32_t>(255 * std::clamp(edge, 0.0, 1.0));
            }
            px.push_back(mix(a, b, 24) | mix(a, b, 16) | mix(a, b, 8) | opacity);
        }
    return px;
}

// Photo-like: three large pictures and twenty small ones (a third with
// alpha), each filling its own rectangle without repeating, smoothed,
// scaled, turned and moving every frame.
Bytes Bitmaps(Random& rnd) {
    SwfWriter w(MovieHeader{.Version = 8, .FrameRate = 24});
    w.SetBackgroundColor(0x000000);
    struct Item {
        int W, H;
        double Scale;
    };
    // Three fixed large pictures, then twenty random small ones: 23 in all, with ids from 100 for
    // bitmaps and from 1 for shapes.
    std::vector<Item> items = {{640, 480, 0.5}, {512, 512, 0.45}, {800, 450, 0.4}};
    for (int i = 0; i < 20; ++i) items.push_back({rnd.Int(24, 160), rnd.Int(24, 160), rnd.Real(0.5, 1.5)});
    for (size_t i = 0; i < items.size(); ++i) {
        const uint16_t bitmap = static_cast<uint16_t>(100 + i), shape = static_cast<uint16_t>(1 + i);
        // Items 2, 5, 8 and so on get alpha and are stored with BitmapLossless2, the others
        // without.
        const bool alpha = i % 3 == 2;
        const auto px = Picture(rnd, items[i].W, items[i].H, alpha);
        if (alpha) BitmapLossless2(w, bitmap, items[i].W, items[i].H, px);
        else BitmapLossless(w, bitmap, items[i].W, items[i].H, px);
        // Centred on the origin, a bitmap pixel a movie pixel.
        const int hw = items[i].W * 10, hh = items[i].H * 10;
        ShapeBuilder s;
        // The fill matrix maps a bitmap pixel to 20 units and moves the bitmap's corner to the
        // rectangle's top-left corner, so one copy covers the rectangle exactly.
        s.Rect(-hw, -hh, hw, hh, s.Bitmap(bitmap, {.A = 20, .D = 20, .Tx = -hw, .Ty = -hh}, false, true));
        Shape(w, shape, s);
    }
    for (int f = 0; f < 48; ++f) {
        const double t = f / 48.0 * 2 * std::numbers::pi;
        for (size_t i = 0; i < items.size(); ++i) {
            const uint16_t depth = static_cast<uint16_t>(1 + i);
            const double phase = static_cast<double>(i) * 1.7;
            PlaceSpec p{.Depth = depth, .Move = f > 0,
                        .Matrix = Spin(items[i].Scale * (1 + 0.1 * std::sin(t + phase)), 0.3 * std::sin(t * (i % 2 ? 1 : -1) + phase),
                                       static_cast<int>(5500 + 4200 * std::sin(phase * 2.3 + t)),
                                       static_cast<int>(4000 + 3000 * std::cos(phase * 1.3 + t)))};
            if (f == 0) p.Character = static_cast<uint16_t>(1 + i);
            Place(w, p);
        }
        w.ShowFrame();
    }
    w.End();
    return w.Movie();
}

struct Stats {
    // Milliseconds per frame, one value each for the median and the 95th percentile.
    double Median, P95;
};

// Needs at least one value. With 150 frames it takes sorted element 75 as the median and element
// 142 as the 95th percentile; the min keeps the index within range for short inputs.
Stats Summarize(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

// Milliseconds of this thread's processor time where the system tells it
// (a busy machine then slows the figures less), wall time elsewhere.
double NowMs() {
#ifdef __linux__
    // Processor time of the calling thread only, so time spent in other threads or asleep does not
    // count.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
#else
    // steady_clock's epoch is arbitrary, but only differences of two readings are ever used.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

// Each frame's milliseconds, appended to `ms`.
void Measure(int frames, const std::function<void()>& frame, std::vector<double>& ms) {
    // Times each call on its own; the values are appended, so one vector can gather several runs.
    for (int i = 0; i < frames; ++i) {
        const double start = NowMs();
        frame();
        ms.push_back(NowMs() - start);
    }
}

// Resident pages, the second number in /proc/self/statm, counted as 4 kB each; -1 off Linux, which
// the final printf shows as is.
long ResidentKb() {
#ifdef __linux__
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
#else
    return -1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // One movie by name, and a number of frames, for profiling.
    const std::string only = argc > 1 ? argv[1] : "";
    // A non-numeric or zero count reads as 0 from atoi and is raised to one frame.
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 150;
    const std::string picture = argc > 3 ? argv[3] : "";  // the last frame drawn, to look at
    const int width = 1920, height = 1080;
    render::Image image;
    image.Resize(width, height);
    uint32_t fillColor = 0xFF102030;
    std::vector<double> fills;
    // The floor every movie is compared with: 100 fills of the whole image. The XOR flips the low
    // bit of three channels, so the colour alternates between two values.
    Measure(100, [&] {
        render::blend::Fill(image.Pixels.data(), fillColor, static_cast<int>(image.Pixels.size()));
        fillColor ^= 0x00010101;
    }, fills);
    const Stats floor = Summarize(fills);
    std::printf("plain fill %dx%d: median %.3f ms\n", width, height, floor.Median);

    Random rnd;
    // All five movies are built even when only one is chosen, so the shared Random advances the
    // same way and a chosen movie matches the one in a full run.
    const std::pair<const char*, Bytes> movies[] = {
        {"cartoon", Cartoon(rnd)}, {"gradients", Gradients(rnd)}, {"lines", Lines(rnd)},
        {"bitmaps", Bitmaps(rnd)},  {"text", Text(rnd)}};
    std::vector<double> everyFrame;  // of the whole set, the figure the speed goal is about
    for (const auto& [name, bytes] : movies) {
        // A name that matches none of the movies skips them all; only the particles block below
        // can then run.
        if (!only.empty() && only != name) continue;
        swf::LoadError error;
        auto def = movie::MovieDef::Load(bytes, error);
        if (!def) {
            std::printf("%s: did not load\n", name);
            // A movie that fails to load stops the benchmark, so a broken generator is not
            // reported as a fast one.
            return 1;
        }
        movie::Movie m(def);
        // The same 1920 x 1080 image is reused for every movie, so its size matches the plain
        // fill.
        movie::StageRenderer renderer(render::Quality::High);
        // The two stages of a frame timed apart as well: the timeline's
        // advance (tags, scripts) and the drawing.
        std::vector<double> advance, draw;
        std::vector<double> ms;
        Measure(frames, [&] {
            const double t0 = NowMs();
            m.Tick();
            const double t1 = NowMs();
            renderer.Render(m, image);
            // t1 separates the two stages; the outer Measure also counts the calls to NowMs, so
            // advance plus draw is slightly below ms.
            advance.push_back(t1 - t0), draw.push_back(NowMs() - t1);
        }, ms);
        // Each movie's frames are pooled, so the set's median weighs every frame of every movie
        // equally.
        everyFrame.insert(everyFrame.end(), ms.begin(), ms.end());
        const Stats s = Summarize(ms);
        std::printf("%-10s median %7.3f ms  p95 %7.3f ms  (%.1fx the plain fill; advance %.3f ms, draw %.3f ms)\n",
                    name, s.Median, s.P95, s.Median / floor.Median, Summarize(advance).Median, Summarize(draw).Median);
        // In a full run every movie writes the same file, so the last movie's final frame is what
        // remains.
        if (!picture.empty() && !render::WritePng(image, picture)) std::printf("could not write %s\n", picture.c_str());
    }

    // The script-driven scene apart: its scripts' time is the advance.
    if (only.empty() || only == "particles") {
        swf::LoadError error;
        // Kept out of everyFrame: its cost lies in the scripts, and the set's figures cover only
        // the five generated movies.
        auto def = movie::MovieDef::Load(Particles(), error);
        movie::Movie m(def);
        movie::StageRenderer renderer(render::Quality::High);
        std::vector<double> advance, draw, ms;
        Measure(frames, [&] {
            const double t0 = NowMs();
            m.Tick();
            const double t1 = NowMs();
            renderer.Render(m, image);
            advance.push_back(t1 - t0), draw.push_back(NowMs() - t1);
        }, ms);
        const Stats s = Summarize(ms);
        std::printf("%-10s median %7.3f ms  p95 %7.3f ms  (500 clips moved by onEnterFrame; scripts %.3f ms, draw %.3f ms)\n",
                    "particles", s.Median, s.P95, Summarize(advance).Median, Summarize(draw).Median);
        // Only written when particles was asked for alone, so a full run keeps the picture of the
        // last movie above.
        if (only == "particles" && !picture.empty() && !render::WritePng(image, picture))
            std::printf("could not write %s\n", picture.c_str());
    }

    // A run for a single movie ends here, with no set figures and no memory test.
    if (!only.empty()) return 0;
    const Stats set = Summarize(everyFrame);
    std::printf("the set     median %7.3f ms  p95 %7.3f ms  (%.1fx the plain fill; all %zu frames of the five)\n",
                set.Median, set.P95, set.Median / floor.Median, everyFrame.size());
    // Memory over a long loop: the cartoon, drawn small to keep it quick.
    swf::LoadError error;
    // movies[0] is the cartoon; Load reads the same bytes again, giving a fresh movie starting at
    // frame one.
    auto def = movie::MovieDef::Load(movies[0].second, error);
    movie::Movie m(def);
    // Default quality here, unlike the High quality used above.
    movie::StageRenderer renderer;
    render::Image small;
    small.Resize(480, 270);
    // A hundred warm-up frames first, so that memory allocated once on first use is not counted as
    // growth.
    for (int i = 0; i < 100; ++i) m.Tick(), renderer.Render(m, small);
    const long before = ResidentKb();
    // At 48 frames per loop, 3000 frames run the cartoon about 62 times, so memory that grows with
    // every loop shows up as the gap between the two figures.
    for (int i = 0; i < 3000; ++i) m.Tick(), renderer.Render(m, small);
    const long after = ResidentKb();
    std::printf("memory over 3000 looping frames: %ld kB -> %ld kB resident\n", before, after);
    return 0;
}
