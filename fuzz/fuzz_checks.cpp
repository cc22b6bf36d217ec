// The fifteen checks against the step-by-step reference, on every input: through the
// public check functions on the raw text and on the prepared text, through a prepared
// SearchText, through CheckAll, and through each kind of the one-pass scan that the driver
// runs (the portable one and, where the processor has it, the vector one), whose key
// positions must be the first occurrences of the two version keys.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Differential.h"
#include "Reference.h"
#include "ScanPass.h"
#include "tarnovel/mFileScan.h"

namespace {

namespace reference = tarnovel::reference;
using tarnovel::fuzzing::RequireSame;

bool (*const kChecks[mFileScan::kSignatureCount])(std::string_view) = {
    mFileScan::CheckUPX,         mFileScan::CheckASPACK,      mFileScan::CheckMSINET,
    mFileScan::CheckWinsock,     mFileScan::CheckInternetApp, mFileScan::CheckYahooRegistry,
    mFileScan::CheckRegistryDll, mFileScan::CheckEOptions,    mFileScan::CheckMagic,
    mFileScan::CheckUserID,      mFileScan::CheckBrowser,     mFileScan::CheckYahooDir,
    mFileScan::CheckLogin,       mFileScan::CheckWinRun,      mFileScan::CheckVBApp,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string normalized = reference::Normalize(text);
    const std::string prepared = reference::Lower(normalized);

    RequireSame("NormalizeText", mFileScan::NormalizeText(text), normalized);
    RequireSame("LowerCaseText", mFileScan::LowerCaseText(text), reference::Lower(text));
    const mFileScan::SearchText search(text);
    RequireSame("SearchText", search.View(), prepared);

    const std::bitset<15> expected = tarnovel::fuzzing::ReferenceAnswersOfPrepared(prepared);
    for (std::size_t i = 0; i < mFileScan::kSignatureCount; ++i) {
        const auto signature = static_cast<mFileScan::Signature>(i);
        const std::string name = "check " + std::to_string(i);
        RequireSame(name + " on the raw text", kChecks[i](text), expected[i]);
        RequireSame(name + " on the prepared text", kChecks[i](prepared), expected[i]);
        RequireSame(name + " on SearchText", mFileScan::Check(signature, search), expected[i]);
    }
    RequireSame("CheckAll", mFileScan::CheckAll(text).to_string(), expected.to_string());

    const std::size_t productKeyAt = text.find(reference::kProductKey);
    const std::size_t internalKeyAt = text.find(reference::kInternalKey);
    for (const tarnovel::detail::PassRecord* kind : tarnovel::detail::RunnablePasses()) {
        const std::string pass(kind->name);
        const tarnovel::detail::PassResult result = tarnovel::detail::ScanPass(text, *kind);
        RequireSame("the " + pass + " pass's answers", result.answers.to_string(),
                    expected.to_string());
        RequireSame("the " + pass + " pass's product key", result.productKeyAt == productKeyAt,
                    true);
        RequireSame("the " + pass + " pass's internal key", result.internalKeyAt == internalKeyAt,
                    true);
        RequireSame("the " + pass + " answers alone",
                    tarnovel::detail::CheckAllWith(text, *kind).to_string(), expected.to_string());
        RequireSame("the " + pass + " answers on the prepared text",
                    tarnovel::detail::CheckAllWith(prepared, *kind).to_string(),
                    expected.to_string());
    }
    return 0;
}
