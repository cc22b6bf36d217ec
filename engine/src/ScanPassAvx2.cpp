// The vector pass. The raw text is read 64 bytes at a time: the dropped bytes are squeezed
// out into a small block that stays in the first-level cache, and the
// block is searched for the patterns' fingerprints 32 positions at a time. Each fingerprint
// hit is confirmed against its whole pattern. The same 64 bytes are tested for the common
// end of the two version keys, so the readers need not walk the text again.
#include "ScanPassAvx2.h"

#ifdef TARNOVEL_AVX2_PASS

#include <immintrin.h>

#include <array>
#include <cstring>

#include "ByteRules.h"
#include "SqueezedBlock.h"
#include "tarnovel/mFileScan.h"

// The processor features the vector code is compiled for, in one list: it gives both the
// target attribute's string and the names the run-time check tests, and it holds what the
// compilers enable along with avx2 (checked against the feature table below).
// clang-format off
#define TARNOVEL_VECTOR_FEATURES(FIRST, NEXT)                                 \
    FIRST("sse3") NEXT("ssse3") NEXT("sse4.1") NEXT("sse4.2") NEXT("popcnt") \
    NEXT("xsave") NEXT("avx") NEXT("avx2") NEXT("bmi")
// clang-format on
#define TARNOVEL_FEATURE_FIRST(name) name
#define TARNOVEL_FEATURE_NEXT(name) "," name
#define TARNOVEL_FEATURE_ITEM(name) name,
#define TARNOVEL_VECTOR_TARGET \
    target(TARNOVEL_VECTOR_FEATURES(TARNOVEL_FEATURE_FIRST, TARNOVEL_FEATURE_NEXT))

#define TARNOVEL_AVX2 __attribute__((TARNOVEL_VECTOR_TARGET))
#define TARNOVEL_AVX2_INLINE __attribute__((TARNOVEL_VECTOR_TARGET, always_inline)) inline

namespace tarnovel::detail {

namespace {

using squeezed::Block;
using squeezed::CarryTail;
using squeezed::Confirm;
using squeezed::kBlock;
using squeezed::kDroppedByNibble;

// One step reads this much raw text; the key test looks this far beyond the step.
constexpr std::size_t kStep = 64;
constexpr std::size_t kKeyReach = 32;

// For each 8-bit keep mask: the positions of its set bits, in order, then 0x80 (which
// shuffles in a zero, also after 8 is added for the upper half of a lane).
constexpr std::array<std::uint64_t, 256> BuildSqueezeTable() {
    std::array<std::uint64_t, 256> table{};
    for (std::size_t mask = 0; mask < 256; ++mask) {
        std::uint64_t entry = 0;
        int out = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (((mask >> bit) & 1U) != 0) {
                entry |= static_cast<std::uint64_t>(bit) << (8 * out);
                ++out;
            }
        }
        for (; out < 8; ++out) {
            entry |= std::uint64_t{0x80} << (8 * out);
        }
        table[mask] = entry;
    }
    return table;
}
constexpr std::array<std::uint64_t, 256> kSqueeze = BuildSqueezeTable();

// The same for the upper 8 bytes of a 16-byte lane: each position 8 further on (0x80 + 8
// still shuffles in a zero).
constexpr std::array<std::uint64_t, 256> BuildUpperSqueezeTable() {
    std::array<std::uint64_t, 256> table = BuildSqueezeTable();
    for (std::uint64_t& entry : table) {
        entry += 0x0808080808080808ULL;
    }
    return table;
}
constexpr std::array<std::uint64_t, 256> kSqueezeUpper = BuildUpperSqueezeTable();

// For 32 raw bytes: 0xFF where the byte is one that normalisation drops. A byte from 0x80
// shuffles in a zero from the table and so never matches; zero itself is tested apart, as
// 0x20 holds its nibble.
TARNOVEL_AVX2_INLINE __m256i Dropped(__m256i raw) {
    const __m256i table = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kDroppedByNibble.data())));
    return _mm256_or_si256(_mm256_cmpeq_epi8(raw, _mm256_shuffle_epi8(table, raw)),
                           _mm256_cmpeq_epi8(raw, _mm256_setzero_si256()));
}

// Appends the bytes of raw whose bit is set in keep to out, in order; returns how many.
// Writes up to 32 bytes at out whatever it keeps. The bytes are not lowered: the
// fingerprint tables accept capitals, and confirmation lowers. No shortcut for 32 or 64
// bytes all kept or all dropped: in random bytes such a test guesses wrong too often to pay
// for itself (bench/RESULTS.md has the figures).
TARNOVEL_AVX2_INLINE std::size_t Compact32(__m256i raw, std::uint32_t keep, std::uint8_t* out) {
    std::size_t written = 0;
    const __m128i lanes[2] = {_mm256_castsi256_si128(raw), _mm256_extracti128_si256(raw, 1)};
    for (int lane = 0; lane < 2; ++lane) {
        const std::uint32_t bits = keep >> (16 * lane);
        const std::uint32_t low = bits & 0xFFU;
        const std::uint32_t high = (bits >> 8) & 0xFFU;
        const __m128i order = _mm_set_epi64x(static_cast<long long>(kSqueezeUpper[high]),
                                             static_cast<long long>(kSqueeze[low]));
        const __m128i squeezed = _mm_shuffle_epi8(lanes[lane], order);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + written), squeezed);
        written += static_cast<std::size_t>(__builtin_popcount(low));
        _mm_storeh_pd(reinterpret_cast<double*>(out + written), _mm_castsi128_pd(squeezed));
        written += static_cast<std::size_t>(__builtin_popcount(high));
    }
    return written;
}

// For 32 positions: the buckets whose fingerprint byte at one place the text byte passes.
TARNOVEL_AVX2_INLINE __m256i Accepting(__m256i lowTable, __m256i highTable,
                                       const std::uint8_t* at) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    return _mm256_and_si256(
        _mm256_shuffle_epi8(lowTable, _mm256_and_si256(text, nibble)),
        _mm256_shuffle_epi8(highTable, _mm256_and_si256(_mm256_srli_epi16(text, 4), nibble)));
}

TARNOVEL_AVX2_INLINE __m256i Table(const std::array<std::uint8_t, 16>& table) {
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

// Searches the whole block; every pattern that lies in it completely is found.
TARNOVEL_AVX2 void SearchBlock(const Block& block, const Fingerprints& fingerprints,
                               CheckBits& found) {
    if (block.size < kFingerprintLength) {
        return;
    }
    const std::size_t starts = block.size - kFingerprintLength + 1;
    const std::uint8_t* bytes = block.bytes.data();
    __m256i low[kFingerprintLength];
    __m256i high[kFingerprintLength];
    for (std::size_t j = 0; j < kFingerprintLength; ++j) {
        low[j] = Table(fingerprints.low[j]);
        high[j] = Table(fingerprints.high[j]);
    }
    for (std::size_t at = 0; at < starts; at += 32) {
        __m256i hits = Accepting(low[0], high[0], bytes + at);
        for (std::size_t j = 1; j < kTestedEverywhere; ++j) {
            hits = _mm256_and_si256(hits, Accepting(low[j], high[j], bytes + at + j));
        }
        if (_mm256_testz_si256(hits, hits) != 0) {
            continue;
        }
        for (std::size_t j = kTestedEverywhere; j < kFingerprintLength; ++j) {
            hits = _mm256_and_si256(hits, Accepting(low[j], high[j], bytes + at + j));
        }
        auto positions = ~static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(hits, _mm256_setzero_si256())));
        if (positions == 0) {
            continue;
        }
        if (starts - at < 32) {
            positions &= (1U << (starts - at)) - 1U;
        }
        alignas(32) std::array<std::uint8_t, 32> buckets{};
        _mm256_store_si256(reinterpret_cast<__m256i*>(buckets.data()), hits);
        while (positions != 0) {
            const int bit = __builtin_ctz(positions);
            positions &= positions - 1;
            Confirm(block, at + static_cast<std::size_t>(bit),
                    buckets[static_cast<std::size_t>(bit)], fingerprints, found);
        }
    }
}

TARNOVEL_AVX2 std::size_t FindBytesAvx2(std::string_view text, std::string_view part,
                                        std::size_t from);

// The two version keys end alike ("Name" in 16-bit text), so one test finds where either
// may stand: the first and the last byte of that common end, at 32 positions with the raw
// bytes already loaded. A key that ends there begins as many bytes earlier as it has
// before that end.
struct KeyEnds {
    __m256i first, last;
    std::size_t lastAt;
};

TARNOVEL_AVX2_INLINE KeyEnds KeyEndsOf(const KeyTest& keys) {
    return {_mm256_set1_epi8(keys.keys[0][keys.before[0]]), _mm256_set1_epi8(keys.keys[0].back()),
            keys.commonEnd - 1};
}

// The positions in [at, at + 32) where the common end may begin, for the 32 raw bytes at
// at, already loaded as head. The text holds at least 32 + the end's length bytes from at.
TARNOVEL_AVX2_INLINE std::uint32_t KeyCandidates(const KeyEnds& test, const char* text,
                                                 std::size_t at, __m256i head) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
        _mm256_cmpeq_epi8(head, test.first),
        _mm256_cmpeq_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at + test.lastAt)),
            test.last))));
}

// Where each key first stands, as far as the steps have found it.
struct KeysSeen {
    bool productDone;
    bool internalDone;
};

// Searches for the keys not yet seen from where the steps stopped testing: every key start
// whose common end lies before tested has been tested.
TARNOVEL_AVX2_INLINE void FindKeysLeft(std::string_view text, std::size_t tested,
                                       const KeyTest& keys, KeysSeen seen, PassResult& result) {
    if (!seen.productDone) {
        result.productKeyAt = FindBytesAvx2(text, keys.keys[0],
                                            tested > keys.before[0] ? tested - keys.before[0] : 0);
    }
    if (!seen.internalDone) {
        result.internalKeyAt = FindBytesAvx2(text, keys.keys[1],
                                             tested > keys.before[1] ? tested - keys.before[1] : 0);
    }
}

// Squeezes the dropped bytes out of 64 raw bytes, appending the rest at out; returns how
// many were kept.
TARNOVEL_AVX2_INLINE std::size_t Squeeze64(__m256i first, __m256i second, std::uint8_t* out) {
    const auto keepFirst = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(Dropped(first)));
    const auto keepSecond = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(Dropped(second)));
    std::size_t written = Compact32(first, keepFirst, out);
    written += Compact32(second, keepSecond, out + written);
    return written;
}

// Steps of 64 raw bytes: each is squeezed into the block and tested for the keys, and a
// full block is searched; then the bytes too few for a step, and the keys not yet seen.
TARNOVEL_AVX2 PassResult ScanPassAvx2(std::string_view text, CheckBits wanted, bool wantKeys) {
    PassResult result;
    const Matcher& matcher = TheMatcher();
    const Fingerprints& fingerprints = matcher.fingerprints;
    const std::size_t carried = matcher.longestPattern - 1;
    const KeyTest& keys = matcher.keyTest;
    const std::string_view productKey = keys.keys[0];
    const std::string_view internalKey = keys.keys[1];
    const std::size_t productBefore = keys.before[0];
    const std::size_t internalBefore = keys.before[1];
    const KeyEnds keyEnds = KeyEndsOf(keys);
    const std::size_t reach = std::max(productKey.size(), internalKey.size()) + kKeyReach;
    // With keys that share less than two end bytes the test would pass too often; the
    // bytewise path below then does all the work (the keys of this program share seven).
    const bool keysEndAlike = keys.commonEnd >= 2;
    KeysSeen seen{!wantKeys, !wantKeys};
    CheckBits found = 0;
    Block block;
    const char* data = text.data();
    const std::size_t size = text.size();
    // A candidate end is confirmed against each whole key still wanted; candidates come in
    // order, so the first confirmed one of each key is its first occurrence.
    const auto confirm = [&](std::uint32_t candidates, std::size_t from) {
        while (candidates != 0) {
            const std::size_t end = from + static_cast<std::size_t>(__builtin_ctz(candidates));
            candidates &= candidates - 1;
            if (!seen.productDone && end >= productBefore &&
                std::memcmp(data + end - productBefore, productKey.data(), productKey.size()) ==
                    0) {
                result.productKeyAt = end - productBefore;
                seen.productDone = true;
            }
            if (!seen.internalDone && end >= internalBefore &&
                std::memcmp(data + end - internalBefore, internalKey.data(), internalKey.size()) ==
                    0) {
                result.internalKeyAt = end - internalBefore;
                seen.internalDone = true;
            }
        }
    };
    // Common-end positions before this one have been tested for the keys.
    std::size_t at = 0;
    // The block's size stays in a register while the steps fill it: kept in the block, it
    // made every step wait on a store and a load of it.
    std::uint8_t* const blockBytes = block.bytes.data();
    std::size_t filled = 0;
    while (keysEndAlike && at + kStep + reach <= size) {
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 32));
        filled += Squeeze64(first, second, blockBytes + filled);
        if (!(seen.productDone && seen.internalDone)) {
            const std::uint32_t low = KeyCandidates(keyEnds, data, at, first);
            const std::uint32_t high = KeyCandidates(keyEnds, data, at + 32, second);
            if ((low | high) != 0) {
                confirm(low, at);
                confirm(high, at + 32);
            }
        }
        at += kStep;
        if (filled >= kBlock) {
            block.size = filled;
            SearchBlock(block, fingerprints, found);
            if ((found & wanted) == wanted) {
                break;
            }
            CarryTail(block, carried);
            filled = block.size;
        }
    }
    block.size = filled;
    if ((found & wanted) != wanted) {
        squeezed::SqueezeRest(
            text, at, block, carried, found,
            [&](const Block& full, CheckBits& so) { SearchBlock(full, fingerprints, so); });
    }
    FindKeysLeft(text, at, keys, seen, result);
    result.answers = found;
    return result;
}

TARNOVEL_AVX2 std::size_t FindBytesAvx2(std::string_view text, std::string_view part,
                                        std::size_t from) {
    const std::size_t size = text.size();
    if (from > size || part.size() > size - from) {
        return part.empty() && from <= size ? from : std::string_view::npos;
    }
    if (part.empty()) {
        return from;
    }
    if (part.size() == 1) {
        const void* hit = std::memchr(text.data() + from, part.front(), size - from);
        return hit == nullptr
                   ? std::string_view::npos
                   : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    }
    // Two bytes of the part are tested at every position: its first and the last one that
    // differs from the first, so that a run of one byte value in the text (zero bytes,
    // above all) rarely passes both.
    std::size_t second = part.size() - 1;
    while (second > 0 && part[second] == part.front()) {
        --second;
    }
    if (second == 0) {
        second = part.size() - 1;
    }
    const __m256i firstByte = _mm256_set1_epi8(part.front());
    const __m256i secondByte = _mm256_set1_epi8(part[second]);
    const char* data = text.data();
    std::size_t at = from;
    for (; at + part.size() - 1 + 32 <= size; at += 32) {
        const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
        const __m256i other =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + second));
        auto candidates = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
            _mm256_cmpeq_epi8(head, firstByte), _mm256_cmpeq_epi8(other, secondByte))));
        while (candidates != 0) {
            const std::size_t start = at + static_cast<std::size_t>(__builtin_ctz(candidates));
            candidates &= candidates - 1;
            if (std::memcmp(data + start, part.data(), part.size()) == 0) {
                return start;
            }
        }
    }
    return text.find(part, at);
}

constexpr std::string_view kVectorFeatures[] = {
    TARNOVEL_VECTOR_FEATURES(TARNOVEL_FEATURE_ITEM, TARNOVEL_FEATURE_ITEM)};
static_assert(FeatureListComplete(kVectorFeatures),
              "the vector pass's features name an unknown one or leave out an implied one");

}  // namespace

const PassRecord kAvx2Pass{"avx2", kVectorFeatures, ScanPassAvx2, FindBytesAvx2};

}  // namespace tarnovel::detail

#endif
