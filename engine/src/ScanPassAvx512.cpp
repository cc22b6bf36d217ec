// The 512-bit vector pass. The raw text is read 64 bytes at a time: one compress
// instruction (VBMI2) squeezes the dropped bytes out into a small block that stays in the
// first-level cache, and the block is searched for the patterns' fingerprints 64 positions
// at a time. Each fingerprint hit is confirmed against its whole pattern. The same 64 bytes
// are tested for the common end of the two version keys, so the readers need not walk the
// text again.
#include "ScanPassAvx512.h"

#ifdef TARNOVEL_AVX512_PASS

#include <immintrin.h>

#include <array>
#include <cstring>

#include "SqueezedBlock.h"
#include "tarnovel/mFileScan.h"

// The processor features the code is compiled for, in one list: it gives both the target
// attribute's string and the names the run-time check tests, and it holds what the
// compilers enable along with the AVX-512 sets (checked against the feature table below).
// clang-format off
#define TARNOVEL_AVX512_FEATURES(FIRST, NEXT)                                   \
    FIRST("sse3") NEXT("ssse3") NEXT("sse4.1") NEXT("sse4.2") NEXT("popcnt")   \
    NEXT("xsave") NEXT("avx") NEXT("fma") NEXT("f16c") NEXT("avx2") NEXT("bmi") \
    NEXT("avx512f") NEXT("avx512bw") NEXT("avx512vbmi2")
// clang-format on
#define TARNOVEL_AVX512_FIRST(name) name
#define TARNOVEL_AVX512_NEXT(name) "," name
#define TARNOVEL_AVX512_ITEM(name) name,
#define TARNOVEL_AVX512_TARGET \
    target(TARNOVEL_AVX512_FEATURES(TARNOVEL_AVX512_FIRST, TARNOVEL_AVX512_NEXT))

#define TARNOVEL_AVX512 __attribute__((TARNOVEL_AVX512_TARGET))
#define TARNOVEL_AVX512_INLINE __attribute__((TARNOVEL_AVX512_TARGET, always_inline)) inline

namespace tarnovel::detail {

namespace {

using squeezed::Block;
using squeezed::CarryTail;
using squeezed::Confirm;
using squeezed::kBlock;
using squeezed::kDroppedByNibble;

// One step reads this much raw text; the key test looks this far beyond the step.
constexpr std::size_t kStep = 64;
constexpr std::size_t kKeyReach = 64;

// A 16-byte table in each 128-bit lane. Copied four times and loaded, not broadcast: GCC 12
// warns of the unset vector inside every intrinsic that would broadcast it.
TARNOVEL_AVX512_INLINE __m512i Table(const std::array<std::uint8_t, 16>& table) {
    std::array<std::uint8_t, 64> lanes{};
    for (std::size_t lane = 0; lane < 4; ++lane) {
        std::memcpy(lanes.data() + 16 * lane, table.data(), table.size());
    }
    return _mm512_loadu_si512(lanes.data());
}

// For 64 raw bytes: a set bit where the byte is one that normalisation drops. A byte from
// 0x80 shuffles in a zero from the table and so never matches; zero itself is tested apart,
// as 0x20 holds its nibble.
TARNOVEL_AVX512_INLINE __mmask64 Dropped(__m512i raw, __m512i table) {
    return _mm512_cmpeq_epi8_mask(raw, _mm512_shuffle_epi8(table, raw)) |
           _mm512_testn_epi8_mask(raw, raw);
}

// For 64 positions: the buckets whose fingerprint byte at one place the text byte passes.
TARNOVEL_AVX512_INLINE __m512i Accepting(__m512i lowTable, __m512i highTable,
                                         const std::uint8_t* at) {
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    const __m512i text = _mm512_loadu_si512(at);
    return _mm512_and_si512(
        _mm512_shuffle_epi8(lowTable, _mm512_and_si512(text, nibble)),
        _mm512_shuffle_epi8(highTable, _mm512_and_si512(_mm512_srli_epi16(text, 4), nibble)));
}

// Searches the whole block; every pattern that lies in it completely is found. Reads up to
// 64 bytes past its end, which the block has room for.
TARNOVEL_AVX512 void SearchBlock(const Block& block, const Fingerprints& fingerprints,
                                 CheckBits& found) {
    if (block.size < kFingerprintLength) {
        return;
    }
    const std::size_t starts = block.size - kFingerprintLength + 1;
    const std::uint8_t* bytes = block.bytes.data();
    __m512i low[kFingerprintLength];
    __m512i high[kFingerprintLength];
    for (std::size_t j = 0; j < kFingerprintLength; ++j) {
        low[j] = Table(fingerprints.low[j]);
        high[j] = Table(fingerprints.high[j]);
    }
    for (std::size_t at = 0; at < starts; at += 64) {
        __m512i hits = Accepting(low[0], high[0], bytes + at);
        for (std::size_t j = 1; j < kTestedEverywhere; ++j) {
            hits = _mm512_and_si512(hits, Accepting(low[j], high[j], bytes + at + j));
        }
        if (_mm512_test_epi8_mask(hits, hits) == 0) {
            continue;
        }
        for (std::size_t j = kTestedEverywhere; j < kFingerprintLength; ++j) {
            hits = _mm512_and_si512(hits, Accepting(low[j], high[j], bytes + at + j));
        }
        auto positions = static_cast<std::uint64_t>(_mm512_test_epi8_mask(hits, hits));
        if (positions == 0) {
            continue;
        }
        if (starts - at < 64) {
            positions &= (std::uint64_t{1} << (starts - at)) - 1U;
        }
        alignas(64) std::array<std::uint8_t, 64> buckets{};
        _mm512_store_si512(buckets.data(), hits);
        while (positions != 0) {
            const int bit = __builtin_ctzll(positions);
            positions &= positions - 1;
            Confirm(block, at + static_cast<std::size_t>(bit),
                    buckets[static_cast<std::size_t>(bit)], fingerprints, found);
        }
    }
}

TARNOVEL_AVX512 std::size_t FindBytesAvx512(std::string_view text, std::string_view part,
                                            std::size_t from);

// Where each key first stands, as far as the steps have found it.
struct KeysSeen {
    bool productDone;
    bool internalDone;
};

// Searches for the keys not yet seen from where the steps stopped testing: every key start
// whose common end lies before tested has been tested.
TARNOVEL_AVX512_INLINE void FindKeysLeft(std::string_view text, std::size_t tested,
                                         const KeyTest& keys, KeysSeen seen, PassResult& result) {
    if (!seen.productDone) {
        result.productKeyAt = FindBytesAvx512(
            text, keys.keys[0], tested > keys.before[0] ? tested - keys.before[0] : 0);
    }
    if (!seen.internalDone) {
        result.internalKeyAt = FindBytesAvx512(
            text, keys.keys[1], tested > keys.before[1] ? tested - keys.before[1] : 0);
    }
}

// Steps of 64 raw bytes: each is squeezed into the block and tested for the keys, and a
// full block is searched; then the bytes too few for a step, and the keys not yet seen.
TARNOVEL_AVX512 PassResult ScanPassAvx512(std::string_view text, CheckBits wanted, bool wantKeys) {
    PassResult result;
    const Matcher& matcher = TheMatcher();
    const Fingerprints& fingerprints = matcher.fingerprints;
    const std::size_t carried = matcher.longestPattern - 1;
    const KeyTest& keys = matcher.keyTest;
    const std::string_view productKey = keys.keys[0];
    const std::string_view internalKey = keys.keys[1];
    const std::size_t productBefore = keys.before[0];
    const std::size_t internalBefore = keys.before[1];
    // The two version keys end alike ("Name" in 16-bit text), so one test finds where
    // either may stand: the first and the last byte of that common end. A key that ends
    // there begins as many bytes earlier as it has before that end.
    const __m512i endFirst = _mm512_set1_epi8(productKey[productBefore]);
    const __m512i endLast = _mm512_set1_epi8(productKey.back());
    const std::size_t endLastAt = keys.commonEnd - 1;
    const std::size_t reach = std::max(productKey.size(), internalKey.size()) + kKeyReach;
    // With keys that share less than two end bytes the test would pass too often; the
    // bytewise path below then does all the work (the keys of this program share seven).
    const bool keysEndAlike = keys.commonEnd >= 2;
    const __m512i droppedTable = Table(kDroppedByNibble);
    KeysSeen seen{!wantKeys, !wantKeys};
    CheckBits found = 0;
    Block block;
    const char* data = text.data();
    const std::size_t size = text.size();
    // A candidate end is confirmed against each whole key still wanted; candidates come in
    // order, so the first confirmed one of each key is its first occurrence.
    const auto confirm = [&](std::uint64_t candidates, std::size_t from) {
        while (candidates != 0) {
            const std::size_t end = from + static_cast<std::size_t>(__builtin_ctzll(candidates));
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
    // The block's size stays in a register while the steps fill it.
    std::uint8_t* const blockBytes = block.bytes.data();
    std::size_t filled = 0;
    while (keysEndAlike && at + kStep + reach <= size) {
        const __m512i raw = _mm512_loadu_si512(data + at);
        const __mmask64 keep = ~Dropped(raw, droppedTable);
        // The bytes are not lowered: the fingerprint tables accept capitals, and
        // confirmation lowers.
        _mm512_storeu_si512(blockBytes + filled, _mm512_maskz_compress_epi8(keep, raw));
        filled += static_cast<std::size_t>(__builtin_popcountll(keep));
        if (!(seen.productDone && seen.internalDone)) {
            const auto candidates = static_cast<std::uint64_t>(
                _mm512_cmpeq_epi8_mask(raw, endFirst) &
                _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(data + at + endLastAt), endLast));
            if (candidates != 0) {
                confirm(candidates, at);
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

TARNOVEL_AVX512 std::size_t FindBytesAvx512(std::string_view text, std::string_view part,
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
    const __m512i firstByte = _mm512_set1_epi8(part.front());
    const __m512i secondByte = _mm512_set1_epi8(part[second]);
    const char* data = text.data();
    std::size_t at = from;
    for (; at + part.size() - 1 + 64 <= size; at += 64) {
        auto candidates = static_cast<std::uint64_t>(
            _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(data + at), firstByte) &
            _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(data + at + second), secondByte));
        while (candidates != 0) {
            const std::size_t start = at + static_cast<std::size_t>(__builtin_ctzll(candidates));
            candidates &= candidates - 1;
            if (std::memcmp(data + start, part.data(), part.size()) == 0) {
                return start;
            }
        }
    }
    return text.find(part, at);
}

constexpr std::string_view kAvx512Features[] = {
    TARNOVEL_AVX512_FEATURES(TARNOVEL_AVX512_ITEM, TARNOVEL_AVX512_ITEM)};
static_assert(FeatureListComplete(kAvx512Features),
              "the AVX-512 pass's features name an unknown one or leave out an implied one");

}  // namespace

const PassRecord kAvx512Pass{"avx512", kAvx512Features, ScanPassAvx512, FindBytesAvx512};

}  // namespace tarnovel::detail

#endif
