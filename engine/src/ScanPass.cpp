// The portable pass, and the table of every pass from which the fastest is chosen.
#include "ScanPass.h"

#include <algorithm>
#include <array>

#include "Matcher.h"
#include "ScanPassAvx2.h"

namespace tarnovel::detail {

namespace {

using mFileScan::SignatureAnswers;

// How many bytes the automaton reads between looks at whether the wanted checks are found.
constexpr std::size_t kStride = std::size_t{16} * 1024;

// The automaton over the raw bytes: the class table folds capitals onto small letters and
// sends the four dropped bytes to a class that keeps the state, so the automaton reads the
// text as if it were normalised and lower-cased.
//
// One walk waits on a table load for every byte, so the text is cut into four pieces that
// four walks read side by side. The walk of a piece starts a little before it, where at
// least longestPattern kept bytes lie between its start and the piece: the automaton's
// state stands for the longest end of the kept text read that begins some pattern, never
// longer than the longest pattern, so after that many kept bytes the walk is in the state
// a walk from the text's start would be in, and it finds every pattern that ends inside
// its piece. What it reports before that is a pattern that occurs too, as it was read.
// (Where the text before a piece is too short or all dropped bytes, the walk starts at 0.)
CheckBits RunAutomaton(std::string_view text, const Automaton& automaton,
                       std::size_t longestPattern, CheckBits wanted) {
    const std::uint16_t* table = automaton.table.data();
    const std::uint8_t* byteClass = automaton.byteClass.data();
    const std::uint32_t outputColumn = automaton.classes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    constexpr std::size_t kWalks = 4;
    // Texts too short to share out gain nothing from the lead-in of every walk.
    const std::size_t walks = size >= kWalks * 4 * kStride ? kWalks : 1;
    std::array<std::size_t, kWalks + 1> pieceStart{};
    std::array<std::size_t, kWalks> position{};
    for (std::size_t walk = 0; walk < walks; ++walk) {
        pieceStart[walk] = size / walks * walk;
        std::size_t start = pieceStart[walk];
        for (std::size_t kept = 0; start > 0 && kept < longestPattern;) {
            --start;
            kept += byteClass[bytes[start]] != 0 ? 1 : 0;
        }
        position[walk] = start;
    }
    pieceStart[walks] = size;
    std::array<std::uint32_t, kWalks> state{};
    CheckBits found = 0;
    // Walk w reads up to the end of its piece.
    const auto step = [&](std::size_t walk) {
        state[walk] = table[state[walk] + byteClass[bytes[position[walk]++]]];
        found = static_cast<CheckBits>(found | table[state[walk] + outputColumn]);
    };
    for (;;) {
        bool all = walks == kWalks;
        for (std::size_t walk = 0; walk < walks; ++walk) {
            all = all && pieceStart[walk + 1] - position[walk] >= kStride;
        }
        if (all) {
            // The common case, four walks a stride each, with no end in sight.
            for (std::size_t i = 0; i < kStride; ++i) {
                step(0);
                step(1);
                step(2);
                step(3);
            }
        } else {
            bool any = false;
            for (std::size_t walk = 0; walk < walks; ++walk) {
                const std::size_t end = std::min(pieceStart[walk + 1], position[walk] + kStride);
                any = any || position[walk] < end;
                while (position[walk] < end) {
                    step(walk);
                }
            }
            if (!any) {
                break;
            }
        }
        if ((found & wanted) == wanted) {
            break;
        }
    }
    return found;
}

CheckBits ToBits(const SignatureAnswers& answers) {
    return static_cast<CheckBits>(answers.to_ulong());
}

PassResult RunPortable(std::string_view text, CheckBits wanted, bool wantKeys) {
    const Matcher& matcher = TheMatcher();
    PassResult result;
    result.answers = RunAutomaton(text, matcher.automaton, matcher.longestPattern, wanted);
    if (wantKeys) {
        result.productKeyAt = text.find(matcher.keyTest.keys[0]);
        result.internalKeyAt = text.find(matcher.keyTest.keys[1]);
    }
    return result;
}

std::size_t FindPortable(std::string_view text, std::string_view part, std::size_t from) {
    return text.find(part, from);
}

// Fastest first.
constexpr std::array kPasses{
#ifdef TARNOVEL_VECTOR_PASS
    &kVectorPass,
#endif
    &kPortablePass,
};

}  // namespace

const PassRecord kPortablePass{"portable", {}, RunPortable, FindPortable};

std::span<const PassRecord* const> AllPasses() {
    return kPasses;
}

bool PassRuns(const PassRecord& pass, bool (*has)(std::string_view feature)) {
    return std::all_of(pass.features.begin(), pass.features.end(), has);
}

std::vector<const PassRecord*> RunnablePasses() {
    std::vector<const PassRecord*> passes;
    for (const PassRecord* pass : AllPasses()) {
        if (PassRuns(*pass)) {
            passes.push_back(pass);
        }
    }
    return passes;
}

const PassRecord& FastestPass() {
    static const PassRecord& fastest = *RunnablePasses().front();
    return fastest;
}

PassResult ScanPass(std::string_view scanText, const PassRecord& pass) {
    return pass.run(scanText, kEveryCheck, true);
}

SignatureAnswers CheckAllWith(std::string_view text, const PassRecord& pass,
                              SignatureAnswers wanted) {
    return pass.run(text, ToBits(wanted), false).answers;
}

}  // namespace tarnovel::detail
