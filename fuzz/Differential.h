// What the fuzz targets share: a failed comparison prints the input in readable form and
// aborts, which libFuzzer records as a finding and saves the input as an artifact.
#pragma once

#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "Printable.h"
#include "Reference.h"

namespace tarnovel::fuzzing {

using tarnovel::testing::Printable;

// Stops the run when the engine and the reference part; what names the comparison, the
// two values show where.
inline void RequireSame(std::string_view what, std::string_view engine,
                        std::string_view reference) {
    if (engine == reference) {
        return;
    }
    std::fprintf(stderr, "%.*s differs\n  engine:    \"%s\"\n  reference: \"%s\"\n",
                 static_cast<int>(what.size()), what.data(), Printable(std::string(engine)).c_str(),
                 Printable(std::string(reference)).c_str());
    std::abort();
}

// A name or none, as the scan asks the readers for it.
inline void RequireSameName(std::string_view what, const std::optional<std::string>& engine,
                            const std::optional<std::string>& reference) {
    if (engine.has_value() && reference.has_value()) {
        RequireSame(what, std::string_view(*engine), std::string_view(*reference));
        return;
    }
    if (engine.has_value() != reference.has_value()) {
        std::fprintf(stderr, "%.*s differs\n  engine:    %s\n  reference: %s\n",
                     static_cast<int>(what.size()), what.data(),
                     engine ? ("\"" + Printable(*engine) + "\"").c_str() : "(none)",
                     reference ? ("\"" + Printable(*reference) + "\"").c_str() : "(none)");
        std::abort();
    }
}

inline void RequireSame(std::string_view what, bool engine, bool reference) {
    if (engine == reference) {
        return;
    }
    std::fprintf(stderr, "%.*s differs: engine %d, reference %d\n", static_cast<int>(what.size()),
                 what.data(), engine ? 1 : 0, reference ? 1 : 0);
    std::abort();
}

// The reference's fifteen answers for a text the reference has prepared (normalised, then
// lower-cased). reference::Answers prepares the text anew for every check, which costs the
// fuzzer most of its speed; the steps are the same.
inline std::bitset<15> ReferenceAnswersOfPrepared(const std::string& prepared) {
    std::bitset<15> answers;
    for (std::size_t check = 0; check < 15; ++check) {
        for (const std::string& pattern : reference::Patterns()[check]) {
            if (reference::InStr(1, prepared, pattern) > 0) {
                answers[check] = true;
            }
        }
    }
    return answers;
}

inline std::bitset<15> ReferenceAnswers(const std::string& text) {
    return ReferenceAnswersOfPrepared(reference::Lower(reference::Normalize(text)));
}

}  // namespace tarnovel::fuzzing
