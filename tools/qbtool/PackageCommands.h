#pragma once
#include <string>
#include <vector>

namespace qbtool {

// `package` and `zip`: the package builder and the zip writer on the command
// line. Both take the arguments after the command name and return the
// process exit code; errors are thrown as qb::Exception.
int PackageCommand(const std::vector<std::string>& args);
int ZipCommand(const std::string& archive, const std::vector<std::string>& files);

}  // namespace qbtool
