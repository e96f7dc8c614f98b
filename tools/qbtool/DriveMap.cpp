/*
 * Maps Windows drive paths onto folders of this machine. Add records a folder for a drive letter,
 * upper-cased so that "c:" and "C:" share one entry, and Map rewrites a stored path through that
 * table. A drive is mapped only after Add has named it.
 */
#include "tools/qbtool/DriveMap.h"

#include <algorithm>
#include <cctype>

namespace qbtool {

namespace {

char DriveOf(const std::string& path) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
}

}  // namespace

bool IsDrivePath(const std::string& path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

bool DriveMap::Add(const std::string& mapping) {
    // At least one folder character must follow "X:=", so "C:=" is refused.
    if (mapping.size() < 4 || !std::isalpha(static_cast<unsigned char>(mapping[0])) || mapping.compare(1, 2, ":=") != 0)
        return false;
    std::string folder = mapping.substr(3);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    folders_[DriveOf(mapping)] = folder;
    return true;
}

std::string DriveMap::Map(const std::string& stored) const {
    if (!IsDrivePath(stored)) return stored;
    const auto it = folders_.find(DriveOf(stored));
    if (it == folders_.end()) return stored;
    std::string rest = stored.substr(3);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    // A folder of "/" is kept whole when the trailing slashes are trimmed, so "C:=/" maps "C:\a\b"
    // to "/a/b", not "//a/b"; "C:=/mnt/c/" maps "C:\Movies\a.swf" to "/mnt/c/Movies/a.swf".
    return it->second == "/" ? "/" + rest : it->second + "/" + rest;
}

}  // namespace qbtool
