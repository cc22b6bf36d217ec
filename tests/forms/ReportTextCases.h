// The report list and the status bar as text, as the tests of both windows drive them: the
// rows a scan writes, the rows picked and keys pressed with what each copy must put on the
// clipboard, and the status lines, in turn, that fit the bar or do not.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarnovel/mReport.h"

namespace tarnovel::testing {

// Three rows, top row first as the list shows them: a path with a tab and a line feed in
// it, which the list shows escaped, and two findings.
inline void WriteThreeRows(std::string_view /*path*/, mReport::ReportView& view) {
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

// The rows as a copy puts them, top row first, each without its line end.
inline constexpr std::string_view kCopiedLines[] = {
    "C:\\a\\x09b\\x0Ac.exe\t1 Item(s)",
    "Yahoo! HTTP Login Not Found\tClean",
    "UPX Compression Found\tFound",
};

struct CopyCase {
    const char* what;
    // Rows picked with the mouse, the first alone and the others with Ctrl held, in turn.
    std::vector<int> picked;
    // Letters pressed in the list with Ctrl held, in turn.
    std::string_view keys;
    // The rows the clipboard then holds, in the order of kCopiedLines.
    std::vector<int> copied;
    int selectedAfter;
};

inline const std::vector<CopyCase>& CopyCases() {
    static const std::vector<CopyCase> cases = {
        {"none selected: every row", {}, "C", {0, 1, 2}, 0},
        {"one row", {1}, "C", {1}, 1},
        {"two rows, in the order shown", {2, 0}, "C", {0, 2}, 2},
        {"Ctrl+A selects every row", {1}, "AC", {0, 1, 2}, 3},
    };
    return cases;
}

// What the clipboard holds after a case, with the system's line end.
inline std::string Copied(const CopyCase& copy, std::string_view lineEnd) {
    std::string text;
    for (const int row : copy.copied) {
        text.append(kCopiedLines[row]).append(lineEnd);
    }
    return text;
}

struct StatusCase {
    const char* what;
    std::string line;
    bool cut;
};

// In turn, so that what one line leaves behind (its tooltip) is seen not to stay.
inline const std::vector<StatusCase>& StatusCases() {
    static const std::vector<StatusCase> cases = {
        {"too long",
         "Unable To Read File: " + std::string(40, 'x') +
             " is a folder, not a file that could be scanned",
         true},
        {"fits", "File Scanning Started", false},
        {"too long again", std::string(300, 'y'), true},
    };
    return cases;
}

}  // namespace tarnovel::testing
