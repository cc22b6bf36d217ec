// What the processor offers, asked of it directly: a pass compiled for some instruction set
// extensions runs only where the processor has every one of them and, for the 256- and
// 512-bit registers, where the system saves their state on a task switch.
#pragma once

#include <array>
#include <cstdint>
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
    // The register state the system must save for it (XCR0 bits), 0 for none.
    std::uint32_t savedState;
    // What a compiler enables with it, which must then be tested too.
    std::array<std::string_view, 3> implies;
};

// XCR0: the SSE and AVX registers; for AVX-512 also the mask registers and both halves of
// the 512-bit ones.
inline constexpr std::uint32_t kAvxState = 0x06;
inline constexpr std::uint32_t kAvx512State = 0xE6;

// Every feature a pass may be compiled for. The implications are those of GCC 12 and clang
// 14 (what `-m<feature> -dM -E` defines): sse4.2 brings popcnt and crc32 (the latter is
// sse4.2's own instruction and bit), avx brings xsave, avx512f brings avx2 (and in clang fma
// and f16c), the other AVX-512 sets bring avx512f.
// clang-format off
inline constexpr std::array<ProcessorFeature, 15> kProcessorFeatures{{
    {"sse3",        1, CpuidRegister::Ecx,  0, 0,            {}},
    {"ssse3",       1, CpuidRegister::Ecx,  9, 0,            {"sse3"}},
    {"sse4.1",      1, CpuidRegister::Ecx, 19, 0,            {"ssse3"}},
    {"sse4.2",      1, CpuidRegister::Ecx, 20, 0,            {"sse4.1", "popcnt"}},
    {"popcnt",      1, CpuidRegister::Ecx, 23, 0,            {}},
    {"xsave",       1, CpuidRegister::Ecx, 26, 0,            {}},
    {"avx",         1, CpuidRegister::Ecx, 28, kAvxState,    {"sse4.2", "xsave"}},
    {"fma",         1, CpuidRegister::Ecx, 12, kAvxState,    {"avx"}},
    {"f16c",        1, CpuidRegister::Ecx, 29, kAvxState,    {"avx"}},
    {"avx2",        7, CpuidRegister::Ebx,  5, kAvxState,    {"avx"}},
    {"bmi",         7, CpuidRegister::Ebx,  3, 0,            {}},
    {"bmi2",        7, CpuidRegister::Ebx,  8, 0,            {}},
    {"avx512f",     7, CpuidRegister::Ebx, 16, kAvx512State, {"avx2", "fma", "f16c"}},
    {"avx512bw",    7, CpuidRegister::Ebx, 30, kAvx512State, {"avx512f"}},
    {"avx512vbmi2", 7, CpuidRegister::Ecx,  6, kAvx512State, {"avx512f"}},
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
// needs; false for a name not in the table, and on processors other than x86. The processor
// is asked once, for every feature of the table: cpuid takes microseconds, and the passes
// are chosen again wherever a test or fuzz target runs each of them.
[[nodiscard]] bool ProcessorHas(std::string_view name);

}  // namespace tarnovel::detail
