// TextBetween with arbitrary markers against the step-by-step reference. The input is
// split into the opening marker, the closing marker and the text; either marker may be
// empty, longer than the text, or overlap the other.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "Differential.h"
#include "Reference.h"
#include "tarnovel/mFileScan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string open = input.ConsumeRandomLengthString(32);
    const std::string close = input.ConsumeRandomLengthString(32);
    const std::string text = input.ConsumeRemainingBytesAsString();
    tarnovel::fuzzing::RequireSame("TextBetween of \"" + tarnovel::fuzzing::Printable(open) +
                                       "\" to \"" + tarnovel::fuzzing::Printable(close) + "\"",
                                   mFileScan::TextBetween(text, open, close),
                                   tarnovel::reference::TextBetween(text, open, close));
    return 0;
}
