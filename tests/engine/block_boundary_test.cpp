// The passes read a text in steps and blocks: the vector pass squeezes 64 raw bytes a step
// into blocks of about 4 KiB and carries a block's tail into the next; the last bytes of a
// text take a slower path; the keys are tested 32 positions at a time. Every pattern, key
// and marker is placed here across each of those seams, at every offset, and large
// generated texts are compared with the step-by-step reference as a whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Generator.h"
#include "Reference.h"
#include "ScanPass.h"
#include "Utf16.h"
#include "VersionKeys.h"
#include "tarnovel/mFileScan.h"

namespace {

using namespace std::string_literals;
namespace reference = tarnovel::reference;
using tarnovel::detail::PassRecord;
using tarnovel::testing::Generator;
using tarnovel::testing::Printable;
using tarnovel::testing::Utf16;

std::vector<const PassRecord*> Passes() {
    return tarnovel::detail::RunnablePasses();
}

// No pattern holds a 'q', so a pattern set in runs of 'q' is the only thing found.
std::string Filler(std::size_t size) {
    return std::string(size, 'q');
}

// Each pattern as it is compared, 16-bit with capitals (0x9F for 0xFF), and with a zero
// byte after its first character only, so that its squeezed length differs from its raw
// one.
std::vector<std::string> PatternForms() {
    std::vector<std::string> forms;
    for (const auto& patterns : reference::Patterns()) {
        for (const std::string& pattern : patterns) {
            forms.push_back(pattern);
            std::string upper = pattern;
            for (char& c : upper) {
                if (c >= 'a' && c <= 'z') {
                    c = static_cast<char>(c - ('a' - 'A'));
                } else if (c == '\xff') {
                    c = '\x9f';
                }
            }
            forms.push_back(Utf16(upper));
            forms.push_back(pattern.substr(0, 1) + "\0"s + pattern.substr(1));
        }
    }
    return forms;
}

TEST(BlockBoundaries, PatternsAcrossEveryBlockOffset) {
    // The first block is searched after the step that fills it past 4096 squeezed bytes;
    // these leads put every byte of every pattern on that seam and the next.
    constexpr std::size_t kFirstLead = 4096 - 64;
    constexpr std::size_t kLastLead = 4096 + 64 + 48;
    for (const std::string& form : PatternForms()) {
        const std::bitset<15> expected = reference::Answers(form);
        for (std::size_t lead = kFirstLead; lead <= kLastLead; ++lead) {
            const std::string text = Filler(lead) + form + Filler(4096);
            for (const PassRecord* kind : Passes()) {
                ASSERT_EQ(tarnovel::detail::CheckAllWith(text, *kind), expected)
                    << "pass " << kind->name << ", lead " << lead << ", pattern \""
                    << Printable(form) << '"';
            }
        }
    }
}

TEST(BlockBoundaries, PatternsAtTheEndOfTheText) {
    // Texts ending with the pattern, at every length the last steps and the tail can take.
    for (const std::string& form : PatternForms()) {
        const std::bitset<15> expected = reference::Answers(form);
        for (std::size_t lead = 0; lead <= 200; ++lead) {
            const std::string text = Filler(lead) + form;
            for (const PassRecord* kind : Passes()) {
                ASSERT_EQ(tarnovel::detail::CheckAllWith(text, *kind), expected)
                    << "pass " << kind->name << ", lead " << lead << ", pattern \""
                    << Printable(form) << '"';
                ASSERT_EQ(tarnovel::detail::ScanPass(text, *kind).answers, expected)
                    << "pass " << kind->name << ", lead " << lead << ", pattern \""
                    << Printable(form) << '"';
            }
        }
    }
}

TEST(BlockBoundaries, KeysAtEveryOffset) {
    // Fillers that meet the key test half way: the keys' first bytes, their common last
    // byte, zero bytes, a key cut one byte short, the keys' common 16-bit end "Name" alone,
    // and each key with its first byte changed, which passes the test on that end.
    const std::string product(tarnovel::detail::kProductNameKey);
    const std::string internal(tarnovel::detail::kInternalNameKey);
    const std::vector<std::string> fillers{"\0"s,
                                           "e"s,
                                           "P\0"s,
                                           "I\0e"s,
                                           product.substr(0, product.size() - 1),
                                           "N\0a\0m\0e"s,
                                           "Q"s + product.substr(1),
                                           "Q"s + internal.substr(1)};
    for (const std::string& filler : fillers) {
        for (std::size_t lead = 0; lead <= 160; ++lead) {
            std::string head;
            while (head.size() < lead) {
                head += filler;
            }
            head.resize(lead);
            for (const std::size_t trail : {0, 1, 31, 32, 33, 63, 64, 65, 100}) {
                const std::string tail(trail, 'e');
                for (const std::string& text :
                     {head + product + tail, head + internal + tail,
                      head + internal + "qq" + product + tail, head + tail}) {
                    for (const PassRecord* kind : Passes()) {
                        const auto pass = tarnovel::detail::ScanPass(text, *kind);
                        ASSERT_EQ(pass.productKeyAt, std::string_view(text).find(product))
                            << "pass " << kind->name << ", text \"" << Printable(text) << '"';
                        ASSERT_EQ(pass.internalKeyAt, std::string_view(text).find(internal))
                            << "pass " << kind->name << ", text \"" << Printable(text) << '"';
                    }
                }
            }
        }
    }
}

TEST(BlockBoundaries, KeysFoundAfterEveryCheckIsAnswered) {
    // Every check is answered near the start, so the pass stops squeezing there; the keys
    // far behind must still be found.
    std::string text;
    for (const auto& patterns : reference::Patterns()) {
        text += patterns.front() + "|";
    }
    const std::string product(tarnovel::detail::kProductNameKey);
    const std::string internal(tarnovel::detail::kInternalNameKey);
    text += Filler(20000) + internal + Filler(333) + product + Filler(7);
    for (const PassRecord* kind : Passes()) {
        const auto pass = tarnovel::detail::ScanPass(text, *kind);
        EXPECT_TRUE(pass.answers.all()) << "pass " << kind->name;
        EXPECT_EQ(pass.productKeyAt, text.find(product)) << "pass " << kind->name;
        EXPECT_EQ(pass.internalKeyAt, text.find(internal)) << "pass " << kind->name;
    }
}

TEST(BlockBoundaries, MarkersAtEveryOffset) {
    std::vector<std::string> markers = tarnovel::reference::ReaderMarkers();
    markers.emplace_back();  // the empty marker, found at once
    for (const std::string& marker : markers) {
        // Near misses: runs of the marker's first byte, and the marker less its last byte.
        const std::string first = marker.empty() ? "x" : marker.substr(0, 1);
        const std::string shortened = marker.empty() ? "" : marker.substr(0, marker.size() - 1);
        for (const std::string& filler : {first, shortened + "\x7f", "\0"s}) {
            for (std::size_t lead = 0; lead <= 100; ++lead) {
                std::string head;
                while (head.size() < lead) {
                    head += filler;
                }
                head.resize(lead);
                for (const std::size_t trail : {0, 1, 2, 31, 32, 33, 70}) {
                    const std::string text = head + marker + std::string(trail, '\0');
                    for (const std::size_t from : {std::size_t{0}, lead / 2, lead, lead + 1}) {
                        for (const PassRecord* kind : Passes()) {
                            ASSERT_EQ(tarnovel::detail::FindBytes(text, marker, from, *kind),
                                      std::string_view(text).find(marker, from))
                                << "pass " << kind->name << ", from " << from << ", marker \""
                                << Printable(marker) << "\", text \"" << Printable(text) << '"';
                        }
                    }
                }
            }
        }
    }
}

TEST(BlockBoundaries, PatternsAcrossThePortableWalksSeams) {
    // The portable pass reads a text of 256 KiB or more in four pieces side by side, each
    // walk starting early enough to have read the longest pattern's worth of kept bytes
    // when its piece begins. Each pattern is spread with runs of dropped bytes between its
    // characters and cut by each seam before every one of its characters, in text of
    // filler letters and in text made only of dropped bytes up to the pattern.
    constexpr std::size_t kSize = std::size_t{256} * 1024;
    const std::string dropped = " \0\x1c\x16"s;
    for (const auto& patterns : reference::Patterns()) {
        for (const std::string& pattern : patterns) {
            const std::bitset<15> expected = reference::Answers(pattern);
            for (const std::size_t gap : {0, 1, 40}) {
                std::string spread;
                std::vector<std::size_t> characterAt;
                for (const char c : pattern) {
                    characterAt.push_back(spread.size());
                    spread.push_back(c);
                    for (std::size_t i = 0; i < gap; ++i) {
                        spread.push_back(dropped[i % dropped.size()]);
                    }
                }
                // The three seams take the cuts in turn; they share one rule.
                for (std::size_t index = 0; index < characterAt.size(); ++index) {
                    const std::size_t seam = 1 + index % 3;
                    const std::size_t cut = characterAt[index];
                    for (const bool droppedLead : {false, true}) {
                        const std::size_t lead = kSize / 4 * seam - cut;
                        std::string text;
                        text.reserve(kSize);
                        while (text.size() < lead) {
                            text += droppedLead ? dropped : "q"s;
                        }
                        text.resize(lead);
                        text += spread;
                        text.resize(kSize, 'q');
                        for (const PassRecord* kind : Passes()) {
                            ASSERT_EQ(tarnovel::detail::CheckAllWith(text, *kind), expected)
                                << "pass " << kind->name << ", seam " << seam
                                << ", cut before byte " << cut << ", gap " << gap << ", pattern \""
                                << Printable(pattern) << '"';
                        }
                    }
                }
            }
        }
    }
}

TEST(BlockBoundaries, LargeGeneratedTextsAgreeWithTheReference) {
    // Generated texts joined into texts of many blocks, some of them spread out with runs of
    // filler so that only a few checks are found and the pass reads to the end.
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        Generator generator(seed * 7919);
        std::string text;
        while (text.size() < std::size_t{48} * 1024) {
            text += generator.Text();
            if (seed % 2 == 0) {
                text += Filler(1500 + text.size() % 700);
            }
        }
        if (seed % 2 == 0) {
            // Keep a few checks unanswered: drop every 'w', 'g' and 'x'.
            std::erase_if(text, [](char c) {
                return c == 'w' || c == 'W' || c == 'g' || c == 'G' || c == 'x' || c == 'X';
            });
        }
        const std::bitset<15> expected = reference::Answers(text);
        const std::string product = reference::GetProductName(text);
        const std::string internal = reference::GetInternalName(text);
        for (const PassRecord* kind : Passes()) {
            const auto pass = tarnovel::detail::ScanPass(text, *kind);
            EXPECT_EQ(pass.answers, expected) << "pass " << kind->name << ", seed " << seed;
            EXPECT_EQ(tarnovel::detail::ProductNameAt(text, pass.productKeyAt), product)
                << "pass " << kind->name << ", seed " << seed;
            EXPECT_EQ(tarnovel::detail::InternalNameAt(text, pass.internalKeyAt), internal)
                << "pass " << kind->name << ", seed " << seed;
        }
        EXPECT_EQ(mFileScan::CheckAll(text), expected) << "seed " << seed;
    }
}

}  // namespace
