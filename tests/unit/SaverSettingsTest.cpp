/*
 * Checks the settings file reader and writer against files built in a temporary directory,
 * comparing either exact file bytes or the values read back. The tests cover: the per-reader
 * defaults that fill missing keys; the CRLF section layout; removal of duplicate paths; the
 * decimal colour format; tolerant parsing of hand-written numbers; that a save rewrites only its
 * own sections and keys; and that a read-only file is left untouched. Each test owns its TempDir
 * and depends on no other test.
 */
#include "app/SaverSettings.h"

#include "app/Errors.h"
#include "app/ProfileFile.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace qb {
namespace {

using test::ReadText;
using test::TempDir;

// All three readers, so the round-trip tests can confirm that a fully written file reads
// identically whichever reader opens it.
constexpr SettingsReader kReaders[] = {SettingsReader::Editor, SettingsReader::FullScreen,
                                       SettingsReader::Preview};

// Every option differs from every reader's default.
SaverSettings Sample() {
    SaverSettings s;
    s.Movies = {"C:\\Movies\\one.swf", "D:\\two.exe"};
    s.Sounds = {"C:\\Music\\a.mp3", "C:\\Music\\b.mid"};
    // Designated initialisers must follow SaverOptions' declaration order; all eleven options the
    // file stores are set, so no default can leak into a round trip.
    s.Options = {.MovieSize = 1, .Quality = 0, .Sequence = false, .BgColor = 0x123456,
                 .MouseMove = false, .MouseClick = false, .KeyPress = false, .ShowCursor = true,
                 .AutoPlay = false, .MovieBgSound = false, .RandomSound = true};
    return s;
}

// Compares field by field so a failure names the list or the options that differ.
void ExpectSame(const SaverSettings& got, const SaverSettings& want) {
    EXPECT_EQ(got.Movies, want.Movies);
    EXPECT_EQ(got.Sounds, want.Sounds);
    EXPECT_EQ(got.Options, want.Options);
}

TEST(SaverSettingsTest, EachReaderHasItsOwnDefaults) {
    struct Case {
        SettingsReader reader;
        bool autoPlay;
        uint32_t bgColor;
    };
    // Each reader's defaults equal a plain SaverOptions except AutoPlay and BgColor: only the
    // Editor autoplays and only Preview uses a black background.
    const Case cases[] = {{SettingsReader::Editor, true, 0xFFFFFF},
                          {SettingsReader::FullScreen, false, 0xFFFFFF},
                          {SettingsReader::Preview, false, 0x000000}};
    TempDir dir;
    // A file with a [Path] section and an empty [Options] section, showing that a keyless section
    // falls back to defaults just as a missing file does.
    const std::string noOptions = dir.Write("partial.dat", "[Path]\nAppPath=C:\\\n[Options]\n");
    for (const Case& c : cases) {
        SaverOptions want;
        want.AutoPlay = c.autoPlay;
        want.BgColor = c.bgColor;
        // Streaming the reader as an int labels which case failed.
        EXPECT_EQ(DefaultOptions(c.reader), want) << static_cast<int>(c.reader);
        // missing.dat is never written, so this loop covers a nonexistent file and a partial one
        // for every reader.
        for (const std::string& path : {dir.File("missing.dat"), noOptions}) {
            const SaverSettings s = ReadSettings(path, c.reader);
            EXPECT_EQ(s.Options, want) << path;
            EXPECT_TRUE(s.Movies.empty());
            EXPECT_TRUE(s.Sounds.empty());
        }
    }
}

TEST(SaverSettingsTest, WritesTheFileLayoutAndEveryReaderReadsItBack) {
    TempDir dir;
    const std::string path = dir.File("Quenbrook.dat");
    SaveSettings(path, Sample());
    // Sections come in Movies, Options, Sounds order with CRLF line ends, each path is a key with
    // an empty value, booleans are 0 or 1, and BgColor is decimal (0x123456 = 1193046).
    EXPECT_EQ(ReadText(path),
              "[Movies]\r\n"
              "C:\\Movies\\one.swf=\r\n"
              "D:\\two.exe=\r\n"
              "[Options]\r\n"
              "MovieSize=1\r\n"
              "Quality=0\r\n"
              "Sequence=0\r\n"
              "BgColor=1193046\r\n"
              "MouseMove=0\r\n"
              "MouseClick=0\r\n"
              "KeyPress=0\r\n"
              "ShowCursor=1\r\n"
              "AutoPlay=0\r\n"
              "MovieBgSound=0\r\n"
              "RandomSound=1\r\n"
              "[Sounds]\r\n"
              "C:\\Music\\a.mp3=\r\n"
              "C:\\Music\\b.mid=\r\n");
    // A project file copied over the settings file reads the same everywhere.
    for (SettingsReader reader : kReaders) ExpectSame(ReadSettings(path, reader), Sample());

    // Saving again over its own output changes nothing.
    SaveSettings(path, ReadSettings(path, SettingsReader::Editor));
    for (SettingsReader reader : kReaders) ExpectSame(ReadSettings(path, reader), Sample());
}

TEST(SaverSettingsTest, EmptyListsLeaveNoSectionButAllElevenOptions) {
    TempDir dir;
    // Old Movies and Sounds sections must disappear when the lists are empty, not linger with
    // stale entries.
    const std::string path = dir.Write("s.dat", "[Movies]\nC:\\old.swf=\n[Sounds]\nC:\\old.mp3=\n");
    SaverSettings empty;
    // Preview's AutoPlay and BgColor differ from the Editor's, so reading these values back
    // through every reader shows the stored keys win over each reader's defaults.
    empty.Options = DefaultOptions(SettingsReader::Preview);
    SaveSettings(path, empty);

    // ProfileFile exposes section and key order directly, so the check does not depend on exact
    // text.
    const ProfileFile file(path);
    EXPECT_EQ(file.SectionNames(), std::vector<std::string>{"Options"});
    EXPECT_EQ(file.SectionKeys("Options"),
              (std::vector<std::string>{"MovieSize", "Quality", "Sequence", "BgColor", "MouseMove",
                                        "MouseClick", "KeyPress", "ShowCursor", "AutoPlay",
                                        "MovieBgSound", "RandomSound"}));
    // With every key present the readers' defaults no longer matter.
    for (SettingsReader reader : kReaders) ExpectSame(ReadSettings(path, reader), empty);
}

TEST(SaverSettingsTest, APathListedTwiceIsStoredOnceAtItsFirstPlace) {
    TempDir dir;
    const std::string path = dir.File("s.dat");
    SaverSettings s;
    // Paths compare case-insensitively: c:\a.SWF and the repeated C:\A.swf collapse onto the first
    // entry, whose spelling is kept.
    s.Movies = {"C:\\A.swf", "D:\\b.swf", "c:\\a.SWF", "C:\\A.swf"};
    s.Sounds = {"E:\\x.mp3", "e:\\X.MP3"};
    SaveSettings(path, s);
    const SaverSettings back = ReadSettings(path, SettingsReader::Editor);
    EXPECT_EQ(back.Movies, (std::vector<std::string>{"C:\\A.swf", "D:\\b.swf"}));
    EXPECT_EQ(back.Sounds, std::vector<std::string>{"E:\\x.mp3"});
}

TEST(SaverSettingsTest, BackgroundColourIsStoredAsDecimalRgb) {
    TempDir dir;
    const std::string path = dir.File("s.dat");
    SaverSettings s;
    s.Options.BgColor = 0xFF0000;  // pure red, red in bits 16..23
    SaveSettings(path, s);
    // The CRLF on both sides anchors the match to a whole line.
    EXPECT_NE(ReadText(path).find("\r\nBgColor=16711680\r\n"), std::string::npos);
    // Preview's default background is black, so reading red back shows the stored value was used.
    EXPECT_EQ(ReadSettings(path, SettingsReader::Preview).Options.BgColor, 0xFF0000u);
}

TEST(SaverSettingsTest, ReadsHandWrittenNumbers) {
    TempDir dir;
    // The section header is lower case and the lines end in LF only; both must still be read.
    const std::string path = dir.Write("s.dat",
                                       "[options]\n"
                                       "Sequence=2\n"
                                       "MovieSize=big\n"
                                       "Quality=-1\n"
                                       "BgColor=0xFF00\n"
                                       "ShowCursor=0x1\n"
                                       "MouseMove=no\n"
                                       "RandomSound=\n");
    // FullScreen defaults (MovieSize 2, MouseMove true, ShowCursor false, RandomSound false) fill
    // any value that does not parse as a number.
    const SaverOptions o = ReadSettings(path, SettingsReader::FullScreen).Options;
    // Any nonzero number counts as true.
    EXPECT_TRUE(o.Sequence);
    EXPECT_EQ(o.MovieSize, 2);  // a word reads as the default
    EXPECT_EQ(o.Quality, -1);   // out of range comes back as stored
    EXPECT_EQ(o.BgColor, 0xFF00u);
    // A 0x prefix is parsed for flags too; the default here is false, so true shows the value was
    // read.
    EXPECT_TRUE(o.ShowCursor);
    // A word is not a number, so MouseMove keeps its default of true rather than reading as false.
    EXPECT_TRUE(o.MouseMove);
    // An empty value also falls back, here to the default false.
    EXPECT_FALSE(o.RandomSound);
}

TEST(SaverSettingsTest, SavingLeavesPathCommentsAndOtherSectionsAlone) {
    TempDir dir;
    const std::string path = dir.Write("s.dat",
                                       "; written by hand\r\n"
                                       "[Path]\r\n"
                                       "AppPath=C:\\Program Files\\Quenbrook\\\r\n"
                                       "FlashPath = D:\\Flash \r\n"
                                       "[Movies]\r\n"
                                       "C:\\old.swf=\r\n"
                                       "; gone with its section\r\n"
                                       "[Options]\r\n"
                                       "Quality=1\r\n"
                                       "Future=keep\r\n"
                                       "[Extra]\r\n"
                                       "anything=at all\r\n"
                                       "; trailing comment\r\n");
    SaverSettings s;
    s.Movies = {"C:\\new.swf"};
    SaveSettings(path, s);
    // The leading comment and [Path] stay byte for byte, spaces around '=' included, while the old
    // [Movies] goes along with the comment inside it. [Options] keeps its existing keys in place,
    // unknown Future included, and appends the remaining ones. [Extra] and the trailing comment
    // stay, and the new [Movies] is appended last.
    EXPECT_EQ(ReadText(path),
              "; written by hand\r\n"
              "[Path]\r\n"
              "AppPath=C:\\Program Files\\Quenbrook\\\r\n"
              "FlashPath = D:\\Flash \r\n"
              "[Options]\r\n"
              "Quality=2\r\n"
              "Future=keep\r\n"
              "MovieSize=2\r\n"
              "Sequence=1\r\n"
              "BgColor=16777215\r\n"
              "MouseMove=1\r\n"
              "MouseClick=1\r\n"
              "KeyPress=1\r\n"
              "ShowCursor=0\r\n"
              "AutoPlay=1\r\n"
              "MovieBgSound=1\r\n"
              "RandomSound=0\r\n"
              "[Extra]\r\n"
              "anything=at all\r\n"
              "; trailing comment\r\n"
              "[Movies]\r\n"
              "C:\\new.swf=\r\n");
    // AppPath reads back with its spaces and trailing backslash, so the untouched [Path] section
    // still parses.
    EXPECT_EQ(ReadAppPath(path, "dflt"), "C:\\Program Files\\Quenbrook\\");
}

TEST(SaverSettingsTest, ReadsEveryPathOfALongList) {
    // Far beyond the 16 384 bytes of key names that a fixed buffer would hold;
    // a cut there would drop entries or shorten the last path into another name.
    std::string text = "[Movies]\r\n";
    std::vector<std::string> want;
    // Paths run 57 to 59 characters, so 600 of them total about 35 000 bytes of key names, over
    // twice 16 384.
    for (int i = 0; want.size() < 600; ++i) {
        want.push_back("C:\\Some rather long folder name\\Movies\\movie number " + std::to_string(i) +
                       ".swf");
        text += want.back() + "=\r\n";
    }
    TempDir dir;
    const std::string path = dir.Write("long.dat", text);
    EXPECT_EQ(ReadSettings(path, SettingsReader::FullScreen).Movies, want);

    // The same list then goes through SaveSettings into Sounds, holding the writer and the Editor
    // reader to the same length.
    SaverSettings s;
    s.Sounds = want;
    SaveSettings(path, s);
    EXPECT_EQ(ReadSettings(path, SettingsReader::Editor).Sounds, want);
}

TEST(SaverSettingsTest, AReadOnlyFileRefusesTheSaveAndStaysAsItWas) {
    TempDir dir;
    namespace sfs = std::filesystem;
    const std::string original = "[Path]\r\nFlashPath=C:\\\r\n[Movies]\r\nC:\\kept.swf=\r\n";
    const std::string path = dir.Write("ro.dat", original);
    // Read-only for everyone, so only an account that bypasses permissions can still write.
    sfs::permissions(path, sfs::perms::owner_read | sfs::perms::group_read | sfs::perms::others_read);
    // Gives the owner write access back when the test ends, however it ends, so the file can be
    // removed.
    struct Restore {
        std::string path;
        ~Restore() {
            std::error_code ignored;
            sfs::permissions(path, sfs::perms::owner_all, sfs::perm_options::add, ignored);
        }
    } restore{path};
    if (!fs::IsReadOnlyFile(path))
        GTEST_SKIP() << "this account may write any file (root), so nothing refuses the save";

    // Both writers report the refusal by throwing; the unchanged text afterwards shows neither
    // wrote part of its output.
    EXPECT_THROW(SaveSettings(path, Sample()), Exception);
    EXPECT_THROW(WriteBrowsePaths(path, {"D:\\", "E:\\"}), Exception);
    EXPECT_EQ(ReadText(path), original);
}

TEST(SaverSettingsTest, BrowsePathsTouchOnlyTheirTwoKeys) {
    TempDir dir;
    const std::string path = dir.Write("s.dat",
                                       "[Path]\r\nAppPath=C:\\Data\\\r\nSoundPath=old\r\n"
                                       "[Movies]\r\nC:\\a.swf=\r\n");
    EXPECT_EQ(ReadBrowsePaths(path).SoundPath, "old");
    // SoundPath is updated in place and the new FlashPath is appended after the existing keys;
    // AppPath and [Movies] stay.
    WriteBrowsePaths(path, {"D:\\Flash\\", "E:\\Sound\\"});
    EXPECT_EQ(ReadText(path),
              "[Path]\r\nAppPath=C:\\Data\\\r\nSoundPath=E:\\Sound\\\r\nFlashPath=D:\\Flash\\\r\n"
              "[Movies]\r\nC:\\a.swf=\r\n");
    const BrowsePaths back = ReadBrowsePaths(path);
    EXPECT_EQ(back.FlashPath, "D:\\Flash\\");
    EXPECT_EQ(back.SoundPath, "E:\\Sound\\");

    // A missing file or key gives the caller's default; an empty key stays empty.
    EXPECT_EQ(ReadAppPath(dir.File("none.dat"), "X:\\"), "X:\\");
    EXPECT_EQ(ReadAppPath(dir.Write("e.dat", "[Path]\nAppPath=\n"), "X:\\"), "");
    EXPECT_EQ(ReadAppPath(path, "X:\\"), "C:\\Data\\");

    // A new file gets a [Path] section with FlashPath before SoundPath, and empty values are still
    // written as keys.
    WriteBrowsePaths(dir.File("fresh.dat"), {"", ""});
    EXPECT_EQ(ReadText(dir.File("fresh.dat")), "[Path]\r\nFlashPath=\r\nSoundPath=\r\n");
}

// The editor's language choice lives beside the options and survives the
// editor's own saves, which rewrite only the keys they own.
TEST(SaverSettingsTest, EditorLanguageIsRememberedAndSurvivesSaves) {
    TempDir dir;
    const std::string path = dir.File("s.dat");
    EXPECT_EQ(ReadEditorLanguage(path), 0);  // never chosen
    // Written before SaveSettings, so the read after it shows the save left EditorLanguage alone.
    WriteEditorLanguage(path, 1);
    SaveSettings(path, Sample());
    EXPECT_EQ(ReadEditorLanguage(path), 1);
    EXPECT_EQ(ReadSettings(path, SettingsReader::Editor).Options, Sample().Options);
    // What the editor cannot show falls back to its default.
    for (const char* value : {"0", "3", "-1", "x", ""})
        EXPECT_EQ(ReadEditorLanguage(dir.Write("v.dat", std::string("[Options]\r\nEditorLanguage=") + value)), 0)
            << value;
}

TEST(SaverSettingsTest, DropMissingFilesKeepsTheStoredOrder) {
    std::vector<std::string> paths = {"a", "gone1", "b", "gone2", "gone3", "c"};
    std::vector<std::string> asked;
    // The callback answers whether a path still exists; names starting with "gone" are reported
    // missing.
    DropMissingFiles(paths, [&](const std::string& p) {
        asked.push_back(p);
        return p.rfind("gone", 0) != 0;
    });
    EXPECT_EQ(paths, (std::vector<std::string>{"a", "b", "c"}));
    // Paths are asked about from last to first, yet the survivors keep their stored order.
    EXPECT_EQ(asked, (std::vector<std::string>{"c", "gone3", "gone2", "b", "gone1", "a"}));

    std::vector<std::string> none;
    // An empty list stays empty.
    DropMissingFiles(none, [](const std::string&) { return false; });
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace qb
