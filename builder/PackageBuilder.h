#pragma once
#include <functional>
#include <string>
#include <vector>

namespace qb {

// Where a build finds its inputs. Each directory ends in its separator.
struct PackageSources {
    std::string WorkDir;    // holds the settings file "Quenbrook.dat"; receives the intermediate files
    std::string AppDir;     // the program's own folder: "QbMpegDll.dll", "blank.swf"
    std::string PiecesDir;  // the "build" folder: setup.pak, install.pak, Uninstall.pak, Saver.pak, ...
};

// Assembles a setup file: install.ini, the archive Install.dat, and the five
// pieces with their trailer. The builder window and `qbtool package` share it.
class PackageBuilder {
public:
    PackageBuilder(PackageSources sources, std::string saverName, std::string outputPath);

    // The files the archive is made of, in order (some may not exist).
    std::vector<std::string> ArchiveList() const;
    // Steps a progress bar takes: one per listed file plus the two copies.
    int ProgressMax() const { return static_cast<int>(ArchiveList().size()) + 2; }

    std::function<void()> OnStep;           // one step of progress done
    std::function<void()> ProcessMessages;  // lets a window repaint during the long parts
    // The file the build is working on now (a listed file or a piece).
    std::function<void(const std::string& path)> OnFile;
    // A listed file the archive goes without, and why.
    std::function<void(const std::string& path, const std::string& reason)> OnLeftOut;
    // Where a movie or sound path of the settings is found on this machine
    // (the settings may have been written on another); unset: as stored.
    std::function<std::string(const std::string& stored)> MapPath;
    // Fail rather than build a package that would play nothing.
    bool RequireMovie = false;

    // Writes everything; throws qb::Exception on any failure. The setup file
    // is written under a temporary name beside the output and takes its
    // place only when complete: a failure leaves whatever was at the output
    // path as it was.
    void Build();

private:
    std::string Piece(const std::string& name) const;
    void WriteInstallIni(const std::vector<std::string>& movies, const std::vector<std::string>& sounds) const;
    // Answers how many of the settings' movies went into the archive.
    size_t MakeArchive(const std::vector<std::string>& files, const std::vector<std::string>& movies) const;
    std::vector<std::string> Mapped(const std::vector<std::string>& stored) const;
    void WriteSetupFile() const;
    void Step() const;

    PackageSources src_;
    std::string name_;
    std::string output_;
};

}  // namespace qb
