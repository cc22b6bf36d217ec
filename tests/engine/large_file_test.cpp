// A file larger than 4 GiB, made sparse so that it costs little disk; reading it needs
// about 4.1 GiB of memory, so scripts/test runs this (label "large") only when there is
// room. Patterns past the 4 GiB mark prove that no length or offset was cut to 32 bits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "ExpectedReport.h"
#include "ScanHelpers.h"
#include "TempDir.h"

namespace {

TEST(LargeFile, BytesPastFourGibibytesAreScanned) {
    constexpr std::uintmax_t kFourGiB = std::uintmax_t{1} << 32;
    tarnovel::testing::TempDir dir;
    const auto path = dir.Write("large.exe", "");
    {
        std::ofstream out(path, std::ios::binary);
        out.seekp(static_cast<std::streamoff>(kFourGiB + 16));
        out << "UPX!" << std::string(64, '\0') << "MSVBVM60.DLL";
    }
    ASSERT_GT(std::filesystem::file_size(path), kFourGiB);
    std::bitset<15> found;
    found[0] = true;   // UPX
    found[14] = true;  // VBApp
    tarnovel::testing::ExpectSameTrace(tarnovel::testing::Scan(path),
                                       tarnovel::testing::ExpectedScan(path.string(), found));
}

// A name whose last letter is the file's byte 2^32 - 1 or 2^32: the internal name's marker
// stands at the start, so its cut runs from the key, just before the edge, to the end of
// the file. A length or an offset held in 32 bits reads nothing there, or the start of the
// file.
TEST(LargeFile, ANameAcrossTheFourGibibyteEdge) {
    constexpr std::uintmax_t kFourGiB = std::uintmax_t{1} << 32;
    using namespace std::string_literals;
    const std::string key = "I\0n\0t\0e\0r\0n\0a\0l\0N\0a\0m\0e\0"s;
    struct Case {
        std::uintmax_t size;
        std::string name;
    };
    const Case cases[] = {{kFourGiB, "Edg"}, {kFourGiB + 1, "Edge"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        tarnovel::testing::TempDir dir;
        const auto path = dir.Write("edge.exe", "<\0"s);
        {
            const std::string tail = key + c.name;
            std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
            out.seekp(static_cast<std::streamoff>(c.size - tail.size()));
            out << tail;
        }
        ASSERT_EQ(std::filesystem::file_size(path), c.size);
        tarnovel::testing::ExpectSameTrace(
            tarnovel::testing::Scan(path),
            tarnovel::testing::ExpectedScan(path.string(), std::bitset<15>(), c.name));
    }
}

}  // namespace
