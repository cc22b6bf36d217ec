// Form1: the main window on the Windows API. It holds the path box, the report list and
// the status bar, implements the ReportView that a scan writes through, and opens the
// information dialog.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Win32Forms.h"
#include "frminfo.h"
#include "tarnovel/forms/Form1.h"
#include "tarnovel/forms/ReportText.h"
#include "tarnovel/mReport.h"

class Form1 : public Win32Forms::FormWindow, public mReport::ReportView {
  public:
    // What the desktop is asked to do, behind seams so that tests answer in its place.
    // The file chooser gets the proposed file name and the filter's description and
    // pattern, and answers the chosen path, or an empty one for Cancel.
    using FileChooser =
        std::function<std::wstring(HWND owner, const std::wstring& proposed,
                                   std::wstring_view description, std::wstring_view pattern)>;
    using Scanner = std::function<void(std::string_view path, mReport::ReportView& view)>;

    // One cell's report data that the list control does not keep.
    struct Cell {
        std::string key;
        std::optional<std::wstring> toolTip;
        bool bold = false;
        std::optional<COLORREF> colour;
    };
    struct Row {
        std::string key;
        std::array<Cell, 3> cells;
    };

    // The menu command's identifier in WM_COMMAND.
    static constexpr WORD CommandId(forms::MenuCommand command) {
        return static_cast<WORD>(100 + static_cast<int>(command));
    }

    // Makes the window, hidden; Show() shows it.
    Form1();
    ~Form1() override;

    void Show(int showCommand);
    // The keyboard of this window and the information dialog, before TranslateMessage:
    // Alt and a menu's access key opens that menu, ahead of a control with the same key;
    // Alt and any other letter types nothing into the path box; the dialog takes only its
    // own buttons' access keys; then IsDialogMessageW (Tab, Enter, the other access keys).
    // True where the message has been handled.
    bool PreTranslate(MSG& message);

    void SetFileChooser(FileChooser chooseFile) { chooseFile_ = std::move(chooseFile); }
    void SetShellOpen(frminfo::ShellOpenFunction shellOpen) { shellOpen_ = std::move(shellOpen); }
    void SetScanner(Scanner scanFile) { scanFile_ = std::move(scanFile); }
    // When the window ends the program, it posts WM_QUIT; a test that closes it may not.
    void SetQuitOnDestroy(bool quit) { quitOnDestroy_ = quit; }

    // The window of a control of forms::Form1, while the window exists.
    [[nodiscard]] HWND Control(const forms::Control& control) const;
    // The information dialog's window while it exists, shown or hidden; null otherwise.
    [[nodiscard]] HWND InformationDialog() const;
    // The rows' keys, tooltips and styles, top row first.
    [[nodiscard]] const std::deque<Row>& Rows() const { return rows_; }
    // The tooltip of the list's cell at a point of the list's client area; none off the
    // cells, and none for a cell that was given none.
    [[nodiscard]] std::optional<std::wstring> ToolTipAt(POINT inList) const;
    // How many calls were refused as breaking the list's rules.
    [[nodiscard]] int Refusals() const { return refusals_; }
    // The tooltip window that shows the cells' tooltips, and the status bar's.
    [[nodiscard]] HWND CellToolTips() const { return cellTips_.get(); }

    // ReportView over ListView1 and StatusBar1, by the rules of the interface: a call that
    // breaks them is refused and written to the debugger's output.
    void ClearRows() override;
    void SetStatus(std::string_view text) override;
    void InsertRowAtTop(std::string_view key, int icon) override;
    void AddSubItem(int column, std::string_view key, std::string_view text,
                    std::optional<std::string_view> toolTip) override;
    void SetSubItemBold(int column) override;
    void SetSubItemForeColor(int column, mReport::Colour colour) override;
    void SetSubItemToolTip(int column, std::string_view text) override;

  protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    LRESULT OnCreate();
    LRESULT OnCommand(WORD id, WORD code);
    LRESULT OnNotify(const NMHDR& header);
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw);
    void OnDropFiles(HDROP drop);
    void OnDestroy();
    void OnActivate(WORD state, bool minimized);
    // A move to a screen of another DPI: the suggested place, and the form's sizes, places
    // and fonts at the new DPI.
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void SetColumnWidths();
    void MakeBoldFont();
    void MakeImageList();
    void SetCellToolTipWidth(HMONITOR screen);
    void SaveFocus();
    void RestoreFocus();
    void ShowCurrentRow();

    HMENU BuildMenu();
    void BuildList();
    void BuildCellToolTips();
    void OnListMouseMove(POINT inList);
    static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    // Ctrl+A and Ctrl+C in the list; the copy takes the rows in the order shown.
    bool OnListKey(WPARAM key);
    void RunListCommand(forms::ListCommand command);
    // The status line cut to the bar with an ellipsis where it does not fit; the bar's
    // window text stays the whole line, which screen readers read.
    void FitStatusLine();
    static LRESULT CALLBACK StatusProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
    void Form_Load();

    void scan_Click();
    void Command1_Click();
    void about_Click();
    void Information_Click();
    void exit_Click();

    void ShowMessage(std::string_view text);
    Cell& TopCell(int column);
    bool Refused(const std::string& refusal);
    [[nodiscard]] HWND ListView1() const { return Control(forms::Form1::kListView1); }

    std::unique_ptr<Win32Forms::FormControls> controls_;
    using ImageListHandle =
        std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, decltype(&::ImageList_Destroy)>;
    ImageListHandle imageList1_{nullptr, &::ImageList_Destroy};
    Win32Forms::FontHandle boldFont_;
    std::deque<Row> rows_;
    mReport::ListRules rules_{forms::Form1::kImageCount};
    int refusals_ = 0;
    // The list's tooltip, one tool over the whole list whose text is asked for when it
    // shows: the text of the cell under the pointer, which tipCell_ follows.
    Win32Forms::WindowHandle cellTips_;
    std::optional<std::pair<int, int>> tipCell_;
    std::wstring tipText_;
    // The status line whole, and whether the bar shows it cut.
    std::wstring statusLine_;
    bool statusCut_ = false;

    // cmdg's file name: the path last chosen in the file-open dialog, for the life of
    // the window.
    std::wstring cmdgFileName_;
    std::unique_ptr<frminfo> info_;
    // The control that had the focus when the window last lost it, or before a message.
    HWND lastFocus_ = nullptr;
    bool quitOnDestroy_ = true;

    FileChooser chooseFile_;
    frminfo::ShellOpenFunction shellOpen_;
    Scanner scanFile_;
};
