/*
 * Checks that PackageBuilder writes a setup file of five pieces located by a trailer at its end,
 * and fills the install archive and install.ini in the source work folder. It also checks that
 * left-out files are reported, and that a failed build leaves the output folder as it was.
 * PackageFixture supplies the pieces, the movies and a temp folder. Each test builds, then reads
 * the result back through ArchiveNames, ProfileFile and DecodeTrailer. ZipForMail is tested both
 * called directly and run on a cancellable BackgroundWork thread, and the trailer's encode and
 * decode pair is tested on its own.
 */
#include "builder/PackageBuilder.h"
#include "builder/PackageMail.h"

#include "app/Errors.h"
#include "app/ProfileFile.h"
#include "builder/PackageLayout.h"
#include "builder/ZipDirectory.h"
#include "builder/ZipWriter.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/PackageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <functional>
#include <random>

namespace qb {
namespace {

using test::TempDir;
using test::PackageFixture;

// Returns entry names in the order the zip directory stores them, so tests compare order as well
// as membership.
std::vector<std::string> ArchiveNames(const std::string& path) {
    File f = File::Open(path, File::Mode::Read);
    std::vector<std::string> names;
    for (const auto& e : zip::ReadDirectory(f).Entries) names.push_back(e.Name);
    return names;
}

TEST(PackageBuilder, BuildsTheFivePiecesWithATrailerThatLocatesThem) {
    PackageFixture fx({"cat.swf"});
    PackageBuilder b(fx.src, "NewSaver", fx.Output());
    EXPECT_EQ(b.ProgressMax(), 10);  // one movie, no sounds: eight files and two copies
    int steps = 0;
    b.OnStep = [&] { ++steps; };
    b.Build();
    EXPECT_EQ(steps, 10);

    // The trailer is the last kTrailerSize bytes, and DecodeTrailer also takes the whole size so
    // it can check the spans against the file.
    const auto setup = test::ReadBytes(fx.Output());
    ASSERT_GT(setup.size(), package::kTrailerSize);
    std::array<uint8_t, package::kTrailerSize> tail;
    std::copy(setup.end() - package::kTrailerSize, setup.end(), tail.begin());
    const auto t = package::DecodeTrailer(tail, setup.size());
    ASSERT_TRUE(t.has_value());
    // Cuts a piece out of the setup bytes by its span; the fixture's piece files hold
    // "piece:<name>", which is what the first three pieces are compared to.
    const auto piece = [&](package::Piece p) {
        auto s = t->Of(p);
        return std::string(setup.begin() + s.Offset, setup.begin() + s.Offset + s.Length);
    };
    EXPECT_EQ(piece(package::kStub), "piece:setup.pak");
    EXPECT_EQ(piece(package::kInstallPak), "piece:install.pak");
    EXPECT_EQ(piece(package::kLanguage), "piece:language.dat");
    EXPECT_EQ(piece(package::kInstallIni), test::ReadText(fx.src.WorkDir + "install.ini"));
    EXPECT_EQ(piece(package::kArchive), test::ReadText(fx.src.WorkDir + "Install.dat"));

    const std::vector<std::string> names = {"NewSaver.scr", "Quenbrook.dat", "QbMpegDll.dll", "blank.swf",
                                            "Uninstall.exe", "Flash.ocx", "language.dat", "cat.swf"};
    EXPECT_EQ(ArchiveNames(fx.src.WorkDir + "Install.dat"), names);
    // The saver in the archive is Saver.pak's content under the chosen name.
    EXPECT_EQ(test::ReadText(fx.src.WorkDir + "NewSaver.scr"), "piece:Saver.pak");

    const ProfileFile ini(fx.src.WorkDir + "install.ini");
    EXPECT_EQ(ini.ReadString("Settings", "SaverName", ""), "NewSaver");
    // install.ini keys differ from the archive names in case (Blank.swf) and in order
    // (Uninstall.exe before the blank movie).
    const std::vector<std::string> keys = {"NewSaver.scr", "Quenbrook.dat", "QbMpegDll.dll", "Uninstall.exe",
                                           "Flash.ocx",    "Blank.swf",     "Language.dat",  "cat.swf"};
    EXPECT_EQ(ini.SectionKeys("Files"), keys);
    // Key i must read kinds[i], so Flash.ocx at index 4 reads "4" and cat.swf at index 7 reads
    // "1".
    const std::string kinds = "30004031";
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(ini.ReadString("Files", keys[i], ""), kinds.substr(i, 1));
}

TEST(PackageBuilder, EquallyNamedFilesYieldOneEntryAndTheLastKind) {
    // blank.swf, given as a movie, shares its name with a piece, and the second list adds sounds.
    PackageFixture fx({"blank.swf", "b.swf"}, {"b.mp3", "song.mid"});
    fs::DeleteTree(fx.src.PiecesDir + "Flash.ocx");  // a missing file is just left out
    PackageBuilder b(fx.src, "Saver", fx.Output());
    b.Build();
    const auto names = ArchiveNames(fx.src.WorkDir + "Install.dat");
    EXPECT_EQ(std::count(names.begin(), names.end(), "blank.swf"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Flash.ocx"), 0);
    // The movie's own content is absent, so the file kept under a shared name is the first one
    // added.
    EXPECT_EQ(test::ReadText(fx.src.WorkDir + "Install.dat").find("movie blank.swf"), std::string::npos);
    const ProfileFile ini(fx.src.WorkDir + "install.ini");
    // The kind still comes from the last file, giving the movie's "1". Flash.ocx keeps its "4" in
    // install.ini even though it is missing from the archive.
    EXPECT_EQ(ini.ReadString("Files", "Blank.swf", ""), "1");
    EXPECT_EQ(ini.ReadString("Files", "song.mid", ""), "2");
    EXPECT_EQ(ini.ReadString("Files", "Flash.ocx", ""), "4");
}

// Each way a build can fail, and what the user must then find: the message
// names what went wrong, and every file and folder that was there before
// (an earlier setup file above all) is as it was, with nothing added.
TEST(PackageBuilder, AFailedBuildLeavesWhatWasThereAsItWas) {
    // Each case prepares the out folder, builds into output, and expects every string in expected
    // to appear in the thrown message.
    struct Case {
        const char* what;
        std::string output;                 // below the fixture's "out" folder
        std::vector<std::string> expected;  // parts of the message
        std::function<void(PackageFixture&)> before;
        std::function<void(PackageFixture&, const std::string& output)> during;  // as the pieces begin
    };
    // Puts an earlier setup.exe in place, so a case can show that a failed build keeps it.
    const auto earlierSetup = [](PackageFixture& fx) { fx.tmp.Write("out" + fx.sep + "setup.exe", std::string("earlier")); };
    std::vector<Case> cases = {
        {"the output is a folder", "setup.exe", {"setup.exe", "it is a folder"},
         [](PackageFixture& fx) {
             // A folder standing at the output path, with a file inside that must survive.
             fs::MakeDirectory(fx.tmp.File("out") + fx.sep + "setup.exe");
             fx.tmp.Write("out" + fx.sep + "setup.exe" + fx.sep + "mine.txt", std::string("keep me"));
         },
         nullptr},
        {"the output's folder is missing", "gone/setup.exe", {"gone", "does not exist"}, nullptr, nullptr},
        {"the output's folder is a file", "notes.txt/setup.exe", {"notes.txt", "is not a folder"},
         [](PackageFixture& fx) { fx.tmp.Write("out" + fx.sep + "notes.txt", std::string("notes")); }, nullptr},
        {"a piece is missing", "setup.exe", {"install.pak"},
         [&](PackageFixture& fx) {
             earlierSetup(fx);
             fs::RemoveFile(fx.src.PiecesDir + "install.pak");
         },
         nullptr},
        {"the new file cannot take the old one's place", "setup.exe", {"setup.exe"}, earlierSetup,
         [](PackageFixture& fx, const std::string& output) {
             // Someone puts a folder in its way while the build runs.
             fs::RemoveFile(output);
             // The folder replaces the half-built output's target after the build started, so only
             // the final replacement step can fail.
             fs::MakeDirectory(output);
             fx.tmp.Write("out" + fx.sep + "setup.exe" + fx.sep + "mine.txt", std::string("keep me"));
         }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackageFixture fx({"cat.swf"});
        fs::MakeDirectory(fx.tmp.File("out"));
        std::string output = fx.tmp.File("out") + fx.sep + c.output;
        // Case paths are written with '/' and become the platform separator here.
        std::replace(output.begin(), output.end(), '/', fx.sep[0]);
        if (c.before) c.before(fx);
        // The expected end state is the out folder as it stands before the build.
        auto snapshot = test::FolderSnapshot(fx.tmp.File("out"));

        PackageBuilder b(fx.src, "Saver", output);
        b.OnFile = [&](const std::string& path) {
            // OnFile reports setup.pak as the pieces begin, which is the moment a case interferes.
            if (c.during && path == fx.src.PiecesDir + "setup.pak") {
                c.during(fx, output);
                snapshot = test::FolderSnapshot(fx.tmp.File("out"));
                // After interference, the expected state is the changed folder minus the builder's
                // own .tmp file, which the failure must remove.
                std::erase_if(snapshot, [](const auto& entry) { return entry.first.ends_with(".tmp"); });
            }
        };
        std::string message;
        try {
            b.Build();
        } catch (const Exception& e) {
            message = e.what();
        }
        for (const auto& part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message;
        // The folder, contents included, must match exactly: nothing added, nothing lost.
        EXPECT_EQ(test::FolderSnapshot(fx.tmp.File("out")), snapshot);
    }
}

#ifndef _WIN32
TEST(PackageBuilder, ADiskThatFillsUpLeavesTheEarlierSetupFile) {
    PackageFixture fx({"cat.swf"});
    // A fixed seed makes the random bytes repeatable; random data barely compresses, so the
    // archive must pass the 100000-byte limit.
    std::mt19937 random(7);
    std::string noise(300000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    fx.tmp.Write("media" + fx.sep + "cat.swf", noise);
    fx.tmp.Write("setup.exe", std::string("earlier"));
    std::string message;
    try {
        // Scoped inside try so the limit is gone before the checks read files.
        const test::FileSizeLimit full(100000);
        PackageBuilder(fx.src, "Saver", fx.Output()).Build();
    } catch (const Exception& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "Not enough room to write archive");
    // The earlier setup file survives untouched and no .tmp file is left in the temp folder.
    EXPECT_TRUE(test::ReadText(fx.Output()) == "earlier");
    for (const auto& e : std::filesystem::directory_iterator(fx.tmp.Path()))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}
#endif

TEST(PackageBuilder, FilesLeftOutAreToldWithTheirReason) {
    PackageFixture fx({"cat.swf", "dog.swf", "blank.swf", "owl.swf"});
    // dog.swf is removed, and owl.swf becomes a folder, so each is left out for a different
    // reason.
    fs::RemoveFile(fx.movies[1]);
    fs::RemoveFile(fx.movies[3]);
    fs::MakeDirectory(fx.movies[3]);  // a folder by a movie's name
    std::vector<std::string> told;
    PackageBuilder b(fx.src, "Saver", fx.Output());
    b.OnLeftOut = [&](const std::string& path, const std::string& reason) { told.push_back(path + ": " + reason); };
    b.RequireMovie = true;
    b.Build();
    // Reasons come in movie order, and blank.swf is refused because the piece named blank.swf went
    // in first.
    EXPECT_EQ(told, (std::vector<std::string>{fx.movies[1] + ": not found", fx.movies[3] + ": not a file",
                                              fx.movies[2] + ": another file named blank.swf is in the archive already"}));

    // With no movie left the package would play nothing: asked to, the
    // build fails and the setup file already there stays.
    for (const auto& m : {fx.movies[0], fx.movies[2]}) fs::RemoveFile(m);
    // With cat.swf and blank.swf removed too, no movie is left, and RequireMovie makes Build
    // throw.
    PackageBuilder empty(fx.src, "Saver", fx.Output());
    empty.RequireMovie = true;
    const auto before = test::ReadBytes(fx.Output());
    EXPECT_THROW(empty.Build(), Exception);
    EXPECT_EQ(test::ReadBytes(fx.Output()), before);
}

TEST(PackageMail, ZipsTheSetupFileBesideItOnce) {
    TempDir tmp;
    // The extension is replaced by .zip.
    EXPECT_EQ(MailArchivePath("C:\\Out\\NewSaver\\setup.exe"), "C:\\Out\\NewSaver\\setup.zip");
    // The dot in "v1.2" is a folder's, not an extension, so ".zip" is appended.
    EXPECT_EQ(MailArchivePath("C:\\v1.2\\setup"), "C:\\v1.2\\setup.zip");
    // A missing setup file gives an empty path and creates no zip.
    EXPECT_EQ(ZipForMail(tmp.File("setup.exe")), "");  // nothing built: nothing zipped
    EXPECT_FALSE(fs::FileExists(tmp.File("setup.zip")));

    const std::string setup = tmp.Write("setup.exe", std::string(5000, 'x'));
    EXPECT_EQ(ZipForMail(setup), tmp.File("setup.zip"));
    const auto first = test::ReadBytes(tmp.File("setup.zip"));
    EXPECT_EQ(ArchiveNames(tmp.File("setup.zip")), std::vector<std::string>{"setup.exe"});
    // Sent again: the entry is not older than the file, so the archive stays the same.
    EXPECT_EQ(ZipForMail(setup), tmp.File("setup.zip"));
    // A second call rewrites nothing, so the bytes match the first archive.
    EXPECT_EQ(test::ReadBytes(tmp.File("setup.zip")), first);
}

// Zip and Send works on a thread of its own; the window only watches it.
TEST(PackageMail, ZipsOnAThreadOfItsOwnReportingProgressAndGivingUpWhenAsked) {
    TempDir tmp;
    std::mt19937 random(3);
    std::string noise(600000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const std::string setup = tmp.Write("setup.exe", noise);
    const std::string earlier = tmp.File("setup.zip");
    // An earlier archive of another file, which a cancelled run must leave byte for byte.
    TZipWriter other;  // an archive from an earlier send, of another file
    other.ZipName = earlier;
    other.FilesList = {tmp.Write("notes.txt", std::string("notes"))};
    other.Zip();
    const auto before = test::ReadBytes(earlier);

    // Asked to give up before it has zipped anything: the earlier archive stays.
    std::promise<void> go;
    // The worker waits on this gate, so Cancel is surely recorded before ZipForMail starts.
    std::shared_future<void> gate = go.get_future().share();
    BackgroundWork work;
    ASSERT_TRUE(work.Start([&, gate](BackgroundWork::Control& c) {
        gate.wait();
        ZipForMail(setup, &c);
    }));
    // A second Start is refused while the first job runs.
    EXPECT_FALSE(work.Start([](BackgroundWork::Control&) {}));  // one at a time
    EXPECT_TRUE(work.Busy());
    EXPECT_FALSE(work.TakeOutcome().has_value());  // not ended yet
    // Cancel comes before the gate opens, so ZipForMail sees it before writing anything.
    work.Cancel();
    go.set_value();
    std::optional<BackgroundWork::Outcome> outcome;
    // TakeOutcome stays empty until the job ends, so this polls until it returns a value.
    ASSERT_TRUE(test::WaitFor([&] { return (outcome = work.TakeOutcome()).has_value(); }));
    EXPECT_TRUE(outcome->Cancelled);
    EXPECT_EQ(outcome->Error, "User Aborted Operation");
    EXPECT_EQ(test::ReadBytes(earlier), before);
    EXPECT_FALSE(work.Busy());

    // Left to finish: the progress reaches the whole file and the archive holds it.
    ASSERT_TRUE(work.Start([&](BackgroundWork::Control& c) { ZipForMail(setup, &c); }));
    ASSERT_TRUE(test::WaitFor([&] { return (outcome = work.TakeOutcome()).has_value(); }));
    EXPECT_FALSE(outcome->Cancelled);
    EXPECT_EQ(outcome->Error, "");
    // Total and Done both reach the setup file's size, 600000 bytes.
    EXPECT_EQ(work.Total(), noise.size());
    EXPECT_EQ(work.Done(), noise.size());
    // The earlier entry stays and setup.exe is added after it, so an existing archive is added to.
    EXPECT_EQ(ArchiveNames(earlier), (std::vector<std::string>{"notes.txt", "setup.exe"}));
    // Only setup.exe, notes.txt and setup.zip remain; no temporary file is left beside them.
    EXPECT_EQ(test::FolderSnapshot(tmp.Path()).size(), 3u);  // nothing left beside them
}

TEST(PackageLayout, TrailerMustDescribeTheWholeFile) {
    package::Trailer t;
    // These four spans end at byte 120, and decoding succeeds only against a 160-byte file.
    t.Pieces = {{{10, 5}, {15, 3}, {18, 100}, {118, 2}}};
    const auto bytes = package::EncodeTrailer(t);
    EXPECT_TRUE(package::DecodeTrailer(bytes, 160).has_value());
    // One byte more fails, so the total size must match exactly.
    EXPECT_FALSE(package::DecodeTrailer(bytes, 161).has_value());  // a byte more or less: not ours
    auto gap = t;
    // Starting the third span at 19 leaves byte 18 covered by no span.
    gap.Pieces[2].Offset = 19;
    EXPECT_FALSE(package::DecodeTrailer(package::EncodeTrailer(gap), 161).has_value());
    auto bad = bytes;
    // Changing the first encoded byte makes the trailer unrecognised.
    bad[0] = 'X';
    EXPECT_FALSE(package::DecodeTrailer(bad, 160).has_value());
}

}  // namespace
}  // namespace qb
