// Writes the seed corpus of the fuzz targets: the worked-example String tables, bare and
// inside a small generated executable, texts that hold every pattern in the forms a
// program stores them, and TextBetween cases laid out the way fuzz_text_between reads
// its input.
//   make_corpus DIRECTORY   (writes DIRECTORY/files and DIRECTORY/markers)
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
    std::filesystem::create_directories(files);
    std::filesystem::create_directories(markers);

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
    return 0;
}
