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
#include "ReportTextCases.h"
#include "WindowTestSupport.h"

namespace D = forms::Form1;
using tarnovel::testing::PumpMessages;
using tarnovel::testing::RunLoop;
using tarnovel::testing::ShownToolTip;
using tarnovel::testing::StatusText;

namespace {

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
        form_->SetScanner(tarnovel::testing::WriteThreeRows);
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
    HWND list = Control(D::kListView1);
    for (const tarnovel::testing::CopyCase& copy : tarnovel::testing::CopyCases()) {
        SCOPED_TRACE(copy.what);
        ScanThreeRows();
        ASSERT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
        ::SetFocus(list);
        // The scan left no row selected.
        for (const int row : copy.picked) {
            Select(list, row);
        }
        for (const char key : copy.keys) {
            PressWithCtrl(*form_, list, static_cast<wchar_t>(key));
        }
        EXPECT_EQ(ClipboardText(), Win32Forms::Widen(tarnovel::testing::Copied(copy, "\r\n")));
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

TEST_F(ReportList, ALongStatusLineEndsWithAnEllipsisAndIsTheBarsTooltip) {
    HWND bar = Control(D::kStatusBar1);
    HWND tips = form_->CellToolTips();
    ::SetForegroundWindow(form_->Handle());
    RECT panel{};
    ::SendMessageW(bar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&panel));
    for (const tarnovel::testing::StatusCase& status : tarnovel::testing::StatusCases()) {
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
