#include "DataGenerator.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "CheckTable.h"
#include "ScanPass.h"
#include "Utf16.h"

namespace tarnovel::bench {

namespace {

// A small fast generator with a fixed seed, so that data is the same everywhere.
class SplitMix {
  public:
    explicit SplitMix(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

  private:
    std::uint64_t state_;
};

constexpr std::size_t kChunk = 64 * 1024;

// 16-bit text as programs carry it in their resources and string tables: words of letters
// in either case, digits and path punctuation, a zero byte after each character, words
// parted by zero pairs or spaces; between them, runs of code-like bytes.
void AppendExecutableLike(std::string& out, std::size_t size, SplitMix& random) {
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr std::string_view kOther = "0123456789.\\/:_-!?";
    while (out.size() < size) {
        if (random.Below(8) == 0) {
            const std::size_t n = 8 + random.Below(56);
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint64_t r = random.Next();
                // Machine code and tables are full of zero bytes and small values.
                out.push_back((r & 3U) == 0 ? '\0' : static_cast<char>(r >> 8));
            }
            continue;
        }
        const std::size_t words = 1 + random.Below(6);
        for (std::size_t w = 0; w < words; ++w) {
            const std::size_t n = 2 + random.Below(12);
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t pick = random.Below(10);
                out.push_back(pick == 0 ? kOther[random.Below(kOther.size())]
                                        : kLetters[random.Below(kLetters.size())]);
                out.push_back('\0');
            }
            out += random.Below(2) == 0 ? std::string_view(" \0", 2) : std::string_view("\0\0", 2);
        }
    }
    out.resize(size);
}

// Executable-like data of the size with no pattern in it: a chunk that, with the end of the
// one before it, holds a pattern is made again from the next numbers.
std::string PatternFree(std::size_t size, std::uint64_t seed) {
    std::string data;
    data.reserve(size);
    SplitMix random(seed);
    const std::size_t overlap = 256;
    while (data.size() < size) {
        const std::size_t chunk = std::min(kChunk, size - data.size());
        for (;;) {
            std::string piece;
            AppendExecutableLike(piece, chunk, random);
            const std::size_t from = data.size() > overlap ? data.size() - overlap : 0;
            const std::string joined = data.substr(from) + piece;
            if (tarnovel::detail::CheckAllWith(joined, tarnovel::detail::PassKind::Portable)
                    .none()) {
                data += piece;
                break;
            }
        }
    }
    return data;
}

using tarnovel::testing::Utf16;

void Put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// One String entry of a version resource, counted in bytes and padded to 32 bits.
std::string Entry(std::string_view key, std::string_view value) {
    std::string body = Utf16(key) + std::string(2, '\0');
    std::string out;
    const std::size_t keyEnd = 6 + body.size();
    const std::size_t pad = (4 - keyEnd % 4) % 4;
    const std::string text = Utf16(value) + std::string(2, '\0');
    const std::size_t length = keyEnd + pad + text.size();
    Put16(out, static_cast<std::uint16_t>(length));
    Put16(out, static_cast<std::uint16_t>(text.size()));
    Put16(out, 1);
    out += body + std::string(pad, '\0') + text;
    while (out.size() % 4 != 0) {
        out.push_back('\0');
    }
    return out;
}

// Each pattern as a program could hold it: capitals, 16-bit text or spaced out.
std::vector<std::string> PatternForms() {
    std::vector<std::string> forms;
    std::size_t n = 0;
    for (const auto& entry : tarnovel::detail::kChecks) {
        for (const std::string_view pattern : entry.patterns) {
            if (pattern.empty()) {
                continue;
            }
            // In turn: 8-bit, 16-bit, and spaced out or padded with 0x1C and 0x16 as only
            // the normalisation reads through.
            std::string form;
            std::size_t i = 0;
            for (const char c : pattern) {
                const bool capital = n % 2 == 0 && c >= 'a' && c <= 'z';
                form.push_back(capital ? static_cast<char>(c - ('a' - 'A')) : c);
                if (n % 3 == 1) {
                    form.push_back('\0');
                } else if (n % 3 == 2 && ++i % 3 == 0) {
                    form.push_back(n % 2 == 0 ? ' ' : '\x1c');
                }
            }
            forms.push_back(form);
            ++n;
        }
    }
    return forms;
}

}  // namespace

std::string_view NameOf(DataKind kind) {
    switch (kind) {
        case DataKind::Random:
            return "random";
        case DataKind::ExecutableLike:
            return "executable";
        case DataKind::EveryPattern:
            return "patterns";
        case DataKind::HostileReaders:
            return "hostile-readers";
    }
    return "?";
}

std::optional<DataKind> KindNamed(std::string_view name) {
    for (const DataKind kind : {DataKind::Random, DataKind::ExecutableLike, DataKind::EveryPattern,
                                DataKind::HostileReaders}) {
        if (NameOf(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ParseSize(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::size_t unit = 1;
    switch (text.back()) {
        case 'K':
            unit = std::size_t{1} << 10;
            break;
        case 'M':
            unit = std::size_t{1} << 20;
            break;
        case 'G':
            unit = std::size_t{1} << 30;
            break;
        default:
            break;
    }
    if (unit != 1) {
        text.remove_suffix(1);
    }
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value * unit;
}

std::string SizeName(std::size_t size) {
    if (size >= (std::size_t{1} << 30) && size % (std::size_t{1} << 30) == 0) {
        return std::to_string(size >> 30) + "G";
    }
    if (size >= (std::size_t{1} << 20) && size % (std::size_t{1} << 20) == 0) {
        return std::to_string(size >> 20) + "M";
    }
    return std::to_string(size);
}

void WriteData(DataKind kind, std::size_t size, const std::filesystem::path& path) {
    std::string data;
    switch (kind) {
        case DataKind::Random: {
            SplitMix random(1);
            data.resize(size);
            for (std::size_t i = 0; i < size; i += 8) {
                const std::uint64_t r = random.Next();
                for (std::size_t j = 0; j < 8 && i + j < size; ++j) {
                    data[i + j] = static_cast<char>(r >> (8 * j));
                }
            }
            break;
        }
        case DataKind::ExecutableLike:
            data = PatternFree(size, 2);
            break;
        case DataKind::EveryPattern: {
            data = PatternFree(size, 3);
            // The patterns spread evenly, the last near the end, so the pass reads the
            // whole file; the version table stands in the middle.
            const std::vector<std::string> forms = PatternForms();
            for (std::size_t i = 0; i < forms.size(); ++i) {
                const std::size_t at = (i + 1) * (size / (forms.size() + 1));
                if (at + forms[i].size() <= size) {
                    data.replace(at, forms[i].size(), forms[i]);
                }
            }
            const std::string table =
                Entry("CompanyName", "Bench Works") + Entry("ProductName", "Bench Product") +
                Entry("FileVersion", "1.2.3.456") + Entry("InternalName", "benchint") +
                Entry("OriginalFilename", "bench32.exe");
            const std::size_t tableAt = size / 2 + size / (2 * (forms.size() + 1));
            if (tableAt + table.size() <= size) {
                data.replace(tableAt, table.size(), table);
            }
            break;
        }
        case DataKind::HostileReaders: {
            data = PatternFree(size, 4);
            // No closing marker may follow the keys: the bytes that begin one ('<', 0x14,
            // 0x01, ',') become 0x7F, which no pattern holds. The presence test of the
            // product name's first approach is met by one 0x14 at the very end.
            for (char& c : data) {
                if (c == '<' || c == '\x14' || c == '\x01' || c == ',') {
                    c = '\x7f';
                }
            }
            const std::string keys =
                Utf16("ProductName").substr(0, 21) + "\x7f" + Utf16("InternalName").substr(0, 23);
            if (keys.size() + 65 <= size) {
                data.replace(64, keys.size(), keys);
                data.back() = '\x14';
            }
            break;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace tarnovel::bench
