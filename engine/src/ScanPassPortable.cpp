// The portable pass: an automaton over byte classes, which every processor runs.
#include "ScanPassPortable.h"

#include <algorithm>
#include <array>

#include "Matcher.h"

namespace tarnovel::detail {

namespace {

// How many bytes the automaton reads between looks at whether the wanted checks are found.
constexpr std::size_t kStride = std::size_t{16} * 1024;

// The automaton over the raw bytes: the class table folds capitals onto small letters and
// sends the four dropped bytes to a class that keeps the state, so the automaton reads the
// text as if it were normalised and lower-cased.
//
// One walk waits on a table load for every byte, so the text is cut into four pieces that
// four walks read side by side.
constexpr std::size_t kWalks = 4;

class AutomatonWalks {
  public:
    AutomatonWalks(std::string_view text, const Automaton& automaton)
        : table_(automaton.table.data()),
          byteClass_(automaton.byteClass.data()),
          outputColumn_(automaton.classes),
          bytes_(reinterpret_cast<const unsigned char*>(text.data())),
          size_(text.size()) {}

    // The walk of a piece starts a little before it, where at least longestPattern kept
    // bytes lie between its start and the piece: the automaton's state stands for the
    // longest end of the kept text read that begins some pattern, never longer than the
    // longest pattern, so after that many kept bytes the walk is in the state a walk from
    // the text's start would be in, and it finds every pattern that ends inside its piece.
    // What it reports before that is a pattern that occurs too, as it was read. (Where the
    // text before a piece is too short or all dropped bytes, the walk starts at 0.) Texts
    // too short to share out gain nothing from the lead-in of every walk: one walk reads
    // them.
    void Start(std::size_t longestPattern) {
        walks_ = size_ >= kWalks * 4 * kStride ? kWalks : 1;
        for (std::size_t walk = 0; walk < walks_; ++walk) {
            pieceStart_[walk] = size_ / walks_ * walk;
            std::size_t start = pieceStart_[walk];
            for (std::size_t kept = 0; start > 0 && kept < longestPattern;) {
                --start;
                kept += byteClass_[bytes_[start]] != 0 ? 1 : 0;
            }
            position_[walk] = start;
        }
        pieceStart_[walks_] = size_;
    }

    // Reads a stride of every walk, or what is left of it in its piece; false once every
    // walk has reached the end of its piece.
    bool Stride() {
        if (AllHaveAStride()) {
            // The common case, four walks a stride each, with no end in sight.
            for (std::size_t i = 0; i < kStride; ++i) {
                Step(0);
                Step(1);
                Step(2);
                Step(3);
            }
            return true;
        }
        bool any = false;
        for (std::size_t walk = 0; walk < walks_; ++walk) {
            const std::size_t end = std::min(pieceStart_[walk + 1], position_[walk] + kStride);
            any = any || position_[walk] < end;
            while (position_[walk] < end) {
                Step(walk);
            }
        }
        return any;
    }

    [[nodiscard]] CheckBits Found() const { return found_; }

  private:
    bool AllHaveAStride() const {
        bool all = walks_ == kWalks;
        for (std::size_t walk = 0; walk < walks_; ++walk) {
            all = all && pieceStart_[walk + 1] - position_[walk] >= kStride;
        }
        return all;
    }

    // Walk w reads one byte.
    void Step(std::size_t walk) {
        state_[walk] = table_[state_[walk] + byteClass_[bytes_[position_[walk]++]]];
        found_ = static_cast<CheckBits>(found_ | table_[state_[walk] + outputColumn_]);
    }

    const std::uint16_t* table_;
    const std::uint8_t* byteClass_;
    std::uint32_t outputColumn_;
    const unsigned char* bytes_;
    std::size_t size_;
    std::size_t walks_ = 1;
    std::array<std::size_t, kWalks + 1> pieceStart_{};
    std::array<std::size_t, kWalks> position_{};
    std::array<std::uint32_t, kWalks> state_{};
    CheckBits found_ = 0;
};

// The checks whose patterns occur in text, looked at every stride: the walks stop once
// every check in wanted is found.
CheckBits RunAutomaton(std::string_view text, const Automaton& automaton,
                       std::size_t longestPattern, CheckBits wanted) {
    AutomatonWalks walks(text, automaton);
    walks.Start(longestPattern);
    while (walks.Stride()) {
        if ((walks.Found() & wanted) == wanted) {
            break;
        }
    }
    return walks.Found();
}

PassResult RunPortable(std::string_view text, CheckBits wanted, bool wantKeys) {
    const Matcher& matcher = TheMatcher();
    PassResult result;
    result.answers = RunAutomaton(text, matcher.automaton, matcher.longestPattern, wanted);
    if (wantKeys) {
        result.productKeyAt = text.find(matcher.keyTest.keys[0]);
        result.internalKeyAt = text.find(matcher.keyTest.keys[1]);
    }
    return result;
}

std::size_t FindPortable(std::string_view text, std::string_view part, std::size_t from) {
    return text.find(part, from);
}

}  // namespace

const PassRecord kPortablePass{"portable", {}, RunPortable, FindPortable};

}  // namespace tarnovel::detail
