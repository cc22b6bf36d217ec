// mReport: the scan driver and the report it writes through a ReportView.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mReport {

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// The operations a scan performs on the report list and the status bar. Sub-item
// operations act on the top row, the one inserted last. Column 1 is "Options Scanned",
// column 2 is "Status". Every text is UTF-8.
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

// Scans the file at path and writes every status message and row through view. The
// path is the bytes the system names the file by, UTF-8 on Windows; where the report shows
// it, it is shown exactly as given when it is UTF-8, and each byte that is not part of
// valid UTF-8 as \xNN (uppercase hex), so every text the view gets is UTF-8. A file that
// cannot be read ends the scan with a status message that names the failure.
void ScanFile(std::string_view path, ReportView& view);

}  // namespace mReport
