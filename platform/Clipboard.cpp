/*
 * Moves text between the Windows clipboard's UTF-16 format and UTF-32 strings. Two guards tie
 * resources to scope. The clipboard stays open only while an OpenedClipboard lives. The memory for
 * a write is freed on every early return unless SetClipboardData has taken it.
 */
#include "platform/Clipboard.h"

#include <windows.h>

#include <cstring>

namespace qb::win {
namespace {

// Opened for as long as it lives.
class OpenedClipboard {
public:
    // When OpenClipboard fails, open_ stays false and the destructor does not close anything.
    OpenedClipboard() : open_(OpenClipboard(nullptr) != 0) {}
    ~OpenedClipboard() {
        if (open_) CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    bool Open() const { return open_; }

private:
    bool open_;
};

// Memory handed to the clipboard, freed unless the clipboard took it.
class ClipboardMemory {
public:
    explicit ClipboardMemory(size_t bytes) : h_(GlobalAlloc(GMEM_MOVEABLE, bytes)) {}
    ~ClipboardMemory() {
        if (h_) GlobalFree(h_);
    }
    ClipboardMemory(const ClipboardMemory&) = delete;
    ClipboardMemory& operator=(const ClipboardMemory&) = delete;
    HGLOBAL Get() const { return h_; }
    void Release() { h_ = nullptr; }

private:
    HGLOBAL h_;
};

}  // namespace

std::u32string ReadClipboardText() {
    std::u32string out;
    OpenedClipboard clipboard;
    if (!clipboard.Open()) return out;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) return out;
    const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
    if (!text) return out;
    // GlobalSize can be larger than the text, so the walk also stops at the first NUL.
    const size_t units = GlobalSize(data) / sizeof(wchar_t);
    for (size_t i = 0; i < units && text[i]; ++i) {
        const char32_t u = text[i];
        // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. Unpaired surrogates are copied unchanged.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out.push_back(0x10000 + ((u - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            out.push_back(u);
        }
    }
    GlobalUnlock(data);
    return out;
}

void WriteClipboardText(std::u32string_view text) {
    std::wstring units;
    for (char32_t c : text) {
        // This is the reverse split: 0x1F600 minus 0x10000 is 0xF600, which gives D800+0x3D and
        // DC00+0x200. Values past 0x10FFFF are dropped.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            units.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else if (c < 0x10000) {
            // CR is turned into LF first, so the loop below makes each CR and each LF into one CR
            // LF pair.
            units.push_back(static_cast<wchar_t>(c == '\r' ? L'\n' : c));
        }
    }
    // Windows text breaks lines with CR LF.
    std::wstring crlf;
    for (wchar_t u : units) {
        if (u == L'\n') crlf += L"\r\n";
        else crlf.push_back(u);
    }
    // The extra unit holds the terminating NUL that memcpy copies.
    ClipboardMemory memory((crlf.size() + 1) * sizeof(wchar_t));
    if (!memory.Get()) return;
    void* dest = GlobalLock(memory.Get());
    if (!dest) return;
    std::memcpy(dest, crlf.c_str(), (crlf.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory.Get());
    // The memory is filled before the clipboard is opened, so the clipboard stays open only
    // briefly. EmptyClipboard must succeed before this process may set data.
    OpenedClipboard clipboard;
    if (!clipboard.Open() || !EmptyClipboard()) return;
    // Once SetClipboardData succeeds the system owns the memory, so the guard must not free it.
    if (SetClipboardData(CF_UNICODETEXT, memory.Get())) memory.Release();
}

}  // namespace qb::win
