// The patterns of the check table compiled once into the two forms the passes search with:
// an Aho-Corasick automaton over byte classes for the portable pass, and four-byte
// fingerprints in eight buckets for the vector passes, which confirm each hit against the
// pattern itself; and the version keys in the form the passes test for them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tarnovel::detail {

// One bit per check, as in SignatureAnswers.
using CheckBits = std::uint16_t;
inline constexpr CheckBits kEveryCheck = (1U << 15) - 1;

// The automaton's row of a state holds one successor per byte class, then the checks whose
// patterns end in that state. States are stored premultiplied by the row width, so the step
// is one load: next = table[state + class].
struct Automaton {
    // Class 0 is the four bytes normalisation drops: they leave the state as it is.
    std::array<std::uint8_t, 256> byteClass{};
    std::uint32_t classes = 0;  // the output column stands at this index of a row
    std::vector<std::uint16_t> table;
};

// A pattern's fingerprint: four bytes at an offset into it, chosen to be rare in program
// text, placed in one of eight buckets.
struct Fingerprint {
    std::string_view pattern;
    CheckBits check = 0;
    std::uint8_t offset = 0;
};

inline constexpr std::size_t kBuckets = 8;
// Four bytes, not three: in program text three let through six times as many positions to
// confirm (0.66 against 0.10 a KiB), and the fourth is tested only where the first three
// pass, so text that passes none costs no more.
inline constexpr std::size_t kFingerprintLength = 4;
// The fingerprint bytes a vector pass tests at every position; the others only where these
// pass.
inline constexpr std::size_t kTestedEverywhere = 3;

// Chosen as the program compiles: the buckets view one table of every fingerprint.
struct Fingerprints {
    std::array<std::span<const Fingerprint>, kBuckets> buckets;
    // For fingerprint byte j: the buckets that accept a low (or high) nibble value. A bucket
    // accepts the raw bytes that lower onto its fingerprint bytes, capitals included.
    std::array<std::array<std::uint8_t, 16>, kFingerprintLength> low{};
    std::array<std::array<std::uint8_t, 16>, kFingerprintLength> high{};
};

// The version keys as a pass looks for them. They end alike ("Name" in 16-bit text), so one
// test of two bytes of that common end finds where either may stand; the zero bytes that
// lead the common end are left out of it, being the commonest bytes of a program.
struct KeyTest {
    std::array<std::string_view, 2> keys;  // the product name's, the internal name's
    std::size_t commonEnd = 0;             // bytes of the end tested
    std::array<std::size_t, 2> before{};   // bytes of each key ahead of that end
};

struct Matcher {
    Automaton automaton;
    Fingerprints fingerprints;
    std::size_t longestPattern = 0;
    KeyTest keyTest;
};

// Built on first use from the check table; the fingerprints in it are compiled in.
const Matcher& TheMatcher();

}  // namespace tarnovel::detail
