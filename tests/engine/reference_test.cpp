// The engine against the step-by-step reference on generated texts. Each text mixes random
// bytes with the pieces the rules react to: keys, markers, ProductVersion marks, commas,
// spaces, zero bytes and the patterns themselves in any case, 8- or 16-bit.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "Generator.h"
#include "Reference.h"
#include "ScanPass.h"
#include "tarnovel/mFileScan.h"

namespace {

using namespace std::string_literals;
namespace reference = tarnovel::reference;
using tarnovel::testing::Generator;
using tarnovel::testing::Printable;

// Entry i is compared with bit i of the reference's answers and with Signature value i, so the
// order here must follow both. Swapping two entries would make the test fail on any text where
// their answers differ, though each check is right by itself.
bool (*const kChecks[15])(std::string_view) = {
    mFileScan::CheckUPX,         mFileScan::CheckASPACK,      mFileScan::CheckMSINET,
    mFileScan::CheckWinsock,     mFileScan::CheckInternetApp, mFileScan::CheckYahooRegistry,
    mFileScan::CheckRegistryDll, mFileScan::CheckEOptions,    mFileScan::CheckMagic,
    mFileScan::CheckUserID,      mFileScan::CheckBrowser,     mFileScan::CheckYahooDir,
    mFileScan::CheckLogin,       mFileScan::CheckWinRun,      mFileScan::CheckVBApp,
};

// A name as the scan asks for it: one worth showing, of 1 to longest bytes, or none.
std::optional<std::string> UpTo(const std::string& name, std::size_t longest) {
    // The limit itself is allowed: a name of 5 bytes passes with longest 5 and becomes nullopt
    // with longest 4. With longest 0 no name passes.
    if (name.empty() || name.size() > longest) {
        return std::nullopt;
    }
    return name;
}

// The seed alone determines each text, so the seed in a failure message is enough to build that
// text again. ASSERT ends the test at the first mismatch.
TEST(Reference, EngineAgreesOnGeneratedTexts) {
    constexpr int kTexts = 6000;
    for (std::uint32_t seed = 1; seed <= kTexts; ++seed) {
        Generator generator(seed);
        const std::string text = generator.Text();
        const std::bitset<15> expected = reference::Answers(text);
        // One SearchText serves all fifteen Check calls, while the functions in kChecks get the
        // raw text, so both ways in are held to the same answers.
        const mFileScan::SearchText search(text);
        for (std::size_t i = 0; i < 15; ++i) {
            const auto signature = static_cast<mFileScan::Signature>(i);
            ASSERT_EQ(mFileScan::Check(signature, search), expected[i])
                << "seed " << seed << ", check " << i << ", text \"" << Printable(text) << '"';
            ASSERT_EQ(kChecks[i](text), expected[i])
                << "seed " << seed << ", check " << i << ", text \"" << Printable(text) << '"';
        }
        for (const tarnovel::detail::PassRecord* kind : tarnovel::detail::RunnablePasses()) {
            const auto pass = tarnovel::detail::ScanPass(text, *kind);
            ASSERT_EQ(pass.answers, expected) << "seed " << seed << ", pass " << kind->name
                                              << ", text \"" << Printable(text) << '"';
            // The scan builds a name only when it is short enough to show; every limit
            // below and above the comma cut is tried in turn.
            const std::size_t longest = seed % 48;
            // The key position comes from the pass, npos when the text has no key, so a wrong
            // position can show up here as a wrong name. Over 6000 seeds each limit from 0 to 47
            // comes up 125 times; seed 48 gives 0, where both sides must be nullopt.
            ASSERT_EQ(tarnovel::detail::ProductNameAt(text, pass.productKeyAt, longest),
                      UpTo(reference::GetProductName(text), longest))
                << "seed " << seed << ", pass " << kind->name << ", text \"" << Printable(text)
                << '"';
            ASSERT_EQ(tarnovel::detail::InternalNameAt(text, pass.internalKeyAt, longest),
                      UpTo(reference::GetInternalName(text), longest))
                << "seed " << seed << ", pass " << kind->name << ", text \"" << Printable(text)
                << '"';
        }
        ASSERT_EQ(mFileScan::CheckAll(text), expected)
            << "seed " << seed << ", text \"" << Printable(text) << '"';
        // No limit applies here, so UpTo is left out: empty and long names must match as they are.
        ASSERT_EQ(mFileScan::GetProductName(text), reference::GetProductName(text))
            << "seed " << seed << ", text \"" << Printable(text) << '"';
        ASSERT_EQ(mFileScan::GetInternalName(text), reference::GetInternalName(text))
            << "seed " << seed << ", text \"" << Printable(text) << '"';
    }
}

TEST(Reference, TextBetweenAgreesOnGeneratedMarkers) {
    std::mt19937 random(7);
    // The s suffix keeps the zero byte and the space after it; a plain literal would end at the
    // zero and leave five characters instead of seven.
    const std::string alphabet = "ab,;=\0 "s;
    const auto word = [&](int most) {
        std::string w;
        // Both bounds are inclusive, so empty texts and empty markers occur too.
        const int n = std::uniform_int_distribution<int>(0, most)(random);
        for (int i = 0; i < n; ++i) {
            w.push_back(alphabet[std::uniform_int_distribution<std::size_t>(
                0, alphabet.size() - 1)(random)]);
        }
        return w;
    };
    for (int i = 0; i < 20000; ++i) {
        // All three words draw from one generator, so reordering these lines changes every case.
        // Markers of at most two characters from an alphabet of seven often turn up in the text,
        // and may be equal or longer than it.
        const std::string text = word(12);
        const std::string open = word(2);
        const std::string close = word(2);
        ASSERT_EQ(mFileScan::TextBetween(text, open, close),
                  reference::TextBetween(text, open, close))
            << '"' << Printable(text) << "\" \"" << Printable(open) << "\" \"" << Printable(close)
            << '"';
    }
}

}  // namespace
