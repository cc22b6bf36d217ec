// The vector twin of the portable pass and search, built where the compiler can target
// AVX2 for single functions; it runs only where the processor has every feature it is
// compiled for.
#pragma once

#include "ScanPass.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARNOVEL_AVX2_PASS 1
#endif

namespace tarnovel::detail {

#ifdef TARNOVEL_AVX2_PASS
extern const PassRecord kAvx2Pass;
#endif

}  // namespace tarnovel::detail
