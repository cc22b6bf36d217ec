// The engine on Windows, its users' own platform: the whole file read as raw bytes (no
// text-mode translation of CR LF, no end at a 0x1A byte), paths handed to the system's
// wide-character calls so that any name opens, and failures named in Windows' words.
// The shell's Open action is linked here too, against the real shell32.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "ExpectedReport.h"
#include "FileLoader.h"
#include "RecordingView.h"
#include "TempDir.h"
#include "tarnovel/mFileScan.h"
#include "tarnovel/mReport.h"

namespace {

using namespace std::string_literals;
using tarnovel::testing::ExpectedScan;
using tarnovel::testing::ExpectSameTrace;
using tarnovel::testing::RecordingView;
using tarnovel::testing::TempDir;

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::vector<std::string> Scan(const std::string& utf8Path) {
    RecordingView view;
    mReport::ScanFile(utf8Path, view);
    return view.calls;
}

// Bytes that a text-mode read would change or stop at: a 0x1A first (the end of a text
// file to the C run-time), CR LF pairs, then every byte value several times.
std::string HostileBytes() {
    std::string bytes = "\x1a\r\n\n\r\r\r\n"s;
    for (int round = 0; round < 64; ++round) {
        for (int value = 0; value < 256; ++value) {
            bytes.push_back(static_cast<char>(value));
        }
        bytes += "\r\n";
    }
    return bytes + "\x1a" + "UPX!";
}

TEST(Windows, WholeFileIsReadAsRawBytes) {
    TempDir dir;
    const std::string content = HostileBytes();
    const auto path = dir.Write("binary.exe", content);
    const tarnovel::detail::LoadResult loaded = tarnovel::detail::LoadWholeFile(Utf8(path));
    ASSERT_FALSE(loaded.failure.has_value());
    ASSERT_EQ(loaded.content.View().size(), content.size());
    EXPECT_TRUE(loaded.content.View() == content) << "the bytes read differ from the file's";
    // The pattern behind the last 0x1A is found, which a text-mode read never reaches.
    std::bitset<15> found;
    found[0] = true;
    ExpectSameTrace(Scan(Utf8(path)), ExpectedScan(Utf8(path), found));
}

TEST(Windows, NonAsciiFileNamesOpen) {
    TempDir dir;
    for (const std::string name :
         {"Prüfung Ünïcode ✓.exe", "日本語のファイル.exe", "Ελληνικά.EXE"}) {
        SCOPED_TRACE(name);
        const std::string path = Utf8(dir.Write(name, "Registry"));
        std::bitset<15> found;
        found[6] = true;
        ExpectSameTrace(Scan(path), ExpectedScan(path, found));
    }
}

// The system's own words for an error, as FormatMessage gives them, less the full stop
// and line end: Windows and wine word them differently, both name the same error.
std::string SystemText(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason(text, length);
    LocalFree(text);
    while (!reason.empty() &&
           std::string_view("\r\n. ").find(reason.back()) != std::string_view::npos) {
        reason.pop_back();
    }
    return reason;
}

TEST(Windows, UnreadablePathsEndWithANamedFailure) {
    TempDir dir;
    const std::string regular = Utf8(dir.Write("a.exe", "x"));
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {Utf8(dir.Path() / "missing.exe"), SystemText(ERROR_FILE_NOT_FOUND)},
        {Utf8(dir.Path() / "missing" / "x.exe"), SystemText(ERROR_PATH_NOT_FOUND)},
        {Utf8(dir.Path()), SystemText(ERROR_ACCESS_DENIED)},  // a directory
        {regular + "\\b", SystemText(ERROR_PATH_NOT_FOUND)},
        {"NUL", "Not A Regular File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Scan(c.path),
                  (std::vector<std::string>{"SetStatus|Loading Program Into Temp",
                                            "SetStatus|Unable To Read File: " + c.reason}));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing.exe"));
}

// The Windows branch of ShellOpen built and linked against shell32's real ShellExecuteA.
// It is not called: under wine, as on a desktop, it would start a program.
TEST(Windows, ShellOpenLinksAgainstTheShell) {
    void (*volatile shellOpen)(std::string_view) = mFileScan::ShellOpen;
    EXPECT_NE(shellOpen, nullptr);
}

}  // namespace
