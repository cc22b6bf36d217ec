#include <gtest/gtest.h>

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
}

TEST(Checks, PatternsAreStoredInComparedForm) {
    for (std::size_t i = 0; i < mFileScan::kSignatureCount; ++i) {
        bool any = false;
        for (const std::string_view pattern : mFileScan::PatternsOf(static_cast<Signature>(i))) {
            if (pattern.empty()) {
                continue;
            }
            any = true;
            EXPECT_EQ(mFileScan::LowerCaseText(mFileScan::NormalizeText(pattern)), pattern)
                << "check " << i;
        }
        EXPECT_TRUE(any) << "check " << i << " has no pattern";
    }
    EXPECT_EQ(mFileScan::PatternsOf(Signature::Magic)[1].size(), 15U);
}

TEST(Windows1252, ConvertsEveryByteAsWindowsDoes) {
    EXPECT_EQ(mFileScan::Windows1252ToUtf8("Harbor"), "Harbor");
    EXPECT_EQ(mFileScan::Windows1252ToUtf8("\x80"), "\u20ac");
    EXPECT_EQ(mFileScan::Windows1252ToUtf8("\x9f\xff"), "\u0178\u00ff");
    EXPECT_EQ(mFileScan::Windows1252ToUtf8("\xe9t\xe9"), "\u00e9t\u00e9");
    // The five undefined bytes become the C1 controls of the same value.
    EXPECT_EQ(mFileScan::Windows1252ToUtf8("\x81\x8d\x8f\x90\x9d"),
              "\u0081\u008d\u008f\u0090\u009d");
    EXPECT_EQ(mFileScan::Windows1252ToUtf8("\x01\x7f"), "\x01\x7f");
}

}  // namespace
