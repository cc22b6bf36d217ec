// 16-bit text as programs store their strings, for tests that place words in a file. Each
// byte of the text becomes one code unit of its own value, so the bytes 0x80-0xFF stand for
// U+0080-U+00FF, as Windows' 8-bit and 16-bit strings of Latin text agree.
#pragma once

#include <string>
#include <string_view>

namespace tarnovel::testing {

enum class ByteOrder { Little, Big };

inline std::string Utf16(std::string_view text, ByteOrder order = ByteOrder::Little) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        if (order == ByteOrder::Big) {
            out.push_back('\0');
        }
        out.push_back(c);
        if (order == ByteOrder::Little) {
            out.push_back('\0');
        }
    }
    return out;
}

}  // namespace tarnovel::testing
