#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "Utf16.h"
#include "tarnovel/mFileScan.h"

namespace {

using namespace std::string_literals;
using mFileScan::Signature;
using tarnovel::testing::ByteOrder;
using tarnovel::testing::Utf16;

TEST(TextOperations, NormalizeDropsExactlyTheFourPaddingBytes) {
    const std::string all =
        "a \0b\x1c"
        "c\x16"
        "d\x1d\x15\x17\x01\tz"s;
    EXPECT_EQ(mFileScan::NormalizeText(all), "abcd\x1d\x15\x17\x01\tz"s);
    EXPECT_EQ(mFileScan::NormalizeText(mFileScan::NormalizeText(all)),
              mFileScan::NormalizeText(all));
    EXPECT_EQ(mFileScan::NormalizeText(" \0\x1c\x16"s), "");
}

TEST(TextOperations, LowerCaseFollowsTheByteRuleOnly) {
    std::string every;
    for (int b = 0; b < 256; ++b) {
        every.push_back(static_cast<char>(b));
    }
    const std::string lowered = mFileScan::LowerCaseText(every);
    ASSERT_EQ(lowered.size(), 256U);
    for (int b = 0; b < 256; ++b) {
        int expected = b;
        if (b >= 'A' && b <= 'Z') {
            expected = b + 32;
        } else if (b == 0x9F) {
            expected = 0xFF;
        }
        EXPECT_EQ(static_cast<unsigned char>(lowered[static_cast<std::size_t>(b)]), expected)
            << "byte " << b;
    }
}

struct CheckCase {
    const char* name;
    std::function<bool(std::string_view)> check;
    std::string text;
    bool found;
};

const std::string kMagicBox = "\xff"s + "onnectBox+dit" + "\x03"s;

TEST(Checks, AnswerOnEdgeCases) {
    const std::string runKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const CheckCase cases[] = {
        {"empty text", mFileScan::CheckUPX, "", false},
        {"only padding bytes", mFileScan::CheckWinsock, " \0\x1c\x16 \0"s, false},
        {"shorter than every pattern", mFileScan::CheckUPX, "upx", false},
        {"spaced capitals", mFileScan::CheckUPX, "U P X !", true},
        {"zero-separated", mFileScan::CheckUPX, "U\0P\0X\0!"s, true},
        {"every padding byte between", mFileScan::CheckUPX, "u \0\x1c\x16p\x16x\x1c!"s, true},
        {"interrupted by a hyphen", mFileScan::CheckUPX, "upx-!", false},
        {"UTF-16LE", mFileScan::CheckWinRun, Utf16(runKey), true},
        {"UTF-16BE", mFileScan::CheckWinRun, Utf16(runKey, ByteOrder::Big), true},
        {"small letters", mFileScan::CheckWinRun,
         "software\\microsoft\\windows\\currentversion\\run", true},
        {"capitals", mFileScan::CheckWinRun, "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUN",
         true},
        {"run key without its last letter", mFileScan::CheckWinRun,
         runKey.substr(0, runKey.size() - 1), false},
        {"control name", mFileScan::CheckBrowser, "WebBrowser1", true},
        {"class name", mFileScan::CheckBrowser, "Shdocvwctl.WebBrowser", true},
        {"magic box", mFileScan::CheckMagic, kMagicBox, true},
        {"magic box from 0x9F", mFileScan::CheckMagic, "\x9f"s + kMagicBox.substr(1), true},
        {"magic box as UTF-16", mFileScan::CheckMagic, Utf16(kMagicBox), true},
        {"magic box without its 0x03", mFileScan::CheckMagic, kMagicBox.substr(0, 14), false},
        {"magic box from 0xDF", mFileScan::CheckMagic, "\xdf"s + kMagicBox.substr(1), false},
        {"the word magic", mFileScan::CheckMagic, "Black MAGIC", true},
        {"user id spaced", mFileScan::CheckUserID, "Yahoo! User ID", true},
        {"user id joined", mFileScan::CheckUserID, "yahoo!userid", true},
        {"eoptions spaced", mFileScan::CheckEOptions, "Eoptions String", true},
        {"messenger directory", mFileScan::CheckYahooDir, "C:\\Program Files\\Yahoo!\\Messenger",
         true},
        {"other drive", mFileScan::CheckYahooDir, "D:\\Program Files\\Yahoo!\\Messenger", true},
        {"no drive", mFileScan::CheckYahooDir, "\\Program Files\\Yahoo!\\Messenger", true},
        {"printer spooler", mFileScan::CheckWinsock, "winspool.drv", true},
        {"control file", mFileScan::CheckWinsock, "MSWINSCK.OCX", true},
        {"registry word", mFileScan::CheckRegistryDll, "Registry", true},
        {"registry library", mFileScan::CheckRegistryDll, "ADVAPI32.DLL", true},
        {"pager key only", mFileScan::CheckYahooRegistry, "Software\\Yahoo\\Pager", true},
        {"yahoo! key only", mFileScan::CheckYahooRegistry, "SOFTWARE\\Yahoo!\\", true},
        {"yahoo key without pager", mFileScan::CheckYahooRegistry, "Software\\Yahoo\\", false},
        {"login path", mFileScan::CheckLogin, "GET /config/login?.src=ym", true},
        {"login query", mFileScan::CheckLogin, "config?login", true},
        {"ProgID", mFileScan::CheckInternetApp, "InternetExplorer.Application", true},
        {"msinet", mFileScan::CheckMSINET, "MSINET.OCX", true},
        {"aspack", mFileScan::CheckASPACK, ".aspack", true},
        {"vb runtime", mFileScan::CheckVBApp, "MSVBVM60.DLL", true},
        {"vb5 runtime", mFileScan::CheckVBApp, "MSVBVM50.DLL", false},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.check(c.text), c.found);
        // Prepared text gives the same answer as raw text.
        const std::string prepared = mFileScan::LowerCaseText(mFileScan::NormalizeText(c.text));
        EXPECT_EQ(c.check(prepared), c.found);
    }
    // The table's Magic byte run is as long as this file's: a literal cut short (by a zero
    // byte, or an escape that swallows the letter after it) shows here by its length.
    EXPECT_EQ(mFileScan::PatternsOf(Signature::Magic)[1].size(), kMagicBox.size());
}

// UTF-8 of a code point below U+10000, encoded here on its own so that the engine's
// converter is not its own judge.
std::string Utf8(char32_t codePoint) {
    std::string out;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

struct CodePageEntry {
    unsigned char byte;
    char32_t codePoint;
};

// Windows-1252 from 0x80 to 0x9F, where it differs from Latin-1. The five bytes it leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are the C1 controls of the same value, as
// Windows maps them.
constexpr CodePageEntry kWindows1252High[] = {
    {0x80, 0x20AC},  // euro sign
    {0x81, 0x0081},  // undefined
    {0x82, 0x201A},  // single low-9 quotation mark
    {0x83, 0x0192},  // f with hook
    {0x84, 0x201E},  // double low-9 quotation mark
    {0x85, 0x2026},  // horizontal ellipsis
    {0x86, 0x2020},  // dagger
    {0x87, 0x2021},  // double dagger
    {0x88, 0x02C6},  // modifier letter circumflex
    {0x89, 0x2030},  // per mille sign
    {0x8A, 0x0160},  // S with caron
    {0x8B, 0x2039},  // single left-pointing angle quotation mark
    {0x8C, 0x0152},  // ligature OE
    {0x8D, 0x008D},  // undefined
    {0x8E, 0x017D},  // Z with caron
    {0x8F, 0x008F},  // undefined
    {0x90, 0x0090},  // undefined
    {0x91, 0x2018},  // left single quotation mark
    {0x92, 0x2019},  // right single quotation mark
    {0x93, 0x201C},  // left double quotation mark
    {0x94, 0x201D},  // right double quotation mark
    {0x95, 0x2022},  // bullet
    {0x96, 0x2013},  // en dash
    {0x97, 0x2014},  // em dash
    {0x98, 0x02DC},  // small tilde
    {0x99, 0x2122},  // trade mark sign
    {0x9A, 0x0161},  // s with caron
    {0x9B, 0x203A},  // single right-pointing angle quotation mark
    {0x9C, 0x0153},  // ligature oe
    {0x9D, 0x009D},  // undefined
    {0x9E, 0x017E},  // z with caron
    {0x9F, 0x0178},  // Y with diaeresis
};

TEST(Windows1252, ConvertsEveryByteAsWindowsDoes) {
    // The encoder above, against bytes written out, for each length it writes.
    ASSERT_EQ(Utf8(0x41), "A");
    ASSERT_EQ(Utf8(0x81), "\xC2\x81");
    ASSERT_EQ(Utf8(0xE9), "\xC3\xA9");
    ASSERT_EQ(Utf8(0x20AC), "\xE2\x82\xAC");

    std::array<char32_t, 256> expected{};
    for (std::size_t b = 0; b < expected.size(); ++b) {
        expected[b] = static_cast<char32_t>(b);  // Latin-1 outside 0x80-0x9F
    }
    ASSERT_EQ(std::size(kWindows1252High), 32U);
    for (std::size_t i = 0; i < std::size(kWindows1252High); ++i) {
        ASSERT_EQ(kWindows1252High[i].byte, 0x80 + i) << "the table skips or repeats a byte";
        expected[kWindows1252High[i].byte] = kWindows1252High[i].codePoint;
    }
    std::string every;
    std::string everyAsUtf8;
    for (std::size_t b = 0; b < expected.size(); ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(mFileScan::Windows1252ToUtf8(byte), Utf8(expected[b]))
            << "byte 0x" << std::hex << b;
        every += byte;
        everyAsUtf8 += Utf8(expected[b]);
    }
    // All of them in one text, zero byte included, as a name read from a file comes.
    EXPECT_EQ(mFileScan::Windows1252ToUtf8(every), everyAsUtf8);
    EXPECT_EQ(mFileScan::Windows1252ToUtf8(""), "");
}

}  // namespace
