// The table of passes: each pass runs only where every feature its code is compiled for is
// there, the processor is asked for the right bits, and every pass this machine runs gives
// the same answers and key positions as the reference, on chosen texts and random ones.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Generator.h"
#include "ProcessorFeatures.h"
#include "Reference.h"
#include "ScanPass.h"
#include "Utf16.h"
#include "VersionKeys.h"

namespace {

using namespace std::string_literals;
namespace reference = tarnovel::reference;
using tarnovel::detail::PassRecord;
using tarnovel::testing::Printable;
using tarnovel::testing::Utf16;

// A processor with every feature but one.
std::string_view missingFeature;
bool AllBut(std::string_view feature) {
    return feature != missingFeature;
}

TEST(Passes, RunOnlyWhereEveryFeatureIsThere) {
    // A processor (or a virtual machine) may report AVX2 and lack BMI: a pass compiled for
    // both must then be refused, whichever of its features is the missing one.
    for (const PassRecord* pass : tarnovel::detail::AllPasses()) {
        EXPECT_TRUE(tarnovel::detail::FeatureListComplete(pass->features)) << pass->name;
        missingFeature = {};
        EXPECT_TRUE(tarnovel::detail::PassRuns(*pass, AllBut)) << pass->name;
        for (const std::string_view feature : pass->features) {
            missingFeature = feature;
            EXPECT_FALSE(tarnovel::detail::PassRuns(*pass, AllBut))
                << pass->name << " without " << feature;
        }
    }
    EXPECT_TRUE(tarnovel::detail::AllPasses().back()->features.empty())
        << "the last pass is the one every processor runs";
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
TEST(Passes, ProcessorAskedForTheRightBits) {
    // The compilers' own run-time knows these names; the table's cpuid bits must agree.
    __builtin_cpu_init();
    const struct {
        std::string_view name;
        bool has;
    } kKnown[] = {
        {"sse3", __builtin_cpu_supports("sse3") != 0},
        {"ssse3", __builtin_cpu_supports("ssse3") != 0},
        {"sse4.1", __builtin_cpu_supports("sse4.1") != 0},
        {"sse4.2", __builtin_cpu_supports("sse4.2") != 0},
        {"popcnt", __builtin_cpu_supports("popcnt") != 0},
        {"avx", __builtin_cpu_supports("avx") != 0},
        {"fma", __builtin_cpu_supports("fma") != 0},
#ifndef __clang__  // clang 14 does not know this name
        {"f16c", __builtin_cpu_supports("f16c") != 0},
#endif
        {"avx2", __builtin_cpu_supports("avx2") != 0},
        {"bmi", __builtin_cpu_supports("bmi") != 0},
        {"bmi2", __builtin_cpu_supports("bmi2") != 0},
        {"avx512f", __builtin_cpu_supports("avx512f") != 0},
        {"avx512bw", __builtin_cpu_supports("avx512bw") != 0},
        {"avx512vbmi2", __builtin_cpu_supports("avx512vbmi2") != 0},
    };
    for (const auto& known : kKnown) {
        EXPECT_EQ(tarnovel::detail::ProcessorHas(known.name), known.has) << known.name;
    }
    EXPECT_FALSE(tarnovel::detail::ProcessorHas("no-such-feature"));
}
#endif

// What every pass must find in text: the reference's answers and the keys' first places.
void ExpectEveryPassAgrees(const std::string& what, const std::string& text) {
    const std::bitset<15> expected = reference::Answers(text);
    const std::string_view view(text);
    for (const PassRecord* pass : tarnovel::detail::RunnablePasses()) {
        const auto result = tarnovel::detail::ScanPass(text, *pass);
        EXPECT_EQ(result.answers, expected) << pass->name << ": " << what;
        EXPECT_EQ(result.productKeyAt, view.find(tarnovel::detail::kProductNameKey))
            << pass->name << ": " << what;
        EXPECT_EQ(result.internalKeyAt, view.find(tarnovel::detail::kInternalNameKey))
            << pass->name << ": " << what;
        EXPECT_EQ(tarnovel::detail::CheckAllWith(text, *pass), expected)
            << pass->name << ": " << what;
    }
}

std::string Repeated(const std::string& unit, std::size_t size) {
    std::string text;
    while (text.size() < size) {
        text += unit;
    }
    text.resize(size);
    return text;
}

TEST(Passes, AgreeOnChosenTexts) {
    // Short texts that end inside a step, texts of exactly one step and block, and texts of
    // 256 KiB and more, which the portable pass reads in four walks side by side.
    constexpr std::size_t kLarge = std::size_t{256} * 1024;
    const std::string product(tarnovel::detail::kProductNameKey);
    const std::string internal(tarnovel::detail::kInternalNameKey);
    std::string everyPattern;
    for (const auto& patterns : reference::Patterns()) {
        for (const std::string& pattern : patterns) {
            everyPattern += Utf16(pattern) + "|";
        }
    }
    const struct {
        std::string what;
        std::string text;
    } kTexts[] = {
        {"empty", ""},
        {"one dropped byte", "\0"s},
        {"a pattern alone", "upx!"},
        {"a pattern cut short", "upx"},
        {"a pattern spread with every dropped byte", "u \0p\x1cx\x16!"s},
        {"a capital pattern ending a step", std::string(60, 'q') + "MSVBVM60.DLL"},
        {"the keys back to back", product + internal},
        {"every pattern in 16-bit text", everyPattern},
        {"one block of zero bytes and a key", std::string(4096, '\0') + internal},
        {"a large text with a pattern and a key at its end",
         std::string(kLarge, 'q') + product + "aspack"},
        {"a large text of dropped bytes with a pattern on the middle seam",
         std::string(kLarge / 2 - 3, '\0') + "msinet" + std::string(kLarge / 2, ' ')},
        // The walk of every later piece starts inside the run and must go back through all
        // of it, and of the piece before, to "ms".
        {"a pattern with a run of dropped bytes longer than 256 KiB inside it",
         "ms" + Repeated(" \0\x1c\x16"s, kLarge + 4) + "inet"},
        {"a large text with a key on the last seam",
         std::string(kLarge / 4 * 3 - 5, 'e') + internal + std::string(kLarge / 4, 'N')},
    };
    for (const auto& [what, text] : kTexts) {
        ExpectEveryPassAgrees(what, text);
    }
}

TEST(Passes, AgreeOnRandomTexts) {
    // Random bytes, rich in the dropped ones, with patterns, keys and their near misses
    // dropped in at random places; sizes from a few bytes to past the four-walk threshold.
    std::mt19937 random(20261222);
    std::vector<std::string> pieces{tarnovel::reference::kProductKey,
                                    tarnovel::reference::kInternalKey, "N\0a\0m\0e"s, "\0\0"s};
    for (const auto& patterns : reference::Patterns()) {
        for (const std::string& pattern : patterns) {
            pieces.push_back(pattern);
            pieces.push_back(Utf16(pattern));
            pieces.push_back(pattern.substr(0, pattern.size() - 1));
        }
    }
    const std::string bytes = " \0\x1c\x16"s + "aeimnpstx";
    for (const std::size_t size : {std::size_t{1}, std::size_t{100}, std::size_t{5000},
                                   std::size_t{70000}, std::size_t{300000}}) {
        for (int round = 0; round < 6; ++round) {
            std::string text;
            while (text.size() < size) {
                const unsigned roll = random() % 100;
                if (roll < 3) {
                    text += pieces[random() % pieces.size()];
                } else if (roll < 40) {
                    text.push_back(bytes[random() % bytes.size()]);
                } else {
                    text.push_back(static_cast<char>(random() % 256));
                }
            }
            ExpectEveryPassAgrees("size " + std::to_string(size) + ", round " +
                                      std::to_string(round) + ", starting \"" +
                                      Printable(text.substr(0, 64)) + '"',
                                  text);
        }
    }
}

}  // namespace
