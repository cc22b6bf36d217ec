// The pass every processor runs, the last of the table of passes.
#pragma once

#include "ScanPass.h"

namespace tarnovel::detail {

extern const PassRecord kPortablePass;

}  // namespace tarnovel::detail
