// Writes the seed corpus of the fuzz targets: the worked-example String tables, bare and
// inside a small generated executable, texts that hold every pattern in the forms a
// program stores them, files as long as the longest input of the targets that take whole
// files (64 KiB), and TextBetween cases laid out the way fuzz_text_between reads its input,
// up to its longest input (4 KiB). libFuzzer grows its inputs from the seeds a few bytes at
// a time, so a long seed is what lets the first minutes of a run reach the ends of long
// texts: the last pieces and blocks of the passes, the tails of the readers' cuts.
//   make_corpus DIRECTORY   (writes DIRECTORY/files, DIRECTORY/large and DIRECTORY/markers)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Reference.h"
#include "StringTable.h"
#include "WorkedExamples.h"

namespace {

using namespace std::string_literals;
using tarnovel::testing::InExecutable;
using tarnovel::testing::Utf16;
using tarnovel::testing::VersionResource;

void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A marker as FuzzedDataProvider::ConsumeRandomLengthString reads it back: a backslash is
// doubled, and a backslash followed by another byte ends the string.
std::string Marker(const std::string& marker) {
    std::string out;
    for (const char c : marker) {
        out.push_back(c);
        if (c == '\\') {
            out.push_back('\\');
        }
    }
    return out + "\\;";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::filesystem::path files = std::filesystem::path(argv[1]) / "files";
    const std::filesystem::path markers = std::filesystem::path(argv[1]) / "markers";
    const std::filesystem::path large = std::filesystem::path(argv[1]) / "large";
    std::filesystem::create_directories(files);
    std::filesystem::create_directories(markers);
    std::filesystem::create_directories(large);

    int n = 0;
    for (const auto& example : tarnovel::testing::WorkedExamples()) {
        ++n;
        const std::string resource = VersionResource(example.entries, example.varFileInfoFirst);
        Write(files / ("example-" + std::to_string(n) + ".bin"), resource);
        Write(files / ("example-" + std::to_string(n) + "-exe.bin"), InExecutable(resource));
    }

    // Every pattern once, as 8-bit text in its usual capitals and as 16-bit text.
    const std::string everyPattern =
        "UPX!|ASPack|MSINet|Winsock|MSWINSCK.OCX|InternetExplorer.Application|"
        "Software\\Yahoo!|Software\\Yahoo\\Pager|advapi32.dll|RegDelete|RegWrite|"
        "EOptions String|Magic|\x9fonnectBox+dit\x03|Yahoo! User ID|Shdocvwctl.WebBrowser|"
        "WebBrowser1|C:\\Program Files\\Yahoo!\\Messenger|/config/login?|config?login|"
        "Software\\Microsoft\\Windows\\CurrentVersion\\Run|MSVBVM60.DLL"s;
    Write(files / "every-pattern.bin", everyPattern);
    Write(files / "every-pattern-utf16.bin", Utf16(everyPattern));
    Write(files / "every-pattern-exe.bin", InExecutable(Utf16(everyPattern)));
    // Patterns broken by the four removed bytes, and by one that is kept.
    Write(files / "padded.bin", "U P\0X\x1c!\x16|u-p-x!|W\0i\0n\0s\0"s);

    const std::vector<std::vector<std::string>> cuts{
        {"=", ";", "name=value;tail"},
        {"", ",", "abc,def"},
        {"=", "", "name=value;tail"},
        {"key", ";", "key"},
        {"\0"s, "\0\1"s, "\0\0x\0\1y"s},
        {tarnovel::reference::kProductKey, "\0,\0"s,
         tarnovel::reference::kProductKey + "\0x\0,\0"s},
        {"\\", "\\\\", "a\\b\\\\c"},
    };
    n = 0;
    for (const auto& cut : cuts) {
        Write(markers / ("cut-" + std::to_string(++n) + ".bin"),
              Marker(cut[0]) + Marker(cut[1]) + cut[2]);
    }

    // Long texts, up to the target's 4 KiB: markers that stand only at the end, after
    // near misses (the first and the last byte of a marker where the rest differs), runs of
    // a marker's first byte, and a marker across the last whole vector of the text.
    constexpr std::size_t kLongestCut = 4096;
    const auto fill = [](const std::string& piece, std::size_t size) {
        std::string text;
        while (text.size() < size) {
            text += piece;
        }
        text.resize(size);
        return text;
    };
    const std::string productKey = tarnovel::reference::kProductKey;
    const std::vector<std::vector<std::string>> longCuts{
        {"abcab", ";", fill("abcxb", 3900) + "abcab=value;"},
        {productKey, "\0,\0"s, fill("\0"s, 4000) + productKey + "\0x\0,\0"s},
        {"=", "\0\1"s, fill("a=", 2048) + fill("\0\0\1"s, 1900)},
        {"\x14\0\x01"s, "@", fill("\x14\0\x02"s, 4000) + "\x14\0\x01" + "x@"},
        {"marker", "end", fill("m", 4000 - 17) + "marker" + "xyzend" + fill("-", 5)},
    };
    n = 0;
    for (const auto& cut : longCuts) {
        std::string input = Marker(cut[0]) + Marker(cut[1]) + cut[2];
        input.resize(std::min(input.size(), kLongestCut));
        Write(markers / ("long-" + std::to_string(++n) + ".bin"), input);
    }

    // Whole files of the longest input of the targets that scan whole files, 64 KiB: a
    // String table at the very end of an executable, every pattern in the last KiB, and each
    // version key at the start with its closing marker only in the last bytes.
    constexpr std::size_t kLongestFile = 65536;
    const std::string table =
        VersionResource(tarnovel::testing::WorkedExamples()[1].entries,
                        tarnovel::testing::WorkedExamples()[1].varFileInfoFirst);
    const std::string code = "\x55\x8b\xec\x83\xec\x10\xe8\0\0\0\0\xc3"s + Utf16("Form1.Caption");
    const auto endingIn = [&fill, &code](const std::string& tail) {
        return InExecutable(fill(code, kLongestFile - tail.size() - 512)) + tail;
    };
    const auto exactly = [](std::string text) {
        text.resize(kLongestFile, '\0');
        return text;
    };
    Write(large / "table-at-the-end.bin", exactly(endingIn(table)));
    Write(large / "patterns-at-the-end.bin", exactly(endingIn(Utf16(everyPattern) + everyPattern)));
    const std::string internalKey = tarnovel::reference::kInternalKey;
    Write(large / "product-key-to-the-end.bin",
          exactly(productKey + fill(" \0"s, kLongestFile - productKey.size() - 4) + "x\0,\0"s));
    Write(large / "internal-key-to-the-end.bin",
          exactly(internalKey + fill("h\0"s, kLongestFile - internalKey.size() - 2) + "<\0"s));
    return 0;
}
