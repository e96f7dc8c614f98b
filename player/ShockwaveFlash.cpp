/*
 * Wraps a child window around a flash::Playback engine. The constructor registers the window
 * class, creates the window, starts the engine with a callback that only invalidates the window,
 * then stores `this` in GWLP_USERDATA and installs WindowProc so messages reach Handle. Paint
 * copies the engine's latest picture to the screen, or fills with the background when the sizes
 * differ. Input is first sorted by RouteInput (posted to the parent, dropped or kept); kept
 * messages become pointer, key, text and editing commands for the movie, with the clipboard used
 * for copy, cut and paste. The destructor must release the engine before it clears the pointer and
 * destroys the window.
 */
#include "player/ShockwaveFlash.h"

#include "player/SystemAudio.h"
#include "player/SystemFonts.h"
#include "platform/Clipboard.h"

#include <windowsx.h>

#include <cwctype>
#include <filesystem>
#include <vector>

namespace qb {
namespace {

const wchar_t kClassName[] = L"QuenbrookFlashPlayer";

void RegisterClassOnce() {
    WNDCLASSEXW wc{};
    // The class is registered only by the first construction; later ones find it and return here.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kClassName, &wc)) return;
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;  // replaced per window once `this` is known
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
}

// The whole file, whatever characters its path has; empty when unreadable.
std::vector<uint8_t> ReadFileW(const std::wstring& path) {
    std::vector<uint8_t> data;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return data;
    LARGE_INTEGER size{};
    // Files that are empty, or of 256 << 20 = 268435456 bytes or more, read as nothing; a failed
    // read yields empty, and a short read keeps just the bytes got.
    if (GetFileSizeEx(f, &size) && size.QuadPart > 0 && size.QuadPart < (int64_t{256} << 20)) {
        data.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        if (!ReadFile(f, data.data(), static_cast<DWORD>(data.size()), &got, nullptr)) got = 0;
        data.resize(got);
    }
    CloseHandle(f);
    return data;
}

// Whole-string comparison ignoring case: "high" matches L"High", while "Hig" fails because b[3] is
// still non-null when a runs out.
bool SameText(const std::wstring& a, const wchar_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return i == a.size() && !b[i];
}

}  // namespace

TShockwaveFlash::TShockwaveFlash(HWND parent, int left, int top, int width, int height) {
    RegisterClassOnce();
    hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, left, top, width, height,
                            parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The picture arrives from the playback thread; the window only repaints.
    playback_ = std::make_unique<flash::Playback>([hwnd = hwnd_] { InvalidateRect(hwnd, nullptr, FALSE); },
                                                  SystemAudio(), SystemFonts());
    // Messages sent during CreateWindowExW went to DefWindowProcW, so the starting size is taken
    // here from the client rectangle instead of from WM_SIZE; userdata is set before the procedure
    // so WindowProc finds `this` from its first call.
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
        RECT r{};
        GetClientRect(hwnd_, &r);
        playback_->SetSize(r.right, r.bottom);
    }
}

TShockwaveFlash::~TShockwaveFlash() {
    playback_.reset();  // no more repaint requests from its thread
    if (hwnd_) {
        // With the pointer cleared, WM_DESTROY and later messages go to DefWindowProcW and never
        // reach Handle on an object being torn down.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

void TShockwaveFlash::SetBounds(int left, int top, int width, int height) {
    if (hwnd_) MoveWindow(hwnd_, left, top, width, height, TRUE);
}

swf::LoadError TShockwaveFlash::SetMovie(const std::wstring& path) {
    movie_ = path;
    if (path.empty()) {
        playback_->Unload();
        return swf::LoadError::None;
    }
    // Files its scripts load come from the movie's own folder.
    swf::LoadError error = swf::LoadError::None;
    // An unreadable file becomes an empty byte vector; error stays None unless LoadBytes sets it.
    playback_->LoadBytes(ReadFileW(path), std::filesystem::path(path).parent_path(), &error);
    return error;
}

void TShockwaveFlash::SetQuality2(const std::wstring& quality) {
    render::Quality q;
    // AutoLow maps to Low, AutoHigh and Best to High; any other text changes neither quality_ nor
    // the engine, and quality_ keeps the caller's spelling.
    if (SameText(quality, L"Low") || SameText(quality, L"AutoLow")) q = render::Quality::Low;
    else if (SameText(quality, L"Medium")) q = render::Quality::Medium;
    else if (SameText(quality, L"High") || SameText(quality, L"AutoHigh") || SameText(quality, L"Best"))
        q = render::Quality::High;
    else return;
    quality_ = quality;
    playback_->SetQuality(q);
}

void TShockwaveFlash::SetBackgroundColor(int32_t rgb) {
    background_ = rgb;
    // Negative means the movie's own background; otherwise only the low 24 bits count, so
    // 0x12FF8040 becomes 0xFF8040.
    playback_->SetBackground(rgb < 0 ? std::nullopt : std::optional<uint32_t>(static_cast<uint32_t>(rgb) & 0xFFFFFF));
}

void TShockwaveFlash::SetLoop(bool loop) {
    loop_ = loop;
    playback_->SetLoop(loop);
}

void TShockwaveFlash::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client{};
    GetClientRect(hwnd_, &client);
    bool drawn = false;
    playback_->WithPicture([&](const render::Image& img) {
        // A picture is drawn only when it matches the client size exactly, so a stale one is never
        // stretched or cropped.
        if (img.Width != client.right || img.Height != client.bottom || img.Pixels.empty()) return;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = img.Width;
        bi.bmiHeader.biHeight = -img.Height;  // top-down rows
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, img.Width, img.Height, 0, 0, 0, img.Height, img.Pixels.data(), &bi,
                          DIB_RGB_COLORS);
        drawn = true;
    });
    if (!drawn) {
        // A size change the playback thread has not drawn for yet.
        const uint32_t rgb = background_ < 0 ? 0xFFFFFF : static_cast<uint32_t>(background_);
        HBRUSH brush = CreateSolidBrush(RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    }
    EndPaint(hwnd_, &ps);
}

LRESULT TShockwaveFlash::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const InputFilterFlags flags{InputFilterActive, ForwardMouseMove, ForwardMouseClick, ForwardKeys};
    HWND parent = GetParent(hwnd_);
    // RouteInput is told whether a live parent exists; the Parent route posts the message
    // asynchronously and returns 0 without waiting.
    switch (RouteInput(message, flags, parent && IsWindow(parent))) {
        case InputRoute::Parent:
            PostMessageW(parent, message, wParam, lParam);
            return 0;
        case InputRoute::Drop:
            return 0;
        case InputRoute::Control:
            break;
    }
    // Only the full-screen player lets the movie have the pointer and keys.
    if (InputFilterActive && MovieInput(message, wParam, lParam)) return 0;
    switch (message) {
        case WM_SETCURSOR:
            // Only the client area gets the player's pointer choices; borders and everything else
            // keep the default cursor.
            if (InputFilterActive && LOWORD(lParam) == HTCLIENT) {
                // The player's own choice comes first: a hidden pointer
                // stays hidden over any button.
                if (!ShowPointer || playback_->CursorHidden()) {
                    SetCursor(nullptr);
                    return TRUE;
                }
                if (playback_->WantsHandCursor()) {
                    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));  // IDC_HAND
                    return TRUE;
                }
            }
            return DefWindowProcW(hwnd_, message, wParam, lParam);
        case WM_SIZE:
            // The engine learns the new size here, so its next picture matches the client
            // rectangle that Paint checks.
            playback_->SetSize(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the picture covers everything
        case WM_PAINT:
            Paint();
            return 0;
        default:
            return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

bool TShockwaveFlash::MovieInput(UINT message, WPARAM wParam, LPARAM lParam) {
    using P = flash::Playback::Pointer;
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_MOUSEMOVE:
            playback_->PointerInput(P::Move, x, y);
            return true;
        case WM_LBUTTONDOWN:
            // The movie hears the release even if it comes outside the window.
            SetCapture(hwnd_);
            playback_->PointerInput(P::Down, x, y);
            return true;
        case WM_LBUTTONUP:
            if (GetCapture() == hwnd_) ReleaseCapture();
            playback_->PointerInput(P::Up, x, y);
            return true;
        case WM_MOUSEWHEEL:
            // A notch is three lines, as the system's default scrolls.
            playback_->WheelInput(GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
            return true;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            playback_->KeyInput(down, static_cast<int>(wParam), KeyCharacter(static_cast<UINT>(wParam)));
            // Editing commands come only from WM_KEYDOWN, so they follow key autorepeat; system
            // keys reach the movie but make no command.
            if (message == WM_KEYDOWN) EditingKey(static_cast<UINT>(wParam));
            // System keys return false so Handle still passes them to DefWindowProcW, keeping Alt
            // shortcuts working.
            return message == WM_KEYDOWN || message == WM_KEYUP;
        }
        case WM_CHAR:
        case WM_IME_CHAR:
            // What the keyboard or the input method typed; the control
            // characters among them are the editing keys' business.
            TypedUnit(static_cast<wchar_t>(wParam));
            return true;
        default:
            return false;
    }
}

void TShockwaveFlash::TypedUnit(wchar_t unit) {
    // A high half waits for its partner; a second high half replaces the first.
    if (unit >= 0xD800 && unit < 0xDC00) {
        highSurrogate_ = unit;
        return;
    }
    char32_t c = unit;
    if (unit >= 0xDC00 && unit < 0xE000) {
        // A low half with no high half pending is dropped. D83D then DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        if (!highSurrogate_) return;
        c = 0x10000 + ((static_cast<char32_t>(highSurrogate_) - 0xD800) << 10) + (unit - 0xDC00);
    }
    // Any unit other than a high half clears the pending one, so an unpaired high half is lost.
    highSurrogate_ = 0;
    // Control characters and DEL never reach the text field; the editing keys handle those.
    if (c < 32 || c == 127) return;
    playback_->TextInput(std::u32string(1, c));
}

void TShockwaveFlash::EditingKey(UINT virtualKey) {
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const auto command = movie::FieldCommandForKey(static_cast<int>(virtualKey), shift, ctrl);
    if (!command) return;
    using C = movie::FieldCommand;
    const bool paste = *command == C::Paste, copies = *command == C::Copy || *command == C::Cut;
    // The clipboard is read only for Paste; for Copy and Cut the string goes in empty and is
    // written to the clipboard only if it is non-empty after TextCommand.
    std::u32string clipboard = paste ? win::ReadClipboardText() : std::u32string();
    playback_->TextCommand(*command, clipboard);
    if (copies && !clipboard.empty()) win::WriteClipboardText(clipboard);
}

uint32_t TShockwaveFlash::KeyCharacter(UINT virtualKey) {
    // The character the key makes with the shift state now; dead keys and
    // keys that make none give 0.
    BYTE state[256]{};
    // The snapshot carries Shift, Caps Lock and AltGr, so the character matches what the user
    // would type now.
    if (!GetKeyboardState(state)) return 0;
    wchar_t out[4]{};
    const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    const int n = ToUnicode(virtualKey, scan, state, out, 4, 0x4);  // 0x4: leave the dead-key state alone
    // Only a single UTF-16 unit counts: dead keys (negative), keys with no character, and results
    // of two or more units all give 0.
    return n == 1 ? static_cast<uint32_t>(out[0]) : 0;
}

LRESULT CALLBACK TShockwaveFlash::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TShockwaveFlash*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages that arrive before the constructor sets the pointer or after the destructor clears
    // it get default handling.
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

}  // namespace qb
