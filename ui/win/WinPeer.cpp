/*
 * Connects each framework control to a native Win32 window and keeps the two in step in both
 * directions. The constructor picks a window class and styles from the control's kind, creates the
 * window and pushes font, hints, items, state and visibility into it. Later changes arrive through
 * Update and UpdateChild, which resend only the affected part. Window messages come back through
 * WindowProc to OnMessage, which turns commands, notifications and mouse input into calls on the
 * control or its windowless children. A peer is found from a handle through the window's user
 * data, and the updating_ counter brackets text, item and state writes so the notifications they
 * cause are not reported back as user actions.
 */
#include "ui/win/WinPeer.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "ui/Application.h"
#include "ui/Backend.h"
#include "ui/Form.h"
#include "ui/Menus.h"
#include "ui/StdControls.h"
#include "ui/win/GdiCanvas.h"

namespace qb::ui::win {
namespace {

// Class registered by RegisterOwnClass for forms, containers, group boxes and other non-standard
// controls; IsOwnClassWindow compares window class names against it.
const wchar_t kClassName[] = L"QbWindow";
// Menu command ids start above the dialog ids (IDOK, IDCANCEL...) that the
// dialog manager sends for Enter and Escape, so a key never runs a menu item.
const size_t kFirstMenuId = 100;

// The static initializer runs once per process, so every peer can call this before creating a
// window. It also loads the common controls that the progress bar, tab strip and tooltip classes
// need.
void RegisterOwnClass() {
    static bool done = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_TAB_CLASSES};
        InitCommonControlsEx(&icc);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        // CS_DBLCLKS makes WM_LBUTTONDBLCLK arrive, which MouseMessage treats as a left press.
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        // Every window of this class routes through WindowProc, which finds the peer from the
        // window's user data.
        wc.lpfnWndProc = WinPeer::WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
        wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
        wc.lpszClassName = kClassName;
        RegisterClassExW(&wc);
        return true;
    }();
    (void)done;
}

// Class name, style and extended style handed to CreateWindowExW by the constructor.
struct WindowStyle {
    const wchar_t* cls;
    DWORD style;
    DWORD exStyle;
};

// Forms embedded in a host window become plain children of the own class, top-level forms get a
// frame chosen by their border style, and any other non-StdControl gets an own-class container.
// StdControls map to a system class, for example a multi-select ListBox becomes a LISTBOX with
// LBS_EXTENDEDSEL.
WindowStyle StyleOf(WinControl& c) {
    if (auto* f = dynamic_cast<Form*>(&c)) {
        // An embedded form has no frame or caption, so it sits inside the host's client area like
        // a panel.
        if (f->HostWindow()) return {kClassName, WS_CHILD | WS_CLIPCHILDREN, 0};
        DWORD style = WS_CLIPCHILDREN;
        switch (f->GetBorderStyle()) {
            case BorderStyle::None: style |= WS_POPUP; break;
            case BorderStyle::Single: style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX; break;
            case BorderStyle::Dialog: style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME; break;
            case BorderStyle::Sizeable: style |= WS_OVERLAPPEDWINDOW; break;
        }
        // A stay-on-top form is created topmost rather than raised later.
        DWORD ex = f->StayOnTop() ? WS_EX_TOPMOST : 0;
        if (f->GetBorderStyle() == BorderStyle::Dialog) ex |= WS_EX_DLGMODALFRAME;
        return {kClassName, style, ex};
    }
    DWORD base = WS_CHILD | WS_CLIPSIBLINGS;
    auto* s = dynamic_cast<StdControl*>(&c);
    // WS_EX_CONTROLPARENT lets keyboard navigation with Tab descend into the children of this
    // window.
    if (!s) return {kClassName, base | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    switch (s->Kind()) {
        case WindowKind::Container:
        case WindowKind::GroupBox:
        case WindowKind::Form: return {kClassName, base | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
        // SS_NOTIFY makes the label send STN_CLICKED, which Command receives under the same code
        // as BN_CLICKED.
        case WindowKind::Label: return {L"STATIC", base | SS_NOTIFY, 0};
        case WindowKind::PushButton: return {L"BUTTON", base | WS_TABSTOP | BS_PUSHBUTTON, 0};
        case WindowKind::CheckBox: return {L"BUTTON", base | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
        // A plain BS_RADIOBUTTON does not check itself when clicked; the check shown always comes
        // from SyncState.
        case WindowKind::RadioButton: return {L"BUTTON", base | WS_TABSTOP | BS_RADIOBUTTON, 0};
        case WindowKind::Edit: return {L"EDIT", base | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case WindowKind::Memo:
            return {L"EDIT", base | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN, WS_EX_CLIENTEDGE};
        case WindowKind::ListBox: {
            auto* l = static_cast<ListBox*>(s);
            // The horizontal bar shows only when an entry is wider than the list.
            return {L"LISTBOX", base | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | (l->MultiSelect() ? LBS_EXTENDEDSEL : 0),
                    WS_EX_CLIENTEDGE};
        }
        // CBS_DROPDOWNLIST gives a list-only combo without an edit field, so only selection
        // changes are reported.
        case WindowKind::ComboBox: return {L"COMBOBOX", base | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
        case WindowKind::ProgressBar: return {PROGRESS_CLASSW, base, 0};
        case WindowKind::TabStrip: return {WC_TABCONTROLW, base | WS_TABSTOP, 0};
    }
    // Reached for any kind the switch does not list, giving an own-class child without clipping of
    // children.
    return {kClassName, base, 0};
}

bool IsOwnClassWindow(HWND h) {
    wchar_t name[32] = {};
    GetClassNameW(h, name, 32);
    return lstrcmpW(name, kClassName) == 0;
}

// Recursive: every leaf item is appended to ids in menu order and gets command id kFirstMenuId
// plus its index there, while submenus and separators take no id. For a bar with popup {A, B}
// followed by leaf C, A, B and C get 100, 101 and 102. A caption "-" becomes a separator, and a
// shortcut follows a tab so Windows lines it up on the right.
HMENU BuildMenu(const MenuItem& root, bool popup, std::vector<MenuItem*>& ids, UINT cp) {
    HMENU m = popup ? CreatePopupMenu() : CreateMenu();
    for (MenuItem* item : root.Items()) {
        // An item's own code page wins; zero falls back to the code page passed in for the whole
        // menu.
        std::wstring text = Widen(item->Caption(), item->CaptionCodePage() ? item->CaptionCodePage() : cp);
        if (!item->ShortCut().empty()) text += L"\t" + Widen(item->ShortCut(), cp);
        UINT flags = (item->Enabled() ? MF_ENABLED : MF_GRAYED) | (item->Checked() ? MF_CHECKED : MF_UNCHECKED);
        if (item->Caption() == "-") {
            AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
        } else if (!item->Items().empty()) {
            // For MF_POPUP the submenu handle is the id, so the parent menu holds the submenu and
            // destroying the parent also destroys it.
            AppendMenuW(m, flags | MF_POPUP, (UINT_PTR)BuildMenu(*item, true, ids, cp), text.c_str());
        } else {
            ids.push_back(item);
            AppendMenuW(m, flags | MF_STRING, kFirstMenuId + ids.size() - 1, text.c_str());
        }
    }
    return m;
}

}  // namespace

// The parent handle comes from the parent control's peer when that is a WinPeer. An embedded form
// uses its host handle instead.
WinPeer::WinPeer(WinControl& control) : control_(control) {
    RegisterOwnClass();
    WindowStyle style = StyleOf(control);
    auto* form = dynamic_cast<Form*>(&control);
    HWND parent = nullptr;
    if (control.Parent())
        if (auto* pp = dynamic_cast<WinPeer*>(control.Parent()->Peer())) parent = pp->hwnd_;
    if (form && form->HostWindow()) {
        parent = static_cast<HWND>(form->HostWindow());
        // An embedded form whose host handle is no longer a window gets no window of its own, and
        // CreatePeer then discards the peer.
        if (!IsWindow(parent)) return;
    }
    // A control other than a form needs a parent window; without one nothing is created.
    if (!form && !parent) return;

    // Bounds are in the parent's client coordinates, or screen coordinates for a top-level form.
    RECT r{control.Left(), control.Top(), control.Left() + control.Width(), control.Top() + control.Height()};
    if (form) {
        // A form's bounds are its client area; the frame goes around it.
        AdjustWindowRectEx(&r, style.style, form->Menu() != nullptr, style.exStyle);
        // After adjustment w and h are the outer size, frame, caption and menu bar included.
        int w = r.right - r.left, h = r.bottom - r.top;
        HWND over = form->CenterOn() ? [&]() -> HWND {
            auto* p = dynamic_cast<WinPeer*>(form->CenterOn()->Peer());
            return p ? p->hwnd_ : nullptr;
        }() : nullptr;
        if (over) {
            RECT o;
            GetWindowRect(over, &o);
            // Example: an owner at left 100 and 800 wide with a 300-wide form gives left 100 +
            // (800 - 300) / 2 = 350; a form larger than its owner ends up left of it.
            r.left = o.left + (o.right - o.left - w) / 2;
            r.top = o.top + (o.bottom - o.top - h) / 2;
        } else if (form->Centered()) {
            // Centering uses the primary screen size.
            r.left = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
            r.top = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
        } else {
            // Adjustment moved left and top outwards by the frame; resetting them puts the outer
            // corner of the window at the form's position.
            r.left = control.Left();
            r.top = control.Top();
        }
        r.right = r.left + w;
        r.bottom = r.top + h;
    }
    std::wstring text = Widen(control.GetText(), CodePage());
    // this travels as the creation parameter so that WindowProc can store it at WM_NCCREATE;
    // standard control classes run their own procedure and never see it.
    hwnd_ = CreateWindowExW(style.exStyle, style.cls, text.c_str(), style.style, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, parent, nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd_) return;
    // Standard controls are not ours: the pointer goes into their user data.
    if (!IsOwnClass()) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, (LONG_PTR)this);
    if (form && form->Menu()) {
        // The callback captures this, which is why the destructor clears it before anything else.
        form->Menu()->Root().OnChange = [this] { RebuildMenu(); };
        RebuildMenu();
    }
    // Pushes the rest of the control's state into the new window.
    SyncAll();
}

// User data is cleared first so that messages sent while the window is torn down find no peer and
// go to DefWindowProcW. IsWindow is checked because a child's window can already be gone,
// destroyed together with its parent window.
WinPeer::~WinPeer() {
    if (auto* form = dynamic_cast<Form*>(&control_); form && form->Menu()) form->Menu()->Root().OnChange = nullptr;
    if (!hwnd_) return;
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    if (listSubclassed_) RemoveWindowSubclass(hwnd_, ListSubclass, 1);
    if (tip_ && IsWindow(tip_)) DestroyWindow(tip_);
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (menu_) DestroyMenu(menu_);
}

bool WinPeer::IsOwnClass() const { return IsOwnClassWindow(hwnd_); }

// A null handle gives null. Otherwise the user data is returned as the peer stored by WindowProc
// or the constructor, and it is 0 once the destructor has cleared it.
WinPeer* WinPeer::FromHandle(HWND h) { return h ? reinterpret_cast<WinPeer*>(GetWindowLongPtrW(h, GWLP_USERDATA)) : nullptr; }

// The whole menu is rebuilt on every change, so command ids restart at kFirstMenuId. The new menu
// is attached before the old one is destroyed, so the window never refers to a destroyed menu.
void WinPeer::RebuildMenu() {
    auto* form = dynamic_cast<Form*>(&control_);
    if (!form || !form->Menu() || !hwnd_) return;
    menuItems_.clear();
    HMENU fresh = BuildMenu(form->Menu()->Root(), false, menuItems_, CodePage());
    SetMenu(hwnd_, fresh);
    if (menu_) DestroyMenu(menu_);
    menu_ = fresh;
    DrawMenuBar(hwnd_);
}

// Walks up to the outermost control and returns its peer, or null when that peer is not a WinPeer.
WinPeer* WinPeer::Root() {
    ui::Control* c = &control_;
    while (c->Parent()) c = c->Parent();
    // The form asks while its own window is still being made.
    if (c == &control_) return this;
    return dynamic_cast<WinPeer*>(c->Peer());
}

// Only a form creates the tooltip window, lazily and owned by its own window; other peers return
// their tip_ unchanged. The maximum width lets long hints wrap, and the initial delay comes from
// Application::HintPause.
HWND WinPeer::ToolTip() {
    if (!tip_ && dynamic_cast<Form*>(&control_)) {
        tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 400);
        SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, Application::HintPause());
    }
    return tip_;
}

// Removes any tool already registered for this owner and id, then adds it again only if the hint
// should show. Calling it repeatedly is therefore harmless, and it also takes away hints that no
// longer apply. Windowed controls are keyed by their handle with TTF_IDISHWND; windowless children
// are keyed by their pointer, with a rectangle in the owner's client area.
void WinPeer::SetTool(ui::Control& c, HWND owner, UINT_PTR id, UINT flags) {
    WinPeer* root = Root();
    HWND tip = root ? root->ToolTip() : nullptr;
    if (!tip) return;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = owner;
    ti.uId = id;
    SendMessageW(tip, TTM_DELTOOLW, 0, (LPARAM)&ti);
    // A windowless control that is no longer a child here only has its tool removed.
    bool gone = !c.IsWindowed() && c.Parent() != &control_;
    auto* list = dynamic_cast<ListBox*>(&c);
    // Per-item hints apply only to a list's own window tool, not to rectangle tools.
    const bool itemHints = list && list->ItemHints() && (flags & TTF_IDISHWND);
    if (gone || (c.Hint().empty() && !itemHints) || !c.HintShown() || !c.Visible()) return;
    std::wstring text = Widen(c.Hint(), CodePageOf(c.GetFont()));
    // TTF_SUBCLASS makes the tooltip watch the owner's mouse messages itself, so no relaying is
    // needed.
    ti.uFlags = flags | TTF_SUBCLASS;
    ti.lpszText = text.data();
    if (itemHints) {
        // Asked for when it shows: the parent, our own window, answers with
        // the item under the pointer.
        ti.lpszText = LPSTR_TEXTCALLBACKW;
        if (HWND parent = GetParent(owner)) {
            ti.hwnd = parent;
            // The callback tool is registered under the parent, so a registration left there by an
            // earlier call is removed too. TTN_GETDISPINFOW then reaches the parent's OnMessage.
            SendMessageW(tip, TTM_DELTOOLW, 0, (LPARAM)&ti);
        }
    }
    // With TTF_IDISHWND the tooltip uses the whole window and ignores this rectangle; it matters
    // for windowless children.
    Rect b = c.BoundsRect();
    ti.rect = {b.left, b.top, b.right, b.bottom};
    SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
}

void WinPeer::SyncHint() {
    // The list is subclassed once; listSubclassed_ records success so later hint changes do not
    // subclass it again.
    if (auto* list = dynamic_cast<ListBox*>(&control_); list && list->ItemHints() && !listSubclassed_)
        listSubclassed_ = SetWindowSubclass(hwnd_, ListSubclass, 1, (DWORD_PTR)this) != FALSE;
    // A form gets no tool of its own, only its children do.
    if (!dynamic_cast<Form*>(&control_)) SetTool(control_, hwnd_, (UINT_PTR)hwnd_, TTF_IDISHWND);
    for (ui::Control* c : control_.Children())
        if (!c->IsWindowed()) SetTool(*c, hwnd_, (UINT_PTR)c, 0);
}

// Only hint, bounds and visibility changes of a windowless child change its tool.
void WinPeer::UpdateChild(ui::Control& child, Change what) {
    if (what == Change::Hint || what == Change::Bounds || what == Change::Visible) SetTool(child, hwnd_, (UINT_PTR)&child, 0);
}

// Font comes before items because SyncListExtent measures entries with the current font.
void WinPeer::SyncAll() {
    SyncFont();
    SyncHint();
    SyncItems();
    SyncState();
    // Forms stay hidden here; they appear only through Update with Change::Visible.
    ShowWindow(hwnd_, control_.Visible() && !dynamic_cast<Form*>(&control_) ? SW_SHOWNA : SW_HIDE);
    EnableWindow(hwnd_, control_.Enabled());
}

// Ignored until a window exists.
void WinPeer::Update(Change what) {
    if (!hwnd_) return;
    switch (what) {
        case Change::Text: SyncText(); break;
        case Change::Font:
            SyncFont();
            // The code page may have changed with the character set.
            SyncText();
            SyncItems();
            break;
        case Change::Bounds: SyncBounds(); break;
        case Change::Visible:
            // A form that becomes visible is shown activated and brought to the front; other
            // controls appear without taking activation.
            if (auto* f = dynamic_cast<Form*>(&control_); f && f->Visible()) {
                ShowWindow(hwnd_, SW_SHOW);
                SetForegroundWindow(hwnd_);
            } else {
                ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
            }
            break;
        case Change::Enabled: EnableWindow(hwnd_, control_.Enabled()); break;
        case Change::Items: SyncItems(); break;
        case Change::State: SyncState(); break;
        // A colour change repaints the whole window; Paint fills with the new colour.
        case Change::Color: InvalidateRect(hwnd_, nullptr, TRUE); break;
        case Change::Hint: SyncHint(); break;
    }
}

// A Memo is skipped because its text comes from its item list in SyncItems. The updating_ bracket
// keeps the EN_CHANGE that SetWindowTextW causes from coming back as an edit by the user.
void WinPeer::SyncText() {
    ++updating_;
    auto* s = dynamic_cast<StdControl*>(&control_);
    if (!s || s->Kind() != WindowKind::Memo) {
        // The text may have come from the window itself (typing): writing it
        // back would move the caret to the start under the user's fingers.
        const std::wstring text = Widen(control_.GetText(), CodePage());
        const int n = GetWindowTextLengthW(hwnd_);
        // One extra character holds the terminator that GetWindowTextW writes.
        std::wstring shown(n + 1, L'\0');
        GetWindowTextW(hwnd_, shown.data(), n + 1);
        shown.resize(n);
        if (shown != text) SetWindowTextW(hwnd_, text.c_str());
    }
    --updating_;
    // Own-class windows draw their text in Paint (group box caption, panel text), so they need a
    // repaint.
    if (IsOwnClass()) InvalidateRect(hwnd_, nullptr, TRUE);
}

void WinPeer::SyncFont() {
    font_.Reset(MakeFont(control_.GetFont()));
    // TRUE asks the control to redraw with the new font.
    SendMessageW(hwnd_, WM_SETFONT, (WPARAM)font_.Get(), TRUE);
    // Menu captions are rebuilt because the code page may follow the font.
    if (dynamic_cast<Form*>(&control_)) RebuildMenu();
    if (dynamic_cast<ListBox*>(&control_)) SyncListExtent();
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// Measures every entry with the list's current font and sets the horizontal extent, so the scroll
// bar appears only when the widest entry is wider than the list. Example: widest 180 px with an
// edge width of 2 gives 180 + 4 + 4 = 188; no entries or only empty ones give 0 and no bar.
void WinPeer::SyncListExtent() {
    HDC dc = GetDC(hwnd_);
    if (!dc) return;
    // A DC from GetDC starts with the default font, so the list's font is selected in for
    // measuring and the old one restored before release.
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageW(hwnd_, WM_GETFONT, 0, 0));
    int widest = 0;
    const int count = (int)SendMessageW(hwnd_, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        const int length = (int)SendMessageW(hwnd_, LB_GETTEXTLEN, i, 0);
        if (length <= 0) continue;
        std::wstring text(length + 1, L'\0');
        SendMessageW(hwnd_, LB_GETTEXT, i, (LPARAM)text.data());
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), length, &size);
        widest = std::max(widest, (int)size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    // The list draws its items a few pixels in from its edge.
    SendMessageW(hwnd_, LB_SETHORIZONTALEXTENT, widest ? widest + 2 * GetSystemMetrics(SM_CXEDGE) + 4 : 0, 0);
}

// Answers TTN_GETDISPINFOW for a list with item hints. The returned pointer refers to itemTip_ and
// stays valid until the next call; it points to an empty string when the pointer is not over an
// item.
wchar_t* WinPeer::ItemUnderPointerText() {
    itemTip_.clear();
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(hwnd_, &p);
    const LRESULT hit = SendMessageW(hwnd_, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
    if (HIWORD(hit) == 0) {  // over an item, not below the last one
        const int index = LOWORD(hit);
        const int length = (int)SendMessageW(hwnd_, LB_GETTEXTLEN, index, 0);
        if (length > 0) {
            itemTip_.assign(length + 1, L'\0');
            SendMessageW(hwnd_, LB_GETTEXT, index, (LPARAM)itemTip_.data());
            itemTip_.resize(length);
        }
    }
    // Records the item whose text is now shown, so that ListSubclass can tell when the pointer
    // reaches a different one.
    hintItem_ = HIWORD(hit) == 0 ? LOWORD(hit) : -1;
    return itemTip_.data();
}

// Watches the pointer over a list whose hint is the item under it: moving
// to another item takes the old item's hint away, so that the next one
// shows with the new text.
LRESULT CALLBACK WinPeer::ListSubclass(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    // data is the peer passed to SetWindowSubclass in SyncHint.
    auto* peer = reinterpret_cast<WinPeer*>(data);
    if (msg == WM_MOUSEMOVE) {
        // lp of WM_MOUSEMOVE already holds client coordinates of the list, which LB_ITEMFROMPOINT
        // expects.
        const LRESULT hit = SendMessageW(h, LB_ITEMFROMPOINT, 0, lp);
        const int item = HIWORD(hit) == 0 ? LOWORD(hit) : -1;
        if (item != peer->hintItem_) {
            peer->hintItem_ = item;
            // TTM_POP hides the shown tip; the next hover asks for text again through
            // TTN_GETDISPINFOW.
            if (WinPeer* root = peer->Root(); root && root->tip_) SendMessageW(root->tip_, TTM_POP, 0, 0);
        }
    }
    // Every message goes on to the list, so its own handling and the tooltip's subclass still see
    // it.
    return DefSubclassProc(h, msg, wp, lp);
}

// A form only resizes and keeps its position: its Width and Height are client size, turned into
// outer size with the window's current styles and menu. Other controls move and resize in parent
// coordinates and repaint.
void WinPeer::SyncBounds() {
    if (dynamic_cast<Form*>(&control_)) {
        RECT r{0, 0, control_.Width(), control_.Height()};
        AdjustWindowRectEx(&r, GetWindowLongW(hwnd_, GWL_STYLE), GetMenu(hwnd_) != nullptr, GetWindowLongW(hwnd_, GWL_EXSTYLE));
        SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    MoveWindow(hwnd_, control_.Left(), control_.Top(), control_.Width(), control_.Height(), TRUE);
}

// Only StdControls with an item list take part. Each call empties the native list and refills it,
// which clears the selection, so SyncState runs at the end to restore it.
void WinPeer::SyncItems() {
    auto* s = dynamic_cast<StdControl*>(&control_);
    if (!s || !s->ItemList()) return;
    ++updating_;
    const Strings& items = *s->ItemList();
    UINT cp = CodePage();
    switch (s->Kind()) {
        case WindowKind::ListBox:
            SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
            // The temporary from Widen lives until the end of the full expression, so its pointer
            // is valid for the whole send.
            for (int i = 0; i < items.Count(); ++i) SendMessageW(hwnd_, LB_ADDSTRING, 0, (LPARAM)Widen(items[i], cp).c_str());
            SyncListExtent();
            break;
        case WindowKind::ComboBox:
            SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
            for (int i = 0; i < items.Count(); ++i) SendMessageW(hwnd_, CB_ADDSTRING, 0, (LPARAM)Widen(items[i], cp).c_str());
            break;
        case WindowKind::TabStrip:
            SendMessageW(hwnd_, TCM_DELETEALLITEMS, 0, 0);
            for (int i = 0; i < items.Count(); ++i) {
                std::wstring w = Widen(items[i], cp);
                TCITEMW item{};
                item.mask = TCIF_TEXT;
                // w outlives the TCM_INSERTITEMW send that reads pszText.
                item.pszText = w.data();
                SendMessageW(hwnd_, TCM_INSERTITEMW, i, (LPARAM)&item);
            }
            break;
        case WindowKind::Memo: {
            std::string text = items.Text();
            // The last two characters are dropped from the joined text before it is shown.
            if (text.size() >= 2) text.resize(text.size() - 2);
            SetWindowTextW(hwnd_, Widen(text, cp).c_str());
            break;
        }
        default: break;
    }
    --updating_;
    SyncState();
}

// State() means something different per kind: the check for buttons, the selected index for combo
// and tab strip, and the length limit for an edit.
void WinPeer::SyncState() {
    auto* s = dynamic_cast<StdControl*>(&control_);
    if (!s) return;
    ++updating_;
    switch (s->Kind()) {
        case WindowKind::CheckBox:
        case WindowKind::RadioButton: SendMessageW(hwnd_, BM_SETCHECK, s->State() ? BST_CHECKED : BST_UNCHECKED, 0); break;
        case WindowKind::ListBox: {
            auto* l = static_cast<ListBox*>(s);
            if (!l->MultiSelect()) {
                // An index of -1 clears the selection of a single-select list.
                SendMessageW(hwnd_, LB_SETCURSEL, l->ItemIndex(), 0);
                break;
            }
            // For LB_SETSEL the selected flag is wParam and the index is lParam.
            for (int i = 0; i < l->Items().Count(); ++i) SendMessageW(hwnd_, LB_SETSEL, l->Selected(i), i);
            // FALSE keeps the list from scrolling to show the caret item.
            if (l->ItemIndex() >= 0) SendMessageW(hwnd_, LB_SETCARETINDEX, l->ItemIndex(), FALSE);
            break;
        }
        case WindowKind::ComboBox: SendMessageW(hwnd_, CB_SETCURSEL, s->State(), 0); break;
        case WindowKind::TabStrip: SendMessageW(hwnd_, TCM_SETCURSEL, s->State(), 0); break;
        case WindowKind::Edit: SendMessageW(hwnd_, EM_SETLIMITTEXT, s->State(), 0); break;
        case WindowKind::ProgressBar: {
            auto* p = static_cast<ProgressBar*>(s);
            // The range is set before the position so the position is checked against the new
            // range.
            SendMessageW(hwnd_, PBM_SETRANGE32, p->Min(), p->Max());
            SendMessageW(hwnd_, PBM_SETPOS, p->Position(), 0);
            break;
        }
        default: break;
    }
    --updating_;
}

// Background erase is not requested because WM_ERASEBKGND is swallowed and Paint fills everything.
// With now the paint happens before returning.
void WinPeer::Invalidate(const Rect* r, bool now) {
    if (!hwnd_) return;
    if (r) {
        RECT rc{r->left, r->top, r->right, r->bottom};
        InvalidateRect(hwnd_, &rc, FALSE);
    } else {
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
    if (now) UpdateWindow(hwnd_);
}

// The parent's WM_COMMAND forwards the notification code here. Notifications caused by the peer's
// own writes are dropped while updating_ is non-zero.
void WinPeer::Command(WORD code) {
    if (updating_) return;
    auto* s = dynamic_cast<StdControl*>(&control_);
    if (!s) return;
    switch (code) {
        case BN_CLICKED:  // also STN_CLICKED (0) for labels
            if (s->Kind() == WindowKind::CheckBox) {
                // A check box reports its new check state; other clickable kinds report 1.
                s->FromPeer(PeerEvent::Clicked, SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED, {});
            } else if (s->Kind() != WindowKind::Edit && s->Kind() != WindowKind::Memo &&
                       s->Kind() != WindowKind::ListBox && s->Kind() != WindowKind::ComboBox) {
                s->FromPeer(PeerEvent::Clicked, 1, {});
            }
            break;
        case EN_CHANGE:
            if (s->Kind() == WindowKind::Edit || s->Kind() == WindowKind::Memo) {
                int n = GetWindowTextLengthW(hwnd_);
                std::wstring w(n + 1, L'\0');
                GetWindowTextW(hwnd_, w.data(), n + 1);
                w.resize(n);
                // The window text is turned back to the control's code page.
                s->FromPeer(PeerEvent::TextEdited, 0, Narrow(w, CodePage()));
            }
            break;
        case LBN_SELCHANGE:  // == CBN_SELCHANGE
            if (auto* l = dynamic_cast<ListBox*>(s)) {
                std::vector<int> selected;
                int count = l->Items().Count();
                for (int i = 0; i < count; ++i)
                    if (SendMessageW(hwnd_, LB_GETSEL, i, 0) > 0) selected.push_back(i);
                l->SelectionFromPeer(selected, (int)SendMessageW(hwnd_, LB_GETCARETINDEX, 0, 0));
            }
            else if (s->Kind() == WindowKind::ComboBox)
                s->FromPeer(PeerEvent::SelectionChanged, (int)SendMessageW(hwnd_, CB_GETCURSEL, 0, 0), {});
            break;
    }
}

// Paints into an off-screen bitmap and copies it in one BitBlt: background colour, group box frame
// or panel bevel and text, then each visible windowless child.
void WinPeer::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client;
    GetClientRect(hwnd_, &client);
    // At least 1x1 so a collapsed window still gets a usable bitmap.
    int w = std::max<int>(client.right, 1), h = std::max<int>(client.bottom, 1);
    // Drawn off screen first: windowless children paint over the background.
    HDC mem = CreateCompatibleDC(dc);
    // The bitmap is made compatible with the window DC, since a fresh memory DC holds only a
    // monochrome bitmap.
    GdiObject<HBITMAP> bmp(CreateCompatibleBitmap(dc, w, h));
    HGDIOBJ old = SelectObject(mem, bmp.Get());
    {
        GdiCanvas canvas(mem);
        canvas.FillRect({0, 0, w, h}, control_.GetColor());
        auto* s = dynamic_cast<StdControl*>(&control_);
        if (s && s->Kind() == WindowKind::GroupBox) {
            Size ts = canvas.MeasureText(control_.GetText().empty() ? "X" : control_.GetText(), control_.GetFont(), false, w);
            RECT frame{0, ts.cy / 2, w, h};
            DrawEdge(mem, &frame, EDGE_ETCHED, BF_RECT);
            if (!control_.GetText().empty()) {
                // Example: a caption 40 px wide clears x 6 to 50 of the frame line and draws the
                // text from 8 to 48, leaving a 2 px gap on each side.
                canvas.FillRect({6, 0, 10 + ts.cx, ts.cy}, control_.GetColor());
                canvas.DrawText(control_.GetText(), {8, 0, 8 + ts.cx, ts.cy}, control_.GetFont(),
                                control_.Enabled() ? control_.GetFont().GetColor() : clBtnShadow, false);
            }
        } else if (s && s->Kind() == WindowKind::Container) {
            if (auto* panel = dynamic_cast<Panel*>(s); panel && panel->BevelOuter() != bvNone) {
                RECT edge{0, 0, w, h};
                DrawEdge(mem, &edge, panel->BevelOuter() == bvLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
            }
            if (!control_.GetText().empty())
                canvas.DrawText(control_.GetText(), {0, 0, w, h}, control_.GetFont(), control_.GetFont().GetColor(), false);
        }
    }
    for (ui::Control* c : control_.Children()) {
        auto* g = dynamic_cast<GraphicControl*>(c);
        if (!g || !g->Visible()) continue;
        Rect b = g->BoundsRect();
        // Each child draws under a clip to its bounds with the origin moved to its corner, so its
        // Paint uses local coordinates. RestoreDC undoes both before the next child.
        int saved = SaveDC(mem);
        IntersectClipRect(mem, b.left, b.top, b.right, b.bottom);
        SetViewportOrgEx(mem, b.left, b.top, nullptr);
        {
            GdiCanvas canvas(mem);
            // Guarded keeps an exception in one child from stopping the others or the final copy.
            Application::Guarded([&] { g->Paint(canvas); });
        }
        RestoreDC(mem, saved);
    }
    BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    EndPaint(hwnd_, &ps);
}

// The old hot control gets MouseLeave before the new one gets MouseEnter; the same control twice
// changes nothing.
void WinPeer::SetHot(ui::Control* c) {
    if (c == hot_) return;
    ui::Control* old = hot_;
    hot_ = c;
    if (auto* g = dynamic_cast<GraphicControl*>(old)) g->MouseLeave();
    if (auto* g = dynamic_cast<GraphicControl*>(c)) g->MouseEnter();
}

bool WinPeer::LeaveWatched() const {
    // TME_QUERY fills the structure with the leave watch currently set for this thread.
    TRACKMOUSEEVENT now{sizeof(now), TME_QUERY, nullptr, 0};
    return TrackMouseEvent(&now) && now.hwndTrack == hwnd_ && (now.dwFlags & TME_LEAVE);
}

void WinPeer::WatchForLeave() {
    // Asked again on every move rather than remembered: the system keeps one
    // watch per thread, which another window's request quietly replaces.
    if (LeaveWatched()) return;
    TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd_, 0};
    TrackMouseEvent(&tme);
    // A pointer already gone by the time its last move here is read gets no
    // watch (and, on some systems, no leave ever): it left, so say so now.
    // While the mouse is captured the moves keep coming anyway.
    if (!LeaveWatched() && GetCapture() != hwnd_) PostMessageW(hwnd_, WM_MOUSELEAVE, 0, 0);
}

// Routes mouse input to windowless children. The hot child is the enabled one under the pointer;
// input goes to the captured child during a drag, else to the one under the pointer. Coordinates
// become child-local: a child at (10, 20) receives a press at (15, 30) as (5, 10).
void WinPeer::MouseMessage(UINT msg, WPARAM wp, LPARAM lp) {
    int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
    auto& kids = control_.Children();
    // A child may have gone while we held on to it.
    if (capture_ && std::find(kids.begin(), kids.end(), capture_) == kids.end()) capture_ = nullptr;
    if (hot_ && std::find(kids.begin(), kids.end(), hot_) == kids.end()) hot_ = nullptr;
    ui::Control* under = control_.GraphicChildAt(x, y);
    if (msg == WM_MOUSELEAVE) {
        SetHot(nullptr);
        return;
    }
    // A disabled child under the pointer is never hot and gets no input.
    SetHot(under && under->Enabled() ? under : nullptr);
    if (hot_) WatchForLeave();
    ui::Control* target = capture_ ? capture_ : under;
    auto* g = dynamic_cast<GraphicControl*>(target);
    if (!g || !g->Enabled()) return;
    int lx = x - g->Left(), ly = y - g->Top();
    switch (msg) {
        case WM_MOUSEMOVE: g->DispatchMouseMove(lx, ly); break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            MouseButton b = (msg == WM_RBUTTONDOWN) ? MouseButton::Right
                            : (msg == WM_MBUTTONDOWN) ? MouseButton::Middle : MouseButton::Left;
            // Only the first button pressed takes capture, so pressing a second button keeps the
            // same target.
            if (!capture_) {
                capture_ = g;
                SetCapture(hwnd_);
            }
            g->DispatchMouseDown(b, lx, ly);
            break;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            MouseButton b = (msg == WM_RBUTTONUP) ? MouseButton::Right
                            : (msg == WM_MBUTTONUP) ? MouseButton::Middle : MouseButton::Left;
            // wp holds the buttons still down after this release; capture ends only when none
            // remain.
            if (!(wp & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
                capture_ = nullptr;
                if (GetCapture() == hwnd_) ReleaseCapture();
            }
            g->DispatchMouseUp(b, lx, ly);
            break;
        }
    }
}

// Messages before WM_NCCREATE, and those after the destructor clears the user data, find no peer
// and go to DefWindowProcW.
LRESULT CALLBACK WinPeer::WindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        auto* peer = static_cast<WinPeer*>(cs->lpCreateParams);
        peer->hwnd_ = h;
        SetWindowLongPtrW(h, GWLP_USERDATA, (LONG_PTR)peer);
    }
    WinPeer* peer = FromHandle(h);
    if (!peer) return DefWindowProcW(h, msg, wp, lp);
    LRESULT result = 0;
    bool handled = false;
    // An exception from a handler reaches the general error box; the
    // program goes on.
    Application::Guarded([&] {
        result = peer->OnMessage(msg, wp, lp);
        handled = true;
    });
    // If the handler threw, handled stays false and default processing runs.
    return handled ? result : DefWindowProcW(h, msg, wp, lp);
}

LRESULT WinPeer::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // The form's message hook sees every message first and can consume it with its own result.
    if (auto* form = dynamic_cast<Form*>(&control_); form && form->OnMessage) {
        intptr_t result = 0;
        if (form->OnMessage(msg, wp, lp, result)) return result;
    }
    switch (msg) {
        // Returning 1 claims the erase; Paint covers the whole client area, so erasing would only
        // flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: Paint(); return 0;
        case WM_COMMAND:
            // A non-zero lParam means a child control sent the notification; zero with high word 0
            // means a menu command. Example: id 101 clicks menuItems_[1].
            if (lp) {
                if (auto* child = FromHandle((HWND)lp)) child->Command(HIWORD(wp));
            } else if (HIWORD(wp) == 0) {
                size_t id = LOWORD(wp);
                if (id >= kFirstMenuId && id - kFirstMenuId < menuItems_.size()) menuItems_[id - kFirstMenuId]->Click();
            }
            return 0;
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lp);
            if (hdr->code == TTN_GETDISPINFOW) {
                auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
                // Item-hint tools are registered here with the list's handle as id, so the list's
                // peer supplies the text.
                if (auto* child = (info->uFlags & TTF_IDISHWND) ? FromHandle((HWND)hdr->idFrom) : nullptr)
                    info->lpszText = child->ItemUnderPointerText();
                return 0;
            }
            // A tab strip reports its new index to its own control.
            if (hdr->code == (UINT)TCN_SELCHANGE)
                if (auto* child = FromHandle(hdr->hwndFrom))
                    if (auto* s = dynamic_cast<StdControl*>(&child->control_))
                        s->FromPeer(PeerEvent::SelectionChanged, (int)SendMessageW(hdr->hwndFrom, TCM_GETCURSEL, 0, 0), {});
            return 0;
        }
        case WM_CLOSE:
            if (auto* f = dynamic_cast<Form*>(&control_)) {
                // The form decides; returning 0 keeps the window from being destroyed by default.
                f->Close();
                return 0;
            }
            break;
        case WM_MOUSEMOVE:
        case WM_MOUSELEAVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: MouseMessage(msg, wp, lp); return 0;
        case WM_SETCURSOR:
            // Only the client area is handled, and wParam names the window under the pointer; over
            // a standard child the shape is left to default handling.
            if (LOWORD(lp) == HTCLIENT) {
                // The control under the pointer (a windowless child, or this window) picks the shape.
                POINT p;
                GetCursorPos(&p);
                ScreenToClient(hwnd_, &p);
                ui::Control* under = (HWND)wp == hwnd_ ? control_.GraphicChildAt(p.x, p.y) : nullptr;
                TCursor shape = under && under->Cursor() != crDefault ? under->Cursor() : control_.Cursor();
                if ((HWND)wp == hwnd_ && shape != crDefault) {
                    static const WORD ids[] = {32512, 32512, 32649, 32513, 32514, 0};  // arrow, hand, I-beam, wait
                    ::SetCursor(shape == crNone ? nullptr : LoadCursorW(nullptr, MAKEINTRESOURCEW(ids[shape])));
                    return TRUE;
                }
            }
            break;
        case WM_CAPTURECHANGED:
            // lParam is the window gaining capture; losing it to another window forgets the
            // captured child.
            if ((HWND)lp != hwnd_) capture_ = nullptr;
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            HDC dc = (HDC)wp;
            // Static and button children are drawn on the button face with their own control's
            // font colour.
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            if (auto* child = FromHandle((HWND)lp)) SetTextColor(dc, ToColorRef(child->control_.GetFont().GetColor()));
            return (LRESULT)GetSysColorBrush(COLOR_BTNFACE);
        }
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace qb::ui::win

namespace qb::ui {
// Returns null when the constructor created no window, for example without a parent window or with
// an invalid host.
std::unique_ptr<ControlPeer> CreatePeer(WinControl& control) {
    auto peer = std::make_unique<win::WinPeer>(control);
    if (!peer->Handle()) return nullptr;
    return peer;
}
}  // namespace qb::ui
