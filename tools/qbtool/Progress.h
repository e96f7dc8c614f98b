#pragma once
#include <cstdio>
#include <string>

namespace qbtool {

// Tells which file a long command is on: one line rewritten in place on a
// terminal, a line per file when the output goes to a file or a pipe.
class Progress {
public:
    explicit Progress(std::FILE* out);
    ~Progress();
    void Show(const std::string& text);
    // Before other output, so that it does not run into the progress line.
    void Break();

private:
    std::FILE* out_;
    bool terminal_;
    size_t shown_ = 0;  // length of the line on the terminal now
};

}  // namespace qbtool
