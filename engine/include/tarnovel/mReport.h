// mReport: the scan driver and the report it writes through a ReportView.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mReport {

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// The report list's two columns of text beside the icon, as the view calls number them.
inline constexpr int kOptionColumn = 1;  // "Options Scanned"
inline constexpr int kStatusColumn = 2;  // "Status"

// The operations a scan performs on the report list and the status bar. Every text is
// UTF-8, but for a surrogate on its own that a path may hold (see ShownPath). A scan keeps these
// rules, and a call may assume them:
// - InsertRowAtTop puts a new row above all others. Its key is unique in the list, and its
//   icon is one of the image list's, 1 to the number of images.
// - The sub-item calls act on the top row, the one inserted last, and name its column,
//   kOptionColumn or kStatusColumn; AddSubItem gives that cell its key, text and tooltip,
//   and its key differs from the key of the row's other cell.
// - ClearRows empties the list; SetStatus replaces the status line at any time.
// A view that is handed a call breaking them refuses that call, reports it, and goes on
// with the next: nothing of a refused row is shown, and the sub-item calls that follow it
// go nowhere (quietly: their row is the refused one). ListRules keeps these rules for a
// view.
class ReportView {
  public:
    virtual ~ReportView() = default;

    virtual void ClearRows() = 0;
    virtual void SetStatus(std::string_view text) = 0;
    virtual void InsertRowAtTop(std::string_view key, int icon) = 0;
    virtual void AddSubItem(int column, std::string_view key, std::string_view text,
                            std::optional<std::string_view> toolTip) = 0;
    virtual void SetSubItemBold(int column) = 0;
    virtual void SetSubItemForeColor(int column, Colour colour) = 0;
    virtual void SetSubItemToolTip(int column, std::string_view text) = 0;
};

// The rules above, for a view to ask before it acts on a call: each answers why the call is
// refused, or an empty text where it may go ahead, and keeps track of the rows.
class ListRules {
  public:
    explicit ListRules(int iconCount) : iconCount_(iconCount) {}

    void ClearRows();
    [[nodiscard]] std::string InsertRowAtTop(std::string_view key, int icon);
    [[nodiscard]] std::string AddSubItem(int column, std::string_view key);
    // SetSubItemBold, SetSubItemForeColor and SetSubItemToolTip.
    [[nodiscard]] std::string SubItem(int column) const;
    // Whether a refusal is to be reported: not for the calls that follow a refused row.
    [[nodiscard]] static bool Reported(const std::string& refusal) {
        return !refusal.empty() && refusal != kQuiet;
    }

  private:
    // The refusal of a sub-item call after a refused row.
    static constexpr std::string_view kQuiet = "-";
    struct Row {
        std::string key;
        std::string optionKey;
        std::string statusKey;
    };
    int iconCount_;
    std::vector<Row> rows_;  // the top row last
    bool rowRefused_ = false;
};

// Icons: 1-based indices into the window's image list.
inline constexpr int kIconClean = 1;
inline constexpr int kIconInfected = 2;
inline constexpr int kIconSummary = 5;
inline constexpr int kIconInformation = 7;
inline constexpr int kIconFound = 8;

// The content of one report row.
struct ReportRow {
    std::string Key;
    int Icon = kIconClean;
    std::string OptionText;
    std::string OptionToolTip;
    std::string StatusText;
    bool Bold = false;
    std::optional<Colour> StatusColour;
    std::optional<std::string> FindingToolTip;
};

// Hands one row to the view: insert, the two sub-items, bold, colour, finding tooltip.
void WriteRow(ReportView& view, const ReportRow& row);

// The path as the report shows it: exactly as given where it is UTF-8, and each byte that
// is not part of valid UTF-8 as \xNN (uppercase hex). A surrogate code point written as
// UTF-8 writes any other (ED A0..BF 80..BF) stays as it is, for the view to show as its
// code: a Windows name may hold one on its own, and the window hands it on so (WTF-8).
[[nodiscard]] std::string ShownPath(std::string_view path);

// Scans the file at path and writes every status message and row through view. The
// path is the bytes the system names the file by, WTF-8 on Windows; where the report
// shows it, it is shown as ShownPath gives it. A file that cannot be read ends the scan
// with a status message that names the failure.
void ScanFile(std::string_view path, ReportView& view);

// Ends a scan whose file cannot be known, with the status message of a file that cannot be
// read and opening nothing: a window that was handed only a text for the file (a dialog's
// name with the bytes that are not text replaced) and found that more than one file shows
// as it.
void RefuseAmbiguousName(ReportView& view);

}  // namespace mReport
