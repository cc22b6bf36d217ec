// The engine against the step-by-step reference on generated texts. Each text mixes random
// bytes with the pieces the rules react to: keys, markers, ProductVersion marks, commas,
// spaces, zero bytes and the patterns themselves in any case, 8- or 16-bit.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Reference.h"
#include "ScanPass.h"
#include "tarnovel/mFileScan.h"

namespace {

using namespace std::string_literals;
namespace reference = tarnovel::reference;

std::string Printable(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out.push_back(c);
        } else {
            out += "\\x";
            out.push_back(digits[b >> 4]);
            out.push_back(digits[b & 15]);
        }
    }
    return out;
}

class Generator {
  public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    std::string Text() {
        std::string text;
        const int pieces = Below(40);
        for (int i = 0; i < pieces; ++i) {
            text += Piece();
        }
        return text;
    }

  private:
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::string Mangle(std::string piece) {
        // Random case, and padding bytes slipped between characters.
        std::string out;
        for (const char c : piece) {
            char d = c;
            if (Below(2) == 0 && d >= 'a' && d <= 'z') {
                d = static_cast<char>(d - 32);
            }
            if (d == '\xff' && Below(2) == 0) {
                d = '\x9f';
            }
            out.push_back(d);
            if (Below(6) == 0) {
                out += std::string(1, " \0\x1c\x16"s[static_cast<std::size_t>(Below(4))]);
            }
        }
        return out;
    }

    std::string Piece() {
        static const std::vector<std::string> fixed{reference::kProductKey,
                                                    reference::kInternalKey,
                                                    "<\0"s,
                                                    "\0\x01"s,
                                                    "\x14"s,
                                                    "\x14\0\x01"s,
                                                    "\0,\0"s,
                                                    "@\x1c\x01ProductVersion5"s,
                                                    "@\x0e\x01ProductVersion5"s,
                                                    ","s,
                                                    " "s,
                                                    "  "s,
                                                    "\0"s,
                                                    "\0\0\0"s,
                                                    "5, 4, 0, 2200"s,
                                                    "H\0a\0r\0b\0o\0r\0"s,
                                                    "\0 \0"s,
                                                    "P\0r\0o\0d\0u\0c\0t\0V\0e\0r\0s\0i\0o\0n\0"s};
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

bool (*const kChecks[15])(std::string_view) = {
    mFileScan::CheckUPX,         mFileScan::CheckASPACK,      mFileScan::CheckMSINET,
    mFileScan::CheckWinsock,     mFileScan::CheckInternetApp, mFileScan::CheckYahooRegistry,
    mFileScan::CheckRegistryDll, mFileScan::CheckEOptions,    mFileScan::CheckMagic,
    mFileScan::CheckUserID,      mFileScan::CheckBrowser,     mFileScan::CheckYahooDir,
    mFileScan::CheckLogin,       mFileScan::CheckWinRun,      mFileScan::CheckVBApp,
};

constexpr tarnovel::detail::PassKind kPassKinds[] = {tarnovel::detail::PassKind::Portable,
                                                     tarnovel::detail::PassKind::Avx2};

TEST(Reference, EngineAgreesOnGeneratedTexts) {
    constexpr int kTexts = 6000;
    for (std::uint32_t seed = 1; seed <= kTexts; ++seed) {
        Generator generator(seed);
        const std::string text = generator.Text();
        const std::bitset<15> expected = reference::Answers(text);
        const mFileScan::SearchText search(text);
        for (std::size_t i = 0; i < 15; ++i) {
            const auto signature = static_cast<mFileScan::Signature>(i);
            ASSERT_EQ(mFileScan::Check(signature, search), expected[i])
                << "seed " << seed << ", check " << i << ", text \"" << Printable(text) << '"';
            ASSERT_EQ(kChecks[i](text), expected[i])
                << "seed " << seed << ", check " << i << ", text \"" << Printable(text) << '"';
        }
        for (const auto kind : kPassKinds) {
            if (!tarnovel::detail::PassAvailable(kind)) {
                continue;
            }
            const auto pass = tarnovel::detail::ScanPass(text, kind);
            ASSERT_EQ(pass.answers, expected)
                << "seed " << seed << ", pass " << static_cast<int>(kind) << ", text \""
                << Printable(text) << '"';
            ASSERT_EQ(tarnovel::detail::ProductNameAt(text, pass.productKeyAt),
                      reference::GetProductName(text))
                << "seed " << seed << ", pass " << static_cast<int>(kind) << ", text \""
                << Printable(text) << '"';
            ASSERT_EQ(tarnovel::detail::InternalNameAt(text, pass.internalKeyAt),
                      reference::GetInternalName(text))
                << "seed " << seed << ", pass " << static_cast<int>(kind) << ", text \""
                << Printable(text) << '"';
        }
        ASSERT_EQ(mFileScan::CheckAll(text), expected)
            << "seed " << seed << ", text \"" << Printable(text) << '"';
        ASSERT_EQ(mFileScan::GetProductName(text), reference::GetProductName(text))
            << "seed " << seed << ", text \"" << Printable(text) << '"';
        ASSERT_EQ(mFileScan::GetInternalName(text), reference::GetInternalName(text))
            << "seed " << seed << ", text \"" << Printable(text) << '"';
    }
}

TEST(Reference, TextBetweenAgreesOnGeneratedMarkers) {
    std::mt19937 random(7);
    const std::string alphabet = "ab,;=\0 "s;
    const auto word = [&](int most) {
        std::string w;
        const int n = std::uniform_int_distribution<int>(0, most)(random);
        for (int i = 0; i < n; ++i) {
            w.push_back(alphabet[std::uniform_int_distribution<std::size_t>(
                0, alphabet.size() - 1)(random)]);
        }
        return w;
    };
    for (int i = 0; i < 20000; ++i) {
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
