#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "Reference.h"
#include "ScanPass.h"
#include "StringTable.h"
#include "VersionKeys.h"
#include "WorkedExamples.h"
#include "tarnovel/mFileScan.h"

namespace {

using namespace std::string_literals;
using tarnovel::testing::InExecutable;
using tarnovel::testing::StringEntry;
using tarnovel::testing::Utf16;
using tarnovel::testing::VersionResource;
using tarnovel::testing::WorkedExample;
using tarnovel::testing::WorkedExamples;

TEST(TextBetween, CutsBetweenMarkers) {
    struct Case {
        std::string text, open, close, expected;
    };
    const Case cases[] = {
        {"name=value;tail", "=", ";", "value"},
        {"name=value", "=", ";", "value"},
        {"abc,def", "", ",", "abc"},
        {"abcdef", "", ",", "abcdef"},
        {"name=value;tail", "=", "", ""},
        {"a=b=c;d;e", "=", ";", "b=c"},
        {"key;", "key", ";", ""},
        {"key", "key", ";", ""},
        {"", "=", ";", ""},           // an empty text
        {"no marker", "=", ";", ""},  // the opening marker missing
        {"\0\0x\0\1y"s, "\0"s, "\0\1"s, "\0x"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.open + " / " + c.close);
        EXPECT_EQ(mFileScan::TextBetween(c.text, c.open, c.close), c.expected);
    }
}

TEST(VersionReaders, WorkedExamples) {
    for (const WorkedExample& e : WorkedExamples()) {
        SCOPED_TRACE(e.name);
        const std::string text = InExecutable(VersionResource(e.entries, e.varFileInfoFirst));
        EXPECT_EQ(mFileScan::GetProductName(text), e.product);
        EXPECT_EQ(mFileScan::GetInternalName(text), e.internal);
        // The block alone, without surrounding bytes, reads the same.
        const std::string bare = VersionResource(e.entries, e.varFileInfoFirst);
        EXPECT_EQ(mFileScan::GetProductName(bare), e.product);
        EXPECT_EQ(mFileScan::GetInternalName(bare), e.internal);
    }
}

// Two small programs linked with a version resource that a real resource compiler wrote
// (fuzz/corpus-src/build.sh makes them): the readers find the names in its layout too.
TEST(VersionReaders, ExecutablesFromAResourceCompiler) {
    for (const char* name : {"plain.exe", "strings.exe"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(TARNOVEL_CORPUS_DIR) + "/executables/" + name,
                         std::ios::binary);
        ASSERT_TRUE(in.is_open());
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        EXPECT_EQ(mFileScan::GetProductName(text), "Harbor Ledger");
        EXPECT_EQ(mFileScan::GetInternalName(text), "hbledger");
    }
}

TEST(VersionReaders, AbsentKeysAndMarkers) {
    const std::string productKey = Utf16("ProductName").substr(0, 21);
    const std::string internalKey = Utf16("InternalName").substr(0, 23);
    EXPECT_EQ(mFileScan::GetProductName(""), "");
    EXPECT_EQ(mFileScan::GetInternalName("plain bytes \0 and more"s), "");
    // The product key without U+0014 and without U+0000 "," U+0000 gives nothing.
    EXPECT_EQ(mFileScan::GetProductName("xx" + productKey + "\0\0\0H\0i\0\0\0"s), "");
    // The internal key without "<" U+0000 goes straight to the fallback.
    EXPECT_EQ(mFileScan::GetInternalName(internalKey + "\0\0\0h\0b\0\0\0\0\0L\0$\0\1\0"s), "hb");
}

TEST(VersionReaders, ShortCutsLeaveTheEmptyName) {
    const std::string productKey = Utf16("ProductName").substr(0, 21);
    const std::string internalKey = Utf16("InternalName").substr(0, 23);
    // A closing marker right after the key leaves fewer than five characters to cut.
    EXPECT_EQ(mFileScan::GetProductName(productKey + "\0a\x14\0\x01"s), "");
    EXPECT_EQ(mFileScan::GetInternalName(internalKey + "ab"), "");
    EXPECT_EQ(mFileScan::GetInternalName(internalKey), "");
    EXPECT_EQ(mFileScan::GetProductName(productKey), "");
}

TEST(VersionReaders, FirstKeyIsUsedAndSpacesFollowTheirPath) {
    const std::string internalKey = Utf16("InternalName").substr(0, 23);
    // An earlier stray key wins even outside the version block.
    const std::string stray = internalKey + "\0\0\0s\0t\0r\0a\0y\0\0\0\0\0<\0"s;
    const std::string text =
        stray + VersionResource({{"InternalName", "real", 44, 10}, {"X", "y", 60, 2}}, false);
    EXPECT_EQ(mFileScan::GetInternalName(text), "stray");

    const std::vector<StringEntry> spaced{{"ProductName", "  Harbor  ", 56, 22},
                                          {"FileVersion", "1.2.3.456", 52, 20},
                                          {"InternalName", "  hb  ", 44, 14},
                                          {"OriginalFilename", "hbl32.exe", 60, 20}};
    const std::string table = VersionResource(spaced, true);
    // First approach: leading spaces of the product name go, trailing ones stay.
    EXPECT_EQ(mFileScan::GetProductName(table), "Harbor  ");
    EXPECT_EQ(mFileScan::GetInternalName(table), "  hb  ");

    // Fallback (no U+0014 anywhere): the product name keeps its leading spaces.
    const std::vector<StringEntry> fallback{{"ProductName", "  Harbor  ", 56, 22},
                                            {"FileVersion", "1.00", 44, 10}};
    EXPECT_EQ(mFileScan::GetProductName(VersionResource(fallback, true)), "  Harbor  ");
}

TEST(VersionReaders, CommaCut) {
    // Fallback: the marker meets the comma inside the value.
    const std::vector<StringEntry> fallback{{"ProductName", "Harbor, Ledger", 60, 30},
                                            {"FileVersion", "1.00", 44, 10}};
    EXPECT_EQ(mFileScan::GetProductName(VersionResource(fallback, true)), "Harbor");

    // First approach: kept whole up to 32 characters, cut at the first comma beyond.
    const auto first = [](const std::string& value) {
        const auto length = static_cast<std::uint16_t>(32 + 2 * value.size() + 2);
        return VersionResource(
            {{"ProductName", value, length, static_cast<std::uint16_t>(2 * value.size() + 2)},
             {"FileVersion", "1.2.3.456", 52, 20}},
            true);
    };
    const std::string name32 = "Harbor, Ledger Deluxe Edition 32";
    ASSERT_EQ(name32.size(), 32U);
    EXPECT_EQ(mFileScan::GetProductName(first(name32)), name32);
    EXPECT_EQ(mFileScan::GetProductName(first(name32 + "3")), "Harbor");
}

TEST(VersionReaders, LimitsCountTheRightCharacters) {
    const std::string internalKey = Utf16("InternalName").substr(0, 23);
    // A 31-character 16-bit name with its zero bytes is 3 + 62 + 4 = 69 characters, over
    // 64: the first approach gives way to the fallback, which still reads it.
    const std::string name31(31, 'n');
    const std::string table = VersionResource(
        {{"InternalName", name31, 96, 64}, {"OriginalFilename", "hbl32.exe", 60, 20}}, false);
    EXPECT_EQ(mFileScan::GetInternalName(table), name31);
    // Within 64 with zero bytes counted the first approach is taken whole.
    const std::string near =
        internalKey + "\0\0\0"s + Utf16("abcdefghijklmnopqrstuvwxyz01") + "\0\0\0\0<\0"s;
    EXPECT_EQ(mFileScan::GetInternalName(near), "abcdefghijklmnopqrstuvwxyz01");
}

// Each rule at the edge where a slip of one would show: the 64-character limits of both
// first approaches, tail cuts whose every character is part of the name, and presence
// tests met only by bytes ahead of the key, where the closing marker then never follows.
TEST(VersionReaders, EachRuleAtItsEdge) {
    const std::string productKey = Utf16("ProductName").substr(0, 21);
    const std::string internalKey = Utf16("InternalName").substr(0, 23);
    const std::string p64(64, 'p');
    std::string marks;
    while (marks.size() < 150000) {
        marks += "@\x1c\x01ProductVersion5@\x0e\x01ProductVersion5";
    }
    std::string seconds;
    while (seconds.size() < 150000) {
        seconds += "@\x0e\x01ProductVersion5";
    }
    // The same marks as 16-bit ProductVersion entry heads, both kinds in no regular order
    // and zero padding between some, as the clean-up takes whole runs of them at once.
    const auto heads = [](std::size_t size) {
        std::string text;
        for (int i = 0; text.size() < size; ++i) {
            text += "@\0"s + (i % 3 == 0 ? "\x0e" : "\x1c") + "\0\x01\0"s +
                    Utf16("ProductVersion") + "\0\0"s + Utf16("5") + (i % 5 == 0 ? "\0\0"s : "");
        }
        return text;
    };
    struct Case {
        const char* name;
        std::string text, product, internal;
    };
    const Case cases[] = {
        // 3 + 60 + 1 characters up to "<" U+0000: within the limit, taken whole.
        {"internal cut of 64", internalKey + "\0\0\0"s + Utf16(std::string(30, 'x')) + "\0<\0"s, "",
         std::string(30, 'x')},
        // 3 + 62: over it; the fallback's tail cut takes the last 'x' with the marker.
        {"internal cut of 65", internalKey + "\0\0\0"s + Utf16(std::string(31, 'x')) + "<\0"s, "",
         std::string(30, 'x')},
        // 64 characters once the tail and the zero bytes are gone: taken.
        {"product cut of 64", productKey + "\0"s + p64 + "12345\x14\0\x01"s, p64, ""},
        // 65: the fallback runs to the end, marker bytes and all.
        {"product cut of 65", productKey + "\0"s + p64 + "p12345\x14\0\x01"s,
         p64 + "p12345\x14\x01", ""},
        // No zero byte in the tail: exactly five characters go.
        {"internal tail of letters", internalKey + "abcdefghij\0\x01"s, "", "abcde"},
        {"product tail of letters", productKey + "abcdefghij\x14\0\x01"s, "abcde", ""},
        // The presence tests pass on bytes ahead of the key; the cut then runs to the end.
        {"'<' only before the key", "<\0"s + internalKey + "\0\0\0h\0b\0\0\0"s, "", "hb"},
        {"0x14 only before the key", "\x14"s + productKey + "\0\0\0H\0i\0\0\0"s, "H", ""},
        // Spaces alone between a short cut and its marker: the trim takes them away.
        {"internal marker after spaces",
         internalKey + "\0\0\0h\0b\0"s + std::string(100, ' ') + "<\0"s, "", "hb"},
        {"product fallback marker after a space", productKey + "\0\0\0H\0i\0 \0,\0"s, "Hi", ""},
        // The fallback reads a long cut in pieces of 64 KiB: a marker across the seam of two
        // still ends it, and so do version marks of the zero-free text.
        {"marker across a piece seam",
         productKey + "\0H\0i"s + std::string(65531, '\0') + "\0,\0Tail"s, "Hi", ""},
        {"spaces across a piece seam",
         productKey + "H" + std::string(65531, '\0') + std::string(8, ' ') + "i\0,\0"s,
         "H        i", ""},
        {"version marks across piece seams", productKey + "Hi" + marks + "!\0,\0"s, "Hi!", ""},
        {"16-bit entry heads across piece seams", productKey + "Hi" + heads(150000) + "!\0,\0"s,
         "Hi!", ""},
        // A run of heads stands between the halves of a mark: each goes on its own, and the
        // halves joined after it are a mark no longer looked for.
        {"a run of heads inside a mark",
         productKey + "Hi@\x1c\x01Product" + heads(4000) + "Version5!\0,\0"s,
         "Hi@\x1c\x01ProductVersion5!", ""},
        // Runs of the second mark alone, as long as pieces and longer: they go whole, and
        // what stood before a run is not joined to what follows it.
        {"runs of the second mark across piece seams",
         productKey + "Hi" + seconds + "!" + seconds + "?\0,\0"s, "Hi!?", ""},
        {"a run of the second mark after half of one",
         productKey + "Hi@\x0e" + seconds + "\x01ProductVersion5!\0,\0"s,
         "Hi@\x0e\x01ProductVersion5!", ""},
        {"a run of the second mark after the first",
         productKey + "Hi@\x0e@\x1c\x01ProductVersion5" + seconds + "\x01ProductVersion5!\0,\0"s,
         "Hi@\x0e\x01ProductVersion5!", ""},
        // The first mark goes first: taking it out can make the second, which then goes too.
        {"removing one mark makes the other",
         productKey + "Hi@\x0e\x01Product@\x1c\x01ProductVersion5Version5!\0,\0"s, "Hi!", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mFileScan::GetProductName(c.text), c.product);
        EXPECT_EQ(mFileScan::GetInternalName(c.text), c.internal);
        EXPECT_EQ(tarnovel::reference::GetProductName(c.text), c.product);
    }
}

// The scan builds a name only when it is worth showing (1 to 31 bytes), never a longer one;
// what it shows is what the whole name, cut at its first comma past 32, would be.
TEST(VersionReaders, TheScanBuildsOnlyNamesShortEnoughToShow) {
    // First approach, so that the comma reaches the comma cut (the fallback's marker would
    // stop at a comma in the value before).
    const auto first = [](const std::string& value) {
        const auto length = static_cast<std::uint16_t>(2 * value.size() + 2);
        return VersionResource(
            {{"ProductName", value, static_cast<std::uint16_t>(32 + length), length},
             {"FileVersion", "1.2.3.456", 52, 20}},
            true);
    };
    const std::string n31(31, 'n');
    struct Case {
        const char* name;
        std::string value;
        std::optional<std::string> shown;
    };
    const Case cases[] = {
        {"31 bytes", n31, n31},
        {"32 bytes, not cut", "Harbor," + std::string(25, 'n'), std::nullopt},
        {"33 bytes, comma early", "Harbor," + std::string(26, 'n'), "Harbor"},
        {"comma after 31", n31 + ",n", n31},
        {"comma after 32", n31 + "n,", std::nullopt},
        {"no comma", n31 + "nn", std::nullopt},
        {"comma first: an empty name is none", "," + std::string(32, 'n'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = first(c.value);
        const std::size_t keyAt = text.find(tarnovel::detail::kProductNameKey);
        EXPECT_EQ(tarnovel::detail::ProductNameAt(text, keyAt, 31), c.shown);
        // The whole name agrees wherever it is short.
        const std::string whole = mFileScan::GetProductName(text);
        EXPECT_EQ(!whole.empty() && whole.size() <= 31 ? std::optional(whole) : std::nullopt,
                  c.shown);
    }
}

}  // namespace
