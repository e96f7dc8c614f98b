/*
 * Builds a setup package in a fixed order. It first checks that the output can be written. It then
 * writes install.ini from the settings, copies the uninstaller and saver pieces into the work
 * folder, and zips the listed files into Install.dat. Finally it concatenates five pieces into the
 * output, followed by a trailer that locates the last four. Progress comes from Step, called once
 * per copy and once per archived file, so a file left out of the archive takes no step.
 */
#include "builder/PackageBuilder.h"

#include "app/Errors.h"
#include "app/ProfileFile.h"
#include "app/SaverSettings.h"
#include "app/SaverUtils.h"
#include "builder/PackageLayout.h"
#include "builder/ZipWriter.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/ReplacementFile.h"

#include <algorithm>
#include <limits>

namespace qb {

namespace {

const char kSettingsName[] = "Quenbrook.dat";

// Pieces are streamed: the setup file can hold hundreds of megabytes of
// movies, and the window that waits for it must not freeze meanwhile.
uint32_t AppendPiece(File& out, const std::string& path, const std::string& outputPath,
                     const std::function<void()>& processMessages) {
    File in = File::Open(path, File::Mode::Read);
    if (!in) throw Exception("Unable to read " + path);
    std::vector<uint8_t> buffer(64 * 1024);
    uint64_t total = 0;
    for (;;) {
        // Each round restores the full 64 KiB, then shrinks the buffer to what Read returned; an
        // empty buffer marks the end of the piece.
        buffer.resize(64 * 1024);
        buffer.resize(in.Read(buffer));
        if (buffer.empty()) break;
        if (!out.Write(buffer)) throw Exception("Unable to write to " + outputPath);
        total += buffer.size();
        if (processMessages) processMessages();
    }
    // Checked after writing, since the length is only known then; the trailer stores each length
    // in 32 bits.
    if (total > std::numeric_limits<uint32_t>::max()) throw Exception("Piece too large: " + path);
    return static_cast<uint32_t>(total);
}

}  // namespace

PackageBuilder::PackageBuilder(PackageSources sources, std::string saverName, std::string outputPath)
    : src_(std::move(sources)), name_(std::move(saverName)), output_(std::move(outputPath)) {}

// Looks the piece up in the build folder without regard to case, so a piece stored as SETUP.PAK is
// found when asked for setup.pak.
std::string PackageBuilder::Piece(const std::string& name) const {
    return fs::FindIgnoringCase(src_.PiecesDir, name);
}

std::vector<std::string> PackageBuilder::ArchiveList() const {
    std::vector<std::string> files = {src_.WorkDir + name_ + ".scr",    src_.WorkDir + kSettingsName,
                                      src_.AppDir + "QbMpegDll.dll",    src_.AppDir + "blank.swf",
                                      src_.WorkDir + "Uninstall.exe",   Piece("Flash.ocx"),
                                      Piece("language.dat")};
    // Movies and sounds come from the settings file and pass through MapPath, so the list names
    // them where they lie on this machine.
    const SaverSettings s = ReadSettings(src_.WorkDir + kSettingsName, SettingsReader::Editor);
    for (const auto& list : {Mapped(s.Movies), Mapped(s.Sounds)}) files.insert(files.end(), list.begin(), list.end());
    return files;
}

std::vector<std::string> PackageBuilder::Mapped(const std::vector<std::string>& stored) const {
    if (!MapPath) return stored;
    std::vector<std::string> mapped;
    for (const auto& path : stored) mapped.push_back(MapPath(path));
    return mapped;
}

void PackageBuilder::Step() const {
    if (OnStep) OnStep();
}

void PackageBuilder::WriteInstallIni(const std::vector<std::string>& movies,
                                     const std::vector<std::string>& sounds) const {
    using namespace package;
    // Each packaged file gets a key of its bare file name whose value is one kind character;
    // movies and sounds are keyed by ExtractFileName of their stored paths.
    ProfileFile ini(src_.WorkDir + "install.ini");
    ini.WriteString(kIniSettings, kIniSaverName, name_);
    const std::pair<std::string, char> fixed[] = {
        {name_ + ".scr", kKindSaver},     {kSettingsName, kKindSupport}, {"QbMpegDll.dll", kKindSupport},
        {"Uninstall.exe", kKindSupport},  {"Flash.ocx", kKindPlayerControl}, {"Blank.swf", kKindSupport},
        {"Language.dat", kKindSaver}};
    for (const auto& [key, kind] : fixed) ini.WriteString(kIniFiles, key, std::string(1, kind));
    for (const auto& m : movies) ini.WriteString(kIniFiles, ExtractFileName(m), std::string(1, kKindMovie));
    for (const auto& s : sounds) ini.WriteString(kIniFiles, ExtractFileName(s), std::string(1, kKindSound));
    ini.Save();
}

size_t PackageBuilder::MakeArchive(const std::vector<std::string>& files,
                                   const std::vector<std::string>& movies) const {
    const std::string archive = src_.WorkDir + "Install.dat";
    // Removing it first keeps the writer from updating an old archive, which would carry stale
    // entries over into this one.
    fs::RemoveFile(archive);  // always made anew
    TZipWriter zip;
    zip.ZipName = archive;
    zip.FilesList = files;
    zip.PackLevel = 8;
    zip.ProcessMessages = ProcessMessages;
    size_t moviesAdded = 0;
    zip.OnStartZip = [this](TZipWriter&, const std::string& path, bool&) {
        if (OnFile) OnFile(path);
    };
    // A movie counts only when the archived path equals one of the mapped movie paths; progress
    // advances once per archived file.
    zip.OnEndZip = [&](TZipWriter&, const std::string& path, uint32_t, uint32_t, uint32_t) {
        if (std::find(movies.begin(), movies.end(), path) != movies.end()) ++moviesAdded;
        Step();
    };
    zip.OnNoSuchFile = [this](TZipWriter&, const std::string& path) {
        if (OnLeftOut) OnLeftOut(path, fs::FileExists(path) ? "not a file" : "not found");
    };
    zip.OnSkippingFile = [this](TZipWriter&, const std::string& path, const std::string& reason) {
        if (OnLeftOut) OnLeftOut(path, reason);
    };
    zip.Zip();
    return moviesAdded;
}

void PackageBuilder::WriteSetupFile() const {
    ReplacementFile setup(output_);
    File& out = setup.Stream();
    const std::string pieces[] = {Piece("setup.pak"), Piece("install.pak"), src_.WorkDir + "install.ini",
                                  src_.WorkDir + "Install.dat", Piece("language.dat")};
    package::Trailer trailer;
    // setup.pak leads the file and gets no trailer slot; its length becomes the offset where
    // install.pak starts.
    if (OnFile) OnFile(pieces[0]);
    uint64_t offset = AppendPiece(out, pieces[0], output_, ProcessMessages);
    for (size_t i = 1; i < 5; ++i) {
        if (OnFile) OnFile(pieces[i]);
        const uint32_t length = AppendPiece(out, pieces[i], output_, ProcessMessages);
        // Offsets are stored in 32 bits, so the start of each later piece must still fit.
        if (offset > std::numeric_limits<uint32_t>::max()) throw Exception("Setup file too large");
        // Slot i-1 records where piece i starts and its length: with setup.pak at 100 bytes and
        // install.pak at 50, slot 0 is {100, 50} and install.ini starts at 150.
        trailer.Pieces[i - 1] = {static_cast<uint32_t>(offset), length};
        offset += length;
    }
    const auto tail = package::EncodeTrailer(trailer);
    if (!out.Write(tail)) throw Exception("Unable to write to " + output_);
    setup.Commit();
}

void PackageBuilder::Build() {
    // Before any work, so that a wrong output path costs nothing.
    if (const std::string why = WhyNotWritable(output_); !why.empty())
        throw Exception("Cannot write " + output_ + ": " + why);
    const SaverSettings s = ReadSettings(src_.WorkDir + kSettingsName, SettingsReader::Editor);
    WriteInstallIni(s.Movies, s.Sounds);
    // The list names Uninstall.exe and NAME.scr before the copies below create them; MakeArchive
    // reads those files only afterwards.
    const std::vector<std::string> files = ArchiveList();

    // The copies' outcome is not checked: a missing piece just leaves its
    // entry out of the archive.
    fs::CopyFileTo(Piece("Uninstall.pak"), src_.WorkDir + "Uninstall.exe");
    Step();
    fs::CopyFileTo(Piece("Saver.pak"), src_.WorkDir + name_ + ".scr");
    Step();

    // Movies are counted against the same mapped paths ArchiveList gave the archive, so a movie
    // counts when its mapped path was zipped.
    if (MakeArchive(files, Mapped(s.Movies)) == 0 && RequireMovie)
        throw Exception(s.Movies.empty() ? "The settings list no movie" : "None of the listed movies could be added");
    WriteSetupFile();
}

}  // namespace qb
