// What the benchmark and the headless driver share: a report view that keeps nothing, and
// the minimal loaders a scan is measured against.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tarnovel/mReport.h"

namespace tarnovel::bench {

// Takes every call and keeps only the last status line, so a scan costs no drawing.
class NullView final : public mReport::ReportView {
  public:
    void ClearRows() override {}
    void SetStatus(std::string_view text) override { status.assign(text); }
    void InsertRowAtTop(std::string_view, int) override {}
    void AddSubItem(int, std::string_view, std::string_view,
                    std::optional<std::string_view>) override {}
    void SetSubItemBold(int) override {}
    void SetSubItemForeColor(int, mReport::Colour) override {}
    void SetSubItemToolTip(int, std::string_view) override {}

    std::string status;
};

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Reads the whole file into buffer; the number of bytes read.
inline std::size_t ReadAll(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, buffer + done, std::min(size - done, std::size_t{1} << 30));
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// The least a program can do to hold a file: allocate a buffer of its size, read() into
// it, free it. With huge set, the buffer is page-aligned anonymous memory on transparent
// huge pages; otherwise a plain malloc block. Returns a byte of the content (0 to 255, so
// that the read cannot be left out), or -1 when the file does not open.
inline int MinimalLoad(const char* path, bool huge) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    fstat(fd, &info);
    const auto size = static_cast<std::size_t>(info.st_size);
    int sample = 0;
    if (huge) {
        const std::size_t mapped = (size + kHugePage - 1) / kHugePage * kHugePage + kHugePage;
        void* memory =
            mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory != MAP_FAILED) {
            auto* start = reinterpret_cast<char*>(
                (reinterpret_cast<std::uintptr_t>(memory) + kHugePage - 1) / kHugePage * kHugePage);
            madvise(start, size, MADV_HUGEPAGE);
            const std::size_t got = ReadAll(fd, start, size);
            sample = got > 0 ? static_cast<unsigned char>(start[got / 2]) : 0;
            munmap(memory, mapped);
        }
    } else {
        auto* buffer = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
        if (buffer != nullptr) {
            const std::size_t got = ReadAll(fd, buffer, size);
            sample = got > 0 ? static_cast<unsigned char>(buffer[got / 2]) : 0;
            std::free(buffer);
        }
    }
    close(fd);
    return sample;
}

// What a timed process is given to follow in bench/compare: takes as much memory as a
// file of size bytes fills, as the huge-page loader does, writes every page of it and
// frees it. Every command then finds the kernel's free memory as the one before it left it.
// Returns false when the memory cannot be had.
inline bool TouchAndFree(std::size_t size, bool hugePages = true) {
    const std::size_t mapped = (size + kHugePage - 1) / kHugePage * kHugePage + kHugePage;
    void* memory =
        mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return false;
    }
    auto* start = reinterpret_cast<char*>(
        (reinterpret_cast<std::uintptr_t>(memory) + kHugePage - 1) / kHugePage * kHugePage);
    madvise(start, size, hugePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    constexpr std::size_t kPage = 4096;
    for (std::size_t at = 0; at < size; at += kPage) {
        static_cast<volatile char*>(start)[at] = 1;
    }
    munmap(memory, mapped);
    return true;
}

}  // namespace tarnovel::bench
