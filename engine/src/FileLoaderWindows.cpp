// Loading on Windows.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "FileLoader.h"
#include "WideText.h"

namespace tarnovel::detail {

// The address space for room bytes is set aside and only capacity of them committed, so a
// file that turns out longer is read on in place; address space set aside costs no memory.
bool ScanBuffer::Allocate(std::size_t capacity, std::size_t room) {
    Release();
    room = std::max(room, capacity);
    if (room == 0) {
        return true;
    }
    void* memory = VirtualAlloc(nullptr, room, MEM_RESERVE, PAGE_READWRITE);
    if (memory == nullptr) {
        return false;
    }
    data_ = static_cast<char*>(memory);
    room_ = room;
    if (capacity != 0 && VirtualAlloc(memory, capacity, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
        Release();
        return false;
    }
    capacity_ = capacity;
    return true;
}

bool ScanBuffer::Lengthen(std::size_t capacity) {
    if (capacity <= capacity_) {
        return true;
    }
    if (capacity <= room_) {
        if (VirtualAlloc(data_, capacity, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
            return false;
        }
        capacity_ = capacity;
        return true;
    }
    return CopyInto(capacity);
}

void ScanBuffer::Release() noexcept {
    if (data_ != nullptr) {
        VirtualFree(data_, 0, MEM_RELEASE);
    }
    data_ = nullptr;
    capacity_ = size_ = room_ = 0;
}

namespace {

// The system's words for an error in a language: the user's (LANG_NEUTRAL,
// SUBLANG_DEFAULT), or 0 for the first the system has of the neutral, the user's, the
// system's and U.S. English. They come as UTF-16 and go on as UTF-8, less the line end and
// full stop the system ends them with; empty where there are none. The narrow texts would
// be in the ANSI code page, which the report shows as stray bytes outside English.
std::string SystemText(DWORD error, DWORD language) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (text == nullptr) {
        return {};
    }
    std::wstring_view reason(text, length);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                               reason.back() == L'.' || reason.back() == L' ')) {
        reason.remove_suffix(1);
    }
    std::string utf8 = Narrow(reason);
    LocalFree(text);
    return utf8;
}

std::string SystemText(DWORD error) {
    std::string text = SystemText(error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT));
    return text.empty() ? SystemText(error, 0) : text;
}

std::string SystemReason(DWORD error) {
    std::string reason = SystemText(error);
    // Where the system has no words at all, the run-time's, which are then its own
    // ASCII ones ("Unknown error code").
    return reason.empty() ? std::system_category().message(static_cast<int>(error)) : reason;
}

// A folder's reason. Windows refuses to open one as a file with "Access is denied", which
// names another fault; its words for an operation a folder does not support say what is
// the matter. Where the system has none for that (wine), the words of the POSIX loader.
std::string FolderReason() {
    constexpr DWORD kDirectoryNotSupported = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED
    std::string reason = SystemText(kDirectoryNotSupported);
    return reason.empty() ? "Is a directory" : reason;
}

ReadOutcome ReadSome(void* file, char* buffer, std::size_t count) {
    if (loaderSeams.readHandle != nullptr) {
        const std::ptrdiff_t read = loaderSeams.readHandle(file, buffer, count);
        if (read < 0) {
            return {0, SystemReason(GetLastError())};
        }
        return {static_cast<std::size_t>(read), std::nullopt};
    }
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(file), buffer, static_cast<DWORD>(count), &got, nullptr)) {
        return {0, SystemReason(GetLastError())};
    }
    return {got, std::nullopt};
}

// ---- Reading a path as Windows reads it -----------------------------------------------------

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

wchar_t AsciiUpper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool SameIgnoringCase(std::wstring_view text, std::wstring_view upper) {
    return text.size() == upper.size() &&
           std::equal(text.begin(), text.end(), upper.begin(),
                      [](wchar_t a, wchar_t b) { return AsciiUpper(a) == b; });
}

bool StartsIgnoringCase(std::wstring_view text, std::wstring_view upper) {
    return text.size() >= upper.size() && SameIgnoringCase(text.substr(0, upper.size()), upper);
}

// The component up to the next separator, and what follows that separator.
std::wstring_view TakeComponent(std::wstring_view& rest) {
    const auto end = std::find_if(rest.begin(), rest.end(), IsSeparator);
    const std::wstring_view component(rest.data(), static_cast<std::size_t>(end - rest.begin()));
    rest.remove_prefix(end == rest.end() ? rest.size() : component.size() + 1);
    return component;
}

// "server\share\..." after the two leading separators of a UNC path. The redirector hands
// the PIPE and MAILSLOT shares of any server, this machine's too, to the pipe and mailslot
// drivers, so those paths name no file whatever follows; with no server the path reaches
// the redirector itself. Any other share is the server's business, and a server reads CON
// there as a file's name.
bool NamesNoFileOnAShare(std::wstring_view serverAndShare) {
    const std::wstring_view server = TakeComponent(serverAndShare);
    const std::wstring_view share = TakeComponent(serverAndShare);
    return server.empty() || SameIgnoringCase(share, L"PIPE") ||
           SameIgnoringCase(share, L"MAILSLOT");
}

// What follows \\?\ (or \??\) goes to the object manager untouched, to be looked up among
// the DOS device names: only a drive's path (C:\...), a UNC path (UNC\server\share...) and a
// volume's path (Volume{guid}\...) lead into a file system. Everything else there, such as
// CON, COM1, pipe\x, GLOBALROOT\Device\..., PhysicalDrive0 and the bare drive C: (the volume
// itself, not its root folder), is a device. Past the prefix no name is translated, so
// \\?\C:\x\con.exe is a file called con.exe, the one way to reach such a file, and is read.
bool NamesAFileSystemPath(std::wstring_view rest) {
    if (rest.size() >= 3 && IsDriveLetter(rest[0]) && rest[1] == L':' && IsSeparator(rest[2])) {
        return true;
    }
    if (rest.size() >= 4 && SameIgnoringCase(rest.substr(0, 3), L"UNC") && IsSeparator(rest[3])) {
        return !NamesNoFileOnAShare(rest.substr(4));
    }
    if (StartsIgnoringCase(rest, L"VOLUME{")) {
        const std::size_t close = rest.find(L'}');
        return close != std::wstring_view::npos && close + 1 < rest.size() &&
               IsSeparator(rest[close + 1]);
    }
    return false;
}

// COM and LPT take a digit 1 to 9 or, as Windows also counts them, the Latin-1 superscript
// digits; COM0, LPT0 and COM10 are not translated and name ordinary files.
bool IsPortDigit(wchar_t c) {
    return (c >= L'1' && c <= L'9') || c == L'\u00b9' || c == L'\u00b2' || c == L'\u00b3';
}

bool IsReservedName(std::wstring_view name) {
    for (const std::wstring_view reserved :
         {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (SameIgnoringCase(name, reserved)) {
            return true;
        }
    }
    return name.size() == 4 &&
           (StartsIgnoringCase(name, L"COM") || StartsIgnoringCase(name, L"LPT")) &&
           IsPortDigit(name[3]);
}

// The last component of a Win32 path, read as the system reads it when it turns a name
// into a device: trailing dots, spaces and a colon dropped ("nul.", "CON:"), the name ending
// at its first dot or colon ("nul.txt", "NUL.tar.gz", "aux:stream"), and spaces before that
// dot dropped ("CON .exe"). Only the last component counts: C:\x\con\a.exe is a file a.exe
// in a folder called con, as Windows opens it.
bool LastComponentIsReserved(std::wstring_view path) {
    while (!path.empty() && (path.back() == L'.' || path.back() == L' ' || path.back() == L':')) {
        path.remove_suffix(1);
    }
    const auto separator = std::find_if(path.rbegin(), path.rend(), IsSeparator);
    std::wstring_view name = path.substr(static_cast<std::size_t>(path.rend() - separator));
    if (separator == path.rend() && name.size() >= 2 && IsDriveLetter(name[0]) && name[1] == L':') {
        name.remove_prefix(2);  // C:nul, relative to drive C's current folder
    }
    name = name.substr(0, name.find_first_of(L".:"));
    while (!name.empty() && name.back() == L' ') {
        name.remove_suffix(1);
    }
    return IsReservedName(name);
}

// The absolute, normalised form of path, as the system would open it; empty when it has none.
std::wstring FullPath(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return {};
    }
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) {
        return {};
    }
    full.resize(length);
    return full;
}

// \\?\ and the object manager's \??\: the system passes such a path on as it stands, with no
// name translated and no limit of MAX_PATH.
bool PassedOnAsItStands(std::wstring_view path) {
    const std::wstring_view prefix = path.substr(0, std::min<std::size_t>(path.size(), 4));
    return prefix == L"\\\\?\\" || prefix == L"\\??\\";
}

// Past MAX_PATH, CreateFileW opens only the \\?\ form, where nothing is translated, so the
// system's full path goes in it: made absolute, . and .. gone, separators backslashes. A
// shorter path opens as it always has.
std::wstring ToOpen(std::wstring_view path, std::wstring_view full) {
    if (PassedOnAsItStands(path) || full.size() < MAX_PATH) {
        return std::wstring(path);
    }
    if (full.size() >= 3 && IsDriveLetter(full[0]) && full[1] == L':' && full[2] == L'\\') {
        return L"\\\\?\\" + std::wstring(full);
    }
    if (full.size() >= 3 && full[0] == L'\\' && full[1] == L'\\' && full[2] != L'.' &&
        full[2] != L'?') {
        return L"\\\\?\\UNC\\" + std::wstring(full.substr(2));
    }
    if (PassedOnAsItStands(full)) {
        return std::wstring(full);  // //?/C:/... reads as \\?\C:\...
    }
    return std::wstring(path);
}

// What tells one version of an open file from another without reading it: its length and
// the times of its last write and last change.
struct Version {
    LARGE_INTEGER length{};
    FILE_BASIC_INFO times{};
};

std::optional<Version> VersionOf(HANDLE file) {
    Version version;
    if (!GetFileSizeEx(file, &version.length) ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &version.times, sizeof version.times)) {
        return std::nullopt;
    }
    return version;
}

// Whether the file is still what it was when it was opened, once it has been read to its
// end: the file is opened for others to write, and a file emptied and written anew while it
// is read gives part of the old bytes and part of the new, which is neither file.
bool SameVersion(const Version& a, const Version& b) {
    return a.length.QuadPart == b.length.QuadPart &&
           a.times.LastWriteTime.QuadPart == b.times.LastWriteTime.QuadPart &&
           a.times.ChangeTime.QuadPart == b.times.ChangeTime.QuadPart;
}

}  // namespace

std::optional<std::uint64_t> MemoryRoom() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) {
        return std::nullopt;
    }
    return status.ullAvailPageFile;
}

bool IsDevicePath(std::wstring_view path) {
    // \\.\ and \\?\, with either separator as the system accepts them, and the object
    // manager's own \??\, which CreateFileW passes through as it stands.
    const bool prefixed = path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
                          (path[2] == L'.' || path[2] == L'?') &&
                          (path.size() == 3 || IsSeparator(path[3]));
    if (prefixed && path[2] == L'.') {
        // The device namespace: \\.\COM1, \\.\pipe\x, \\.\PhysicalDrive0. \\.\C:\x.exe reaches
        // a file too, but the plain C:\x.exe reads the same file without the namespace that
        // exists to reach devices.
        return true;
    }
    if (prefixed || PassedOnAsItStands(path)) {
        return path.size() <= 4 || !NamesAFileSystemPath(path.substr(4));
    }
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        return NamesNoFileOnAShare(path.substr(2));
    }
    return LastComponentIsReserved(path);
}

std::wstring PathToOpen(std::wstring_view path) {
    const std::wstring text(path);
    return ToOpen(path, FullPath(text));
}

LoadResult LoadWholeFile(std::string_view path) {
    LoadResult result;
    const std::optional<std::wstring> wide = Widen(path);
    // A path whose bytes name no file is refused as a name the system would refuse, rather
    // than opened with U+FFFD in place of what it could not read: that is another file.
    // The system reads a path up to its first NUL, too: "NUL\0.exe" would open the device.
    if (!wide.has_value() || wide->find(L'\0') != std::wstring::npos) {
        result.failure = LoadFailure{LoadStep::Open, SystemReason(ERROR_INVALID_NAME)};
        return result;
    }
    const std::wstring& widePath = *wide;
    // Some drivers act on being opened (a serial port raises its lines, a console attaches),
    // so a device is refused by its name. The full path is asked too: it is the system's own
    // reading of a Win32 name, "C:\x\con\." included, and costs no opening. A path passed on
    // as it stands has no other reading.
    const std::wstring fullPath = FullPath(widePath);
    if (IsDevicePath(widePath) ||
        (!PassedOnAsItStands(widePath) && !fullPath.empty() && IsDevicePath(fullPath))) {
        result.failure = LoadFailure{LoadStep::NotRegular, {}};
        return result;
    }
    const std::wstring openPath = ToOpen(widePath, fullPath);
    // What the path names is looked at before it is opened, as the POSIX loader looks at
    // the type: a folder says it is one, and a device that its name did not give away is
    // no file. A path that cannot be looked at is opened all the same, for the system's
    // reason.
    const DWORD attributes = GetFileAttributesW(openPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            result.failure = LoadFailure{LoadStep::NotRegular, FolderReason()};
            return result;
        }
        if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
            result.failure = LoadFailure{LoadStep::NotRegular, {}};
            return result;
        }
    }
    if (loaderSeams.beforeOpen != nullptr) {
        const std::string pathText(path);
        loaderSeams.beforeOpen(pathText.c_str());
    }
    // Nothing is ever created: OPEN_EXISTING. Should the path name a pipe after all (a
    // server's pipe reached by another name, or a path swapped since it was looked at), the
    // pipe's server may not act as this user: SECURITY_IDENTIFICATION lets it only learn who
    // opened it.
    HANDLE file = CreateFileW(
        openPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        result.failure = LoadFailure{LoadStep::Open, SystemReason(GetLastError())};
        return result;
    }
    // What was opened may still be no file on a disk, whatever its name said.
    std::optional<Version> opened;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        result.failure = LoadFailure{LoadStep::NotRegular, {}};
    } else if (opened = VersionOf(file); !opened) {
        result.failure = LoadFailure{LoadStep::Open, SystemReason(GetLastError())};
    } else {
        result.failure = ReadToEnd(
            result.content, static_cast<std::size_t>(opened->length.QuadPart), ReadSome, file);
    }
    if (!result.failure) {
        const std::optional<Version> now = VersionOf(file);
        if (!now) {
            result.failure = LoadFailure{LoadStep::Read, SystemReason(GetLastError())};
        } else if (!SameVersion(*opened, *now)) {
            result.failure = LoadFailure{LoadStep::Read, std::string(kChangedWhileReading)};
        }
    }
    CloseHandle(file);
    return result;
}

}  // namespace tarnovel::detail
