#pragma once
#include <string>
#include <string_view>

namespace qb::win {

// The system clipboard's text, for what a movie's text fields copy and
// paste. Reading gives nothing when the clipboard holds no text or another
// program keeps it open; writing then changes nothing.
std::u32string ReadClipboardText();
void WriteClipboardText(std::u32string_view text);

}  // namespace qb::win
