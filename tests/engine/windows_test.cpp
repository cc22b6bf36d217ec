// The engine on Windows, its users' own platform: the whole file read as raw bytes (no
// text-mode translation of CR LF, no end at a 0x1A byte), paths handed to the system's
// wide-character calls so that any name opens, and failures named in Windows' words.
// The shell's Open action is run here too, on a program of the tests' own.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "ExpectedReport.h"
#include "FileLoader.h"
#include "RecordingView.h"
#include "TempDir.h"
#include "tarnovel/mFileScan.h"
#include "tarnovel/mReport.h"

namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;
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

// ---- The shell's Open action ---------------------------------------------------------------

std::filesystem::path BesideTheTests(const wchar_t* name) {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return std::filesystem::path(self).parent_path() / name;
}

std::string ReadWhenThere(const std::filesystem::path& file, std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(25ms);
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ShellOpen hands the target to the shell's Open action, which starts a program, and comes
// back at once: the program it starts waits for "go" before it is done, so a ShellOpen that
// waited for it would come back only after its 20 seconds, with "done" already there.
TEST(Windows, ShellOpenStartsTheTargetWithoutWaitingForIt) {
    TempDir dir;
    // Spaces and a character the command shell gives a meaning to, all part of one name.
    const std::filesystem::path folder = dir.Path() / "Open Me & See";
    std::filesystem::create_directory(folder);
    const std::filesystem::path program = folder / "helper.exe";
    std::filesystem::copy_file(BesideTheTests(L"shell_open_helper.exe"), program);

    const auto before = std::chrono::steady_clock::now();
    mFileScan::ShellOpen(Utf8(program));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    EXPECT_FALSE(std::filesystem::exists(folder / "done"));

    const std::string started = ReadWhenThere(folder / "started", 15s);
    std::istringstream lines(started);
    std::string path;
    DWORD id = 0;
    lines >> std::ws;
    std::getline(lines, path);
    lines >> id;
    EXPECT_FALSE(started.empty()) << "the program did not start within 15 seconds";
    EXPECT_EQ(path, Utf8(program));
    // Opened while it still waits for "go", so the id cannot be another process's yet.
    HANDLE process = id != 0 ? OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id) : nullptr;

    std::ofstream(folder / "go").put('\n');
    if (process != nullptr) {
        if (WaitForSingleObject(process, 15000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the program did not end";
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
        }
        CloseHandle(process);
        EXPECT_TRUE(std::filesystem::exists(folder / "done"));
    }
}

}  // namespace
