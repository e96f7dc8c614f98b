/*
 * Carries out the render, bench and trace commands. Each one reads its arguments with Parse into
 * an Options value and opens the movie with Open. Open loads the file and builds a Movie whose
 * scripts find their files in the movie's folder. The command then draws one frame to a PNG, times
 * a run of frames, or plays frames headless while feeding recorded input and printing the lines
 * the movie's scripts trace.
 */
#include "tools/qbtool/MovieCommands.h"

#include "tools/qbtool/InputScript.h"

#include "flash/movie/Movie.h"
#include "flash/movie/StageRenderer.h"
#include "flash/render/Png.h"
#include "platform/File.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace qbtool {
namespace {

// Writes the message with the tool's prefix to standard error and returns 1, the exit code for
// errors.
int Fail(const std::string& message) {
    std::fprintf(stderr, "qbtool: %s\n", message.c_str());
    return 1;
}

struct Options {
    std::string Movie, Output, Input;
    // A width or height of 0 means no --size was given, and DefaultSize fills it in.
    int Frame = 0, Frames = 100, Width = 0, Height = 0;
    qb::render::Quality Quality = qb::render::Quality::High;
};

// "800x600" gives 800 and 600. atoi reads 0 from text without digits, so "x600" or "axb" fails.
// Each side must lie between 1 and 16384.
bool ParseSize(const std::string& s, int& w, int& h) {
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    w = std::atoi(s.substr(0, x).c_str());
    h = std::atoi(s.substr(x + 1).c_str());
    return w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// Flags may come in any order, and a later flag overrides an earlier one. The first bare argument
// names the movie. A second bare argument, an unknown flag or a flag without its value fails.
// Fields a command does not use are accepted, so trace takes --size.
std::optional<Options> Parse(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        // atoi gives 0 for text without digits, so "--frames abc" fails the check below while
        // "--frame abc" means frame 0.
        if (a == "--frame" && more) o.Frame = std::atoi(args[++i].c_str());
        else if (a == "--frames" && more) o.Frames = std::atoi(args[++i].c_str());
        else if (a == "--size" && more) {
            if (!ParseSize(args[++i], o.Width, o.Height)) return std::nullopt;
        } else if (a == "-o" && more) o.Output = args[++i];
        else if (a == "--input" && more) o.Input = args[++i];
        else if (a == "--quality" && more) {
            const std::string q = args[++i];
            if (q == "low") o.Quality = qb::render::Quality::Low;
            else if (q == "medium") o.Quality = qb::render::Quality::Medium;
            else if (q == "high") o.Quality = qb::render::Quality::High;
            else return std::nullopt;
        } else if (o.Movie.empty() && !a.empty() && a[0] != '-') o.Movie = a;
        else return std::nullopt;
    }
    if (o.Movie.empty() || o.Frame < 0 || o.Frames <= 0) return std::nullopt;
    return o;
}

std::unique_ptr<qb::movie::Movie> Open(const Options& o, std::string& error,
                                       std::function<void(const std::string&)> traceSink = {}) {
    auto bytes = qb::ReadWholeFile(o.Movie);
    if (!bytes) {
        error = "cannot open " + o.Movie;
        return nullptr;
    }
    qb::swf::LoadError e;
    auto def = qb::movie::MovieDef::Load(std::move(*bytes), e);
    if (!def) {
        // Each load error gets its own message: unsupported compression, a size the loader
        // describes, or not a movie at all.
        error = e == qb::swf::LoadError::Unsupported ? "unsupported movie compression: " + o.Movie
                : e == qb::swf::LoadError::TooLarge  ? o.Movie + ": " + qb::swf::Describe(e)
                                                     : "not a movie: " + o.Movie;
        return nullptr;
    }
    // Files the movie's scripts load sit beside it.
    std::filesystem::path folder = std::filesystem::path(o.Movie).parent_path();
    // A bare file name has an empty parent path, so the current directory is used.
    if (folder.empty()) folder = ".";
    return std::make_unique<qb::movie::Movie>(def, nullptr, 0, std::move(traceSink), std::move(folder));
}

// The movie's own size in pixels when no --size is given.
void DefaultSize(const qb::movie::Movie& m, Options& o) {
    // Only when both width and height are given are they kept; otherwise both are replaced.
    if (o.Width && o.Height) return;
    const auto& r = m.Definition().File().FrameRect;
    // FrameRect is in twentieths of a pixel, so a rectangle 11000 wide gives 550 pixels, held
    // between 1 and 4096.
    o.Width = std::clamp(r.Width() / 20, 1, 4096);
    o.Height = std::clamp(r.Height() / 20, 1, 4096);
}

}  // namespace

int RenderCommand(const std::vector<std::string>& args) {
    auto o = Parse(args);
    if (!o || o->Output.empty()) return Fail("usage: qbtool render MOVIE --frame N --size WxH -o OUT.png");
    std::string error;
    auto movie = Open(*o, error);
    if (!movie) return Fail(error);
    DefaultSize(*movie, *o);
    // The frame is drawn from the movie's definition; the movie opened here serves only for its
    // default size.
    const auto image = qb::movie::RenderFrame(movie->DefinitionPtr(), o->Frame, o->Width, o->Height, o->Quality);
    if (!qb::render::WritePng(image, o->Output)) return Fail("cannot write " + o->Output);
    return 0;
}

int BenchCommand(const std::vector<std::string>& args) {
    auto o = Parse(args);
    if (!o) return Fail("usage: qbtool bench MOVIE --frames N --size WxH");
    std::string error;
    auto movie = Open(*o, error);
    if (!movie) return Fail(error);
    DefaultSize(*movie, *o);
    qb::render::Image image;
    // One image is sized once and drawn into for every frame.
    image.Resize(o->Width, o->Height);
    qb::movie::StageRenderer renderer(o->Quality);
    std::vector<double> ms;
    for (int i = 0; i < o->Frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        movie->Tick();
        renderer.Render(*movie, image);
        // Each time covers both advancing the movie and drawing it.
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // Parse guarantees at least one frame, so ms is never empty. With 10 frames, the median is
    // ms[5] and the 95th percentile is ms[min(9, 9)]; with 100 frames, it is ms[95].
    const double median = ms[ms.size() / 2];
    const double p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    std::printf("frames=%d size=%dx%d median_ms=%.3f p95_ms=%.3f\n", o->Frames, o->Width, o->Height, median, p95);
    return 0;
}

int TraceCommand(const std::vector<std::string>& args) {
    auto o = Parse(args);
    if (!o) return Fail("usage: qbtool trace MOVIE [--frames N] [--input FILE]");
    std::vector<InputEvent> input;
    // Without --input the event list stays empty, and each PlayUntilWait call returns at once.
    if (!o->Input.empty()) {
        auto bytes = qb::ReadWholeFile(o->Input);
        if (!bytes) return Fail("cannot open " + o->Input);
        try {
            input = ParseInputScript(std::string(bytes->begin(), bytes->end()));
        } catch (const InputError& e) {
            return Fail(e.what());
        }
    }
    std::string error;
    // A carriage return in a traced line ends a line of the log, as the
    // player's log writes it.
    auto movie = Open(*o, error, [](std::string line) {
        std::replace(line.begin(), line.end(), '\r', '\n');
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    });
    if (!movie) return Fail(error);
    // The first frame ran as the movie opened. After each frame come the
    // recorded events up to the next Wait.
    size_t next = PlayUntilWait(input, 0, *movie);
    for (int i = 1; i < o->Frames; ++i) {
        movie->Tick();
        next = PlayUntilWait(input, next, *movie);
    }
    // Traced lines are written to standard output, which is flushed before the command returns.
    std::fflush(stdout);
    return 0;
}

}  // namespace qbtool
