#include "Matcher.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <limits>

#include "ByteRules.h"
#include "CheckTable.h"
#include "VersionKeys.h"

namespace tarnovel::detail {

namespace {

struct TablePattern {
    std::string_view bytes;
    CheckBits check;
};

std::vector<TablePattern> TablePatterns() {
    std::vector<TablePattern> patterns;
    for (std::size_t index = 0; index < kChecks.size(); ++index) {
        for (const std::string_view pattern : kChecks[index].patterns) {
            if (!pattern.empty()) {
                patterns.push_back({pattern, static_cast<CheckBits>(1U << index)});
            }
        }
    }
    return patterns;
}

Automaton BuildAutomaton(const std::vector<TablePattern>& patterns) {
    Automaton automaton;
    // One class per byte the patterns use, one for every other byte, and class 0 for the
    // dropped ones. Capitals share the class of their small letter, 0x9F that of 0xFF.
    std::uint32_t classes = 1;
    std::array<bool, 256> used{};
    for (const TablePattern& pattern : patterns) {
        for (const char c : pattern.bytes) {
            used[static_cast<unsigned char>(c)] = true;
        }
    }
    for (int byte = 0; byte < 256; ++byte) {
        if (used[static_cast<std::size_t>(byte)]) {
            automaton.byteClass[static_cast<std::size_t>(byte)] =
                static_cast<std::uint8_t>(classes++);
        }
    }
    const auto other = static_cast<std::uint8_t>(classes++);
    for (int byte = 0; byte < 256; ++byte) {
        auto& cls = automaton.byteClass[static_cast<std::size_t>(byte)];
        if (IsDroppedByte(static_cast<unsigned char>(byte))) {
            cls = 0;
        } else if (!used[static_cast<std::size_t>(byte)]) {
            cls = other;
        }
    }
    for (int upper = 'A'; upper <= 'Z'; ++upper) {
        automaton.byteClass[static_cast<std::size_t>(upper)] =
            automaton.byteClass[static_cast<std::size_t>(upper) + ('a' - 'A')];
    }
    automaton.byteClass[0x9F] = automaton.byteClass[0xFF];
    automaton.classes = classes;

    // The trie, then the failure links breadth first, which turn it into a full automaton.
    std::vector<std::vector<int>> next(1, std::vector<int>(classes, -1));
    std::vector<CheckBits> output(1, 0);
    for (const TablePattern& pattern : patterns) {
        int state = 0;
        for (const char c : pattern.bytes) {
            const std::uint8_t cls = automaton.byteClass[static_cast<unsigned char>(c)];
            if (next[static_cast<std::size_t>(state)][cls] < 0) {
                next[static_cast<std::size_t>(state)][cls] = static_cast<int>(next.size());
                next.emplace_back(classes, -1);
                output.push_back(0);
            }
            state = next[static_cast<std::size_t>(state)][cls];
        }
        output[static_cast<std::size_t>(state)] |= pattern.check;
    }
    std::vector<int> failure(next.size(), 0);
    std::deque<int> queue;
    for (std::uint32_t cls = 1; cls < classes; ++cls) {
        int& child = next[0][cls];
        if (child < 0) {
            child = 0;
        } else {
            queue.push_back(child);
        }
    }
    while (!queue.empty()) {
        const auto state = static_cast<std::size_t>(queue.front());
        queue.pop_front();
        output[state] |= output[static_cast<std::size_t>(failure[state])];
        for (std::uint32_t cls = 1; cls < classes; ++cls) {
            int& child = next[state][cls];
            const int fallback = next[static_cast<std::size_t>(failure[state])][cls];
            if (child < 0) {
                child = fallback;
            } else {
                failure[static_cast<std::size_t>(child)] = fallback;
                queue.push_back(child);
            }
        }
    }

    const std::size_t width = classes + 1;
    if (next.size() * width > std::numeric_limits<std::uint16_t>::max()) {
        std::abort();  // the table outgrew its 16-bit cells: a build-time mistake
    }
    automaton.table.resize(next.size() * width);
    for (std::size_t state = 0; state < next.size(); ++state) {
        std::uint16_t* row = &automaton.table[state * width];
        row[0] = static_cast<std::uint16_t>(state * width);
        for (std::uint32_t cls = 1; cls < classes; ++cls) {
            row[cls] =
                static_cast<std::uint16_t>(static_cast<std::size_t>(next[state][cls]) * width);
        }
        row[classes] = output[state];
    }
    return automaton;
}

// How often a byte stands in the normalised, lower-cased text of a typical program: small
// letters most, digits and punctuation less, everything else rarely. Only the ranking
// matters; it steers the choice of fingerprints and buckets.
double Frequency(unsigned char byte) {
    if (byte >= 'a' && byte <= 'z') {
        return 0.025;
    }
    if (byte >= '0' && byte <= '9') {
        return 0.01;
    }
    if (byte > 0x20 && byte < 0x7F) {
        return 0.005;
    }
    return 0.001;
}

using NibbleSets = std::array<std::uint16_t, kFingerprintLength>;  // one bit per value

struct Group {
    std::vector<Fingerprint> members;
    NibbleSets low{};
    NibbleSets high{};
};

// The share of text positions a bucket with these nibble sets passes. Every scan builds the
// matcher once, so this runs some ten thousand times before the first byte is read: only
// the bytes the sets accept are visited, high nibble then low, which is ascending byte
// order, so the sum is the same as over all 256 bytes in turn.
double FalseHits(const NibbleSets& low, const NibbleSets& high) {
    double share = 1;
    for (std::size_t j = 0; j < kFingerprintLength; ++j) {
        double place = 0;
        for (std::uint32_t highs = high[j]; highs != 0; highs &= highs - 1) {
            const auto h = static_cast<unsigned>(__builtin_ctz(highs));
            for (std::uint32_t lows = low[j]; lows != 0; lows &= lows - 1) {
                const auto l = static_cast<unsigned>(__builtin_ctz(lows));
                place += Frequency(static_cast<unsigned char>(h << 4 | l));
            }
        }
        share *= place;
    }
    return share;
}

double FalseHits(const Group& group) {
    return FalseHits(group.low, group.high);
}

NibbleSets Union(const NibbleSets& a, const NibbleSets& b) {
    NibbleSets both{};
    for (std::size_t j = 0; j < kFingerprintLength; ++j) {
        both[j] = static_cast<std::uint16_t>(a[j] | b[j]);
    }
    return both;
}

Group Merged(const Group& a, const Group& b) {
    Group merged = a;
    merged.members.insert(merged.members.end(), b.members.begin(), b.members.end());
    merged.low = Union(a.low, b.low);
    merged.high = Union(a.high, b.high);
    return merged;
}

Fingerprints BuildFingerprints(const std::vector<TablePattern>& patterns) {
    // Each pattern takes its rarest three bytes; patterns that take the same three share a
    // group, and groups are merged, cheapest first, until eight buckets remain.
    std::vector<Group> groups;
    for (const TablePattern& pattern : patterns) {
        std::size_t best = 0;
        double bestShare = 2;
        for (std::size_t offset = 0; offset + kFingerprintLength <= pattern.bytes.size();
             ++offset) {
            double share = 1;
            for (std::size_t j = 0; j < kFingerprintLength; ++j) {
                share *= Frequency(static_cast<unsigned char>(pattern.bytes[offset + j]));
            }
            if (share < bestShare) {
                bestShare = share;
                best = offset;
            }
        }
        const Fingerprint fingerprint{pattern.bytes, pattern.check,
                                      static_cast<std::uint8_t>(best)};
        const std::string_view gram = pattern.bytes.substr(best, kFingerprintLength);
        const auto same = std::find_if(groups.begin(), groups.end(), [&](const Group& group) {
            const Fingerprint& first = group.members.front();
            return first.pattern.substr(first.offset, kFingerprintLength) == gram;
        });
        if (same != groups.end()) {
            same->members.push_back(fingerprint);
            continue;
        }
        Group group;
        group.members.push_back(fingerprint);
        for (std::size_t j = 0; j < kFingerprintLength; ++j) {
            const auto byte = static_cast<unsigned char>(gram[j]);
            group.low[j] = static_cast<std::uint16_t>(1U << (byte & 15));
            group.high[j] = static_cast<std::uint16_t>(1U << (byte >> 4));
        }
        groups.push_back(group);
    }
    while (groups.size() > kBuckets) {
        std::size_t bestA = 0;
        std::size_t bestB = 1;
        double bestCost = 2;
        for (std::size_t a = 0; a < groups.size(); ++a) {
            for (std::size_t b = a + 1; b < groups.size(); ++b) {
                const double cost = FalseHits(Union(groups[a].low, groups[b].low),
                                              Union(groups[a].high, groups[b].high)) -
                                    FalseHits(groups[a]) - FalseHits(groups[b]);
                if (cost < bestCost) {
                    bestCost = cost;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        groups[bestA] = Merged(groups[bestA], groups[bestB]);
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(bestB));
    }

    Fingerprints fingerprints;
    for (std::size_t bucket = 0; bucket < groups.size(); ++bucket) {
        fingerprints.buckets[bucket] = groups[bucket].members;
        // The vector pass searches text it has not lowered, so a bucket also accepts every
        // byte that lowers onto one of its fingerprint bytes: the capital of a small letter,
        // and 0x9F for 0xFF. Accepting more only costs confirmations, which lower the text.
        const auto accept = [&](std::size_t j, unsigned char byte) {
            fingerprints.low[j][byte & 15] |= static_cast<std::uint8_t>(1U << bucket);
            fingerprints.high[j][byte >> 4] |= static_cast<std::uint8_t>(1U << bucket);
        };
        for (const Fingerprint& member : groups[bucket].members) {
            for (std::size_t j = 0; j < kFingerprintLength; ++j) {
                const auto byte = static_cast<unsigned char>(member.pattern[member.offset + j]);
                accept(j, byte);
                if (byte >= 'a' && byte <= 'z') {
                    accept(j, static_cast<unsigned char>(byte - ('a' - 'A')));
                } else if (byte == 0xFF) {
                    accept(j, 0x9F);
                }
            }
        }
    }
    return fingerprints;
}

// The length of the longest common end of a and b.
std::size_t CommonEnd(std::string_view a, std::string_view b) {
    std::size_t length = 0;
    while (length < a.size() && length < b.size() &&
           a[a.size() - 1 - length] == b[b.size() - 1 - length]) {
        ++length;
    }
    return length;
}

KeyTest BuildKeyTest() {
    KeyTest test;
    test.keys = {kProductNameKey, kInternalNameKey};
    std::size_t commonEnd = CommonEnd(kProductNameKey, kInternalNameKey);
    while (commonEnd > 0 && kProductNameKey[kProductNameKey.size() - commonEnd] == '\0') {
        --commonEnd;
    }
    test.commonEnd = commonEnd;
    for (std::size_t key = 0; key < test.keys.size(); ++key) {
        test.before[key] = test.keys[key].size() - commonEnd;
    }
    return test;
}

Matcher BuildMatcher() {
    const std::vector<TablePattern> patterns = TablePatterns();
    Matcher matcher;
    matcher.automaton = BuildAutomaton(patterns);
    matcher.fingerprints = BuildFingerprints(patterns);
    for (const TablePattern& pattern : patterns) {
        matcher.longestPattern = std::max(matcher.longestPattern, pattern.bytes.size());
    }
    matcher.keyTest = BuildKeyTest();
    return matcher;
}

}  // namespace

const Matcher& TheMatcher() {
    static const Matcher matcher = BuildMatcher();
    return matcher;
}

}  // namespace tarnovel::detail
