#pragma once
#include <map>
#include <string>

namespace qbtool {

// Windows drive letters mapped to folders of this machine, so that settings
// the editor wrote ("C:\Movies\a.swf") can be built into a package here.
class DriveMap {
public:
    // Takes "C:=FOLDER"; false when the text is not of that form.
    bool Add(const std::string& mapping);
    // The stored path with a mapped drive put in its folder and "\" turned
    // into "/"; any other path as it is.
    std::string Map(const std::string& stored) const;

private:
    std::map<char, std::string> folders_;
};

// "X:\..." or "X:/...": a path that names a Windows drive.
bool IsDrivePath(const std::string& path);

}  // namespace qbtool
