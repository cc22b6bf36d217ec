// The processor asked with cpuid, and the system's saved register state with xgetbv. GCC's
// and clang's __builtin_cpu_supports do test the saved state for avx and avx2, but neither
// knows every name of the table (clang 14 has no xsave), so the table is asked here itself.
#include "ProcessorFeatures.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>

#include <array>
#include <cstddef>
#include <cstdint>
#endif

namespace tarnovel::detail {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

namespace {

struct Leaf {
    bool present = false;
    unsigned ebx = 0, ecx = 0;
};

Leaf AskLeaf(unsigned leaf) {
    unsigned eax = 0;
    Leaf result;
    unsigned edx = 0;
    result.present = __get_cpuid_count(leaf, 0, &eax, &result.ebx, &result.ecx, &edx) != 0;
    return result;
}

// The register state the system saves (XCR0), once it has turned on xgetbv (OSXSAVE); 0
// where it has not. Without the state saved an AVX instruction faults even where cpuid
// reports it.
std::uint32_t SavedVectorState() {
    const Leaf one = AskLeaf(1);
    if (!one.present || ((one.ecx >> 27) & 1U) == 0) {
        return 0;
    }
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return low;
}

using Answers = std::array<bool, kProcessorFeatures.size()>;

Answers AskProcessor() {
    const std::uint32_t saved = SavedVectorState();
    const Leaf leaves[] = {AskLeaf(1), AskLeaf(7)};
    Answers answers{};
    for (std::size_t index = 0; index < kProcessorFeatures.size(); ++index) {
        const ProcessorFeature& feature = kProcessorFeatures[index];
        const Leaf& leaf = leaves[feature.leaf == 1 ? 0 : 1];
        const unsigned bits = feature.reg == CpuidRegister::Ebx ? leaf.ebx : leaf.ecx;
        answers[index] = leaf.present && ((bits >> feature.bit) & 1U) != 0 &&
                         (saved & feature.savedState) == feature.savedState;
    }
    return answers;
}

}  // namespace

bool ProcessorHas(std::string_view name) {
    static const Answers answers = AskProcessor();
    const ProcessorFeature* feature = FeatureNamed(name);
    return feature != nullptr &&
           answers[static_cast<std::size_t>(feature - kProcessorFeatures.data())];
}

#else

bool ProcessorHas(std::string_view) {
    return false;
}

#endif

}  // namespace tarnovel::detail
