// qbtool as a user runs it: real processes, real files, exit codes and output.
#include "platform/FileSystem.h"
#include "player/MovieFiles.h"
#include "tests/support/ActionAssembler.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace qb {
namespace {

// exitCode stays -1 when the process could not be started or did not exit normally.
struct Outcome {
    int exitCode;
    std::string out;
};

// The arguments are pasted into a shell command line as they are, so callers wrap paths in Quoted.
// Appending 2>&1 merges error messages into out, which lets tests check them. Output is read until
// end of file, and pclose's status is then decoded.
Outcome RunTool(const std::string& args) {
    std::string cmd = std::string(QBTOOL_PATH) + " " + args + " 2>&1";
    Outcome o{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return o;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) o.out.append(buf, n);
    int status = pclose(p);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

// Single quotes keep spaces and backslashes from the shell, so a path must not itself contain a
// single quote.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Version 7, 400x300 px stored as twips, two frames and one started sound: exactly what the info
// tests expect back, and something for mute to silence.
test::Bytes SoundMovie() {
    test::SwfWriter w({.Version = 7, .FrameRect = {0, 400 * 20, 0, 300 * 20}});
    const uint8_t sample[] = {128, 128};
    w.DefineSound(1, sample).StartSound(1).ShowFrame().ShowFrame().End();
    return w.Movie();
}

TEST(Qbtool, InfoOfMovieProjectorAndOther) {
    test::TempDir tmp;
    auto movie = SoundMovie();
    std::string swf = tmp.Write("a.swf", movie);
    const uint8_t stub[] = {'M', 'Z', 0, 0};
    std::string exe = tmp.Write("p.exe", test::MakeProjector(stub, movie));
    std::string other = tmp.Write("x.txt", std::string("hello"));

    // A plain movie prints its header facts. A projector prints "projector=yes" followed by the
    // same lines, and anything else exits 1 saying it is not a movie.
    auto a = RunTool("info " + Quoted(swf));
    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.out, "signature=FWS\ncompression=none\nversion=7\nframes=2\nrect=0,0,400,300\nsize=400x300\n");
    auto p = RunTool("info " + Quoted(exe));
    EXPECT_EQ(p.exitCode, 0);
    EXPECT_EQ(p.out, "projector=yes\n" + a.out);
    auto o = RunTool("info " + Quoted(other));
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.out.find("not a movie"), std::string::npos) << o.out;
}

TEST(Qbtool, CompressedMoviesAreDescribedAndMutedLikePlainOnes) {
    test::TempDir tmp;
    const auto movie = SoundMovie();
    const auto packed = test::CompressMovie(movie);
    const std::string swf = tmp.Write("c.swf", packed);
    const uint8_t stub[] = {'M', 'Z', 0, 0};
    const std::string exe = tmp.Write("p.exe", test::MakeProjector(stub, packed));
    const std::string facts = "version=7\nframes=2\nrect=0,0,400,300\nsize=400x300\n";

    auto c = RunTool("info " + Quoted(swf));
    EXPECT_EQ(c.exitCode, 0) << c.out;
    EXPECT_EQ(c.out, "signature=CWS\ncompression=zlib\n" + facts);
    auto p = RunTool("info " + Quoted(exe));
    EXPECT_EQ(p.exitCode, 0) << p.out;
    EXPECT_EQ(p.out, "projector=yes\nsignature=CWS\ncompression=zlib\n" + facts);
    const std::string out = tmp.File("out.swf");
    // extract returns the embedded movie still compressed, byte for byte.
    EXPECT_EQ(RunTool("extract " + Quoted(exe) + " " + Quoted(out)).exitCode, 0);
    EXPECT_EQ(test::ReadBytes(out), packed);

    // Muting keeps the file compressed, and decompressing the muted file gives the same bytes as
    // muting the plain movie.
    EXPECT_EQ(RunTool("mute " + Quoted(swf)).exitCode, 0);
    const std::string plain = tmp.Write("a.swf", movie);
    EXPECT_EQ(RunTool("mute " + Quoted(plain)).exitCode, 0);
    EXPECT_EQ(test::DecompressMovie(test::ReadBytes(swf)), test::ReadBytes(plain));
}

TEST(Qbtool, DamagedAndLzmaMoviesAreClearErrors) {
    test::TempDir tmp;
    auto cut = test::CompressMovie(SoundMovie());
    // Cutting 10 bytes leaves the zlib stream incomplete. Both commands must fail with exit 1 and
    // one message naming the file, and leave it unchanged.
    cut.resize(cut.size() - 10);
    const std::string damaged = tmp.Write("cut.swf", cut);
    for (const char* command : {"info", "mute"}) {
        auto r = RunTool(std::string(command) + " " + Quoted(damaged));
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_NE(r.out.find("qbtool: " + damaged + ": the compressed movie is cut short"), std::string::npos)
            << command << ": " << r.out;
    }
    EXPECT_EQ(test::ReadBytes(damaged), cut);

    const std::vector<uint8_t> lzma{'Z', 'W', 'S', 10, 0x10, 0x27, 0, 0, 5, 0, 0, 0, 0x5D, 0, 0, 0x10, 0, 1, 2, 3, 4, 5};
    const std::string zws = tmp.Write("z.swf", lzma);
    // info prints the ZWS header lines it can read before the error, then exits 1.
    auto info = RunTool("info " + Quoted(zws));
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_EQ(info.out, "signature=ZWS\ncompression=lzma\nversion=10\nlength=10000\nqbtool: " + zws +
                            ": LZMA-compressed (ZWS) movies are not supported\n");
    auto mute = RunTool("mute " + Quoted(zws));
    EXPECT_EQ(mute.exitCode, 1);
    EXPECT_NE(mute.out.find("not supported"), std::string::npos) << mute.out;
}

TEST(Qbtool, AMovieTooLargeToPlayIsAOneLineError) {
    // A compressed body that inflates past what any movie may hold, behind
    // a header that claims all the room there is.
    test::SwfWriter w({.FileLength = 0xFFFFFFFF});
    w.ShowFrame().End();
    test::Bytes plain = w.Movie();
    plain.resize((size_t{128} << 20) + 1);
    test::TempDir tmp;
    const std::string path = tmp.Write("bomb.swf", test::CompressMovie(plain));
    for (const char* command : {"trace", "render"}) {
        auto r = RunTool(std::string(command) + " " + Quoted(path) + " -o " + Quoted(tmp.File("out.png")));
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_EQ(r.out, "qbtool: " + path + ": the movie needs more than the 256 MB of memory one movie may have\n")
            << command;
    }
}

TEST(Qbtool, MuteAndExtract) {
    test::TempDir tmp;
    auto movie = SoundMovie();
    std::string swf = tmp.Write("a.swf", movie);
    EXPECT_EQ(RunTool("mute " + Quoted(swf)).exitCode, 0);
    auto muted = test::ReadBytes(swf);
    // Muting rewrites the movie in place at the same size.
    EXPECT_EQ(muted.size(), movie.size());
    EXPECT_NE(muted, movie);

    // The stub's length differs from the other tests, so extraction cannot depend on a fixed stub
    // size.
    const uint8_t stub[] = {'M', 'Z', 1, 2, 3};
    std::string exe = tmp.Write("p.exe", test::MakeProjector(stub, movie));
    std::string out = tmp.File("out.swf");
    EXPECT_EQ(RunTool("extract " + Quoted(exe) + " " + Quoted(out)).exitCode, 0);
    EXPECT_EQ(test::ReadBytes(out), movie);

    // A plain movie is not a projector, so extraction fails with exit 1.
    auto bad = RunTool("extract " + Quoted(swf) + " " + Quoted(tmp.File("never.swf")));
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.out.find("not a projector"), std::string::npos);
    EXPECT_EQ(RunTool("mute " + Quoted(tmp.File("missing.swf"))).exitCode, 1);
}

TEST(Qbtool, SettingsAsThePlayerReadsThem) {
    test::TempDir tmp;
    std::string kept = tmp.Write("kept.swf", SoundMovie());
    std::string sound = tmp.Write("s.mp3", std::string("ID3"));
    // The listed gone.swf is left out of the printed [Movies]. BgColor 0x00FF00 prints as decimal
    // 65280, and keys the file does not set are printed with the values shown in the expected
    // output.
    std::string ini = tmp.Write("Quenbrook.dat", "[Movies]\r\n" + kept + "=\r\n" + tmp.File("gone.swf") +
                                                     "=\r\n[Options]\r\nQuality=1\r\nBgColor=0x00FF00\r\n"
                                                     "[Sounds]\r\n" + sound + "=\r\n");
    auto r = RunTool("settings " + Quoted(ini));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "MovieSize=2\nQuality=1\nSequence=1\nBgColor=65280\nMouseMove=1\nMouseClick=1\n"
                     "KeyPress=1\nShowCursor=0\nAutoPlay=0\nMovieBgSound=1\nRandomSound=0\n[Movies]\n" +
                         kept + "\n[Sounds]\n" + sound + "\n");
}

TEST(Qbtool, ZipMakesAnArchiveUnzipAccepts) {
    test::TempDir tmp;
    std::string a = tmp.Write("a.swf", SoundMovie());
    std::string b = tmp.Write("b.txt", std::string("hello hello hello hello"));
    std::string archive = tmp.File("out.zip");
    // A path that does not exist is not counted, so three paths give "2 file(s) added". unzip -tqq
    // then checks that the archive reads back.
    auto r = RunTool("zip " + Quoted(archive) + " " + Quoted(a) + " " + Quoted(b) + " " + Quoted(tmp.File("none")));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("2 file(s) added"), std::string::npos) << r.out;
    EXPECT_EQ(std::system(("unzip -tqq " + Quoted(archive) + " >/dev/null").c_str()), 0);
    // Updating a movie as if it were an archive must fail with exit 1.
    auto bad = RunTool("zip " + Quoted(a) + " " + Quoted(b));  // a movie is no archive to update
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.out.find("Invalid zip archive"), std::string::npos) << bad.out;
}

// Pieces, a program folder and a movie, as a user of qbtool has them.
struct PackageInputs {
    test::TempDir tmp;
    // Members are initialised in declaration order, so tmp exists before pieces and app are built
    // from its path. Both paths end in '/' because Package passes them straight on.
    std::string pieces = tmp.Path() + "pieces/", app = tmp.Path() + "app/", movie;
    PackageInputs() {
        for (const auto& d : {pieces, app, tmp.Path() + "media/"}) mkdir(d.c_str(), 0777);
        for (const char* p : {"setup.pak", "install.pak", "Uninstall.pak", "Saver.pak", "language.dat"})
            tmp.Write(std::string("pieces/") + p, std::string("piece ") + p);
        for (const char* p : {"blank.swf", "QbMpegDll.dll"}) tmp.Write(std::string("app/") + p, std::string(p));
        movie = tmp.Write("media/m.swf", SoundMovie());
    }
    // Extra options in more go last on the command line.
    std::string Package(const std::string& settings, const std::string& out, const std::string& more = "") const {
        return "package " + Quoted(settings) + " --name Cats --pieces " + Quoted(pieces) + " -o " + Quoted(out) +
               " " + more;
    }
};

TEST(Qbtool, PackageBuildsASetupFileFromPieces) {
    PackageInputs in;
    std::string settings = in.tmp.Write("s.qbk", "[Movies]\r\n" + in.movie + "=\r\n");
    std::string out = in.tmp.File("setup.exe");
    auto r = RunTool(in.Package(settings, out, "--app " + Quoted(in.app)));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // Progress prints one line per piece, ending in "] " and the piece's path.
    EXPECT_NE(r.out.find("] " + in.pieces + "setup.pak\n"), std::string::npos) << r.out;  // progress, a line each
    auto setup = test::ReadBytes(out);
    ASSERT_GT(setup.size(), 40u);
    // The 8-byte "QBKSETUP" mark sits 40 bytes from the end. The file begins with setup.pak's
    // contents, and "piece setup.pak" is exactly 15 bytes.
    EXPECT_EQ(std::string(setup.end() - 40, setup.end() - 32), "QBKSETUP");
    EXPECT_EQ(std::string(setup.begin(), setup.begin() + 15), "piece setup.pak");
    // The settings file alone, without name, pieces or output, exits 1.
    EXPECT_EQ(RunTool("package " + Quoted(settings)).exitCode, 1);
}

// Settings the editor wrote name their files by drive letter: built here only
// with the drive mapped, and every file left out is named with the reason.
TEST(Qbtool, PackageOfEditorSettingsMapsDrivesAndNamesWhatItLeavesOut) {
    PackageInputs in;
    std::string settings = in.tmp.Write("s.dat", std::string("[Movies]\r\nC:\\media\\m.swf=\r\nC:\\media\\gone.swf=\r\n"));
    std::string out = in.tmp.File("setup.exe");
    const std::string app = "--app " + Quoted(in.app);

    // Without a drive mapping no listed movie is found, so the build fails and no setup file is
    // written.
    auto unmapped = RunTool(in.Package(settings, out, app));
    EXPECT_EQ(unmapped.exitCode, 1);
    EXPECT_NE(unmapped.out.find("left out C:\\media\\m.swf: not found (a Windows path"), std::string::npos)
        << unmapped.out;
    EXPECT_NE(unmapped.out.find("None of the listed movies"), std::string::npos) << unmapped.out;
    EXPECT_FALSE(fs::FileExists(out));

    auto mapped = RunTool(in.Package(settings, out, app + " --drive c:=" + Quoted(in.tmp.Path())));
    EXPECT_EQ(mapped.exitCode, 0) << mapped.out;
    EXPECT_NE(mapped.out.find("left out C:\\media\\gone.swf (" + in.tmp.Path() + "media/gone.swf): not found\n"), std::string::npos) << mapped.out;
    EXPECT_NE(test::ReadText(out).find("m.swf"), std::string::npos);
}

TEST(Qbtool, PackageRefusesAnOutputItCannotWriteAndTouchesNothing) {
    PackageInputs in;
    std::string settings = in.tmp.Write("s.qbk", "[Movies]\r\n" + in.movie + "=\r\n");
    mkdir(in.tmp.File("folder.exe").c_str(), 0777);
    in.tmp.Write("folder.exe/mine.txt", std::string("keep me"));
    in.tmp.Write("notes.txt", std::string("notes"));
    // These are three outputs that cannot be written: an existing folder, a folder that does not
    // exist, and a path below an ordinary file. Each must fail with "cannot write", give its
    // reason, and leave the folder, the file and the missing path as they were.
    const std::pair<std::string, std::string> cases[] = {
        {in.tmp.File("folder.exe"), "it is a folder"},
        {in.tmp.File("missing/setup.exe"), "does not exist"},
        {in.tmp.File("notes.txt/setup.exe"), "is not a folder"},
    };
    for (const auto& [out, reason] : cases) {
        auto r = RunTool(in.Package(settings, out, "--app " + Quoted(in.app)));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.out.find("cannot write " + out + ": "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(reason), std::string::npos) << r.out;
    }
    EXPECT_EQ(test::ReadText(in.tmp.File("folder.exe/mine.txt")), "keep me");
    EXPECT_EQ(test::ReadText(in.tmp.File("notes.txt")), "notes");
    EXPECT_FALSE(fs::FileExists(in.tmp.File("missing")));
}

// Without --app, blank.swf and the decoder come from the Windows build of the
// checkout qbtool was built in (build/win/dist beside build/native).
TEST(Qbtool, PackageTakesTheProgramFilesFromTheWindowsBuild) {
    PackageInputs in;
    std::string settings = in.tmp.Write("s.qbk", "[Movies]\r\n" + in.movie + "=\r\n");
    const std::string root = in.tmp.Path() + "checkout/";
    // qbtool is copied into build/native/tools of a checkout-shaped folder so that build/win/dist
    // is found beside it. The copy is then made executable.
    for (const char* d : {"", "build", "build/native", "build/native/tools", "build/win", "build/win/dist"})
        mkdir((root + d).c_str(), 0777);
    const std::string tool = root + "build/native/tools/qbtool";
    ASSERT_TRUE(fs::CopyFileTo(QBTOOL_PATH, tool));
    chmod(tool.c_str(), 0755);
    // This runs the copied binary instead of QBTOOL_PATH, with no --app.
    const auto run = [&] {
        Outcome o{-1, {}};
        const std::string cmd = Quoted(tool) + " " + in.Package(settings, in.tmp.File("setup.exe")) + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) o.out.append(buf, n);
        const int status = pclose(p);
        o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return o;
    };
    auto none = run();
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.out.find("has no blank.swf and QbMpegDll.dll"), std::string::npos) << none.out;

    // With both files placed in build/win/dist, the same command succeeds and says where they came
    // from.
    for (const char* p : {"blank.swf", "QbMpegDll.dll"}) in.tmp.Write(std::string("checkout/build/win/dist/") + p, std::string(p));
    auto found = run();
    EXPECT_EQ(found.exitCode, 0) << found.out;
    EXPECT_NE(found.out.find("from the Windows build"), std::string::npos) << found.out;
}

TEST(Qbtool, TracePrintsEachFramesLinesAndBreaksThemAtCarriageReturns) {
    test::TempDir tmp;
    test::SwfWriter w({.Version = 7});
    // The carriage return inside the traced string splits it into two output lines. --frames 1
    // runs only the first frame's action.
    w.DoAction(test::Assemble("push \"a\rb\"\ntrace")).ShowFrame();
    w.DoAction(test::Assemble("push \"c\"\ntrace")).ShowFrame().End();
    const std::string swf = Quoted(tmp.Write("t.swf", w.Movie()));
    EXPECT_EQ(RunTool("trace " + swf + " --frames 1").out, "a\nb\n");
    EXPECT_EQ(RunTool("trace " + swf + " --frames 2").out, "a\nb\nc\n");
}

TEST(Qbtool, TracePlaysRecordedInputAfterEachFrame) {
    // Each frame traces its number; a Mouse listener traces "down" and
    // Key.getCode() on a key.
    test::SwfWriter w({.Version = 7});
    w.DoAction(test::Assemble(R"(
        push "l"
        push 0, "Object"
        newObject
        setVariable
        push "l"
        getVariable
        push "onMouseDown"
        function ()
          push "down"
          trace
        end
        setMember
        push "l"
        getVariable
        push "onKeyDown"
        function ()
          push 0, "Key"
          getVariable
          push "getCode"
          callMethod
          trace
        end
        setMember
        push "l"
        getVariable
        push 1, "Mouse"
        getVariable
        push "addListener"
        callMethod
        pop
        push "l"
        getVariable
        push 1, "Key"
        getVariable
        push "addListener"
        callMethod
        pop
        push "frame 1"
        trace
    )"));
    w.ShowFrame();
    w.DoAction(test::Assemble("push \"frame 2\"\ntrace"));
    w.ShowFrame();
    w.DoAction(test::Assemble("push \"frame 3\"\ntrace\nstop"));
    w.ShowFrame();
    w.End();
    test::TempDir tmp;
    const std::string swf = Quoted(tmp.Write("m.swf", w.Movie()));
    const std::string input = Quoted(tmp.Write("input.json", std::string(R"([
        {"type": "MouseDown", "pos": [10.0, 10.0], "btn": "Left"},
        {"type": "Wait"},
        {"type": "KeyDown", "key": {"Char": "a"}}, {"type": "TextInput", "codepoint": "a"},
        {"type": "KeyDown", "key": "Escape"}
    ])")));
    // Events before the Wait are delivered after frame 1, and the rest after frame 2. So the
    // output reads: frame 1, down, frame 2, the two key codes, frame 3. The TextInput event adds
    // no line of its own.
    auto r = RunTool("trace " + swf + " --frames 3 --input " + input);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "frame 1\ndown\nframe 2\n65\n27\nframe 3\n");

    // A MouseDown without "pos" is rejected with exit 1, and the message names the missing field.
    const std::string bad = Quoted(tmp.Write("bad.json", std::string(R"([{"type": "MouseDown"}])")));
    auto b = RunTool("trace " + swf + " --frames 3 --input " + bad);
    EXPECT_EQ(b.exitCode, 1);
    EXPECT_NE(b.out.find("pos"), std::string::npos) << b.out;
}

TEST(Qbtool, UsageErrors) {
    // No command and an unknown command are usage errors with exit 2, while --help exits 0 and
    // lists the settings command.
    EXPECT_EQ(RunTool("").exitCode, 2);
    EXPECT_EQ(RunTool("frobnicate x").exitCode, 2);
    auto help = RunTool("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("settings FILE"), std::string::npos);
}

}  // namespace
}  // namespace qb
