// Files a scan cannot read whole, on POSIX systems. Each ends with a failure named in the
// status bar, or with a report of the bytes actually read, and returns: nothing hangs,
// nothing is written, nothing is created.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ExpectedReport.h"
#include "FileLoader.h"
#include "RecordingView.h"
#include "Reference.h"
#include "ScanHelpers.h"
#include "TempDir.h"
#include "tarnovel/mFileScan.h"
#include "tarnovel/mReport.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARNOVEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNOVEL_ASAN 1
#endif
#endif

namespace {

using namespace std::string_literals;
using tarnovel::detail::loaderSeams;
using tarnovel::testing::EveryPattern;
using tarnovel::testing::ExpectedScan;
using tarnovel::testing::ExpectSameTrace;
using tarnovel::testing::RecordingView;
using tarnovel::testing::Scan;
using tarnovel::testing::TempDir;

std::vector<std::string> FailureTrace(std::string_view reason) {
    return {"SetStatus|Loading Program Into Temp",
            "SetStatus|Unable To Read File: " + std::string(reason)};
}

// The names in a directory with their sizes and modification times: a scan that wrote,
// created or touched anything there changes it.
std::vector<std::string> Listing(const std::filesystem::path& dir) {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        struct stat info {};
        lstat(entry.path().c_str(), &info);
        entries.push_back(entry.path().filename().string() + " " + std::to_string(info.st_size) +
                          " " + std::to_string(info.st_mtim.tv_sec) + "." +
                          std::to_string(info.st_mtim.tv_nsec));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Refuses, through the loader's seam, any buffer for the content larger than a test's files
// can need, while it lives. A test that scans a path which may be endless (a device, a pipe,
// a file that keeps growing) holds one: should the loader ever read such a path, the scan
// ends "Not Enough Memory" and the test fails, where it would otherwise read on until the
// machine ran out of memory.
class ContentCap {
  public:
    explicit ContentCap(std::size_t largest = std::size_t{256} << 20) {
        Largest() = largest;
        loaderSeams.allocate = [](std::size_t capacity) { return capacity <= Largest(); };
    }
    ContentCap(const ContentCap&) = delete;
    ContentCap& operator=(const ContentCap&) = delete;
    ~ContentCap() { loaderSeams.allocate = nullptr; }

  private:
    static std::size_t& Largest() {
        static std::size_t largest = 0;
        return largest;
    }
};

TEST(ScanFileFaults, UnreadablePathsEndWithANamedFailure) {
    const ContentCap cap;
    TempDir dir;
    const auto fifo = dir.Path() / "pipe.exe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto regular = dir.Write("a.exe", "UPX!");
    const auto dangling = dir.Path() / "dangling.exe";
    std::filesystem::create_symlink(dir.Path() / "gone.exe", dangling);
    const auto loop = dir.Path() / "loop.exe";
    std::filesystem::create_symlink(loop, loop);
    // A listening socket: opening one fails, so only a look at its type first names it.
    const auto socketPath = dir.Path() / "socket.exe";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    std::filesystem::path deep = dir.Path();
    while (deep.string().size() < 5000) {
        deep /= "d";
    }
    struct Case {
        std::string path;
        std::string reason;
    };
    const std::string zeroByte(tarnovel::detail::kZeroByteInPath);
    const Case cases[] = {
        {dir.Path() / "missing.exe", "No such file or directory"},
        {dir.Path(), "Is a directory"},
        {fifo, "Not A Regular File"},  // returns at once, with no writer on the pipe
        {"/dev/null", "Not A Regular File"},
        {"/dev/zero", "Not A Regular File"},  // would never end
        {socketPath, "Not A Regular File"},
        {regular / "b", "Not a directory"},
        {dangling, "No such file or directory"},
        {loop, "Too many levels of symbolic links"},
        {dir.Path() / (std::string(300, 'n') + ".exe"), "File name too long"},
        {deep / "x.exe", "File name too long"},
        // The system reads a path only up to a zero byte: each of these would scan a.exe.
        {regular.string() + '\0' + "/../../etc/passwd", zeroByte},
        {regular.string() + '\0', zeroByte},
    };
    const auto before = Listing(dir.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 200));
        RecordingView view;
        mReport::ScanFile(c.path, view);
        EXPECT_EQ(view.calls, FailureTrace(c.reason));
    }
    EXPECT_EQ(Listing(dir.Path()), before);
    close(listener);
}

// A procfs file states a length of 0 whatever it holds; its bytes are scanned all the same,
// not called clean. A child's command line holds three patterns.
TEST(ScanFileFaults, FilesLongerThanTheyStateAreReadToTheEnd) {
    const ContentCap cap;
    const pid_t child = fork();
    if (child == 0) {
        // The shell stops itself with a builtin: it stays the one process, with its own
        // command line, until the test kills it, and leaves no child holding the output.
        execl("/bin/sh", "sh", "-c", "kill -STOP $$", "UPX!", "MSINET", "Winsock", nullptr);
        std::_Exit(127);
    }
    ASSERT_GT(child, 0);
    const std::filesystem::path cmdline = "/proc/" + std::to_string(child) + "/cmdline";
    // Until the child has run exec, its command line is the test's own.
    std::string now;
    for (int tries = 0; tries < 500 && now.find("UPX!") == std::string::npos; ++tries) {
        usleep(10000);
        std::ifstream in(cmdline, std::ios::binary);
        now.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    struct stat info {};
    ASSERT_EQ(stat(cmdline.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 0);
    std::bitset<15> found;
    found[static_cast<std::size_t>(mFileScan::Signature::UPX)] = true;
    found[static_cast<std::size_t>(mFileScan::Signature::MSINET)] = true;
    found[static_cast<std::size_t>(mFileScan::Signature::Winsock)] = true;
    ExpectSameTrace(Scan(cmdline), ExpectedScan(cmdline.string(), found));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // A sysfs file states a page and holds a line: no more than the line is read, and the
    // length it states is not taken for a change.
    const std::filesystem::path sysfs = "/sys/kernel/mm/transparent_hugepage/enabled";
    std::ifstream in(sysfs, std::ios::binary);
    const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!held.empty()) {
        ExpectSameTrace(Scan(sysfs),
                        ExpectedScan(sysfs.string(), tarnovel::reference::Answers(held)));
    }
}

TEST(ScanFileFaults, FileWithoutReadPermission) {
    TempDir dir;
    const auto path = dir.Write("locked.exe", "UPX!");
    ASSERT_EQ(chmod(path.c_str(), 0200), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    // Root reads every file, so the scan runs in a child that has given up root for good.
    // The child first looks at the file, which a folder it may not enter would refuse, so
    // that only the file's own permission can be what the scan reports.
    const pid_t child = fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
             setresuid(kNobody, kNobody, kNobody) != 0)) {
            std::_Exit(2);
        }
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) {
            std::_Exit(3);
        }
        std::_Exit(Scan(path) == FailureTrace("Permission denied") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: another report; 2: root could not be given up; 3: the file could not be seen";
}

TEST(ScanFileFaults, ScanningLeavesTheFileUntouched) {
    TempDir dir;
    const std::string content = EveryPattern() + "\r\n\x1a\0tail"s;
    const auto path = dir.Write("keep.exe", content);
    const auto before = Listing(dir.Path());
    Scan(path);
    EXPECT_EQ(Listing(dir.Path()), before);
    std::ifstream in(path, std::ios::binary);
    const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(now, content);
}

// ---- Faults made through the loader's seams ----------------------------------------------

// Puts the loader's seams back to the system's services however a test ends.
class LoaderSeamsTest : public ::testing::Test {
  protected:
    void TearDown() override { loaderSeams = {}; }
};

// What the read seam does, shared with its plain function.
struct ReadScript {
    std::filesystem::path path;
    int calls = 0;
    enum class Act { InterruptOnce, OneByteEach, FailEio, ShrinkTo, Append } act{};
    std::uintmax_t size = 0;  // ShrinkTo: the new length
    std::string appended;     // Append: bytes added before the first read
};
ReadScript script;

std::ptrdiff_t ScriptedRead(int fd, void* buffer, std::size_t count) {
    const int call = ++script.calls;
    switch (script.act) {
        case ReadScript::Act::InterruptOnce:
            if (call == 1) {
                errno = EINTR;
                return -1;
            }
            break;
        case ReadScript::Act::OneByteEach:
            count = std::min<std::size_t>(count, 1);
            break;
        case ReadScript::Act::FailEio:
            errno = EIO;
            return -1;
        case ReadScript::Act::ShrinkTo:
            if (call == 1) {
                std::filesystem::resize_file(script.path, script.size);
            }
            break;
        case ReadScript::Act::Append:
            if (call == 1) {
                std::ofstream(script.path, std::ios::binary | std::ios::app) << script.appended;
            }
            break;
    }
    return read(fd, buffer, count);
}

TEST_F(LoaderSeamsTest, ReadsThatBreakOffOrChangeTheFile) {
    const std::string content = "UPX!" + std::string(100, '\0') + "MSVBVM60.DLL";
    struct Case {
        const char* name;
        ReadScript::Act act;
        std::uintmax_t size;
        std::string appended;
        std::string scanned;  // the bytes the report is of; empty with a failure
        std::string failure;
    };
    const Case cases[] = {
        // Interrupted and short reads are taken up again until the length is read.
        {"interrupted", ReadScript::Act::InterruptOnce, 0, "", content, ""},
        {"one byte a read", ReadScript::Act::OneByteEach, 0, "", content, ""},
        {"read error", ReadScript::Act::FailEio, 0, "", "", "Input/output error"},
        // A file that shrinks or grows after its length was taken is no longer the file
        // whose length was taken, even where the bytes read are all of one version.
        {"shrinks to nothing", ReadScript::Act::ShrinkTo, 0, "", "", "File Changed While Reading"},
        {"shrinks by its tail", ReadScript::Act::ShrinkTo, 50, "", "",
         "File Changed While Reading"},
        {"grows", ReadScript::Act::Append, 0, "Magic", "", "File Changed While Reading"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir.Write("changing.exe", content);
        script = ReadScript{path, 0, c.act, c.size, c.appended};
        loaderSeams.read = ScriptedRead;
        const auto calls = Scan(path);
        loaderSeams = {};
        if (!c.failure.empty()) {
            EXPECT_EQ(calls, FailureTrace(c.failure));
            continue;
        }
        ExpectSameTrace(calls,
                        ExpectedScan(path.string(), tarnovel::reference::Answers(c.scanned)));
    }
}

// A file that keeps growing while it is read: past the length stated when it was opened,
// the loader reads on by no more than kGrowthAllowance, and a file still growing then ends
// with a named failure, never with a report of the part that was read.
struct Growth {
    std::size_t extra = 0;   // bytes the file gains once its stated length has been read
    std::size_t served = 0;  // of those, how many the loader has been given so far
};
Growth growth;

// Reads the real file, then behaves as if extra more bytes had been appended to it:
// 'a' bytes, the last four of them "UPX!".
std::ptrdiff_t GrowingRead(int fd, void* buffer, std::size_t count) {
    const ssize_t got = read(fd, buffer, count);
    if (got != 0) {
        return got;
    }
    const std::size_t n = std::min(count, growth.extra - growth.served);
    char* const out = static_cast<char*>(buffer);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t fromEnd = growth.extra - (growth.served + i);
        out[i] = fromEnd <= 4 ? "UPX!"[4 - fromEnd] : 'a';
    }
    growth.served += n;
    return static_cast<std::ptrdiff_t>(n);
}

TEST_F(LoaderSeamsTest, GrowingFilesAreReadOnlySoFar) {
    const ContentCap cap;
    constexpr std::size_t kAllowance = tarnovel::detail::kGrowthAllowance;
    struct Case {
        const char* name;
        std::size_t extra;
        bool scanned;  // or ended with the failure
    };
    const Case cases[] = {
        {"grows by the allowance", kAllowance, true},
        {"grows by one byte more", kAllowance + 1, false},
        {"grows without end", SIZE_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir.Write("growing.exe", "MSINET");
        growth = Growth{c.extra, 0};
        loaderSeams.read = GrowingRead;
        const auto calls = Scan(path);
        loaderSeams.read = nullptr;
        // One probe of 64 KiB at most is read past the allowance.
        EXPECT_LE(growth.served, kAllowance + (std::size_t{64} << 10));
        if (c.scanned) {
            std::bitset<15> found;
            found[static_cast<std::size_t>(mFileScan::Signature::MSINET)] = true;
            found[static_cast<std::size_t>(mFileScan::Signature::UPX)] = true;
            ExpectSameTrace(calls, ExpectedScan(path.string(), found));
        } else {
            EXPECT_EQ(calls, FailureTrace("File Changed While Reading"));
        }
    }
}

// A real writer appending to the file faster than the scan reads it: the read seam holds
// each read back until the writer is well ahead, and the writer stops only far past the
// allowance.
struct Race {
    std::filesystem::path path;
    std::uintmax_t offset = 0;  // what the scan has read
    // The file's size as the first read comes: the writer may already have lengthened it
    // when the scan opened it, and the length stated then is at most this.
    std::optional<std::uintmax_t> sizeAtFirstRead;
};
Race race;

std::ptrdiff_t ReadBehindTheWriter(int fd, void* buffer, std::size_t count) {
    count = std::min<std::size_t>(count, std::size_t{1} << 20);
    std::error_code ignored;
    if (!race.sizeAtFirstRead) {
        race.sizeAtFirstRead = std::filesystem::file_size(race.path, ignored);
    }
    for (int waits = 0;
         waits < 2000 && std::filesystem::file_size(race.path, ignored) < race.offset + 2 * count;
         ++waits) {
        usleep(1000);
    }
    const ssize_t got = read(fd, buffer, count);
    race.offset += got > 0 ? static_cast<std::uintmax_t>(got) : 0;
    return got;
}

TEST_F(LoaderSeamsTest, WriterThatOutrunsTheScan) {
    const ContentCap cap;
    TempDir dir;
    const auto path = dir.Write("appended.exe", "MSINET");
    race = Race{path, 0, std::nullopt};
    const pid_t writer = fork();
    if (writer == 0) {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        const std::string block(std::size_t{1} << 20, 'a');
        for (std::size_t written = 0; out && written < 2 * tarnovel::detail::kGrowthAllowance;
             written += block.size()) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            out.flush();
        }
        std::_Exit(0);
    }
    ASSERT_GT(writer, 0);
    loaderSeams.read = ReadBehindTheWriter;
    EXPECT_EQ(Scan(path), FailureTrace("File Changed While Reading"));
    loaderSeams.read = nullptr;
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    ASSERT_TRUE(race.sizeAtFirstRead);
    EXPECT_LE(race.offset,
              *race.sizeAtFirstRead + tarnovel::detail::kGrowthAllowance + (std::size_t{1} << 20));
}

// Another process rewrites the file while the scan is part-way through it: the read seam
// reads the real file, a MiB at a time, and after the first MiB waits for a writer process
// to change the file by its own descriptor. Whatever the scan then reads is neither the old
// file nor the new one, so it ends with a named failure, never with a report.
struct Rewrite {
    std::filesystem::path path;
    void (*write)(int fd) = nullptr;  // what the writer does to the file
    int reads = 0;
};
Rewrite rewrite;

std::ptrdiff_t ReadWhileAnotherWrites(int fd, void* buffer, std::size_t count) {
    const ssize_t got = read(fd, buffer, std::min<std::size_t>(count, std::size_t{1} << 20));
    if (++rewrite.reads == 1) {
        const pid_t writer = fork();
        if (writer == 0) {
            const int out = open(rewrite.path.c_str(), O_WRONLY);
            if (out < 0) {
                std::_Exit(1);
            }
            rewrite.write(out);
            std::_Exit(0);
        }
        int status = 0;
        waitpid(writer, &status, 0);
    }
    return got;
}

void WriteAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            std::_Exit(2);
        }
        done += static_cast<std::size_t>(n);
    }
}

TEST_F(LoaderSeamsTest, FileRewrittenWhileItIsRead) {
    const ContentCap cap;
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    // Clean in its first MiB, so that a report of what the scan read first tells.
    const std::string old = std::string(8 * kMiB, 'a') + "MSINET";
    struct Case {
        const char* name;
        void (*write)(int fd);
    };
    const Case cases[] = {
        {"emptied, then a shorter file written",
         [](int fd) {
             if (ftruncate(fd, 0) != 0) {
                 std::_Exit(3);
             }
             WriteAll(fd, "UPX!" + std::string(kMiB, 'b'));
         }},
        {"emptied, then a file of the same length written",
         [](int fd) {
             if (ftruncate(fd, 0) != 0) {
                 std::_Exit(3);
             }
             WriteAll(fd, "UPX!" + std::string(8 * kMiB + 2, 'b'));
         }},
        {"its start written over in place", [](int fd) { WriteAll(fd, "UPX!"); }},
        {"lengthened",
         [](int fd) {
             lseek(fd, 0, SEEK_END);
             WriteAll(fd, "UPX!");
         }},
        {"cut short",
         [](int fd) {
             if (ftruncate(fd, 4 * kMiB) != 0) {
                 std::_Exit(3);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir.Write("rewritten.exe", old);
        rewrite = Rewrite{path, c.write, 0};
        loaderSeams.read = ReadWhileAnotherWrites;
        EXPECT_EQ(Scan(path), FailureTrace("File Changed While Reading"));
        loaderSeams.read = nullptr;
        EXPECT_GE(rewrite.reads, 2);
    }
}

TEST_F(LoaderSeamsTest, NoMemoryForTheContent) {
    TempDir dir;
    const auto path = dir.Write("big.exe", EveryPattern());
    static std::size_t asked = 0;
    loaderSeams.allocate = [](std::size_t capacity) {
        asked = capacity;
        return false;
    };
    EXPECT_EQ(Scan(path), FailureTrace("Not Enough Memory"));
    EXPECT_EQ(asked, EveryPattern().size());
}

#ifdef __linux__
// The advice in force on the mapping that holds address, as /proc/self/smaps lists it:
// "hg" for huge pages, "nh" for none, "" where no mapping holds it.
std::string PageAdvice(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        const std::size_t dash = line.find('-');
        const std::size_t space = line.find(' ');
        if (dash != std::string::npos && space != std::string::npos && dash < space &&
            line.find_first_not_of("0123456789abcdef") == dash) {
            inside = at >= std::stoull(line.substr(0, dash), nullptr, 16) &&
                     at < std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            const bool huge = line.find(" hg") != std::string::npos;
            const bool none = line.find(" nh") != std::string::npos;
            return huge ? "hg" : none ? "nh" : "-";
        }
    }
    return "";
}

// The reading thread's processor time as the loader sees it: it never moves, or the first
// read of a file alone takes 300 ms of it, far longer than small pages would have taken
// over that read (a read that compacted memory for huge pages, which the reader pays for).
// Waiting for a core or a disk is no processor time, so a busy machine never looks so.
int readingClockCalls = 0;
double NoTimePasses() {
    return 0;
}
double FirstReadStalls() {
    return readingClockCalls++ == 0 ? 0.0 : 0.3;
}

// A large file is read into huge pages while they come quickly; once one piece of it has
// waited for them, the rest of the buffer takes small pages, which never wait so long, and
// the bytes are the file's all the same.
TEST_F(LoaderSeamsTest, HugePagesOnlyWhileTheyComeQuickly) {
    TempDir dir;
    std::string content(std::size_t{40} << 20, 'a');
    content.replace(content.size() - 4, 4, "UPX!");
    const auto path = dir.Write("large.exe", content);
    const std::size_t late = content.size() - (std::size_t{1} << 20);
    {
        tarnovel::detail::ScanBuffer probe;
        ASSERT_TRUE(probe.Allocate(content.size()));
        if (PageAdvice(probe.Data()) != "hg") {
            GTEST_SKIP() << "the system takes no advice on huge pages";
        }
    }
    const struct {
        const char* name;
        double (*clock)();
        const char* advice;
    } cases[] = {
        {"quick reads keep huge pages", NoTimePasses, "hg"},
        {"after a stalled read the rest has small pages", FirstReadStalls, "nh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        readingClockCalls = 0;
        loaderSeams.readingSeconds = c.clock;
        auto loaded = tarnovel::detail::LoadWholeFile(path.string());
        loaderSeams.readingSeconds = nullptr;
        ASSERT_FALSE(loaded.failure);
        EXPECT_TRUE(loaded.content.View() == content);
        EXPECT_EQ(PageAdvice(loaded.content.Data() + late), c.advice);
    }
}
#endif

// Before the memory for the content is taken, its stated length is held against what the
// system says the process may still have: the memory available (swap included) and the
// room left under every memory limit of its control groups, at each level up to the root
// (version 2's memory.max, version 1's memory.limit_in_bytes), where the page cache the
// group holds can be given back. A file that cannot fit ends "Not Enough Memory" before a
// byte is read, instead of the system killing the program part-way through.
TEST_F(LoaderSeamsTest, StatedLengthBeyondTheMemoryThereIs) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // under the system's root
        bool fits;
    };
    const std::string plenty = "MemTotal: 99999999 kB\nMemAvailable: 99999999 kB\nSwapFree: 0 kB\n";
    const std::string v2 = "0::/user/app\n";
    const std::string v1 = "5:cpu,memory:/user/app\n4:pids:/\n";
    const Case cases[] = {
        {"the system says nothing", {}, true},
        {"too little available", {{"proc/meminfo", "MemAvailable: 4 kB\nSwapFree: 0 kB\n"}}, false},
        {"swap makes up the rest",
         {{"proc/meminfo", "MemAvailable: 4 kB\nSwapFree:       8 kB\n"}},
         true},
        {"a version 2 limit",
         {{"proc/meminfo", plenty},
          {"proc/self/cgroup", v2},
          {"sys/fs/cgroup/user/app/memory.max", "10000\n"},
          {"sys/fs/cgroup/user/app/memory.current", "8000\n"},
          {"sys/fs/cgroup/user/app/memory.stat", "anon 8000\nfile 0\n"}},
         false},
        {"a version 2 limit on a group above",
         {{"proc/meminfo", plenty},
          {"proc/self/cgroup", v2},
          {"sys/fs/cgroup/user/app/memory.max", "max\n"},
          {"sys/fs/cgroup/user/app/memory.current", "0\n"},
          {"sys/fs/cgroup/user/memory.max", "4096\n"},
          {"sys/fs/cgroup/user/memory.current", "0\n"}},
         false},
        {"a version 2 group whose page cache can be given back",
         {{"proc/meminfo", plenty},
          {"proc/self/cgroup", v2},
          {"sys/fs/cgroup/user/app/memory.max", "10000\n"},
          {"sys/fs/cgroup/user/app/memory.current", "9000\n"},
          {"sys/fs/cgroup/user/app/memory.stat", "anon 1000\nfile 8000\n"}},
         true},
        {"no version 2 limit",
         {{"proc/meminfo", plenty},
          {"proc/self/cgroup", v2},
          {"sys/fs/cgroup/user/app/memory.max", "max\n"},
          {"sys/fs/cgroup/user/app/memory.current", "999999999\n"}},
         true},
        {"a version 1 limit",
         {{"proc/meminfo", plenty},
          {"proc/self/cgroup", v1},
          {"sys/fs/cgroup/memory/user/app/memory.limit_in_bytes", "4096\n"},
          {"sys/fs/cgroup/memory/user/app/memory.usage_in_bytes", "0\n"}},
         false},
        {"a version 1 group whose page cache can be given back",
         {{"proc/meminfo", plenty},
          {"proc/self/cgroup", v1},
          {"sys/fs/cgroup/memory/user/app/memory.limit_in_bytes", "10000\n"},
          {"sys/fs/cgroup/memory/user/app/memory.usage_in_bytes", "9000\n"},
          {"sys/fs/cgroup/memory/user/app/memory.stat", "cache 10\ntotal_cache 8000\n"}},
         true},
        {"no version 1 limit",
         {{"proc/meminfo", plenty},
          {"proc/self/cgroup", v1},
          {"sys/fs/cgroup/memory/user/app/memory.limit_in_bytes", "9223372036854771712\n"},
          {"sys/fs/cgroup/memory/user/app/memory.usage_in_bytes", "0\n"},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
         true},
    };
    // 8 KiB: more than any of the limits above leaves, less than any room they leave.
    const std::string content = "UPX!" + std::string(8188, 'a');
    TempDir files;
    const auto path = files.Write("scanned.exe", content);
    static std::string root;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir system;
        for (const auto& [name, text] : c.files) {
            std::filesystem::create_directories((system.Path() / name).parent_path());
            system.Write(name, text);
        }
        root = system.Path().string();
        loaderSeams.systemRoot = root.c_str();
        const auto calls = Scan(path);
        loaderSeams = {};
        if (c.fits) {
            ExpectSameTrace(calls,
                            ExpectedScan(path.string(), tarnovel::reference::Answers(content)));
        } else {
            EXPECT_EQ(calls, FailureTrace("Not Enough Memory"));
        }
    }
}

// The path names another file by the time it is opened: a pipe, which a look at the path
// first would have refused, or another regular file, which was not the one looked at.
TEST_F(LoaderSeamsTest, FileSwappedBetweenTheLookAndTheOpen) {
    struct Case {
        const char* name;
        void (*swap)(const char* path);
        std::string reason;
    };
    const Case cases[] = {
        {"for a pipe",
         [](const char* path) {
             std::filesystem::remove(path);
             mkfifo(path, 0600);
         },
         "Not A Regular File"},
        {"for another file",
         [](const char* path) {
             const std::string other = std::string(path) + ".new";
             std::ofstream(other, std::ios::binary) << "UPX!";
             std::filesystem::rename(other, path);
         },
         "File Changed While Opening"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir.Write("swapped.exe", "MSINET");
        loaderSeams.beforeOpen = c.swap;
        EXPECT_EQ(Scan(path), FailureTrace(c.reason));
        loaderSeams = {};
    }
}

// ---- Real memory exhaustion --------------------------------------------------------------

// Bytes of address space the process uses now.
std::uintmax_t AddressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    std::uintmax_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uintmax_t>(sysconf(_SC_PAGESIZE));
}

// In a child process whose address space is capped at headroom bytes above what it uses,
// scans the file at path and prints the last status.
void ScanWithHeadroom(const std::filesystem::path& path, std::uintmax_t headroom) {
    const rlimit limit{AddressSpaceInUse() + headroom, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        std::_Exit(2);
    }
    RecordingView view;
    mReport::ScanFile(path.string(), view);
    std::fprintf(stderr, "last: %s\n", view.calls.back().c_str());
    std::_Exit(0);
}

TEST(ScanFileMemory, ExhaustionEndsWithANamedFailure) {
#ifdef TARNOVEL_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any cap leaves";
#endif
    constexpr std::uintmax_t kMiB = std::uintmax_t{1} << 20;
    TempDir dir;
    // The product name's key first, and the byte its first approach looks for last: the
    // reader's cut runs through all the rest of the file.
    const auto path = dir.Write(
        "big.exe", tarnovel::reference::kProductKey + std::string(64 * kMiB, 'a') + "\x14");
    // No room for the content itself: the loader's buffer is refused.
    EXPECT_EXIT(ScanWithHeadroom(path, 16 * kMiB), ::testing::ExitedWithCode(0),
                "last: SetStatus\\|Unable To Read File: Not Enough Memory");
    // Room for the content and a little more is enough: the cut is never copied.
    EXPECT_EXIT(ScanWithHeadroom(path, 72 * kMiB), ::testing::ExitedWithCode(0),
                "last: SetStatus\\|0 Item\\(s\\) Found\\.\\.\\.");
}

// The memory control group of this process, where the system has one that a child group
// can be made in: version 2's unified tree, else version 1's memory controller.
std::optional<std::filesystem::path> OwnMemoryGroup() {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    std::optional<std::filesystem::path> found;
    while (std::getline(groups, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controllers == "memory" || controllers.find("memory,") == 0 ||
            controllers.find(",memory") != std::string::npos) {
            return std::filesystem::path("/sys/fs/cgroup/memory" + path);
        }
        if (line.rfind("0::", 0) == 0 &&
            std::filesystem::exists("/sys/fs/cgroup" + path + "/memory.max")) {
            found = std::filesystem::path("/sys/fs/cgroup" + path);
        }
    }
    return found;
}

// A sparse file of 2 GiB scanned in a control group that may hold 1 GiB: the scan ends
// with its failure named, where the system's out-of-memory killer once ended the program.
// A real group needs root and a memory controller that takes a child group; elsewhere the
// seam's table above stands alone.
TEST(ScanFileMemory, FileLargerThanTheControlGroupsLimit) {
    const auto own = OwnMemoryGroup();
    if (geteuid() != 0 || !own) {
        GTEST_SKIP() << "no memory control group to make a child group in";
    }
    const bool v1 = std::filesystem::exists(*own / "memory.limit_in_bytes");
    const auto group = *own / ("tarnovel-test-" + std::to_string(getpid()));
    std::error_code made;
    if (!std::filesystem::create_directory(group, made) || made) {
        GTEST_SKIP() << "no child group can be made in " << *own << ": " << made.message();
    }
    std::ofstream(group / (v1 ? "memory.limit_in_bytes" : "memory.max")) << (1 << 30);
    TempDir dir;
    const auto path = dir.Write("sparse.exe", "UPX!");
    std::filesystem::resize_file(path, std::uintmax_t{2} << 30);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        char go = 0;
        close(ready[1]);
        if (read(ready[0], &go, 1) != 1) {
            std::_Exit(2);
        }
        std::_Exit(Scan(path) == FailureTrace("Not Enough Memory") ? 0 : 1);
    }
    close(ready[0]);
    std::ofstream(group / "cgroup.procs") << child << std::flush;
    ASSERT_EQ(write(ready[1], "g", 1), 1);
    close(ready[1]);
    int status = 0;
    waitpid(child, &status, 0);
    std::filesystem::remove(group, made);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another report; 2: no start";
}

// The most memory a child process held while it scanned path, in KiB.// The most memory a child
// process held while it scanned path, in KiB.
long PeakKibScanning(const std::filesystem::path& path) {
    const pid_t child = fork();
    if (child == 0) {
        RecordingView view;
        mReport::ScanFile(path.string(), view);
        std::_Exit(view.calls.back().find("Item(s) Found...") == std::string::npos ? 1 : 0);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
}

// Files whose version keys stand near their start with the markers their readers look for
// missing or only at the end, so that each cut runs through the rest of the file. A scan of
// one holds no more memory than a scan of an ordinary file of the same size.
TEST(ScanFileMemory, ReadersTakeNoCopyOfTheFile) {
    constexpr std::size_t kSize = std::size_t{48} << 20;
    const std::string productKey = tarnovel::reference::kProductKey;
    const std::string internalKey = tarnovel::reference::kInternalKey;
    struct Case {
        const char* name;
        std::string head, tail, fill;
    };
    // A 16-bit ProductVersion entry's head, which the product name's clean-up removes.
    const std::string versionMark =
        "@\0\x1c\0\x01\0P\0r\0o\0d\0u\0c\0t\0V\0e\0r\0s\0i\0o\0n\0\0\0"s + "5\0"s;
    const Case cases[] = {
        {"product key, 0x14 last", productKey, "\x14", "a"},
        {"product key, comma marker last", productKey, "\0,\0"s, "a"},
        {"product key over zero bytes", productKey + "\0a"s, "\x14", "\0"s},
        {"product key over spaces", productKey, "\x14", " "},
        {"product key over version marks", productKey, "\x14", versionMark},
        {"internal key, its markers last", internalKey, "<\0"s, "a"},
        {"internal key over zero bytes", internalKey, "", "\0"s},
        {"internal key over spaces", internalKey, "", " "},
        {"both keys, no marker", productKey + internalKey, "\0\x01"s, " "},
    };
    TempDir dir;
    // Each file is written a piece at a time: the child shares the test's memory, and a
    // whole copy of the content there (or in a sanitizer's quarantine of freed blocks)
    // would count as the child's.
    // One block for the pieces of every file, made once: a sanitizer's quarantine keeps
    // every freed block, and the blocks of each file would add up across the cases.
    std::string piece;
    piece.reserve((std::size_t{1} << 20) + 64);
    const auto write = [&dir, &piece](const std::string& head, const std::string& fill,
                                      const std::string& tail) {
        const auto path = dir.Path() / "scanned.exe";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << head;
        piece.clear();
        while (piece.size() < (std::size_t{1} << 20)) {
            piece += fill;
        }
        for (std::size_t left = kSize - head.size() - tail.size(); left > 0;) {
            const std::size_t n = std::min(left, piece.size());
            out.write(piece.data(), static_cast<std::streamsize>(n));
            left -= n;
        }
        out << tail;
        return path;
    };
    const long ordinary = PeakKibScanning(write("", "a", ""));
    ASSERT_GT(ordinary, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long peak = PeakKibScanning(write(c.head, c.fill, c.tail));
        ASSERT_GT(peak, 0) << "the scan did not end with its count";
        // A few MiB for the readers' pieces; one copy of the cut would be 48 MiB more.
        EXPECT_LT(peak, ordinary + 8L * 1024) << "peak " << peak << " KiB, ordinary " << ordinary;
    }
}

// A file that turns out longer than it stated is read on into the same buffer: the room for
// the allowance is there from the start and costs only the pages the bytes fill, so the
// scan holds what the file holds, not a second, larger copy of it.
TEST(ScanFileMemory, GrowingFileTakesNoSecondCopy) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    constexpr std::size_t kStated = 32 * kMiB;
    constexpr std::size_t kGrowth = 60 * kMiB;
    TempDir dir;
    const auto ordinaryPath = dir.Path() / "ordinary.exe";
    const auto statedPath = dir.Path() / "stated.exe";
    {
        std::ofstream ordinary(ordinaryPath, std::ios::binary);
        std::ofstream stated(statedPath, std::ios::binary);
        const std::string block(kMiB, 'a');
        for (std::size_t done = 0; done < kStated + kGrowth; done += kMiB) {
            ordinary.write(block.data(), static_cast<std::streamsize>(kMiB));
            if (done < kStated) {
                stated.write(block.data(), static_cast<std::streamsize>(kMiB));
            }
        }
    }
    const long ordinary = PeakKibScanning(ordinaryPath);
    ASSERT_GT(ordinary, 0);
    // The child takes the seam with it: the file gains kGrowth bytes once its stated length
    // is read.
    growth = Growth{kGrowth, 0};
    loaderSeams.read = GrowingRead;
    const long grown = PeakKibScanning(statedPath);
    loaderSeams = {};
    ASSERT_GT(grown, 0) << "the scan did not end with its count";
    // A copy into a buffer half as large again would hold well over 100 MiB more at once.
    EXPECT_LT(grown, ordinary + 16L * 1024) << "peak " << grown << " KiB, ordinary " << ordinary;
}

}  // namespace

namespace {

// The address space the process has mapped, summed over /proc/self/maps.
std::size_t MappedBytes() {
    std::ifstream maps("/proc/self/maps");
    std::size_t total = 0;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t dash = line.find('-');
        const std::size_t space = line.find(' ');
        total += std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16) -
                 std::stoull(line.substr(0, dash), nullptr, 16);
    }
    return total;
}

}  // namespace

TEST(ScanBufferMemory, EveryBufferIsGivenBackWhole) {
    // Sizes that are no whole number of pages leave a partial last page, which is where a
    // trimmed huge-page mapping can keep a tail behind.
    const std::size_t sizes[] = {1, 4097, (std::size_t{2} << 20) + 1, (std::size_t{3} << 20) + 123};
    const std::size_t before = MappedBytes();
    for (int round = 0; round < 20; ++round) {
        for (const std::size_t size : sizes) {
            tarnovel::detail::ScanBuffer buffer;
            ASSERT_TRUE(buffer.Allocate(size));
            buffer.Data()[size - 1] = 'x';
        }
    }
    // Twenty rounds keeping even one tail behind would add megabytes.
    EXPECT_LT(MappedBytes(), before + (std::size_t{1} << 20));
}
