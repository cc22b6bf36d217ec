#include "Form1.h"

#include <commdlg.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cassert>
#include <iterator>
#include <string>
#include <vector>

#include "Resources.h"
#include "tarnovel/forms/BuildInfo.h"
#include "tarnovel/forms/Twips.h"
#include "tarnovel/mFileScan.h"

namespace D = forms::Form1;
using Win32Forms::Harmless;
using Win32Forms::Widen;

namespace {

constexpr wchar_t kClassName[] = L"TarnovelForm1";
// The file-open dialog takes paths far longer than MAX_PATH.
constexpr std::size_t kPathBuffer = 32768;

std::wstring DefaultChooseFile(HWND owner, const std::wstring& proposed,
                               std::wstring_view description, std::wstring_view pattern) {
    // The filter: description, pattern, each ended by a zero, and a zero to end the list.
    std::wstring filter;
    filter.append(description).push_back(L'\0');
    filter.append(pattern).push_back(L'\0');
    std::vector<wchar_t> file(kPathBuffer, L'\0');
    proposed.copy(file.data(), std::min(proposed.size(), file.size() - 1));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    // The working folder stays: the dialog would make the chosen file's its own, and
    // Windows lets no one delete a folder that is a running program's working folder.
    dialog.Flags = OFN_EXPLORER | OFN_DONTADDTORECENT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                   OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (::GetOpenFileNameW(&dialog) == FALSE) {
        return {};
    }
    return file.data();
}

// The filter's description names its pattern in parentheses: ".exe Files (*.exe*)".
std::wstring_view PatternOf(std::wstring_view description) {
    const std::size_t open = description.rfind(L'(');
    const std::size_t close = description.rfind(L')');
    assert(open != std::wstring_view::npos && close > open);
    return description.substr(open + 1, close - open - 1);
}

struct DropDeleter {
    void operator()(HDROP drop) const { ::DragFinish(drop); }
};

}  // namespace

Form1::Form1()
    : chooseFile_(DefaultChooseFile),
      shellOpen_(mFileScan::ShellOpen),
      scanFile_(mReport::ScanFile) {
    Create(kClassName, D::kForm.caption, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
           BuildMenu());
}

Form1::~Form1() {
    // The dialog goes first, and the program is not ended by a window that goes with its
    // object.
    info_.reset();
    quitOnDestroy_ = false;
    if (Handle() != nullptr) {
        ::DestroyWindow(Handle());
    }
}

void Form1::Show(int showCommand) {
    ::ShowWindow(Handle(), showCommand);
    ::UpdateWindow(Handle());
    ::SetFocus(Control(*D::kForm.firstFocus));
}

namespace {

bool IsWindowOrChild(HWND window, HWND target) {
    return target == window || ::IsChild(window, target) != FALSE;
}

// Alt down without Ctrl: Ctrl+Alt is AltGr, which types characters of its own.
bool AltChordHeld() {
    return ::GetKeyState(VK_MENU) < 0 && ::GetKeyState(VK_CONTROL) >= 0;
}

bool IsMenuAccessKey(wchar_t key) {
    for (const forms::Menu* menu : D::kMenuBar) {
        if (key != L'\0' && Win32Forms::AccessKey(menu->caption) == key) {
            return true;
        }
    }
    return false;
}

// Where Alt and the access key of a caption takes the focus (forms::AccessKeyTarget): a
// frame's to its first control in the tab order ("&Results" to the list), a label's to the
// control it names ("&File Name:" to the box). The dialog manager would only move on from
// the caption's window in the order of the windows, which here is the tab order followed by
// the frames, so a frame's key would lead back to the box.
const forms::Control* AccessKeyTarget(wchar_t key) {
    if (key == L'\0') {
        return nullptr;
    }
    for (const forms::Control* captioned : D::kForm.controls) {
        // A button's key is the dialog manager's, which presses it.
        if (Win32Forms::AccessKey(captioned->caption) != key ||
            captioned->kind == forms::ControlKind::CommandButton) {
            continue;
        }
        if (const forms::Control* target = forms::AccessKeyTarget(D::kForm, *captioned)) {
            return target;
        }
    }
    return nullptr;
}

}  // namespace

bool Form1::PreTranslate(MSG& message) {
    if (HWND dialog = InformationDialog();
        dialog != nullptr && IsWindowOrChild(dialog, message.hwnd)) {
        if (message.message == WM_SYSCHAR &&
            ::IsCharAlphaNumericW(static_cast<WCHAR>(message.wParam))) {
            const forms::Control* target =
                frminfo::AccessKeyTarget(Win32Forms::AccessKeyOf(message.wParam));
            if (target == nullptr) {
                return true;
            }
            // A label's key: the dialog manager would look for the next control after the
            // label, which need not be the one it names.
            if (target->kind != forms::ControlKind::CommandButton) {
                ::SetFocus(info_->Control(*target));
                return true;
            }
        }
        if (info_->Controls() != nullptr && info_->Controls()->PressButtonOfKey(message)) {
            return true;
        }
        return ::IsDialogMessageW(dialog, &message) != FALSE;
    }
    if (Handle() == nullptr || !IsWindowOrChild(Handle(), message.hwnd)) {
        return false;
    }
    if (controls_ && controls_->PressButtonOfKey(message)) {
        return true;
    }
    if (message.message == WM_SYSCHAR) {
        const wchar_t key = Win32Forms::AccessKeyOf(message.wParam);
        if (IsMenuAccessKey(key)) {
            ::SendMessageW(Handle(), WM_SYSCOMMAND, SC_KEYMENU,
                           static_cast<LPARAM>(message.wParam));
            return true;
        }
        if (const forms::Control* target = AccessKeyTarget(key)) {
            ::SetFocus(Control(*target));
            return true;
        }
    }
    if (message.message == WM_CHAR && message.hwnd == Control(D::kText1) && AltChordHeld()) {
        return true;
    }
    return ::IsDialogMessageW(Handle(), &message) != FALSE;
}

HWND Form1::Control(const forms::Control& control) const {
    return controls_ ? (*controls_)[control] : nullptr;
}

HWND Form1::InformationDialog() const {
    return info_ ? info_->Handle() : nullptr;
}

// ---- Messages --------------------------------------------------------------------------

LRESULT Form1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate();
        case WM_COMMAND:
            return OnCommand(LOWORD(wParam), HIWORD(wParam));
        case WM_NOTIFY:
            return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam), HIWORD(wParam) != 0);
            return 0;
        case WM_CLOSE:
            exit_Click();
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        default:
            return Default(message, wParam, lParam);
    }
}

LRESULT Form1::OnCreate() {
    const UINT dpi = ::GetDpiForWindow(Handle());
    controls_ = std::make_unique<Win32Forms::FormControls>(Handle(), D::kForm, dpi);
    ::SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(controls_->Font(*D::kForm.font)),
                   FALSE);
    // No limit of its own on the path's length.
    ::SendMessageW(Control(D::kText1), EM_SETLIMITTEXT, 0, 0);
    // One panel, the whole width.
    int panelEnd = -1;
    ::SendMessageW(Control(D::kStatusBar1), SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&panelEnd));
    BuildList();
    BuildCellToolTips();
    Win32Forms::SizeAndCentre(Handle(), D::kForm, dpi);
    ::DragAcceptFiles(Handle(), TRUE);
    Form_Load();
    return 0;
}

HMENU Form1::BuildMenu() {
    HMENU bar = ::CreateMenu();
    for (const forms::Menu* description : D::kMenuBar) {
        HMENU menu = ::CreatePopupMenu();
        for (const forms::MenuEntry& entry : description->entries) {
            if (entry.IsSeparator()) {
                ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            } else {
                ::AppendMenuW(menu, MF_STRING, CommandId(entry.command),
                              Widen(entry.caption).c_str());
            }
        }
        ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu),
                      Widen(description->caption).c_str());
    }
    return bar;
}

void Form1::BuildList() {
    HWND list = ListView1();
    const UINT dpi = controls_->Dpi();
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                   LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);

    MakeImageList();

    // The first two widths are set on load; the last one only here.
    int index = 0;
    for (const forms::Column& column : D::kColumns) {
        std::wstring caption = Widen(column.caption);
        LVCOLUMNW header{};
        header.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        header.fmt = LVCFMT_LEFT;
        header.cx = Win32Forms::Pixels(column.width, dpi);
        header.pszText = caption.data();
        header.iSubItem = index;
        ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(&header));
        ++index;
    }

    MakeBoldFont();
}

// ImageList1 at the window's DPI: its 16 pixels at 96 DPI, scaled as the text is, from the
// nearest of the sizes each icon holds. The window owns the list (the list view shares
// it), so the old one can go once the list view has the new one.
void Form1::MakeImageList() {
    const int size =
        ::MulDiv(D::kImageSize, static_cast<int>(controls_->Dpi()), forms::kDefaultDpi);
    ImageListHandle images(
        ::ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, D::kImageCount, 0),
        &::ImageList_Destroy);
    for (int index = 1; index <= D::kImageCount; ++index) {
        const Win32Forms::IconHandle icon =
            Win32Forms::LoadIconResource(TARNOVEL_IDI_LIST_BASE + index, size);
        ::ImageList_AddIcon(images.get(), icon.get());
    }
    ::SendMessageW(ListView1(), LVM_SETIMAGELIST, LVSIL_SMALL,
                   reinterpret_cast<LPARAM>(images.get()));
    imageList1_ = std::move(images);
}

void Form1::MakeBoldFont() {
    LOGFONTW bold{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(ListView1(), WM_GETFONT, 0, 0)),
                 sizeof bold, &bold);
    bold.lfWeight = forms::kWeightBold;
    boldFont_.reset(::CreateFontIndirectW(&bold));
}

void Form1::SetColumnWidths() {
    for (std::size_t column = 0; column < std::size(D::kColumns); ++column) {
        ::SendMessageW(ListView1(), LVM_SETCOLUMNWIDTH, column,
                       Win32Forms::Pixels(D::kColumns[column].width, controls_->Dpi()));
    }
}

void Form1::OnDpiChanged(UINT dpi, const RECT& suggested) {
    controls_->ChangeDpi(dpi);
    ::SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(controls_->Font(*D::kForm.font)),
                   FALSE);
    SetColumnWidths();
    MakeBoldFont();
    MakeImageList();
    FitStatusLine();
    // Another DPI is as a rule another screen, of another width.
    SetCellToolTipWidth(::MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST));
    ::SetWindowPos(Handle(), nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // The suggestion scales the frame too; the client area is the form's own.
    Win32Forms::SizeToForm(Handle(), D::kForm, dpi);
    ::InvalidateRect(Handle(), nullptr, TRUE);
}

void Form1::BuildCellToolTips() {
    HWND list = ListView1();
    cellTips_.reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                      WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(),
                                      nullptr, ::GetModuleHandleW(nullptr), nullptr));
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Handle();
    tool.uId = reinterpret_cast<UINT_PTR>(list);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(cellTips_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // The status bar's tool: the whole line, while the bar shows it cut.
    HWND bar = Control(D::kStatusBar1);
    tool.uId = reinterpret_cast<UINT_PTR>(bar);
    ::SendMessageW(cellTips_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SetCellToolTipWidth(::MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY));
    ::SetWindowSubclass(list, &Form1::ListProc, 0, reinterpret_cast<DWORD_PTR>(this));
    ::SetWindowSubclass(bar, &Form1::StatusProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

// A long path wraps at its spaces rather than running off the screen.
void Form1::SetCellToolTipWidth(HMONITOR screen) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(screen, &monitor);
    ::SendMessageW(cellTips_.get(), TTM_SETMAXTIPWIDTH, 0,
                   monitor.rcWork.right - monitor.rcWork.left);
}

LRESULT CALLBACK Form1::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                 UINT_PTR /*id*/, DWORD_PTR self) {
    if (message == WM_MOUSEMOVE) {
        reinterpret_cast<Form1*>(self)->OnListMouseMove(
            {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    } else if ((message == WM_KEYDOWN && reinterpret_cast<Form1*>(self)->OnListKey(wParam)) ||
               // The character of a key taken already: the list would look for a row
               // starting with it.
               (message == WM_CHAR && ::GetKeyState(VK_CONTROL) < 0 &&
                std::any_of(std::begin(forms::kListKeys), std::end(forms::kListKeys),
                            [wParam](const forms::ListKey& key) {
                                // The character that Ctrl and a letter make: 1 for A.
                                const int character = key.letter - 'A' + 1;
                                return wParam == static_cast<WPARAM>(character);
                            }))) {
        return 0;
    } else if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(list, &Form1::ListProc, 0);
    }
    return ::DefSubclassProc(list, message, wParam, lParam);
}

bool Form1::OnListKey(WPARAM key) {
    if (::GetKeyState(VK_CONTROL) >= 0 || ::GetKeyState(VK_MENU) < 0 ||
        ::GetKeyState(VK_SHIFT) < 0) {
        return false;
    }
    for (const forms::ListKey& listKey : forms::kListKeys) {
        if (key == static_cast<WPARAM>(listKey.letter)) {
            RunListCommand(listKey.command);
            return true;
        }
    }
    return false;
}

void Form1::RunListCommand(forms::ListCommand command) {
    HWND list = ListView1();
    if (command == forms::ListCommand::SelectAll) {
        LVITEMW selected{};
        selected.stateMask = LVIS_SELECTED;
        selected.state = LVIS_SELECTED;
        ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(&selected));
        return;
    }
    const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    const bool anySelected = ::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) > 0;
    const auto cellText = [list](int row, int column) {
        std::wstring text(1024, L'\0');
        for (;;) {
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = text.data();
            item.cchTextMax = static_cast<int>(text.size());
            const auto length = static_cast<std::size_t>(::SendMessageW(
                list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
            if (length + 1 < text.size()) {
                text.resize(length);
                return Win32Forms::Narrow(text);
            }
            text.resize(text.size() * 2);
        }
    };
    // The texts as the cells show them, kept while the rows refer to them.
    std::deque<std::string> texts;
    std::vector<forms::ShownRow> rows;
    for (int row = 0; row < count; ++row) {
        if (anySelected &&
            ::SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) == 0) {
            continue;
        }
        const std::string& option = texts.emplace_back(cellText(row, mReport::kOptionColumn));
        const std::string& status = texts.emplace_back(cellText(row, mReport::kStatusColumn));
        rows.push_back({option, status});
    }
    if (rows.empty() || ::OpenClipboard(Handle()) == FALSE) {
        return;
    }
    const std::wstring text = Widen(forms::RowsAsText(rows, "\r\n"));
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(::GlobalLock(memory)));
        ::GlobalUnlock(memory);
        ::EmptyClipboard();
        // The clipboard owns the memory from here on, unless it refuses it.
        if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
            ::GlobalFree(memory);
        }
    }
    ::CloseClipboard();
}

// The bar keeps the line it shows; its window text, which screen readers read as its
// name, is the whole line.
LRESULT CALLBACK Form1::StatusProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR /*id*/, DWORD_PTR self) {
    const std::wstring& line = reinterpret_cast<Form1*>(self)->statusLine_;
    switch (message) {
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(line.size());
        case WM_GETTEXT: {
            if (wParam == 0) {
                return 0;
            }
            const std::size_t copied = std::min<std::size_t>(line.size(), wParam - 1);
            auto* buffer = reinterpret_cast<wchar_t*>(lParam);
            line.copy(buffer, copied);
            buffer[copied] = L'\0';
            return static_cast<LRESULT>(copied);
        }
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(bar, &Form1::StatusProc, 0);
            break;
        default:
            break;
    }
    return ::DefSubclassProc(bar, message, wParam, lParam);
}

std::optional<std::wstring> Form1::ToolTipAt(POINT inList) const {
    LVHITTESTINFO hit{};
    hit.pt = inList;
    if (::SendMessageW(ListView1(), LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 ||
        (hit.flags & LVHT_ONITEM) == 0) {
        return std::nullopt;
    }
    const auto row = static_cast<std::size_t>(hit.iItem);
    const auto column = static_cast<std::size_t>(hit.iSubItem);
    if (row >= rows_.size() || column >= rows_[row].cells.size()) {
        return std::nullopt;
    }
    return rows_[row].cells[column].toolTip;
}

// The tool covers the whole list, so the tooltip asks for its text again only when it is
// made to start over: each time the pointer reaches another cell.
void Form1::OnListMouseMove(POINT inList) {
    LVHITTESTINFO hit{};
    hit.pt = inList;
    std::optional<std::pair<int, int>> cell;
    if (::SendMessageW(ListView1(), LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) >= 0 &&
        (hit.flags & LVHT_ONITEM) != 0) {
        cell.emplace(hit.iItem, hit.iSubItem);
    }
    if (cell != tipCell_) {
        tipCell_ = cell;
        ::SendMessageW(cellTips_.get(), TTM_ACTIVATE, FALSE, 0);
        ::SendMessageW(cellTips_.get(), TTM_ACTIVATE, TRUE, 0);
    }
}

void Form1::Form_Load() {
    for (int column = 0; column < 2; ++column) {
        ::SendMessageW(ListView1(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                       Win32Forms::Pixels(D::kColumns[column].width, controls_->Dpi()));
    }
    Form1::SetStatus(std::string(D::kWebSitePrefix) + BuildInfo::kWebSite);
}

LRESULT Form1::OnCommand(WORD id, WORD code) {
    if (id == controls_->Id(D::kCommand1) && code == BN_CLICKED) {
        Command1_Click();
        return 0;
    }
    switch (id) {
        case CommandId(forms::MenuCommand::Scan):
            scan_Click();
            break;
        case CommandId(forms::MenuCommand::Exit):
            exit_Click();
            break;
        case CommandId(forms::MenuCommand::About):
            about_Click();
            break;
        case CommandId(forms::MenuCommand::Information):
            Information_Click();
            break;
        default:
            break;
    }
    return 0;
}

LRESULT Form1::OnNotify(const NMHDR& header) {
    if (header.hwndFrom == ListView1() && header.code == NM_SETFOCUS) {
        ShowCurrentRow();
        return 0;
    }
    if (header.hwndFrom == ListView1() && header.code == NM_CUSTOMDRAW) {
        return OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)));
    }
    if (header.hwndFrom == cellTips_.get() && header.code == TTN_GETDISPINFOW &&
        header.idFrom == reinterpret_cast<UINT_PTR>(Control(D::kStatusBar1))) {
        tipText_ = statusCut_ ? statusLine_ : std::wstring();
        auto& info = *reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(&header));
        info.lpszText = tipText_.data();
        info.hinst = nullptr;
        return 0;
    }
    if (header.hwndFrom == cellTips_.get() && header.code == TTN_GETDISPINFOW) {
        // The cell under the pointer now; an empty text shows no tooltip.
        POINT pointer{};
        ::GetCursorPos(&pointer);
        ::ScreenToClient(ListView1(), &pointer);
        tipText_ = ToolTipAt(pointer).value_or(std::wstring());
        auto& info = *reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(&header));
        info.lpszText = tipText_.data();
        info.hinst = nullptr;
        return 0;
    }
    return 0;
}

// Bold and coloured cells; a cell with neither keeps the list's font and the system's
// colours.
LRESULT Form1::OnCustomDraw(NMLVCUSTOMDRAW& draw) {
    // Each stage names what it asks for, though CDRF_NOTIFYSUBITEMDRAW is the same bits as
    // CDRF_NOTIFYITEMDRAW.
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:  // NOLINT(bugprone-branch-clone)
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            const auto row = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
            const auto column = static_cast<std::size_t>(draw.iSubItem);
            if (row >= rows_.size() || column >= rows_[row].cells.size()) {
                return CDRF_DODEFAULT;
            }
            const Cell& cell = rows_[row].cells[column];
            ::SelectObject(draw.nmcd.hdc, cell.bold ? boldFont_.get()
                                                    : controls_->Font(Win32Forms::FontOf(
                                                          D::kListView1, D::kForm)));
            draw.clrText = cell.colour.value_or(::GetSysColor(COLOR_WINDOWTEXT));
            return CDRF_NEWFONT;
        }
        default:
            return CDRF_DODEFAULT;
    }
}

void Form1::OnDropFiles(HDROP drop) {
    const std::unique_ptr<std::remove_pointer_t<HDROP>, DropDeleter> dropped(drop);
    const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
    if (length == 0) {
        return;
    }
    std::wstring path(length + 1, L'\0');
    path.resize(::DragQueryFileW(drop, 0, path.data(), length + 1));
    ::SetWindowTextW(Control(D::kText1), path.c_str());
}

void Form1::OnDestroy() {
    // The dialog closes with the main window.
    info_.reset();
    if (quitOnDestroy_) {
        ::PostQuitMessage(0);
    }
}

// The focus comes back to the control that had it when the window is active again.
void Form1::OnActivate(WORD state, bool minimized) {
    if (state == WA_INACTIVE) {
        SaveFocus();
    } else if (!minimized) {
        RestoreFocus();
    }
}

void Form1::SaveFocus() {
    HWND focus = ::GetFocus();
    if (focus != nullptr && ::IsChild(Handle(), focus) != FALSE) {
        lastFocus_ = focus;
    }
}

void Form1::RestoreFocus() {
    if (lastFocus_ == nullptr || ::IsWindow(lastFocus_) == FALSE ||
        ::IsChild(Handle(), lastFocus_) == FALSE) {
        lastFocus_ = Control(*D::kForm.firstFocus);
    }
    ::SetFocus(lastFocus_);
}

// The list's focused row is where its keyboard focus is drawn, across the whole row; the
// top row takes it once there are rows, and stays unselected.
void Form1::ShowCurrentRow() {
    HWND list = ListView1();
    if (::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) < 0 &&
        !rows_.empty()) {
        LVITEMW item{};
        item.stateMask = LVIS_FOCUSED;
        item.state = LVIS_FOCUSED;
        ::SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
    }
}

// ---- Commands --------------------------------------------------------------------------

void Form1::scan_Click() {
    const std::wstring path = Win32Forms::WindowText(Control(D::kText1));
    if (path.empty()) {
        ShowMessage(D::kEmptyPathMessage);
        return;
    }
    ClearRows();
    SetStatus(D::kScanStarted);
    // The scan does not return to the message loop, so the emptied list is drawn now.
    ::RedrawWindow(Handle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    scanFile_(Win32Forms::Narrow(path), *this);
    // A scan writes a status line for each check; readers are told once, as it ends, that
    // the bar's region changed, and read its last line, the bar's name.
    ::NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, Control(D::kStatusBar1), OBJID_CLIENT,
                     CHILDID_SELF);
    if (::GetFocus() == ListView1()) {
        ShowCurrentRow();
    }
}

void Form1::Command1_Click() {
    const std::wstring description = Widen(D::kBrowseFilter);
    const std::wstring chosen =
        chooseFile_(Handle(), cmdgFileName_, description, PatternOf(description));
    if (!chosen.empty()) {
        cmdgFileName_ = chosen;
    }
    // Cancel hands back the name chosen before, which then replaces what was typed.
    if (!cmdgFileName_.empty()) {
        ::SetWindowTextW(Control(D::kText1), cmdgFileName_.c_str());
    }
}

void Form1::about_Click() {
    ShowMessage(D::kAboutMessage);
}

void Form1::Information_Click() {
    if (InformationDialog() == nullptr) {
        info_ = std::make_unique<frminfo>(shellOpen_);
    }
    info_->Show();
}

void Form1::exit_Click() {
    ::DestroyWindow(Handle());
}

// The main window steps aside while a message is up and comes back where it was.
void Form1::ShowMessage(std::string_view text) {
    SaveFocus();
    ::ShowWindow(Handle(), SW_HIDE);
    // Owned by no window: a box owned by the hidden window would have no taskbar button,
    // and the program none at all while the box is up.
    ::MessageBoxW(nullptr, Widen(text).c_str(), Widen(D::kMessageTitle).c_str(),
                  MB_OK | MB_ICONINFORMATION);
    ::ShowWindow(Handle(), SW_SHOW);
    RestoreFocus();
}

// ---- ReportView ------------------------------------------------------------------------

// The list's rules are the scan's to keep; a slip in it costs its call, never the window.
// The refusal goes to the debugger's output, where a developer sees it.
bool Form1::Refused(const std::string& refusal) {
    if (mReport::ListRules::Reported(refusal)) {
        ::OutputDebugStringW(Widen("Form1: " + refusal + "\n").c_str());
        ++refusals_;
    }
    return !refusal.empty();
}

Form1::Cell& Form1::TopCell(int column) {
    return rows_.front().cells.at(static_cast<std::size_t>(column));
}

void Form1::ClearRows() {
    ::SendMessageW(ListView1(), LVM_DELETEALLITEMS, 0, 0);
    rows_.clear();
    rules_.ClearRows();
    // No tooltip of a row that has gone stays up.
    ::SendMessageW(cellTips_.get(), TTM_POP, 0, 0);
    tipCell_.reset();
}

void Form1::SetStatus(std::string_view text) {
    statusLine_ = Harmless(text);
    FitStatusLine();
}

void Form1::FitStatusLine() {
    HWND bar = Control(D::kStatusBar1);
    RECT panel{};
    ::SendMessageW(bar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&panel));
    // The bar draws its text inside the panel's border, a few pixels in from its left edge.
    int borders[3] = {};
    ::SendMessageW(bar, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    const int room = panel.right - panel.left - 2 * borders[0] -
                     ::MulDiv(6, static_cast<int>(controls_->Dpi()), forms::kDefaultDpi);
    HDC dc = ::GetDC(bar);
    const HGDIOBJ before =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(bar, WM_GETFONT, 0, 0)));
    const forms::FittedLine fitted =
        forms::FitLine(Win32Forms::Narrow(statusLine_), [dc, room](std::string_view line) {
            const std::wstring wide = Widen(line);
            SIZE size{};
            ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
            return size.cx <= room;
        });
    ::SelectObject(dc, before);
    ::ReleaseDC(bar, dc);
    statusCut_ = fitted.cut;
    const std::wstring shown = Widen(fitted.shown);
    ::SendMessageW(bar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

void Form1::InsertRowAtTop(std::string_view key, int icon) {
    if (Refused(rules_.InsertRowAtTop(key, icon))) {
        return;
    }
    LVITEMW item{};
    item.mask = LVIF_IMAGE | LVIF_TEXT;
    item.iItem = 0;
    item.iImage = icon - 1;
    item.pszText = const_cast<wchar_t*>(L"");
    rows_.push_front(Row{.key = std::string(key), .cells = {}});
    ::SendMessageW(ListView1(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void Form1::AddSubItem(int column, std::string_view key, std::string_view text,
                       std::optional<std::string_view> toolTip) {
    if (Refused(rules_.AddSubItem(column, key))) {
        return;
    }
    Cell& cell = TopCell(column);
    cell.key = std::string(key);
    if (toolTip) {
        cell.toolTip = Harmless(*toolTip);
    }
    std::wstring wide = Harmless(text);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = wide.data();
    ::SendMessageW(ListView1(), LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
}

void Form1::SetSubItemBold(int column) {
    if (!Refused(rules_.SubItem(column))) {
        TopCell(column).bold = true;
        ::SendMessageW(ListView1(), LVM_REDRAWITEMS, 0, 0);
    }
}

void Form1::SetSubItemForeColor(int column, mReport::Colour colour) {
    if (!Refused(rules_.SubItem(column))) {
        TopCell(column).colour = RGB(colour.red, colour.green, colour.blue);
        ::SendMessageW(ListView1(), LVM_REDRAWITEMS, 0, 0);
    }
}

void Form1::SetSubItemToolTip(int column, std::string_view text) {
    if (!Refused(rules_.SubItem(column))) {
        TopCell(column).toolTip = Harmless(text);
    }
}
