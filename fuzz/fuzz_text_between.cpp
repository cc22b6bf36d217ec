// TextBetween with arbitrary markers against the step-by-step reference. The input is
// split into the opening marker, the closing marker and the text; either marker may be
// empty, longer than the text, or overlap the other. TextBetween searches with the fastest
// pass's search only, so every pass the processor runs searches the same text for both
// markers too, from the start and from where the opening marker's search would go on, as
// string_view::find does: each pass's search has its own ways through a text, by its
// length and by where a near miss stands.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Differential.h"
#include "Reference.h"
#include "ScanPass.h"
#include "tarnovel/mFileScan.h"

namespace {

void RequireSameFind(const tarnovel::detail::PassRecord& pass, std::string_view text,
                     std::string_view part, std::size_t from) {
    const std::size_t engine = pass.find(text, part, from);
    const std::size_t reference = text.find(part, from);
    if (engine != reference) {
        std::fprintf(stderr, "%.*s find of \"%s\" from %zu differs: engine %zu, reference %zu\n",
                     static_cast<int>(pass.name.size()), pass.name.data(),
                     tarnovel::fuzzing::Printable(std::string(part)).c_str(), from, engine,
                     reference);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string open = input.ConsumeRandomLengthString(32);
    const std::string close = input.ConsumeRandomLengthString(32);
    const std::string text = input.ConsumeRemainingBytesAsString();
    tarnovel::fuzzing::RequireSame("TextBetween of \"" + tarnovel::fuzzing::Printable(open) +
                                       "\" to \"" + tarnovel::fuzzing::Printable(close) + "\"",
                                   mFileScan::TextBetween(text, open, close),
                                   tarnovel::reference::TextBetween(text, open, close));
    const std::size_t opened = text.find(open);
    const std::size_t after = opened == std::string::npos ? text.size() / 2 : opened + 1;
    for (const tarnovel::detail::PassRecord* pass : tarnovel::detail::RunnablePasses()) {
        for (const std::string_view part : {std::string_view(open), std::string_view(close)}) {
            RequireSameFind(*pass, text, part, 0);
            RequireSameFind(*pass, text, part, after);
        }
    }
    return 0;
}
