/*
 * Turns the `package` and `zip` command lines into runs of qb::PackageBuilder and qb::TZipWriter,
 * showing each file on a Progress line and each left-out file on stderr. PackageCommand parses and
 * checks its arguments and finds the program's folder, either from --app or from the Windows build
 * beside this tool. It then copies the settings into a fresh temporary folder as Quenbrook.dat,
 * wires the builder's callbacks and calls Build. Drive mappings from --drive rewrite stored
 * Windows paths through MapPath, and a map from each mapped path back to its stored form lets
 * messages show both. ZipCommand sets up the writer and relays its callbacks the same way.
 */
#include "tools/qbtool/PackageCommands.h"

#include "app/SaverUtils.h"
#include "builder/PackageBuilder.h"
#include "builder/ZipWriter.h"
#include "platform/FileSystem.h"
#include "platform/ReplacementFile.h"
#include "tools/qbtool/DriveMap.h"
#include "tools/qbtool/Progress.h"

#include <cstdio>
#include <map>

namespace qbtool {

namespace {

// Prints the message with the tool's prefix on stderr and returns exit code 1, so callers can
// write `return Fail(...)`.
int Fail(const std::string& message) {
    std::fprintf(stderr, "qbtool: %s\n", message.c_str());
    return 1;
}

// Appends '/' unless the folder already ends in either separator; an empty string stays empty, so
// a name appended to it stays a relative path.
std::string WithSeparator(std::string dir) {
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}

const char* const kAppFiles[] = {"blank.swf", "QbMpegDll.dll"};

std::string MissingAppFiles(const std::string& dir) {
    std::string missing;
    for (const char* name : kAppFiles)
        if (!qb::fs::FileExists(qb::fs::FindIgnoringCase(dir, name))) missing += (missing.empty() ? "" : " and ") + std::string(name);
    return missing;
}

// The Windows build of the checkout this qbtool was built in: the installed
// screensaver cannot play without its blank.swf.
std::string WindowsBuildDir() {
    return WithSeparator(qb::fs::ExecutableDirectory()) + "../../win/dist/";
}

struct PackageArgs {
    std::string settings, name, pieces, app, output;
    DriveMap drives;
    bool drivesGiven = false;
};

}  // namespace

int PackageCommand(const std::vector<std::string>& args) {
    PackageArgs a;
    // The first argument not starting with '-' is SETTINGS; a second one, an unknown option or an
    // option with no value after it ends the command with an error.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--name" && hasValue) a.name = args[++i];
        else if (arg == "--pieces" && hasValue) a.pieces = args[++i];
        else if (arg == "--app" && hasValue) a.app = args[++i];
        else if (arg == "-o" && hasValue) a.output = args[++i];
        else if (arg == "--drive" && hasValue) {
            // i has already moved on, so args[i] in the message is the rejected mapping.
            if (!a.drives.Add(args[++i])) return Fail("--drive wants LETTER:=FOLDER, as in C:=/mnt/c; not " + args[i]);
            a.drivesGiven = true;
        } else if (a.settings.empty() && arg.rfind("-", 0) != 0) a.settings = arg;
        else return Fail("unexpected argument: " + arg);
    }
    if (a.settings.empty() || a.name.empty() || a.pieces.empty() || a.output.empty())
        return Fail("package needs SETTINGS, --name, --pieces and -o");
    if (!qb::fs::FileExists(a.settings)) return Fail("cannot open " + a.settings);
    // WhyNotWritable gives an empty reason when the output can be written; this is checked before
    // any work starts.
    if (const std::string why = qb::WhyNotWritable(a.output); !why.empty())
        return Fail("cannot write " + a.output + ": " + why);

    // Without --app both files must be in the Windows build; with it, they must be in the named
    // folder.
    if (a.app.empty()) {
        const std::string dir = WindowsBuildDir();
        if (const std::string missing = MissingAppFiles(dir); !missing.empty())
            return Fail("no --app given, and the Windows build (" + dir + ") has no " + missing +
                        ": build it with `make win`, or name the program's folder with --app");
        a.app = dir;
        std::printf("taking blank.swf and QbMpegDll.dll from the Windows build, %s\n", dir.c_str());
    } else if (const std::string missing = MissingAppFiles(WithSeparator(a.app)); !missing.empty()) {
        return Fail("the program's folder " + a.app + " has no " + missing);
    }

    // The builder works in a folder of its own, as the editor's build does.
    std::string work = WithSeparator(qb::fs::TempDirectory()) + "qbpackage";
    while (qb::fs::FileExists(work)) work = qb::NextNumberedName(work);
    // work is a name no file had when checked, taken from NextNumberedName after "qbpackage";
    // creating it can still fail.
    if (!qb::fs::MakeDirectory(work)) return Fail("cannot create " + work);
    // The destructor deletes the temporary folder on every return after this point, errors
    // included; it keeps the path from before the separator was appended.
    struct Cleanup {
        std::string dir;
        ~Cleanup() { qb::fs::DeleteTree(dir); }
    } cleanup{work};
    work = WithSeparator(work);
    // The builder reads the settings under the name Quenbrook.dat in its working folder.
    if (!qb::fs::CopyFileTo(a.settings, work + "Quenbrook.dat")) return Fail("cannot copy " + a.settings);

    const std::string pieces = WithSeparator(a.pieces);
    qb::PackageBuilder builder({work, WithSeparator(a.app), pieces}, a.name, a.output);
    Progress progress(stdout);
    // steps is read once before the build, and done counts OnStep calls, so each line starts with
    // steps finished out of ProgressMax, e.g. "[3/12] ".
    const int steps = builder.ProgressMax();
    int done = 0;
    builder.OnStep = [&] { ++done; };
    builder.OnFile = [&](const std::string& path) {
        progress.Show("[" + std::to_string(done) + "/" + std::to_string(steps) + "] " + path);
    };
    std::map<std::string, std::string> storedAs;  // mapped path -> as the settings have it
    // Only paths the drive map changes are recorded, so a later message can show the path as the
    // settings store it.
    builder.MapPath = [&](const std::string& stored) {
        const std::string mapped = a.drives.Map(stored);
        if (mapped != stored) storedAs[mapped] = stored;
        return mapped;
    };
    builder.RequireMovie = true;
    // Flash.ocx is looked up in the pieces folder; when it is left out, no message is printed.
    const std::string optionalPiece = qb::fs::FindIgnoringCase(pieces, "Flash.ocx");
    builder.OnLeftOut = [&](const std::string& path, const std::string& reason) {
        if (path == optionalPiece) return;
        // Ends the progress line so that the message starts on a line of its own.
        progress.Break();
        std::string what = path;
        if (const auto it = storedAs.find(path); it != storedAs.end()) what = it->second + " (" + path + ")";
        // When IsDrivePath holds for the path, the message adds the --drive hint.
        const bool unmapped = IsDrivePath(path);
        std::fprintf(stderr, "qbtool: left out %s: %s%s\n", what.c_str(), reason.c_str(),
                     unmapped ? " (a Windows path: map its drive to a folder with --drive X:=FOLDER)" : "");
    };
    builder.Build();
    progress.Break();
    std::printf("wrote %s\n", a.output.c_str());
    return 0;
}

int ZipCommand(const std::string& archive, const std::vector<std::string>& files) {
    qb::TZipWriter zip;
    zip.ZipName = archive;
    zip.FilesList = files;
    zip.PackLevel = 8;
    Progress progress(stdout);
    size_t started = 0;
    // started counts OnStartZip calls, giving "[n/total]" against the number of names passed in.
    zip.OnStartZip = [&](qb::TZipWriter&, const std::string& name, bool&) {
        progress.Show("[" + std::to_string(++started) + "/" + std::to_string(files.size()) + "] " + name);
    };
    zip.OnEndZip = [&](qb::TZipWriter&, const std::string& name, uint32_t size, uint32_t packed, uint32_t) {
        progress.Show(name + ": " + std::to_string(size) + " -> " + std::to_string(packed) + " bytes");
    };
    // Both the missing-file and the skip callback report through leftOut, which ends the progress
    // line first.
    const auto leftOut = [&](const std::string& name, const std::string& reason) {
        progress.Break();
        std::fprintf(stderr, "qbtool: left out %s: %s\n", name.c_str(), reason.c_str());
    };
    zip.OnNoSuchFile = [&](qb::TZipWriter&, const std::string& name) { leftOut(name, "not found"); };
    zip.OnSkippingFile = [&](qb::TZipWriter&, const std::string& name, const std::string& reason) {
        leftOut(name, reason);
    };
    // Zip returns the count of files added or replaced; left-out files do not change the exit code
    // of 0.
    const int added = zip.Zip();
    progress.Break();
    std::printf("%d file(s) added or replaced in %s\n", added, archive.c_str());
    return 0;
}

}  // namespace qbtool
