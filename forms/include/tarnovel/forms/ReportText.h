// What both windows make of the report as plain text: the rows a copy puts on the
// clipboard, the keys of the list that select and copy them, and the status line cut to
// the width of the bar.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace forms {

// ---- Copy --------------------------------------------------------------------------------

// One row as the list shows it: the texts of its "Options Scanned" and "Status" cells.
struct ShownRow {
    std::string_view option;
    std::string_view status;
};

// The rows as text, in the order given: one line a row, its two cells with a tab between,
// each line ended by lineEnd (the system's own: "\r\n" on Windows, "\n" elsewhere). The
// cells come as the list shows them, made harmless, so no tab or line end of their own
// can split a line or a row.
[[nodiscard]] std::string RowsAsText(std::span<const ShownRow> rows, std::string_view lineEnd);

// What a key pressed in the report list with Ctrl held does.
enum class ListCommand { SelectAll, Copy };

struct ListKey {
    char letter;  // upper case
    ListCommand command;
};

// Ctrl+A selects every row; Ctrl+C copies the selected rows, every row when none is.
inline constexpr ListKey kListKeys[] = {
    {'A', ListCommand::SelectAll},
    {'C', ListCommand::Copy},
};

// ---- The status line ---------------------------------------------------------------------

// A status line as the bar shows it: whole where it fits, else cut and ended with an
// ellipsis, and the whole line then given as the bar's tooltip.
struct FittedLine {
    std::string shown;
    bool cut = false;
};

inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// Cuts a UTF-8 line between characters to the longest start that, with the ellipsis after
// it, fits; spaces before the ellipsis go. fits() measures in the window's font and is
// asked a few dozen times at most; where not even the ellipsis fits, the ellipsis is shown.
[[nodiscard]] FittedLine FitLine(std::string_view line,
                                 const std::function<bool(std::string_view)>& fits);

}  // namespace forms
