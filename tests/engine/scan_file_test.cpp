#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "ExpectedReport.h"
#include "RecordingView.h"
#include "ScanHelpers.h"
#include "StringTable.h"
#include "TempDir.h"
#include "tarnovel/mReport.h"

namespace {

using namespace std::string_literals;
using tarnovel::testing::EveryPattern;
using tarnovel::testing::ExpectedScan;
using tarnovel::testing::ExpectSameTrace;
using tarnovel::testing::RecordingView;
using tarnovel::testing::Scan;
using tarnovel::testing::StringEntry;
using tarnovel::testing::TempDir;

// The checks of the file by their places in scan order (UPX 0 … VBApp 14).
std::bitset<15> Found(std::initializer_list<std::size_t> places) {
    // Starts with no check found, so an empty list means a clean file. Found({6, 14}) sets the
    // places of Registry and VBApp.
    std::bitset<15> found;
    for (const std::size_t place : places) {
        // set() throws std::out_of_range for a place of 15 or more, so a mistyped place fails the
        // test. A place listed twice counts once.
        found.set(place);
    }
    return found;
}

TEST(ScanFile, WholeReportAndItsCount) {
    struct Case {
        const char* what;
        std::string name, content;
        std::bitset<15> found;
        std::string count;
    };
    // Place 14 never adds to the count: {6, 14} gives 1, {14} alone gives 0, and all fifteen bits
    // give 14.
    const Case cases[] = {
        {"an empty file", "empty.exe", "", {}, "0 Item(s) Found..."},
        {"every pattern: fourteen counted, VBApp not", "all.exe", EveryPattern(),
         std::bitset<15>().set(), "14 Item(s) Found..."},
        {"the Visual Basic run-time alone", "vb.exe", "MSVBVM60.DLL", Found({14}),
         "0 Item(s) Found..."},
        {"the run-time beside one counted check", "vb-registry.exe", "MSVBVM60.DLL|Registry",
         Found({6, 14}), "1 Item(s) Found..."},
        {"a name of spaces, capitals and non-ASCII letters, shown as given",
         "My Tool  Ünïcode ✓.EXE", "Registry", Found({6}), "1 Item(s) Found..."},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir.Write(c.name, c.content);
        const auto calls = Scan(path);
        ExpectSameTrace(calls, ExpectedScan(path.string(), c.found));
        // back() on an empty vector is undefined, so the test has to stop here if nothing was
        // recorded.
        ASSERT_FALSE(calls.empty());
        // The count must be the very last call of a scan, after all rows have been written.
        EXPECT_EQ(calls.back(), "SetStatus|" + c.count);
    }
}

TEST(ScanFile, CleanReportLinesReadAsTheUserReadsThem) {
    // A few lines of an empty file's report written out in full, not through ExpectedScan.
    TempDir dir;
    const auto path = dir.Write("empty.exe", "");
    const auto calls = Scan(path);
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "AddSubItem|1|YahooDir|Default Yahoo! Directory Call  Not Found|" +
                            path.string()),
              calls.end());
    // The second sub-item's key is the row's key with "1" added, here "User ID" and "1".
    EXPECT_NE(std::find(calls.begin(), calls.end(), "AddSubItem|2|User ID1|Clean|(none)"),
              calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetStatus|Program Does Not Use The Registry"),
              calls.end());
}

// The two names are judged separately: one that is too long is expected as an empty string, while
// the other is still shown. The 31 and 32 byte names therefore appear both ways round.
TEST(ScanFile, InformationRowsShowNamesOfOneToThirtyOneBytes) {
    struct Case {
        std::string internal, product;
        std::string shownInternal, shownProduct;
    };
    const std::string n31(31, 'i');
    const std::string n32(32, 'p');
    const Case cases[] = {
        {"hbledger", "Harbor Ledger", "hbledger", "Harbor Ledger"},
        {n31, n32, n31, ""},
        {n32, n31, "", n31},
        // Windows-1252 bytes are shown as their characters; the length counts bytes.
        {"caf\xe9", std::string(31, '\x80'), "caf\u00e9",
         [] {
             // Each euro sign takes three bytes in UTF-8, so the 31 bytes become 93. The name is
             // still shown because the limit applies to the bytes in the file, before conversion.
             std::string euros;
             for (int i = 0; i < 31; ++i) {
                 euros += "\u20ac";
             }
             return euros;
         }()},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.internal + " / " + c.product);
        // Length of a version string entry: header and padded key, two bytes for each character,
        // and a two-byte terminator, rounded up to a multiple of four. "hbledger" gives 32 + 16 +
        // 2 = 50, so 52; "Harbor Ledger" gives 60 exactly. Both keys take 32 bytes once padded.
        const auto entryLength = [](const std::string& value, std::size_t keyBytes) {
            const std::size_t unpadded = keyBytes + 2 * value.size() + 2;
            return static_cast<std::uint16_t>((unpadded + 3) / 4 * 4);
        };
        const std::vector<StringEntry> entries{
            {"ProductName", c.product, entryLength(c.product, 32),
             static_cast<std::uint16_t>(2 * c.product.size() + 2)},
            {"FileVersion", "1.2.3.456", 52, 20},
            {"InternalName", c.internal, entryLength(c.internal, 32),
             static_cast<std::uint16_t>(2 * c.internal.size() + 2)},
            {"OriginalFilename", "hbl32.exe", 60, 20}};
        const auto path = dir.Write(
            "names.exe",
            tarnovel::testing::InExecutable(tarnovel::testing::VersionResource(entries, false)));
        ExpectSameTrace(Scan(path),
                        ExpectedScan(path.string(), {}, c.shownInternal, c.shownProduct));
    }
}

TEST(ScanFile, BothInformationRowsSitBetweenWinRunAndVBApp) {
    TempDir dir;
    const std::string table =
        tarnovel::testing::VersionResource({{"ProductName", "Harbor Ledger", 60, 28},
                                            {"FileVersion", "1.2.3.456", 52, 20},
                                            {"InternalName", "hbledger", 52, 18},
                                            {"OriginalFilename", "hbl32.exe", 60, 20}},
                                           true);
    const auto path = dir.Write("both.exe", table);
    RecordingView view;
    mReport::ScanFile(path.string(), view);
    std::vector<std::string> inserted;
    for (const std::string& call : view.calls) {
        if (call.rfind("InsertRowAtTop|", 0) == 0) {
            inserted.insert(inserted.begin(), call.substr(15, call.rfind('|') - 15));
        }
    }
    ASSERT_EQ(inserted.size(), 18U);
    const std::vector<std::string> top(inserted.begin(), inserted.begin() + 5);
    EXPECT_EQ(top, (std::vector<std::string>{"Report", "VBApp", "Product", "Internal", "WinRun"}));
    EXPECT_EQ(inserted.back(), "UPX");
}

// The path as the report shows it, on both systems: a surrogate on its own, which a Windows
// name may hold and the window hands on in the UTF-8 form of any other code point, stays
// whole for the window to show as its code (\uD800), as it shows any; a byte that no
// sequence takes is \xNN. Wine can make no file of such a name, so this is the shown path
// alone; the Linux test below scans files of such names.
TEST(ScanFile, ShownPathKeepsASurrogateWholeAndEscapesOtherBytes) {
    struct Case {
        const char* what;
        std::string path;
        std::string shown;
    };
    const Case cases[] = {
        {"lone high surrogate", "C:\\a\xED\xA0\x80.exe", "C:\\a\xED\xA0\x80.exe"},
        {"lone low surrogate, at the end", "C:\\a\xED\xBF\xBF", "C:\\a\xED\xBF\xBF"},
        {"two, one after the other", "\xED\xA0\xBD\xED\xB8\x80", "\xED\xA0\xBD\xED\xB8\x80"},
        {"the last code point before them", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        {"one cut off", "a\xED\xA0", "a\\xED\\xA0"},
        {"one cut off before a letter", "\xED\xA0z", "\\xED\\xA0z"},
        {"a byte that is not UTF-8", "caf\xFF.exe", "caf\\xFF.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mReport::ShownPath(c.path), c.shown);
    }
}

#ifndef _WIN32
// A Linux file name is any bytes but NUL and '/'. The file is opened by its exact bytes and
// its path shown as ShownPath gives it: each byte that is no part of a well-formed sequence
// as \xNN, the well-formed ones as they are.
TEST(ScanFile, PathThatIsNotUtf8IsOpenedAsGivenAndShownEscaped) {
    struct Case {
        const char* what;
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"0xFF and a lone lead byte", "caf\xFF \xC3.exe", "caf\\xFF \\xC3.exe"},
        {"a lead byte cut short", "\xE2\x82x.exe", "\\xE2\\x82x.exe"},
        {"a lead byte before a whole sequence", "\xE2\xC3\xA9.exe", "\\xE2\xC3\xA9.exe"},
        {"overlong '/' in two bytes", "\xC0\xAF.exe", "\\xC0\\xAF.exe"},
        {"overlong '/' in three bytes", "\xE0\x80\xAF.exe", "\\xE0\\x80\\xAF.exe"},
        {"a surrogate, which the windows show as its code", "\xED\xA0\x80.exe", "\xED\xA0\x80.exe"},
        {"past U+10FFFF", "\xF4\x90\x80\x80.exe", "\\xF4\\x90\\x80\\x80.exe"},
        {"a lone continuation byte", "\x80.exe", "\\x80.exe"},
        {"the largest of each length", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF.exe",
         "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF.exe"},
        {"the smallest of each length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80.exe",
         "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80.exe"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path path = dir.Path() / c.name;
        std::ofstream(path, std::ios::binary) << "Registry";
        ASSERT_TRUE(std::filesystem::exists(path));
        std::bitset<15> found;
        found[6] = true;
        ExpectSameTrace(Scan(path), ExpectedScan(dir.Path().string() + "/" + c.shown, found));
    }
}
#endif

TEST(ScanFile, RepeatScanGivesTheSameReport) {
    // Each scan against the expected report: equal but wrong reports would pass a
    // comparison of the two, and the second catches state left over from the first.
    TempDir dir;
    // The s suffix keeps both zero bytes; as a plain literal they would end the string at once and
    // add nothing.
    const auto path = dir.Write("again.exe", EveryPattern() + "\0\0"s);
    const auto expected = ExpectedScan(path.string(), std::bitset<15>().set());
    for (const char* scan : {"first scan", "second scan"}) {
        SCOPED_TRACE(scan);
        ExpectSameTrace(Scan(path), expected);
    }
}

// Every field has its own value, so a swapped pair would show in the trace. The option text and
// its tooltip go to sub-item 1, the status text and colour to sub-item 2, and bold to both. The
// finding's tooltip is set on sub-item 1, after everything else.
TEST(ScanFile, WriteRowOrder) {
    RecordingView view;
    mReport::ReportRow row;
    row.Key = "K";
    row.Icon = 8;
    row.OptionText = "o";
    row.OptionToolTip = "t";
    row.StatusText = "s";
    row.Bold = true;
    row.StatusColour = mReport::Colour{1, 2, 3};
    row.FindingToolTip = "f";
    mReport::WriteRow(view, row);
    EXPECT_EQ(view.calls, (std::vector<std::string>{
                              "InsertRowAtTop|K|8", "AddSubItem|1|K|o|t",
                              "AddSubItem|2|K1|s|(none)", "SetSubItemBold|1", "SetSubItemBold|2",
                              "SetSubItemForeColor|2|1,2,3", "SetSubItemToolTip|1|f"}));
}

}  // namespace
