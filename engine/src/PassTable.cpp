// The table of every pass of this build, from which the fastest the processor runs is
// chosen. Only this file knows every pass; the passes know only the record they fill.
#include <algorithm>
#include <array>

#include "ScanPass.h"
#include "ScanPassAvx2.h"
#include "ScanPassAvx512.h"
#include "ScanPassPortable.h"

namespace tarnovel::detail {

namespace {

using mFileScan::SignatureAnswers;

// Fastest first.
constexpr std::array kPasses{
#ifdef TARNOVEL_AVX512_PASS
    &kAvx512Pass,
#endif
#ifdef TARNOVEL_AVX2_PASS
    &kAvx2Pass,
#endif
    &kPortablePass,
};

CheckBits ToBits(const SignatureAnswers& answers) {
    return static_cast<CheckBits>(answers.to_ulong());
}

}  // namespace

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
