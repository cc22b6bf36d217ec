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
#include "VersionKeys.h"
#include "tarnovel/mFileScan.h"

namespace mFileScan {

namespace {

using namespace std::string_view_literals;

using tarnovel::detail::kInternalNameKey;
using tarnovel::detail::kProductNameKey;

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

// A reader asked for any name returns it whatever its length, the empty one included. One
// asked for names of at most some length returns only a name worth showing: one of 1 to
// that many bytes.
constexpr std::size_t kAnyLength = std::string_view::npos;

std::optional<std::string> Wanted(std::string name, std::size_t longest) {
    if (longest != kAnyLength && (name.empty() || name.size() > longest)) {
        return std::nullopt;
    }
    return name;
}

bool Contains(std::string_view text, std::string_view part) {
    return FindBytes(text, part) != std::string_view::npos;
}

// Every cut below is a view into the scan text. A cut whose closing marker is missing runs
// to the end of the file, so nothing is copied until the name is known to be wanted, and no
// marker is searched for further than a short name could reach.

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

// Where the first byte at or after from that is not zero (nor a space, with spacesToo)
// stands. Zero bytes are skipped a word at a time: a 16-bit text and its padding hold as
// many zeros as letters.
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

// Copies the bytes of text that are not zero to out, in order; how many. Each byte is
// written and kept only if it is no zero: no branch that a 16-bit text, zero after letter,
// would make the processor guess wrong at every other byte. The pointers are locals, so a
// byte written cannot be taken to change them.
// Eight zero bytes in a row, as long runs of padding hold them, are passed over as one.
std::size_t KeepNonZero(std::string_view text, char* out) {
    const char* in = text.data();
    const char* const end = in + text.size();
    char* const start = out;
    while (end - in >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, in, sizeof word);
        if (word == 0) {
            in += 8;
            continue;
        }
        for (const char* const stop = in + 8; in != stop; ++in) {
            *out = *in;
            out += *in != '\0' ? 1 : 0;
        }
    }
    for (; in != end; ++in) {
        *out = *in;
        out += *in != '\0' ? 1 : 0;
    }
    return static_cast<std::size_t>(out - start);
}

// text with its zero bytes removed, when that is wanted (see Wanted). The result is sized
// by the bytes kept, not by the cut: a cut that runs through a long run of zero bytes to the
// end of the file keeps next to nothing of it.
std::optional<std::string> ZeroFree(std::string_view text, std::size_t longest) {
    const std::size_t kept = CountNonZero(text, longest == kAnyLength ? kAnyLength : longest + 1);
    if (longest != kAnyLength && kept > longest) {
        return std::nullopt;
    }
    // KeepNonZero writes each byte before it knows whether to keep it: one byte of room more.
    std::string result(kept + 1, '\0');
    result.resize(KeepNonZero(text, result.data()));
    return Wanted(std::move(result), longest);
}

// The first closeMarker in text that starts before `before`; npos when none does.
std::size_t FindBefore(std::string_view text, std::string_view closeMarker, std::size_t before) {
    if (before >= text.size()) {
        return FindBytes(text, closeMarker);
    }
    return FindBytes(text.substr(0, before + closeMarker.size() - 1), closeMarker);
}

// A byte that is neither zero nor a space ends up in the name whatever the cleaning does
// around it, but for the tail cut. Just past the count-th of them in text; text.size() when
// text holds fewer.
std::size_t PastSolidBytes(std::string_view text, std::size_t count) {
    if (count == kAnyLength) {
        return text.size();
    }
    std::size_t seen = 0;
    for (std::size_t at = SkipZeros(text, 0, true); at < text.size();
         at = SkipZeros(text, at + 1, true)) {
        if (++seen == count) {
            return at + 1;
        }
    }
    return text.size();
}

// Where the cut of text up to its first closeMarker ends, if that cut holds fewer than
// `solid` solid bytes: the marker's position, or text.size() when no marker follows and the
// cut is all of text. None when the cut holds at least that many and so is too long.
std::optional<std::size_t> CutEndBySolidBytes(std::string_view text, std::string_view closeMarker,
                                              std::size_t solid) {
    const std::size_t window = PastSolidBytes(text, solid);
    const std::size_t close = FindBefore(text, closeMarker, window);
    if (close != std::string_view::npos) {
        return close;
    }
    if (window == text.size()) {
        return text.size();
    }
    return std::nullopt;
}

// The same for a cut that may hold at most `longest` bytes, zero bytes counted, once its
// spaces at both ends are trimmed. The marker begins with no space, so past the window it
// can end a short cut only where spaces alone lead up to it.
std::optional<std::size_t> CutEndByTrimmedLength(std::string_view text,
                                                 std::string_view closeMarker,
                                                 std::size_t longest) {
    const std::size_t first = std::min(text.find_first_not_of(' '), text.size());
    const std::size_t last = first + longest;  // a marker starting here or before is near
    const std::size_t close = FindBefore(text, closeMarker, last + 1);
    if (close != std::string_view::npos) {
        return close;
    }
    if (last >= text.size()) {
        return text.size();
    }
    const std::size_t next = text.find_first_not_of(' ', last);
    if (next == std::string_view::npos) {
        return text.size();  // only spaces follow, which the trim takes away
    }
    if (text.substr(next).starts_with(closeMarker)) {
        return next;
    }
    return std::nullopt;
}

// ---- The product name's clean-up, as a stream --------------------------------------------
// The product name is its cut with zero bytes and every "@" ... "ProductVersion5" mark
// removed, then cut at its first comma when long. The cut may be as long as the file, so it
// is read as a stream of bounded pieces, and the collector at the end says when it has all
// that it can use.

constexpr std::size_t kPiece = std::size_t{64} << 10;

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

// Hands text to next with its zero bytes removed, a bounded piece at a time; false when
// next wants no more.
bool PutZeroFree(std::string_view text, Stage& next) {
    std::string piece(kPiece, '\0');
    for (std::size_t at = SkipZeros(text, 0, false); at < text.size();) {
        const std::size_t end = std::min(text.size(), at + kPiece);
        const std::size_t kept = KeepNonZero(text.substr(at, end - at), piece.data());
        at = end;
        if (kept != 0 && !next.Put(std::string_view(piece).substr(0, kept))) {
            return false;
        }
        at = SkipZeros(text, at, false);
    }
    return true;
}

bool PutSpaces(std::size_t count, Stage& next) {
    const std::string spaces(std::min(count, kPiece), ' ');
    for (; count > 0; count -= std::min(count, kPiece)) {
        if (!next.Put(std::string_view(spaces).substr(0, std::min(count, kPiece)))) {
            return false;
        }
    }
    return true;
}

// The stages of the clean-up, fed by the zero-free bytes of a cut.
class ProductCleanup {
  public:
    // Past the comma-cut limit only the part before the first comma can still be short, so
    // a reader of short names needs no more than the limit and one byte beyond both.
    explicit ProductCleanup(std::size_t longest)
        : longest_(longest),
          collector_(longest == kAnyLength ? kAnyLength : std::max(longest, kCommaCutLimit) + 1) {}
    Stage& Input() { return bytes_; }
    std::optional<std::string> Name() {
        std::string& name = collector_.Text();
        if (name.size() > kCommaCutLimit) {
            name.resize(std::min(name.size(), name.find(',')));
        }
        return Wanted(std::move(name), longest_);
    }

  private:
    std::size_t longest_;
    Collector collector_;
    MarkRemover chars_{kVersionMarkChars, collector_};
    MarkRemover bytes_{kVersionMarkBytes, chars_};
};

// The product name from a cut already trimmed (the first approach's).
std::optional<std::string> CleanProductName(std::string_view cut, std::size_t longest) {
    ProductCleanup cleanup(longest);
    if (PutZeroFree(cut, cleanup.Input())) {
        cleanup.Input().Finish();
    }
    return cleanup.Name();
}

struct FallbackName {
    std::optional<std::string> name;
    bool closed = false;  // the closing marker was met after the key
};

// The product name's fallback: the cut of afterKey up to U+0000 "," U+0000, trimmed and
// cleaned. The marker is searched for piece by piece as the cut is read, so a reader of
// short names stops as soon as it has all it can use. Spaces are held back until a byte
// that is not one follows them, since the trim takes them away at the end of the cut.
FallbackName ProductFallback(std::string_view afterKey, std::size_t longest) {
    ProductCleanup cleanup(longest);
    Stage& input = cleanup.Input();
    const std::size_t end = afterKey.size();
    const std::size_t markerTail = kProductFallbackClose.size() - 1;
    FallbackName result;
    std::size_t held = 0;
    bool more = true;
    for (std::size_t at = std::min(afterKey.find_first_not_of(' '), end); more && at < end;) {
        const std::size_t pieceEnd = std::min(end, at + kPiece);
        const std::size_t close = FindBytes(
            afterKey.substr(at, std::min(end, pieceEnd + markerTail) - at), kProductFallbackClose);
        result.closed = close != std::string_view::npos;
        const std::size_t stop = result.closed ? at + close : pieceEnd;
        const std::string_view raw = afterKey.substr(at, stop - at);
        const std::size_t lastSolid = raw.find_last_not_of(' ');
        if (lastSolid == std::string_view::npos) {
            held += raw.size();
        } else {
            more = PutSpaces(held, input) && PutZeroFree(raw.substr(0, lastSolid + 1), input);
            held = raw.size() - lastSolid - 1;
        }
        at = result.closed ? end : stop;
    }
    if (more) {
        input.Finish();  // the spaces still held end the cut: trimmed
    }
    result.name = cleanup.Name();
    return result;
}

std::optional<std::string> InternalNameFrom(std::string_view scanText, std::size_t keyAt,
                                            std::size_t longest) {
    if (keyAt == std::string_view::npos) {
        return Wanted({}, longest);
    }
    const std::string_view afterKey = scanText.substr(keyAt + kInternalNameKey.size());
    // The first approach runs where "<" U+0000 occurs anywhere in the text. The limit counts
    // the zero bytes of the cut: a 16-bit name of up to 31 characters with its padding fits,
    // a cut that ran past the entry does not. A marker ahead of the key counts for the test
    // (none can overlap the key, whose bytes are letters and zeros), the cut then runs on.
    if (const auto end = CutEndByTrimmedLength(afterKey, kInternalClose, kFirstApproachLimit)) {
        const std::string_view cut = Trim(afterKey.substr(0, *end));
        if (cut.size() <= kFirstApproachLimit &&
            (*end < afterKey.size() || Contains(scanText.substr(0, keyAt), kInternalClose))) {
            return ZeroFree(cut, longest);
        }
    }
    // The fallback's tail cut takes at most five of the cut's solid bytes.
    const std::size_t solid = longest == kAnyLength ? kAnyLength : longest + kTailCut + 1;
    const auto end = CutEndBySolidBytes(afterKey, kInternalFallbackClose, solid);
    if (!end) {
        return std::nullopt;
    }
    return ZeroFree(CutTail(Trim(afterKey.substr(0, *end))), longest);
}

std::optional<std::string> ProductNameFrom(std::string_view scanText, std::size_t keyAt,
                                           std::size_t longest) {
    if (keyAt == std::string_view::npos) {
        return Wanted({}, longest);
    }
    const std::string_view afterKey = scanText.substr(keyAt + kProductNameKey.size());
    // Whether U+0014 occurs anywhere, once it has been needed.
    std::optional<bool> presence;
    // The first approach keeps at most 64 bytes once its tail of five is cut: a cut of 70
    // solid bytes is too long wherever its marker stands.
    if (const auto end =
            CutEndBySolidBytes(afterKey, kProductClose, kFirstApproachLimit + kTailCut + 1)) {
        if (*end < afterKey.size()) {
            presence = true;  // the closing marker begins with U+0014
        }
        // Zero bytes go before leading spaces, so the spaces and zeros at the start are
        // skipped together; what is left counts without its zero bytes.
        const std::string_view cut = CutTail(Trim(afterKey.substr(0, *end)));
        const std::string_view name = cut.substr(SkipZeros(cut, 0, true));
        if (CountNonZero(name, kFirstApproachLimit + 1) <= kFirstApproachLimit) {
            if (!presence) {
                presence = Contains(scanText, kProductPresence);
            }
            if (*presence) {
                return CleanProductName(name, longest);
            }
        }
    }
    // The fallback runs after a first approach that was too long, or without one where
    // U+0000 "," U+0000 occurs; without either marker the name is empty. A fallback that met
    // its marker after the key runs either way; otherwise the tests are made only when there
    // is a name to lose by them.
    FallbackName fallback = ProductFallback(afterKey, longest);
    if (fallback.closed || !fallback.name || fallback.name->empty()) {
        return std::move(fallback.name);
    }
    if ((presence ? *presence : Contains(scanText, kProductPresence)) ||
        Contains(scanText, kProductFallbackClose)) {
        return std::move(fallback.name);
    }
    return Wanted({}, longest);
}

}  // namespace

std::string TextBetween(std::string_view text, std::string_view openMarker,
                        std::string_view closeMarker) {
    const std::size_t open = FindBytes(text, openMarker);
    if (text.empty() || open == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = text.substr(open + openMarker.size());
    return std::string(rest.substr(0, FindBytes(rest, closeMarker)));
}

std::string GetInternalName(std::string_view scanText) {
    return *InternalNameFrom(scanText, FindBytes(scanText, kInternalNameKey), kAnyLength);
}

std::string GetProductName(std::string_view scanText) {
    return *ProductNameFrom(scanText, FindBytes(scanText, kProductNameKey), kAnyLength);
}

}  // namespace mFileScan

namespace tarnovel::detail {

std::optional<std::string> ProductNameAt(std::string_view scanText, std::size_t keyAt,
                                         std::size_t longest) {
    return mFileScan::ProductNameFrom(scanText, keyAt, longest);
}

std::optional<std::string> InternalNameAt(std::string_view scanText, std::size_t keyAt,
                                          std::size_t longest) {
    return mFileScan::InternalNameFrom(scanText, keyAt, longest);
}

}  // namespace tarnovel::detail
