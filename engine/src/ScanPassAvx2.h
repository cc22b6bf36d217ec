// The vector twins of the portable pass and search, built where the compiler can target
// AVX2 for single functions; they run only where the processor has it.
#pragma once

#include <cstddef>
#include <string_view>

#include "Matcher.h"
#include "ScanPass.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TARNOVEL_AVX2_PASS 1
#endif

namespace tarnovel::detail {

#ifdef TARNOVEL_AVX2_PASS
bool ProcessorHasAvx2();
PassResult ScanPassAvx2(std::string_view text, const Matcher& matcher, CheckBits wanted,
                        bool wantKeys);
std::size_t FindBytesAvx2(std::string_view text, std::string_view part, std::size_t from);
#endif

}  // namespace tarnovel::detail
