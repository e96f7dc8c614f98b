#pragma once
#include <string>

#include "builder/BackgroundWork.h"

namespace qb {

// The archive a setup file travels in: same folder and name, extension ".zip".
std::string MailArchivePath(const std::string& setupPath);

// Zips the setup file into its mail archive (updating an archive left from an
// earlier send) and answers the archive's path; answers "" and does nothing
// when there is no setup file. Zip errors pass to the caller. With `control`
// (work on its own thread) it reports the bytes zipped and gives up when
// asked, raising "User Aborted Operation" with the earlier archive untouched.
std::string ZipForMail(const std::string& setupPath, BackgroundWork::Control* control = nullptr);

}  // namespace qb
