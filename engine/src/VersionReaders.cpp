// The two version-string readers and TextBetween. They never parse the executable: each
// finds the UTF-16LE key of one String entry in the raw bytes and cuts the value out up to
// a marker that is expected where the next entry starts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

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

constexpr std::size_t kUnlimited = std::string_view::npos;

// Presence tests and marker searches look at texts as long as the file.
bool Contains(std::string_view text, std::string_view part) {
    return FindBytes(text, part) != std::string_view::npos;
}

// Every cut below is a view into the scan text. A cut that runs to the end of a large file
// is as long as the file, so nothing is copied until the name is known to be wanted.

// text up to its first closeMarker, or all of it.
std::string_view UpTo(std::string_view text, std::string_view closeMarker) {
    return text.substr(0, FindBytes(text, closeMarker));
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A cut too short to hold its tail arises only where the text ends, or the marker stands,
// right after the key; nothing of a name is in it.
std::string_view CutTail(std::string_view text) {
    return text.size() < kTailCut ? std::string_view{} : text.substr(0, text.size() - kTailCut);
}

// Where the first byte that is neither zero nor in skipped stands: zero bytes are skipped a
// word at a time, since a 16-bit text or its padding holds as many zeros as letters.
std::size_t SkipZeros(std::string_view text, std::size_t from, bool spacesToo) {
    const char* const data = text.data();
    std::size_t at = from;
    while (at + sizeof(std::uint64_t) <= text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + at, sizeof word);
        if (word != 0) {
            break;
        }
        at += sizeof word;
    }
    while (at < text.size() && (data[at] == '\0' || (spacesToo && data[at] == ' '))) {
        ++at;
    }
    return at;
}

// How many bytes other than zero text holds, counting no further than stopAt.
std::size_t CountNonZero(std::string_view text, std::size_t stopAt) {
    std::size_t count = 0;
    for (std::size_t at = SkipZeros(text, 0, false); at < text.size() && count < stopAt;
         at = SkipZeros(text, at + 1, false)) {
        ++count;
    }
    return count;
}

// text with its zero bytes removed when that leaves at most longest bytes; none otherwise.
std::optional<std::string> ZeroFree(std::string_view text, std::size_t longest) {
    if (longest != kUnlimited && CountNonZero(text, longest + 1) > longest) {
        return std::nullopt;
    }
    std::string result;
    for (std::size_t at = SkipZeros(text, 0, false); at < text.size();
         at = SkipZeros(text, at + 1, false)) {
        result.push_back(text[at]);
    }
    return result;
}

// ---- The product name's clean-up, as a stream --------------------------------------------
// The product name is the zero-free cut with every "@" ... "ProductVersion5" mark removed,
// then cut at its first comma when long. Its cut may be as long as the file, so it is read
// as a stream of pieces: zero bytes dropped, each mark removed in turn, and the collector at
// the end says when it has all that it can use.

class Stage {
  public:
    Stage() = default;
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    virtual ~Stage() = default;
    // Takes the next piece of the text; false when no more is wanted.
    virtual bool Put(std::string_view piece) = 0;
    // The text has ended.
    virtual void Finish() = 0;
};

// Keeps the first bytes of the text, up to a capacity.
class Collector final : public Stage {
  public:
    explicit Collector(std::size_t capacity) : capacity_(capacity) {}
    bool Put(std::string_view piece) override {
        text_.append(piece.substr(0, capacity_ - text_.size()));
        return text_.size() < capacity_;
    }
    void Finish() override {}
    std::string& Text() { return text_; }

  private:
    std::size_t capacity_;
    std::string text_;
};

// Removes every occurrence of one mark, left to right, as one replace-all over the whole
// text would. The last bytes of a piece may begin a mark that the next piece completes, so
// they wait for it.
class MarkRemover final : public Stage {
  public:
    MarkRemover(std::string_view mark, Stage& next) : mark_(mark), next_(next) {}
    bool Put(std::string_view piece) override {
        pending_.append(piece);
        const std::string_view text = pending_;
        std::size_t from = 0;
        for (std::size_t at = text.find(mark_); at != std::string_view::npos;
             at = text.find(mark_, from)) {
            if (!next_.Put(text.substr(from, at - from))) {
                return false;
            }
            from = at + mark_.size();
        }
        const std::size_t waiting = std::min(text.size() - from, mark_.size() - 1);
        if (!next_.Put(text.substr(from, text.size() - from - waiting))) {
            return false;
        }
        pending_.erase(0, text.size() - waiting);
        return true;
    }
    void Finish() override {
        if (next_.Put(pending_)) {
            next_.Finish();
        }
    }

  private:
    std::string_view mark_;
    Stage& next_;
    std::string pending_;
};

// Hands text to next with its zero bytes removed, a bounded piece at a time.
void PutZeroFree(std::string_view text, Stage& next) {
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    std::string piece;
    piece.reserve(kPiece);
    for (std::size_t at = SkipZeros(text, 0, false); at < text.size();) {
        piece.clear();
        while (at < text.size() && piece.size() < kPiece) {
            piece.push_back(text[at]);
            at = SkipZeros(text, at + 1, false);
        }
        if (!next.Put(piece)) {
            return;
        }
    }
    next.Finish();
}

// The product name from text, the cut whose zero-free form is the name before its marks are
// removed: whole when it has at most longest bytes, none otherwise.
std::optional<std::string> CleanProductName(std::string_view text, std::size_t longest) {
    // Past the comma-cut limit only the part before the first comma can still be short, so
    // a limited reader needs no more than the limit and one byte beyond both.
    const std::size_t wanted =
        longest == kUnlimited ? kUnlimited : std::max(longest, kCommaCutLimit) + 1;
    Collector collector(wanted);
    MarkRemover chars(kVersionMarkChars, collector);
    MarkRemover bytes(kVersionMarkBytes, chars);
    PutZeroFree(text, bytes);
    std::string& name = collector.Text();
    if (name.size() > kCommaCutLimit) {
        name.resize(std::min(name.size(), name.find(',')));
    }
    if (longest != kUnlimited && name.size() > longest) {
        return std::nullopt;
    }
    return std::move(name);
}

std::optional<std::string> InternalNameFrom(std::string_view scanText, std::size_t keyAt,
                                            std::size_t longest) {
    if (keyAt == std::string_view::npos) {
        return std::string{};
    }
    const std::string_view afterKey = scanText.substr(keyAt + kInternalNameKey.size());
    if (Contains(scanText, kInternalClose)) {
        // The limit counts the zero bytes of the cut: a 16-bit name of up to 31 characters
        // with its padding fits, a cut that ran past the entry does not.
        const std::string_view cut = Trim(UpTo(afterKey, kInternalClose));
        if (cut.size() <= kFirstApproachLimit) {
            return ZeroFree(cut, longest);
        }
    }
    return ZeroFree(CutTail(Trim(UpTo(afterKey, kInternalFallbackClose))), longest);
}

std::optional<std::string> ProductNameFrom(std::string_view scanText, std::size_t keyAt,
                                           std::size_t longest) {
    if (keyAt == std::string_view::npos) {
        return std::string{};
    }
    const std::string_view afterKey = scanText.substr(keyAt + kProductNameKey.size());
    if (Contains(scanText, kProductPresence)) {
        // Zero bytes go before leading spaces, so the spaces and zeros at the start are
        // skipped together; what is left counts without its zero bytes.
        const std::string_view cut = CutTail(Trim(UpTo(afterKey, kProductClose)));
        const std::string_view name = cut.substr(SkipZeros(cut, 0, true));
        if (CountNonZero(name, kFirstApproachLimit + 1) <= kFirstApproachLimit) {
            return CleanProductName(name, longest);
        }
    } else if (!Contains(scanText, kProductFallbackClose)) {
        return std::string{};
    }
    return CleanProductName(Trim(UpTo(afterKey, kProductFallbackClose)), longest);
}

}  // namespace

std::string TextBetween(std::string_view text, std::string_view openMarker,
                        std::string_view closeMarker) {
    const std::size_t open = FindBytes(text, openMarker);
    if (text.empty() || open == std::string_view::npos) {
        return {};
    }
    return std::string(UpTo(text.substr(open + openMarker.size()), closeMarker));
}

std::string GetInternalName(std::string_view scanText) {
    return *InternalNameFrom(scanText, FindBytes(scanText, kInternalNameKey), kUnlimited);
}

std::string GetProductName(std::string_view scanText) {
    return *ProductNameFrom(scanText, FindBytes(scanText, kProductNameKey), kUnlimited);
}

}  // namespace mFileScan

namespace tarnovel::detail {

std::string_view ProductNameKey() {
    return mFileScan::kProductNameKey;
}

std::string_view InternalNameKey() {
    return mFileScan::kInternalNameKey;
}

std::optional<std::string> ProductNameAt(std::string_view scanText, std::size_t keyAt,
                                         std::size_t longest) {
    return mFileScan::ProductNameFrom(scanText, keyAt, longest);
}

std::optional<std::string> InternalNameAt(std::string_view scanText, std::size_t keyAt,
                                          std::size_t longest) {
    return mFileScan::InternalNameFrom(scanText, keyAt, longest);
}

}  // namespace tarnovel::detail
