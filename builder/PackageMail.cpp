/*
 * Derives the mail archive's path from the setup file's path and zips the setup file into it.
 * Optionally, a BackgroundWork control is wired into the writer's progress and message hooks.
 */
#include "builder/PackageMail.h"

#include "app/SaverUtils.h"
#include "builder/ZipWriter.h"
#include "platform/FileSystem.h"

namespace qb {

std::string MailArchivePath(const std::string& setupPath) {
    const std::string name = ExtractFileName(setupPath);
    const size_t dot = name.rfind('.');
    // Only the last dot counts: "My.Saver.exe" gives "My.Saver.zip"; a name without a dot just
    // gets ".zip" appended.
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    return setupPath.substr(0, setupPath.size() - name.size()) + base + ".zip";
}

std::string ZipForMail(const std::string& setupPath, BackgroundWork::Control* control) {
    if (!fs::FileExists(setupPath) || fs::IsDirectory(setupPath)) return {};
    TZipWriter zip;
    zip.ZipName = MailArchivePath(setupPath);
    zip.FilesList = {setupPath};
    zip.PackLevel = 8;
    if (control) {
        zip.OnFileProgress = [control](const std::string&, uint64_t done, uint64_t size) {
            control->SetProgress(done, size);
        };
        // The writer calls this while compressing; copying the request into CancelRequested makes
        // it abort.
        zip.ProcessMessages = [control, &zip] { zip.CancelRequested = control->CancelRequested(); };
    }
    zip.Zip();
    return zip.ZipName;
}

}  // namespace qb
