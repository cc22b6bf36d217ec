// Deterministic test data for the benchmarks, written to files: the same kind and size give
// the same bytes on every machine.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::bench {

enum class DataKind {
    Random,          // uniformly random bytes
    ExecutableLike,  // 16-bit text (letters, digits, path punctuation) between code-like
                     // bytes, holding none of the patterns: every byte must be read
    EveryPattern,    // the same, with every pattern of every check spread through the file
                     // and a version String table in its middle
    HostileReaders,  // executable-like, with both version keys near the start and none of
                     // the readers' closing markers after them: every cut runs to the end
    Resources,       // code-like bytes between what programs carry many times over: version
                     // resources (16-bit String tables, keys with and without values),
                     // 8-bit copies of their keys, string tables and import names; no pattern
    ResourcesWithPatterns,  // the same, with every pattern of every check spread through it
    // One version key near the start and, for all the rest of the file, what its reader must
    // walk through without a closing marker:
    ProductMarks,        // the product key, then 16-bit ProductVersion entry heads, which the
                         // name's clean-up removes, so that nothing of a name is ever kept
    ProductSecondMarks,  // the product key, then the second of the marks the clean-up
                         // removes ("@" 0x0E 0x01 "ProductVersion5"), in a run
    ProductSpaces,       // the product key, then spaces
    ProductZeros,        // the product key and one letter, then zero bytes
    InternalSpaces,      // the internal key, then spaces
    InternalZeros,       // the internal key, then zero bytes
};

std::string_view NameOf(DataKind kind);
std::optional<DataKind> KindNamed(std::string_view name);

// Sizes written as 1M, 64M, 1G (or plain bytes).
std::optional<std::size_t> ParseSize(std::string_view text);
std::string SizeName(std::size_t size);

// Writes size bytes of the kind to path, replacing the file.
void WriteData(DataKind kind, std::size_t size, const std::filesystem::path& path);

// Real Windows program files as Debian's packages install them: the Windows builds of
// wine's libraries and programs and the mingw-w64 runtime libraries, sorted by path, so
// that the same packages give the same list. Empty when none is installed.
std::vector<std::filesystem::path> RealPeFiles();

// Writes size bytes made of those files, whole and in that order, starting again from the
// first as often as the size needs and cutting the last one short. Throws when there is
// none, or when size is not zero and they are all empty.
void WriteRealPe(std::size_t size, const std::filesystem::path& path);

}  // namespace tarnovel::bench
