// The portable pass, and the choice between it and the vector one.
#include "ScanPass.h"

#include <algorithm>

#include "Matcher.h"
#include "ScanPassAvx2.h"

namespace tarnovel::detail {

namespace {

using mFileScan::SignatureAnswers;

// How many bytes the automaton reads between looks at whether the wanted checks are found.
constexpr std::size_t kStride = 16 * 1024;

// The automaton over the raw bytes: the class table folds capitals onto small letters and
// sends the four dropped bytes to a class that keeps the state, so the automaton reads the
// text as if it were normalised and lower-cased.
CheckBits RunAutomaton(std::string_view text, const Automaton& automaton, CheckBits wanted) {
    const std::uint16_t* table = automaton.table.data();
    const std::uint8_t* byteClass = automaton.byteClass.data();
    const std::uint32_t outputColumn = automaton.classes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::uint32_t state = 0;
    CheckBits found = 0;
    for (std::size_t start = 0; start < text.size(); start += kStride) {
        const std::size_t end = std::min(text.size(), start + kStride);
        for (std::size_t i = start; i < end; ++i) {
            state = table[state + byteClass[bytes[i]]];
            found = static_cast<CheckBits>(found | table[state + outputColumn]);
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

}  // namespace

bool PassAvailable(PassKind kind) {
    switch (kind) {
        case PassKind::Portable:
            return true;
        case PassKind::Avx2:
#ifdef TARNOVEL_AVX2_PASS
            return ProcessorHasAvx2();
#else
            return false;
#endif
    }
    return false;
}

PassKind FastestPass() {
    static const PassKind fastest =
        PassAvailable(PassKind::Avx2) ? PassKind::Avx2 : PassKind::Portable;
    return fastest;
}

PassResult ScanPass(std::string_view scanText, PassKind kind) {
#ifdef TARNOVEL_AVX2_PASS
    if (kind == PassKind::Avx2) {
        return ScanPassAvx2(scanText, TheMatcher(), kEveryCheck, true);
    }
#endif
    PassResult result;
    result.answers = RunAutomaton(scanText, TheMatcher().automaton, kEveryCheck);
    result.productKeyAt = FindBytes(scanText, ProductNameKey(), 0, PassKind::Portable);
    result.internalKeyAt = FindBytes(scanText, InternalNameKey(), 0, PassKind::Portable);
    return result;
}

SignatureAnswers CheckAllWith(std::string_view text, PassKind kind, SignatureAnswers wanted) {
#ifdef TARNOVEL_AVX2_PASS
    if (kind == PassKind::Avx2) {
        return ScanPassAvx2(text, TheMatcher(), ToBits(wanted), false).answers;
    }
#endif
    return RunAutomaton(text, TheMatcher().automaton, ToBits(wanted));
}

std::size_t FindBytes(std::string_view text, std::string_view part, std::size_t from,
                      PassKind kind) {
#ifdef TARNOVEL_AVX2_PASS
    if (kind == PassKind::Avx2) {
        return FindBytesAvx2(text, part, from);
    }
#endif
    return text.find(part, from);
}

}  // namespace tarnovel::detail
