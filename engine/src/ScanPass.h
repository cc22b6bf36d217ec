// One pass over a raw scan text that answers all fifteen checks at once, with the
// normalisation and lower-casing folded in, so no normalised copy of a large file is ever
// made. The same pass notes where the two version keys first stand, so the readers need not
// walk a large file again to find them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tarnovel/mFileScan.h"

namespace tarnovel::detail {

// How a pass runs. Every build has the portable one; the vector one runs where the processor
// has AVX2. Both give the same answers for every text; the tests hold them to that.
enum class PassKind {
    Portable,
    Avx2,
};

[[nodiscard]] bool PassAvailable(PassKind kind);
// The fastest kind this processor runs; chosen once.
[[nodiscard]] PassKind FastestPass();

// What one pass learns from a raw scan text: the fifteen answers and the first positions of
// the two version keys (npos when a key does not occur).
struct PassResult {
    mFileScan::SignatureAnswers answers;
    std::size_t productKeyAt = std::string_view::npos;
    std::size_t internalKeyAt = std::string_view::npos;
};

// The fifteen answers and the key positions in one pass. The pass stops as soon as all of
// it is known: every check found and both keys seen.
[[nodiscard]] PassResult ScanPass(std::string_view scanText, PassKind kind);

// The fifteen answers only, for any text, raw or prepared. The pass stops as soon as every
// check in wanted is found; the answers of the others are then those seen so far.
[[nodiscard]] mFileScan::SignatureAnswers CheckAllWith(
    std::string_view text, PassKind kind,
    mFileScan::SignatureAnswers wanted = mFileScan::SignatureAnswers().set());

// The first position at or after from where part occurs in text, npos when it does not; an
// empty part is found at from. The same as std::string_view::find, quicker on large texts.
[[nodiscard]] std::size_t FindBytes(std::string_view text, std::string_view part, std::size_t from,
                                    PassKind kind);
[[nodiscard]] inline std::size_t FindBytes(std::string_view text, std::string_view part,
                                           std::size_t from = 0) {
    return FindBytes(text, part, from, FastestPass());
}

// The version keys, as the readers search for them.
std::string_view ProductNameKey();
std::string_view InternalNameKey();

// The readers given where their key first stands in scanText (npos when absent), as a pass
// has found it. With no longest, the whole name, empty or not; with one, only a name worth
// showing, of 1 to longest bytes, and none otherwise. A name too long to be wanted is never
// built, and its markers are not searched for further than a short name could reach.
std::optional<std::string> ProductNameAt(std::string_view scanText, std::size_t keyAt,
                                         std::size_t longest = std::string_view::npos);
std::optional<std::string> InternalNameAt(std::string_view scanText, std::size_t keyAt,
                                          std::size_t longest = std::string_view::npos);

}  // namespace tarnovel::detail
