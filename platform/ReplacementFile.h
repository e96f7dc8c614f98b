#pragma once
#include "platform/File.h"

#include <string>

namespace qb {

// Why a file cannot be written at `path`, before anything is touched: it is
// a folder, or its folder is missing or is not a folder. Empty when nothing
// stands in the way that can be seen beforehand.
std::string WhyNotWritable(const std::string& path);

// The new content of a file, written beside it under a temporary name and
// moved over it only once complete. Whatever happens before Commit, the file
// that was there stays byte for byte as it was, and only the temporary file
// is removed.
class ReplacementFile {
public:
    // Throws qb::Exception naming the target and the reason when it cannot
    // be written. `stagingDir` (ending in its separator), when given, holds
    // the temporary file instead; it is then copied beside the target before
    // the final move, which stays within one volume.
    explicit ReplacementFile(std::string target, std::string stagingDir = {});
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    File& Stream() { return file_; }
    const std::string& Target() const { return target_; }
    const std::string& TemporaryPath() const { return temp_; }

    // Closes the temporary file and puts it in the target's place; throws
    // qb::Exception (the target left as it was) when either fails.
    void Commit();

private:
    std::string target_;
    std::string temp_;
    std::string besideTarget_;  // a staged copy beside the target, while one exists
    File file_;
    bool committed_ = false;
};

// A temporary name beside `target` that nothing uses yet.
std::string UnusedNameBeside(const std::string& target);

}  // namespace qb
