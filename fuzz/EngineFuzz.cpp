// The movie engine over arbitrary bytes: loading, playing frames (scripts
// included), jumping around, drawing and mixing the sounds the frames start
// must neither crash nor hang. Drawing and mixing are kept small (a few
// pixels, a few hundred samples), and so are the scripts' steps a frame:
// the faults are in what the movie declares, not in how many pixels it
// covers or how long its loops run, and a fast target tries more movies.
#include "flash/movie/FontFiles.h"
#include "flash/movie/Movie.h"
#include "flash/movie/StageRenderer.h"

#include <cstdint>
#include <vector>

// Each input builds a script runtime of a few thousand small objects and
// frees it again: with the default 256 MB quarantine every one of them
// lands on a fresh page, and the page faults cost more than the engine's
// work. A small quarantine keeps the memory warm (and the process small)
// while a use after free within an input is still caught.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

constexpr long kScriptStepsPerTick = 10000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qb::swf::LoadError error;
    auto def = qb::movie::MovieDef::Load(std::vector<uint8_t>(data, data + size), error);
    if (!def) return 0;
    qb::sound::Mixer mixer;
    std::vector<int16_t> mix(2 * 256);
    qb::movie::Movie movie(def, &mixer, 1, {}, {}, kScriptStepsPerTick);
    // The system's fonts are read once for all inputs: they are the same
    // files every time.
    static const auto fonts = qb::movie::FontFilesHost();
    qb::movie::StageRenderer renderer(size % 2 ? qb::render::Quality::Low : qb::render::Quality::High, fonts);
    qb::render::Image image;
    image.Resize(16, 12);
    for (int i = 0; i < 6; ++i) {
        movie.Tick();
        if (i % 3 == 0) {
            renderer.Render(movie, image);
            mixer.Mix(mix);
        }
    }
    movie.SetLoop(false);
    movie.GotoFrame(movie.TotalFrames() - 1, true);
    movie.Tick();
    movie.GotoFrame(0, true);
    movie.Tick();
    renderer.Render(movie, image);
    mixer.Mix(mix);
    return 0;
}
