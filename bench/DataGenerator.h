// Deterministic test data for the benchmarks, written to files: the same kind and size give
// the same bytes on every machine.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::bench {

enum class DataKind {
    Random,          // uniformly random bytes
    ExecutableLike,  // 16-bit text (letters, digits, path punctuation) between code-like
                     // bytes, holding none of the patterns: every byte must be read
    EveryPattern,    // the same, with every pattern of every check spread through the file
                     // and a version String table in its middle
    HostileReaders,  // executable-like, with both version keys near the start and none of
                     // the readers' closing markers after them: every cut runs to the end
};

std::string_view NameOf(DataKind kind);
std::optional<DataKind> KindNamed(std::string_view name);

// Sizes written as 1M, 64M, 1G (or plain bytes).
std::optional<std::size_t> ParseSize(std::string_view text);
std::string SizeName(std::size_t size);

// Writes size bytes of the kind to path, replacing the file.
void WriteData(DataKind kind, std::size_t size, const std::filesystem::path& path);

}  // namespace tarnovel::bench
