// The two version-string readers and TextBetween. They never parse the executable: each
// finds the UTF-16LE key of one String entry in the raw bytes and cuts the value out up to
// a marker that is expected where the next entry starts.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// Both are as long, and each begins with the one "@" it holds, so no two of its
// occurrences overlap.
constexpr std::size_t kVersionMarkSize = kVersionMarkBytes.size();
static_assert(kVersionMarkChars.size() == kVersionMarkSize);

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

// ---- Runs of padding ------------------------------------------------------------------------
// A hostile file can follow a key with a gigabyte of spaces or zero bytes, through which a
// cut runs to the end of the file; the readers pass such runs over 32 bytes at a time.

constexpr std::uint64_t kSpaces = 0x2020202020202020ULL;

// Which bytes a run is made of: zero bytes, spaces, or either.
enum class Padding { Zeros, Spaces, ZerosOrSpaces };

// Whether all eight bytes of word are padding of the kind. A byte is zero or a space exactly
// when no bit but 0x20 is set in it.
constexpr bool AllPadding(std::uint64_t word, Padding kind) {
    switch (kind) {
        case Padding::Zeros:
            return word == 0;
        case Padding::Spaces:
            return word == kSpaces;
        case Padding::ZerosOrSpaces:
            return (word & ~kSpaces) == 0;
    }
    return false;
}

constexpr bool IsPadding(char c, Padding kind) {
    return (c == '\0' && kind != Padding::Spaces) || (c == ' ' && kind != Padding::Zeros);
}

std::uint64_t WordAt(const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Whether the 32 bytes at `at` are all padding of the kind: four words tested together.
bool BlockIsPadding(const char* at, Padding kind) {
    const std::uint64_t a = WordAt(at);
    const std::uint64_t b = WordAt(at + 8);
    const std::uint64_t c = WordAt(at + 16);
    const std::uint64_t d = WordAt(at + 24);
    switch (kind) {
        case Padding::Zeros:
            return (a | b | c | d) == 0;
        case Padding::Spaces:
            return ((a ^ kSpaces) | (b ^ kSpaces) | (c ^ kSpaces) | (d ^ kSpaces)) == 0;
        case Padding::ZerosOrSpaces:
            return ((a | b | c | d) & ~kSpaces) == 0;
    }
    return false;
}

// Where the first byte at or after from that is not padding of the kind stands;
// text.size() when there is none.
std::size_t SkipPadding(std::string_view text, std::size_t from, Padding kind) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t at = from;
    while (at + 32 <= size && BlockIsPadding(data + at, kind)) {
        at += 32;
    }
    while (at + 8 <= size && AllPadding(WordAt(data + at), kind)) {
        at += 8;
    }
    while (at < size && IsPadding(data[at], kind)) {
        ++at;
    }
    return at;
}

// Just past the last byte of text that is not padding of the kind; 0 when there is none.
std::size_t PastLastSolid(std::string_view text, Padding kind) {
    const char* const data = text.data();
    std::size_t end = text.size();
    while (end >= 32 && BlockIsPadding(data + end - 32, kind)) {
        end -= 32;
    }
    while (end >= 8 && AllPadding(WordAt(data + end - 8), kind)) {
        end -= 8;
    }
    while (end > 0 && IsPadding(data[end - 1], kind)) {
        --end;
    }
    return end;
}

std::size_t FirstNotSpace(std::string_view text, std::size_t from = 0) {
    return SkipPadding(text, from, Padding::Spaces);
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = FirstNotSpace(text);
    if (first == text.size()) {
        return {};
    }
    return text.substr(first, PastLastSolid(text, Padding::Spaces) - first);
}

// A cut too short to hold its tail arises only where the text ends, or the marker stands,
// right after the key; nothing of a name is in it.
std::string_view CutTail(std::string_view text) {
    return text.size() < kTailCut ? std::string_view{} : text.substr(0, text.size() - kTailCut);
}

// Where the first byte at or after from that is not zero (nor a space, with spacesToo)
// stands.
std::size_t SkipZeros(std::string_view text, std::size_t from, bool spacesToo) {
    if (from < text.size() && !IsPadding(text[from], Padding::ZerosOrSpaces)) {
        return from;  // the common case inside a name, answered without the block tests
    }
    return SkipPadding(text, from, spacesToo ? Padding::ZerosOrSpaces : Padding::Zeros);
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

// Room that KeepNonZero's output needs past the last byte it keeps: it writes some bytes
// before it knows whether to keep them.
constexpr std::size_t kKeepSlack = 8;

// Copies the bytes of text that are not zero to out, in order; how many. Sixteen bytes are
// looked at together where the processor can: zero runs are passed over, 16-bit text (a
// letter and a zero, eight times) gives its eight letters at once, and other bytes are
// copied whole when none is zero. What is left goes a byte at a time, each byte written and
// kept only if it is no zero: no branch that irregular text would make the processor guess
// wrong at every other byte. The pointers are locals, so a byte written cannot be taken to
// change them.
std::size_t KeepNonZero(std::string_view text, char* out) {
    const char* in = text.data();
    const char* const end = in + text.size();
    char* const start = out;
    const auto keepBytes = [&out](const char* from, const char* to) {
        for (; from != to; ++from) {
            *out = *from;
            out += *from != '\0' ? 1 : 0;
        }
    };
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (end - in >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        // Bit i is set where byte i is zero.
        const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero));
        constexpr int kOdd = 0xAAAA;
        constexpr int kEven = 0x5555;
        if (zeros == 0xFFFF) {
            in += 16;
            continue;
        }
        if (zeros == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
            out += 16;
            in += 16;
            continue;
        }
        if ((zeros & kOdd) == kOdd || (zeros & kEven) == kEven) {
            // 16-bit text, its letters at the even places or at the odd ones: each 16-bit
            // lane holds one letter below 256, which packing keeps exactly.
            const bool odd = (zeros & kOdd) != kOdd;
            const __m128i lanes = odd ? _mm_srli_epi16(bytes, 8) : bytes;
            const __m128i letters = _mm_packus_epi16(lanes, lanes);
            // A 16-bit zero among the letters (a string's terminator) is dropped by storing
            // all eight and moving on past the letters before it.
            auto rest = static_cast<std::uint64_t>(_mm_cvtsi128_si64(letters));
            auto zeroLetters =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(letters, zero)) & 0xFF);
            unsigned left = 8;
            while (zeroLetters != 0) {
                const auto before = static_cast<unsigned>(std::countr_zero(zeroLetters));
                std::memcpy(out, &rest, sizeof rest);
                out += before;
                rest = before == 7 ? 0 : rest >> (8 * (before + 1));
                zeroLetters >>= before + 1;
                left -= before + 1;
            }
            std::memcpy(out, &rest, sizeof rest);
            out += left;
            in += 16;
            continue;
        }
        keepBytes(in, in + 16);
        in += 16;
    }
#endif
    keepBytes(in, end);
    return static_cast<std::size_t>(out - start);
}

// text with its zero bytes removed, when that is wanted (see Wanted). The result is sized
// by the bytes kept, not by the cut: a cut that runs through a long run of zero bytes to the
// end of the file keeps next to nothing of it.
// The bytes of text that are not zero, in order, when there are at most `most` of them:
// gathered in the one walk that counts them.
std::optional<std::string> NonZeroBytes(std::string_view text, std::size_t most) {
    std::string kept;
    for (std::size_t at = SkipZeros(text, 0, false); at < text.size();
         at = SkipZeros(text, at + 1, false)) {
        if (kept.size() == most) {
            return std::nullopt;
        }
        kept.push_back(text[at]);
    }
    return kept;
}

std::optional<std::string> ZeroFree(std::string_view text, std::size_t longest) {
    if (longest != kAnyLength) {
        std::optional<std::string> name = NonZeroBytes(text, longest);
        return name ? Wanted(std::move(*name), longest) : std::nullopt;
    }
    const std::size_t kept = CountNonZero(text, kAnyLength);
    std::string result(kept + kKeepSlack, '\0');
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
    const std::size_t first = FirstNotSpace(text);
    const std::size_t last = first + longest;  // a marker starting here or before is near
    const std::size_t close = FindBefore(text, closeMarker, last + 1);
    if (close != std::string_view::npos) {
        return close;
    }
    if (last >= text.size()) {
        return text.size();
    }
    const std::size_t next = FirstNotSpace(text, last);
    if (next == text.size()) {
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
    // A run of marks that the clean-up removes whole stood here, left out of the text: no
    // mark that begins before it can end after it, so what waits for more text is final.
    // False when no more is wanted.
    virtual bool Break() = 0;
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
    bool Break() override { return text_.size() < capacity_; }
    void Finish() override {}
    std::string& Text() { return text_; }

  private:
    std::size_t capacity_;
    std::string text_;
};

// Removes every occurrence of one mark, left to right, as one replace-all over the whole
// text would. The last bytes of a piece may begin a mark that the next piece completes, so
// they wait for it. What is left of a piece goes on in one call: a text made of marks
// would otherwise cost the next stage a call for every mark.
class MarkRemover final : public Stage {
  public:
    // other, when given, is a mark that the text may hold in runs with this one and that
    // this stage passes on whole.
    MarkRemover(std::string_view mark, std::string_view other, Stage& next)
        : mark_(mark.data()), other_(other.empty() ? nullptr : other.data()), next_(next) {}
    bool Put(std::string_view piece) override {
        pending_.append(piece);
        const std::string_view text = pending_;
        kept_.clear();
        std::size_t from = 0;
        for (std::size_t at = Find(text, 0); at != std::string_view::npos; at = Find(text, from)) {
            kept_.append(text.substr(from, at - from));
            from = at;
            // Marks in a row, as a run of version entries holds them, are passed over
            // without a search each. Neither mark holds an "@" past its first byte, so no
            // mark of either kind begins inside one or reaches across it: a run of the
            // other mark is one the next stage would remove whole, and it is left out of
            // the text as such, where handing it on would cost that stage its search.
            for (;;) {
                if (IsMarkAt(text, from, mark_)) {
                    from += kVersionMarkSize;
                } else if (other_ != nullptr && IsMarkAt(text, from, other_)) {
                    if (!kept_.empty() && !next_.Put(kept_)) {
                        return false;
                    }
                    kept_.clear();
                    do {
                        from += kVersionMarkSize;
                    } while (IsMarkAt(text, from, other_));
                    if (!next_.Break()) {
                        return false;
                    }
                } else {
                    break;
                }
            }
        }
        const std::size_t waiting = std::min(text.size() - from, kVersionMarkSize - 1);
        kept_.append(text.substr(from, text.size() - from - waiting));
        pending_.erase(0, text.size() - waiting);
        return kept_.empty() || next_.Put(kept_);
    }
    bool Break() override {
        // A mark begins with its one "@", and so does the run: none that began in what
        // waits can reach into it.
        if (!pending_.empty() && !next_.Put(pending_)) {
            return false;
        }
        pending_.clear();
        return next_.Break();
    }
    void Finish() override {
        if (next_.Put(pending_)) {
            next_.Finish();
        }
    }

  private:
    // A compare of a size known as the program compiles, which takes a few instructions
    // where a call to the library's would cost more than the compare itself.
    [[nodiscard]] static bool IsMarkAt(std::string_view text, std::size_t at, const char* mark) {
        return at + kVersionMarkSize <= text.size() &&
               std::memcmp(text.data() + at, mark, kVersionMarkSize) == 0;
    }
    [[nodiscard]] std::size_t Find(std::string_view text, std::size_t from) const {
        while (from + kVersionMarkSize <= text.size()) {
            const void* const at =
                std::memchr(text.data() + from, '@', text.size() - from - kVersionMarkSize + 1);
            if (at == nullptr) {
                break;
            }
            from = static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
            if (IsMarkAt(text, from, mark_) ||
                (other_ != nullptr && IsMarkAt(text, from, other_))) {
                return from;
            }
            ++from;
        }
        return std::string_view::npos;
    }

    const char* mark_;   // kVersionMarkSize bytes
    const char* other_;  // the same, or none
    Stage& next_;
    std::string pending_;
    std::string kept_;  // what is left of the current piece
};

// The two marks as the 16-bit ProductVersion entry heads of a version resource hold them:
// each letter followed by a zero byte, and the key's terminator before the "5" of the value.
constexpr std::string_view kVersionEntryBytes =
    "@\0\x1c\0\x01\0P\0r\0o\0d\0u\0c\0t\0V\0e\0r\0s\0i\0o\0n\0\0\0"
    "5\0"sv;
constexpr std::string_view kVersionEntryChars =
    "@\0\x0e\0\x01\0P\0r\0o\0d\0u\0c\0t\0V\0e\0r\0s\0i\0o\0n\0\0\0"
    "5\0"sv;
constexpr std::size_t kVersionEntrySize = kVersionEntryBytes.size();
// Shorter runs are left to the clean-up itself, which takes them as quickly.
constexpr std::size_t kShortestEntryRun = 8;

bool IsVersionEntryAt(std::string_view text, std::size_t at) {
    if (at + kVersionEntrySize > text.size()) {
        return false;
    }
    const char* const bytes = text.data() + at;
    return std::memcmp(bytes, kVersionEntryBytes.data(), kVersionEntrySize) == 0 ||
           std::memcmp(bytes, kVersionEntryChars.data(), kVersionEntrySize) == 0;
}

struct EntryRun {
    std::size_t begin = 0;
    std::size_t end = 0;  // just past the last entry head
};

// A run of such entry heads, zero bytes allowed between them, that begins within one head's
// length of at. Once zero bytes are gone it is a run of whole marks, which the clean-up
// removes (the second kind once the first is gone), so it can be left out of the stream.
std::optional<EntryRun> EntryRunNear(std::string_view text, std::size_t at) {
    const std::size_t stop = std::min(text.size(), at + kVersionEntrySize);
    for (std::size_t begin = at; begin < stop; ++begin) {
        if (text[begin] != '@' || !IsVersionEntryAt(text, begin)) {
            continue;
        }
        EntryRun run{begin, begin + kVersionEntrySize};
        // The run so far, from its start, is a block of whole heads: where the bytes that
        // follow repeat such a block, they are whole heads too, and a long run of the same
        // heads goes by block compares of a block that stays in the cache.
        std::size_t block = kVersionEntrySize;
        for (;;) {
            if (run.end + block <= text.size() &&
                std::memcmp(text.data() + run.end, text.data() + begin, block) == 0) {
                run.end += block;
                if (run.end - begin <= kPiece) {
                    block = run.end - begin;
                }
                continue;
            }
            const std::size_t next = SkipZeros(text, run.end, false);
            if (!IsVersionEntryAt(text, next)) {
                break;
            }
            run.end = next + kVersionEntrySize;
        }
        if (run.end - begin >= kShortestEntryRun * kVersionEntrySize) {
            return run;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Hands text to next with its zero bytes removed, a bounded piece at a time, through piece
// (kPiece + kKeepSlack bytes, which the caller keeps for all its calls); false when next
// wants no more. A run of version entry heads, which a hostile file can repeat for
// gigabytes after the key, is passed over whole.
bool PutZeroFree(std::string_view text, Stage& next, std::string& piece) {
    for (std::size_t at = SkipZeros(text, 0, false); at < text.size();) {
        const std::optional<EntryRun> run = EntryRunNear(text, at);
        const std::size_t end = run ? run->begin : std::min(text.size(), at + kPiece);
        const std::size_t kept = KeepNonZero(text.substr(at, end - at), piece.data());
        if (kept != 0 && !next.Put(std::string_view(piece).substr(0, kept))) {
            return false;
        }
        at = end;
        if (run) {
            if (!next.Break()) {
                return false;
            }
            at = run->end;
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
    // Feeds the zero-free bytes of text to the input; false when no more is wanted.
    bool PutZeroFree(std::string_view text) { return mFileScan::PutZeroFree(text, bytes_, piece_); }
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
    MarkRemover chars_{kVersionMarkChars, {}, collector_};
    MarkRemover bytes_{kVersionMarkBytes, kVersionMarkChars, chars_};
    std::string piece_ = std::string(kPiece + kKeepSlack, '\0');
};

// The product name from a cut already trimmed (the first approach's).
std::optional<std::string> CleanProductName(std::string_view cut, std::size_t longest) {
    ProductCleanup cleanup(longest);
    if (cleanup.PutZeroFree(cut)) {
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
// The first U+0000 "," U+0000 in text; npos when there is none. In the 16-bit text that a
// cut runs through, every other byte is zero, so the search goes by the comma, which is
// rare there. A text with many commas that begin no marker is searched the general way.
std::size_t FindFallbackClose(std::string_view text) {
    static_assert(kProductFallbackClose == "\0,\0"sv);
    constexpr int kMissesBeforeGeneralSearch = 16;
    std::size_t from = 1;  // no marker's comma stands before this
    for (int misses = 0; misses < kMissesBeforeGeneralSearch; ++misses) {
        if (from + 1 >= text.size()) {
            return std::string_view::npos;
        }
        const void* const comma = std::memchr(text.data() + from, ',', text.size() - 1 - from);
        if (comma == nullptr) {
            return std::string_view::npos;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(comma) - text.data());
        if (text[at - 1] == '\0' && text[at + 1] == '\0') {
            return at - 1;
        }
        from = at + 1;
    }
    const std::size_t found = FindBytes(text.substr(from - 1), kProductFallbackClose);
    return found == std::string_view::npos ? found : found + from - 1;
}

FallbackName ProductFallback(std::string_view afterKey, std::size_t longest) {
    ProductCleanup cleanup(longest);
    Stage& input = cleanup.Input();
    const std::size_t end = afterKey.size();
    const std::size_t markerTail = kProductFallbackClose.size() - 1;
    FallbackName result;
    std::size_t held = 0;
    bool more = true;
    for (std::size_t at = FirstNotSpace(afterKey); more && at < end;) {
        const std::size_t pieceEnd = std::min(end, at + kPiece);
        const std::size_t close =
            FindFallbackClose(afterKey.substr(at, std::min(end, pieceEnd + markerTail) - at));
        result.closed = close != std::string_view::npos;
        const std::size_t stop = result.closed ? at + close : pieceEnd;
        const std::string_view raw = afterKey.substr(at, stop - at);
        const std::size_t pastSolid = PastLastSolid(raw, Padding::Spaces);
        if (pastSolid == 0) {
            held += raw.size();
        } else {
            more = PutSpaces(held, input) && cleanup.PutZeroFree(raw.substr(0, pastSolid));
            held = raw.size() - pastSolid;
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
    std::string_view afterKey = scanText.substr(keyAt + kInternalNameKey.size());
    // Every cut is trimmed of the spaces that open it, and no closing marker begins with a
    // space: a run of them after the key is passed over once, here, not by each step.
    afterKey.remove_prefix(FirstNotSpace(afterKey));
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
    std::string_view afterKey = scanText.substr(keyAt + kProductNameKey.size());
    // Every cut is trimmed of the spaces that open it, and no closing marker begins with a
    // space: a run of them after the key is passed over once, here, not by each step.
    afterKey.remove_prefix(FirstNotSpace(afterKey));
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
        // The bytes that are not zero are gathered as they are counted: the clean-up then
        // has at most 64 of them, not a cut that may run through the rest of the file.
        if (const std::optional<std::string> name =
                NonZeroBytes(cut.substr(SkipZeros(cut, 0, true)), kFirstApproachLimit)) {
            if (!presence) {
                presence = Contains(scanText, kProductPresence);
            }
            if (*presence) {
                return CleanProductName(*name, longest);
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
