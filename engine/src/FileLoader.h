// Whole-file loading for a scan: the file is opened read-only, read completely into one
// buffer and closed before anything else looks at it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnovel::detail {

// One block of page-aligned memory holding a file's bytes. It is taken straight from the
// system so that no pass fills it with zeros before the read overwrites it.
class ScanBuffer {
  public:
    ScanBuffer() = default;
    ScanBuffer(const ScanBuffer&) = delete;
    ScanBuffer& operator=(const ScanBuffer&) = delete;
    ScanBuffer(ScanBuffer&& other) noexcept;
    ScanBuffer& operator=(ScanBuffer&& other) noexcept;
    ~ScanBuffer();

    // Reserves room for capacity bytes; false when the memory cannot be had.
    [[nodiscard]] bool Allocate(std::size_t capacity);
    [[nodiscard]] char* Data() noexcept { return data_; }
    [[nodiscard]] std::size_t Capacity() const noexcept { return capacity_; }
    void SetSize(std::size_t size) noexcept { size_ = size; }
    [[nodiscard]] std::string_view View() const noexcept { return {data_, size_}; }

  private:
    void Release() noexcept;

    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

struct LoadResult {
    ScanBuffer content;
    std::string failure;  // empty when the whole file was read
};

// Stand-ins for two system services, so that tests can make a file fail in the ways no
// real file can be made to on demand: memory that cannot be had, and a file that changes
// or fails while it is read. Only tests set them; while they stay null, as they do in the
// program, the loader calls the system directly and pays one test of a pointer.
struct LoaderSeams {
    // Asked before the memory for the content is taken: false refuses it, as the system
    // does when it has none.
    bool (*allocate)(std::size_t capacity) = nullptr;
    // Called in place of each read of the file on POSIX systems, with read's arguments and
    // result.
    std::ptrdiff_t (*read)(int fd, void* buffer, std::size_t count) = nullptr;
};
extern LoaderSeams loaderSeams;

// Reads the file at path (UTF-8). A path that names no regular file, or that cannot be
// opened or read, gives a failure message in the report's Title Case style that ends with
// the system's reason.
LoadResult LoadWholeFile(std::string_view path);

}  // namespace tarnovel::detail
