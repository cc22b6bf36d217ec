// The engine on Windows, its users' own platform: the whole file read as raw bytes (no
// text-mode translation of CR LF, no end at a 0x1A byte), paths handed to the system's
// wide-character calls so that any name and any length opens, devices refused by their
// names before anything opens them, and failures named in Windows' words. The shell's Open
// action is run here too, on a program of the tests' own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

// The system's own words for an error in a language, as FormatMessageW gives them and
// converted to UTF-8, less the full stop and line end: Windows and wine word them
// differently, both name the same error. Empty where the system has no words.
std::string SystemText(DWORD error, LANGID language) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide(text != nullptr ? text : L"", length);
    LocalFree(text);
    while (!wide.empty() &&
           std::wstring_view(L"\r\n. ").find(wide.back()) != std::wstring_view::npos) {
        wide.pop_back();
    }
    std::string utf8(
        static_cast<std::size_t>(WideCharToMultiByte(
            CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                        static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}

// In the user's language, or the first the system has (language 0) where it has none.
std::string SystemText(DWORD error) {
    const std::string text = SystemText(error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT));
    return text.empty() ? SystemText(error, 0) : text;
}

// A folder's reason: the system's words for an operation a folder does not support, or,
// where it has none (wine), the words the POSIX loader gives.
std::string FolderText() {
    constexpr DWORD kDirectoryNotSupported = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED
    const std::string text = SystemText(kDirectoryNotSupported);
    return text.empty() ? "Is a directory" : text;
}

// Text fit for the status line: valid UTF-8, and none of the marks a wrong conversion
// leaves: U+FFFD, a byte shown as \xNN, "?" for a character the code page lacks.
void ExpectReadableText(const std::string& text) {
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                  static_cast<int>(text.size()), nullptr, 0) == 0,
              text.empty())
        << "not UTF-8: " << text;
    for (const std::string_view mark : {"\xEF\xBF\xBD", "\\x", "?"}) {
        EXPECT_EQ(text.find(mark), std::string::npos) << text;
    }
}

// Holds a file open with no sharing at all, as a program that locks its file does.
class LockedFile {
  public:
    explicit LockedFile(const std::filesystem::path& path)
        : file_(CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    ~LockedFile() {
        if (file_ != INVALID_HANDLE_VALUE) {
            CloseHandle(file_);
        }
    }
    [[nodiscard]] bool Held() const { return file_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE file_;
};

// Run in the user's language as well: scripts/test-windows runs this in French and in
// Japanese too, where the system's words are far from ASCII.
TEST(Windows, UnreadablePathsEndWithANamedFailure) {
    TempDir dir;
    const std::string regular = Utf8(dir.Write("a.exe", "x"));
    const auto lockedPath = dir.Write("locked.exe", "UPX!");
    const LockedFile locked(lockedPath);
    ASSERT_TRUE(locked.Held()) << GetLastError();
    std::filesystem::create_directory(dir.Path() / "folder.exe");
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {Utf8(dir.Path() / "missing.exe"), SystemText(ERROR_FILE_NOT_FOUND)},
        {Utf8(dir.Path() / "missing" / "x.exe"), SystemText(ERROR_PATH_NOT_FOUND)},
        {Utf8(lockedPath), SystemText(ERROR_SHARING_VIOLATION)},
        // Folders, however they are named, are looked at before anything opens them.
        {Utf8(dir.Path()), FolderText()},
        {Utf8(dir.Path() / "folder.exe"), FolderText()},
        {Utf8(dir.Path() / "folder.exe") + "\\", FolderText()},
        {Utf8(dir.Path() / "folder.exe" / "."), FolderText()},
        {"C:\\", FolderText()},
        {regular + "\\b", SystemText(ERROR_PATH_NOT_FOUND)},
        {"NUL", "Not A Regular File"},
        // CreateFileW reads a path only up to a NUL character: the first would open the
        // device NUL, the second a file other than the one named.
        {"NUL\0.exe"s, SystemText(ERROR_INVALID_NAME)},
        {regular + '\0' + "x", SystemText(ERROR_INVALID_NAME)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_FALSE(c.reason.empty());
        EXPECT_EQ(Scan(c.path),
                  (std::vector<std::string>{"SetStatus|Loading Program Into Temp",
                                            "SetStatus|Unable To Read File: " + c.reason}));
        ExpectReadableText(c.reason);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing.exe"));
}

// The name a conversion that replaces what it cannot read (MultiByteToWideChar without
// MB_ERR_INVALID_CHARS) makes of a path's bytes: where it differs from the name meant,
// another file's.
std::wstring ReplacedName(const std::string& bytes) {
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(
                          CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        static_cast<int>(wide.size()));
    return wide;
}

// Paths whose bytes no UTF-8 reading carries whole, each beside the files a loose reading
// would open instead (with U+FFFD for what it could not read, or the character a loose
// decoder makes of a form it should refuse), all of which would be found. A lone surrogate,
// as the window hands on a name NTFS allows, is looked for under its own name, which wine
// cannot make; the rest are no name at all.
TEST(Windows, PathsNoUtf8CarriesOpenNoOtherFile) {
    struct Case {
        const char* what;
        std::string name;
        std::wstring looseName;
        std::string reason;
    };
    const Case cases[] = {
        {"lone high surrogate", "a\xED\xA0\x80.exe", L"a\xFFFD.exe",
         SystemText(ERROR_FILE_NOT_FOUND)},
        {"lone low surrogate", "a\xED\xBF\xBF.exe", L"a\xFFFD.exe",
         SystemText(ERROR_FILE_NOT_FOUND)},
        {"byte that is not UTF-8", "a\xFF.exe", L"a\xFFFD.exe", SystemText(ERROR_INVALID_NAME)},
        {"surrogate pair written as two", "a\xED\xA0\xBD\xED\xB8\x80.exe", L"a\U0001F600.exe",
         SystemText(ERROR_INVALID_NAME)},
        {"overlong letter", "a\xC1\xA1.exe", L"aa.exe", SystemText(ERROR_INVALID_NAME)},
        {"overlong in three bytes", "a\xE0\x82\x80.exe", L"a\x0080.exe",
         SystemText(ERROR_INVALID_NAME)},
        {"overlong in four bytes", "a\xF0\x80\xA0\x80.exe", L"a\x0800.exe",
         SystemText(ERROR_INVALID_NAME)},
        {"past U+10FFFF", "a\xF4\x90\x80\x80.exe", L"a\xFFFD.exe", SystemText(ERROR_INVALID_NAME)},
        {"continuation byte on its own", "a\x80.exe", L"a\x0080.exe",
         SystemText(ERROR_INVALID_NAME)},
        {"cut off at the end", "a.exe\xE6\x97", L"a.exe", SystemText(ERROR_INVALID_NAME)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = Utf8(dir.Path()) + "\\" + c.name;
        for (const std::wstring& other : {ReplacedName(c.name), c.looseName}) {
            std::ofstream(dir.Path() / other, std::ios::binary) << "Registry";
        }
        ASSERT_FALSE(c.reason.empty());
        EXPECT_EQ(Scan(path),
                  (std::vector<std::string>{"SetStatus|Loading Program Into Temp",
                                            "SetStatus|Unable To Read File: " + c.reason}));
    }
}

// A program still writing its output holds the file open for writing, sharing it only for
// reading: the scan opens it all the same and reads what has been written so far.
TEST(Windows, FileHeldOpenByAWriterIsRead) {
    TempDir dir;
    const auto path = dir.Write("written.exe", "");
    HANDLE writer =
        CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
    const std::string bytes = "UPX!";
    DWORD written = 0;
    ASSERT_TRUE(
        WriteFile(writer, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    std::bitset<15> found;
    found[0] = true;
    ExpectSameTrace(Scan(Utf8(path)), ExpectedScan(Utf8(path), found));
    CloseHandle(writer);
}

// The file is changed through a handle of its own, as another program would, while the
// scan is part-way through it: the read seam reads the real file a MiB at a time and makes
// the change after the first MiB. What the scan then read is neither the old file nor the
// new one, so it ends with a named failure, never with a report.
struct Rewrite {
    std::wstring path;
    void (*change)(HANDLE file) = nullptr;
    int reads = 0;
};
Rewrite rewrite;

void WriteAll(HANDLE file, const std::string& bytes) {
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
}

std::ptrdiff_t ReadWhileAnotherWrites(void* file, void* buffer, std::size_t count) {
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(file), buffer,
                  static_cast<DWORD>(std::min<std::size_t>(count, std::size_t{1} << 20)), &got,
                  nullptr)) {
        return -1;
    }
    if (++rewrite.reads == 1) {
        HANDLE writer = CreateFileW(rewrite.path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
        rewrite.change(writer);
        CloseHandle(writer);
    }
    return static_cast<std::ptrdiff_t>(got);
}

TEST(Windows, FileChangedWhileItIsRead) {
    constexpr LONG kMiB = LONG{1} << 20;
    // Clean in its first MiB, so that a report of what the scan read first tells.
    const std::string old = std::string(std::size_t{8} * kMiB, 'a') + "MSINET";
    struct Case {
        const char* name;
        void (*change)(HANDLE file);
    };
    const Case cases[] = {
        {"emptied, then a shorter file written",
         [](HANDLE file) {
             SetEndOfFile(file);
             WriteAll(file, "UPX!" + std::string(kMiB, 'b'));
         }},
        {"its start written over in place",
         [](HANDLE file) {
             // A moment first, so that the write time cannot be the one of the open.
             Sleep(20);
             WriteAll(file, "UPX!");
         }},
        {"lengthened",
         [](HANDLE file) {
             SetFilePointer(file, 0, nullptr, FILE_END);
             WriteAll(file, "UPX!");
         }},
        {"cut short",
         [](HANDLE file) {
             SetFilePointer(file, 4 * kMiB, nullptr, FILE_BEGIN);
             SetEndOfFile(file);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir.Write("rewritten.exe", old);
        rewrite = Rewrite{path.wstring(), c.change, 0};
        tarnovel::detail::loaderSeams.readHandle = ReadWhileAnotherWrites;
        EXPECT_EQ(Scan(Utf8(path)),
                  (std::vector<std::string>{"SetStatus|Loading Program Into Temp",
                                            "SetStatus|Unable To Read File: File Changed While "
                                            "Reading"}));
        tarnovel::detail::loaderSeams.readHandle = nullptr;
        EXPECT_GE(rewrite.reads, 2);
    }
}

// Where TARNOVEL_TEST_LANGUAGE names a language (scripts/test-windows runs the failure
// tests in French and Japanese), the user's language is that one, and the system's words
// in it are not the English ones, so that the failures above were read in it.
TEST(Windows, FailuresAreNamedInTheUsersLanguage) {
    const char* wanted = std::getenv("TARNOVEL_TEST_LANGUAGE");
    if (wanted == nullptr) {
        GTEST_SKIP() << "runs where TARNOVEL_TEST_LANGUAGE names a language";
    }
    const std::string language = wanted;
    const LANGID primary = language == "fr" ? LANG_FRENCH : language == "ja" ? LANG_JAPANESE : 0;
    ASSERT_NE(primary, 0) << "no such language here: " << language;
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultUILanguage()), primary);
    const std::string english =
        SystemText(ERROR_ACCESS_DENIED, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    const std::string own = SystemText(ERROR_ACCESS_DENIED);
    EXPECT_NE(own, english);
    ExpectReadableText(own);
    // Far from ASCII: the words of either language hold characters that the ANSI code
    // page of the other cannot carry.
    EXPECT_TRUE(std::any_of(own.begin(), own.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80;
    })) << own;
}

// ---- Devices and look-alikes -----------------------------------------------------------

// Records, through the loader's seam, each path that the loader goes on to open.
class OpenRecorder {
  public:
    OpenRecorder() {
        Opened().clear();
        tarnovel::detail::loaderSeams.beforeOpen = [](const char* path) {
            Opened().emplace_back(path);
        };
    }
    OpenRecorder(const OpenRecorder&) = delete;
    OpenRecorder& operator=(const OpenRecorder&) = delete;
    ~OpenRecorder() { tarnovel::detail::loaderSeams.beforeOpen = nullptr; }

    static std::vector<std::string>& Opened() {
        static std::vector<std::string> paths;
        return paths;
    }
};

// Makes a folder the current one for the life of the object, so relative names land in it.
class InFolder {
  public:
    explicit InFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    ~InFolder() { std::filesystem::current_path(old_); }

  private:
    std::filesystem::path old_;
};

// Folders and files made through \\?\, where no name is translated and no length limited:
// a file called con.exe, a folder called con, paths past MAX_PATH. Ordinary calls cannot
// remove them either, so they go again the same way, last first.
class LiteralTree {
  public:
    explicit LiteralTree(const std::filesystem::path& root) : root_(L"\\\\?\\" + root.wstring()) {}
    LiteralTree(const LiteralTree&) = delete;
    LiteralTree& operator=(const LiteralTree&) = delete;
    ~LiteralTree() {
        for (auto entry = made_.rbegin(); entry != made_.rend(); ++entry) {
            if (entry->folder) {
                RemoveDirectoryW(entry->path.c_str());
            } else {
                DeleteFileW(entry->path.c_str());
            }
        }
    }

    // relative uses backslashes; returns the path without the \\?\ prefix.
    std::wstring Folder(const std::wstring& relative) {
        const std::wstring path = root_ + L"\\" + relative;
        EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << GetLastError();
        made_.push_back({path, true});
        return path.substr(4);
    }

    std::wstring File(const std::wstring& relative, std::string_view bytes) {
        const std::wstring path = root_ + L"\\" + relative;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        DWORD written = 0;
        EXPECT_TRUE(
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        CloseHandle(file);
        made_.push_back({path, false});
        return path.substr(4);
    }

  private:
    struct Made {
        std::wstring path;
        bool folder;
    };
    std::wstring root_;
    std::vector<Made> made_;
};

std::string Utf8(const std::wstring& wide) {
    return Utf8(std::filesystem::path(wide));
}

const std::vector<std::string> kNotARegularFile{
    "SetStatus|Loading Program Into Temp", "SetStatus|Unable To Read File: Not A Regular File"};

// Each of these opens a device, a pipe or a mailslot, and some drivers act on being opened,
// so none may reach CreateFileW; and none may leave a file behind.
TEST(WindowsDevices, AreRefusedByTheirNamesBeforeAnythingOpensThem) {
    TempDir dir;
    const InFolder here(dir.Path());
    const std::string folder = Utf8(dir.Path());
    const OpenRecorder recorder;
    const std::string paths[] = {
        "NUL",
        "nul.txt",
        "Aux.Tar.Gz",
        "CONOUT$",
        "conin$",
        "LPT1.exe",
        "com9.exe",
        "COM\u00b9.exe",  // the superscript one counts as a digit too
        "CON .exe",
        "nul.",
        "nul:",
        "C:nul",
        folder + "\\CON.exe",
        folder + "/aux.exe",
        folder + "\\sub\\..\\PRN.txt",
        folder + "\\con\\.",  // con itself, once the system drops the dot
        "\\\\.\\COM1",
        "//./CONIN$",
        "\\\\.\\C:",
        "\\\\.\\pipe\\tarnovel-test",
        "\\\\?\\GLOBALROOT\\Device\\Null",
        "\\\\?\\globalroot\\device\\null",
        "\\\\?\\CON",
        "\\\\?\\C:",
        "\\??\\NUL",
        "\\\\localhost\\PIPE\\tarnovel-test",
        "\\\\?\\UNC\\localhost\\pipe\\tarnovel-test",
        "//localhost/mailslot/tarnovel-test",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Scan(path), kNotARegularFile);
    }
    EXPECT_EQ(OpenRecorder::Opened(), std::vector<std::string>{}) << "opened a device";
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// Names that only look like devices are files, read like any other: Windows turns only the
// last component of a Win32 path into a device, only COM and LPT with a digit from 1 to 9,
// and nothing at all past \\?\.
TEST(WindowsDevices, LookAlikeNamesAreOrdinaryFiles) {
    TempDir dir;
    LiteralTree literal(dir.Path());
    literal.Folder(L"con");
    std::vector<std::string> paths;
    for (const char* name : {"CONSOLE.exe", "com10.exe", "lpt0.exe", "COM0", "nullify.exe",
                             "auxiliary", "PRN_.exe", "CON-fig.exe"}) {
        paths.push_back(Utf8(dir.Write(name, "UPX!")));
    }
    paths.push_back(Utf8(literal.File(L"con\\a.exe", "UPX!")));
    paths.push_back("\\\\?\\" + Utf8(literal.File(L"con.exe", "UPX!")));
    std::bitset<15> found;
    found[0] = true;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const OpenRecorder recorder;
        ExpectSameTrace(Scan(path), ExpectedScan(path, found));
        EXPECT_EQ(OpenRecorder::Opened(), std::vector<std::string>{path});
    }
}

// The decision on names that no test can make into files or devices: ports, servers,
// volumes, and the spellings Windows accepts for the same name.
TEST(WindowsDevices, NamesAreReadAsWindowsReadsThem) {
    struct Case {
        std::wstring_view path;
        bool device;
    };
    const Case cases[] = {
        {L"C:\\x\\a.exe", false},
        {L"a.exe", false},
        {L"", false},
        {L"CONSOLE.exe", false},
        {L"com10.exe", false},
        {L"lpt0.exe", false},
        {L"nullify.exe", false},
        {L"auxiliary", false},
        {L"C:\\x\\con\\a.exe", false},
        {L"C:\\x\\con\\", false},  // a folder's path, which opens as nothing
        {L"\\\\?\\C:\\x\\con.exe", false},
        {L"//?/C:/x/a.exe", false},
        {L"\\??\\C:\\x\\a.exe", false},
        {L"\\\\server\\share\\con.exe", false},
        {L"//server/share/a.exe", false},
        {L"\\\\?\\UNC\\server\\share\\nul", false},
        {L"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\x\\a.exe", false},
        {L"NUL", true},
        {L"nul.txt", true},
        {L"NUL.tar.gz", true},
        {L"C:\\x\\aux.exe", true},
        {L"C:/x/Aux.Exe", true},
        {L"CON .exe", true},
        {L"nul. . ", true},
        {L"CON:", true},
        {L"aux:stream", true},
        {L"C:nul", true},
        {L"conout$.txt", true},
        {L"COM1", true},
        {L"lpt9", true},
        {L"LPT\u00b3.txt", true},
        {L"COM\u00b2", true},
        {L"\\\\.\\COM1", true},
        {L"//./CONIN$", true},
        {L"\\/.\\PhysicalDrive0", true},
        {L"\\\\.\\C:\\x\\a.exe", true},
        {L"\\\\.", true},
        {L"\\\\?\\GLOBALROOT\\Device\\Null", true},
        {L"//?/GlobalRoot/Device/Null", true},
        {L"\\\\?\\CON", true},
        {L"\\\\?\\pipe\\x", true},
        {L"\\\\?\\C:", true},
        {L"\\\\?\\", true},
        {L"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}", true},  // the volume itself
        {L"\\\\?\\unix\\dev\\null", true},                               // wine's door to Linux
        {L"\\??\\NUL", true},
        {L"\\\\server\\pipe\\x", true},
        {L"\\\\server\\PIPE", true},
        {L"\\\\?\\UNC\\server\\pipe\\x", true},
        {L"//server/mailslot/x", true},
        {L"\\\\\\share\\a.exe", true},  // no server: the redirector itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(std::wstring(c.path)));
        EXPECT_EQ(tarnovel::detail::IsDevicePath(c.path), c.device);
    }
}

bool UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// A name can hide a device that it does not give away, so what was opened is asked too.
// Wine's drive Z: is the Linux root, where /dev/null is such a device; Windows has none
// that an unprivileged test can make.
TEST(WindowsDevices, ADeviceItsNameHidesIsRefusedOnceOpen) {
    if (!UnderWine()) {
        GTEST_SKIP() << "needs wine's drive Z:";
    }
    const OpenRecorder recorder;
    EXPECT_EQ(Scan("Z:\\dev\\null"), kNotARegularFile);
    EXPECT_EQ(OpenRecorder::Opened(), std::vector<std::string>{"Z:\\dev\\null"});
}

// ---- Long paths ----------------------------------------------------------------------------

// A path of MAX_PATH or more opens only in the \\?\ form, which the system passes on
// untranslated, so it is made absolute and normalised first.
TEST(Windows, LongPathsAreHandedOverInTheirLongForm) {
    std::wstring deep;
    for (int level = 0; level < 30; ++level) {
        deep += L"folder" + std::to_wstring(level) + L"\\";
    }
    deep += L"a.exe";
    std::wstring slashed = L"C:/" + deep + L"/x/../";
    for (wchar_t& c : slashed) {
        c = c == L'\\' ? L'/' : c;
    }
    slashed.pop_back();
    struct Case {
        std::wstring path, opened;
    };
    const Case cases[] = {
        {L"C:\\" + deep, L"\\\\?\\C:\\" + deep},
        {slashed, L"\\\\?\\C:\\" + deep},
        {L"\\\\server\\share\\" + deep, L"\\\\?\\UNC\\server\\share\\" + deep},
        {L"\\\\?\\C:\\x\\..\\" + deep, L"\\\\?\\C:\\x\\..\\" + deep},  // left as it stands
        {L"C:\\x\\..\\a.exe", L"C:\\x\\..\\a.exe"},                    // short: as always
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.path));
        EXPECT_EQ(Utf8(tarnovel::detail::PathToOpen(c.path)), Utf8(c.opened));
    }
}

// Wine opens such a path in any form; Windows only in the \\?\ form.
TEST(Windows, FilesPastMaxPathAreRead) {
    TempDir dir;
    LiteralTree literal(dir.Path());
    std::wstring relative;
    for (int level = 0; level < 12; ++level) {
        relative +=
            (level == 0 ? L"" : L"\\") + std::wstring(24, static_cast<wchar_t>(L'a' + level));
        literal.Folder(relative);
    }
    const std::string path = Utf8(literal.File(relative + L"\\long.exe", "MZ UPX! MZ"));
    ASSERT_GT(path.size(), 300U);
    std::bitset<15> found;
    found[0] = true;
    ExpectSameTrace(Scan(path), ExpectedScan(path, found));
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
    // Spaces and a character the command shell gives a meaning to, all part of one name;
    // and characters that no ANSI code page holds all of (Cyrillic, kana, a check mark).
    for (const std::filesystem::path& name :
         {std::filesystem::path(L"Open Me & See"),
          std::filesystem::path(L"\u041e\u0442\u043a\u0440\u043e\u0439 \u958b\u304f \u2713")}) {
        SCOPED_TRACE(Utf8(name));
        TempDir dir;
        const std::filesystem::path folder = dir.Path() / name;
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
        HANDLE process =
            id != 0 ? OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id) : nullptr;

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
}

}  // namespace
