// A slow, literal second implementation of the checks and the version readers, written
// step by step with 1-based positions as the rules read. The engine is compared with it on
// many generated texts, so any faster engine must still give exactly these answers.
#pragma once

#include <array>
#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::reference {

using namespace std::string_literals;

// 1-based position of the first occurrence of part in text at or after start, 0 if none.
inline std::size_t InStr(std::size_t start, const std::string& text, const std::string& part) {
    // An empty part is found at start itself, even one past the end. GetProductName relies on this
    // when it passes TextBetween an empty open.
    if (part.empty()) {
        return start <= text.size() + 1 ? start : 0;
    }
    // The first byte alone first: the fuzz targets run this over every input, and a
    // compare call at every position, each one traced by the fuzzer, was most of their time.
    for (std::size_t i = start; i + part.size() <= text.size() + 1; ++i) {
        // Position i is byte i - 1. The loop bound adds the part's length instead of subtracting
        // it, so a part longer than the text gives no rounds rather than an unsigned wrap.
        if (text[i - 1] == part.front() && text.compare(i - 1, part.size(), part) == 0) {
            return i;
        }
    }
    return 0;
}

// from counts from 1 and must not be 0; a position past the end gives the empty string.
inline std::string Mid(const std::string& text, std::size_t from) {
    return from > text.size() ? std::string{} : text.substr(from - 1);
}

// Goes on after each match, so text already put in is not searched again. what must not be empty,
// or i would never advance. For "a,b,c" with the comma replaced by nothing, matches at 2 and 4
// give "ab" and Mid adds "c".
inline std::string Replace(const std::string& text, const std::string& what,
                           const std::string& with) {
    std::string out;
    std::size_t i = 1;
    while (i <= text.size()) {
        const std::size_t at = InStr(i, text, what);
        if (at == 0) {
            break;
        }
        out += text.substr(i - 1, at - i) + with;
        i = at + what.size();
    }
    return out + Mid(text, i);
}

inline std::string Normalize(std::string text) {
    // Four passes, one value each, in this order.
    for (const char removed : {' ', '\0', '\x1c', '\x16'}) {
        text = Replace(text, std::string(1, removed), "");
    }
    return text;
}

// Works by byte value, free of the locale. Besides A-Z only 0x9F changes, to the 0xFF that opens
// the second pattern of the magic check.
inline std::string Lower(std::string text) {
    for (char& c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x41 && b <= 0x5A) {
            c = static_cast<char>(b + 0x20);
        } else if (b == 0x9F) {
            c = static_cast<char>(0xFF);
        }
    }
    return text;
}

// The patterns of the fifteen checks in scan order, as compared.
inline const std::array<std::vector<std::string>, 15>& Patterns() {
    // A pattern must be written as Normalize and Lower leave the text, without spaces or capitals,
    // or it can never match; hence programfiles as one word. A list's index is its bit in Answers.
    static const std::array<std::vector<std::string>, 15> patterns{{
        {"upx!"},
        {"aspack"},
        {"msinet"},
        {"winsock", "insck.ocx", "wins"},
        {"internetexplorer.application"},
        {"software\\yahoo!", "software\\yahoo\\pager"},
        {"advapi32.dll", "registry", "regdelete", "regwrite"},
        {"eoptionsstring"},
        {"magic", "\xff"s + "onnectbox+dit" + "\x03"s},
        {"yahoo!userid"},
        {"shdocvwctl.webbrowser", "webbrowser1"},
        {"c:\\programfiles\\yahoo!\\messenger", "\\programfiles\\yahoo!\\messenger"},
        {"/config/login?", "config?login"},
        {"software\\microsoft\\windows\\currentversion\\run"},
        {"msvbvm60.dll"},
    }};
    return patterns;
}

// One pattern found is enough to set a check's bit, and the text is prepared anew for each check
// without changing the result.
inline std::bitset<15> Answers(const std::string& text) {
    std::bitset<15> answers;
    for (std::size_t check = 0; check < 15; ++check) {
        const std::string s = Lower(Normalize(text));
        for (const std::string& pattern : Patterns()[check]) {
            if (InStr(1, s, pattern) > 0) {
                answers[check] = true;
            }
        }
    }
    return answers;
}

// Strips spaces only, not zero bytes. first and last are both inclusive: "  ab " gives 3 and 4, so
// two characters are kept. In a text of spaces alone last ends up below first.
inline std::string Trim(const std::string& text) {
    std::size_t first = 1;
    while (first <= text.size() && text[first - 1] == ' ') {
        ++first;
    }
    std::size_t last = text.size();
    while (last >= first && text[last - 1] == ' ') {
        --last;
    }
    return last < first ? std::string{} : text.substr(first - 1, last - first + 1);
}

inline std::string LTrim(const std::string& text) {
    std::size_t first = 1;
    while (first <= text.size() && text[first - 1] == ' ') {
        ++first;
    }
    return Mid(text, first);
}

inline std::string Left(const std::string& text, std::size_t n) {
    return text.substr(0, n);
}

inline std::string DropZeros(const std::string& text) {
    return Replace(text, "\0"s, "");
}

// The length test comes first because size() - 5 would wrap around for a shorter text.
inline std::string CutFive(const std::string& text) {
    return text.size() < 5 ? std::string{} : Left(text, text.size() - 5);
}

// Without close the whole rest after open is returned, so a missing end mark gives a long result,
// not an empty one. For "a<b>c" between < and >, p is 2, the rest is "b>c", q is 2 and the result
// is "b".
inline std::string TextBetween(const std::string& text, const std::string& open,
                               const std::string& close) {
    const std::size_t p = InStr(1, text, open);
    if (text.empty() || p == 0) {
        return {};
    }
    const std::string rest = Mid(text, p + open.size());
    const std::size_t q = rest.empty() ? 0 : InStr(1, rest, close);
    return q == 0 ? rest : Left(rest, q - 1);
}

// The keys end at their last letter without its zero high byte, so in 16-bit text what follows a
// key begins with that zero.
inline const std::string kProductKey = "P\0r\0o\0d\0u\0c\0t\0N\0a\0m\0e"s;
inline const std::string kInternalKey = "I\0n\0t\0e\0r\0n\0a\0l\0N\0a\0m\0e"s;

// Every key and marker the readers search for, as they search for it.
inline const std::vector<std::string>& ReaderMarkers() {
    static const std::vector<std::string> markers{kProductKey,
                                                  kInternalKey,
                                                  "<\0"s,
                                                  "\0\x01"s,
                                                  "\x14"s,
                                                  "\x14\0\x01"s,
                                                  "\0,\0"s,
                                                  "@\x1c\x01ProductVersion5"s,
                                                  "@\x0e\x01ProductVersion5"s,
                                                  ","s};
    return markers;
}

inline std::string GetInternalName(const std::string& scanText) {
    std::string s;
    if (InStr(1, scanText, kInternalKey) > 0 && InStr(1, scanText, "<\0"s) > 0) {
        s = Trim(TextBetween(scanText, kInternalKey, "<\0"s));
        // Counted before the zero bytes go, so 64 bytes are about 32 characters of 16-bit text. A
        // longer result is dropped and the name read again up to the other end mark, as when "<\0"
        // is absent.
        if (s.size() <= 64) {
            return DropZeros(s);
        }
    } else if (InStr(1, scanText, kInternalKey) == 0) {
        return {};
    }
    s = Trim(TextBetween(scanText, kInternalKey, "\0\x01"s));
    // In a short entry as StringTable.h lays it out, the mark usually falls on the high byte of
    // the next wValueLength and the low byte of wType. The five bytes before it are then the
    // terminator, wLength and the low byte of wValueLength.
    s = CutFive(s);
    return DropZeros(s);
}

inline std::string GetProductName(const std::string& scanText) {
    std::string s;
    bool fallback = false;
    if (InStr(1, scanText, kProductKey) > 0 && InStr(1, scanText, "\x14"s) > 0) {
        s = Trim(TextBetween(scanText, kProductKey, "\x14\0\x01"s));
        s = CutFive(s);
        s = DropZeros(s);
        // The zero bytes could stand ahead of the spaces and hide them from Trim, so leading
        // spaces are stripped again once the zeros are gone.
        s = LTrim(s);
        // Unlike in GetInternalName, the limit counts the text after its zero bytes are dropped.
        fallback = s.size() > 64;
    } else if (InStr(1, scanText, kProductKey) > 0 && InStr(1, scanText, "\0,\0"s) > 0) {
        fallback = true;
    } else {
        s.clear();
    }
    if (fallback) {
        s = DropZeros(Trim(TextBetween(scanText, kProductKey, "\0,\0"s)));
    }
    const std::string markBytes = "@\x1c\x01ProductVersion5"s;
    const std::string markChars = "@\x0e\x01ProductVersion5"s;
    // The marks are searched as 8-bit text because s has lost its zero bytes by now. They go
    // before the length test below, so they do not count towards its 32.
    if (InStr(1, s, markBytes) > 0) {
        s = Replace(s, markBytes, "");
    }
    if (InStr(1, s, markChars) > 0) {
        s = Replace(s, markChars, "");
    }
    if (s.size() > 32) {
        // The empty open matches at position 1, so this keeps what stands before the first comma,
        // or everything if there is none.
        s = TextBetween(s, "", ",");
    }
    return s;
}

}  // namespace tarnovel::reference
