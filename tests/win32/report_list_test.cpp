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
using tarnovel::testing::ClipboardText;
using tarnovel::testing::PressWithCtrl;
using tarnovel::testing::PumpMessages;
using tarnovel::testing::SetClipboardText;
using tarnovel::testing::ShownToolTip;
using tarnovel::testing::StatusText;

namespace {

int SelectedCount(HWND list) {
    return static_cast<int>(::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
}

// Only the bit in stateMask changes, so in a list that allows several selected rows, calls for
// rows 0 and 2 leave both selected.
void Select(HWND list, int row) {
    LVITEMW selected{};
    selected.stateMask = LVIS_SELECTED;
    selected.state = LVIS_SELECTED;
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&selected));
}

// Gives each test its own shown Form1, with a test scanner in place of a real scan and a known
// text on the clipboard. The scan itself is left to the test, so the list starts without rows.
class ReportList : public ::testing::Test {
  protected:
    void SetUp() override {
        // Registers the list view and bar window classes before the form is made, as a window of
        // an unregistered class cannot be created.
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
        ::InitCommonControlsEx(&controls);
        form_.emplace();
        form_->SetQuitOnDestroy(false);
        form_->SetScanner(tarnovel::testing::WriteThreeRows);
        form_->Show(SW_SHOWNORMAL);
        // A text no copy would produce, so a test can tell that nothing was copied.
        SetClipboardText(L"before");
    }
    void TearDown() override { form_.reset(); }

    HWND Control(const forms::Control& control) const { return form_->Control(control); }
    void ScanThreeRows() {
        ::SetWindowTextW(Control(D::kText1), L"fixture.exe");
        ::SendMessageW(form_->Handle(), WM_COMMAND, Form1::CommandId(forms::MenuCommand::Scan), 0);
    }

    // Optional, so that the form is made within SetUp, after the window classes are registered,
    // and not along with the fixture.
    std::optional<Form1> form_;
};

TEST_F(ReportList, CtrlCCopiesTheSelectedRowsOrEveryRowAndCtrlASelectsThemAll) {
    HWND list = Control(D::kListView1);
    for (const tarnovel::testing::CopyCase& copy : tarnovel::testing::CopyCases()) {
        SCOPED_TRACE(copy.what);
        ScanThreeRows();
        // Three in every round, not 3, 6, 9: a new scan has to replace the rows of the one before.
        // The rows picked below must exist, so the test stops here otherwise.
        ASSERT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
        ::SetFocus(list);
        // The scan left no row selected.
        for (const int row : copy.picked) {
            Select(list, row);
        }
        // Pressed in the order given, so a copy after Ctrl+A works on the selection that Ctrl+A
        // made.
        for (const char key : copy.keys) {
            PressWithCtrl(*form_, list, static_cast<wchar_t>(key));
        }
        // Lines of clipboard text on Windows end in CR LF, so the expected text is built with that
        // ending.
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
        // A fresh device context holds the system font, so the bar's own font has to be selected
        // for the width to mean anything. The former font goes back in before the context is
        // released.
        const HGDIOBJ before =
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(bar, WM_GETFONT, 0, 0)));
        SIZE size{};
        ::GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
        ::SelectObject(dc, before);
        ::ReleaseDC(bar, dc);
        EXPECT_LT(size.cx, panel.right - panel.left) << Win32Forms::Narrow(shown);
        if (status.cut) {
            // Calling back() on an empty string is undefined, so an empty text ends the test here.
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back(), L'\u2026');
            // With 31 characters shown, the first 30 must be the first 30 of the line and the last
            // one the ellipsis.
            EXPECT_EQ(line.substr(0, shown.size() - 1), shown.substr(0, shown.size() - 1));
            // An ellipsis alone would pass the checks above, so a fair part of the line must be
            // left too.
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
            // Waits for the tooltip up to 5 seconds; the check after it reports what is shown if
            // it never came.
            PumpMessages(5000, [&] { return ShownToolTip(tips) == line; });
            EXPECT_EQ(ShownToolTip(tips), line);
        } else {
            // An absent tooltip gives nothing to wait for, so the full time has to pass before its
            // absence counts.
            PumpMessages(1500, [] { return false; });
            EXPECT_EQ(ShownToolTip(tips), std::nullopt);
        }
    }
}

}  // namespace
