// A whole scan of an in-memory file through the recording view. The trace must be the
// report that the reference's answers and names give, call for call, so whatever path the
// scan driver takes to its answers is held to the step-by-step rules.
#include <sys/mman.h>
#include <unistd.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Differential.h"
#include "ExpectedReport.h"
#include "RecordingView.h"
#include "Reference.h"
#include "tarnovel/mFileScan.h"
#include "tarnovel/mReport.h"

namespace {

namespace reference = tarnovel::reference;

// A name is shown when it has 1 to 31 bytes; the view receives it as UTF-8.
std::string Shown(const std::string& name) {
    return name.empty() || name.size() > 31 ? std::string{} : mFileScan::Windows1252ToUtf8(name);
}

// An anonymous file in memory, reached by a path like any file on disk.
class MemoryFile {
  public:
    explicit MemoryFile(const std::string& bytes) : fd_(memfd_create("scan", MFD_CLOEXEC)) {
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = write(fd_, bytes.data() + done, bytes.size() - done);
            if (wrote <= 0) {
                std::perror("write");
                std::abort();
            }
            done += static_cast<std::size_t>(wrote);
        }
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { close(fd_); }

    [[nodiscard]] std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

  private:
    int fd_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const MemoryFile file(text);
    const std::string path = file.Path();

    tarnovel::testing::RecordingView view;
    mReport::ScanFile(path, view);

    const std::vector<std::string> expected = tarnovel::testing::ExpectedScan(
        path, tarnovel::fuzzing::ReferenceAnswers(text), Shown(reference::GetInternalName(text)),
        Shown(reference::GetProductName(text)));
    for (std::size_t i = 0; i < std::max(view.calls.size(), expected.size()); ++i) {
        const std::string none = "(the trace ends)";
        tarnovel::fuzzing::RequireSame("view call " + std::to_string(i),
                                       i < view.calls.size() ? view.calls[i] : none,
                                       i < expected.size() ? expected[i] : none);
    }
    return 0;
}
