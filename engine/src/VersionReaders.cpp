// The two version-string readers and TextBetween. They never parse the executable: each
// finds the UTF-16LE key of one String entry in the raw bytes and cuts the value out up to
// a marker that is expected where the next entry starts.
#include <cstddef>

#include "ScanPass.h"
#include "tarnovel/mFileScan.h"

namespace mFileScan {

namespace {

using namespace std::string_view_literals;

// The key words in UTF-16LE read one byte per character, less the zero byte after the last
// letter: the text after a found key starts with that zero byte.
constexpr std::string_view kProductNameKey = "P\0r\0o\0d\0u\0c\0t\0N\0a\0m\0e"sv;
constexpr std::string_view kInternalNameKey = "I\0n\0t\0e\0r\0n\0a\0l\0N\0a\0m\0e"sv;

// The 16-bit value 60, the wLength of a following 60-byte entry.
constexpr std::string_view kInternalClose = "<\0"sv;
// The high byte of the next entry's wValueLength and the low byte of its wType 1.
constexpr std::string_view kInternalFallbackClose = "\0\x01"sv;
// A following entry's wValueLength 20 and the low byte of its wType 1.
constexpr std::string_view kProductPresence = "\x14"sv;
constexpr std::string_view kProductClose = "\x14\0\x01"sv;
// A terminator's last zero byte and a next wLength of 44, or a comma in a 16-bit value.
constexpr std::string_view kProductFallbackClose = "\0,\0"sv;
// A 64-byte ProductVersion entry (wValueLength 28 in bytes or 14 in characters), its key
// and the leading "5" of its value, as they read once zero bytes are gone.
constexpr std::string_view kVersionMarkBytes = "@\x1c\x01ProductVersion5"sv;
constexpr std::string_view kVersionMarkChars = "@\x0e\x01ProductVersion5"sv;

// A first approach longer than this ran past its entry; the fallback is tried instead.
constexpr std::size_t kFirstApproachLimit = 64;
// A product name longer than this ran into a version value and is cut at its first comma.
constexpr std::size_t kCommaCutLimit = 32;
// The cuts of the product name's first approach and the internal name's fallback end with
// the next entry's header bytes and padding; five characters of them stand at the end.
constexpr std::size_t kTailCut = 5;

using tarnovel::detail::FindBytes;

// Presence tests and marker searches look at texts as long as the file.
bool Contains(std::string_view text, std::string_view part) {
    return FindBytes(text, part) != std::string_view::npos;
}

// The part of text after the marker of openSize bytes at openAt, up to the first
// closeMarker after it, or to the end of text.
std::string Cut(std::string_view text, std::size_t openAt, std::size_t openSize,
                std::string_view closeMarker) {
    const std::string_view rest = text.substr(openAt + openSize);
    const std::size_t close = FindBytes(rest, closeMarker);
    return std::string(close == std::string_view::npos ? rest : rest.substr(0, close));
}

std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string TrimLeft(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string{} : std::string(text.substr(first));
}

std::string RemoveZeros(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c != '\0') {
            result.push_back(c);
        }
    }
    return result;
}

// A cut too short to hold its tail arises only where the text ends, or the marker stands,
// right after the key; nothing of a name is in it.
std::string CutTail(std::string_view text) {
    return text.size() < kTailCut ? std::string{}
                                  : std::string(text.substr(0, text.size() - kTailCut));
}

std::string RemoveAll(std::string_view text, std::string_view mark) {
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(mark); at != std::string_view::npos;
         at = text.find(mark, from)) {
        result.append(text.substr(from, at - from));
        from = at + mark.size();
    }
    result.append(text.substr(from));
    return result;
}

std::string InternalFallback(std::string_view scanText, std::size_t keyAt) {
    return RemoveZeros(
        CutTail(Trim(Cut(scanText, keyAt, kInternalNameKey.size(), kInternalFallbackClose))));
}

std::string ProductFallback(std::string_view scanText, std::size_t keyAt) {
    return RemoveZeros(Trim(Cut(scanText, keyAt, kProductNameKey.size(), kProductFallbackClose)));
}

std::string InternalNameFrom(std::string_view scanText, std::size_t keyAt) {
    if (keyAt == std::string_view::npos) {
        return {};
    }
    if (Contains(scanText, kInternalClose)) {
        // The limit counts the zero bytes of the cut: a 16-bit name of up to 31 characters
        // with its padding fits, a cut that ran past the entry does not.
        const std::string cut = Trim(Cut(scanText, keyAt, kInternalNameKey.size(), kInternalClose));
        if (cut.size() <= kFirstApproachLimit) {
            return RemoveZeros(cut);
        }
    }
    return InternalFallback(scanText, keyAt);
}

std::string ProductNameFrom(std::string_view scanText, std::size_t keyAt) {
    std::string name;
    const bool hasKey = keyAt != std::string_view::npos;
    if (hasKey && Contains(scanText, kProductPresence)) {
        name = TrimLeft(RemoveZeros(
            CutTail(Trim(Cut(scanText, keyAt, kProductNameKey.size(), kProductClose)))));
        if (name.size() > kFirstApproachLimit) {
            name = ProductFallback(scanText, keyAt);
        }
    } else if (hasKey && Contains(scanText, kProductFallbackClose)) {
        name = ProductFallback(scanText, keyAt);
    }
    if (Contains(name, kVersionMarkBytes)) {
        name = RemoveAll(name, kVersionMarkBytes);
    }
    if (Contains(name, kVersionMarkChars)) {
        name = RemoveAll(name, kVersionMarkChars);
    }
    if (name.size() > kCommaCutLimit) {
        name = TextBetween(name, {}, ",");
    }
    return name;
}

}  // namespace

std::string TextBetween(std::string_view text, std::string_view openMarker,
                        std::string_view closeMarker) {
    const std::size_t open = FindBytes(text, openMarker);
    if (text.empty() || open == std::string_view::npos) {
        return {};
    }
    return Cut(text, open, openMarker.size(), closeMarker);
}

std::string GetInternalName(std::string_view scanText) {
    return InternalNameFrom(scanText, FindBytes(scanText, kInternalNameKey));
}

std::string GetProductName(std::string_view scanText) {
    return ProductNameFrom(scanText, FindBytes(scanText, kProductNameKey));
}

}  // namespace mFileScan

namespace tarnovel::detail {

std::string_view ProductNameKey() {
    return mFileScan::kProductNameKey;
}

std::string_view InternalNameKey() {
    return mFileScan::kInternalNameKey;
}

std::string ProductNameAt(std::string_view scanText, std::size_t keyAt) {
    return mFileScan::ProductNameFrom(scanText, keyAt);
}

std::string InternalNameAt(std::string_view scanText, std::size_t keyAt) {
    return mFileScan::InternalNameFrom(scanText, keyAt);
}

}  // namespace tarnovel::detail
