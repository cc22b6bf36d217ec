// The two version readers against the step-by-step reference, on every input. Their cuts
// and tail trims are where an index can run off either end of a text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Differential.h"
#include "Reference.h"
#include "ScanPass.h"
#include "VersionKeys.h"
#include "tarnovel/mFileScan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace reference = tarnovel::reference;
    using tarnovel::fuzzing::RequireSame;
    using tarnovel::fuzzing::RequireSameName;

    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string product = mFileScan::GetProductName(text);
    const std::string internal = mFileScan::GetInternalName(text);
    RequireSame("GetProductName", product, reference::GetProductName(text));
    RequireSame("GetInternalName", internal, reference::GetInternalName(text));
    RequireSame("a zero byte in the product name", product.find('\0') != std::string::npos, false);
    RequireSame("a zero byte in the internal name", internal.find('\0') != std::string::npos,
                false);
    // The scan asks only for a name worth showing, and its readers search no further than
    // such a name could reach: every limit gives what the whole name would.
    const std::size_t productAt = text.find(tarnovel::detail::kProductNameKey);
    const std::size_t internalAt = text.find(tarnovel::detail::kInternalNameKey);
    for (const std::size_t longest : {std::size_t{0}, std::size_t{5}, std::size_t{31},
                                      std::size_t{32}, std::size_t{40}, std::size_t{70}}) {
        const auto shown = [longest](const std::string& name) {
            return !name.empty() && name.size() <= longest ? std::optional(name) : std::nullopt;
        };
        RequireSameName("a product name worth showing",
                        tarnovel::detail::ProductNameAt(text, productAt, longest), shown(product));
        RequireSameName("an internal name worth showing",
                        tarnovel::detail::InternalNameAt(text, internalAt, longest),
                        shown(internal));
    }
    // The readers keep nothing between calls: the other order gives the same names.
    RequireSame("GetInternalName called again", mFileScan::GetInternalName(text), internal);
    RequireSame("GetProductName called again", mFileScan::GetProductName(text), product);
    return 0;
}
