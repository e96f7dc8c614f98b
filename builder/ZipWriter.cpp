/*
 * Writes or updates a zip archive through a replacement file. Listed files are checked first. An
 * existing archive's directory is read and its entries are sorted by offset, and each kept entry
 * is copied byte for byte. Each new or newer file is compressed behind a provisional local header
 * that is patched afterwards. The central directory and end record close the file. Names match
 * case-insensitively on bare file names, and nothing replaces the archive until Commit.
 */
#include "builder/ZipWriter.h"

#include "app/Errors.h"
#include "builder/EntryCompressor.h"
#include "builder/ZipDirectory.h"
#include "builder/ZipRecords.h"
#include "platform/File.h"
#include "platform/FileStamp.h"
#include "platform/FileSystem.h"
#include "platform/ReplacementFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <set>

namespace qb {

namespace {

using zip::Entry;

// Lowercases ASCII letters only, so names compare case-insensitively without depending on locale.
std::string Folded(const std::string& name) {
    std::string f = name;
    for (char& c : f)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return f;
}

[[noreturn]] void NoRoom() { throw Exception("Not enough room to write archive"); }

// The archive being written: every write checked, the position tracked.
class Output {
public:
    explicit Output(File& file) : file_(file) {}
    void Write(std::span<const uint8_t> bytes) {
        if (!file_.Write(bytes)) NoRoom();
        position_ += bytes.size();
        // Offsets and sizes here are 32-bit fields, so the archive may not pass 4 GiB minus one
        // byte.
        if (position_ > std::numeric_limits<uint32_t>::max()) throw Exception("Archive too large");
    }
    // Rewrites bytes already written without moving the end.
    void Patch(uint64_t at, std::span<const uint8_t> bytes) {
        // Flushing before the seek commits buffered bytes at the old position; afterwards the file
        // returns to the tracked end so later writes append.
        if (!file_.Flush() || !file_.Seek(at) || !file_.Write(bytes) || !file_.Flush() || !file_.Seek(position_))
            NoRoom();
    }
    uint32_t Position() const { return static_cast<uint32_t>(position_); }

private:
    File& file_;
    uint64_t position_ = 0;
};

std::string WithSeparator(const std::string& dir) {
    if (dir.empty() || dir.back() == '\\' || dir.back() == '/') return dir;
    return dir + (dir.find('\\') != std::string::npos ? "\\" : "/");
}

std::string Reason(const char* what) {
    // errno is read at once, before building strings can change it; zero adds no detail.
    const int error = errno;
    return std::string(what) + (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
}

}  // namespace

std::string ZipEntryName(const std::string& path) {
    // Cutting at the last backslash, slash or colon drops folders and drive: D:\movies\a.mpg
    // becomes a.mpg.
    size_t cut = path.find_last_of("\\/:");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    std::replace(name.begin(), name.end(), '\\', '/');
    return fs::ToOemCharset(name);
}

int TZipWriter::Zip() {
    // A blank or whitespace-only name writes nothing and reports zero files added.
    if (ZipName.find_first_not_of(" \t") == std::string::npos) return 0;
    // Cleared here so that a cancel left from an earlier run does not abort this one.
    CancelRequested = false;

    // Files that are not there now produce no entry at all.
    std::vector<std::string> files;
    for (const auto& f : FilesList) {
        if (fs::StampOf(f)) files.push_back(f);
        else if (OnNoSuchFile) OnNoSuchFile(*this, f);
    }

    // Checked before an existing "archive" is opened, so that a folder of
    // that name is reported as one rather than read as a damaged archive.
    if (const std::string why = WhyNotWritable(ZipName); !why.empty())
        throw Exception("Cannot write " + ZipName + ": " + why);
    const bool updating = fs::FileExists(ZipName);
    zip::Directory old;
    File oldArchive;
    std::vector<Entry> kept;
    if (updating) {
        oldArchive = File::Open(ZipName, File::Mode::Read);
        if (!oldArchive) throw Exception("Unable to open " + ZipName);
        old = zip::ReadDirectory(oldArchive);
        // Archive order: the entries as their data lies in the file.
        std::stable_sort(old.Entries.begin(), old.Entries.end(),
                         [](const Entry& a, const Entry& b) { return a.LocalOffset < b.LocalOffset; });
    }

    // Which old entries a listed file replaces, and which files stay out.
    std::vector<bool> replaced(old.Entries.size(), false);
    std::vector<std::string> toAdd;
    for (const auto& f : files) {
        const std::string name = Folded(ZipEntryName(f));
        auto match = std::find_if(old.Entries.begin(), old.Entries.end(),
                                  [&](const Entry& e) { return Folded(e.Name) == name; });
        if (match == old.Entries.end()) {
            // With zaFreshen only names already in the archive are touched; other modes also add
            // new ones.
            if (ZipAction != TZipAction::zaFreshen) toAdd.push_back(f);
            continue;
        }
        const auto stamp = fs::StampOf(f);
        // The DOS date goes in the high 16 bits and the time in the low 16, so one integer compare
        // orders stamps by date, then time.
        const uint32_t fileTime = static_cast<uint32_t>(stamp->DosDate) << 16 | stamp->DosTime;
        // zaReplace always replaces; otherwise the old entry goes only when the file is newer, and
        // an equal or older file is left out.
        if (ZipAction == TZipAction::zaReplace || fileTime > match->DosStamp()) {
            replaced[static_cast<size_t>(match - old.Entries.begin())] = true;
            toAdd.push_back(f);
        }
    }

    const bool staged = !TempPath.empty() && fs::IsDirectory(TempPath);
    ReplacementFile target(ZipName, staged ? WithSeparator(TempPath) : std::string());
    Output out(target.Stream());
    std::vector<Entry> written;
    std::set<std::string> names;

    // Kept entries travel byte for byte: header, name, extra, data and any
    // data descriptor, up to where the next entry (or the directory) starts.
    for (size_t i = 0; i < old.Entries.size(); ++i) {
        if (replaced[i]) continue;
        const Entry& e = old.Entries[i];
        // Relies on the offset sort: an entry's bytes run to the next entry's offset, and the last
        // entry's bytes run to the central directory.
        const uint64_t end = i + 1 < old.Entries.size() ? old.Entries[i + 1].LocalOffset : old.DirectoryOffset;
        Entry copy = e;
        // Only the offset changes; the local header bytes are copied unchanged, so the central
        // record must point to the new position.
        copy.LocalOffset = out.Position();
        if (!oldArchive.Seek(e.LocalOffset)) throw Exception("Unable to read " + ZipName);
        std::vector<uint8_t> buffer(8192);
        for (uint64_t left = end - e.LocalOffset; left > 0;) {
            buffer.resize(static_cast<size_t>(std::min<uint64_t>(left, 8192)));
            if (!oldArchive.ReadExact(buffer)) throw Exception("Unable to read " + ZipName);
            out.Write(buffer);
            left -= buffer.size();
        }
        names.insert(Folded(e.Name));
        written.push_back(std::move(copy));
    }

    int added = 0;
    for (const auto& path : toAdd) {
        const auto skip = [&](const std::string& reason) {
            if (OnSkippingFile) OnSkippingFile(*this, path, reason);
        };
        const auto stamp = fs::StampOf(path);
        if (!stamp) {  // gone since the list was made
            if (OnNoSuchFile) OnNoSuchFile(*this, path);
            continue;
        }
        // Cleared so that Reason reports only a failure from this Open.
        errno = 0;
        File in = File::Open(path, File::Mode::Read);
        if (!in) {
            skip(Reason("cannot be opened"));
            continue;
        }
        if (stamp->Size > std::numeric_limits<uint32_t>::max()) throw Exception("File too large to zip: " + path);
        Entry e;
        e.Name = ZipEntryName(path);
        if (names.count(Folded(e.Name))) {  // the first of equally named files wins
            skip("another file named " + e.Name + " is in the archive already");
            continue;
        }
        bool skipped = false;
        // The hook may set skipped to leave this file out; its name is claimed only when it stays.
        if (OnStartZip) OnStartZip(*this, path, skipped);
        if (skipped) continue;
        names.insert(Folded(e.Name));
        e.ExternalAttributes = stamp->Attributes;
        e.Time = stamp->DosTime;
        e.Date = stamp->DosDate;
        e.UncompressedSize = static_cast<uint32_t>(stamp->Size);
        e.LocalOffset = out.Position();
        e.InternalAttributes = 2;  // not known until the data has been seen
        // Written now with sizes and CRC still unknown, then patched at the same offset once
        // compression has filled them in.
        out.Write(zip::EncodeLocalHeader(e));

        const auto pump = [&] {
            if (OnFileProgress) OnFileProgress(path, in.Position().value_or(0), stamp->Size);
            if (ProcessMessages) ProcessMessages();
            // Throwing here abandons the replacement file before Commit, so the earlier archive
            // stays.
            if (CancelRequested) throw Exception("User Aborted Operation");
        };
        const zip::CompressedData data =
            zip::CompressEntry(in, PackLevel, [&](std::span<const uint8_t> b) { out.Write(b); }, pump);
        // A read that failed halfway looks like the file's end to the
        // compressor; the entry would be cut short without a word.
        if (in.Failed()) throw Exception("Unable to read " + path);
        if (data.UncompressedSize > std::numeric_limits<uint32_t>::max())
            throw Exception("File too large to zip: " + path);
        e.Method = data.Method;
        e.Flags = data.Flags;
        e.Crc = data.Crc;
        e.CompressedSize = static_cast<uint32_t>(data.CompressedSize);
        e.UncompressedSize = static_cast<uint32_t>(data.UncompressedSize);
        e.InternalAttributes = data.Text ? 1 : 0;
        out.Patch(e.LocalOffset, zip::EncodeLocalHeader(e));
        ++added;
        written.push_back(e);
        if (OnEndZip) OnEndZip(*this, path, e.UncompressedSize, e.CompressedSize, out.Position());
    }

    const uint32_t directoryOffset = out.Position();
    for (const Entry& e : written) out.Write(zip::EncodeCentralHeader(e));
    // The end record holds the entry count in 16 bits, so 65535 entries is the limit.
    if (written.size() > 0xFFFF) throw Exception("Too many files for one archive");
    out.Write(zip::EncodeEndRecord(static_cast<uint16_t>(written.size()), out.Position() - directoryOffset,
                                   directoryOffset, old.Comment));
    if (!target.Stream().Flush()) NoRoom();
    oldArchive = File();  // Windows moves nothing over an open file
    target.Commit();
    // Answers the number of files compressed in this run; kept entries are not counted.
    return added;
}

}  // namespace qb
