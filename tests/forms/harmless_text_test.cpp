// What both windows show of a text they did not write: every character that would break a
// row, draw nothing or turn the text around comes out as an escape of plain ASCII, and
// everything else as it came.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "tarnovel/forms/HarmlessText.h"

namespace {

using forms::HarmlessText;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string Replacements(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += kReplacement;
    }
    return out;
}

struct Case {
    const char* what;
    std::string input;
    std::string shown;
};

TEST(HarmlessTextTest, ShowsEachCaseAsExpected) {
    using namespace std::string_literals;
    const Case cases[] = {
        {"empty", "", ""},
        {"ordinary name", "Harbor Ledger 1.2", "Harbor Ledger 1.2"},
        {"letters, signs and pictures of other scripts",
         "\xC3\x9C"
         "ber \xE2\x82\xAC \xE2\x80\x98q\xE2\x80\x99 \xE6\x97\xA5\xE6\x9C\xAC "
         "\xF0\x9F\x98\x80",
         "\xC3\x9C"
         "ber \xE2\x82\xAC \xE2\x80\x98q\xE2\x80\x99 \xE6\x97\xA5\xE6\x9C\xAC "
         "\xF0\x9F\x98\x80"},
        {"line feed", "two\nlines", R"(two\x0Alines)"},
        {"carriage return and line feed", "a\r\nb", R"(a\x0D\x0Ab)"},
        {"tab", "a\tb", R"(a\x09b)"},
        {"zero byte in the middle", "a\0b"s, R"(a\x00b)"},
        {"terminal colour sequence", "\x1B[31mred", R"(\x1B[31mred)"},
        {"delete", "\x7F", R"(\x7F)"},
        // Windows-1252 leaves these bytes undefined; a name holding them arrives with the
        // C1 controls of the same values.
        {"C1 controls of the undefined bytes", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D",
         R"(\x81\x8D\x8F\x90\x9D)"},
        {"next line U+0085", "a\xC2\x85z", R"(a\x85z)"},
        {"line separator U+2028", "a\xE2\x80\xA8z", R"(a\u2028z)"},
        {"paragraph separator U+2029", "a\xE2\x80\xA9z", R"(a\u2029z)"},
        {"right-to-left override in a file name",
         "harmless\xE2\x80\xAE"
         "exe.txt",
         R"(harmless\u202Eexe.txt)"},
        {"every direction mark",
         "\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD"
         "\xE2\x80\xAE\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
         R"(\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069)"},
        // Drawn as nothing, so that "a\u200B.exe" looks like "a.exe".
        {"every zero-width character",
         "a\xE2\x80\x8B\xE2\x80\x8C\xE2\x80\x8D\xE2\x81\xA0\xEF\xBB\xBF.exe",
         R"(a\u200B\u200C\u200D\u2060\uFEFF.exe)"},
        // The neighbours of the escaped ranges, which draw as themselves: space, tilde,
        // no-break space, U+061B, U+061D, hair space U+200A, hyphen, U+2027, U+202F,
        // U+205F, U+FEFC, U+FF01.
        {"neighbours of the escaped characters",
         " ~\xC2\xA0\xD8\x9B\xD8\x9D\xE2\x80\x8A\xE2\x80\x90\xE2\x80\xA7\xE2\x80\xAF"
         "\xE2\x81\x9F\xEF\xBB\xBC\xEF\xBC\x81",
         " ~\xC2\xA0\xD8\x9B\xD8\x9D\xE2\x80\x8A\xE2\x80\x90\xE2\x80\xA7\xE2\x80\xAF"
         "\xE2\x81\x9F\xEF\xBB\xBC\xEF\xBC\x81"},
        // A backslash of the text is its own: a path that looks like an escape reads as
        // typed.
        {"path that looks like escapes", R"(C:\x41.exe \u2028\)", R"(C:\x41.exe \u2028\)"},
        {"markup is not ours to escape", "<b>Bold</b>&amp;", "<b>Bold</b>&amp;"},
        {"well-formed replacement character", "a\xEF\xBF\xBDz", "a\xEF\xBF\xBDz"},
        // Ill-formed UTF-8: one U+FFFD for each longest start of a character, as Unicode
        // recommends, and the next character read again from where that start ends.
        {"lone continuation byte", "a\x80z", "a" + Replacements(1) + "z"},
        {"bytes that never begin a character", "\xFF\xFE\xC1\xF5", Replacements(4)},
        {"overlong slash", "\xC0\xAF", Replacements(2)},
        {"overlong line feed is no line feed", "\xC0\x8A", Replacements(2)},
        {"overlong three-byte form", "\xE0\x80\xAF", Replacements(3)},
        // A Windows name may hold a surrogate on its own; the window hands it on written
        // as any other code point, and it shows as the code unit it is.
        {"lone surrogates, first and last", "a\xED\xA0\x80z\xED\xBF\xBF", R"(a\uD800z\uDFFF)"},
        {"surrogates written one after the other", "\xED\xA0\xBD\xED\xB8\x80", R"(\uD83D\uDE00)"},
        {"last code point before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        {"surrogate cut off", "\xED\xA0z", Replacements(1) + "z"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", Replacements(4)},
        {"cut off at the end", "a\xE2\x80", "a" + Replacements(1)},
        {"cut off before a letter",
         "\xF0\x9F\x98"
         "A",
         Replacements(1) + "A"},
        {"cut off before a control", "\xE2\x80\n", Replacements(1) + R"(\x0A)"},
        {"lead byte alone at the end", "\xC2", Replacements(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HarmlessText(c.input), c.shown);
    }
}

std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// \u and four hex digits, or past U+FFFF \U and eight.
std::string Escape(char32_t c) {
    char escape[16];
    std::snprintf(escape, sizeof escape, c <= 0xFFFF ? "\\u%04X" : "\\U%08X",
                  static_cast<unsigned>(c));
    return escape;
}

// Every character that draws as nothing, breaks the line or turns the direction, range by
// range, comes out as its escape, the first and the last of each range; the characters
// beside a range draw as themselves and come out as they came. "a<U+2062>.exe" would
// otherwise look like "a.exe".
TEST(HarmlessTextTest, EveryCharacterThatDrawsAsNothingIsItsEscape) {
    struct Range {
        char32_t first, last;
        const char* what;
    };
    const Range ranges[] = {
        {0x00AD, 0x00AD, "soft hyphen"},
        {0x034F, 0x034F, "combining grapheme joiner"},
        {0x061C, 0x061C, "Arabic letter mark"},
        {0x115F, 0x1160, "Hangul choseong and jungseong fillers"},
        {0x17B4, 0x17B5, "Khmer inherent vowels"},
        {0x180B, 0x180F, "Mongolian variation selectors and vowel separator"},
        {0x200B, 0x200F, "zero-width space, non-joiner, joiner, direction marks"},
        {0x2028, 0x2029, "line and paragraph separators"},
        {0x202A, 0x202E, "embeddings and overrides"},
        {0x2060, 0x206F, "word joiner, invisible operators, isolates, deprecated formats"},
        {0x3164, 0x3164, "Hangul filler"},
        {0xFE00, 0xFE0F, "variation selectors"},
        {0xFEFF, 0xFEFF, "zero-width no-break space"},
        {0xFFA0, 0xFFA0, "halfwidth Hangul filler"},
        {0xFFF0, 0xFFFB, "unassigned specials and interlinear annotation"},
        {0x1BCA0, 0x1BCA3, "shorthand format controls"},
        {0x1D173, 0x1D17A, "musical symbol formats"},
        {0xE0000, 0xE0FFF, "tags and variation selectors supplement"},
    };
    const auto escaped = [&ranges](char32_t c) {
        for (const Range& range : ranges) {
            if (c >= range.first && c <= range.last) {
                return true;
            }
        }
        return false;
    };
    for (const Range& range : ranges) {
        SCOPED_TRACE(range.what);
        EXPECT_EQ(HarmlessText("a" + Utf8(range.first) + Utf8(range.last) + ".exe"),
                  "a" + Escape(range.first) + Escape(range.last) + ".exe");
        for (const char32_t beside : {range.first - 1, range.last + 1}) {
            if (!escaped(beside)) {
                SCOPED_TRACE(Escape(beside));
                EXPECT_EQ(HarmlessText("a" + Utf8(beside) + ".exe"), "a" + Utf8(beside) + ".exe");
            }
        }
    }
}

// Each control, the first and last of each range included, as \x and its own two digits.
TEST(HarmlessTextTest, EveryControlIsItsHexEscape) {
    for (unsigned code = 0; code <= 0x9F; ++code) {
        if (code >= 0x20 && code < 0x7F) {
            continue;
        }
        // U+0080-U+009F take two bytes in UTF-8.
        const std::string input =
            code < 0x80 ? std::string(1, static_cast<char>(code))
                        : std::string{static_cast<char>(0xC2), static_cast<char>(code)};
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", code);
        SCOPED_TRACE(escape);
        EXPECT_EQ(HarmlessText("<" + input + ">"), "<" + std::string(escape) + ">");
    }
}

// Long texts come out whole: nothing is cut, however much grows.
TEST(HarmlessTextTest, LongTextsComeOutWhole) {
    const std::string letters(1 << 20, 'a');
    EXPECT_EQ(HarmlessText(letters + "\xE2\x80\xAE" + letters + "\n"),
              letters + R"(\u202E)" + letters + R"(\x0A)");

    const int count = 100000;
    std::string bells(count, '\a');
    std::string shownBells;
    std::string broken;
    for (int i = 0; i < count; ++i) {
        shownBells += R"(\x07)";
        broken += "\xE2\x80";  // a start of a character, never finished
    }
    EXPECT_EQ(HarmlessText(bells), shownBells);
    EXPECT_EQ(HarmlessText(broken), Replacements(count));
}

}  // namespace
