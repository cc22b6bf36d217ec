// The two version readers against the step-by-step reference, on every input. Their cuts
// and tail trims are where an index can run off either end of a text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Differential.h"
#include "Reference.h"
#include "tarnovel/mFileScan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace reference = tarnovel::reference;
    using tarnovel::fuzzing::RequireSame;

    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string product = mFileScan::GetProductName(text);
    const std::string internal = mFileScan::GetInternalName(text);
    RequireSame("GetProductName", product, reference::GetProductName(text));
    RequireSame("GetInternalName", internal, reference::GetInternalName(text));
    RequireSame("a zero byte in the product name", product.find('\0') != std::string::npos, false);
    RequireSame("a zero byte in the internal name", internal.find('\0') != std::string::npos,
                false);
    // The readers keep nothing between calls: the other order gives the same names.
    RequireSame("GetInternalName called again", mFileScan::GetInternalName(text), internal);
    RequireSame("GetProductName called again", mFileScan::GetProductName(text), product);
    return 0;
}
