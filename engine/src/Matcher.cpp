#include "Matcher.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <deque>
#include <limits>
#include <span>

#include "ByteRules.h"
#include "CheckTable.h"
#include "VersionKeys.h"

namespace tarnovel::detail {

namespace {

struct TablePattern {
    std::string_view bytes;
    CheckBits check;
};

constexpr std::size_t CountPatterns() {
    std::size_t count = 0;
    for (const CheckEntry& entry : kChecks) {
        // By reference: GCC 12 cannot copy an unused place in a constant expression.
        for (const std::string_view& pattern : entry.patterns) {
            count += pattern.empty() ? 0 : 1;
        }
    }
    return count;
}

inline constexpr std::size_t kPatternCount = CountPatterns();

constexpr std::array<TablePattern, kPatternCount> TablePatterns() {
    std::array<TablePattern, kPatternCount> patterns{};
    std::size_t count = 0;
    for (std::size_t index = 0; index < kChecks.size(); ++index) {
        for (const std::string_view& pattern : kChecks[index].patterns) {
            if (!pattern.empty()) {
                patterns[count++] = {pattern, static_cast<CheckBits>(1U << index)};
            }
        }
    }
    return patterns;
}

inline constexpr std::array<TablePattern, kPatternCount> kTablePatterns = TablePatterns();

// One class per byte the patterns use, one for every other byte, and class 0 for the
// dropped ones. Capitals share the class of their small letter, 0x9F that of 0xFF. Sets the
// automaton's byte classes and their number.
void ClassifyBytes(std::span<const TablePattern> patterns, Automaton& automaton) {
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
}

// The automaton as it is built: for each state its successor by class (-1: none yet) and
// the checks whose patterns end there.
struct Trie {
    std::vector<std::vector<int>> next;
    std::vector<CheckBits> output;
};

// The patterns' trie over the byte classes.
Trie BuildTrie(std::span<const TablePattern> patterns, const Automaton& automaton) {
    Trie trie;
    trie.next.assign(1, std::vector<int>(automaton.classes, -1));
    trie.output.assign(1, 0);
    for (const TablePattern& pattern : patterns) {
        int state = 0;
        for (const char c : pattern.bytes) {
            const std::uint8_t cls = automaton.byteClass[static_cast<unsigned char>(c)];
            if (trie.next[static_cast<std::size_t>(state)][cls] < 0) {
                trie.next[static_cast<std::size_t>(state)][cls] =
                    static_cast<int>(trie.next.size());
                trie.next.emplace_back(automaton.classes, -1);
                trie.output.push_back(0);
            }
            state = trie.next[static_cast<std::size_t>(state)][cls];
        }
        trie.output[static_cast<std::size_t>(state)] |= pattern.check;
    }
    return trie;
}

// The failure links, breadth first, which turn the trie into a full automaton: every
// missing successor becomes its failure state's, and every state reports what its failure
// state reports.
void AddFailureLinks(Trie& trie, std::uint32_t classes) {
    std::vector<int> failure(trie.next.size(), 0);
    std::deque<int> queue;
    for (std::uint32_t cls = 1; cls < classes; ++cls) {
        int& child = trie.next[0][cls];
        if (child < 0) {
            child = 0;
        } else {
            queue.push_back(child);
        }
    }
    while (!queue.empty()) {
        const auto state = static_cast<std::size_t>(queue.front());
        queue.pop_front();
        trie.output[state] |= trie.output[static_cast<std::size_t>(failure[state])];
        for (std::uint32_t cls = 1; cls < classes; ++cls) {
            int& child = trie.next[state][cls];
            const int fallback = trie.next[static_cast<std::size_t>(failure[state])][cls];
            if (child < 0) {
                child = fallback;
            } else {
                failure[static_cast<std::size_t>(child)] = fallback;
                queue.push_back(child);
            }
        }
    }
}

// The rows of the automaton's table, states premultiplied by the row width; class 0 keeps
// the state.
void FillTable(const Trie& trie, Automaton& automaton) {
    const std::uint32_t classes = automaton.classes;
    const std::size_t width = classes + 1;
    if (trie.next.size() * width > std::numeric_limits<std::uint16_t>::max()) {
        std::abort();  // the table outgrew its 16-bit cells: a build-time mistake
    }
    automaton.table.resize(trie.next.size() * width);
    for (std::size_t state = 0; state < trie.next.size(); ++state) {
        std::uint16_t* row = &automaton.table[state * width];
        row[0] = static_cast<std::uint16_t>(state * width);
        for (std::uint32_t cls = 1; cls < classes; ++cls) {
            row[cls] =
                static_cast<std::uint16_t>(static_cast<std::size_t>(trie.next[state][cls]) * width);
        }
        row[classes] = trie.output[state];
    }
}

Automaton BuildAutomaton(std::span<const TablePattern> patterns) {
    Automaton automaton;
    ClassifyBytes(patterns, automaton);
    Trie trie = BuildTrie(patterns, automaton);
    AddFailureLinks(trie, automaton.classes);
    FillTable(trie, automaton);
    return automaton;
}

// How often a byte stands in the normalised, lower-cased text of a typical program: small
// letters most, digits and punctuation less, everything else rarely. Only the ranking
// matters; it steers the choice of fingerprints and buckets.
constexpr double Frequency(unsigned char byte) {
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

// A group's members are indices into the table's patterns, in the order they joined it.
struct Group {
    std::array<std::uint8_t, kPatternCount> members{};
    std::size_t size = 0;
    NibbleSets low{};
    NibbleSets high{};
};

// The share of text positions a bucket with these nibble sets passes. Only the bytes the
// sets accept are visited, high nibble then low, which is ascending byte order, so the sum
// is the same as over all 256 bytes in turn.
constexpr double FalseHits(const NibbleSets& low, const NibbleSets& high) {
    double share = 1;
    for (std::size_t j = 0; j < kFingerprintLength; ++j) {
        double place = 0;
        for (std::uint32_t highs = high[j]; highs != 0; highs &= highs - 1) {
            const auto h = static_cast<unsigned>(std::countr_zero(highs));
            for (std::uint32_t lows = low[j]; lows != 0; lows &= lows - 1) {
                const auto l = static_cast<unsigned>(std::countr_zero(lows));
                place += Frequency(static_cast<unsigned char>(h << 4 | l));
            }
        }
        share *= place;
    }
    return share;
}

constexpr double FalseHits(const Group& group) {
    return FalseHits(group.low, group.high);
}

constexpr NibbleSets Union(const NibbleSets& a, const NibbleSets& b) {
    NibbleSets both{};
    for (std::size_t j = 0; j < kFingerprintLength; ++j) {
        both[j] = static_cast<std::uint16_t>(a[j] | b[j]);
    }
    return both;
}

constexpr Group Merged(const Group& a, const Group& b) {
    Group merged = a;
    for (std::size_t member = 0; member < b.size; ++member) {
        merged.members[merged.size++] = b.members[member];
    }
    merged.low = Union(a.low, b.low);
    merged.high = Union(a.high, b.high);
    return merged;
}

// The fingerprints bucket by bucket in one table, and where each bucket's run of it starts.
struct FingerprintTable {
    std::array<Fingerprint, kPatternCount> fingerprints{};
    std::array<std::size_t, kBuckets + 1> start{};
    std::array<std::array<std::uint8_t, 16>, kFingerprintLength> low{};
    std::array<std::array<std::uint8_t, 16>, kFingerprintLength> high{};
};

// The offset of a pattern's rarest kFingerprintLength bytes.
constexpr std::size_t RarestOffset(std::string_view bytes) {
    std::size_t best = 0;
    double bestShare = 2;
    for (std::size_t offset = 0; offset + kFingerprintLength <= bytes.size(); ++offset) {
        double share = 1;
        for (std::size_t j = 0; j < kFingerprintLength; ++j) {
            share *= Frequency(static_cast<unsigned char>(bytes[offset + j]));
        }
        if (share < bestShare) {
            bestShare = share;
            best = offset;
        }
    }
    return best;
}

// The patterns' fingerprints and the groups they fall into.
struct Grouping {
    std::array<std::uint8_t, kPatternCount> offsets{};
    std::array<Group, kPatternCount> groups{};
    std::size_t groupCount = 0;

    [[nodiscard]] constexpr std::string_view GramOf(std::size_t pattern) const {
        return kTablePatterns[pattern].bytes.substr(offsets[pattern], kFingerprintLength);
    }
};

// Each pattern takes its rarest bytes; patterns that take the same ones share a group.
constexpr Grouping GroupByFingerprint() {
    Grouping grouping;
    for (std::size_t index = 0; index < kPatternCount; ++index) {
        grouping.offsets[index] =
            static_cast<std::uint8_t>(RarestOffset(kTablePatterns[index].bytes));
        const std::string_view gram = grouping.GramOf(index);
        std::size_t same = 0;
        while (same < grouping.groupCount &&
               grouping.GramOf(grouping.groups[same].members[0]) != gram) {
            ++same;
        }
        Group& group = grouping.groups[same];
        group.members[group.size++] = static_cast<std::uint8_t>(index);
        if (same < grouping.groupCount) {
            continue;
        }
        ++grouping.groupCount;
        for (std::size_t j = 0; j < kFingerprintLength; ++j) {
            const auto byte = static_cast<unsigned char>(gram[j]);
            group.low[j] = static_cast<std::uint16_t>(1U << (byte & 15));
            group.high[j] = static_cast<std::uint16_t>(1U << (byte >> 4));
        }
    }
    return grouping;
}

// Merges groups, cheapest first, until eight remain. The price of merging each pair of
// groups is kept and renewed only for the group a merge grows: pricing every pair afresh
// at each merge outruns the step limit a compiler puts on a constant expression. Groups
// merged away are marked, not erased, which keeps the scan over pairs in the same order and
// so breaks ties the same way; they are dropped at the end.
constexpr void MergeIntoBuckets(Grouping& grouping) {
    auto& groups = grouping.groups;
    const std::size_t groupCount = grouping.groupCount;
    std::array<double, kPatternCount> alone{};
    std::array<std::array<double, kPatternCount>, kPatternCount> cost{};
    std::array<bool, kPatternCount> merged{};
    const auto price = [&](std::size_t a, std::size_t b) {
        cost[a][b] =
            FalseHits(Union(groups[a].low, groups[b].low), Union(groups[a].high, groups[b].high)) -
            alone[a] - alone[b];
    };
    for (std::size_t a = 0; a < groupCount; ++a) {
        alone[a] = FalseHits(groups[a]);
    }
    for (std::size_t a = 0; a < groupCount; ++a) {
        for (std::size_t b = a + 1; b < groupCount; ++b) {
            price(a, b);
        }
    }
    for (std::size_t left = groupCount; left > kBuckets; --left) {
        std::size_t bestA = 0;
        std::size_t bestB = 1;
        double bestCost = 2;
        for (std::size_t a = 0; a < groupCount; ++a) {
            for (std::size_t b = a + 1; b < groupCount && !merged[a]; ++b) {
                if (!merged[b] && cost[a][b] < bestCost) {
                    bestCost = cost[a][b];
                    bestA = a;
                    bestB = b;
                }
            }
        }
        groups[bestA] = Merged(groups[bestA], groups[bestB]);
        merged[bestB] = true;
        alone[bestA] = FalseHits(groups[bestA]);
        for (std::size_t other = 0; other < groupCount; ++other) {
            if (!merged[other] && other != bestA) {
                other < bestA ? price(other, bestA) : price(bestA, other);
            }
        }
    }
    std::size_t kept = 0;
    for (std::size_t group = 0; group < groupCount; ++group) {
        if (!merged[group]) {
            groups[kept++] = groups[group];
        }
    }
    grouping.groupCount = kept;
}

// The buckets' fingerprints in one table and their nibble sets. The vector pass searches
// text it has not lowered, so a bucket also accepts every byte that lowers onto one of its
// fingerprint bytes: the capital of a small letter, and 0x9F for 0xFF. Accepting more only
// costs confirmations, which lower the text.
constexpr FingerprintTable FillBuckets(const Grouping& grouping) {
    FingerprintTable table;
    std::size_t filled = 0;
    for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
        table.start[bucket] = filled;
        if (bucket >= grouping.groupCount) {
            continue;
        }
        const auto accept = [&](std::size_t j, unsigned char byte) {
            table.low[j][byte & 15] |= static_cast<std::uint8_t>(1U << bucket);
            table.high[j][byte >> 4] |= static_cast<std::uint8_t>(1U << bucket);
        };
        const Group& group = grouping.groups[bucket];
        for (std::size_t member = 0; member < group.size; ++member) {
            const std::size_t index = group.members[member];
            const TablePattern& pattern = kTablePatterns[index];
            const std::size_t offset = grouping.offsets[index];
            table.fingerprints[filled++] = {pattern.bytes, pattern.check,
                                            static_cast<std::uint8_t>(offset)};
            for (std::size_t j = 0; j < kFingerprintLength; ++j) {
                const auto byte = static_cast<unsigned char>(pattern.bytes[offset + j]);
                accept(j, byte);
                if (byte >= 'a' && byte <= 'z') {
                    accept(j, static_cast<unsigned char>(byte - ('a' - 'A')));
                } else if (byte == 0xFF) {
                    accept(j, 0x9F);
                }
            }
        }
    }
    table.start[kBuckets] = filled;
    return table;
}

// Evaluated as the program compiles, so a scan pays nothing for the choice.
constexpr FingerprintTable ChooseFingerprints() {
    Grouping grouping = GroupByFingerprint();
    MergeIntoBuckets(grouping);
    return FillBuckets(grouping);
}

inline constexpr FingerprintTable kFingerprintTable = ChooseFingerprints();

// Each pattern stands in exactly one bucket, no bucket is empty, and each bucket's nibble
// sets pass its own fingerprints, raw or with capitals: else a pass would miss a pattern.
constexpr bool BucketsSound() {
    std::array<int, kPatternCount> seen{};
    for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
        if (kFingerprintTable.start[bucket] >= kFingerprintTable.start[bucket + 1]) {
            return false;
        }
        for (std::size_t at = kFingerprintTable.start[bucket];
             at < kFingerprintTable.start[bucket + 1]; ++at) {
            const Fingerprint& fingerprint = kFingerprintTable.fingerprints[at];
            if (fingerprint.offset + kFingerprintLength > fingerprint.pattern.size()) {
                return false;
            }
            for (std::size_t j = 0; j < kFingerprintLength; ++j) {
                auto byte = static_cast<unsigned char>(fingerprint.pattern[fingerprint.offset + j]);
                for (int form = 0; form < 2; ++form) {
                    const auto bit = static_cast<std::uint8_t>(1U << bucket);
                    if ((kFingerprintTable.low[j][byte & 15] & bit) == 0 ||
                        (kFingerprintTable.high[j][byte >> 4] & bit) == 0) {
                        return false;
                    }
                    if (byte >= 'a' && byte <= 'z') {
                        byte = static_cast<unsigned char>(byte - ('a' - 'A'));
                    }
                }
            }
            for (std::size_t index = 0; index < kPatternCount; ++index) {
                if (kTablePatterns[index].bytes == fingerprint.pattern &&
                    kTablePatterns[index].check == fingerprint.check) {
                    ++seen[index];
                }
            }
        }
    }
    return std::all_of(seen.begin(), seen.end(), [](int count) { return count == 1; });
}

static_assert(kPatternCount > kBuckets, "fewer patterns than buckets leaves buckets empty");
static_assert(kFingerprintTable.start[kBuckets] == kPatternCount, "a pattern has no bucket");
static_assert(BucketsSound(), "the buckets lose or mishandle a pattern");

constexpr Fingerprints ViewFingerprints() {
    Fingerprints fingerprints;
    for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
        fingerprints.buckets[bucket] = std::span<const Fingerprint>(
            kFingerprintTable.fingerprints.data() + kFingerprintTable.start[bucket],
            kFingerprintTable.start[bucket + 1] - kFingerprintTable.start[bucket]);
    }
    fingerprints.low = kFingerprintTable.low;
    fingerprints.high = kFingerprintTable.high;
    return fingerprints;
}

constinit const Fingerprints kFingerprints = ViewFingerprints();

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
    Matcher matcher;
    matcher.automaton = BuildAutomaton(kTablePatterns);
    matcher.fingerprints = kFingerprints;
    for (const TablePattern& pattern : kTablePatterns) {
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
