#pragma once
#include <cstdio>
#include <string>

namespace qb {

// The players' log: lines on standard error, for what they pass over
// without troubling the user with a box (a screensaver has nobody to click it
// away). Flushed at once so that a line is there even if the process ends.
inline void WritePlayerLog(const std::string& line) {
    std::fprintf(stderr, "Quenbrook: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace qb
