// What the processor offers, asked of it directly: a pass compiled for some instruction set
// extensions runs only where the processor has every one of them and, for the 256-bit
// registers, where the system saves their state on a task switch.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace tarnovel::detail {

// Where the processor reports a feature: the register and bit of one cpuid leaf.
enum class CpuidRegister { Ebx, Ecx };

struct ProcessorFeature {
    std::string_view name;  // as the compilers' target attribute spells it
    unsigned leaf;          // sub-leaf 0
    CpuidRegister reg;
    unsigned bit;
    bool vectorState;  // its registers need the system to save the AVX state
    // What a compiler enables with it, which must then be tested too.
    std::array<std::string_view, 2> implies;
};

// Every feature a pass may be compiled for. The implications are those of GCC 12 and clang
// 14 (what `-m<feature> -dM -E` defines): sse4.2 brings popcnt and crc32 (the latter is
// sse4.2's own instruction and bit), avx brings xsave.
// clang-format off
inline constexpr std::array<ProcessorFeature, 11> kProcessorFeatures{{
    {"sse3",   1, CpuidRegister::Ecx,  0, false, {}},
    {"ssse3",  1, CpuidRegister::Ecx,  9, false, {"sse3"}},
    {"sse4.1", 1, CpuidRegister::Ecx, 19, false, {"ssse3"}},
    {"sse4.2", 1, CpuidRegister::Ecx, 20, false, {"sse4.1", "popcnt"}},
    {"popcnt", 1, CpuidRegister::Ecx, 23, false, {}},
    {"xsave",  1, CpuidRegister::Ecx, 26, false, {}},
    {"avx",    1, CpuidRegister::Ecx, 28, true,  {"sse4.2", "xsave"}},
    {"fma",    1, CpuidRegister::Ecx, 12, true,  {"avx"}},
    {"avx2",   7, CpuidRegister::Ebx,  5, true,  {"avx"}},
    {"bmi",    7, CpuidRegister::Ebx,  3, false, {}},
    {"bmi2",   7, CpuidRegister::Ebx,  8, false, {}},
}};
// clang-format on

constexpr const ProcessorFeature* FeatureNamed(std::string_view name) {
    for (const ProcessorFeature& feature : kProcessorFeatures) {
        if (feature.name == name) {
            return &feature;
        }
    }
    return nullptr;
}

// Whether a list of features names only known ones and holds everything they imply, so
// that testing the list tests all that code compiled for it may use.
constexpr bool FeatureListComplete(std::span<const std::string_view> names) {
    const auto listed = [&](std::string_view name) {
        for (const std::string_view& n : names) {
            if (n == name) {
                return true;
            }
        }
        return false;
    };
    for (const std::string_view& name : names) {
        const ProcessorFeature* feature = FeatureNamed(name);
        if (feature == nullptr) {
            return false;
        }
        // By reference: GCC 12 cannot copy an empty place in a constant expression.
        for (const std::string_view& implied : feature->implies) {
            if (!implied.empty() && !listed(implied)) {
                return false;
            }
        }
    }
    return true;
}

// Whether this processor has the named feature, and the system saves the registers it
// needs; false for a name not in the table, and on processors other than x86.
[[nodiscard]] bool ProcessorHas(std::string_view name);

}  // namespace tarnovel::detail
