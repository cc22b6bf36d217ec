// The report list and the status bar as text on the Windows API: Ctrl+A and Ctrl+C in the
// list, read back from the clipboard, and a status line too long for the bar, cut with an
// ellipsis and whole in the bar's tooltip.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Form1.h"

namespace D = forms::Form1;

namespace {

// Three rows, top row first as the list shows them: a path with a tab and a line feed in
// it, which the list shows escaped, and two findings.
void WriteThreeRows(std::string_view /*path*/, mReport::ReportView& view) {
    view.InsertRowAtTop("UPX", 8);
    view.AddSubItem(1, "UPX", "UPX Compression Found", std::nullopt);
    view.AddSubItem(2, "UPX1", "Found", std::nullopt);
    view.InsertRowAtTop("Login", 1);
    view.AddSubItem(1, "Login", "Yahoo! HTTP Login Not Found", std::nullopt);
    view.AddSubItem(2, "Login1", "Clean", std::nullopt);
    view.InsertRowAtTop("Report", 5);
    view.AddSubItem(1, "Report", "C:\\a\tb\nc.exe", std::nullopt);
    view.AddSubItem(2, "Report1", "1 Item(s)", std::nullopt);
    view.SetStatus("1 Item(s) Found...");
}

const std::wstring kReportLine = L"C:\\a\\x09b\\x0Ac.exe\t1 Item(s)\r\n";
const std::wstring kLoginLine = L"Yahoo! HTTP Login Not Found\tClean\r\n";
const std::wstring kUpxLine = L"UPX Compression Found\tFound\r\n";

std::optional<std::wstring> ClipboardText() {
    if (::OpenClipboard(nullptr) == FALSE) {
        return std::nullopt;
    }
    std::optional<std::wstring> text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(::GlobalLock(data));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
}

void SetClipboardText(const std::wstring& text) {
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(::GlobalLock(memory)));
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_UNICODETEXT, memory);
    ::CloseClipboard();
}

// Handles this thread's messages as the program's loop does, for a while.
void RunLoop(Form1& form, DWORD milliseconds) {
    const ULONGLONG end = ::GetTickCount64() + milliseconds;
    while (::GetTickCount64() < end) {
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!form.PreTranslate(message)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
        ::Sleep(10);
    }
}

// Ctrl and a letter as the keyboard posts them to the focused window, with Ctrl held
// meanwhile; the loop's TranslateMessage makes the character Ctrl and the letter give.
void PressWithCtrl(Form1& form, HWND target, wchar_t letter) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    BYTE held[256] = {};
    std::copy(std::begin(keys), std::end(keys), std::begin(held));
    held[VK_CONTROL] = held[VK_LCONTROL] = 0x80;
    ::SetKeyboardState(held);
    const auto scan = static_cast<LPARAM>(::MapVirtualKeyW(letter, MAPVK_VK_TO_VSC));
    ::PostMessageW(target, WM_KEYDOWN, letter, 1 | (scan << 16));
    ::PostMessageW(target, WM_KEYUP, letter, 1 | (scan << 16) | (LPARAM{3} << 30));
    RunLoop(form, 100);
    ::SetKeyboardState(keys);
}

int SelectedCount(HWND list) {
    return static_cast<int>(::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
}

void Select(HWND list, int row) {
    LVITEMW selected{};
    selected.stateMask = LVIS_SELECTED;
    selected.state = LVIS_SELECTED;
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&selected));
}

class ReportList : public ::testing::Test {
  protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
        ::InitCommonControlsEx(&controls);
        form_.emplace();
        form_->SetQuitOnDestroy(false);
        form_->SetScanner(WriteThreeRows);
        form_->Show(SW_SHOWNORMAL);
        SetClipboardText(L"before");
    }
    void TearDown() override { form_.reset(); }

    HWND Control(const forms::Control& control) const { return form_->Control(control); }
    void ScanThreeRows() {
        ::SetWindowTextW(Control(D::kText1), L"fixture.exe");
        ::SendMessageW(form_->Handle(), WM_COMMAND, Form1::CommandId(forms::MenuCommand::Scan), 0);
    }

    std::optional<Form1> form_;
};

TEST_F(ReportList, CtrlCCopiesTheSelectedRowsOrEveryRowAndCtrlASelectsThemAll) {
    struct Case {
        const char* what;
        std::vector<int> selected;
        const wchar_t* keys;
        std::wstring copied;
        int selectedAfter;
    };
    const Case cases[] = {
        {"none selected: every row", {}, L"C", kReportLine + kLoginLine + kUpxLine, 0},
        {"one row", {1}, L"C", kLoginLine, 1},
        {"two rows, in the order shown", {2, 0}, L"C", kReportLine + kUpxLine, 2},
        {"Ctrl+A selects every row", {1}, L"AC", kReportLine + kLoginLine + kUpxLine, 3},
    };
    HWND list = Control(D::kListView1);
    for (const Case& copy : cases) {
        SCOPED_TRACE(copy.what);
        ScanThreeRows();
        ASSERT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
        ::SetFocus(list);
        for (const int row : copy.selected) {
            Select(list, row);
        }
        for (const wchar_t* key = copy.keys; *key != L'\0'; ++key) {
            PressWithCtrl(*form_, list, *key);
        }
        EXPECT_EQ(ClipboardText(), copy.copied);
        EXPECT_EQ(SelectedCount(list), copy.selectedAfter);
        // No row was looked for by the character that Ctrl and the letter make.
        EXPECT_EQ(::GetFocus(), list);
    }
}

TEST_F(ReportList, CopyOfAnEmptyListLeavesTheClipboardAlone) {
    HWND list = Control(D::kListView1);
    ::SetFocus(list);
    PressWithCtrl(*form_, list, L'C');
    EXPECT_EQ(ClipboardText(), L"before");
}

std::wstring StatusText(HWND bar) {
    std::wstring text(
        static_cast<std::size_t>(LOWORD(::SendMessageW(bar, SB_GETTEXTLENGTHW, 0, 0))) + 1, L'\0');
    text.resize(LOWORD(::SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

// Handles this thread's messages for a while, or until done() holds.
template <typename Done>
void PumpMessages(DWORD milliseconds, Done done) {
    const ULONGLONG end = ::GetTickCount64() + milliseconds;
    while (::GetTickCount64() < end && !done()) {
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::Sleep(10);
    }
}

// What the tooltip window shows, or nothing while it is hidden.
std::optional<std::wstring> ShownToolTip(HWND tips) {
    if (!::IsWindowVisible(tips)) {
        return std::nullopt;
    }
    std::wstring text(4096, L'\0');
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    ::SendMessageW(tips, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.lpszText = text.data();
    ::SendMessageW(tips, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    text.resize(std::wcslen(text.c_str()));
    return text;
}

// The other kind of line comes first: what one line set must not stay for the next.
TEST_F(ReportList, ALongStatusLineEndsWithAnEllipsisAndIsTheBarsTooltip) {
    struct Case {
        const char* what;
        std::string line;
        bool cut;
    };
    const Case cases[] = {
        {"too long",
         "Unable To Read File: " + std::string(40, 'x') +
             " is a folder, not a file that could be scanned",
         true},
        {"fits", "File Scanning Started", false},
        {"too long again", std::string(300, 'y'), true},
    };
    HWND bar = Control(D::kStatusBar1);
    HWND tips = form_->CellToolTips();
    ::SetForegroundWindow(form_->Handle());
    RECT panel{};
    ::SendMessageW(bar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&panel));
    for (const Case& status : cases) {
        SCOPED_TRACE(status.what);
        const std::wstring line = Win32Forms::Widen(status.line);
        form_->SetStatus(status.line);
        const std::wstring shown = StatusText(bar);
        HDC dc = ::GetDC(bar);
        const HGDIOBJ before =
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(bar, WM_GETFONT, 0, 0)));
        SIZE size{};
        ::GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
        ::SelectObject(dc, before);
        ::ReleaseDC(bar, dc);
        EXPECT_LT(size.cx, panel.right - panel.left) << Win32Forms::Narrow(shown);
        if (status.cut) {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back(), L'\u2026');
            EXPECT_EQ(line.substr(0, shown.size() - 1), shown.substr(0, shown.size() - 1));
            EXPECT_GT(shown.size(), 20U);
        } else {
            EXPECT_EQ(shown, line);
        }
        // Screen readers read the bar's window text: the whole line.
        EXPECT_EQ(Win32Forms::WindowText(bar), line);

        // The pointer over the bar, once away from it first.
        POINT away{panel.left + 5, -40};
        ::ClientToScreen(bar, &away);
        ::SetCursorPos(away.x, away.y);
        PumpMessages(300, [] { return false; });
        POINT over{panel.left + 40, (panel.top + panel.bottom) / 2};
        ::ClientToScreen(bar, &over);
        ::SetCursorPos(over.x, over.y);
        if (status.cut) {
            PumpMessages(5000, [&] { return ShownToolTip(tips) == line; });
            EXPECT_EQ(ShownToolTip(tips), line);
        } else {
            PumpMessages(1500, [] { return false; });
            EXPECT_EQ(ShownToolTip(tips), std::nullopt);
        }
    }
}

}  // namespace
