// The passes on texts of 256 KiB and more, which the portable pass reads in four walks side
// by side, each starting a little before its piece. The input stands once in a filler: its
// first byte chooses the filler (letters, dropped bytes, or both) and where the input goes
// (across one of the three seams between the pieces, or at the end); the next two bytes
// lengthen the text, which moves the seams, and the fourth moves the input about its seam.
// Only one copy, so that a pattern the walks miss on a seam is not found elsewhere. Every
// pass the processor runs must give the reference's answers and the keys' first places.
#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Differential.h"
#include "Reference.h"
#include "ScanPass.h"
#include "VersionKeys.h"

namespace {

namespace reference = tarnovel::reference;
using tarnovel::fuzzing::RequireSame;

constexpr std::size_t kLarge = std::size_t{256} * 1024;
constexpr std::size_t kHead = 4;

using namespace std::string_literals;

// Letters no pattern holds, zero bytes, every dropped byte between letters, and 16-bit text.
std::string Filler(std::uint8_t kind, std::size_t size) {
    static const std::string kKinds[] = {"q"s, "\0"s, " \0\x1c\x16q"s, "e\0"s};
    const std::string& unit = kKinds[kind % std::size(kKinds)];
    std::string text;
    text.reserve(size + unit.size());
    while (text.size() < size) {
        text += unit;
    }
    text.resize(size);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHead) {
        return 0;
    }
    const std::string payload(reinterpret_cast<const char*>(data) + kHead, size - kHead);
    const std::size_t length = kLarge + (std::size_t{data[1]} << 8 | data[2]);
    std::string text = Filler(data[0], length);
    const std::size_t seam = (data[0] >> 2) % 4;
    const std::size_t before = std::min<std::size_t>(data[3], payload.size());
    const std::size_t at = seam == 0 ? length - payload.size() : length / 4 * seam - before;
    text.replace(at, payload.size(), payload);

    // The reference's answers, its steps taken with the library's whole-string operations:
    // its own search and replace, a position at a time, would take seconds at this size.
    std::string prepared = text;
    std::erase_if(prepared,
                  [](char c) { return c == ' ' || c == '\0' || c == '\x1c' || c == '\x16'; });
    prepared = reference::Lower(std::move(prepared));
    std::bitset<15> expected;
    for (std::size_t check = 0; check < expected.size(); ++check) {
        for (const std::string& pattern : reference::Patterns()[check]) {
            expected[check] = expected[check] || prepared.find(pattern) != std::string::npos;
        }
    }
    const std::size_t productKeyAt = text.find(tarnovel::detail::kProductNameKey);
    const std::size_t internalKeyAt = text.find(tarnovel::detail::kInternalNameKey);
    for (const tarnovel::detail::PassRecord* pass : tarnovel::detail::RunnablePasses()) {
        const std::string name(pass->name);
        const tarnovel::detail::PassResult result = tarnovel::detail::ScanPass(text, *pass);
        RequireSame("the " + name + " pass's answers", result.answers.to_string(),
                    expected.to_string());
        RequireSame("the " + name + " pass's product key", result.productKeyAt == productKeyAt,
                    true);
        RequireSame("the " + name + " pass's internal key", result.internalKeyAt == internalKeyAt,
                    true);
    }
    return 0;
}
