// What the vector passes share around their vector code: the block of squeezed text they
// search, the confirmation of a fingerprint hit against its patterns, the tail carried from
// one block to the next, and the bytewise squeeze of the last raw bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ByteRules.h"
#include "Matcher.h"

namespace tarnovel::detail::squeezed {

// Bytes of squeezed text searched at a time. With the carried tail and the room one step
// may write past it, the block stays far below the first-level cache.
inline constexpr std::size_t kBlock = 4096;
// Room past kBlock for the bytewise squeeze, before its block is searched.
inline constexpr std::size_t kSlack = 128;
// Room past the block's bytes that a step may write and a search may read: 64 bytes
// written at once from below kBlock, 64 read at once from up to two bytes before the end.
inline constexpr std::size_t kVectorRoom = 128;

// For each low nibble, the one dropped byte below 0x80 with that nibble other than zero,
// or a byte of another nibble where there is none: a vector pass finds the dropped bytes by
// looking each byte's nibble up here and comparing, and tests zero apart.
constexpr std::array<std::uint8_t, 16> BuildDroppedTable() {
    std::array<std::uint8_t, 16> table{};
    for (std::size_t nibble = 0; nibble < 16; ++nibble) {
        table[nibble] = static_cast<std::uint8_t>(nibble ^ 1U);
    }
    for (const std::uint8_t byte : {0x20, 0x1C, 0x16}) {
        table[byte & 15U] = byte;
    }
    return table;
}
inline constexpr std::array<std::uint8_t, 16> kDroppedByNibble = BuildDroppedTable();

// The squeezed text between steps: the tail carried from the last block (a pattern may
// begin there) followed by what the steps appended since.
struct Block {
    alignas(64) std::array<std::uint8_t, kBlock + kSlack + kVectorRoom> bytes{};
    std::size_t size = 0;
};

// Whether the squeezed bytes at text, lowered, are the pattern.
inline bool SameLowered(const std::uint8_t* text, std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (LowerByte(text[i]) != static_cast<unsigned char>(pattern[i])) {
            return false;
        }
    }
    return true;
}

// Confirms the fingerprint hits at one position against their patterns.
inline void Confirm(const Block& block, std::size_t at, std::uint32_t buckets,
                    const Fingerprints& fingerprints, CheckBits& found) {
    while (buckets != 0) {
        const int bucket = __builtin_ctz(buckets);
        buckets &= buckets - 1;
        for (const Fingerprint& candidate :
             fingerprints.buckets[static_cast<std::size_t>(bucket)]) {
            if ((found & candidate.check) != 0 || at < candidate.offset) {
                continue;
            }
            const std::size_t start = at - candidate.offset;
            if (start + candidate.pattern.size() <= block.size &&
                SameLowered(block.bytes.data() + start, candidate.pattern)) {
                found = static_cast<CheckBits>(found | candidate.check);
            }
        }
    }
}

// Keeps the last bytes of a searched block, where a pattern may begin that the next bytes
// complete.
inline void CarryTail(Block& block, std::size_t keep) {
    if (block.size > keep) {
        std::memmove(block.bytes.data(), block.bytes.data() + block.size - keep, keep);
        block.size = keep;
    }
}

// Squeezes and searches the raw bytes from at to the end byte by byte: those too few for a
// step, or the whole text where the key test cannot be used. search(block, found) searches
// a whole block.
template <typename Search>
void SqueezeRest(std::string_view text, std::size_t at, Block& block, std::size_t carried,
                 CheckBits& found, Search search) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = at; i < text.size(); ++i) {
        if (!IsDroppedByte(bytes[i])) {
            block.bytes[block.size++] = bytes[i];
            if (block.size == kBlock + kSlack) {
                search(block, found);
                CarryTail(block, carried);
            }
        }
    }
    search(block, found);
}

}  // namespace tarnovel::detail::squeezed
