// Loading on POSIX systems.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "FileLoader.h"

namespace tarnovel::detail {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Below this size the content goes in a plain heap block; from it, in a mapping of its own
// that huge pages can back. A buffer smaller than one huge page cannot be backed by one, so
// a mapping of its own only costs page faults at every scan, where a heap block comes back
// from the allocator already faulted in for the next scan of a like size. Measured (the
// figures are in bench/RESULTS.md): alike within the noise below one huge page, the
// mapping quicker from one on, twice as quick at 16 MiB.
constexpr std::size_t kMappedFrom = kHugePage;

// A mapped buffer is read a piece at a time, each piece timed. Huge pages make a large
// read several times quicker, but each must come as a whole free 2 MiB block: where memory
// is in pieces the faulting process compacts it first, and on a virtual machine that hands
// free blocks back to its host (free page reporting) each block is faulted in again there.
// Either can make a piece far slower than small pages would read it; from the first such
// piece the rest of the buffer is given small pages. A piece is timed by the processor time
// of the thread reading it, which the compaction and the faults are charged to, so that
// waiting for a core on a busy machine, or for a disk, is never taken for such a wait. Measured
// (bench/RESULTS.md): the calm 1 GiB scan is unchanged, and the slowest after memory pressure went
// from 2.1 s to 0.6 s, about a small-page read: huge pages that stall cost several times what small
// ones do.
constexpr std::size_t kTimedPiece = std::size_t{32} << 20;
// What a read into small pages reaches here (a 1 GiB file in 0.53-0.58 s): a piece read
// more slowly than this into huge pages has waited for them.
constexpr double kSmallPageBytesPerSecond = 2e9;

}  // namespace

// Linux grows or moves a mapping in place (mremap), so no address space is set aside.
bool ScanBuffer::Allocate(std::size_t capacity, std::size_t /*room*/) {
    Release();
    if (capacity == 0) {
        return true;
    }
    if (capacity < kMappedFrom) {
        data_ = static_cast<char*>(std::malloc(capacity));
        if (data_ == nullptr) {
            return false;
        }
        heap_ = true;
        capacity_ = capacity;
        return true;
    }
    // The buffer starts on a huge-page boundary, so that all of it can be backed by huge
    // pages: the mapping is made one huge page larger and trimmed.
    const std::size_t slack = kHugePage;
    void* mapped =
        mmap(nullptr, capacity + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return false;
    }
    // Pointer arithmetic on the mapping itself, so no integer is turned back into a
    // pointer: the lead-in up to the boundary and the rest past the buffer go back.
    char* const start = static_cast<char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(mapped);
    const std::size_t lead = ((address + kHugePage - 1) & ~(kHugePage - 1)) - address;
    if (lead != 0) {
        munmap(start, lead);
    }
    // munmap takes whole pages: the part past the buffer goes back from the first page
    // boundary after it, and Release frees the buffer's own last, partial page.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t end = (lead + capacity + page - 1) / page * page;
    if (end < capacity + slack) {
        munmap(start + end, capacity + slack - end);
    }
    void* memory = start + lead;
#ifdef MADV_HUGEPAGE
    // Large files fault in far fewer pages on huge pages; where the system declines, the
    // buffer works all the same.
    madvise(memory, capacity, MADV_HUGEPAGE);
#endif
    data_ = static_cast<char*>(memory);
    capacity_ = capacity;
    return true;
}

bool ScanBuffer::Lengthen(std::size_t capacity) {
    if (capacity <= capacity_) {
        return true;
    }
    if (data_ != nullptr && !heap_) {
        // The pages move with their contents, none of which is copied; the mapping keeps
        // its advice for huge pages.
        void* moved = mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) {
            return false;
        }
        data_ = static_cast<char*>(moved);
        capacity_ = capacity;
        return true;
    }
    return CopyInto(capacity);
}

void ScanBuffer::Release() noexcept {
    if (heap_) {
        std::free(data_);
    } else if (data_ != nullptr) {
        munmap(data_, capacity_);
    }
    heap_ = false;
    data_ = nullptr;
    capacity_ = size_ = room_ = 0;
}

namespace {

std::string SystemReason(int error) {
    return std::generic_category().message(error);
}

// The file being read, and the buffer it goes into.
struct OpenFile {
    int fd = -1;
    ScanBuffer* content = nullptr;
    bool smallPages = false;  // a piece stalled: the rest of the buffer has small pages
};

// Whether buffer lies in a buffer mapped on its own, where the advice on huge pages holds
// (it may also be the loader's probe, past the end of the content).
bool InMapping(ScanBuffer& content, const char* buffer) {
    const auto at = reinterpret_cast<std::uintptr_t>(buffer);
    const auto start = reinterpret_cast<std::uintptr_t>(content.Data());
    return content.Capacity() >= kMappedFrom && at >= start && at < start + content.Capacity();
}

// The processor time this thread has had, its time in the kernel included.
double ThreadSeconds() {
    if (loaderSeams.readingSeconds != nullptr) {
        return loaderSeams.readingSeconds();
    }
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

ReadOutcome ReadSome(void* file, char* buffer, std::size_t count) {
    OpenFile& open = *static_cast<OpenFile*>(file);
    const bool timed = !open.smallPages && InMapping(*open.content, buffer);
    if (timed) {
        count = std::min(count, kTimedPiece);
    }
    for (;;) {
        const double start = ThreadSeconds();
        const ssize_t got = loaderSeams.read != nullptr ? loaderSeams.read(open.fd, buffer, count)
                                                        : read(open.fd, buffer, count);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return {0, SystemReason(errno)};
        }
        const double took = ThreadSeconds() - start;
        if (timed && took > static_cast<double>(got) / kSmallPageBytesPerSecond) {
            // The advice goes on the whole buffer, which so stays one mapping that mremap
            // can grow; the huge pages already read into stay as they are.
#ifdef MADV_NOHUGEPAGE
            madvise(open.content->Data(), open.content->Capacity(), MADV_NOHUGEPAGE);
#endif
            open.smallPages = true;
        }
        return {static_cast<std::size_t>(got), std::nullopt};
    }
}

// The type of what the path names, learnt without opening it: a device's driver may act on
// an open (a watchdog starts its timer, a serial port raises its lines).
std::optional<LoadFailure> RefuseAllButRegular(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) {
        return LoadFailure{LoadStep::NotRegular, SystemReason(EISDIR)};
    }
    if (!S_ISREG(info.st_mode)) {
        return LoadFailure{LoadStep::NotRegular, {}};
    }
    return std::nullopt;
}

// What the path names now, looked at without opening it, or the failure that ends the load.
std::optional<LoadFailure> LookAt(const std::string& path, struct stat& info) {
    if (stat(path.c_str(), &info) != 0) {
        return LoadFailure{LoadStep::Open, SystemReason(errno)};
    }
    return RefuseAllButRegular(info);
}

// What the open file is, checked against what was looked at: the path may name another
// file by now. The type is checked again, not only the identity, since a freed inode number
// may be given straight out anew.
std::optional<LoadFailure> CheckOpened(int fd, const struct stat& named, struct stat& opened) {
    if (fstat(fd, &opened) != 0) {
        return LoadFailure{LoadStep::Open, SystemReason(errno)};
    }
    if (auto refused = RefuseAllButRegular(opened)) {
        return refused;
    }
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        return LoadFailure{LoadStep::Changed, {}};
    }
    return std::nullopt;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the file is still what it was when it was opened, once it has been read to its
// end. A read runs at the writer's pace: a file emptied and written anew under it gives
// part of the old bytes and part of the new, which is neither file, and the read itself
// ends at the first empty read with no sign of it. The length and the times of the last
// write and the last change tell, where a write lands after the open; the change time
// moves too when the write time is set back by hand. Files of procfs and sysfs state a
// length unrelated to what they hold, but they neither lengthen nor take new times while
// they are read, so they are read whole as ever.
std::optional<LoadFailure> CheckUnchanged(int fd, const struct stat& opened) {
    struct stat now {};
    if (fstat(fd, &now) != 0) {
        return LoadFailure{LoadStep::Read, SystemReason(errno)};
    }
    if (now.st_size != opened.st_size || !SameTime(now.st_mtim, opened.st_mtim) ||
        !SameTime(now.st_ctim, opened.st_ctim)) {
        return LoadFailure{LoadStep::Read, std::string(kChangedWhileReading)};
    }
    return std::nullopt;
}

// ---- What the system says about its memory ---------------------------------------------

std::string SystemFile(const std::string& path) {
    const char* root = loaderSeams.systemRoot != nullptr ? loaderSeams.systemRoot : "";
    const std::string full = root + path;
    const int fd = open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string text;
    char block[4096];
    for (ssize_t got = 0; (got = read(fd, block, sizeof block)) > 0;) {
        text.append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
}

// The number at the start of text, or none where it starts with none ("max").
std::optional<std::uint64_t> Number(std::string_view text) {
    std::uint64_t value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
        ++digits;
    }
    return digits == 0 || digits > 19 ? std::nullopt : std::optional(value);
}

// The number after "key" and spaces at the start of a line of text ("MemAvailable:", "file").
std::optional<std::uint64_t> Field(std::string_view text, std::string_view key) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            (line[key.size()] == ' ' || line[key.size()] == '\t')) {
            line.remove_prefix(key.size());
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
                line.remove_prefix(1);
            }
            return Number(line);
        }
        at = end + 1;
    }
    return std::nullopt;
}

void Lower(std::optional<std::uint64_t>& room, std::uint64_t bound) {
    room = room ? std::min(*room, bound) : bound;
}

// Where a control group's limit does not bind: version 1 writes "no limit" as the largest
// multiple of the page size, version 2 as "max".
constexpr std::uint64_t kNoLimit = std::uint64_t{1} << 62;

// The room under the limits of a group and of each group above it: the limit, less what
// the group holds, plus the page cache it holds, which the system gives back under the
// limit before it kills anything.
void LowerByGroups(std::optional<std::uint64_t>& room, const std::string& tree, std::string path,
                   bool v1) {
    const char* const limitFile = v1 ? "/memory.limit_in_bytes" : "/memory.max";
    const char* const usageFile = v1 ? "/memory.usage_in_bytes" : "/memory.current";
    for (;;) {
        const std::string dir = tree + path;
        const std::optional<std::uint64_t> limit = Number(SystemFile(dir + limitFile));
        if (limit && *limit < kNoLimit) {
            const std::uint64_t used = Number(SystemFile(dir + usageFile)).value_or(0);
            const std::string stat = SystemFile(dir + "/memory.stat");
            std::optional<std::uint64_t> cache =
                v1 ? Field(stat, "total_cache") : Field(stat, "file");
            if (v1 && !cache) {
                cache = Field(stat, "cache");
            }
            const std::uint64_t held = used - std::min(used, cache.value_or(0));
            Lower(room, *limit - std::min(*limit, held));
        }
        if (path.empty() || path == "/") {
            return;
        }
        path.erase(path.rfind('/'));
    }
}

}  // namespace

std::optional<std::uint64_t> MemoryRoom() {
    std::optional<std::uint64_t> room;
    const std::string meminfo = SystemFile("/proc/meminfo");
    if (const auto available = Field(meminfo, "MemAvailable:")) {
        const std::uint64_t swap = Field(meminfo, "SwapFree:").value_or(0);
        room = (*available + swap) * 1024;
    }
    // Each line of /proc/self/cgroup is "id:controllers:path"; version 2's has id 0 and no
    // controllers, version 1's memory controller has "memory" among its controllers.
    const std::string groups = SystemFile("/proc/self/cgroup");
    for (std::size_t at = 0; at < groups.size();) {
        const std::size_t end = std::min(groups.find('\n', at), groups.size());
        const std::string_view line(groups.data() + at, end - at);
        at = end + 1;
        const std::size_t first = line.find(':');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) {
            continue;
        }
        const std::string_view id = line.substr(0, first);
        const std::string controllers(line.substr(first + 1, second - first - 1));
        const std::string path(line.substr(second + 1));
        if (id == "0" && controllers.empty()) {
            LowerByGroups(room, "/sys/fs/cgroup", path, false);
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            LowerByGroups(room, "/sys/fs/cgroup/memory", path, true);
        }
    }
    return room;
}

LoadResult LoadWholeFile(std::string_view path) {
    LoadResult result;
    if (path.find('\0') != std::string_view::npos) {
        // The system reads a path up to its first zero byte: "a.exe\0/../x" would open a.exe.
        result.failure = LoadFailure{LoadStep::Open, std::string(kZeroByteInPath)};
        return result;
    }
    const std::string pathText(path);
    struct stat named {};
    result.failure = LookAt(pathText, named);
    if (result.failure) {
        return result;
    }
    if (loaderSeams.beforeOpen != nullptr) {
        loaderSeams.beforeOpen(pathText.c_str());
    }
    // O_NONBLOCK keeps a FIFO swapped in since the look from blocking the open; a regular
    // file ignores it. Nothing is ever created: there is no O_CREAT.
    int fd = open(pathText.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        result.failure = LoadFailure{LoadStep::Open, SystemReason(errno)};
        return result;
    }
    struct stat opened {};
    result.failure = CheckOpened(fd, named, opened);
    if (!result.failure) {
        OpenFile file{fd, &result.content};
        result.failure =
            ReadToEnd(result.content, static_cast<std::size_t>(opened.st_size), ReadSome, &file);
    }
    if (!result.failure) {
        result.failure = CheckUnchanged(fd, opened);
    }
    close(fd);
    return result;
}

}  // namespace tarnovel::detail
