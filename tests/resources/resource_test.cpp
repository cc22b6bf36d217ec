// Tarnovel's own version block, compiled by the mingw resource compiler, scanned by
// Tarnovel. The .rc states "Tarnovel" as both names; the readers cut by markers, not by
// the block's structure, so what they give back is recorded here as it is: the internal
// name comes out right, the product name runs on through the ProductVersion entry and
// VarFileInfo to the end of the data, too long for an information row.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "ExpectedReport.h"
#include "RecordingView.h"
#include "StringTable.h"
#include "tarnovel/mFileScan.h"
#include "tarnovel/mReport.h"

namespace {

using namespace std::string_literals;
using tarnovel::testing::Utf16;

struct CompiledResource {
    const char* what;
    const char* path;
};

// The compiler's .res, and the COFF object that a link puts into the .exe's resource
// section: the same version block, with other bytes around it.
const CompiledResource kCompiled[] = {
    {"res", TARNOVEL_TEST_RES},
    {"coff object", TARNOVEL_TEST_RC_OBJECT},
};

std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the product-name reader gives for this block, recorded for version 1.0.0. No 0x14
// byte and no zero-comma-zero follows the key, so every cut runs to the end of the
// version data; with the zero bytes removed it reads: the value, the ProductVersion entry
// (wLength 48, wValueLength 6 counted in characters with the terminator, wType 1, key,
// value), then VarFileInfo (wLength 68) and its Translation entry (36, 4), whose last word
// is code page 1200 (0x04B0).
//
// Which approach makes the cut depends on bytes far from the key. The icon's pixels hold
// 0x14 bytes, which meet the first approach's presence test; its five-character tail cut
// then takes the code page and the zero before it, and the rest is within 64 characters.
// Without the icon the block has no 0x14, and the fallback runs, its presence test met by
// FileVersion's wLength of 44 after a zero byte. That length follows from the version's
// own length: another version gives another result (1.12.3 gives none without the icon).
const std::string kProductNameOf100 =
    "Tarnovel0\x06\x01ProductVersion1.0.0D\x01VarFileInfo$\x04Translation"s +
    (TARNOVEL_TEST_RC_HAS_ICON ? "" : "\x09\x04\xB0\x04");

// The value of a String entry read the way Windows reads it: after the key's terminator
// and the padding, UTF-16LE up to the next zero character (ASCII values only here).
std::string EntryValue(const std::string& bytes, std::string_view key) {
    std::size_t at = bytes.find(Utf16(key) + std::string(2, '\0'));
    if (at == std::string::npos) {
        return "(no " + std::string(key) + ")";
    }
    at += 2 * key.size() + 2;
    while (at + 1 < bytes.size() && bytes[at] == '\0' && bytes[at + 1] == '\0') {
        at += 2;
    }
    std::string value;
    for (; at + 1 < bytes.size() && (bytes[at] != '\0' || bytes[at + 1] != '\0'); at += 2) {
        value.push_back(bytes[at]);
    }
    return value;
}

TEST(CompiledVersionBlock, StatesTheNamesAndTheProjectVersion) {
    // The truth the readers work from, as the resource compiler wrote it.
    for (const CompiledResource& compiled : kCompiled) {
        SCOPED_TRACE(compiled.what);
        const std::string bytes = ReadAll(compiled.path);
        EXPECT_EQ(EntryValue(bytes, "ProductName"), "Tarnovel");
        EXPECT_EQ(EntryValue(bytes, "InternalName"), "Tarnovel");
        EXPECT_EQ(EntryValue(bytes, "OriginalFilename"), "tarnovel.exe");
        EXPECT_EQ(EntryValue(bytes, "FileVersion"), TARNOVEL_TEST_VERSION);
        EXPECT_EQ(EntryValue(bytes, "ProductVersion"), TARNOVEL_TEST_VERSION);
        // VS_FIXEDFILEINFO: the signature, the structure version, then the file version
        // as two 32-bit words, major and minor in the first, patch and 0 in the second.
        std::string fixed = "\xBD\x04\xEF\xFE"s + "\x00\x00\x01\x00"s;
        for (const std::uint16_t part :
             {std::uint16_t{TARNOVEL_TEST_VERSION_MINOR},
              std::uint16_t{TARNOVEL_TEST_VERSION_MAJOR}, std::uint16_t{0},
              std::uint16_t{TARNOVEL_TEST_VERSION_PATCH}}) {
            tarnovel::testing::Put16(fixed, part);
        }
        EXPECT_NE(bytes.find(fixed), std::string::npos) << "fixed file version";
    }
}

TEST(CompiledVersionBlock, ReadersGiveWhatTheHeuristicFinds) {
    ASSERT_STREQ(TARNOVEL_TEST_VERSION, "1.0.0")
        << "the names below were recorded for 1.0.0: scan the new block and record them anew";
    const std::string res = ReadAll(TARNOVEL_TEST_RES);
    EXPECT_EQ(mFileScan::GetInternalName(res), "Tarnovel");
    EXPECT_EQ(mFileScan::GetProductName(res), kProductNameOf100);

    // In the object the cut runs on into the symbol table after the data; its bytes are
    // the linker format's, so only the part that comes from the block is pinned.
    const std::string object = ReadAll(TARNOVEL_TEST_RC_OBJECT);
    EXPECT_EQ(mFileScan::GetInternalName(object), "Tarnovel");
    const std::string product = mFileScan::GetProductName(object);
    EXPECT_EQ(product.substr(0, kProductNameOf100.size()), kProductNameOf100);
    EXPECT_GT(product.size(), 31U) << "would be shown as an information row";
}

TEST(CompiledVersionBlock, ScanShowsTheInternalNameOnly) {
    // Nothing in the block matches a signature; the internal name gets its row and the
    // product name, at more than 31 characters, gets none.
    for (const CompiledResource& compiled : kCompiled) {
        SCOPED_TRACE(compiled.what);
        tarnovel::testing::RecordingView view;
        mReport::ScanFile(compiled.path, view);
        tarnovel::testing::ExpectSameTrace(
            view.calls, tarnovel::testing::ExpectedScan(compiled.path, {}, "Tarnovel", ""));
    }
}

}  // namespace
