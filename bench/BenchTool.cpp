// The headless driver bench/compare runs as a whole process, one subcommand a run:
//   generate KIND SIZE PATH   writes benchmark data (KIND: random, executable, patterns,
//                             hostile-readers, hostile-product-marks, hostile-product-marks2,
//                             hostile-product-spaces, hostile-product-zeros,
//                             hostile-internal-spaces, hostile-internal-zeros, resources,
//                             resources-patterns, or real-pe:
//                             the installed Windows program files one after another)
//   real-pe-files             those files, one path a line, in the order real-pe takes them
//   patterns                  the checks' patterns, one a line, as compared
//   regex-patterns            the same as regular expressions, bytes above 0x7F escaped
//   yara-rules                one rule per check whose strings are its patterns
//   load-plain PATH           the minimal loader with a malloc buffer
//   load-huge PATH            the minimal loader with a huge-page buffer
//   run RESULT COMMAND...     runs the command as a child process and writes to RESULT its
//                             wall time and processor time (user and system) in
//                             microseconds, its peak resident set in KiB and its status
//   settle BYTES              takes, writes and frees as much memory as the huge-page
//                             loader would for a file of BYTES (SIZE as generate takes it)
//   press BYTES               the same in small pages, as a program that is not the
//                             scan's kind takes and frees memory: what a desktop's memory
//                             looks like after another program was busy
//   press BYTES hold COMMAND...  takes BYTES in small pages, gives back all but one page
//                             in sixteen, takes in huge pages the blocks still whole (as far
//                             as BYTES allows), and runs the command while it holds that:
//                             a desktop whose free memory is all in pieces smaller than a
//                             huge page, so that each huge page must first be compacted
//   scan PATH                 a whole scan through a view that draws nothing
//   answers PATH              the fifteen answers and the two names the scan would show
//   stages PATH               in one process: load, the pass, the readers, a memcpy of
//                             the content, each timed
//   passes PATH               in one process: every pass this processor runs over the
//                             loaded content, the quickest of seven runs each
//   piecewise PATH PIECE      in one process, the quickest of seven runs each: the file
//                             read whole into huge pages and then passed over, against the
//                             fastest pass run over each piece right after it is read,
//                             while it is still in cache (a measure only: the answers
//                             across the pieces' seams are not joined)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

#include "BenchSupport.h"
#include "CheckTable.h"
#include "DataGenerator.h"
#include "FileLoader.h"
#include "Printable.h"
#include "ScanPass.h"
#include "ScanPassPortable.h"

namespace {

using tarnovel::testing::ByteCode;
using tarnovel::testing::Printable;

int Usage() {
    std::cerr << "usage: tarnovel_benchtool generate KIND SIZE PATH | real-pe-files | patterns |"
                 " regex-patterns | yara-rules | load-plain PATH | load-huge PATH | scan PATH |"
                 " settle BYTES | press BYTES [hold COMMAND...] | run RESULT COMMAND... | answers "
                 "PATH | stages PATH |"
                 " passes PATH | piecewise PATH PIECE\n";
    return 2;
}

// In place of a name the scan would not show: none, or one of more than 31 characters.
constexpr const char* kNoName = "(none shown)";

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

int Stages(const char* path) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    tarnovel::detail::LoadResult loaded = tarnovel::detail::LoadWholeFile(path);
    if (loaded.failure) {
        std::cerr << "cannot read " << path << ": " << loaded.failure->reason << '\n';
        return 1;
    }
    const std::string_view text = loaded.content.View();
    const auto t1 = Clock::now();
    const auto pass = tarnovel::detail::ScanPass(text, tarnovel::detail::FastestPass());
    const auto t2 = Clock::now();
    // As the scan reads them: only names short enough to be shown are built.
    constexpr std::size_t kShown = 31;
    const std::string product =
        tarnovel::detail::ProductNameAt(text, pass.productKeyAt, kShown).value_or(kNoName);
    const std::string internal =
        tarnovel::detail::InternalNameAt(text, pass.internalKeyAt, kShown).value_or(kNoName);
    const auto t3 = Clock::now();
    tarnovel::detail::ScanBuffer copy;
    if (!copy.Allocate(text.size())) {
        return 1;
    }
    // An empty file has no buffer to copy into (and nothing to copy).
    if (!text.empty()) {
        std::memset(copy.Data(), 1, text.size());  // fault the pages in first
    }
    const auto t4 = Clock::now();
    if (!text.empty()) {
        std::memcpy(copy.Data(), text.data(), text.size());
    }
    const auto t5 = Clock::now();
    const auto portableStart = Clock::now();
    const auto portable = tarnovel::detail::CheckAllWith(text, tarnovel::detail::kPortablePass);
    const auto portableEnd = Clock::now();
    std::printf("load %.4f\npass %.4f\nreaders %.4f\nmemcpy %.4f\nportable-pass %.4f\n",
                Seconds(t1 - t0), Seconds(t2 - t1), Seconds(t3 - t2), Seconds(t5 - t4),
                Seconds(portableEnd - portableStart));
    std::printf("answers %s portable %s product \"%s\" internal \"%s\"\n",
                pass.answers.to_string().c_str(), portable.to_string().c_str(), product.c_str(),
                internal.c_str());
    return !text.empty() && copy.Data()[text.size() / 2] == 2 ? 3 : 0;
}

// Each runnable pass over the same loaded content, the quickest of a few runs so that a
// round the kernel or a neighbour slowed does not count; one line a pass, fastest first.
int Passes(const char* path) {
    tarnovel::detail::LoadResult loaded = tarnovel::detail::LoadWholeFile(path);
    if (loaded.failure) {
        std::cerr << "cannot read " << path << ": " << loaded.failure->reason << '\n';
        return 1;
    }
    const std::string_view text = loaded.content.View();
    using Clock = std::chrono::steady_clock;
    constexpr int kRuns = 7;
    for (const tarnovel::detail::PassRecord* pass : tarnovel::detail::RunnablePasses()) {
        double best = 0;
        std::string answers;
        for (int run = 0; run < kRuns; ++run) {
            const auto start = Clock::now();
            const auto result = tarnovel::detail::ScanPass(text, *pass);
            const double seconds = Seconds(Clock::now() - start);
            if (run == 0 || seconds < best) {
                best = seconds;
            }
            answers = result.answers.to_string();
        }
        std::printf("%s %.5f %s\n", std::string(pass->name).c_str(), best, answers.c_str());
    }
    return 0;
}

// Reads the file into fresh huge pages, whole or a piece at a time, and runs the fastest
// pass over the whole content afterwards or over each piece as soon as it is in; the
// seconds taken, or a negative number when the file cannot be read.
double ReadAndPass(const char* path, std::size_t piece) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    fstat(fd, &info);
    const auto size = static_cast<std::size_t>(info.st_size);
    const std::size_t mapped = (size + tarnovel::bench::kHugePage - 1) /
                                   tarnovel::bench::kHugePage * tarnovel::bench::kHugePage +
                               tarnovel::bench::kHugePage;
    void* memory =
        mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return -1;
    }
    // Onto the first huge-page boundary, by pointer arithmetic on the mapping itself.
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    char* const buffer =
        static_cast<char*>(memory) +
        ((address + tarnovel::bench::kHugePage - 1) & ~(tarnovel::bench::kHugePage - 1)) - address;
    madvise(buffer, size, MADV_HUGEPAGE);
    const tarnovel::detail::PassRecord& pass = tarnovel::detail::FastestPass();
    std::size_t found = 0;
    std::size_t done = 0;
    while (done < size) {
        const std::size_t want = piece == 0 ? size - done : std::min(piece, size - done);
        const std::size_t got = tarnovel::bench::ReadAll(fd, buffer + done, want);
        if (got == 0) {
            break;
        }
        if (piece != 0) {
            found += tarnovel::detail::ScanPass({buffer + done, got}, pass).answers.count();
        }
        done += got;
    }
    close(fd);
    if (piece == 0) {
        found += tarnovel::detail::ScanPass({buffer, done}, pass).answers.count();
    }
    munmap(memory, mapped);
    const double seconds = Seconds(Clock::now() - start);
    return found > 1000 ? seconds + 1 : seconds;  // found is used, so the passes stay
}

int Piecewise(const char* path, const char* pieceText) {
    const std::optional<std::size_t> piece = tarnovel::bench::ParseSize(pieceText);
    if (!piece || *piece == 0) {
        return Usage();
    }
    constexpr int kRuns = 7;
    double whole = 0;
    double pieces = 0;
    for (int run = 0; run < kRuns; ++run) {
        const double a = ReadAndPass(path, 0);
        const double b = ReadAndPass(path, *piece);
        if (a < 0 || b < 0) {
            std::cerr << "cannot read " << path << '\n';
            return 1;
        }
        whole = run == 0 ? a : std::min(whole, a);
        pieces = run == 0 ? b : std::min(pieces, b);
    }
    std::printf("whole %.5f pieces %.5f\n", whole, pieces);
    return 0;
}

// The answers and names a scan shows, from one load and one pass: cheap beside stages,
// which also times the portable pass.
int Answers(const char* path) {
    tarnovel::detail::LoadResult loaded = tarnovel::detail::LoadWholeFile(path);
    if (loaded.failure) {
        std::cerr << "cannot read " << path << ": " << loaded.failure->reason << '\n';
        return 1;
    }
    const std::string_view text = loaded.content.View();
    const auto pass = tarnovel::detail::ScanPass(text, tarnovel::detail::FastestPass());
    constexpr std::size_t kShown = 31;
    std::printf(
        "answers %s found %zu product \"%s\" internal \"%s\"\n", pass.answers.to_string().c_str(),
        pass.answers.count(),
        tarnovel::detail::ProductNameAt(text, pass.productKeyAt, kShown).value_or(kNoName).c_str(),
        tarnovel::detail::InternalNameAt(text, pass.internalKeyAt, kShown)
            .value_or(kNoName)
            .c_str());
    return 0;
}

// The minimal loader, saying what it did: whole processes are timed, so this costs one line.
int Load(const char* path, bool huge) {
    struct stat info {};
    const int sample = tarnovel::bench::MinimalLoad(path, huge);
    if (sample < 0 || stat(path, &info) != 0) {
        std::cerr << "cannot open " << path << '\n';
        return 1;
    }
    std::printf("loaded %lld bytes\n", static_cast<long long>(info.st_size));
    return sample == 256 ? 1 : 0;
}

// Starts a child process running command; its id, or -1 (said on stderr) where none starts.
pid_t StartChild(char** command) {
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
    } else if (child == 0) {
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    return child;
}

// A child's wait status as a shell gives it: its exit status, or 128 and the signal.
int ShellStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Times a child process as the kernel accounts for it: on a machine other programs share,
// the processor time a process used is what it would take alone, where its wall time also
// holds the moments the core was given to another process.
int RunTimed(const char* resultPath, char** command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = StartChild(command);
    if (child < 0) {
        return 1;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        return 1;
    }
    const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    const auto micros = [](const timeval& t) {
        return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
    };
    FILE* result = std::fopen(resultPath, "w");
    if (result == nullptr) {
        std::perror(resultPath);
        return 1;
    }
    std::fprintf(result, "%lld %lld %ld %d\n", static_cast<long long>(wall),
                 micros(usage.ru_utime) + micros(usage.ru_stime), usage.ru_maxrss,
                 ShellStatus(status));
    return std::fclose(result) == 0 ? 0 : 1;
}

int RealPeFileList() {
    const auto files = tarnovel::bench::RealPeFiles();
    if (files.empty()) {
        std::cerr << "no Windows program files installed\n";
        return 1;
    }
    for (const auto& file : files) {
        std::cout << file.string() << '\n';
    }
    return 0;
}

int Generate(std::string_view kindName, std::string_view sizeText, const char* path) {
    const auto size = tarnovel::bench::ParseSize(sizeText);
    if (!size) {
        std::cerr << "not a size: " << sizeText << " (give bytes, or a number with K, M or G)\n";
        return 2;
    }
    if (kindName == "real-pe") {
        tarnovel::bench::WriteRealPe(*size, path);
        return 0;
    }
    const auto kind = tarnovel::bench::KindNamed(kindName);
    if (!kind) {
        std::cerr << "no such kind of data: " << kindName << '\n';
        return 2;
    }
    tarnovel::bench::WriteData(*kind, *size, path);
    return 0;
}

// The free memory in blocks a huge page can be made of at once, as /proc/buddyinfo lists
// it: each zone's count of free blocks of every order from a huge page's up.
std::size_t FreeInHugePageBlocks() {
    std::ifstream info("/proc/buddyinfo");
    std::size_t bytes = 0;
    for (std::string line; std::getline(info, line);) {
        std::istringstream fields(line.substr(std::min(line.find("zone"), line.size())));
        std::string word;
        fields >> word >> word;  // "zone" and its name
        std::size_t count = 0;
        for (int order = 0; fields >> count; ++order) {
            if ((std::size_t{4096} << order) >= tarnovel::bench::kHugePage) {
                bytes += count * (std::size_t{4096} << order);
            }
        }
    }
    return bytes;
}

// Waits for a child process running command; its exit status, as a shell gives it.
int RunChild(char** command) {
    const pid_t child = StartChild(command);
    if (child < 0) {
        return 1;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        std::perror("waitpid");
        return 1;
    }
    return ShellStatus(status);
}

// Memory as a desktop's is after programs took and gave back small pages for a long
// while: plenty of it free, none of it in a block a huge page can come from without
// compaction. size bytes are taken in small pages and written; all but one page in each
// sixteen go back (the pieces left free are 60 KiB at most); then the blocks still whole
// elsewhere are taken in huge pages, as far as size allows. The command runs while all of
// that is held, and it is freed once the command ends.
int PressAndHold(std::size_t size, char** command) {
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kKeptEvery = 16;
    const std::size_t wholeBefore = FreeInHugePageBlocks();
    void* small = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (small == MAP_FAILED) {
        return 1;
    }
    auto* pages = static_cast<char*>(small);
    madvise(pages, size, MADV_NOHUGEPAGE);
    for (std::size_t at = 0; at < size; at += kPage) {
        static_cast<volatile char*>(pages)[at] = 1;
    }
    for (std::size_t at = 0; at + kPage < size; at += kPage * kKeptEvery) {
        madvise(pages + at + kPage, std::min(kPage * (kKeptEvery - 1), size - at - kPage),
                MADV_DONTNEED);
    }
    const std::size_t held = (size + kPage * kKeptEvery - 1) / (kPage * kKeptEvery) * kPage;
    const std::size_t whole = FreeInHugePageBlocks();
    const std::size_t take = std::min(whole, size - std::min(size, held)) /
                             tarnovel::bench::kHugePage * tarnovel::bench::kHugePage;
    void* huge = MAP_FAILED;
    if (take > 0) {
        huge = mmap(nullptr, take + tarnovel::bench::kHugePage, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    if (huge != MAP_FAILED) {
        const auto address = reinterpret_cast<std::uintptr_t>(huge);
        char* const start =
            static_cast<char*>(huge) +
            ((address + tarnovel::bench::kHugePage - 1) & ~(tarnovel::bench::kHugePage - 1)) -
            address;
        madvise(start, take, MADV_HUGEPAGE);
        for (std::size_t at = 0; at < take; at += kPage) {
            static_cast<volatile char*>(start)[at] = 1;
        }
    }
    std::fprintf(stderr,
                 "press: held %zu MiB in small pages and %zu MiB in huge pages; free in whole "
                 "huge-page blocks %zu MiB before, %zu MiB after\n",
                 held >> 20, huge == MAP_FAILED ? 0 : take >> 20, wholeBefore >> 20,
                 FreeInHugePageBlocks() >> 20);
    const int status = RunChild(command);
    if (huge != MAP_FAILED) {
        munmap(huge, take + tarnovel::bench::kHugePage);
    }
    munmap(small, size);
    return status;
}

int Run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
    // A file that cannot be written, or memory that cannot be had, ends the run with its
    // reason rather than an abort.
    try {
        return Run(argc, argv);
    } catch (const std::exception& failure) {
        std::cerr << "tarnovel_benchtool: " << failure.what() << '\n';
        return 1;
    }
}

namespace {

int Run(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::string command = argv[1];
    if (command == "generate" && argc == 5) {
        return Generate(argv[2], argv[3], argv[4]);
    }
    if (command == "real-pe-files" && argc == 2) {
        return RealPeFileList();
    }
    if (command == "patterns" && argc == 2) {
        for (const auto& entry : tarnovel::detail::kChecks) {
            for (const std::string_view pattern : entry.patterns) {
                if (!pattern.empty()) {
                    std::fwrite(pattern.data(), 1, pattern.size(), stdout);
                    std::fputc('\n', stdout);
                }
            }
        }
        return 0;
    }
    if (command == "regex-patterns" && argc == 2) {
        for (const auto& entry : tarnovel::detail::kChecks) {
            for (const std::string_view pattern : entry.patterns) {
                std::string line;
                for (const char c : pattern) {
                    const auto b = static_cast<unsigned char>(c);
                    if (b >= 0x80 || b < 0x20) {
                        line += "(?-u:" + ByteCode(b) + ")";
                    } else {
                        if (std::string_view("\\.+*?()|[]{}^$#&-~").find(c) !=
                            std::string_view::npos) {
                            line.push_back('\\');
                        }
                        line.push_back(c);
                    }
                }
                if (!line.empty()) {
                    std::cout << line << '\n';
                }
            }
        }
        return 0;
    }
    if (command == "yara-rules" && argc == 2) {
        for (const auto& entry : tarnovel::detail::kChecks) {
            std::string name(entry.key);
            std::erase(name, ' ');
            std::cout << "rule check_" << name << " {\n  strings:\n";
            int n = 0;
            for (const std::string_view pattern : entry.patterns) {
                if (!pattern.empty()) {
                    std::cout << "    $p" << n++ << " = \"" << Printable(pattern)
                              << "\" nocase ascii wide\n";
                }
            }
            std::cout << "  condition:\n    any of them\n}\n";
        }
        return 0;
    }
    if (command == "piecewise" && argc == 4) {
        return Piecewise(argv[2], argv[3]);
    }
    if (command == "run" && argc >= 4) {
        return RunTimed(argv[2], argv + 3);
    }
    if (command == "press" && argc >= 5 && std::string_view(argv[3]) == "hold") {
        const auto size = tarnovel::bench::ParseSize(argv[2]);
        if (!size || *size == 0) {
            std::cerr << "not a size: " << argv[2] << '\n';
            return 2;
        }
        return PressAndHold(*size, argv + 4);
    }
    if (argc != 3) {
        return Usage();
    }
    if (command == "load-plain" || command == "load-huge") {
        return Load(argv[2], command == "load-huge");
    }
    if (command == "settle" || command == "press") {
        const auto size = tarnovel::bench::ParseSize(argv[2]);
        if (!size) {
            std::cerr << "not a size: " << argv[2] << '\n';
            return 2;
        }
        if (!tarnovel::bench::TouchAndFree(*size, command == "settle")) {
            std::cerr << "no memory for " << *size << " bytes\n";
            return 1;
        }
        return 0;
    }
    if (command == "scan") {
        tarnovel::bench::NullView view;
        mReport::ScanFile(argv[2], view);
        std::cout << view.status << '\n';
        return 0;
    }
    if (command == "stages") {
        return Stages(argv[2]);
    }
    if (command == "passes" && argc == 3) {
        return Passes(argv[2]);
    }
    if (command == "answers") {
        return Answers(argv[2]);
    }
    return Usage();
}

}  // namespace
