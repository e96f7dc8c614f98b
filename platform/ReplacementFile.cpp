/*
 * New content is written under an unused temporary name and renamed over the target only in
 * Commit. Until Commit succeeds, the destructor closes and deletes the temporary file and any
 * staged copy beside the target.
 */
#include "platform/ReplacementFile.h"

#include "app/Errors.h"
#include "platform/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace qb {

namespace {

std::string ParentOf(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    // For example, "a/b/c" gives "a/b", and a bare name gives empty, meaning the current folder.
    if (cut == std::string::npos) return {};
    // "C:\x" and "/x" keep their root as the folder.
    if (cut == 0 || (cut == 2 && path[1] == ':')) return path.substr(0, cut + 1);
    return path.substr(0, cut);
}

// The C runtime's own words for the last failure, on both platforms.
std::string LastReason() {
    // errno is read once, before any other call can change it.
    const int error = errno;
    return error != 0 ? std::strerror(error) : "unknown error";
}

[[noreturn]] void CannotWrite(const std::string& target, const std::string& reason) {
    throw Exception("Cannot write " + target + ": " + reason);
}

}  // namespace

std::string WhyNotWritable(const std::string& path) {
    if (path.find_first_not_of(" \t") == std::string::npos) return "no file name given";
    if (fs::IsDirectory(path)) return "it is a folder";
    const std::string folder = ParentOf(path);
    // A bare name has no folder to check, so nothing is reported.
    if (folder.empty()) return {};
    if (!fs::FileExists(folder)) return "the folder " + folder + " does not exist";
    if (!fs::IsDirectory(folder)) return folder + " is not a folder";
    return {};
}

std::string UnusedNameBeside(const std::string& target) {
    static std::atomic<uint64_t> counter{0};
    const auto stamp = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (uint64_t i = 0;; ++i) {
        // The shared counter advances on every try and every call, so names picked within one
        // clock tick still differ; the modulus keeps the number below 1000000007.
        std::string candidate = target + "." + std::to_string((stamp + counter++ + i) % 1000000007u) + ".tmp";
        if (!fs::FileExists(candidate)) return candidate;
    }
}

ReplacementFile::ReplacementFile(std::string target, std::string stagingDir) : target_(std::move(target)) {
    if (const std::string reason = WhyNotWritable(target_); !reason.empty()) CannotWrite(target_, reason);
    temp_ = stagingDir.empty() ? UnusedNameBeside(target_) : UnusedNameBeside(stagingDir + "qbnew");
    // errno is cleared so that LastReason reports only the open's own failure.
    errno = 0;
    file_ = File::Open(temp_, File::Mode::Create);
    if (!file_) {
        const std::string reason = LastReason();
        temp_.clear();
        CannotWrite(target_, reason);
    }
}

ReplacementFile::~ReplacementFile() {
    if (committed_) return;
    // The stream is closed before its file is removed.
    file_ = File();
    if (!temp_.empty()) fs::RemoveFile(temp_);
    if (!besideTarget_.empty()) fs::RemoveFile(besideTarget_);
}

void ReplacementFile::Commit() {
    errno = 0;
    if (!file_.Close()) CannotWrite(target_, LastReason() + " (is the disk full?)");
    std::string finished = temp_;
    if (ParentOf(temp_) != ParentOf(target_)) {
        // A move between volumes may be a copy in disguise, which a failure
        // would leave half done over the target: copy beside it first.
        besideTarget_ = UnusedNameBeside(target_);
        // besideTarget_ is set before the copy, so if the copy fails the destructor removes any
        // partial copy.
        if (!fs::CopyFileTo(temp_, besideTarget_)) CannotWrite(target_, "cannot copy " + temp_ + " beside it");
        finished = besideTarget_;
    }
    // errno is cleared so that a failed rename which sets no errno gets the generic explanation
    // instead.
    errno = 0;
    if (!fs::RenameOver(finished, target_))
        throw Exception("Cannot replace " + target_ + " with the new file " + finished + ": " +
                        (errno != 0 ? LastReason() : "it may be read-only, in use or a folder"));
    if (finished != temp_) fs::RemoveFile(temp_);
    // This is set last, so any throw above leaves the destructor to clean up.
    committed_ = true;
}

}  // namespace qb
