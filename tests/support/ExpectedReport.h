// The report a scan should write, built from the row texts written out a second time here,
// independently of the engine's own table, so that a slip in either shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::testing {

// Turns a set of yes/no scan answers into the exact list of view calls they should cause, one
// string per call with its fields split by "|". ExpectedScan walks the check table and hands each
// row to ExpectRow, which appends that row's calls to the same trace; ExpectSameTrace then holds
// the result against a recorded one. Bit i of the answers belongs to entry i of the table, so
// table order is scan order. The order of appending matters as much as the texts, since traces are
// compared position by position.
struct ExpectedCheck {
    // Also the base of the second sub-item's key, which has a 1 appended: "UPX" gives "UPX1".
    std::string_view key;
    // False for VBApp alone, whose finding gets a row but does not raise the total.
    bool counted;
    // Used for a finding only; a check that finds nothing gets icon 1 in ExpectedScan.
    int foundIcon;
    // Sent through SetStatus just before the check's row is written.
    std::string_view foundStatus, notFoundStatus;
    std::string_view foundOption, notFoundOption;
    std::string_view foundText, notFoundText;
    // Reaches the trace only when the check finds something.
    std::string_view colour;
    std::optional<std::string_view> optionTip;  // nullopt: the path
    std::string_view findingTip;                // empty: none
};

// Kept apart from an empty string, which would be taken as a tip with no text rather than replaced
// by the path.
inline constexpr std::optional<std::string_view> kPath = std::nullopt;

// clang-format off
inline constexpr std::array<ExpectedCheck, 15> kExpectedChecks{{
    {"UPX", true, 8, "Found UPX Compression", "UPX Compression Not Found", "UPX Compression Found", "UPX Compression Not Found", "Found", "Clean", "0,0,255", "UPX Is A Compresion Program, May or may not be Dangerous", ""},
    {"ASPACK", true, 8, "Found ASPACK Compression", "ASPACK Compression Not Found", "ASPACK Compression Found", "ASPACK Compression Not Found", "Found", "Clean", "0,0,255", "ASPACK Is A Compresion Program, May or may not be Dangerous", ""},
    {"MSINET", true, 8, "Found MSINET Control", "MSINET Control Not Found", "MSINET Control Found", "MSINET Control Not Found", "Found", "Clean", "49,105,182", "MSINET Is Used With Programs For Internet Transfer Controls, May Be Harmfull", ""},
    {"Winsck", true, 8, "Found Winsock Library", "Winsock Library Not Found", "Winsock Library Found", "Winsock Library Not Found", "Found", "Clean", "49,105,182", "Winsock Is Used With Programs For Internet Transfer Controls, May Be Harmfull", "Program Is an Internet Application, Uses MSWINSOCK.OCX"},
    {"InternetApp", true, 8, "Found Internet Application Shell", "Internet Application Shell Not Found", "Internet Application Shell Found", "Internet Application Shell Not Found", "Found", "Clean", "49,105,182", "Shelling Internet Application is a more secrative way to hide Internet Controls, May Be Harmfull", ""},
    {"Registry", true, 8, "Found Yahoo Registry Query", "Yahoo Registry Query Not Found", "Yahoo Registry Query Found", "Yahoo Registry Query Not Found", "Found", "Clean", "0,0,255", kPath, "Program Calls The Yahoo! Registry"},
    {"Registrydll", true, 8, "Program Uses The Registry", "Program Does Not Use The Registry", "Registry DLL Found", "Registry DLL Not Found", "Found", "Clean", "49,105,182", kPath, "Program Uses The Registry"},
    {"EOptions", true, 2, "Program Decrypts Yahoo! Password", "EOptions Query Not Found", "EOptions Query Found", "EOptions Query Not Found", "Infected", "Clean", "255,0,0", kPath, "Program Decrypts Saved Yahoo! User Name Passwords"},
    {"Magic", true, 2, "Program Is Infected With Magic Password Stealer", "Program Is Not Infected With Magic Password Stealer", "Magic Password Stealer Found", "Magic Password Stealer Not Found", "Infected", "Clean", "255,0,0", kPath, "Program Is A Password Stealer"},
    {"User ID", true, 8, "Program Retrieves Yahoo! User ID", "Yahoo! User ID Query Not Found", "Yahoo! User ID Query Found", "Yahoo! User ID Query Not Found", "Found", "Clean", "49,105,182", kPath, "Program Does A Registry Query For The Default Yahoo! User Name"},
    {"Browser", true, 8, "Program Uses WebBrowser Control", "WebBrowser Control Not Found", "WebBrowser Control Found", "WebBrowser Control Not Found", "Found", "Clean", "0,0,255", kPath, ""},
    {"YahooDir", true, 8, "Program Calls Default Yahoo! Directory", "Program Does Not Call Default Yahoo! Directory", "Default Yahoo! Directory Call Found", "Default Yahoo! Directory Call  Not Found", "Found", "Clean", "0,0,255", kPath, ""},
    {"Login", true, 8, "Program Uses Yahoo! HTTP Login", "Yahoo! HTTP Login Not Found", "Yahoo! HTTP Login Found", "Yahoo! HTTP Login Not Found", "Found", "Clean", "0,0,255", kPath, "Program Calls For An HTTP Login Request"},
    {"WinRun", true, 8, "Program Runs On Windows Startup", "Program Does Not Run On Windows Startup", "Windows Startup Found", "Windows Startup Not Found", "Found", "Clean", "255,0,0", kPath, "Program Is Placed In Windows Startup"},
    {"VBApp", false, 8, "Visual Basic Program", "Not Visual Basic Program", "Visual Basic Application", "Visual Basic Application", "Yes", "No", "0,0,255", kPath, "Program Is A Visual Basic Application"},
}};
// clang-format on

inline void ExpectRow(std::vector<std::string>& trace, std::string_view key, int icon,
                      std::string_view option, std::string_view optionTip, std::string_view status,
                      bool bold, std::string_view colour, std::string_view findingTip) {
    const std::string k(key);
    trace.push_back("InsertRowAtTop|" + k + "|" + std::to_string(icon));
    trace.push_back("AddSubItem|1|" + k + "|" + std::string(option) + "|" + std::string(optionTip));
    // The second sub-item carries no tip, recorded as "(none)"; the option's tip is on the first.
    trace.push_back("AddSubItem|2|" + k + "1|" + std::string(status) + "|(none)");
    if (bold) {
        trace.emplace_back("SetSubItemBold|1");
        trace.emplace_back("SetSubItemBold|2");
    }
    // Empty means that no call is expected at all, not a call with an empty value. The same holds
    // for the finding tip below.
    if (!colour.empty()) {
        trace.push_back("SetSubItemForeColor|2|" + std::string(colour));
    }
    if (!findingTip.empty()) {
        trace.push_back("SetSubItemToolTip|1|" + std::string(findingTip));
    }
}

// The whole trace of a scan of a readable file: found holds the answers in scan order, the
// names are as the view shows them (UTF-8), empty when no information row is written.
inline std::vector<std::string> ExpectedScan(std::string_view path, std::bitset<15> found,
                                             std::string_view internalName = {},
                                             std::string_view productName = {}) {
    std::vector<std::string> trace{"SetStatus|Loading Program Into Temp", "ClearRows"};
    int count = 0;
    for (std::size_t i = 0; i < kExpectedChecks.size(); ++i) {
        const ExpectedCheck& c = kExpectedChecks[i];
        // The information rows come directly before the VBApp check, so after the other fourteen,
        // with the internal name ahead of the product name.
        if (c.key == "VBApp") {
            const auto info = [&](std::string_view key, std::string_view label,
                                  std::string_view name) {
                // One text serves as both option and tip, for example "Internal Name: Tarnovel".
                const std::string text = std::string(label) + std::string(name);
                ExpectRow(trace, key, 7, text, text, "Information", true, "", "");
            };
            // No length is checked here: for a name the scan leaves out as too long, the caller
            // must pass an empty one.
            if (!internalName.empty()) {
                info("Internal", "Internal Name: ", internalName);
            }
            if (!productName.empty()) {
                info("Product", "Product Name: ", productName);
            }
        }
        // With bits 0 and 2 set, UPX and MSINET are the findings.
        const bool f = found[i];
        const std::string_view tip = c.optionTip ? *c.optionTip : path;
        trace.push_back("SetStatus|" + std::string(f ? c.foundStatus : c.notFoundStatus));
        // A miss passes an empty colour and tip and no bold, so it yields three calls; a UPX hit
        // yields six, and a Winsck hit, which has a finding tip, seven.
        ExpectRow(trace, c.key, f ? c.foundIcon : 1, f ? c.foundOption : c.notFoundOption, tip,
                  f ? c.foundText : c.notFoundText, f, f ? c.colour : "", f ? c.findingTip : "");
        // If VBApp is the only finding, the count stays 0 and the report row below reads "Clean".
        if (f && c.counted) {
            ++count;
        }
    }
    trace.emplace_back("SetStatus|File Scanning Stopped");
    const std::string n = std::to_string(count);
    if (count > 0) {
        // The path is the option here and the summary is its tip, the reverse of a check that uses
        // kPath. Two counted findings give "2 Item(s) Found" and "2 Item(s)".
        ExpectRow(trace, "Report", 5, path, n + " Item(s) Found", n + " Item(s)", true, "", "");
    } else {
        ExpectRow(trace, "Report", 5, path, "File Appears Clean", "Clean", true, "", "");
    }
    // Written for a zero count too, so a "Clean" report still ends with "0 Item(s) Found...".
    trace.push_back("SetStatus|" + n + " Item(s) Found...");
    return trace;
}

// Compares two traces and names the first line where they part, which a whole-vector
// comparison of some hundred lines would bury.
inline void ExpectSameTrace(const std::vector<std::string>& actual,
                            const std::vector<std::string>& expected) {
    // Bounds the loop by the shorter trace, so neither index runs past its end.
    const std::size_t common = std::min(actual.size(), expected.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << "traces part at call " << i << ":\n  actual:   " << actual[i]
                          << "\n  expected: " << expected[i];
            // ADD_FAILURE does not stop the function. Without this return, one missing call would
            // shift all later lines and report nearly each of them.
            return;
        }
    }
    // Reached only when the common part agrees, so that a trace cut short, or one with extra calls
    // at its end, still fails.
    EXPECT_EQ(actual.size(), expected.size()) << "one trace continues where the other ends";
}

}  // namespace tarnovel::testing
