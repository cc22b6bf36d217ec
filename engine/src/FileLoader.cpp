// What the platforms' loaders share: the buffer's moves and the loop that reads a file to
// its end.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "FileLoader.h"

namespace tarnovel::detail {

LoaderSeams loaderSeams;

ScanBuffer::ScanBuffer(ScanBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      size_(std::exchange(other.size_, 0)),
      heap_(std::exchange(other.heap_, false)),
      room_(std::exchange(other.room_, 0)) {}

ScanBuffer& ScanBuffer::operator=(ScanBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
        size_ = std::exchange(other.size_, 0);
        heap_ = std::exchange(other.heap_, false);
        room_ = std::exchange(other.room_, 0);
    }
    return *this;
}

ScanBuffer::~ScanBuffer() {
    Release();
}

bool ScanBuffer::CopyInto(std::size_t capacity) {
    ScanBuffer larger;
    if (!larger.Allocate(capacity)) {
        return false;
    }
    if (data_ != nullptr && capacity_ != 0) {
        std::memcpy(larger.data_, data_, capacity_);
    }
    larger.size_ = size_;
    *this = std::move(larger);
    return true;
}

bool AllocateContent(ScanBuffer& content, std::size_t capacity, std::size_t room) {
    if (loaderSeams.allocate != nullptr && !loaderSeams.allocate(capacity)) {
        return false;
    }
    return content.Allocate(capacity, room);
}

bool LengthenContent(ScanBuffer& content, std::size_t capacity) {
    if (loaderSeams.allocate != nullptr && !loaderSeams.allocate(capacity)) {
        return false;
    }
    return content.Lengthen(capacity);
}

namespace {

// One read or ReadFile call hands back at most about 2 GiB, so a large file takes several.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

// Once the stated length is read, what more the file holds is asked for in pieces of this
// size, so a file that is exactly its stated length costs one small read more.
constexpr std::size_t kProbeSize = std::size_t{64} << 10;

}  // namespace

std::optional<LoadFailure> ReadToEnd(ScanBuffer& content, std::size_t statedLength,
                                     ReadFunction read, void* file) {
    const std::size_t limit = statedLength + std::min(kGrowthAllowance, SIZE_MAX - statedLength);
    // A length that cannot fit is refused before it is read: the memory a mapping is given
    // is only taken as the bytes fill it, and running out part-way through brings the
    // system's out-of-memory killer, not a failure that the program can name.
    if (const std::optional<std::uint64_t> room = MemoryRoom(); room && statedLength > *room) {
        return LoadFailure{LoadStep::Memory, {}};
    }
    if (!AllocateContent(content, statedLength, limit)) {
        return LoadFailure{LoadStep::Memory, {}};
    }
    std::size_t done = 0;
    std::array<char, kProbeSize> probe{};
    for (;;) {
        const bool full = done == content.Capacity();
        char* const target = full ? probe.data() : content.Data() + done;
        const std::size_t room =
            full ? probe.size() : std::min(content.Capacity() - done, kMaxChunk);
        ReadOutcome outcome = read(file, target, room);
        if (outcome.failure) {
            content.SetSize(done);
            return LoadFailure{LoadStep::Read, std::move(*outcome.failure)};
        }
        if (outcome.got == 0) {
            break;  // the end: a file that shrank ends early, one that grew as far as it grew
        }
        if (full) {
            if (outcome.got > limit - done) {
                content.SetSize(done);
                return LoadFailure{LoadStep::Read, std::string(kChangedWhileReading)};
            }
            // Straight to the limit: the pages past the bytes read cost nothing until
            // bytes fill them, so one step is as cheap as many.
            if (!LengthenContent(content, limit)) {
                content.SetSize(done);
                return LoadFailure{LoadStep::Memory, {}};
            }
            std::memcpy(content.Data() + done, probe.data(), outcome.got);
        }
        done += outcome.got;
    }
    content.SetSize(done);
    return std::nullopt;
}

}  // namespace tarnovel::detail
