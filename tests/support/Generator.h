// Generated scan texts for the comparisons with the reference: random bytes mixed with the
// pieces the rules react to (keys, markers, ProductVersion marks, commas, spaces, zero
// bytes, and the patterns in any case, 8- or 16-bit).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Printable.h"
#include "Reference.h"

namespace tarnovel::testing {

using namespace std::string_literals;
namespace reference = tarnovel::reference;

// random_ is the only state, so with the same standard library one seed gives the same series of
// texts, and a mismatch can be run again from its seed. A draw that is added, dropped or moved
// changes the texts after it.
class Generator {
  public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    // Joins 0 to 39 pieces without separators, so the empty text comes up too.
    std::string Text() {
        std::string text;
        const int pieces = Below(40);
        for (int i = 0; i < pieces; ++i) {
            text += Piece();
        }
        return text;
    }

  private:
    // The distribution includes both its ends, hence n - 1; n must be at least 1.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::string Mangle(std::string piece) {
        // Random case, and padding bytes slipped between characters.
        std::string out;
        for (const char c : piece) {
            char d = c;
            if (Below(2) == 0 && d >= 'a' && d <= 'z') {
                d = static_cast<char>(d - 32);
            }
            // Lower turns 0x9F back into 0xFF, so the pattern that begins with 0xFF must still be
            // found after this swap.
            if (d == '\xff' && Below(2) == 0) {
                d = '\x9f';
            }
            out.push_back(d);
            if (Below(6) == 0) {
                // These are the four bytes Normalize takes out, so a mangled pattern still
                // compares equal to the plain one. The s suffix keeps the zero byte from ending
                // the literal.
                out += std::string(1, " \0\x1c\x16"s[static_cast<std::size_t>(Below(4))]);
            }
        }
        return out;
    }

    std::string Piece() {
        static const std::vector<std::string> fixed = [] {
            std::vector<std::string> pieces = reference::ReaderMarkers();
            pieces.insert(pieces.end(),
                          {" "s, "  "s, "\0"s, "\0\0\0"s, "5, 4, 0, 2200"s, "H\0a\0r\0b\0o\0r\0"s,
                           "\0 \0"s, "P\0r\0o\0d\0u\0c\0t\0V\0e\0r\0s\0i\0o\0n\0"s});
            return pieces;
        }();
        switch (Below(5)) {
            case 0:
            case 1:
                return fixed[static_cast<std::size_t>(Below(static_cast<int>(fixed.size())))];
            case 2: {
                const auto& all = reference::Patterns();
                const auto& list = all[static_cast<std::size_t>(Below(15))];
                std::string p =
                    list[static_cast<std::size_t>(Below(static_cast<int>(list.size())))];
                if (Below(4) == 0) {
                    // The length runs from 0 to one less than the pattern's, so aspack leaves 0 to
                    // 5 letters. Such a piece is mostly a near miss, but winsock cut to wins still
                    // matches.
                    p = p.substr(0, static_cast<std::size_t>(Below(static_cast<int>(p.size()))));
                }
                return Below(3) == 0 ? p : Mangle(p);
            }
            case 3: {
                std::string bytes;
                const int n = Below(12);
                for (int i = 0; i < n; ++i) {
                    bytes.push_back(static_cast<char>(Below(256)));
                }
                return bytes;
            }
            default: {
                // A word as 16-bit text.
                std::string word;
                const int n = Below(10);
                for (int i = 0; i < n; ++i) {
                    word.push_back(static_cast<char>('a' + Below(26)));
                    word.push_back('\0');
                }
                return word;
            }
        }
    }

    std::mt19937 random_;
};

}  // namespace tarnovel::testing
