#include "DataGenerator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "CheckTable.h"
#include "ScanPass.h"
#include "ScanPassPortable.h"
#include "Utf16.h"

namespace tarnovel::bench {

namespace {

using namespace std::string_literals;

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

constexpr std::size_t kChunk = std::size_t{64} * 1024;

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
            if (tarnovel::detail::CheckAllWith(joined, tarnovel::detail::kPortablePass).none()) {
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

// Writes every pattern's form over data, evenly spaced and the last near the end, so that a
// pass finds all of them only when it has read the whole text. The spacing is returned.
std::size_t SpreadPatterns(std::string& data) {
    const std::vector<std::string> forms = PatternForms();
    const std::size_t gap = data.size() / (forms.size() + 1);
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const std::size_t at = (i + 1) * gap;
        if (at + forms[i].size() <= data.size()) {
            data.replace(at, forms[i].size(), forms[i]);
        }
    }
    return gap;
}

// ---- What programs carry many times over: version resources, string tables, imports ----

// Words of the generated names and texts. None holds a pattern, nor do any two of them
// joined, as the zero bytes and spaces between them fall away in the normalisation; the
// generator checks every piece all the same and draws it again should one ever do.
constexpr std::array<std::string_view, 40> kWords{
    "Atlas",   "Bright",  "Cedar",   "Delta",   "Ember",   "Falcon", "Granite", "Harbor",
    "Iris",    "Juniper", "Kestrel", "Ledger",  "Meadow",  "Nimbus", "Orchard", "Pioneer",
    "Quartz",  "Ridge",   "Summit",  "Timber",  "Umber",   "Vector", "Willow",  "Yarrow",
    "Zephyr",  "Studio",  "Works",   "Systems", "Tools",   "Suite",  "Viewer",  "Editor",
    "Manager", "Player",  "Setup",   "Helper",  "Service", "Office", "Deluxe",  "Lite"};

constexpr std::array<std::string_view, 12> kStringKeys{
    "CompanyName",    "FileDescription", "FileVersion",      "InternalName",
    "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName",
    "ProductVersion", "Comments",        "PrivateBuild",     "SpecialBuild"};

// Import names as a linker lays them out; the libraries whose names hold a pattern (the
// registry's, the Visual Basic runtime's, the Winsock control's) are left out.
constexpr std::array<std::string_view, 10> kLibraries{
    "KERNEL32.dll", "USER32.dll",   "GDI32.dll",    "msvcrt.dll",   "SHELL32.dll",
    "ole32.dll",    "OLEAUT32.dll", "COMCTL32.dll", "comdlg32.dll", "VERSION.dll"};
constexpr std::array<std::string_view, 40> kFunctions{"GetProcAddress",
                                                      "LoadLibraryW",
                                                      "ExitProcess",
                                                      "CreateFileW",
                                                      "ReadFile",
                                                      "WriteFile",
                                                      "CloseHandle",
                                                      "GetModuleHandleW",
                                                      "HeapAlloc",
                                                      "HeapFree",
                                                      "VirtualAlloc",
                                                      "GetLastError",
                                                      "MultiByteToWideChar",
                                                      "WideCharToMultiByte",
                                                      "CreateWindowExW",
                                                      "DefWindowProcW",
                                                      "ShowWindow",
                                                      "UpdateWindow",
                                                      "GetMessageW",
                                                      "DispatchMessageW",
                                                      "TranslateMessage",
                                                      "PostQuitMessage",
                                                      "MessageBoxW",
                                                      "LoadIconW",
                                                      "LoadCursorW",
                                                      "RegisterClassExW",
                                                      "BeginPaint",
                                                      "EndPaint",
                                                      "SelectObject",
                                                      "DeleteObject",
                                                      "CreateFontIndirectW",
                                                      "TextOutW",
                                                      "memcpy",
                                                      "memset",
                                                      "strlen",
                                                      "malloc",
                                                      "SHGetFolderPathW",
                                                      "CoInitialize",
                                                      "SysAllocString",
                                                      "GetFileVersionInfoW"};

// Texts of string tables and of a program's 8-bit data.
constexpr std::array<std::string_view, 16> kSentences{
    "Cannot open %1.",
    "Do you want to save the changes to %1?",
    "Ready",
    "&File",
    "&Edit",
    "&Help",
    "E&xit",
    "Open...",
    "Save &As...",
    "Print Pre&view",
    "The file is damaged and cannot be read.",
    "%d of %d",
    "Settings",
    "About",
    "Not enough memory to complete this operation.",
    "%s\\%s"};

template <typename Words>
std::string_view Pick(const Words& words, SplitMix& random) {
    return words[random.Below(words.size())];
}

void Align(std::string& out, std::size_t to) {
    while (out.size() % to != 0) {
        out.push_back('\0');
    }
}

// A value a version String entry could hold for its key; empty for about a third of the
// keys that programs often leave without a value.
std::string ValueFor(std::string_view key, SplitMix& random) {
    const auto word = [&] { return std::string(Pick(kWords, random)); };
    const auto number = [&](std::size_t below) { return std::to_string(random.Below(below)); };
    if (key == "CompanyName") {
        return word() + " " + word() + (random.Below(2) == 0 ? " Ltd." : "");
    }
    if (key == "ProductName" || key == "FileDescription") {
        return word() + " " + word() + (random.Below(3) == 0 ? " " + word() : "");
    }
    if (key == "FileVersion" || key == "ProductVersion") {
        // Half as "1.2.3.4", half as "5, 4, 0, 2200", the form the product reader's marks
        // and comma cut are made for.
        const std::string sep = random.Below(2) == 0 ? "." : ", ";
        return number(10) + sep + number(10) + sep + number(10) + sep + number(3000);
    }
    if (key == "InternalName" || key == "OriginalFilename") {
        std::string name = word() + number(100);
        for (char& c : name) {
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
        }
        return key == "OriginalFilename" ? name + (random.Below(2) == 0 ? ".exe" : ".dll") : name;
    }
    if (key == "LegalCopyright") {
        return "Copyright \xa9 " + std::to_string(1995 + random.Below(30)) + " " + word() + " " +
               word();
    }
    return random.Below(3) == 0 ? word() + " " + word() : std::string();
}

// One String entry of a version resource as its writer lays it out: some count the
// value's length in characters and some in bytes, some round the entry's length up to a
// multiple of four and some do not, and a key without a value has length zero.
std::string VersionString(std::string_view key, std::string_view value, bool countBytes,
                          bool roundLength) {
    std::string out(6, '\0');
    out += Utf16(key) + std::string(2, '\0');
    Align(out, 4);
    std::size_t valueLength = 0;
    if (!value.empty()) {
        out += Utf16(value) + std::string(2, '\0');
        valueLength = countBytes ? 2 * (value.size() + 1) : value.size() + 1;
    }
    std::size_t length = out.size();
    Align(out, 4);
    if (roundLength) {
        length = out.size();
    }
    out[0] = static_cast<char>(length & 0xFF);
    out[1] = static_cast<char>(length >> 8);
    out[2] = static_cast<char>(valueLength & 0xFF);
    out[3] = static_cast<char>(valueLength >> 8);
    out[4] = value.empty() ? '\0' : '\1';
    return out;
}

// A version resource block: header, 16-bit key, value and children, with its length set.
std::string VersionBlock(std::string_view key, std::string_view value, std::size_t valueLength,
                         bool text, std::string_view children) {
    std::string out(6, '\0');
    out += Utf16(key) + std::string(2, '\0');
    Align(out, 4);
    out += value;
    Align(out, 4);
    out += children;
    out[0] = static_cast<char>(out.size() & 0xFF);
    out[1] = static_cast<char>(out.size() >> 8);
    out[2] = static_cast<char>(valueLength & 0xFF);
    out[3] = static_cast<char>(valueLength >> 8);
    out[4] = text ? '\1' : '\0';
    return out;
}

// A whole VS_VERSION_INFO resource: the fixed file information, a StringFileInfo with one
// or two language tables of some or all of the String keys, and a VarFileInfo, in either
// order as writers differ.
std::string VersionResource(SplitMix& random) {
    std::string fixed;
    for (const std::uint32_t word : {0xFEEF04BDU, 0x00010000U, 0x00010000U, 0U, 0x00010000U, 0U,
                                     0x3FU, 0U, 0x40004U, 1U, 0U, 0U, 0U}) {
        for (int i = 0; i < 4; ++i) {
            fixed.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
        }
    }
    const bool countBytes = random.Below(2) == 0;
    const bool roundLength = random.Below(2) == 0;
    std::string tables;
    const std::size_t languages = 1 + random.Below(4) / 3;
    for (std::size_t l = 0; l < languages; ++l) {
        std::string strings;
        for (const std::string_view key : kStringKeys) {
            if (random.Below(8) != 0) {
                strings += VersionString(key, ValueFor(key, random), countBytes, roundLength);
            }
        }
        tables += VersionBlock(l == 0 ? "040904B0" : "040704E4", "", 0, true, strings);
    }
    const std::string stringInfo = VersionBlock("StringFileInfo", "", 0, true, tables);
    const std::string varInfo =
        VersionBlock("VarFileInfo", "", 0, true,
                     VersionBlock("Translation", std::string("\x09\x04\xb0\x04", 4), 4, false, ""));
    return VersionBlock("VS_VERSION_INFO", fixed, fixed.size(), false,
                        random.Below(3) == 0 ? varInfo + stringInfo : stringInfo + varInfo);
}

// A string table resource: sixteen strings, each its 16-bit length and its 16-bit text
// without terminator; unused places are a length of zero.
std::string StringTable(SplitMix& random) {
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (random.Below(3) == 0) {
            Put16(out, 0);
            continue;
        }
        std::string text(Pick(kSentences, random));
        if (random.Below(2) == 0) {
            text += " " + std::string(Pick(kWords, random));
        }
        Put16(out, static_cast<std::uint16_t>(text.size()));
        out += Utf16(text);
    }
    return out;
}

// Import names as a linker writes them: per library, hint and name of each function,
// zero-terminated and padded to an even length, then the library's 8-bit name.
std::string Imports(SplitMix& random) {
    std::string out;
    const std::size_t libraries = 2 + random.Below(5);
    for (std::size_t l = 0; l < libraries; ++l) {
        const std::size_t functions = 3 + random.Below(10);
        for (std::size_t f = 0; f < functions; ++f) {
            Put16(out, static_cast<std::uint16_t>(random.Below(1200)));
            out += Pick(kFunctions, random);
            out.push_back('\0');
            Align(out, 2);
        }
        out += Pick(kLibraries, random);
        out.push_back('\0');
        Align(out, 8);
    }
    return out;
}

// A program's 8-bit data: messages, format strings and its version keys and values again,
// as programs that show their own version information keep them.
std::string Strings8(SplitMix& random) {
    std::string out;
    const std::size_t count = 4 + random.Below(9);
    for (std::size_t i = 0; i < count; ++i) {
        if (random.Below(3) == 0) {
            const std::string_view key = Pick(kStringKeys, random);
            out += key;
            out.push_back('\0');
            out += ValueFor(key, random);
        } else {
            out += Pick(kSentences, random);
        }
        out.push_back('\0');
        Align(out, 4);
    }
    return out;
}

// One module's worth: code, imports, code, 8-bit data, string tables, a version resource
// and code again, some 8 to 50 KiB.
std::string ResourcePiece(SplitMix& random) {
    std::string out;
    const auto code = [&] {
        AppendExecutableLike(out, out.size() + 2048 + random.Below(14336), random);
    };
    code();
    out += Imports(random);
    code();
    out += Strings8(random);
    for (std::size_t i = 1 + random.Below(3); i > 0; --i) {
        out += StringTable(random);
    }
    Align(out, 4);
    out += VersionResource(random);
    code();
    return out;
}

// Resource-rich data of the size with no pattern: a piece that, with the end of the text
// before it, holds a pattern is made again from the next numbers.
std::string ResourcesWithout(std::size_t size, std::uint64_t seed) {
    std::string data;
    data.reserve(size + kChunk);
    SplitMix random(seed);
    const std::size_t overlap = 256;
    while (data.size() < size) {
        for (;;) {
            const std::string piece = ResourcePiece(random);
            const std::size_t from = data.size() > overlap ? data.size() - overlap : 0;
            const std::string joined = data.substr(from) + piece;
            if (tarnovel::detail::CheckAllWith(joined, tarnovel::detail::kPortablePass).none()) {
                data += piece;
                break;
            }
        }
    }
    data.resize(size);
    return data;
}

// A key near the start, then filler repeated to the end of the size, then tail: a file in
// which the key's reader finds no closing marker before the very end.
std::string KeyThenFiller(std::string_view key, std::string_view filler, std::string_view tail,
                          std::size_t size) {
    std::string data(64, 'x');
    data.reserve(size + filler.size());
    data += key;
    while (data.size() + tail.size() < size) {
        data += filler;
    }
    data.resize(size > tail.size() ? size - tail.size() : 0);
    data += tail;
    data.resize(size);
    return data;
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
        case DataKind::Resources:
            return "resources";
        case DataKind::ResourcesWithPatterns:
            return "resources-patterns";
        case DataKind::ProductMarks:
            return "hostile-product-marks";
        case DataKind::ProductSecondMarks:
            return "hostile-product-marks2";
        case DataKind::ProductSpaces:
            return "hostile-product-spaces";
        case DataKind::ProductZeros:
            return "hostile-product-zeros";
        case DataKind::InternalSpaces:
            return "hostile-internal-spaces";
        case DataKind::InternalZeros:
            return "hostile-internal-zeros";
    }
    return "?";
}

std::optional<DataKind> KindNamed(std::string_view name) {
    for (const DataKind kind :
         {DataKind::Random, DataKind::ExecutableLike, DataKind::EveryPattern,
          DataKind::HostileReaders, DataKind::Resources, DataKind::ResourcesWithPatterns,
          DataKind::ProductMarks, DataKind::ProductSecondMarks, DataKind::ProductSpaces,
          DataKind::ProductZeros, DataKind::InternalSpaces, DataKind::InternalZeros}) {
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
            const std::size_t gap = SpreadPatterns(data);
            // The version table stands in the middle, between two patterns.
            const std::string table =
                Entry("CompanyName", "Bench Works") + Entry("ProductName", "Bench Product") +
                Entry("FileVersion", "1.2.3.456") + Entry("InternalName", "benchint") +
                Entry("OriginalFilename", "bench32.exe");
            const std::size_t tableAt = size / 2 + gap / 2;
            if (tableAt + table.size() <= size) {
                data.replace(tableAt, table.size(), table);
            }
            break;
        }
        case DataKind::Resources:
            data = ResourcesWithout(size, 5);
            break;
        case DataKind::ResourcesWithPatterns:
            data = ResourcesWithout(size, 6);
            SpreadPatterns(data);
            break;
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
        case DataKind::ProductMarks: {
            // Both forms of the mark the clean-up removes, as a version resource's 16-bit
            // ProductVersion entry heads carry them; the 0x14 at the end meets the presence
            // test of the name's first approach.
            const std::string key = Utf16("ProductVersion") + "\0\0"s + Utf16("5");
            const std::string marks = "@\0\x1c\0\x01\0"s + key + "@\0\x0e\0\x01\0"s + key;
            data = KeyThenFiller(Utf16("ProductName").substr(0, 21), marks, "\x14", size);
            break;
        }
        case DataKind::ProductSecondMarks:
            // The second of the marks the clean-up removes, as its zero-free text holds it,
            // over and over: each one is looked at by the stage removing the first mark
            // before the stage removing it.
            data = KeyThenFiller(Utf16("ProductName").substr(0, 21), "@\x0e\x01ProductVersion5",
                                 "\x14", size);
            break;
        case DataKind::ProductSpaces:
            data = KeyThenFiller(Utf16("ProductName").substr(0, 21), " ", "\x14", size);
            break;
        case DataKind::ProductZeros:
            data = KeyThenFiller(Utf16("ProductName").substr(0, 21) + "\0a"s, "\0"s, "\x14", size);
            break;
        case DataKind::InternalSpaces:
            data = KeyThenFiller(Utf16("InternalName").substr(0, 23), " ", "", size);
            break;
        case DataKind::InternalZeros:
            data = KeyThenFiller(Utf16("InternalName").substr(0, 23), "\0"s, "", size);
            break;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::vector<std::filesystem::path> RealPeFiles() {
    namespace fs = std::filesystem;
    // Each folder with the file name endings taken from it.
    const std::array<std::pair<fs::path, std::array<std::string_view, 2>>, 2> folders{{
        {"/usr/lib/x86_64-linux-gnu/wine/x86_64-windows", {".dll", ".exe"}},
        {"/usr/x86_64-w64-mingw32/lib", {".dll", ".dll"}},
    }};
    std::vector<fs::path> files;
    const auto take = [&](const fs::path& folder, const std::array<std::string_view, 2>& ends) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file(error) && (extension == ends[0] || extension == ends[1])) {
                files.push_back(entry.path());
            }
        }
    };
    for (const auto& [folder, ends] : folders) {
        take(folder, ends);
    }
    // The runtime libraries of each installed mingw-w64 compiler (/usr/lib/gcc/TARGET/VERSION).
    std::error_code error;
    for (const auto& version : fs::directory_iterator("/usr/lib/gcc/x86_64-w64-mingw32", error)) {
        if (version.is_directory(error)) {
            take(version.path(), {".dll", ".dll"});
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

void WriteRealPe(std::size_t size, const std::filesystem::path& path) {
    const std::vector<std::filesystem::path> files = RealPeFiles();
    if (files.empty()) {
        throw std::runtime_error(
            "no Windows program files installed (packages libwine, "
            "gcc-mingw-w64-x86-64-posix-runtime)");
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> buffer(kChunk * 16);
    std::size_t written = 0;
    while (written < size) {
        const std::size_t before = written;
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            while (written < size && in) {
                in.read(buffer.data(),
                        static_cast<std::streamsize>(std::min(buffer.size(), size - written)));
                const auto got = static_cast<std::size_t>(in.gcount());
                out.write(buffer.data(), static_cast<std::streamsize>(got));
                written += got;
            }
            if (written >= size) {
                break;
            }
        }
        if (written == before) {
            throw std::runtime_error("the Windows program files found are all empty");
        }
    }
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace tarnovel::bench
