// Throughput of a whole scan and of each of its stages on generated data of six kinds at
// 1 MiB, 64 MiB and 1 GiB. Data is written on first use into a temporary directory that
// is removed at exit. Select with --benchmark_filter, e.g. '/executable/1G'.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "BenchSupport.h"
#include "DataGenerator.h"
#include "FileLoader.h"
#include "ScanPass.h"
#include "tarnovel/mFileScan.h"

namespace {

using tarnovel::bench::DataKind;
using tarnovel::detail::PassRecord;

// Owns the benchmark data on disk and one loaded copy in memory. Benchmarks that need a path call
// File; those that work on bytes call Content, which goes through File itself, so either call may
// come first.
class DataFiles {
  public:
    DataFiles() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarnovel-bench-XXXXXX").string();
        // mkdtemp fills in the trailing X characters in place, so pattern must be a writable
        // string and afterwards holds the name of the directory it made.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir_ = pattern;
    }
    // A copy's destructor would remove the directory while the other object still hands out paths
    // into it.
    DataFiles(const DataFiles&) = delete;
    DataFiles& operator=(const DataFiles&) = delete;
    ~DataFiles() {
        std::error_code ignored;
        // The overload with an error code does not throw on a failed removal, which would
        // otherwise end the program from inside a destructor.
        std::filesystem::remove_all(dir_, ignored);
    }

    const std::filesystem::path& File(DataKind kind, std::size_t size) {
        const auto key = std::make_pair(kind, size);
        auto found = files_.find(key);
        if (found == files_.end()) {
            const auto path = dir_ / (std::string(tarnovel::bench::NameOf(kind)) + "-" +
                                      tarnovel::bench::SizeName(size) + ".bin");
            // The entry is added only after the write returns, so an exception here leaves no path
            // recorded for a file that was not finished. The reference returned below stays good
            // because a std::map does not move its elements on later insertions.
            tarnovel::bench::WriteData(kind, size, path);
            found = files_.emplace(key, path).first;
        }
        return found->second;
    }

    // The content of one file, loaded as a scan loads it; only the last one is kept.
    std::string_view Content(DataKind kind, std::size_t size) {
        const auto key = std::make_pair(kind, size);
        // The returned view points into loaded_, so it holds only until a call with another kind
        // or size replaces that buffer.
        if (loadedKey_ != key) {
            // Drops the old content before the next load, so that two contents of up to 1 GiB need
            // not be held at once.
            loaded_ = tarnovel::detail::ScanBuffer();
            auto result = tarnovel::detail::LoadWholeFile(File(kind, size).string());
            loaded_ = std::move(result.content);
            loadedKey_ = key;
        }
        return loaded_.View();
    }

  private:
    std::filesystem::path dir_;
    std::map<std::pair<DataKind, std::size_t>, std::filesystem::path> files_;
    tarnovel::detail::ScanBuffer loaded_;
    // Size 0 is never registered, so the first call to Content finds no match and loads.
    std::pair<DataKind, std::size_t> loadedKey_{DataKind::Random, 0};
};

// Built on the first call from a running benchmark, so a run that selects only RunnablePasses
// makes no directory.
DataFiles& Files() {
    static DataFiles files;
    return files;
}

// Call after the timing loop, when the iteration count is final: 10 iterations at 64 MiB give
// 671,088,640 bytes.
void Throughput(benchmark::State& state, std::size_t size) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void ScanFileBench(benchmark::State& state, DataKind kind, std::size_t size) {
    // Asking for the path before the loop keeps the writing of the data out of the measured time.
    const std::string path = Files().File(kind, size).string();
    tarnovel::bench::NullView view;
    for (auto _ : state) {
        mReport::ScanFile(path, view);
        benchmark::DoNotOptimize(view.status);
    }
    Throughput(state, size);
}

void LoadBench(benchmark::State& state, DataKind kind, std::size_t size) {
    const std::string path = Files().File(kind, size).string();
    for (auto _ : state) {
        // The buffer is destroyed at the end of each iteration, so giving the memory back is
        // measured along with the load.
        auto loaded = tarnovel::detail::LoadWholeFile(path);
        benchmark::DoNotOptimize(loaded.content.Data());
    }
    Throughput(state, size);
}

void MinimalLoadBench(benchmark::State& state, DataKind kind, std::size_t size, bool huge) {
    const std::string path = Files().File(kind, size).string();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarnovel::bench::MinimalLoad(path.c_str(), huge));
    }
    Throughput(state, size);
}

void MemcpyBench(benchmark::State& state, DataKind kind, std::size_t size) {
    const std::string_view text = Files().Content(kind, size);
    tarnovel::detail::ScanBuffer copy;
    if (!copy.Allocate(text.size())) {
        state.SkipWithError("no memory");
        return;
    }
    // Touches every page of the destination first, so that the loop measures copying and not the
    // page faults of fresh memory.
    std::memset(copy.Data(), 0, text.size());
    for (auto _ : state) {
        std::memcpy(copy.Data(), text.data(), text.size());
        // Makes the compiler assume the copied bytes are read, or it could drop the copies as
        // unused.
        benchmark::ClobberMemory();
    }
    Throughput(state, size);
}

void PassBench(benchmark::State& state, DataKind kind, std::size_t size, const PassRecord* pass) {
    // Asked before Content, so a skipped pass does not load a file for nothing.
    if (!tarnovel::detail::PassRuns(*pass)) {
        state.SkipWithError("this processor lacks the pass's instructions");
        return;
    }
    const std::string_view text = Files().Content(kind, size);
    for (auto _ : state) {
        auto result = tarnovel::detail::ScanPass(text, *pass);
        benchmark::DoNotOptimize(result);
    }
    Throughput(state, size);
}

void ReaderBench(benchmark::State& state, DataKind kind, std::size_t size, bool product) {
    // Loaded outside the loop: only the reader and the string it returns are measured.
    const std::string_view text = Files().Content(kind, size);
    for (auto _ : state) {
        std::string name =
            product ? mFileScan::GetProductName(text) : mFileScan::GetInternalName(text);
        benchmark::DoNotOptimize(name);
    }
    Throughput(state, size);
}

// What choosing the passes costs where a test or fuzz target does it for every input.
void RunnablePassesBench(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarnovel::detail::RunnablePasses());
    }
}

void RegisterAll() {
    benchmark::RegisterBenchmark("RunnablePasses", RunnablePassesBench);
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    // Benchmarks run in registration order by default, so those of one size and kind follow each
    // other and share the content that DataFiles keeps loaded. Putting the benchmark names in the
    // outer loop would reload it far more often.
    for (const std::size_t size : {kMiB, 64 * kMiB, 1024 * kMiB}) {
        for (const DataKind kind :
             {DataKind::ExecutableLike, DataKind::EveryPattern, DataKind::Random,
              DataKind::HostileReaders, DataKind::Resources, DataKind::ResourcesWithPatterns,
              DataKind::ProductMarks, DataKind::ProductSecondMarks, DataKind::ProductSpaces,
              DataKind::ProductZeros, DataKind::InternalSpaces, DataKind::InternalZeros}) {
            const std::string tail = "/" + std::string(tarnovel::bench::NameOf(kind)) + "/" +
                                     tarnovel::bench::SizeName(size);
            const auto add = [&](const std::string& name, auto&& function, auto... args) {
                // The arguments are stored by value because the benchmarks run after RegisterAll
                // has returned. Real time is used so that waiting for the disk counts in the load
                // figures, which CPU time would leave out.
                benchmark::RegisterBenchmark((name + tail).c_str(), function, kind, size, args...)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            };
            add("ScanFile", ScanFileBench);
            add("MinimalLoadHuge", MinimalLoadBench, true);
            add("MinimalLoadPlain", MinimalLoadBench, false);
            add("Load", LoadBench);
            add("Memcpy", MemcpyBench);
            // Registration does not ask whether the processor can run a pass; PassBench does so
            // when it is run.
            for (const PassRecord* pass : tarnovel::detail::AllPasses()) {
                add("Pass/" + std::string(pass->name), PassBench, pass);
            }
            add("GetProductName", ReaderBench, true);
            add("GetInternalName", ReaderBench, false);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    // Initialize has taken the flags it knows out of argv, so whatever is left is a mistake, and
    // the program stops before any data is written.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
