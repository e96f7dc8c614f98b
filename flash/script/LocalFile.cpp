/*
 * Reads a file a script asked for, only from the movie's folder or below, by two checks in turn.
 * RelativePath rejects the URL by its text alone: schemes, drives, absolute paths, or '..' above
 * the top. ReadBesideMovie then resolves both the folder and the file with canonical, which
 * follows links, so Within can reject a target that lands outside the folder. The size is checked
 * against kMaxLoadedFile before any byte is read, and a leading byte order mark decides whether
 * the text is converted from UTF-16 or only stripped.
 */
#include "flash/script/LocalFile.h"

#include "flash/script/Value.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace qb::script {

namespace {

namespace fs = std::filesystem;

// The path below the folder a relative URL names, or nothing when it is no
// such thing.
std::optional<fs::path> RelativePath(std::string url) {
    url = url.substr(0, url.find_first_of("?#"));
    if (url.empty() || url[0] == '/' || url[0] == '\\') return std::nullopt;
    // "http:", "file:", "C:" and every other scheme or drive.
    const size_t colon = url.find(':');
    // Any colon refuses the URL, not only one ending a scheme, so data/a:b.txt is refused too.
    if (colon != std::string::npos) return std::nullopt;
    std::vector<std::string> parts;
    size_t from = 0;
    // Both separators split; empty and "." parts vanish and ".." pops, so a/./b/../c gives [a, c]
    // while a/../../b climbs above the top and is refused.
    while (from <= url.size()) {
        const size_t sep = url.find_first_of("/\\", from);
        const std::string part = url.substr(from, sep == std::string::npos ? std::string::npos : sep - from);
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (sep == std::string::npos) break;
        from = sep + 1;
    }
    if (parts.empty()) return std::nullopt;
    fs::path p;
    for (const std::string& part : parts) p /= fs::path(std::u8string(part.begin(), part.end()));
    return p;
}

// Whether `inner` (both made canonical) lies within `outer`.
bool Within(const fs::path& outer, const fs::path& inner) {
    // Compares whole components, so /m/database is not within /m/data.
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i)
        if (i == inner.end() || *o != *i) return false;
    return true;
}

std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian) {
    std::string out;
    // Starts past the two-byte mark; a final odd byte is ignored.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto hi = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
        const auto lo = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
        out += Utf8(static_cast<uint32_t>(hi << 8 | lo));
    }
    return out;
}

}  // namespace

std::optional<std::string> ReadBesideMovie(const fs::path& folder, const std::string& url) {
    if (folder.empty()) return std::nullopt;
    const std::optional<fs::path> relative = RelativePath(url);
    if (!relative) return std::nullopt;
    std::error_code ec;
    const fs::path base = fs::canonical(folder, ec);
    if (ec) return std::nullopt;
    // canonical fails on a missing file, so that case ends here.
    const fs::path file = fs::canonical(base / *relative, ec);
    if (ec || !Within(base, file) || !fs::is_regular_file(file, ec)) return std::nullopt;
    const auto size = fs::file_size(file, ec);
    if (ec || size > kMaxLoadedFile) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return Utf16ToUtf8(bytes, false);
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') return Utf16ToUtf8(bytes, true);
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    return bytes;
}

}  // namespace qb::script
