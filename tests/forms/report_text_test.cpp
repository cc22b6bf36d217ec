// The report as plain text: the lines a copy makes of the rows, and the status line cut to
// a width with an ellipsis, measured here by a stand-in that counts characters.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tarnovel/forms/ReportText.h"

namespace {

using forms::FitLine;
using forms::RowsAsText;
using forms::ShownRow;

TEST(RowsAsTextTest, OneLineARowWithATabBetweenItsCells) {
    struct Case {
        const char* what;
        std::vector<ShownRow> rows;
        std::string_view lineEnd;
        std::string text;
    };
    const Case cases[] = {
        {"no rows", {}, "\n", ""},
        {"one row", {{"UPX Compression Found", "Found"}}, "\n", "UPX Compression Found\tFound\n"},
        {"in the order given, Windows line ends",
         {{"C:\\a b.exe", "2 Item(s)"}, {"Registry DLL Not Found", "Clean"}},
         "\r\n",
         "C:\\a b.exe\t2 Item(s)\r\nRegistry DLL Not Found\tClean\r\n"},
        {"empty cells keep their tab", {{"", ""}, {"x", ""}}, "\n", "\t\nx\t\n"},
    };
    for (const Case& copy : cases) {
        SCOPED_TRACE(copy.what);
        EXPECT_EQ(RowsAsText(copy.rows, copy.lineEnd), copy.text);
    }
}

// Counts characters rather than bytes: a character of any length is one unit wide.
std::size_t Characters(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        count += (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U ? 1 : 0;
    }
    return count;
}

TEST(FitLineTest, CutsBetweenCharactersToTheLongestStartThatFitsWithTheEllipsis) {
    struct Case {
        const char* what;
        std::string line;
        std::size_t width;  // characters
        std::string shown;
        bool cut;
    };
    const std::string e = std::string(forms::kEllipsis);
    const Case cases[] = {
        {"fits", "File Scanning Started", 21, "File Scanning Started", false},
        {"empty", "", 0, "", false},
        {"one too long", "File Scanning Started", 20, "File Scanning Start" + e, true},
        {"the spaces before the cut go", "Unable To Read File", 11, "Unable To" + e, true},
        // U+5831 U+544A takes three bytes each; no cut falls inside one.
        {"never inside a character", "\xE5\xA0\xB1\xE5\x91\x8A\xE6\x9B\xB8.exe", 3,
         "\xE5\xA0\xB1\xE5\x91\x8A" + e, true},
        {"room for one character", "Tarnovel", 2, "T" + e, true},
        {"room for one character of three bytes", "\xE5\xA0\xB1\xE5\x91\x8A.exe", 2,
         "\xE5\xA0\xB1" + e, true},
        {"room for the ellipsis only", "Tarnovel", 1, e, true},
        {"not even the ellipsis", "Tarnovel", 0, e, true},
    };
    for (const Case& fit : cases) {
        SCOPED_TRACE(fit.what);
        const forms::FittedLine fitted = FitLine(
            fit.line, [&fit](std::string_view text) { return Characters(text) <= fit.width; });
        EXPECT_EQ(fitted.shown, fit.shown);
        EXPECT_EQ(fitted.cut, fit.cut);
    }
}

// A line of a few thousand characters is measured a dozen times or so, not once a
// character.
TEST(FitLineTest, MeasuresALongLineAFewTimesOnly) {
    const std::string line(5000, 'x');
    int measured = 0;
    const forms::FittedLine fitted = FitLine(line, [&](std::string_view text) {
        ++measured;
        return Characters(text) <= 80;
    });
    EXPECT_EQ(fitted.shown, std::string(79, 'x') + std::string(forms::kEllipsis));
    EXPECT_LE(measured, 16);
}

}  // namespace
