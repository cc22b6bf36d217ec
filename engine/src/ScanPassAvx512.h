// The 512-bit vector pass and search, built where the compiler can target AVX-512 for
// single functions; it runs only where the processor has every feature it is compiled for
// (AVX-512 BW and VBMI2: Ice Lake, Zen 4 and later).
#pragma once

#include "ScanPass.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARNOVEL_AVX512_PASS 1
#endif

namespace tarnovel::detail {

#ifdef TARNOVEL_AVX512_PASS
extern const PassRecord kAvx512Pass;
#endif

}  // namespace tarnovel::detail
