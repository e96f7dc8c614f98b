/*
 * Writes progress text: on a terminal each Show overwrites the previous line through a carriage
 * return, and otherwise each text goes on a line of its own.
 */
#include "tools/qbtool/Progress.h"

#ifdef _WIN32
#include <io.h>
#define QB_ISATTY _isatty
#define QB_FILENO _fileno
#else
#include <unistd.h>
#define QB_ISATTY isatty
#define QB_FILENO fileno
#endif

namespace qbtool {

Progress::Progress(std::FILE* out) : out_(out), terminal_(QB_ISATTY(QB_FILENO(out)) != 0) {}

Progress::~Progress() { Break(); }

void Progress::Show(const std::string& text) {
    if (!terminal_) {
        std::fprintf(out_, "%s\n", text.c_str());
        std::fflush(out_);
        return;
    }
    // Spaces over what is left of a longer earlier line.
    const std::string blank(shown_ > text.size() ? shown_ - text.size() : 0, ' ');
    // Writes the text, spaces over the leftover, then returns to column 0 and writes the text
    // again, so the cursor ends right after it; e.g. shown_ 10 and text 6 gives four spaces.
    std::fprintf(out_, "\r%s%s\r%s", text.c_str(), blank.c_str(), text.c_str());
    std::fflush(out_);
    shown_ = text.size();
}

void Progress::Break() {
    // Only a terminal line that is still open needs a newline; shown_ 0 marks it as closed.
    if (terminal_ && shown_ > 0) std::fputc('\n', out_);
    shown_ = 0;
}

}  // namespace qbtool
