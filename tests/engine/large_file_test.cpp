// A file larger than 4 GiB, made sparse so that it costs little disk; reading it needs
// about 4.1 GiB of memory, so scripts/test runs this (label "large") only when there is
// room. Patterns past the 4 GiB mark prove that no length or offset was cut to 32 bits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace
