#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qb {

enum class TZipAction { zaUpdate, zaReplace, zaFreshen };

// Writes zip archives from a flat list of files, each entry named by the
// file's name alone. An existing archive of the same name is updated: its
// other entries are kept byte for byte, and so is its comment.
class TZipWriter {
public:
    std::string ZipName;
    std::vector<std::string> FilesList;
    bool Recurse = false;     // directories are never walked
    bool StorePaths = false;  // names are always the file name alone
    int PackLevel = 6;
    TZipAction ZipAction = TZipAction::zaUpdate;
    // Where the new archive is written before it takes the old one's place.
    // Empty: beside the archive itself, so that the final move cannot fail
    // halfway between volumes.
    std::string TempPath;

    // After each file: the path as listed, its sizes and the archive so far.
    std::function<void(TZipWriter& sender, const std::string& fileName, uint32_t uncompressedSize,
                       uint32_t compressedSize, uint32_t currentZipSize)>
        OnEndZip;
    // A listed path that names no file; it gets no entry.
    std::function<void(TZipWriter& sender, const std::string& fileName)> OnNoSuchFile;
    // A listed file that is left out, and why (it cannot be opened, or an
    // earlier file of the same name already has its entry).
    std::function<void(TZipWriter& sender, const std::string& fileName, const std::string& reason)>
        OnSkippingFile;
    // Before a file is added; setting `skip` leaves it out.
    std::function<void(TZipWriter& sender, const std::string& fileName, bool& skip)> OnStartZip;
    // Runs after each piece of compressed output, so a window stays alive.
    std::function<void()> ProcessMessages;
    // Runs with ProcessMessages: how much of the file being added has been read.
    std::function<void(const std::string& fileName, uint64_t done, uint64_t size)> OnFileProgress;
    // Set from ProcessMessages to give up: Zip then raises "User Aborted Operation".
    bool CancelRequested = false;

    // Adds or replaces the listed files; answers how many. The archive is
    // written under a temporary name and takes its place only when complete.
    // Throws qb::Exception ("Not enough room to write archive", "Cannot write
    // X: it is a folder", ...) after deleting that temporary file; an
    // archive that existed stays byte for byte as it was.
    int Zip();
};

// The name an archive entry gets for a path: the part after the last "\",
// "/" or ":", with "/" separators and OEM characters.
std::string ZipEntryName(const std::string& path);

}  // namespace qb
