/*
 * Drives the ui toolkit on real Win32 windows. Each test builds a Form with controls and shows it
 * so the peers create window handles. It then sends or posts window messages and checks both the
 * control objects and what the windows hold. Sent messages are handled before the call returns;
 * posted ones wait until Application::ProcessMessages or a modal loop pumps them. Hwnd reaches a
 * handle through the control's WinPeer. Texts move between the controls' byte strings and the
 * windows' wide strings by the code page of the form font's charset.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include "ui/Application.h"
#include "app/Errors.h"
#include "ui/Form.h"
#include "ui/ImageList.h"
#include "ui/Menus.h"
#include "ui/StdControls.h"
#include "ui/Timer.h"
#include "ui/win/WinPeer.h"
#include "widgets/ImageButton.h"
#include "tests/support/WaitFor.h"

// The toolkit over real windows: texts, mouse, accelerators, timers and the
// modal loop, driven through window messages.
namespace qb::ui {
namespace {

// Gives nullptr when the control has no peer or its peer is not a WinPeer; the tests guard this
// with ASSERT_NE before using the handle.
HWND Hwnd(const Control& c) {
    auto* p = dynamic_cast<win::WinPeer*>(c.Peer());
    return p ? p->Handle() : nullptr;
}

std::wstring WindowText(HWND h) {
    // The buffer is zeroed so a failed read yields an empty string; longer texts are cut to 255
    // characters.
    wchar_t buf[256] = {};
    GetWindowTextW(h, buf, 256);
    return buf;
}

TEST(WinToolkit, TextsFollowTheFontsCodePage) {
    Form f;
    auto& label = f.Make<Label>("L");
    label.SetParent(&f);
    auto& edit = f.Make<Edit>("E");
    edit.SetParent(&f);
    // The charset is set after the controls exist but before the label's text, which is then
    // converted through the font's code page for the window.
    f.GetFont().SetCharset(134);
    label.SetText("\xD6\xD0\xCE\xC4");  // GB2312
    // Handles exist only after Show; called before it, Hwnd would give nullptr.
    f.Show();
    ASSERT_NE(Hwnd(label), nullptr);
    EXPECT_EQ(WindowText(Hwnd(label)), L"\u4E2D\u6587");

    // The user's typing comes back in the same code page.
    std::string seen;
    edit.OnChange = [&](Component&) { seen = edit.GetText(); };
    // Setting the window's text raises the control's OnChange, and GetText gives the text back as
    // bytes in the same code page.
    SetWindowTextW(Hwnd(edit), L"\u5C4F\u4FDD");
    EXPECT_EQ(seen, "\xC6\xC1\xB1\xA3");

    // Typing goes on where the caret is: the control's copy of the text is
    // not written back over the window's.
    SetWindowTextW(Hwnd(edit), L"ab");
    // Puts the caret after "ab" so the typed characters append.
    SendMessageW(Hwnd(edit), EM_SETSEL, 2, 2);
    for (wchar_t ch : std::wstring(L"cd")) SendMessageW(Hwnd(edit), WM_CHAR, ch, 0);
    EXPECT_EQ(WindowText(Hwnd(edit)), L"abcd");
    EXPECT_EQ(edit.GetText(), "abcd");

    // A change of character set rewrites the window's text.
    f.GetFont().SetCharset(1);
    label.SetText("caf\xE9");
    // Only the first three characters are compared, since the last byte's character depends on the
    // code page of the new charset.
    EXPECT_EQ(WindowText(Hwnd(label)).substr(0, 3), L"caf");
}

TEST(WinToolkit, WindowlessButtonGetsMouseAndAccelerator) {
    Form f;
    // Messages for the windowless button go to the form's handle in form-client coordinates. The
    // checks below rely on (20,20) falling inside the button and (150,80) outside it.
    f.SetBounds(0, 0, 200, 100);
    auto& b = f.Make<TTransparentButton>("B");
    b.SetParent(&f);
    b.SetBounds(10, 10, 60, 30);
    b.SetCaption("E&xit");
    int clicks = 0;
    b.OnClick = [&](Component&) { ++clicks; };
    f.Show();
    HWND h = Hwnd(f);
    ASSERT_NE(h, nullptr);

    SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    EXPECT_TRUE(b.Hot());
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_TRUE(b.ShownPressed());
    // Leaving while the button is held clears both the pressed look and the hot state; moving back
    // in and releasing still counts as one click.
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 80));  // out, still held
    EXPECT_FALSE(b.ShownPressed());
    EXPECT_FALSE(b.Hot());
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 20));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b.ShownPressed());

    // A link-like button shows the hand while the pointer is over it.
    b.SetCursor(crHandPoint);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    // The real pointer is placed over the button as well, not only named in the message below.
    SetCursorPos(origin.x + 20, origin.y + 20);
    SendMessageW(h, WM_SETCURSOR, (WPARAM)h, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));

    // Alt+X reaches the button through the message loop.
    PostMessageW(h, WM_SYSCHAR, 'x', 0);
    Application::ProcessMessages();
    EXPECT_EQ(clicks, 2);
    // 'q' is no button's accelerator, so the count stays at 2.
    PostMessageW(h, WM_SYSCHAR, 'q', 0);
    Application::ProcessMessages();
    EXPECT_EQ(clicks, 2);
}

// A pointer that has already left by the time its last move over a button is
// read: asking to be told of the leave then comes too late, and the button
// must still lose its halo.
TEST(WinToolkit, ButtonLosesItsHaloWhenThePointerLeftBeforeItsMoveWasRead) {
    Form f;
    f.SetBounds(0, 0, 200, 100);
    auto& b = f.Make<TTransparentButton>("B");
    b.SetParent(&f);
    b.SetBounds(10, 10, 60, 30);
    f.Show();
    HWND h = Hwnd(f);
    ASSERT_NE(h, nullptr);
    RECT r{};
    GetWindowRect(h, &r);
    // Parks the pointer well outside the form, so by the time leave tracking is asked for, the
    // pointer is already gone.
    SetCursorPos(r.right + 300, r.bottom + 300);

    // Sent directly, this move marks the button hot even though the real pointer is elsewhere.
    SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    EXPECT_TRUE(b.Hot());
    // Pumps messages for up to ten seconds until the button is no longer hot.
    EXPECT_TRUE(test::WaitFor([&] {
        Application::ProcessMessages();
        return !b.Hot();
    }, std::chrono::seconds(10)));
}

TEST(WinToolkit, HintsBecomeToolTips) {
    Form f;
    f.SetShowHint(true);
    auto& b = f.Make<TTransparentButton>("B");
    b.SetParent(&f);
    auto& edit = f.Make<Edit>("E");
    edit.SetParent(&f);
    b.SetHint("Preview");
    f.Show();
    // Counts the tools on the form's tooltip window, giving 0 while no tooltip window exists.
    auto count = [&] {
        HWND tip = static_cast<win::WinPeer*>(f.Peer())->ToolTipHandle();
        return tip ? SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0) : 0;
    };
    // There is one tool per control with a non-empty hint.
    EXPECT_EQ(count(), 1);
    edit.SetHint("Name");
    EXPECT_EQ(count(), 2);
    // Clearing a hint removes that control's tool.
    b.SetHint("");
    EXPECT_EQ(count(), 1);
    b.SetHint("Again");
    b.SetParent(nullptr);  // leaves the window, and its hint with it
    EXPECT_EQ(count(), 1);
    // Turning hints off on the form removes every tool.
    f.SetShowHint(false);
    EXPECT_EQ(count(), 0);
}

// A list of long paths scrolls sideways as far as its widest entry, and its
// hint is the whole entry under the pointer.
TEST(WinToolkit, ListsScrollToTheirWidestEntryAndHintTheOneUnderThePointer) {
    Form f;
    f.SetShowHint(true);
    f.SetBounds(50, 50, 300, 200);
    auto& page = f.Make<Panel>("P");  // the editor's lists sit on a page
    page.SetParent(&f);
    page.SetBounds(0, 0, 300, 200);
    auto& list = f.Make<ListBox>("L");
    list.SetParent(&page);
    list.SetBounds(10, 10, 120, 150);
    list.SetItemHints(true);
    const std::string longPath = "C:\\Documents and Settings\\someone\\My Documents\\Movies\\Screensavers\\aquarium.swf";
    list.Items().Add("C:\\a.swf");
    list.Items().Add(longPath);

    f.Show();
    HWND h = Hwnd(list);
    ASSERT_NE(h, nullptr);

    // Measures the longest entry with the list's own font, to check that the horizontal extent
    // reaches it and that a horizontal scroll bar is shown.
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageW(h, WM_GETFONT, 0, 0));
    SIZE size{};
    const std::wstring wide(longPath.begin(), longPath.end());
    GetTextExtentPoint32W(dc, wide.c_str(), (int)wide.size(), &size);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    EXPECT_GE(SendMessageW(h, LB_GETHORIZONTALEXTENT, 0, 0), size.cx);
    EXPECT_TRUE(GetWindowLongW(h, GWL_STYLE) & WS_HSCROLL);

    // The tool tip asks the list's parent for the text when it shows.
    HWND tip = static_cast<win::WinPeer*>(f.Peer())->ToolTipHandle();
    ASSERT_NE(tip, nullptr);
    // Puts the real pointer in the middle of the item, then sends the tooltip's text request to
    // the page, the list's parent. idFrom holds the list's handle because TTF_IDISHWND is set.
    const auto hintOver = [&](int item) {
        RECT r{};
        SendMessageW(h, LB_GETITEMRECT, item, (LPARAM)&r);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(h, &p);
        SetCursorPos(p.x, p.y);
        NMTTDISPINFOW info{};
        info.hdr.hwndFrom = tip;
        info.hdr.idFrom = (UINT_PTR)h;
        info.hdr.code = TTN_GETDISPINFOW;
        info.uFlags = TTF_IDISHWND;
        SendMessageW(Hwnd(page), WM_NOTIFY, 0, (LPARAM)&info);
        return std::wstring(info.lpszText ? info.lpszText : L"");
    };
    // The hint is the whole entry, even though it is wider than the list.
    EXPECT_EQ(hintOver(1), wide);
    EXPECT_EQ(hintOver(0), L"C:\\a.swf");
}

TEST(WinToolkit, TimerTicksUntilTheModalWindowEnds) {
    Form f;
    auto& t = f.Make<Timer>("T");
    // The timer runs from creation, before the form is shown; its third tick sets the modal result
    // that ends ShowModal.
    t.SetInterval(10);
    int ticks = 0;
    t.SetOnTimer([&](Component&) {
        if (++ticks == 3) f.SetModalResult(mrOk);
    });
    EXPECT_TRUE(t.Running());
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_EQ(ticks, 3);
    // Ending the modal loop also hides the form.
    EXPECT_FALSE(f.Visible());
    t.SetEnabled(false);
    EXPECT_FALSE(t.Running());
}

TEST(WinToolkit, ClosingAskesCloseQueryAndEndsTheModalLoop) {
    Form f;
    int asked = 0;
    // can becomes true only from the second call on.
    f.OnCloseQuery = [&](Form&, bool& can) { can = ++asked > 1; };
    f.OnShow = [&](Component&) {
        // Posted from OnShow, so both close messages wait for the modal loop. The first is refused
        // and the loop goes on; the second ends it with mrCancel.
        PostMessageW(Hwnd(f), WM_CLOSE, 0, 0);  // refused
        PostMessageW(Hwnd(f), WM_CLOSE, 0, 0);  // allowed
    };
    EXPECT_EQ(f.ShowModal(), mrCancel);
    EXPECT_EQ(asked, 2);
}

TEST(WinToolkit, ListAndComboItemsReachTheWindow) {
    Form f;
    auto& list = f.Make<ListBox>("List");
    list.SetParent(&f);
    auto& combo = f.Make<ComboBox>("Combo");
    combo.SetParent(&f);
    f.Show();
    // Items set after Show reach the windows that already exist.
    list.Items().SetCommaText("a,b,c");
    combo.Items().SetCommaText("Low,Medium,High");
    combo.SetItemIndex(2);
    EXPECT_EQ(SendMessageW(Hwnd(list), LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(Hwnd(combo), CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(combo.GetText(), "High");
    auto& multi = f.Make<ListBox>("Multi");
    multi.SetMultiSelect(true);
    multi.SetParent(&f);
    multi.Items().SetCommaText("m1,m2,m3");
    SendMessageW(Hwnd(multi), LB_SETSEL, TRUE, 0);
    SendMessageW(Hwnd(multi), LB_SETSEL, TRUE, 2);
    // Selections made on the window reach the model only through this LBN_SELCHANGE, sent to the
    // form as the list's parent.
    SendMessageW(Hwnd(f), WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE), (LPARAM)Hwnd(multi));
    EXPECT_EQ(multi.SelCount(), 2);
    EXPECT_TRUE(multi.Selected(2));
    multi.SetSelected(0, false);
    EXPECT_EQ(SendMessageW(Hwnd(multi), LB_GETSELCOUNT, 0, 0), 1);
    auto& tabs = f.Make<TabControl>("Tabs");
    tabs.SetParent(&f);
    tabs.Tabs().SetCommaText("One,Two");
    EXPECT_EQ(SendMessageW(Hwnd(tabs), TCM_GETITEMCOUNT, 0, 0), 2);
    int changes = 0;
    tabs.OnChange = [&](Component&) { ++changes; };
    // TCM_SETCURSEL raises no notification of its own, so TCN_SELCHANGE is sent to the form by
    // hand; OnChange then runs once.
    SendMessageW(Hwnd(tabs), TCM_SETCURSEL, 1, 0);
    NMHDR hdr{Hwnd(tabs), 0, (UINT)TCN_SELCHANGE};
    SendMessageW(Hwnd(f), WM_NOTIFY, 0, (LPARAM)&hdr);
    EXPECT_EQ(tabs.TabIndex(), 1);
    EXPECT_EQ(changes, 1);
    auto& check = f.Make<CheckBox>("Check");
    check.SetParent(&f);
    auto& radio1 = f.Make<RadioButton>("R1");
    radio1.SetParent(&f);
    auto& radio2 = f.Make<RadioButton>("R2");
    radio2.SetParent(&f);
    radio1.SetChecked(true);
    SendMessageW(Hwnd(check), BM_CLICK, 0, 0);
    EXPECT_TRUE(check.GetChecked());
    // Clicking radio2 unchecks radio1 both in the model and in its window.
    SendMessageW(Hwnd(radio2), BM_CLICK, 0, 0);
    EXPECT_TRUE(radio2.GetChecked());
    EXPECT_FALSE(radio1.GetChecked());
    EXPECT_EQ(SendMessageW(Hwnd(radio1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // Changing one item replaces that string in the window.
    list.Items().Set(1, "B");
    wchar_t buf[8] = {};
    SendMessageW(Hwnd(list), LB_GETTEXT, 1, (LPARAM)buf);
    EXPECT_STREQ(buf, L"B");
}

TEST(WinToolkit, MenuBarItemsClickAndFollowTheirCaptions) {
    Form f;
    auto& menu = f.Make<MainMenu>("MainMenu1");
    auto& file = f.Make<MenuItem>("nFile");
    auto& exit = f.Make<MenuItem>("nExit");
    file.SetCaption("&File");
    exit.SetCaption("&Exit");
    menu.Root().Add(file);
    file.Add(exit);
    int clicks = 0;
    exit.OnClick = [&](Component&) { ++clicks; };
    f.SetMenu(&menu);
    f.Show();
    HMENU bar = GetMenu(Hwnd(f));
    ASSERT_NE(bar, nullptr);
    HMENU sub = GetSubMenu(bar, 0);
    // The command id is read back from the real menu, so the test does not depend on how ids are
    // assigned.
    UINT id = GetMenuItemID(sub, 0);
    SendMessageW(Hwnd(f), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    EXPECT_EQ(clicks, 1);
    // Enter and Escape arrive as the dialog commands IDOK and IDCANCEL: no menu item runs.
    SendMessageW(Hwnd(f), WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    SendMessageW(Hwnd(f), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    EXPECT_EQ(clicks, 1);
    // A function key shown as an item's shortcut runs the item.
    exit.SetShortCut("F1");
    PostMessageW(Hwnd(f), WM_KEYDOWN, VK_F1, 0);
    // F2 is no item's shortcut, so only the F1 press adds a click.
    PostMessageW(Hwnd(f), WM_KEYDOWN, VK_F2, 0);
    Application::ProcessMessages();
    EXPECT_EQ(clicks, 2);
    exit.SetShortCut("");

    // The caption is set before the charset changes, and the menu text then follows the new code
    // page.
    exit.SetCaption("\xCD\xCB\xB3\xF6(&E)");  // GB2312, shown with the form's character set
    f.GetFont().SetCharset(134);
    wchar_t text[32] = {};
    GetMenuStringW(GetSubMenu(GetMenu(Hwnd(f)), 0), 0, text, 32, MF_BYPOSITION);
    EXPECT_STREQ(text, L"\u9000\u51FA(&E)");
}

TEST(WinToolkit, FormSeesItsMessagesFirstAndCentresOnAnother) {
    Form editor;
    editor.SetBounds(100, 100, 400, 300);
    editor.Show();
    Form builder;
    builder.SetBorderStyle(BorderStyle::None);
    builder.SetBounds(0, 0, 200, 100);
    // Centring is checked by comparing the centre points of the two window rectangles.
    builder.SetCenterOn(&editor);
    // The launch form swallows these system commands.
    builder.OnMessage = [](unsigned msg, uintptr_t wp, intptr_t, intptr_t& result) {
        if (msg != WM_SYSCOMMAND || (wp & 0xFFF0) != SC_CLOSE) return false;
        result = 0;
        return true;
    };
    int closes = 0;
    builder.OnCloseQuery = [&](Form&, bool&) { ++closes; };
    builder.Show();
    RECT e, b;
    GetWindowRect(Hwnd(editor), &e);
    GetWindowRect(Hwnd(builder), &b);
    EXPECT_EQ((e.left + e.right) / 2, (b.left + b.right) / 2);
    EXPECT_EQ((e.top + e.bottom) / 2, (b.top + b.bottom) / 2);
    SendMessageW(Hwnd(builder), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(closes, 0);
    SendMessageW(Hwnd(builder), WM_CLOSE, 0, 0);
    EXPECT_EQ(closes, 1);
}

TEST(WinToolkit, MessageBoxSpeaksTheOwnersCodePageAndAnswers) {
    Form f;
    f.GetFont().SetCharset(134);
    f.Show();
    auto& t = f.Make<Timer>("T");
    // The form's timer keeps ticking while MessageDlg runs its own modal loop, which lets it find
    // and answer the box.
    t.SetInterval(20);
    bool found = false;
    t.SetOnTimer([&](Component&) {
        // The box's caption arrived as Chinese; answer "No".
        if (HWND box = FindWindowW(L"#32770", L"\u5C4F\u4FDD")) {
            found = true;
            PostMessageW(box, WM_COMMAND, IDNO, 0);
        }
    });
    // The posted IDNO ends the box with mrNo; the window caption searched for above comes from the
    // third argument.
    EXPECT_EQ(MessageDlg(&f, "\xCD\xCB\xB3\xF6?", "\xC6\xC1\xB1\xA3", mbYesNo | mbIconQuestion), mrNo);
    EXPECT_TRUE(found);
}

TEST(WinToolkit, ButtonPicturesComeFromTheResources) {
    ImageList toolbar(24, 24);
    // Returns how many images the strip was cut into: 30 of 24×24 here and 2 of 16×16 below.
    EXPECT_EQ(toolbar.AddStripFromResource("TOOLBAR_PNG"), 30);
    ImageList builder(16, 16);
    EXPECT_EQ(builder.AddStripFromResource("BUILDER_PNG"), 2);
    // Pixel (8,8) of the first 16-wide image; its top byte must be non-zero.
    EXPECT_GT(builder.Pixels(0)[8 * 16 + 8] >> 24, 0u);  // the folder is opaque in the middle
    // A resource that does not exist throws Exception.
    EXPECT_THROW(builder.AddStripFromResource("NO_SUCH_PNG"), Exception);
}

}  // namespace
}  // namespace qb::ui
