#include "tarnovel/forms/HarmlessText.h"

#include <cstddef>

namespace forms {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// The character at the front of a text, and how many bytes it takes. An ill-formed start
// gives U+FFFD and the length of its longest part that a well-formed character could
// begin with (never less than one byte), so that the next character is found again.
struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

Decoded DecodeFront(std::string_view text) {
    const auto byteAt = [text](std::size_t index) {
        return static_cast<unsigned char>(text[index]);
    };
    const unsigned char lead = byteAt(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    // The continuation bytes that may follow; the first of them is narrower after a few
    // leads, which would otherwise begin an overlong form or a code point past U+10FFFF.
    // A surrogate (after ED) is read as one: on Windows a name may hold one on its own,
    // and the window hands it on so, as WTF-8.
    std::size_t continuations = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
        value = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        value = lead & 0x0FU;
        low = lead == 0xE0 ? 0xA0 : low;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        value = lead & 0x07U;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return {kReplacement, 1};
    }
    for (std::size_t index = 1; index <= continuations; ++index) {
        if (index >= text.size() || byteAt(index) < low || byteAt(index) > high) {
            return {kReplacement, index};
        }
        value = (value << 6) | (byteAt(index) & 0x3FU);
        low = 0x80;
        high = 0xBF;
    }
    return {value, continuations + 1};
}

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Characters that are not controls but act like them on the screen: the two separators
// start a new line, the marks turn the direction of the text after them (a name of
// "txt\u202Eexe.txt" would read as one ending in ".exe"), and the default-ignorable
// characters draw as nothing where a font has no use for them, so that a path holding them
// looks like one without them ("a\u2062.exe" as "a.exe"). One row a range.
struct Range {
    char32_t first;
    char32_t last;
};
constexpr Range kShownAsEscapes[] = {
    {0x00AD, 0x00AD},    // soft hyphen
    {0x034F, 0x034F},    // combining grapheme joiner
    {0x061C, 0x061C},    // Arabic letter mark
    {0x115F, 0x1160},    // Hangul choseong and jungseong fillers
    {0x17B4, 0x17B5},    // Khmer inherent vowels
    {0x180B, 0x180F},    // Mongolian free variation selectors and vowel separator
    {0x200B, 0x200F},    // zero-width space, non-joiner and joiner; left-to-right and
                         // right-to-left marks
    {0x2028, 0x2029},    // line and paragraph separators
    {0x202A, 0x202E},    // direction embeddings, pop and overrides
    {0x2060, 0x206F},    // word joiner, invisible operators, direction isolates, the
                         // deprecated format characters
    {0x3164, 0x3164},    // Hangul filler
    {0xFE00, 0xFE0F},    // variation selectors
    {0xFEFF, 0xFEFF},    // zero-width no-break space (byte order mark)
    {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
    {0xFFF0, 0xFFFB},    // unassigned specials, interlinear annotation
    {0x1BCA0, 0x1BCA3},  // shorthand format controls
    {0x1D173, 0x1D17A},  // musical symbol beams, ties and phrases
    {0xE0000, 0xE0FFF},  // tags and variation selectors supplement
};

bool IsInvisibleBreakOrTurn(char32_t c) {
    for (const Range& range : kShownAsEscapes) {
        if (c >= range.first && c <= range.last) {
            return true;
        }
    }
    return false;
}

// A control as \x and two hex digits, any other character as \u and four, or past U+FFFF
// as \U and eight: each width is fixed, so that no hex digit after an escape reads as part
// of it.
void AppendEscape(std::string& out, char32_t c) {
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    const int digits = c <= 0x9F ? 2 : c <= 0xFFFF ? 4 : 8;
    out += c <= 0x9F ? "\\x" : c <= 0xFFFF ? "\\u" : "\\U";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += kHexDigits[(c >> shift) & 0xFU];
    }
}

}  // namespace

std::string HarmlessText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const Decoded next = DecodeFront(utf8);
        if (next.codePoint == kReplacement) {
            out += kReplacementUtf8;
        } else if (IsControl(next.codePoint) || IsInvisibleBreakOrTurn(next.codePoint) ||
                   IsSurrogate(next.codePoint)) {
            AppendEscape(out, next.codePoint);
        } else {
            out += utf8.substr(0, next.length);
        }
        utf8.remove_prefix(next.length);
    }
    return out;
}

}  // namespace forms
