// One pass over a raw scan text that answers all fifteen checks at once, with the
// normalisation and lower-casing folded in, so no normalised copy of a large file is ever
// made. The same pass notes where the two version keys first stand, so the readers need not
// walk a large file again to find them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Matcher.h"
#include "ProcessorFeatures.h"
#include "tarnovel/mFileScan.h"

namespace tarnovel::detail {

// What one pass learns from a raw scan text: the fifteen answers and the first positions of
// the two version keys (npos when a key does not occur).
struct PassResult {
    mFileScan::SignatureAnswers answers;
    std::size_t productKeyAt = std::string_view::npos;
    std::size_t internalKeyAt = std::string_view::npos;
};

// One way of running the pass, as data: every build has the portable one, and the vector
// ones where the compiler can target their instructions. Everything that chooses or compares
// passes (the scan, the checks, the tests, the fuzz targets and the benchmarks) takes them
// from the one table below.
struct PassRecord {
    std::string_view name;
    // Every processor feature its code is compiled for, the implied ones too; the pass runs
    // only where the processor has them all.
    std::span<const std::string_view> features;
    // The answers for text, stopping once every check in wanted is found, and with wantKeys
    // the first positions of the two version keys, which are then always searched to the end.
    PassResult (*run)(std::string_view text, CheckBits wanted, bool wantKeys);
    // The first position at or after from where part occurs in text; as string_view::find.
    std::size_t (*find)(std::string_view text, std::string_view part, std::size_t from);
};

// Every pass of this build, fastest first; the portable one is last (PassTable.cpp).
[[nodiscard]] std::span<const PassRecord* const> AllPasses();
// Whether the pass's features are all there, as has tells (the processor, unless a test
// stands in for it).
[[nodiscard]] bool PassRuns(const PassRecord& pass,
                            bool (*has)(std::string_view feature) = ProcessorHas);
// The passes this processor runs, fastest first.
[[nodiscard]] std::vector<const PassRecord*> RunnablePasses();
// The fastest pass this processor runs; chosen once.
[[nodiscard]] const PassRecord& FastestPass();

// The fifteen answers and the key positions in one pass. The pass stops as soon as all of
// it is known: every check found and both keys seen.
[[nodiscard]] PassResult ScanPass(std::string_view scanText, const PassRecord& pass);

// The fifteen answers only, for any text, raw or prepared. The pass stops as soon as every
// check in wanted is found; the answers of the others are then those seen so far.
[[nodiscard]] mFileScan::SignatureAnswers CheckAllWith(
    std::string_view text, const PassRecord& pass,
    mFileScan::SignatureAnswers wanted = mFileScan::SignatureAnswers().set());

// The first position at or after from where part occurs in text, npos when it does not; an
// empty part is found at from. The same as std::string_view::find, quicker on large texts.
[[nodiscard]] inline std::size_t FindBytes(std::string_view text, std::string_view part,
                                           std::size_t from, const PassRecord& pass) {
    return pass.find(text, part, from);
}
[[nodiscard]] inline std::size_t FindBytes(std::string_view text, std::string_view part,
                                           std::size_t from = 0) {
    return FindBytes(text, part, from, FastestPass());
}

// The readers given where their key first stands in scanText (npos when absent), as a pass
// has found it. With no longest, the whole name, empty or not; with one, only a name worth
// showing, of 1 to longest bytes, and none otherwise. A name too long to be wanted is never
// built, and its markers are not searched for further than a short name could reach.
std::optional<std::string> ProductNameAt(std::string_view scanText, std::size_t keyAt,
                                         std::size_t longest = std::string_view::npos);
std::optional<std::string> InternalNameAt(std::string_view scanText, std::size_t keyAt,
                                          std::size_t longest = std::string_view::npos);

}  // namespace tarnovel::detail
