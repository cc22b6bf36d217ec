#include "FileLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarnovel::detail {

namespace {

constexpr std::string_view kFailurePrefix = "Unable To Read File: ";

std::string Failure(std::string_view reason) {
    std::string message(kFailurePrefix);
    message.append(reason);
    return message;
}

// One read or ReadFile call hands back at most about 2 GiB, so a large file takes several.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

// The memory for the content, unless a test refuses it.
bool AllocateContent(ScanBuffer& content, std::size_t capacity) {
    if (loaderSeams.allocate != nullptr && !loaderSeams.allocate(capacity)) {
        return false;
    }
    return content.Allocate(capacity);
}

}  // namespace

LoaderSeams loaderSeams;

ScanBuffer::ScanBuffer(ScanBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      size_(std::exchange(other.size_, 0)) {}

ScanBuffer& ScanBuffer::operator=(ScanBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

ScanBuffer::~ScanBuffer() {
    Release();
}

#ifdef _WIN32

bool ScanBuffer::Allocate(std::size_t capacity) {
    Release();
    if (capacity == 0) {
        return true;
    }
    void* memory = VirtualAlloc(nullptr, capacity, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (memory == nullptr) {
        return false;
    }
    data_ = static_cast<char*>(memory);
    capacity_ = capacity;
    return true;
}

void ScanBuffer::Release() noexcept {
    if (data_ != nullptr) {
        VirtualFree(data_, 0, MEM_RELEASE);
    }
    data_ = nullptr;
    capacity_ = size_ = 0;
}

namespace {

std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

std::string SystemReason(DWORD error) {
    std::string reason = std::system_category().message(static_cast<int>(error));
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == '.' || reason.back() == ' ')) {
        reason.pop_back();
    }
    return reason;
}

}  // namespace

LoadResult LoadWholeFile(std::string_view path) {
    LoadResult result;
    const std::wstring widePath = Widen(path);
    HANDLE file = CreateFileW(widePath.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        result.failure = Failure(SystemReason(GetLastError()));
        return result;
    }
    LARGE_INTEGER length{};
    if (GetFileType(file) != FILE_TYPE_DISK) {
        result.failure = Failure("Not A Regular File");
    } else if (!GetFileSizeEx(file, &length)) {
        result.failure = Failure(SystemReason(GetLastError()));
    } else if (!AllocateContent(result.content, static_cast<std::size_t>(length.QuadPart))) {
        result.failure = Failure("Not Enough Memory");
    } else {
        std::size_t done = 0;
        const std::size_t wanted = result.content.Capacity();
        while (done < wanted) {
            const std::size_t chunk = std::min(wanted - done, kMaxChunk);
            DWORD got = 0;
            if (!ReadFile(file, result.content.Data() + done, static_cast<DWORD>(chunk), &got,
                          nullptr)) {
                result.failure = Failure(SystemReason(GetLastError()));
                break;
            }
            if (got == 0) {
                break;  // the file shrank since its length was taken
            }
            done += got;
        }
        result.content.SetSize(done);
    }
    CloseHandle(file);
    return result;
}

#else

bool ScanBuffer::Allocate(std::size_t capacity) {
    Release();
    if (capacity == 0) {
        return true;
    }
    // A buffer of a huge page or more starts on a huge-page boundary, so that all of it
    // can be backed by huge pages: the mapping is made one huge page larger and trimmed.
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    const std::size_t slack = capacity >= kHugePage ? kHugePage : 0;
    void* mapped =
        mmap(nullptr, capacity + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return false;
    }
    void* memory = mapped;
    if (slack != 0) {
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
        memory = start + lead;
    }
#ifdef MADV_HUGEPAGE
    // Large files fault in far fewer pages on huge pages; where the system declines, the
    // buffer works all the same.
    madvise(memory, capacity, MADV_HUGEPAGE);
#endif
    data_ = static_cast<char*>(memory);
    capacity_ = capacity;
    return true;
}

void ScanBuffer::Release() noexcept {
    if (data_ != nullptr) {
        munmap(data_, capacity_);
    }
    data_ = nullptr;
    capacity_ = size_ = 0;
}

namespace {

std::string SystemReason(int error) {
    return std::generic_category().message(error);
}

ssize_t ReadSome(int fd, char* buffer, std::size_t count) {
    if (loaderSeams.read != nullptr) {
        return loaderSeams.read(fd, buffer, count);
    }
    return read(fd, buffer, count);
}

}  // namespace

LoadResult LoadWholeFile(std::string_view path) {
    LoadResult result;
    const std::string pathText(path);
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open; a regular file
    // ignores it. Nothing is ever created: there is no O_CREAT.
    const int fd = open(pathText.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        result.failure = Failure(SystemReason(errno));
        return result;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        result.failure = Failure(SystemReason(errno));
    } else if (S_ISDIR(info.st_mode)) {
        result.failure = Failure(SystemReason(EISDIR));
    } else if (!S_ISREG(info.st_mode)) {
        result.failure = Failure("Not A Regular File");
    } else if (!AllocateContent(result.content, static_cast<std::size_t>(info.st_size))) {
        result.failure = Failure("Not Enough Memory");
    } else {
        std::size_t done = 0;
        const std::size_t wanted = result.content.Capacity();
        while (done < wanted) {
            const std::size_t chunk = std::min(wanted - done, kMaxChunk);
            const ssize_t got = ReadSome(fd, result.content.Data() + done, chunk);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                result.failure = Failure(SystemReason(errno));
                break;
            }
            if (got == 0) {
                break;  // the file shrank since its length was taken
            }
            done += static_cast<std::size_t>(got);
        }
        result.content.SetSize(done);
    }
    close(fd);
    return result;
}

#endif

}  // namespace tarnovel::detail
