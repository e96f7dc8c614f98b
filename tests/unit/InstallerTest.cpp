// Whole setup files assembled from the pieces as the builder lays them out,
// installed into temporary folders, and removed again.
#include "app/Errors.h"
#include "app/ProfileFile.h"
#include "app/SaverSettings.h"
#include "builder/PackageLayout.h"
#include "builder/ZipWriter.h"
#include "installer/EntryName.h"
#include "installer/InstallLog.h"
#include "installer/InstallPlan.h"
#include "installer/Installer.h"
#include "installer/LocalFiles.h"
#include "installer/Uninstaller.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/unit/PackageFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace qb::setup {
namespace {

using Bytes = std::vector<uint8_t>;
using test::TempDir;

// Copies the string's chars into bytes one for one, with no terminator.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The editor's side: a screensaver with two movies and a sound, the support
// files, and one listed movie that is missing when the package is built.
struct Package {
    TempDir work;
    std::string path;
    std::map<std::string, Bytes> content;  // entry name -> bytes
    std::vector<std::string> movies, sounds;
    // Counts assembled files, so each gets its own name: setup0.exe, setup1.exe and so on.
    int assembled = 0;

    // Writes the files into work and records each written one's bytes in content. It then saves
    // the settings, writes install.ini with a kind code for every name and zips the lot. Last it
    // assembles the first setup file into path.
    Package() {
        // Stores the bytes under the entry name and returns the path it wrote to.
        const auto add = [&](const std::string& name, const Bytes& bytes) {
            content[name] = bytes;
            return work.Write(name, bytes);
        };
        // The order matters: files[1] is the Quenbrook.dat path that SaveSettings fills below.
        // Flash.ocx is never written.
        std::vector<std::string> files = {
            add("Night Sky.scr", B("MZ the screensaver")),
            work.File("Quenbrook.dat"),
            add("QbMpegDll.dll", B("MZ decoder")),
            add("blank.swf", B("FWS blank")),
            add("Uninstall.exe", B("MZ uninstaller")),
            work.File("Flash.ocx"),  // never there: the engine is inside the program
            add("language.dat", B("[options]\r\n")),
        };
        // stars.swf is 70000 bytes, far larger than the other entries; gone.swf is listed but
        // never written.
        movies = {add("stars.swf", Bytes(70000, 's')), add("moon.swf", B("FWS moon")),
                  work.File("gone.swf")};
        sounds = {add("tide.mp3", B("ID3 tide"))};
        SaverSettings s;
        s.Movies = movies;
        s.Sounds = sounds;
        s.Options.Quality = 1;
        // The settings list all three movies by their work paths; content keeps the bytes exactly
        // as saved.
        SaveSettings(files[1], s);
        content["Quenbrook.dat"] = test::ReadBytes(files[1]);

        auto ini = ProfileFile::FromText("", work.File("install.ini"));
        ini.WriteString("Settings", "SaverName", "Night Sky");
        // Codes as PlanInstall reads them: 0 to the folder itself, 1 to Movies, 2 to Sounds, 3 for
        // the saver and language file, 4 left out. Blank.swf and Language.dat differ in case from
        // the files written.
        const std::pair<const char*, const char*> keys[] = {
            {"Night Sky.scr", "3"}, {"Quenbrook.dat", "0"}, {"QbMpegDll.dll", "0"}, {"Uninstall.exe", "0"},
            {"Flash.ocx", "4"},     {"Blank.swf", "0"},     {"Language.dat", "3"},  {"stars.swf", "1"},
            {"moon.swf", "1"},      {"gone.swf", "1"},      {"tide.mp3", "2"}};
        for (auto [k, v] : keys) ini.WriteString("Files", k, v);
        ini.Save();

        TZipWriter z;
        z.ZipName = work.File("Install.dat");
        z.PackLevel = 8;
        z.FilesList = files;
        z.FilesList.insert(z.FilesList.end(), movies.begin(), movies.end());
        z.FilesList.insert(z.FilesList.end(), sounds.begin(), sounds.end());
        z.Zip();

        // Nine of the listed files exist, matching the nine progress steps and log entries the
        // install test expects.
        path = Assemble(test::ReadBytes(work.File("install.ini")), test::ReadBytes(z.ZipName));
    }

    // Joins the stub, an empty piece, the ini, the archive and the language file, then appends the
    // trailer. Pieces 1 to 4 get {offset, size}; the stub, 13 bytes, has no entry. So Pieces[0] is
    // {13, 0}, Pieces[1] is {13, ini size} and Pieces[2] starts at 13 plus the ini size.
    std::string Assemble(const Bytes& ini, const Bytes& archive) {
        const Bytes pieces[] = {B("MZ setup stub"), {}, ini, archive, content["language.dat"]};
        Bytes whole;
        package::Trailer t;
        for (size_t i = 0; i < 5; ++i) {
            if (i > 0) t.Pieces[i - 1] = {static_cast<uint32_t>(whole.size()), static_cast<uint32_t>(pieces[i].size())};
            whole.insert(whole.end(), pieces[i].begin(), pieces[i].end());
        }
        const auto trailer = package::EncodeTrailer(t);
        whole.insert(whole.end(), trailer.begin(), trailer.end());
        return work.Write("setup" + std::to_string(assembled++) + ".exe", whole);
    }
};

std::string Sep() { return std::string(1, PathSeparator()); }
// A relative path written with "/" in the platform's own separators.
std::string P(std::string path) {
    // Turns each '/' into the platform separator so expected paths match what the installer
    // writes.
    for (char& c : path)
        if (c == '/') c = PathSeparator();
    return path;
}

TEST(Installer, PlacesEachFileByItsKindAndUninstallsCleanly) {
    Package pkg;
    TempDir target;
    // Neither "Savers" nor "Night Sky" exists yet, so the installer has to create both.
    const std::string dest = target.File("Savers") + Sep() + "Night Sky";
    SetupPackage setup(pkg.path);
    EXPECT_EQ(setup.SaverName(), "Night Sky");
    EXPECT_EQ(setup.LanguageFile(), pkg.content["language.dat"]);
    std::vector<size_t> steps;
    // Called once per file with the running count and the total of nine.
    const InstallLog log = InstallPackage(setup, dest, [&](size_t done, size_t total) {
        steps.push_back(done);
        EXPECT_EQ(total, 9u);
    });
    EXPECT_EQ(steps.size(), 9u);

    const std::string d = dest + Sep();
    // The installed relative path of each entry: language.dat becomes Language.ini, and movies and
    // sounds go into their subfolders.
    const std::pair<std::string, std::string> placed[] = {
        {"Night Sky.scr", "Night Sky.scr"}, {"QbMpegDll.dll", "QbMpegDll.dll"}, {"blank.swf", "blank.swf"},
        {"Uninstall.exe", "Uninstall.exe"}, {"language.dat", "Language.ini"},   {"stars.swf", "Movies/stars.swf"},
        {"moon.swf", "Movies/moon.swf"},    {"tide.mp3", "Sounds/tide.mp3"}};
    for (const auto& [entry, where] : placed) EXPECT_EQ(test::ReadBytes(d + P(where)), pkg.content[entry]) << where;
    EXPECT_FALSE(fs::FileExists(d + "Flash.ocx"));
    EXPECT_FALSE(fs::FileExists(d + "language.dat"));
    EXPECT_EQ(log.SaverPath, d + "Night Sky.scr");
    // The key is "Quenbrook-" followed by the saver name from install.ini.
    EXPECT_EQ(log.UninstallKey, "Quenbrook-Night Sky");

    // The settings name the installed copies only; options are untouched.
    const SaverSettings s = ReadSettings(d + "Quenbrook.dat", SettingsReader::FullScreen);
    // gone.swf, absent from the archive, is dropped; the others point into the installed Movies
    // folder.
    EXPECT_EQ(s.Movies, (std::vector<std::string>{d + P("Movies/stars.swf"), d + P("Movies/moon.swf")}));
    EXPECT_EQ(s.Sounds, (std::vector<std::string>{d + P("Sounds/tide.mp3")}));
    EXPECT_EQ(s.Options.Quality, 1);

    // The record read back is the record written.
    InstallLog again = ReadInstallLog(d + kInstallLogName);
    EXPECT_EQ(again.Files, log.Files);
    EXPECT_EQ(again.Directories, log.Directories);
    EXPECT_EQ(again.SaverPath, log.SaverPath);
    EXPECT_EQ(log.Files.size(), 9u);
    EXPECT_EQ(log.Directories.size(), 4u);  // Savers, Night Sky, Movies, Sounds

    // What cannot be removed stays on record for another attempt.
    InstallLog stuck = again;
    ASSERT_TRUE(fs::MakeDirectory(d + "Extras"));
    stuck.Files.push_back(d + "Extras");  // a folder where a file was expected: never deleted
    WriteInstallLog(d + kInstallLogName, stuck);
    // Returns what could not be removed and rewrites the record with only those entries.
    EXPECT_EQ(RemoveInstalledFiles(stuck, d + kInstallLogName), std::vector<std::string>{d + "Extras"});
    EXPECT_EQ(ReadInstallLog(d + kInstallLogName).Files, std::vector<std::string>{d + "Extras"});
    EXPECT_FALSE(fs::FileExists(d + "Night Sky.scr"));
    fs::DeleteTree(d + "Extras");
    // Reinstalls over the partly removed folder with no progress callback, giving a fresh record.
    InstallPackage(setup, dest, {});  // and once more, for the checks below
    again = ReadInstallLog(d + kInstallLogName);

    // A file of the user's in the folder survives and keeps its folder.
    const std::string mine = d + P("Movies/mine.swf");
    ASSERT_TRUE(WriteWholeFile(mine, B("user's")));
    // The user's file is not on record, so removal reports no failure and leaves Movies and the
    // folders above it.
    EXPECT_TRUE(RemoveInstalledFiles(again, d + kInstallLogName).empty());
    EXPECT_TRUE(fs::FileExists(mine));
    EXPECT_FALSE(fs::FileExists(d + "Night Sky.scr"));
    EXPECT_FALSE(fs::FileExists(d + "Sounds"));
    EXPECT_FALSE(fs::FileExists(d + kInstallLogName));
    fs::DeleteTree(mine);
    // With the user's file gone, a second pass removes the rest, up to and including Savers.
    RemoveInstalledFiles(again, d + kInstallLogName);
    EXPECT_FALSE(fs::FileExists(target.File("Savers")));
}

// The sound is the last entry: everything else is placed before its data fails.
std::string LateDamaged(Package& pkg) {
    Bytes archive = test::ReadBytes(pkg.work.File("Install.dat"));
    const Bytes tide = B("ID3 tide");
    auto at = std::search(archive.begin(), archive.end(), tide.begin(), tide.end());
    EXPECT_NE(at, archive.end());
    archive[static_cast<size_t>(at - archive.begin()) + 5] ^= 1;
    return pkg.Assemble(test::ReadBytes(pkg.work.File("install.ini")), archive);
}

TEST(Installer, ADamagedPackageLeavesNothingBehind) {
    Package pkg;
    const Bytes good = test::ReadBytes(pkg.path);
    const Bytes ini = test::ReadBytes(pkg.work.File("install.ini"));
    const Bytes archive = test::ReadBytes(pkg.work.File("Install.dat"));
    std::string noSaverIni(ini.begin(), ini.end());
    // install.ini names a screensaver the archive does not carry.
    noSaverIni.replace(noSaverIni.find("SaverName=Night Sky"), 19, "SaverName=Dark  Sky");
    noSaverIni.replace(noSaverIni.find("Night Sky.scr=3"), 15, "Night Sky.scr=0");

    Bytes badMagic = good;
    // This byte lies in the trailer magic; the one 16 bytes later lies in an offset field.
    badMagic.at(good.size() - 40) = 'X';
    Bytes badOffset = good;
    badOffset.at(good.size() - 40 + 16) += 1;

    const std::pair<const char*, std::string> cases[] = {
        {"trailer magic", pkg.work.Write("a.exe", badMagic)},
        {"trailer offsets", pkg.work.Write("b.exe", badOffset)},
        {"cut short", pkg.work.Write("c.exe", Bytes(good.begin(), good.end() - 100))},
        {"data damaged late", LateDamaged(pkg)},
        {"no screensaver", pkg.Assemble(B(noSaverIni), archive)},
        {"no name", pkg.Assemble(B("[Files]\r\nmoon.swf=1\r\n"), archive)},
    };
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        TempDir target;
        // dest is two levels below the temporary folder; "deep" must be gone afterwards, including
        // folders made before the failure.
        const std::string dest = target.File("deep") + Sep() + "Saver";
        try {
            SetupPackage setup(path);
            InstallPackage(setup, dest, {});
            ADD_FAILURE() << "installed";
        } catch (const Exception& e) {
            // Every damaged case reports through an Exception whose message contains "damaged".
            EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::FileExists(target.File("deep")));
    }
}

TEST(Installer, ReinstallingKeepsTheEarlierInstallationUntilTheNewOneIsComplete) {
    Package pkg;
    const std::string good = pkg.path;
    TempDir target;
    const std::string dest = target.File("Saver");
    const std::string d = dest + Sep();
    {
        SetupPackage setup(good);
        InstallLog log = InstallPackage(setup, dest, {});
        // Pretend the earlier package also carried a movie the new one lacks.
        log.Files.push_back(d + P("Movies/old.swf"));
        ASSERT_TRUE(WriteWholeFile(log.Files.back(), B("old")));
        WriteInstallLog(d + kInstallLogName, log);
    }
    // Files of the user's that merely look like our working names are theirs.
    ASSERT_TRUE(WriteWholeFile(d + "Night Sky.scr.old", B("mine")));
    ASSERT_TRUE(WriteWholeFile(d + "Night Sky.scr.part", B("mine too")));
    const auto before = test::FolderSnapshot(dest);

    SetupPackage damaged(LateDamaged(pkg));
    // The failed install restores every file, including the user's and the old record.
    EXPECT_THROW(InstallPackage(damaged, dest, {}), Exception);
    EXPECT_EQ(test::FolderSnapshot(dest), before);
    EXPECT_EQ(test::ReadBytes(d + "Night Sky.scr"), pkg.content["Night Sky.scr"]);

    SetupPackage again(good);
    const InstallLog log = InstallPackage(again, dest, {});
    // Ten entries: the nine installed files plus the earlier record's old.swf.
    EXPECT_EQ(log.Files.size(), 10u);  // the new installation's files and the earlier one's extra movie
    EXPECT_EQ(test::ReadBytes(d + "Night Sky.scr.old"), B("mine"));
    EXPECT_EQ(test::ReadBytes(d + "Night Sky.scr.part"), B("mine too"));
    // Removes the user's files so that uninstalling can empty and delete dest.
    fs::RemoveFile(d + "Night Sky.scr.old");
    fs::RemoveFile(d + "Night Sky.scr.part");
    EXPECT_TRUE(RemoveInstalledFiles(ReadInstallLog(d + kInstallLogName), d + kInstallLogName).empty());
    EXPECT_FALSE(fs::FileExists(dest));
}

TEST(InstallPlan, KindsDecideTheFolder) {
    // Keys are lowercase because kindOf folds each name before looking it up.
    const std::map<std::string, char> kinds = {{"a.scr", '3'},       {"b.scr", '3'},     {"language.dat", '3'},
                                               {"quenbrook.dat", '0'}, {"m.swf", '1'},     {"s.mp3", '2'},
                                               {"flash.ocx", '4'},     {"odd.bin", '7'},   {"uninstall.ini", '0'},
                                               {"language.ini", '0'}};
    const auto kindOf = [&](const std::string& n) -> std::optional<char> {
        auto it = kinds.find(Folded(n));
        if (it == kinds.end()) return std::nullopt;
        return it->second;
    };
    // Expected: unknown names, kinds 4 and 7, uninstall.ini, and Language.ini left out once
    // Language.dat takes that name. The rest keep their input order.
    const auto plan = PlanInstall({"a.scr", "Quenbrook.dat", "Language.dat", "Language.ini", "m.swf", "s.mp3",
                                   "Flash.ocx", "odd.bin", "unlisted.txt", "uninstall.ini", "b.scr"},
                                  kindOf);
    std::vector<std::string> where;
    for (const auto& f : plan.Files) where.push_back(f.Folder + "|" + f.FileName);
    // The language file takes the name the program reads; a second file of
    // that name, the control, unknown kinds and names and the record's own name stay out.
    EXPECT_EQ(where, (std::vector<std::string>{"|a.scr", "|Quenbrook.dat", "|Language.ini", "Movies|m.swf",
                                               "Sounds|s.mp3", "|b.scr"}));
    // Saver is the index of the first kind-3 .scr and Settings the index of Quenbrook.dat within
    // plan.Files.
    EXPECT_EQ(plan.Saver, 0u);
    EXPECT_EQ(plan.Settings, 1u);

    // A plan with no screensaver and no settings file is refused.
    EXPECT_THROW(PlanInstall({"m.swf"}, kindOf), Exception);

    // A movie named like one of the builder's own files: the entry is that
    // file, whatever code the movie left in install.ini.
    const std::tuple<const char*, std::optional<char>, std::optional<char>> entryKinds[] = {
        {"Blank.SWF", '1', '0'},      {"quenbrook.dat", '2', '0'}, {"Uninstall.exe", '1', '0'},
        {"Night Sky.SCR", '1', '3'},  {"language.dat", '1', '3'},  {"QbMpegDll.dll", std::nullopt, '0'},
        {"other.scr", '1', '1'},      {"m.swf", std::nullopt, std::nullopt}};
    for (const auto& [name, ini, kind] : entryKinds) EXPECT_EQ(EntryKind(name, "Night Sky", ini), kind) << name;
    // An entry name climbing out of the folder with ".." makes the whole plan fail.
    EXPECT_THROW(PlanInstall({"a.scr", "..\\x.swf"}, kindOf), Exception);
}

TEST(Uninstaller, TouchesNothingOutsideTheInstallationFolder) {
    TempDir root;
    const std::string dir = root.File("saver") + Sep();
    ASSERT_TRUE(fs::MakeDirectory(root.File("saver")));
    const std::string inside = root.Write("saver/a.swf", B("a"));
    const std::string outside = root.Write("other.txt", B("keep"));
    const std::string sneaky = dir + "../other.txt";
    InstallLog log;
    log.Directory = dir;
    // Besides one real file, the record lists a file outside, a ".." path back to it and a folder
    // whose name merely starts like "saver".
    log.Files = {inside, outside, sneaky, root.File("saverx/b.swf")};
    log.Directories = {root.File("elsewhere"), root.File("saver")};
    ASSERT_TRUE(fs::MakeDirectory(root.File("elsewhere")));
    const std::string logPath = dir + kInstallLogName;
    WriteInstallLog(logPath, log);
    // Entries outside the folder are skipped without being reported, so the result is empty.
    EXPECT_TRUE(RemoveInstalledFiles(ReadInstallLog(logPath), logPath).empty());
    EXPECT_FALSE(fs::FileExists(inside));
    EXPECT_TRUE(fs::FileExists(outside));
    EXPECT_TRUE(fs::FileExists(root.File("elsewhere")));
    EXPECT_FALSE(fs::FileExists(root.File("saver")));

    // Only paths strictly below C:\S count; case and separator don't matter. "." or ".." segments,
    // the folder itself, a longer name like Sx and another drive are rejected.
    const std::pair<const char*, bool> cases[] = {
        {"C:\\S\\a.swf", true},       {"c:\\s\\Movies\\a.swf", true}, {"C:\\S\\..\\a", false},
        {"C:\\S\\", false},           {"C:\\Sx\\a", false},          {"C:\\S\\.\\a", false},
        {"C:/S/Movies/a.swf", true},  {"D:\\S\\a", false},
    };
    for (const auto& [path, ok] : cases) EXPECT_EQ(IsInside(path, "C:\\S"), ok) << path;
}

}  // namespace
}  // namespace qb::setup
