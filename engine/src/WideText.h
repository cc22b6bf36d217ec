// Paths as the Windows API's UTF-16, for the engine's calls into the system, and the
// system's UTF-16 as UTF-8, for the texts it hands back.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::detail {

// A path's bytes as the UTF-16 the system names files in, or nothing where they are not
// well-formed WTF-8. That is UTF-8 that may also hold a surrogate on its own, written as any
// other code point (ED A0..BF 80..BF): the window hands on so a name NTFS allows and no
// UTF-8 can carry. Everything else is refused rather than replaced, since a name with
// U+FFFD in place of a stray byte is another file's: overlong forms, code points past
// U+10FFFF, cut-off sequences, and a high surrogate written before a low one, whose
// character has a form of its own (two spellings would let one path stand for another).
inline std::optional<std::wstring> Widen(std::string_view wtf8) {
    std::wstring wide;
    wide.reserve(wtf8.size());
    bool afterHighSurrogate = false;
    for (std::size_t at = 0; at < wtf8.size();) {
        const auto lead = static_cast<unsigned char>(wtf8[at]);
        std::size_t continuations = 0;
        char32_t value = lead;
        char32_t least = 0;
        if (lead >= 0xC0 && lead <= 0xDF) {
            continuations = 1;
            value = lead & 0x1FU;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuations = 2;
            value = lead & 0x0FU;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            continuations = 3;
            value = lead & 0x07U;
            least = 0x10000;
        } else if (lead >= 0x80) {
            return std::nullopt;
        }
        if (wtf8.size() - at <= continuations) {
            return std::nullopt;
        }
        for (std::size_t index = 1; index <= continuations; ++index) {
            const auto next = static_cast<unsigned char>(wtf8[at + index]);
            if ((next & 0xC0U) != 0x80) {
                return std::nullopt;
            }
            value = (value << 6) | (next & 0x3FU);
        }
        const bool lowSurrogate = value >= 0xDC00 && value <= 0xDFFF;
        if (value < least || value > 0x10FFFF || (afterHighSurrogate && lowSurrogate)) {
            return std::nullopt;
        }
        afterHighSurrogate = value >= 0xD800 && value <= 0xDBFF;
        if (value >= 0x10000) {
            wide.push_back(static_cast<wchar_t>(0xD800 + ((value - 0x10000) >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + ((value - 0x10000) & 0x3FFU)));
        } else {
            wide.push_back(static_cast<wchar_t>(value));
        }
        at += continuations + 1;
    }
    return wide;
}

inline std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf16.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

}  // namespace tarnovel::detail

#endif
