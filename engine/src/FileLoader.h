// Whole-file loading for a scan: the file is opened read-only, read completely into one
// buffer and closed before anything else looks at it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::detail {

// One block of memory holding a file's bytes, never filled with zeros before the read
// overwrites it: a small one from the heap, a large one page-aligned straight from the
// system, where huge pages can back it.
class ScanBuffer {
  public:
    ScanBuffer() = default;
    ScanBuffer(const ScanBuffer&) = delete;
    ScanBuffer& operator=(const ScanBuffer&) = delete;
    ScanBuffer(ScanBuffer&& other) noexcept;
    ScanBuffer& operator=(ScanBuffer&& other) noexcept;
    ~ScanBuffer();

    // Makes room for capacity bytes; false when the memory cannot be had. Where the
    // system keeps address space aside only when asked to (Windows), as much as room bytes
    // is set aside too, so that Lengthen can grow the buffer there.
    [[nodiscard]] bool Allocate(std::size_t capacity, std::size_t room = 0);
    // Makes room for capacity bytes in all, keeping the bytes there: in place, or by moving
    // the pages rather than copying them, for a buffer of a mapping of its own; a heap
    // block, below 2 MiB, is copied. false when the memory cannot be had, and the buffer
    // stays as it was.
    [[nodiscard]] bool Lengthen(std::size_t capacity);
    [[nodiscard]] char* Data() noexcept { return data_; }
    [[nodiscard]] std::size_t Capacity() const noexcept { return capacity_; }
    void SetSize(std::size_t size) noexcept { size_ = size; }
    [[nodiscard]] std::string_view View() const noexcept { return {data_, size_}; }

  private:
    void Release() noexcept;
    // Lengthen's way where the system cannot grow the block where it is: a new block of
    // capacity bytes, the bytes copied into it.
    [[nodiscard]] bool CopyInto(std::size_t capacity);

    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    bool heap_ = false;     // from the heap rather than mapped on its own
    std::size_t room_ = 0;  // the address space set aside, where it is (Windows)
};

// Where loading a file stopped. The loader only says what failed and, where the system
// gave one, its reason; the scan driver words the report's sentence.
enum class LoadStep {
    Open,        // the path names nothing that opens (reason: the system's)
    NotRegular,  // a directory's reason is the system's; a device, pipe or socket has none
    Changed,     // the path named another file by the time it was opened
    Memory,      // no memory for the content
    Read,        // a read failed (reason: the system's), or the file changed or kept growing
                 // while it was read (reason: kChangedWhileReading)
};

// The reason given for a path holding a zero byte, on every system: no system call can be
// handed such a path whole, and each would read it only up to that byte, another file. The
// words are those Windows gives for the path it refuses.
inline constexpr std::string_view kZeroByteInPath =
    "The filename, directory name, or volume label syntax is incorrect";

// The reason given for a file that another process wrote to while it was read, or that grew
// by more than kGrowthAllowance meanwhile: what was read is then no one version of the file.
inline constexpr std::string_view kChangedWhileReading = "File Changed While Reading";

// How far a file may grow past the length the system stated when it was opened and still
// be read whole: files stating 0 or less than they hold (procfs files) are read to their
// end, but a file that a writer keeps lengthening would otherwise be read until memory ran
// out.
inline constexpr std::size_t kGrowthAllowance = std::size_t{64} << 20;

struct LoadFailure {
    LoadStep step = LoadStep::Open;
    // The system's words, or one of the loader's own above where no system call names the
    // fault; empty where there are none.
    std::string reason;
    friend bool operator==(const LoadFailure&, const LoadFailure&) = default;
};

struct LoadResult {
    ScanBuffer content;
    std::optional<LoadFailure> failure;  // none when the whole file was read
};

// Stand-ins for system services, so that tests can make a file fail in the ways no real
// file can be made to on demand: memory that cannot be had, a file that changes or fails
// while it is read, and a path whose file is swapped between its type being learnt and its
// opening. Only tests set them; while they stay null, as they do in the program, the
// loader calls the system directly and pays one test of a pointer.
struct LoaderSeams {
    // Asked before the memory for the content is taken: false refuses it, as the system
    // does when it has none.
    bool (*allocate)(std::size_t capacity) = nullptr;
    // Called in place of each read of the file on POSIX systems, with read's arguments and
    // result.
    std::ptrdiff_t (*read)(int fd, void* buffer, std::size_t count) = nullptr;
    // The same on Windows, in place of each ReadFile, with the file's handle: the bytes read,
    // or -1 for a failure, whose reason GetLastError then gives.
    std::ptrdiff_t (*readHandle)(void* file, void* buffer, std::size_t count) = nullptr;
    // Called in place of the clock that times each piece read into huge pages on Linux: the
    // reading thread's processor time, in seconds.
    double (*readingSeconds)() = nullptr;
    // Called with the path after its type is known and before it is opened.
    void (*beforeOpen)(const char* path) = nullptr;
    // A folder read in place of / for what the system says about its memory
    // (proc/meminfo, proc/self/cgroup, sys/fs/cgroup/...), on Linux.
    const char* systemRoot = nullptr;
};
extern LoaderSeams loaderSeams;

// Reads the file at path (UTF-8) to its end. Only a regular file is opened: a device, a
// pipe or a socket is refused before anything opens it, since some drivers act on being
// opened.
LoadResult LoadWholeFile(std::string_view path);

#ifdef _WIN32
// ---- The Windows loader's decisions about a path, taken before anything is opened -------

// Whether the path, read as Windows reads it, names a device, a pipe or a mailslot rather
// than a file: the device namespaces (\\.\, and \\?\ or \??\ other than a drive, UNC or
// volume path), a server's pipe or mailslot share, and a last component that Windows turns
// into a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, with any extension).
// Decided from the text alone, so the loader can refuse such a path without opening it.
[[nodiscard]] bool IsDevicePath(std::wstring_view path);

// The path CreateFileW is handed for path: one that is MAX_PATH long or longer is made
// absolute and put in the \\?\ form (\\?\C:\..., \\?\UNC\server\share\...), which the
// system opens at any length; shorter paths and paths already in that form stay as they are.
[[nodiscard]] std::wstring PathToOpen(std::wstring_view path);
#endif

// ---- Shared by the platforms' loaders ------------------------------------------------------

// The bytes of memory the process may still take as far as the system says, or none where
// it says nothing: on Linux the memory available with the free swap, and the room left
// under each memory limit of the process's control groups; on Windows what the process may
// still commit before the system's commit limit.
[[nodiscard]] std::optional<std::uint64_t> MemoryRoom();

// The memory for the content, unless a test refuses it: capacity bytes now, and room to
// lengthen it to room bytes.
[[nodiscard]] bool AllocateContent(ScanBuffer& content, std::size_t capacity, std::size_t room);
[[nodiscard]] bool LengthenContent(ScanBuffer& content, std::size_t capacity);

// One read of a platform: at most count bytes into buffer; the bytes read, 0 at the end of
// the file, or a failure with the system's reason.
struct ReadOutcome {
    std::size_t got = 0;
    std::optional<std::string> failure;
};

// Reads an open file to its end. statedLength, what the system says the file holds, is
// where the first read aims: a file may hold more (procfs files state 0) or less (it shrank),
// so reading goes on until a read returns nothing. A file that turns out longer is read on
// into the same buffer, lengthened in place: memory holds the bytes actually there, never a
// second copy of them. A file that holds more than statedLength + kGrowthAllowance bytes fails
// with kChangedWhileReading, and no more than that is ever read or held.
using ReadFunction = ReadOutcome (*)(void* file, char* buffer, std::size_t count);
[[nodiscard]] std::optional<LoadFailure> ReadToEnd(ScanBuffer& content, std::size_t statedLength,
                                                   ReadFunction read, void* file);

}  // namespace tarnovel::detail
