#include "builder/BuildSession.h"

#include "app/SaverUtils.h"
#include "builder/PackageBuilder.h"
#include "platform/FileSystem.h"

#include <exception>
#include <string_view>

namespace qb {

namespace {

// The name becomes a file name (NAME.scr) and, by default, a folder: a
// character no file name may hold would leave the screensaver out of the
// package while the build still looked successful.
bool UsableAsFileName(const std::string& name) {
    for (unsigned char c : name)
        if (c < 32 || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return true;
}

}  // namespace

BuildSession::BuildSession(std::string dataDir, std::string appDir, std::string name)
    : dataDir_(std::move(dataDir)), appDir_(std::move(appDir)), name_(std::move(name)) {
    FollowName();
}

std::string BuildSession::Separator() const { return dataDir_.empty() ? "\\" : dataDir_.substr(dataDir_.size() - 1); }

void BuildSession::FollowName() {
    outputDir_ = dataDir_ + name_ + Separator();
    outputPath_ = outputDir_ + "setup.exe";
}

void BuildSession::SetName(std::string name) {
    name_ = std::move(name);
    if (!pathChosen_) FollowName();
}

void BuildSession::ChooseOutput(const std::string& path) {
    outputPath_ = path;
    outputDir_ = ExtractFilePath(path);
    pathChosen_ = true;
}

BuildSession::Outcome BuildSession::Begin(const Hooks& hooks) {
    if (state_ != State::Ready) return Outcome::Nothing;
    failure_.clear();
    if (name_.empty()) return Outcome::NeedName;
    if (!UsableAsFileName(name_)) {
        failure_ = "A file name cannot hold the characters \\ / : * ? \" < > |";
        return Outcome::Failed;
    }
    // A folder that cannot be made shows up when the setup file is written.
    try {
        MakeDirectoryPath(outputDir_);
    } catch (const std::exception&) {
    }
    // A folder at the output path is no file to replace: asking would only
    // lead to a failure, and must never lead to the folder being removed.
    if (fs::IsDirectory(outputPath_)) {
        failure_ = "Cannot write " + outputPath_ + ": it is a folder";
        return Outcome::Failed;
    }
    if (!pathChosen_ && fs::FileExists(outputPath_) && hooks.ConfirmReplace && !hooks.ConfirmReplace(outputPath_))
        return Outcome::Declined;
    state_ = State::Building;
    if (hooks.Started) hooks.Started();
    return Outcome::Begun;
}

std::function<void(const std::function<void(int, int)>&)> BuildSession::FileWork(const std::string& workDir) const {
    // Copies: the session may be read by its window while this runs.
    return [sources = PackageSources{workDir, appDir_, dataDir_ + "build" + Separator()}, name = name_,
            output = outputPath_](const std::function<void(int, int)>& progress) {
        PackageBuilder builder(sources, name, output);
        const int total = builder.ProgressMax();
        int done = 0;
        if (progress) progress(0, total);
        builder.OnStep = [&] {
            if (progress) progress(++done, total);
        };
        builder.Build();
    };
}

BuildSession::Outcome BuildSession::End(const std::string& error) {
    failure_ = error;
    state_ = error.empty() ? State::Built : State::Ready;
    return error.empty() ? Outcome::Built : Outcome::Failed;
}

BuildSession::Outcome BuildSession::Build(const std::string& workDir, const Hooks& hooks) {
    const Outcome begun = Begin(hooks);
    if (begun != Outcome::Begun) return begun;
    try {
        FileWork(workDir)([&](int done, int total) {
            if (done == 0 && hooks.Progress) hooks.Progress(total);
            if (done > 0 && hooks.Step) hooks.Step();
        });
    } catch (const std::exception& e) {
        return End(*e.what() ? e.what() : "Unknown error");
    }
    return End({});
}

}  // namespace qb
