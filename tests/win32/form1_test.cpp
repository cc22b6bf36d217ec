// The main window on the Windows API, made in this process and driven by messages as its
// menu and button would send them; what it shows is read back from the controls.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Behaviours.h"
#include "ExpectedReport.h"
#include "Form1.h"
#include "RecordingView.h"
#include "TempDir.h"
#include "ViewConformance.h"
#include "WindowTestSupport.h"
#include "tarnovel/forms/Twips.h"

using tarnovel::testing::ClipboardText;
using tarnovel::testing::PressWithCtrl;
using tarnovel::testing::PumpMessages;
using tarnovel::testing::RunLoop;
using tarnovel::testing::SetClipboardText;
using tarnovel::testing::ShownToolTip;
using tarnovel::testing::StatusText;
using tarnovel::testing::TempDir;
namespace D = forms::Form1;

namespace {

std::wstring ItemText(HWND list, int row, int column) {
    std::wstring text(1024, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    text.resize(static_cast<std::size_t>(::SendMessageW(
        list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item))));
    return text;
}

int ItemImage(HWND list, int row) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

int ItemCount(HWND list) {
    return static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

// A control's place in the client area of the window that holds it.
RECT PlaceInParent(HWND control) {
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// The fixture: UPX and Winsock found, a Visual Basic program, no version resource.
constexpr char kFixture[] = "UPX!|Winsock|MSVBVM60.DLL";

// The fixture's report, top row first: the report the engine tests expect of a file with
// these findings.
std::vector<tarnovel::testing::ShownRow> FixtureReport(const std::wstring& path) {
    std::bitset<15> found;  // in scan order: UPX, Winsock, VBApp
    found.set(0).set(3).set(14);
    return tarnovel::testing::ShownRowsOf(
        tarnovel::testing::ExpectedScan(Win32Forms::Narrow(path), found));
}

// What a message box showed while it was up, read by a hook when it becomes active,
// whether the main window could be seen meanwhile, and the box's owner, which keeps it off
// the taskbar where there is one. The hook answers it with OK.
struct SeenMessage {
    std::wstring title;
    std::wstring text;
    bool mainWindowVisible = true;
    HWND owner = nullptr;
};
thread_local HWND g_mainWindow = nullptr;
thread_local std::vector<SeenMessage> g_seen;

LRESULT CALLBACK AnswerMessageBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        ::GetClassNameW(box, className, 16);
        if (std::wstring_view(className) == L"#32770") {
            // The message box's text is the static of identifier 0xFFFF.
            wchar_t text[512] = {};
            ::GetDlgItemTextW(box, 0xFFFF, text, 512);
            g_seen.push_back({Win32Forms::WindowText(box), text,
                              ::IsWindowVisible(g_mainWindow) != FALSE,
                              ::GetWindow(box, GW_OWNER)});
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

class Form1Window : public ::testing::Test {
  protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
        ::InitCommonControlsEx(&controls);
        form_.emplace();
        form_->SetQuitOnDestroy(false);
        form_->SetShellOpen([](std::string_view) { ADD_FAILURE() << "no browser in a test"; });
        if (!realFileDialog_) {
            form_->SetFileChooser(
                [](HWND, const std::wstring&, std::wstring_view, std::wstring_view) {
                    ADD_FAILURE() << "no file dialog in a test";
                    return std::wstring();
                });
        }
        form_->Show(SW_SHOWNORMAL);
        g_mainWindow = form_->Handle();
        g_seen.clear();
    }
    void TearDown() override { form_.reset(); }

    HWND Control(const forms::Control& control) const { return form_->Control(control); }
    HWND List() const { return Control(D::kListView1); }
    void Command(forms::MenuCommand command) {
        ::SendMessageW(form_->Handle(), WM_COMMAND, Form1::CommandId(command), 0);
    }
    void Scan(const std::wstring& path) {
        ::SetWindowTextW(Control(D::kText1), path.c_str());
        Command(forms::MenuCommand::Scan);
    }
    void ExpectFixtureReport(const std::wstring& path) const {
        const auto expected = FixtureReport(path);
        ASSERT_EQ(ItemCount(List()), static_cast<int>(expected.size()));
        ASSERT_EQ(form_->Rows().size(), expected.size());
        for (std::size_t index = 0; index < expected.size(); ++index) {
            const tarnovel::testing::ShownRow& row = expected[index];
            const int item = static_cast<int>(index);
            const Form1::Row& kept = form_->Rows()[index];
            SCOPED_TRACE(row.key);
            EXPECT_EQ(kept.key, row.key);
            EXPECT_EQ(ItemImage(List(), item), row.icon - 1);
            EXPECT_EQ(ItemText(List(), item, 0), L"");
            EXPECT_EQ(ItemText(List(), item, 1), Win32Forms::Widen(row.option));
            EXPECT_EQ(ItemText(List(), item, 2), Win32Forms::Widen(row.status));
            EXPECT_EQ(kept.cells[1].key, row.key);
            EXPECT_EQ(kept.cells[2].key, row.key + "1");
            EXPECT_EQ(kept.cells[1].bold, row.bold);
            EXPECT_EQ(kept.cells[2].bold, row.bold);
            EXPECT_FALSE(kept.cells[1].colour.has_value());
            const std::optional<COLORREF> colour = kept.cells[2].colour;
            EXPECT_EQ(colour ? tarnovel::testing::ColourText(
                                   {GetRValue(*colour), GetGValue(*colour), GetBValue(*colour)})
                             : std::string(),
                      row.colour);
            EXPECT_EQ(kept.cells[1].toolTip, Win32Forms::Widen(row.optionTip));
            EXPECT_FALSE(kept.cells[2].toolTip.has_value());
        }
    }

    std::optional<Form1> form_;
    TempDir dir_;
    // The window keeps its own file chooser, the system's file-open dialog.
    bool realFileDialog_ = false;
};

// The controls' places in the form's client area in twips: each box moved by the boxes of
// the frames around it (Text1 at 960 + 120, 360 + 240).
struct TwipsPlace {
    const forms::Control* control;
    RECT twips;
};
const TwipsPlace kTwipsPlaces[] = {
    {&D::kFrame1, {0, 0, 6135, 4695}},        {&D::kFrame2, {120, 240, 6015, 1095}},
    {&D::kText1, {1080, 600, 5295, 855}},     {&D::kCommand1, {5400, 600, 5895, 855}},
    {&D::kFrame3, {120, 1200, 6015, 4455}},   {&D::kListView1, {240, 1440, 5895, 4335}},
    {&D::kStatusBar1, {0, 4695, 6105, 4950}},
};

// The window's client size, the controls' places, the columns' widths and the font's
// height at a DPI, all from the twips of the form.
void ExpectLayoutAt(const Form1& form, int dpi) {
    const auto pixels = [dpi](int twips) { return forms::TwipsToPixels(twips, dpi); };
    RECT client{};
    ::GetClientRect(form.Handle(), &client);
    EXPECT_EQ(client.right - client.left, pixels(6105));
    EXPECT_EQ(client.bottom - client.top, pixels(4950));
    for (const TwipsPlace& place : kTwipsPlaces) {
        SCOPED_TRACE(std::string(place.control->name));
        const RECT actual = PlaceInParent(form.Control(*place.control));
        EXPECT_EQ(actual.left, pixels(place.twips.left));
        EXPECT_EQ(actual.top, pixels(place.twips.top));
        EXPECT_EQ(actual.right, pixels(place.twips.right));
        EXPECT_EQ(actual.bottom, pixels(place.twips.bottom));
    }
    HWND list = form.Control(D::kListView1);
    const int widths[] = {355, 3750, 1440};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(::SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0), pixels(widths[column]))
            << column;
    }
    // The row icons scale as the text does, from their 16 pixels at 96 DPI.
    const auto images =
        reinterpret_cast<HIMAGELIST>(::SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    int iconWidth = 0;
    int iconHeight = 0;
    EXPECT_TRUE(::ImageList_GetIconSize(images, &iconWidth, &iconHeight));
    EXPECT_EQ(iconWidth, ::MulDiv(16, dpi, 96));
    EXPECT_EQ(iconHeight, ::MulDiv(16, dpi, 96));
    EXPECT_EQ(::ImageList_GetImageCount(images), 8);
    for (const forms::Control* control : {&D::kText1, &D::kListView1, &D::kFrame1}) {
        SCOPED_TRACE(std::string(control->name));
        LOGFONTW font{};
        ::GetObjectW(
            reinterpret_cast<HFONT>(::SendMessageW(form.Control(*control), WM_GETFONT, 0, 0)),
            sizeof font, &font);
        EXPECT_EQ(font.lfHeight, -std::lround(forms::kFormFont.points * dpi / 72.0));
    }
}

// The DPI the window is made at: 96, or what the run asks for in TARNOVEL_TEST_DPI.
int ExpectedDpi() {
    const char* asked = std::getenv("TARNOVEL_TEST_DPI");
    return asked != nullptr ? static_cast<int>(std::strtol(asked, nullptr, 10)) : 96;
}

TEST_F(Form1Window, LayoutAtTheScreensDpi) {
    const int dpi = ExpectedDpi();
    ASSERT_EQ(static_cast<int>(::GetDpiForWindow(form_->Handle())), dpi);
    ExpectLayoutAt(*form_, dpi);
}

// A move to a screen of another DPI: the window takes the suggested place, and its sizes,
// places and fonts follow the new DPI.
TEST_F(Form1Window, LayoutFollowsAChangeOfDpi) {
    const int from = static_cast<int>(::GetDpiForWindow(form_->Handle()));
    // Each window fits the test's screen of 1024 x 768.
    const int other = from == 96 ? 144 : 96;
    // The cells' tooltips wrap at the width of the window's screen. There is one screen
    // here, so the width is spoilt before each change to see it set again.
    HWND tips = form_->CellToolTips();
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    ::GetMonitorInfoW(::MonitorFromWindow(form_->Handle(), MONITOR_DEFAULTTOPRIMARY), &screen);
    const LRESULT screenWidth = screen.rcWork.right - screen.rcWork.left;
    EXPECT_EQ(::SendMessageW(tips, TTM_GETMAXTIPWIDTH, 0, 0), screenWidth);
    for (const int dpi : {other, 120, from}) {
        SCOPED_TRACE(testing::Message() << from << " to " << dpi << " DPI");
        ::SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, 1);
        RECT window{};
        ::GetWindowRect(form_->Handle(), &window);
        const RECT suggested{window.left + 10, window.top + 20,
                             window.left + 10 + (window.right - window.left) * dpi / from,
                             window.top + 20 + (window.bottom - window.top) * dpi / from};
        ::SendMessageW(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                       reinterpret_cast<LPARAM>(&suggested));
        ::GetWindowRect(form_->Handle(), &window);
        EXPECT_EQ(window.left, suggested.left);
        EXPECT_EQ(window.top, suggested.top);
        ExpectLayoutAt(*form_, dpi);
        EXPECT_EQ(::SendMessageW(tips, TTM_GETMAXTIPWIDTH, 0, 0), screenWidth);
    }
}

// The information dialog follows a change of DPI as the main window does.
TEST_F(Form1Window, TheDialogFollowsAChangeOfDpi) {
    Command(forms::MenuCommand::Information);
    HWND dialog = form_->InformationDialog();
    ASSERT_NE(dialog, nullptr);
    const int from = static_cast<int>(::GetDpiForWindow(dialog));
    const int other = from == 96 ? 144 : 96;
    for (const int dpi : {other, from}) {
        SCOPED_TRACE(testing::Message() << from << " to " << dpi << " DPI");
        RECT window{};
        ::GetWindowRect(dialog, &window);
        ::SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                       reinterpret_cast<LPARAM>(&window));
        RECT client{};
        ::GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, forms::TwipsToPixels(4680, dpi));
        EXPECT_EQ(client.bottom, forms::TwipsToPixels(3000, dpi));
        HWND ok = ::GetFocus();
        ASSERT_EQ(::GetParent(ok), dialog);
        LOGFONTW font{};
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(ok, WM_GETFONT, 0, 0)), sizeof font,
                     &font);
        EXPECT_EQ(font.lfHeight, -std::lround(forms::kFormFont.points * dpi / 72.0));
    }
}

TEST_F(Form1Window, LayoutAt96DotsPerInch) {
    if (::GetDpiForWindow(form_->Handle()) != 96U) {
        GTEST_SKIP() << "the places below are at 96 DPI";
    }
    RECT client{};
    ::GetClientRect(form_->Handle(), &client);
    EXPECT_EQ(client.right - client.left, 407);
    EXPECT_EQ(client.bottom - client.top, 330);

    struct Place {
        const forms::Control* control;
        RECT expected;
    };
    // Each place is its box moved by the frames around it: Text1 at 960 + 120, 360 + 240.
    const Place places[] = {
        {&D::kFrame1, {0, 0, 409, 313}},      {&D::kFrame2, {8, 16, 401, 73}},
        {&D::kText1, {72, 40, 353, 57}},      {&D::kCommand1, {360, 40, 393, 57}},
        {&D::kFrame3, {8, 80, 401, 297}},     {&D::kListView1, {16, 96, 393, 289}},
        {&D::kStatusBar1, {0, 313, 407, 330}}};
    for (const Place& place : places) {
        SCOPED_TRACE(std::string(place.control->name));
        const RECT actual = PlaceInParent(Control(*place.control));
        EXPECT_EQ(actual.left, place.expected.left);
        EXPECT_EQ(actual.top, place.expected.top);
        EXPECT_EQ(actual.right, place.expected.right);
        EXPECT_EQ(actual.bottom, place.expected.bottom);
    }
    const int widths[] = {24, 250, 96};  // 355, 3750 and 1440 twips
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(::SendMessageW(List(), LVM_GETCOLUMNWIDTH, column, 0), widths[column]) << column;
    }
}

TEST_F(Form1Window, StartsEmptyWithTheWebSiteLineAndTheFocusInTheBox) {
    EXPECT_EQ(StatusText(Control(D::kStatusBar1)),
              Win32Forms::Widen(std::string("Web Site: ") + TARNOVEL_TEST_WEBSITE));
    EXPECT_EQ(ItemCount(List()), 0);
    EXPECT_EQ(::GetFocus(), Control(D::kText1));
    // No 255-character limit on the path.
    EXPECT_GT(::SendMessageW(Control(D::kText1), EM_GETLIMITTEXT, 0, 0), 0xFFFF);
    // Tab goes from the box to the button and on to the list.
    EXPECT_EQ(::GetNextDlgTabItem(form_->Handle(), Control(D::kText1), FALSE),
              Control(D::kCommand1));
    EXPECT_EQ(::GetNextDlgTabItem(form_->Handle(), Control(D::kCommand1), FALSE), List());
}

TEST_F(Form1Window, ScanShowsTheReportNewestFirstAndTheNextScanStartsAfresh) {
    const std::wstring path = dir_.Write("fixture.exe", kFixture).wstring();
    Scan(path);
    ExpectFixtureReport(path);
    EXPECT_EQ(StatusText(Control(D::kStatusBar1)), L"2 Item(s) Found...");

    // The second scan finds the list emptied and the status set before it begins.
    std::optional<int> rowsAtStart;
    std::wstring statusAtStart;
    std::string pathGiven;
    form_->SetScanner([&](std::string_view given, mReport::ReportView& view) {
        rowsAtStart = ItemCount(List());
        statusAtStart = StatusText(Control(D::kStatusBar1));
        pathGiven = given;
        mReport::ScanFile(given, view);
    });
    Scan(path);
    EXPECT_EQ(rowsAtStart, 0);
    EXPECT_EQ(statusAtStart, L"File Scanning Started");
    EXPECT_EQ(pathGiven, Win32Forms::Narrow(path));
    ExpectFixtureReport(path);
}

// What a reader hears of the status bar: the events of the bar that tell it to read the
// bar again, with the bar's name as each came.
std::vector<std::wstring> g_barAnnouncements;
HWND g_bar = nullptr;

void CALLBACK SeeBarEvent(HWINEVENTHOOK /*hook*/, DWORD /*event*/, HWND window, LONG object,
                          LONG child, DWORD /*thread*/, DWORD /*time*/) {
    if (window == g_bar && object == OBJID_CLIENT && child == CHILDID_SELF) {
        g_barAnnouncements.push_back(Win32Forms::WindowText(window));
    }
}

// A scan, whole or failed, is announced once as it ends, with its last line.
TEST_F(Form1Window, AScanIsAnnouncedOnceWithItsLastLine) {
    const std::wstring fixture = dir_.Write("fixture.exe", kFixture).wstring();
    g_bar = Control(D::kStatusBar1);
    HWINEVENTHOOK hook =
        ::SetWinEventHook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                          SeeBarEvent, ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    for (const std::wstring& path : {fixture, (dir_.Path() / L"missing.exe").wstring()}) {
        SCOPED_TRACE(Win32Forms::Narrow(path));
        g_barAnnouncements.clear();
        Scan(path);
        RunLoop(*form_, 200);
        EXPECT_EQ(g_barAnnouncements,
                  std::vector<std::wstring>{StatusText(Control(D::kStatusBar1))});
    }
    ::UnhookWinEvent(hook);
    EXPECT_NE(StatusText(Control(D::kStatusBar1)).find(L"Unable To Read File: "),
              std::wstring::npos);
}

TEST_F(Form1Window, PathWithCjkCharactersIsScannedAndShownAsTyped) {
    const std::wstring path =
        dir_.Write("\xE5\xA0\xB1\xE5\x91\x8A \xE6\x9B\xB8.exe", kFixture).wstring();
    ASSERT_NE(path.find(L"\u5831\u544A \u66F8.exe"), std::wstring::npos);
    Scan(path);
    ExpectFixtureReport(path);
    EXPECT_EQ(Win32Forms::WindowText(Control(D::kText1)), path);
}

// The system's words for an error as a failed scan's status line gives them, without the
// full stop and line end that FormatMessage puts after them.
std::wstring SystemText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words(text, length);
    ::LocalFree(text);
    while (!words.empty() &&
           std::wstring_view(L"\r\n. ").find(words.back()) != std::wstring_view::npos) {
        words.pop_back();
    }
    return words;
}

// A folder says it is one: in the system's words for an operation a folder does not
// support, or the POSIX loader's where the system has none (wine).
std::wstring FolderText() {
    const std::wstring text = SystemText(336);  // ERROR_DIRECTORY_NOT_SUPPORTED
    return text.empty() ? L"Is a directory" : text;
}

// A path that names nothing readable goes to the scan as any other: the list that the Scan
// command emptied stays empty, the status line names the failure in the system's words, no
// message comes up and the box keeps the path.
TEST_F(Form1Window, AnUnreadablePathLeavesTheListEmptyAndTheStatusNamesWhy) {
    const std::wstring fixture = dir_.Write("fixture.exe", kFixture).wstring();
    const std::wstring locked = dir_.Write("locked.exe", kFixture).wstring();
    // Held open elsewhere and shared with no one: no other opening succeeds meanwhile.
    const HANDLE lock = ::CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    struct Case {
        std::wstring path;
        std::wstring reason;
    };
    // A name may hold a surrogate on its own, which no UTF-8 carries (wine cannot make such
    // a file); beside it lies the file whose name has U+FFFD in its place, all of it found.
    std::ofstream(dir_.Path() / L"lone\xFFFD.exe", std::ios::binary) << kFixture;
    const Case cases[] = {
        {(dir_.Path() / "missing.exe").wstring(), SystemText(ERROR_FILE_NOT_FOUND)},
        {dir_.Path().wstring(), FolderText()},
        {locked, SystemText(ERROR_SHARING_VIOLATION)},
        {(dir_.Path() / L"lone\xD800.exe").wstring(), SystemText(ERROR_FILE_NOT_FOUND)},
    };
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, AnswerMessageBox, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    for (const Case& unreadable : cases) {
        SCOPED_TRACE(Win32Forms::Narrow(unreadable.path));
        Scan(fixture);
        ASSERT_EQ(ItemCount(List()), static_cast<int>(FixtureReport(fixture).size()));
        Scan(unreadable.path);
        EXPECT_EQ(StatusText(Control(D::kStatusBar1)),
                  L"Unable To Read File: " + unreadable.reason);
        EXPECT_EQ(ItemCount(List()), 0);
        EXPECT_TRUE(form_->Rows().empty());
        EXPECT_EQ(Win32Forms::WindowText(Control(D::kText1)), unreadable.path);
    }
    ::UnhookWindowsHookEx(hook);
    ::CloseHandle(lock);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_TRUE(::IsWindowVisible(form_->Handle()));
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "missing.exe"));
}

// The centre of a cell of the list, in the list's client area, once the row is in view.
POINT CellCentre(HWND list, int row, int column) {
    ::SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    RECT cell{};
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    ::SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&cell));
    return {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
}

TEST_F(Form1Window, EachCellHasTheToolTipItWasGiven) {
    const std::wstring path = dir_.Write("fixture.exe", kFixture).wstring();
    Scan(path);
    const auto expected = FixtureReport(path);
    for (std::size_t index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(expected[index].key);
        const int row = static_cast<int>(index);
        EXPECT_EQ(form_->ToolTipAt(CellCentre(List(), row, 1)),
                  Win32Forms::Widen(expected[index].optionTip));
        EXPECT_EQ(form_->ToolTipAt(CellCentre(List(), row, 2)), std::nullopt);
    }
    // Off the rows: the header and the empty space below the last row.
    RECT header{};
    ::GetWindowRect(ListView_GetHeader(List()), &header);
    EXPECT_EQ(form_->ToolTipAt({20, (header.bottom - header.top) / 2}), std::nullopt);
}

TEST_F(Form1Window, ThePointerOverACellShowsItsToolTipAndMovesItOnFromCellToCell) {
    const std::wstring path = dir_.Write("fixture.exe", kFixture).wstring();
    Scan(path);
    struct Case {
        int row;
        int column;
        std::optional<std::wstring> shown;
    };
    const Case cases[] = {
        {0, 1, L"2 Item(s) Found"},
        {2, 1, path},
        {2, 2, std::nullopt},
        {1, 1, L"Program Is A Visual Basic Application"},
        {15, 1, L"UPX Is A Compresion Program, May or may not be Dangerous"},
        {14, 1, L"ASPACK Is A Compresion Program, May or may not be Dangerous"},
    };
    HWND tips = form_->CellToolTips();
    ASSERT_NE(tips, nullptr);
    ::SetForegroundWindow(form_->Handle());
    for (const Case& hover : cases) {
        SCOPED_TRACE(testing::Message() << "row " << hover.row << ", column " << hover.column);
        POINT pointer = CellCentre(List(), hover.row, hover.column);
        PumpMessages(100, [] { return false; });
        ::ClientToScreen(List(), &pointer);
        ::SetCursorPos(pointer.x, pointer.y);
        if (hover.shown) {
            PumpMessages(5000, [&] { return ShownToolTip(tips) == hover.shown; });
        } else {
            PumpMessages(1500, [] { return false; });
        }
        EXPECT_EQ(ShownToolTip(tips), hover.shown);
    }
}

TEST_F(Form1Window, MessagesShowWithTheMainWindowHidden) {
    struct Case {
        forms::MenuCommand command;
        const wchar_t* text;
    };
    const Case cases[] = {
        {forms::MenuCommand::Scan, L"Please Select A File For Scanning..."},
        {forms::MenuCommand::About,
         L"This Program Was Created To Help Keep Your Overall Yahoo! Experience More "
         L"Enjoyable\r\nJust Choose A File To Scan!"},
    };
    RECT before{};
    ::GetWindowRect(form_->Handle(), &before);
    const std::wstring status = StatusText(Control(D::kStatusBar1));
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, AnswerMessageBox, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    for (const Case& message : cases) {
        g_seen.clear();
        Command(message.command);
        ASSERT_EQ(g_seen.size(), 1U);
        EXPECT_EQ(g_seen[0].title, L"Tarnovel");
        EXPECT_EQ(g_seen[0].text, message.text);
        EXPECT_FALSE(g_seen[0].mainWindowVisible);
        // With the main window hidden, the box is what the taskbar shows of the program.
        EXPECT_EQ(g_seen[0].owner, nullptr);
        EXPECT_TRUE(::IsWindowVisible(form_->Handle()));
        RECT after{};
        ::GetWindowRect(form_->Handle(), &after);
        EXPECT_TRUE(::EqualRect(&before, &after));
        // Nothing else changes.
        EXPECT_EQ(StatusText(Control(D::kStatusBar1)), status);
        EXPECT_EQ(ItemCount(List()), 0);
    }
    ::UnhookWindowsHookEx(hook);
}

// The top-level windows of this thread of a class.
int CountWindows(const wchar_t* className) {
    struct Search {
        const wchar_t* className;
        int count;
    } search{className, 0};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            ::GetClassNameW(window, name, 64);
            wanted->count += std::wstring_view(name) == wanted->className ? 1 : 0;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.count;
}

TEST_F(Form1Window, InformationOpensOneUnownedDialogThatOkHidesAndTheCloseBoxDestroys) {
    Command(forms::MenuCommand::Information);
    HWND dialog = form_->InformationDialog();
    ASSERT_NE(dialog, nullptr);
    Command(forms::MenuCommand::Information);
    EXPECT_EQ(form_->InformationDialog(), dialog);
    EXPECT_EQ(CountWindows(L"Tarnovelfrminfo"), 1);
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), nullptr);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_EQ(Win32Forms::WindowText(dialog), L"Information");
    RECT client{};
    ::GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, 312);  // 4680 x 3000 twips
    EXPECT_EQ(client.bottom, 200);

    // Ok hides it and keeps it.
    HWND ok = ::GetFocus();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(::GetParent(ok), dialog);
    EXPECT_EQ(Win32Forms::WindowText(ok), L"&Ok");
    ::SendMessageW(ok, BM_CLICK, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(dialog));
    Command(forms::MenuCommand::Information);
    EXPECT_EQ(form_->InformationDialog(), dialog);
    EXPECT_TRUE(::IsWindowVisible(dialog));

    // The close box destroys it; the next Information makes it again.
    ::SendMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_EQ(form_->InformationDialog(), nullptr);
    Command(forms::MenuCommand::Information);
    EXPECT_NE(form_->InformationDialog(), nullptr);
    EXPECT_EQ(CountWindows(L"Tarnovelfrminfo"), 1);
}

// A click of the left mouse button at a point of the screen, as the mouse makes it.
void ClickAt(POINT onScreen) {
    ::SetCursorPos(onScreen.x, onScreen.y);
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, clicks, sizeof(INPUT));
}

// The address is opened from the program's constant by each click, the second apart from
// the first rather than a double click; nothing comes up and the dialog stays. A click on
// the label beside it does nothing.
TEST_F(Form1Window, EachClickOnTheAddressOpensItAndTheDialogStays) {
    std::vector<std::string> opened;
    form_->SetShellOpen([&opened](std::string_view target) { opened.emplace_back(target); });
    Command(forms::MenuCommand::Information);
    HWND dialog = form_->InformationDialog();
    ASSERT_NE(dialog, nullptr);
    HWND link = ::FindWindowExW(dialog, nullptr, WC_STATICW,
                                Win32Forms::Widen(TARNOVEL_TEST_WEBSITE).c_str());
    HWND caption = ::FindWindowExW(dialog, nullptr, WC_STATICW, L"&Web Site:");
    ASSERT_NE(link, nullptr);
    ASSERT_NE(caption, nullptr);
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, AnswerMessageBox, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const auto centre = [](HWND control) {
        RECT place{};
        ::GetWindowRect(control, &place);
        return POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    };
    for (HWND target : {link, caption, link}) {
        const std::size_t before = opened.size();
        ClickAt(centre(target));
        PumpMessages(::GetDoubleClickTime() + 500,
                     [&] { return target == link && opened.size() > before; });
        PumpMessages(::GetDoubleClickTime() + 100, [] { return false; });
    }
    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(opened, (std::vector<std::string>{TARNOVEL_TEST_WEBSITE, TARNOVEL_TEST_WEBSITE}));
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(form_->InformationDialog(), dialog);
    EXPECT_TRUE(::IsWindowVisible(dialog));
}

// ---- The file-open dialog --------------------------------------------------------------

// What the system's file-open dialog showed, read once it is up: the file name it proposed,
// its "Files of type" entries, the folder it opened in ("Look in") and the names that
// folder lists. The test then types a path and presses Open, or presses Cancel.
struct SeenFileDialog {
    std::wstring fileName;
    std::vector<std::wstring> filters;
    std::wstring folder;
    std::vector<std::wstring> listed;
};
thread_local std::vector<SeenFileDialog> g_fileDialogs;
// The path to type and open; none: Cancel.
thread_local std::optional<std::wstring> g_fileAnswer;
thread_local HWND g_fileDialog = nullptr;

std::wstring DialogItemText(HWND dialog, int id) {
    return Win32Forms::WindowText(::GetDlgItem(dialog, id));
}

void CALLBACK AnswerFileDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    HWND dialog = g_fileDialog;
    SeenFileDialog seen{.fileName = DialogItemText(dialog, cmb13),
                        .filters = {},
                        .folder = DialogItemText(dialog, cmb2),
                        .listed = {}};
    HWND types = ::GetDlgItem(dialog, cmb1);
    const auto typeCount = static_cast<int>(::SendMessageW(types, CB_GETCOUNT, 0, 0));
    for (int index = 0; index < typeCount; ++index) {
        std::wstring entry(
            static_cast<std::size_t>(::SendMessageW(types, CB_GETLBTEXTLEN, index, 0)) + 1, L'\0');
        entry.resize(static_cast<std::size_t>(
            ::SendMessageW(types, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(entry.data()))));
        seen.filters.push_back(entry);
    }
    HWND view = ::FindWindowExW(dialog, nullptr, L"SHELLDLL_DefView", nullptr);
    HWND files = ::FindWindowExW(view, nullptr, WC_LISTVIEWW, nullptr);
    for (int item = 0; item < ItemCount(files); ++item) {
        seen.listed.push_back(ItemText(files, item, 0));
    }
    std::sort(seen.listed.begin(), seen.listed.end());
    g_fileDialogs.push_back(seen);

    if (g_fileAnswer) {
        ::SetDlgItemTextW(dialog, cmb13, g_fileAnswer->c_str());
    }
    const int button = g_fileAnswer ? IDOK : IDCANCEL;
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, button)));
}

// The dialog is read and answered from a timer of its own modal loop, once it has listed
// its folder. Any other box that comes up is a message, answered as such.
LRESULT CALLBACK SeeFileDialog(int code, WPARAM wParam, LPARAM lParam) {
    const auto window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_DESTROYWND && window == g_fileDialog) {
        g_fileDialog = nullptr;
    } else if (code == HCBT_ACTIVATE && window != g_fileDialog &&
               ::GetDlgItem(window, cmb13) != nullptr) {
        g_fileDialog = window;
        ::SetTimer(nullptr, 0, 100, AnswerFileDialog);
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    return AnswerMessageBox(code, wParam, lParam);
}

class Form1WithTheFileOpenDialog : public Form1Window {
  protected:
    Form1WithTheFileOpenDialog() { realFileDialog_ = true; }
    // Open must leave the working folder where it was (the dialog makes the chosen file's
    // folder the working one unless told not to, and Windows then lets no one delete that
    // folder while the program runs); where it does not, it is put back here, so that the
    // tests after this one can remove their folders.
    void TearDown() override {
        Form1Window::TearDown();
        std::filesystem::current_path(startFolder_);
    }
    // Clicks "..." with the answer the dialog will be given; what it showed is the last of
    // g_fileDialogs.
    void Browse(std::optional<std::wstring> typed) {
        g_fileAnswer = std::move(typed);
        const std::size_t openings = g_fileDialogs.size();
        HHOOK hook = ::SetWindowsHookExW(WH_CBT, SeeFileDialog, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);
        ::SendMessageW(Control(D::kCommand1), BM_CLICK, 0, 0);
        ::UnhookWindowsHookEx(hook);
        ASSERT_EQ(g_fileDialogs.size(), openings + 1);
        EXPECT_TRUE(g_seen.empty()) << "a message came up";
    }

    const std::filesystem::path startFolder_ = std::filesystem::current_path();
};

TEST_F(Form1WithTheFileOpenDialog, OpenPutsTheChoiceInTheBoxAndCancelPutsItBack) {
    const std::wstring fixture = dir_.Write("fixture.exe", kFixture).wstring();
    dir_.Write("fixture.exe.bak", "");
    dir_.Write("notes.txt", "");
    HWND box = Control(D::kText1);
    const std::wstring typed = L"C:\\typed by hand.exe";
    ::SetWindowTextW(box, typed.c_str());
    g_fileDialogs.clear();

    // Nothing chosen yet: no name proposed, one filter, and Cancel leaves the box alone.
    Browse(std::nullopt);
    EXPECT_EQ(g_fileDialogs.back().fileName, L"");
    EXPECT_EQ(g_fileDialogs.back().filters, std::vector<std::wstring>{L".exe Files (*.exe*)"});
    EXPECT_EQ(Win32Forms::WindowText(box), typed);

    // Open puts the path typed into the dialog in the box.
    Browse(fixture);
    EXPECT_EQ(g_fileDialogs.back().fileName, L"");
    EXPECT_EQ(Win32Forms::WindowText(box), fixture);

    // The next opening proposes that file, in its folder, where the filter lets through
    // every name that holds ".exe"; Cancel puts it back over what was typed since.
    ::SetWindowTextW(box, typed.c_str());
    Browse(std::nullopt);
    EXPECT_EQ(g_fileDialogs.back().fileName, L"fixture.exe");
    EXPECT_EQ(g_fileDialogs.back().folder, dir_.Path().filename().wstring());
    EXPECT_EQ(g_fileDialogs.back().listed,
              (std::vector<std::wstring>{L"fixture.exe", L"fixture.exe.bak"}));
    EXPECT_EQ(Win32Forms::WindowText(box), fixture);

    // Opened in that folder, another than the working one, and the file chosen there: the
    // working folder stays as it was.
    ASSERT_NE(dir_.Path(), startFolder_);
    Browse(fixture);
    EXPECT_EQ(g_fileDialogs.back().folder, dir_.Path().filename().wstring());
    EXPECT_EQ(std::filesystem::current_path(), startFolder_);

    // The chosen path scans.
    Command(forms::MenuCommand::Scan);
    ExpectFixtureReport(fixture);
}

// ---- The keyboard -----------------------------------------------------------------------

// A key pressed and let go as the keyboard posts it to the focused window, with Alt held
// or not; the loop's TranslateMessage makes its character. Keys with Alt held, and F10
// alone, come as system keys.
void PostKey(HWND target, UINT key, bool alt) {
    const auto scan = static_cast<LPARAM>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    const LPARAM down = 1 | (scan << 16) | (alt ? LPARAM{1} << 29 : 0);
    const LPARAM up = down | (LPARAM{1} << 30) | (LPARAM{1} << 31);
    const bool system = alt || key == VK_F10;
    ::PostMessageW(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, down);
    ::PostMessageW(target, system ? WM_SYSKEYUP : WM_KEYUP, key, up);
}

// What the menus do meanwhile: the popup menus that open, and whether the keyboard's menu
// mode began with the menu bar's first menu highlighted. A timer ends the menu mode as soon
// as it finds it on, as Escape would.
struct SeenMenus {
    std::vector<HMENU> popups;
    int menuLoops = 0;
    bool inMenuLoop = false;
    bool firstMenuHighlighted = false;
};
thread_local SeenMenus g_menus;

LRESULT CALLBACK SeeMenus(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION) {
        if (sent->message == WM_INITMENUPOPUP) {
            g_menus.popups.push_back(reinterpret_cast<HMENU>(sent->wParam));
        } else if (sent->message == WM_ENTERMENULOOP) {
            ++g_menus.menuLoops;
            g_menus.inMenuLoop = true;
        } else if (sent->message == WM_EXITMENULOOP) {
            g_menus.inMenuLoop = false;
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_menus.inMenuLoop) {
        return;
    }
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    ::GetGUIThreadInfo(::GetCurrentThreadId(), &thread);
    if ((thread.flags & GUI_INMENUMODE) != 0 && thread.hwndMenuOwner != nullptr &&
        (::GetMenuState(::GetMenu(thread.hwndMenuOwner), 0, MF_BYPOSITION) & MF_HILITE) != 0) {
        g_menus.firstMenuHighlighted = true;
    }
    ::EndMenu();
}

class MenuWatch {
  public:
    MenuWatch()
        : hook_(::SetWindowsHookExW(WH_CALLWNDPROC, SeeMenus, nullptr, ::GetCurrentThreadId())),
          timer_(::SetTimer(nullptr, 0, 50, CloseMenu)) {
        g_menus = {};
    }
    ~MenuWatch() {
        ::KillTimer(nullptr, timer_);
        ::UnhookWindowsHookEx(hook_);
    }
    MenuWatch(const MenuWatch&) = delete;
    MenuWatch& operator=(const MenuWatch&) = delete;

  private:
    HHOOK hook_;
    UINT_PTR timer_;
};

TEST_F(Form1Window, AltAndAMenusAccessKeyOpensThatMenuAndNoAltChordTypesIntoTheBox) {
    HMENU bar = ::GetMenu(form_->Handle());
    struct Case {
        UINT key;
        std::optional<HMENU> opens;
    };
    const Case cases[] = {
        {'F', ::GetSubMenu(bar, 0)},  // ahead of the frame "&File" and "&File Name:"
        {'H', ::GetSubMenu(bar, 1)},
        {'Q', std::nullopt},
        {'S', std::nullopt},  // the File menu's own key, with the menu closed
    };
    HWND box = Control(D::kText1);
    const std::wstring typed = L"C:\\typed.exe";
    ::SetWindowTextW(box, typed.c_str());
    for (const Case& press : cases) {
        SCOPED_TRACE(testing::Message() << "Alt+" << static_cast<char>(press.key));
        ::SetFocus(box);
        const MenuWatch watch;
        PostKey(box, press.key, true);
        RunLoop(*form_, 300);
        if (press.opens) {
            ASSERT_EQ(g_menus.popups.size(), 1U);
            EXPECT_EQ(g_menus.popups[0], *press.opens);
        } else {
            EXPECT_TRUE(g_menus.popups.empty());
        }
        EXPECT_EQ(Win32Forms::WindowText(box), typed);
        EXPECT_EQ(::GetFocus(), box);
    }

    // A character that comes with Alt held types nothing; without Alt, it does.
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    BYTE altDown[256] = {};
    std::copy(std::begin(keys), std::end(keys), std::begin(altDown));
    altDown[VK_MENU] = altDown[VK_LMENU] = 0x80;
    ::SetKeyboardState(altDown);
    ::PostMessageW(box, WM_CHAR, 'q', 1);
    RunLoop(*form_, 100);
    ::SetKeyboardState(keys);
    EXPECT_EQ(Win32Forms::WindowText(box), typed);
    ::SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(typed.size()), -1);
    ::PostMessageW(box, WM_CHAR, 'q', 1);
    RunLoop(*form_, 100);
    EXPECT_EQ(Win32Forms::WindowText(box), typed + L"q");
}

TEST_F(Form1Window, TheFocusComesBackAfterAMessageAndWhenTheWindowIsActiveAgain) {
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, AnswerMessageBox, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    // Not the box: the focus goes there anyway when the window has none to give back.
    const forms::Control* const focused[] = {&D::kCommand1, &D::kListView1};
    for (const forms::Control* control : focused) {
        SCOPED_TRACE(std::string(control->name));
        HWND window = Control(*control);
        for (const forms::MenuCommand command :
             {forms::MenuCommand::Scan, forms::MenuCommand::About}) {
            ::SetFocus(window);
            g_seen.clear();
            Command(command);
            RunLoop(*form_, 50);
            EXPECT_EQ(g_seen.size(), 1U);
            EXPECT_EQ(::GetFocus(), window);
        }
        // Another window active, then this one again.
        ::SetFocus(window);
        Command(forms::MenuCommand::Information);
        RunLoop(*form_, 50);
        ASSERT_EQ(::GetActiveWindow(), form_->InformationDialog());
        ::SetActiveWindow(form_->Handle());
        RunLoop(*form_, 50);
        EXPECT_EQ(::GetFocus(), window);
        ::ShowWindow(form_->InformationDialog(), SW_HIDE);
    }
    ::UnhookWindowsHookEx(hook);
}

TEST_F(Form1Window, ExitEndsTheProgramWithTheDialog) {
    Command(forms::MenuCommand::Information);
    HWND dialog = form_->InformationDialog();
    HWND main = form_->Handle();
    form_->SetQuitOnDestroy(true);
    Command(forms::MenuCommand::Exit);
    EXPECT_FALSE(::IsWindow(main));
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_EQ(form_->Handle(), nullptr);
    MSG quit{};
    EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// ---- The list's rules ---------------------------------------------------------------------

// A call that breaks the list's rules is refused and reported, in every build, and the
// rest shows as written: the same cases as every view's.
TEST_F(Form1Window, CallsThatBreakTheListsRulesAreRefused) {
    for (const tarnovel::testing::ConformanceCase& conformance :
         tarnovel::testing::ConformanceCases()) {
        SCOPED_TRACE(std::string(conformance.name));
        form_->ClearRows();
        const int refusalsBefore = form_->Refusals();
        tarnovel::testing::Apply(*form_, conformance.calls);
        ASSERT_EQ(ItemCount(List()), static_cast<int>(form_->Rows().size()));
        std::vector<tarnovel::testing::ShownRow> shown;
        for (std::size_t index = 0; index < form_->Rows().size(); ++index) {
            const Form1::Row& kept = form_->Rows()[index];
            const int item = static_cast<int>(index);
            EXPECT_EQ(kept.cells[1].bold, kept.cells[2].bold);
            const std::optional<COLORREF> colour = kept.cells[2].colour;
            shown.push_back({kept.key, ItemImage(List(), item) + 1,
                             Win32Forms::Narrow(ItemText(List(), item, 1)),
                             Win32Forms::Narrow(kept.cells[1].toolTip.value_or(std::wstring())),
                             Win32Forms::Narrow(ItemText(List(), item, 2)), kept.cells[2].bold,
                             colour
                                 ? tarnovel::testing::ColourText(
                                       {GetRValue(*colour), GetGValue(*colour), GetBValue(*colour)})
                                 : std::string()});
        }
        EXPECT_EQ(shown, conformance.rows);
        EXPECT_EQ(form_->Refusals() - refusalsBefore, conformance.refusals);
    }
    EXPECT_TRUE(::IsWindowVisible(form_->Handle()));
}

// ---- The keyboard's table of behaviours --------------------------------------------------

namespace B = tarnovel::behaviours;

UINT VirtualKey(B::Key key) {
    switch (key) {
        case B::Key::Enter:
        case B::Key::KeypadEnter:
            return VK_RETURN;
        case B::Key::Space:
            return VK_SPACE;
        case B::Key::Escape:
            return VK_ESCAPE;
        case B::Key::Tab:
            return VK_TAB;
        case B::Key::F10:
            return VK_F10;
        case B::Key::Alt:
            return VK_MENU;
        case B::Key::Ctrl:
            return VK_CONTROL;
    }
    return 0;
}

// Keypad Enter is Enter with the extended-key bit.
void PostKeypadEnter(HWND target) {
    const auto scan = static_cast<LPARAM>(::MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC));
    const LPARAM down = 1 | (scan << 16) | (LPARAM{1} << 24);
    ::PostMessageW(target, WM_KEYDOWN, VK_RETURN, down);
    ::PostMessageW(target, WM_KEYUP, VK_RETURN, down | (LPARAM{1} << 30) | (LPARAM{1} << 31));
}

// Whether the window draws its focus: the keyboard's cues are on in it, and a list has a
// row that carries the focus.
bool FocusMarkShown(HWND window) {
    if ((::SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0) {
        return false;
    }
    wchar_t name[32] = {};
    ::GetClassNameW(window, name, 32);
    return std::wstring_view(name) != WC_LISTVIEWW ||
           ::SendMessageW(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) >= 0;
}

// The real file-open dialog, answered Cancel by the hook; the messages answered OK.
class Behaviour : public Form1Window, public ::testing::WithParamInterface<std::size_t> {
  protected:
    Behaviour() { realFileDialog_ = true; }
    void SetUp() override {
        Form1Window::SetUp();
        form_->SetScanner([this](std::string_view, mReport::ReportView& view) {
            ++scans_;
            B::WriteScanRows(view);
        });
        form_->SetShellOpen([this](std::string_view target) { opened_.emplace_back(target); });
        g_fileAnswer.reset();
        g_fileDialogs.clear();
        hook_ = ::SetWindowsHookExW(WH_CBT, SeeFileDialog, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(hook_, nullptr);
        ::SetForegroundWindow(form_->Handle());
        RunLoop(*form_, 50);
    }
    void TearDown() override {
        ::UnhookWindowsHookEx(hook_);
        Form1Window::TearDown();
    }
    // The window a row names, and a control in it.
    HWND Window(B::Window window) const {
        return window == B::Window::Main ? form_->Handle() : form_->InformationDialog();
    }
    HWND ControlIn(B::Window window, const forms::Control& control) const {
        if (window == B::Window::Main) {
            return Control(control);
        }
        return ::FindWindowExW(form_->InformationDialog(), nullptr, nullptr,
                               Win32Forms::Widen(control.caption).c_str());
    }
    // From the control before it in the tab order, with Tab, as the keyboard gets there.
    void ReachByTab(B::Window window, const forms::Control& control) {
        const auto order =
            window == B::Window::Main ? D::kForm.tabOrder : forms::frminfo::kForm.tabOrder;
        const auto at = std::find(order.begin(), order.end(), &control);
        ASSERT_NE(at, order.end());
        const forms::Control* before = at == order.begin() ? order.back() : *std::prev(at);
        ::SetFocus(ControlIn(window, *before));
        PostKey(::GetFocus(), VK_TAB, false);
        RunLoop(*form_, 100);
        ASSERT_EQ(::GetFocus(), ControlIn(window, control));
    }
    void Send(const B::Input& input) {
        if (input.kind == B::Input::Kind::Command) {
            Command(input.command);
        } else if (input.key == B::Key::KeypadEnter) {
            PostKeypadEnter(::GetFocus());
        } else if (input.key == B::Key::Alt && input.letter != 0) {
            PostKey(::GetFocus(), static_cast<UINT>(input.letter), true);
        } else if (input.key == B::Key::Ctrl) {
            PressWithCtrl(*form_, ::GetFocus(), static_cast<wchar_t>(input.letter));
        } else {
            PostKey(::GetFocus(), VirtualKey(input.key), input.key == B::Key::Alt);
        }
        RunLoop(*form_, 300);
    }

    int scans_ = 0;
    std::vector<std::string> opened_;
    HHOOK hook_ = nullptr;
};

TEST_P(Behaviour, AsTheTableSays) {
    const B::Behaviour& row = B::kBehaviours[GetParam()];
    SCOPED_TRACE(std::string(row.name));
    const B::Start& start = row.start;
    const B::Expect& expect = row.expect;
    HWND box = Control(D::kText1);
    const std::wstring boxText = Win32Forms::Widen(start.boxText);
    if (start.scanned) {
        Scan(L"scanned.exe");
    }
    ::SetWindowTextW(box, boxText.c_str());
    std::wstring chosen;
    if (expect.shown == B::Shown::FileChosen) {
        chosen = dir_.Write("chosen.exe", "MZ").wstring();
        g_fileAnswer = chosen;
    }
    ReachByTab(B::Window::Main, *start.focus);
    if (start.browsedAndCancelled) {
        PostKey(::GetFocus(), VK_RETURN, false);
        RunLoop(*form_, 300);
        ASSERT_EQ(g_fileDialogs.size(), 1U);
        g_fileDialogs.clear();
    }
    if (start.window == B::Window::Information) {
        Command(forms::MenuCommand::Information);
        RunLoop(*form_, 100);
        ASSERT_EQ(::GetActiveWindow(), form_->InformationDialog());
        if (start.dialogFocus != forms::frminfo::kForm.firstFocus) {
            ReachByTab(B::Window::Information, *start.dialogFocus);
        }
    }
    const int scansBefore = scans_;
    const std::wstring clipboardBefore = L"held before";
    SetClipboardText(clipboardBefore);
    g_seen.clear();
    HMENU bar = ::GetMenu(form_->Handle());
    {
        const MenuWatch watch;
        Send(row.input);
        const std::vector<HMENU> fileMenu{::GetSubMenu(bar, 0)};
        const std::vector<HMENU> helpMenu{::GetSubMenu(bar, 1)};
        const bool menuMode =
            g_menus.menuLoops == 1 && g_menus.firstMenuHighlighted && g_menus.popups.empty();
        EXPECT_EQ(menuMode, expect.shown == B::Shown::MenuMode);
        EXPECT_EQ(g_menus.popups == fileMenu, expect.shown == B::Shown::FileMenu);
        EXPECT_EQ(g_menus.popups == helpMenu, expect.shown == B::Shown::HelpMenu);
    }
    EXPECT_EQ(
        g_fileDialogs.size(),
        expect.shown == B::Shown::FileDialog || expect.shown == B::Shown::FileChosen ? 1U : 0U);
    EXPECT_EQ(g_seen.size(), expect.shown == B::Shown::Message ? 1U : 0U);
    if (start.window == B::Window::Information) {
        EXPECT_EQ(::IsWindowVisible(form_->InformationDialog()) == FALSE,
                  expect.shown == B::Shown::DialogHidden);
    } else {
        EXPECT_EQ(form_->InformationDialog() != nullptr &&
                      ::IsWindowVisible(form_->InformationDialog()) != FALSE,
                  expect.shown == B::Shown::DialogShown);
    }
    EXPECT_EQ(scans_, scansBefore);
    EXPECT_EQ(opened_, expect.shown == B::Shown::AddressOpened
                           ? std::vector<std::string>{std::string(TARNOVEL_TEST_WEBSITE)}
                           : std::vector<std::string>{});
    EXPECT_EQ(Win32Forms::WindowText(box), expect.shown == B::Shown::FileChosen ? chosen : boxText);
    std::wstring copiedRows = Win32Forms::Widen(B::kCopiedRows);
    for (std::size_t at = copiedRows.find(L'\n'); at != std::wstring::npos;
         at = copiedRows.find(L'\n', at + 2)) {
        copiedRows.insert(at, 1, L'\r');
    }
    EXPECT_EQ(ClipboardText(), expect.shown == B::Shown::RowsCopied  ? copiedRows
                               : expect.shown == B::Shown::BoxCopied ? boxText
                                                                     : clipboardBefore);
    const LRESULT rows = ::SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0);
    EXPECT_EQ(::SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0),
              expect.shown == B::Shown::RowsSelected ? rows : 0);

    EXPECT_EQ(::GetActiveWindow(), Window(expect.window));
    HWND focus = ControlIn(expect.window, *expect.focus);
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(::GetFocus(), focus);
    EXPECT_TRUE(FocusMarkShown(focus)) << "no focus mark is drawn";
}

INSTANTIATE_TEST_SUITE_P(Keyboard, Behaviour,
                         ::testing::Range(std::size_t{0}, std::size(B::kBehaviours)),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name;
                             for (const char c : B::kBehaviours[info.param].name) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
                             }
                             return name;
                         });

}  // namespace
