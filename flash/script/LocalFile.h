#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace qb::script {

// The text of a file a movie asks for (XML.load, LoadVars.load,
// loadVariables), read from the movie's own folder or below it. Nothing
// for a URL with a scheme, an absolute path, a path that climbs out of the
// folder (by "..", or a link pointing elsewhere), a missing or oversized
// file, or a movie with no folder. A query or fragment is dropped; a
// UTF-16 file becomes UTF-8; a UTF-8 byte order mark goes.
std::optional<std::string> ReadBesideMovie(const std::filesystem::path& folder, const std::string& url);

constexpr size_t kMaxLoadedFile = size_t{16} << 20;

}  // namespace qb::script
