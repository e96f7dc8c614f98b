// qbtool: the screensaver's movie and settings utilities on the command line.
#include "app/Errors.h"
#include "app/SaverSettings.h"
#include "app/SaverUtils.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "player/MovieFiles.h"
#include "tools/qbtool/MovieCommands.h"
#include "tools/qbtool/PackageCommands.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Printed to standard output for --help and exit 0, and to standard error with exit 2 when no
// command matches.
const char kUsage[] =
    "usage: qbtool COMMAND ARGS\n"
    "\n"
    "  info FILE               signature, compression, version, frame count and frame\n"
    "                          rectangle (pixels) of a movie, or of the movie inside\n"
    "                          a projector; a compressed movie's data is checked too\n"
    "  mute FILE               silence a movie in place (an uncompressed one keeps its\n"
    "                          length; a compressed one is written back compressed)\n"
    "  extract PROJECTOR OUT   write the movie inside a projector to OUT\n"
    "  settings FILE           the settings as the full-screen player reads them:\n"
    "                          defaults applied, missing files dropped\n"
    "  zip ARCHIVE FILE...     add files to a zip archive by name alone, deflated\n"
    "                          at level 8; an existing archive is updated\n"
    "  package SETTINGS --name NAME --pieces DIR [--app DIR] [--drive X:=FOLDER]...\n"
    "          -o SETUP.exe    build a setup file from a settings or project file;\n"
    "                          DIR holds setup.pak, install.pak, Uninstall.pak,\n"
    "                          Saver.pak, language.dat (and Flash.ocx if any); --app\n"
    "                          holds blank.swf and QbMpegDll.dll (default: the\n"
    "                          Windows build of this checkout, build/win/dist);\n"
    "                          --drive finds the settings' X:\\ paths in FOLDER.\n"
    "                          Files left out are named; no movie at all fails.\n"
    "                          A failed build leaves SETUP.exe as it was.\n"
    "  render MOVIE --frame N --size WxH -o OUT.png [--quality low|medium|high]\n"
    "                          draw frame N (from 0, scripts run as when playing),\n"
    "                          scaled to fit, centred on the movie's background\n"
    "  bench MOVIE --frames N --size WxH [--quality low|medium|high]\n"
    "                          advance and draw N frames; prints the median and\n"
    "                          95th-percentile milliseconds per frame\n"
    "  trace MOVIE [--frames N] [--input FILE]\n"
    "                          play N frames (default 100) headless and print what\n"
    "                          the movie's scripts traced, one line each\n"
    "  --help                  this text\n"
    "\n"
    "All commands understand uncompressed (FWS) and zlib-compressed (CWS) movies;\n"
    "LZMA-compressed (ZWS) ones are named by info but not supported. Errors go\n"
    "to standard error and end with exit code 1; wrong usage ends with 2.\n";

// Returns 1, the exit code for errors, so a command can end with return Fail(...).
int Fail(const std::string& message) {
    std::fflush(stdout);  // what was found before the error comes first
    std::fprintf(stderr, "qbtool: %s\n", message.c_str());
    return 1;
}

// Bytes 4 to 7 of the header as a little-endian length. For example, 00 10 00 00 gives 4096. The
// header must hold at least 8 bytes, which Describe checks before calling.
uint32_t StatedLength(const std::vector<uint8_t>& header) {
    return static_cast<uint32_t>(header[4] | header[5] << 8 | header[6] << 16 | uint32_t{header[7]} << 24);
}

// Prints what the movie's header tells, then checks a compressed movie's
// data through: damage is an error even when the header could be read.
int Describe(const std::string& path, const qb::MovieStart& start) {
    const auto& h = start.Header;
    // Eight bytes are the least that carry the signature, version and stated length read below.
    if (start.Kind == qb::MovieKind::NotAMovie || h.size() < 8) return Fail("not a movie: " + path);
    // The first letter of the signature that is printed: C for zlib, Z for LZMA and F otherwise.
    const char letter = start.Kind == qb::MovieKind::Zlib ? 'C' : start.Kind == qb::MovieKind::Lzma ? 'Z' : 'F';
    qb::TMovieInfo info;
    const bool measured = qb::ParseMovieInfo(h, info);
    // A plain movie whose header cannot be parsed is refused at once. A compressed one still has
    // its signature and version printed and its data checked.
    if (start.Kind == qb::MovieKind::Plain && !measured) return Fail("not a movie: " + path);

    std::printf("signature=%cWS\ncompression=%s\nversion=%u\n", letter, qb::CompressionName(start.Kind), h[3]);
    // The stated length is printed only for LZMA movies.
    if (start.Kind == qb::MovieKind::Lzma) std::printf("length=%u\n", StatedLength(h));
    if (measured) {
        const auto& r = info.FrameRect;
        std::printf("frames=%d\nrect=%d,%d,%d,%d\nsize=%dx%d\n", info.FrameCount, r.Left, r.Top, r.Right, r.Bottom,
                    r.Right - r.Left, r.Bottom - r.Top);
    }
    // The check runs after printing, so what the header told stays on standard output even when
    // this throws; main turns the exception into an error.
    qb::CheckMovie(path, start);  // throws for LZMA and for damage
    // Reached when a compressed movie's data checks out but its header could not be parsed.
    if (!measured) return Fail(path + ": the movie's header cannot be read");
    return 0;
}

int Info(const std::string& path) {
    if (!qb::fs::FileExists(path)) return Fail("cannot open " + path);
    qb::MovieStart start = qb::ReadMovieStart(path);
    // A file that is not a movie itself is tried as a projector, and the movie inside it is
    // described after "projector=yes".
    if (start.Kind == qb::MovieKind::NotAMovie && qb::IsFlashProjector(path)) {
        std::printf("projector=yes\n");
        start = qb::ReadProjectorMovieStart(path);
    }
    return Describe(path, start);
}

int Mute(const std::string& path) {
    const qb::MovieStart start = qb::ReadMovieStart(path);
    qb::TMovieInfo info;
    // A compressed movie is not parsed here; MuteMovie checks it.
    if (start.Kind == qb::MovieKind::NotAMovie ||
        (start.Kind == qb::MovieKind::Plain && !qb::ParseMovieInfo(start.Header, info)))
        return Fail("not a movie: " + path);
    // The library mutes what it can and says nothing; here the user wants to know.
    if (!qb::File::Open(path, qb::File::Mode::ReadWrite)) return Fail("cannot write " + path);
    qb::MuteMovie(path);  // throws for LZMA and damaged compressed movies
    return 0;
}

int Extract(const std::string& projector, const std::string& out) {
    if (!qb::IsFlashProjector(projector)) return Fail("not a projector: " + projector);
    qb::ExtractProjectorMovie(projector, out);
    return 0;
}

void PrintList(const char* name, const std::vector<std::string>& paths) {
    std::printf("[%s]\n", name);
    for (const auto& p : paths) std::printf("%s\n", p.c_str());
}

int Settings(const std::string& path) {
    if (!qb::fs::FileExists(path)) return Fail("cannot open " + path);
    // Missing movie and sound files are dropped before printing, so the lists show only files that
    // exist on this machine.
    qb::SaverSettings s = qb::ReadSettings(path, qb::SettingsReader::FullScreen);
    qb::DropMissingFiles(s.Movies, qb::fs::FileExists);
    qb::DropMissingFiles(s.Sounds, qb::fs::FileExists);
    const qb::SaverOptions& o = s.Options;
    // The options come first, then the Movies and Sounds lists, each under its own bracketed
    // heading.
    std::printf("MovieSize=%d\nQuality=%d\nSequence=%d\nBgColor=%u\nMouseMove=%d\nMouseClick=%d\n"
                "KeyPress=%d\nShowCursor=%d\nAutoPlay=%d\nMovieBgSound=%d\nRandomSound=%d\n",
                o.MovieSize, o.Quality, o.Sequence, o.BgColor, o.MouseMove, o.MouseClick, o.KeyPress,
                o.ShowCursor, o.AutoPlay, o.MovieBgSound, o.RandomSound);
    PrintList("Movies", s.Movies);
    PrintList("Sounds", s.Sounds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is left out, so args[0] is the command.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help is given only when --help or -h stands alone.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        // info, mute, extract and settings need an exact number of arguments. Any other count
        // falls through to the usage text and exit code 2.
        if (args.size() == 2 && args[0] == "info") return Info(args[1]);
        if (args.size() == 2 && args[0] == "mute") return Mute(args[1]);
        if (args.size() == 3 && args[0] == "extract") return Extract(args[1], args[2]);
        if (args.size() == 2 && args[0] == "settings") return Settings(args[1]);
        // These commands get the remaining arguments and parse them themselves.
        if (!args.empty() && args[0] == "render") return qbtool::RenderCommand({args.begin() + 1, args.end()});
        if (!args.empty() && args[0] == "trace") return qbtool::TraceCommand({args.begin() + 1, args.end()});
        if (!args.empty() && args[0] == "bench") return qbtool::BenchCommand({args.begin() + 1, args.end()});
        if (!args.empty() && args[0] == "package") return qbtool::PackageCommand({args.begin() + 1, args.end()});
        // zip needs an archive and at least one file.
        if (args.size() >= 3 && args[0] == "zip")
            return qbtool::ZipCommand(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    } catch (const std::exception& e) {
        // Any exception a command throws ends the tool with exit code 1.
        return Fail(e.what());
    }
    std::fputs(kUsage, stderr);
    return 2;
}
