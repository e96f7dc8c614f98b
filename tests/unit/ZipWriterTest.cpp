// Archives are checked three ways: field by field against the record layout,
// by reading the data back, and (natively) by Debian's unzip and Python's zipfile.
#include "builder/ZipRecords.h"
#include "builder/ZipWriter.h"
#include "app/Errors.h"
#include "platform/FileSystem.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

namespace qb {
namespace {

using Bytes = std::vector<uint8_t>;
using test::TempDir;

// Holds each entry's central-directory record, the local-header fields that must agree with it,
// and the raw stored or deflated bytes.
struct Parsed {
    struct Item {
        zip::Entry central;
        uint16_t localFlags, localMethod;
        uint32_t localCrc, localCompressed;
        Bytes data;
    };
    std::vector<Item> items;
    // Entry counts from the end record, on this disk and in total; for a single-disk archive they
    // match.
    uint16_t entriesHere = 0, entriesTotal = 0;
    std::string comment;
};

// Reads an archive the strict way: every offset must land on its signature.
Parsed ParseArchive(const Bytes& a) {
    Parsed p;
    // Scans backwards from the last place an end record could start, so a trailing archive comment
    // does not hide it.
    size_t end = a.size() - zip::kEndRecordSize;
    while (zip::ReadU32(a, end) != zip::kEndSignature) --end;
    p.entriesHere = zip::ReadU16(a, end + zip::endrec::EntriesHere);
    p.entriesTotal = zip::ReadU16(a, end + zip::endrec::EntriesTotal);
    size_t at = zip::ReadU32(a, end + zip::endrec::DirectoryOffset);
    const size_t dirEnd = at + zip::ReadU32(a, end + zip::endrec::DirectorySize);
    // The central directory must end exactly where the end record begins, with no gap.
    EXPECT_EQ(dirEnd, end);
    // 22 is the fixed end-record size; everything after it is the archive comment.
    p.comment.assign(a.begin() + static_cast<long>(end) + 22, a.end());
    while (at < dirEnd) {
        EXPECT_EQ(zip::ReadU32(a, at), zip::kCentralSignature);
        Parsed::Item it;
        auto& e = it.central;
        e.MadeBy = zip::ReadU16(a, at + zip::central::MadeBy);
        e.Needed = zip::ReadU16(a, at + zip::central::Needed);
        e.Flags = zip::ReadU16(a, at + zip::central::Flags);
        e.Method = zip::ReadU16(a, at + zip::central::Method);
        e.Crc = zip::ReadU32(a, at + zip::central::Crc);
        e.CompressedSize = zip::ReadU32(a, at + zip::central::Compressed);
        e.UncompressedSize = zip::ReadU32(a, at + zip::central::Uncompressed);
        e.InternalAttributes = zip::ReadU16(a, at + zip::central::InternalAttributes);
        e.ExternalAttributes = zip::ReadU32(a, at + zip::central::ExternalAttributes);
        e.LocalOffset = zip::ReadU32(a, at + zip::central::LocalOffset);
        const size_t n = zip::ReadU16(a, at + zip::central::NameLength);
        // The name follows the fixed 46-byte central header.
        e.Name.assign(a.begin() + static_cast<long>(at) + 46, a.begin() + static_cast<long>(at + 46 + n));
        const size_t lo = e.LocalOffset;
        EXPECT_EQ(zip::ReadU32(a, lo), zip::kLocalSignature) << e.Name;
        it.localFlags = zip::ReadU16(a, lo + zip::local::Flags);
        it.localMethod = zip::ReadU16(a, lo + zip::local::Method);
        it.localCrc = zip::ReadU32(a, lo + zip::local::Crc);
        it.localCompressed = zip::ReadU32(a, lo + zip::local::Compressed);
        EXPECT_EQ(zip::ReadU16(a, lo + zip::local::ExtraLength), 0);
        // Data starts after the fixed 30-byte local header and the name, since the local extra
        // field was just checked to be empty.
        const size_t data = lo + 30 + zip::ReadU16(a, lo + zip::local::NameLength);
        it.data.assign(a.begin() + static_cast<long>(data), a.begin() + static_cast<long>(data + e.CompressedSize));
        p.items.push_back(std::move(it));
        // Steps past the fixed header, name, extra field and entry comment to the next central
        // record.
        at += 46 + n + zip::ReadU16(a, at + zip::central::ExtraLength) + zip::ReadU16(a, at + zip::central::CommentLength);
    }
    return p;
}

// Stored entries are returned as they are. Deflated ones are inflated raw (window bits -15, no
// zlib header) into a buffer of the recorded uncompressed size, and Z_STREAM_END shows the stream
// ended there.
Bytes Inflate(const Parsed::Item& it) {
    if (it.central.Method == 0) return it.data;
    Bytes out(it.central.UncompressedSize);
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(it.data.data());
    z.avail_in = static_cast<uInt>(it.data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    inflateEnd(&z);
    return out;
}

// CRC-32 starting from 0, the value zip headers store.
uint32_t Crc(const Bytes& b) { return static_cast<uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size()))); }

// Seeded, so every run sees the same bytes.
Bytes RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

// Repetitive text that deflate shrinks well, cut to exactly n bytes.
std::string Text(size_t n) {
    std::string s;
    while (s.size() < n) s += "The screensaver plays one movie after another.\r\n";
    s.resize(n);
    return s;
}

#ifndef _WIN32
// Debian's unzip and Python's zipfile must both accept the archive and find
// each file's bytes.
void CheckWithRealReaders(const std::string& archive) {
    EXPECT_EQ(std::system(("unzip -tqq '" + archive + "' >/dev/null").c_str()), 0) << archive;
    // testzip returns the first bad member's name, or None when every CRC matches.
    std::string cmd = "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                      "sys.exit(0 if z.testzip() is None else 1)\" '" + archive + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << archive;
}
#else
// No external readers are run on Windows.
void CheckWithRealReaders(const std::string&) {}
#endif

// Shifts the modification time relative to now, deciding whether a file counts as newer than its
// archive entry.
void SetTime(const std::string& path, int secondsFromNow) {
    namespace sfs = std::filesystem;
    sfs::last_write_time(path, sfs::file_time_type::clock::now() + std::chrono::seconds(secondsFromNow));
}

TEST(ZipWriter, NewArchiveFollowsTheRecordLayout) {
    TempDir dir;
    const Bytes random = RandomBytes(200, 1);
    const std::string text = Text(5000);
    const Bytes big = [] {  // several blocks: both compressible and not
        Bytes b = RandomBytes(150000, 2);
        // Setting every third byte to 'a' makes the data compressible overall while leaving random
        // runs between.
        for (size_t i = 0; i < b.size(); i += 3) b[i] = 'a';
        return b;
    }();
    // missing.swf is never written, so it is skipped: four entries and four events, not five.
    std::vector<std::string> files = {dir.Write("random.bin", random), dir.Write("notes.txt", text),
                                      dir.Write("empty.dat", std::string()), dir.Write("big.swf", big),
                                      dir.File("missing.swf")};
    TZipWriter z;
    z.ZipName = dir.File("out.zip");
    z.FilesList = files;
    z.PackLevel = 8;
    std::vector<std::pair<std::string, uint32_t>> events;
    // Fires once per packed file; the last argument must grow from one event to the next.
    z.OnEndZip = [&](TZipWriter&, const std::string& f, uint32_t, uint32_t, uint32_t size) {
        events.emplace_back(f, size);
    };
    EXPECT_EQ(z.Zip(), 4);

    ASSERT_EQ(events.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(events[i].first, files[i]);
    for (size_t i = 1; i < 4; ++i) EXPECT_GT(events[i].second, events[i - 1].second);

    const Bytes archive = test::ReadBytes(z.ZipName);
    const Parsed p = ParseArchive(archive);
    EXPECT_EQ(p.entriesHere, 4);
    EXPECT_EQ(p.entriesTotal, 4);
    ASSERT_EQ(p.items.size(), 4u);

    struct Expect {
        const char* name;
        uint16_t method;
        uint16_t internal;
        Bytes content;
    };
    // The random bytes do not compress, so they are stored as method 0, while the text and the
    // mixed data are deflated as method 8. Internal attribute 1, the text bit, is set on notes.txt
    // and the empty file.
    const Expect expect[] = {{"random.bin", 0, 0, random},
                             {"notes.txt", 8, 1, Bytes(text.begin(), text.end())},
                             {"empty.dat", 0, 1, {}},
                             {"big.swf", 8, 0, big}};
    for (size_t i = 0; i < 4; ++i) {
        const auto& it = p.items[i];
        SCOPED_TRACE(expect[i].name);
        EXPECT_EQ(it.central.Name, expect[i].name);
        EXPECT_EQ(it.central.MadeBy, 20);
        EXPECT_EQ(it.central.Needed, 20);
        EXPECT_EQ(it.central.Flags, 2);  // level 8, even where the data ended up stored
        EXPECT_EQ(it.central.Method, expect[i].method);
        EXPECT_EQ(it.central.InternalAttributes, expect[i].internal);
        EXPECT_EQ(it.central.Crc, Crc(expect[i].content));
        EXPECT_EQ(it.central.UncompressedSize, expect[i].content.size());
        EXPECT_EQ(it.localFlags, it.central.Flags);
        EXPECT_EQ(it.localMethod, it.central.Method);
        EXPECT_EQ(it.localCrc, it.central.Crc);
        EXPECT_EQ(it.localCompressed, it.central.CompressedSize);
        // Bit 0x20, the archive attribute, must be set on every entry.
        EXPECT_EQ(it.central.ExternalAttributes & 0x20, 0x20u);
        EXPECT_EQ(Inflate(it), expect[i].content);
    }
    // Only big.swf is required to have actually shrunk.
    EXPECT_LT(p.items[3].central.CompressedSize, big.size());
    CheckWithRealReaders(z.ZipName);
}

TEST(ZipWriter, FlagsFollowThePackLevel) {
    TempDir dir;
    const std::string file = dir.Write("a.txt", Text(3000));
    // Levels 1 and 2 set the fast-deflate bit 4, levels 8 and 9 the maximum bit 2, and levels 0, 3
    // and 6 set neither.
    const std::pair<int, uint16_t> cases[] = {{0, 0}, {1, 4}, {2, 4}, {3, 0}, {6, 0}, {8, 2}, {9, 2}};
    for (auto [level, flags] : cases) {
        TZipWriter z;
        z.ZipName = dir.File("l" + std::to_string(level) + ".zip");
        z.FilesList = {file};
        z.PackLevel = level;
        ASSERT_EQ(z.Zip(), 1);
        const Parsed p = ParseArchive(test::ReadBytes(z.ZipName));
        EXPECT_EQ(p.items[0].central.Flags, flags) << level;
        // Only level 0 stores; every other level deflates and marks the text file with internal
        // attribute 1.
        EXPECT_EQ(p.items[0].central.Method, level == 0 ? 0 : 8) << level;
        EXPECT_EQ(p.items[0].central.InternalAttributes, level == 0 ? 0 : 1) << level;
    }
}

TEST(ZipWriter, NamesAreFileNamesAndTheFirstOfEqualNamesWins) {
    TempDir dir;
    ASSERT_TRUE(fs::MakeDirectory(dir.File("one")));
    ASSERT_TRUE(fs::MakeDirectory(dir.File("two")));
    // Takes the last character of the directory path as the separator, which relies on Path()
    // ending in one.
    const std::string sep = dir.Path().substr(dir.Path().size() - 1);
    const std::string first = dir.Write("one" + sep + "Movie.swf", std::string("first"));
    // A differently cased name in another folder; names compare case-insensitively, so only the
    // first file enters the archive and Zip counts one.
    const std::string second = dir.Write("two" + sep + "MOVIE.SWF", std::string("second"));
    TZipWriter z;
    z.ZipName = dir.File("n.zip");
    z.FilesList = {first, second};
    z.PackLevel = 8;
    EXPECT_EQ(z.Zip(), 1);
    const Parsed p = ParseArchive(test::ReadBytes(z.ZipName));
    ASSERT_EQ(p.items.size(), 1u);
    EXPECT_EQ(p.items[0].central.Name, "Movie.swf");
    EXPECT_EQ(Inflate(p.items[0]), Bytes({'f', 'i', 'r', 's', 't'}));

    // Entry names drop everything up to the last backslash, forward slash or drive colon.
    EXPECT_EQ(ZipEntryName("C:\\Movies\\cat.swf"), "cat.swf");
    EXPECT_EQ(ZipEntryName("C:cat.swf"), "cat.swf");
    EXPECT_EQ(ZipEntryName("/home/me/cat.swf"), "cat.swf");  // forward slashes separate too
}

TEST(ZipWriter, UpdateReplacesOnlyNewerFilesAndKeepsTheRest) {
    TempDir dir;
    const std::string a = dir.Write("a.txt", Text(4000));
    const std::string b = dir.Write("b.bin", RandomBytes(3000, 3));
    const std::string c = dir.Write("c.txt", Text(100));
    // All three files are made an hour old, so later edits can be set clearly newer or older than
    // their entries.
    SetTime(a, -3600);
    SetTime(b, -3600);
    SetTime(c, -3600);
    TZipWriter z;
    z.ZipName = dir.File("u.zip");
    z.FilesList = {a, b, c};
    z.PackLevel = 8;
    ASSERT_EQ(z.Zip(), 3);
    // A comment written by another tool must survive the update.
    {
        Bytes archive = test::ReadBytes(z.ZipName);
        const std::string comment = "kept";
        // With no comment, the last two bytes of the end record hold the comment length; setting
        // it and appending the text adds a comment.
        archive[archive.size() - 2] = static_cast<uint8_t>(comment.size());
        archive.insert(archive.end(), comment.begin(), comment.end());
        dir.Write("u.zip", archive);
    }
    const Parsed before = ParseArchive(test::ReadBytes(z.ZipName));

    dir.Write("a.txt", Text(9000));  // newer: replaces its entry
    SetTime(a, 60);
    dir.Write("c.txt", Text(7));     // but older than its entry: kept as it was
    SetTime(c, -7200);
    const std::string d = dir.Write("d.txt", Text(50));
    z.FilesList = {a, c, d};
    // Only a and d count: c is older than its entry and skipped, while b, absent from the list, is
    // carried over.
    EXPECT_EQ(z.Zip(), 2);

    const Parsed after = ParseArchive(test::ReadBytes(z.ZipName));
    EXPECT_EQ(after.comment, "kept");
    ASSERT_EQ(after.items.size(), 4u);
    EXPECT_EQ(after.items[0].central.Name, "b.bin");  // kept entries first, byte for byte
    EXPECT_EQ(after.items[0].data, before.items[1].data);
    EXPECT_EQ(after.items[1].central.Name, "c.txt");
    EXPECT_EQ(after.items[1].data, before.items[2].data);
    EXPECT_EQ(after.items[2].central.Name, "a.txt");
    EXPECT_EQ(Inflate(after.items[2]).size(), 9000u);
    EXPECT_EQ(after.items[3].central.Name, "d.txt");

    z.ZipAction = TZipAction::zaReplace;  // replaces whatever the times say
    z.FilesList = {c};
    EXPECT_EQ(z.Zip(), 1);
    const Parsed replaced = ParseArchive(test::ReadBytes(z.ZipName));
    EXPECT_EQ(replaced.items.back().central.Name, "c.txt");
    // Seven bytes shows the newer, shorter content of c.txt went in despite its older time.
    EXPECT_EQ(replaced.items.back().central.UncompressedSize, 7u);
    CheckWithRealReaders(z.ZipName);
}

TEST(ZipWriter, FailuresLeaveNoPartialArchive) {
    TempDir dir;
    const std::string file = dir.Write("f.txt", Text(100));
    TZipWriter z;
    z.FilesList = {file};
    // A name of only spaces packs nothing and returns 0 rather than throwing.
    z.ZipName = "   ";
    EXPECT_EQ(z.Zip(), 0);

    // Not an archive: the update stops and the file stays as it was.
    const std::string bogus = dir.Write("bogus.zip", std::string("this is not a zip archive at all"));
    z.ZipName = bogus;
    EXPECT_THROW(z.Zip(), Exception);
    EXPECT_EQ(test::ReadText(bogus), "this is not a zip archive at all");

    const std::string sep = dir.Path().substr(dir.Path().size() - 1);
    // The parent folder does not exist, so the archive cannot be created and Zip throws.
    z.ZipName = dir.File("no-such-folder") + sep + "x.zip";
    EXPECT_THROW(z.Zip(), Exception);
}

#ifndef _WIN32
TEST(ZipWriter, ShortWriteReportsNoRoomAndLeavesWhatWasThere) {
    TempDir dir;
    const std::string file = dir.Write("big.bin", RandomBytes(200000, 4));
    const std::string small = dir.Write("small.txt", Text(100));
    // Runs once building a new archive and once updating one that already holds small.txt.
    for (const bool updating : {false, true}) {
        SCOPED_TRACE(updating ? "an update" : "a new archive");
        TZipWriter z;
        z.ZipName = dir.File("full.zip");
        if (updating) {
            z.FilesList = {small};
            // Built without any limit, so only the following Zip is cut short.
            z.Zip();
        }
        const auto before = fs::FileExists(z.ZipName) ? test::ReadBytes(z.ZipName) : std::vector<uint8_t>{};
        z.FilesList = {file};
        z.PackLevel = 8;
        std::string message;
        try {
            // Held only around this Zip; 200 000 random bytes cannot compress to fit under a 50
            // 000-byte limit.
            const test::FileSizeLimit full(50000);
            z.Zip();
        } catch (const Exception& e) {
            message = e.what();
        }
        EXPECT_EQ(message, "Not enough room to write archive");
        // A failed new archive leaves no file, and a failed update keeps the old archive byte for
        // byte.
        EXPECT_EQ(fs::FileExists(z.ZipName), updating);
        if (updating) {
            EXPECT_TRUE(test::ReadBytes(z.ZipName) == before);
        }
        // No temporary file may remain in either case.
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    }
}
#endif

#ifdef __linux__
TEST(ZipWriter, AFileThatFailsToReadFailsTheArchiveInsteadOfCuttingItsEntryShort) {
    TempDir dir;
    TZipWriter z;
    z.ZipName = dir.File("x.zip");
    // Opens as a plain file, and every read of it fails.
    z.FilesList = {"/proc/self/mem"};
    EXPECT_THROW(z.Zip(), Exception);
    // The failure leaves no archive behind, not even a partial one.
    EXPECT_FALSE(fs::FileExists(z.ZipName));
}
#endif

}  // namespace
}  // namespace qb
