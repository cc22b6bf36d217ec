// The processor asked with cpuid, and the system's saved register state with xgetbv. GCC's
// and clang's __builtin_cpu_supports do test the saved state for avx and avx2, but neither
// knows every name of the table (clang 14 has no xsave), so the table is asked here itself.
#include "ProcessorFeatures.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>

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

// The system has turned on xgetbv (OSXSAVE) and saves both the SSE and the AVX registers
// (XCR0 bits 1 and 2). Without that an AVX instruction faults even where cpuid reports it.
bool SystemSavesVectorState() {
    const Leaf one = AskLeaf(1);
    if (!one.present || ((one.ecx >> 27) & 1U) == 0) {
        return false;
    }
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & 0x6U) == 0x6U;
}

}  // namespace

bool ProcessorHas(std::string_view name) {
    const ProcessorFeature* feature = FeatureNamed(name);
    if (feature == nullptr) {
        return false;
    }
    const Leaf leaf = AskLeaf(feature->leaf);
    const unsigned bits = feature->reg == CpuidRegister::Ebx ? leaf.ebx : leaf.ecx;
    if (!leaf.present || ((bits >> feature->bit) & 1U) == 0) {
        return false;
    }
    return !feature->vectorState || SystemSavesVectorState();
}

#else

bool ProcessorHas(std::string_view) {
    return false;
}

#endif

}  // namespace tarnovel::detail
