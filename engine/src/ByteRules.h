// The two byte rules every search of a scan text rests on. The plain text operations, the
// automaton and the vector pass all take them from here, so they cannot drift apart.
#pragma once

namespace tarnovel::detail {

// The bytes a program's strings are padded and interleaved with: space, the zero byte of
// 16-bit text, and the two control bytes 0x1C and 0x16 that VB string tables carry. With
// them gone, 8-bit and 16-bit forms of a word read alike.
constexpr bool IsDroppedByte(unsigned char byte) {
    return byte == 0x20 || byte == 0x00 || byte == 0x1C || byte == 0x16;
}

// A-Z to a-z, and 0x9F (Windows-1252 capital Y with diaeresis) to 0xFF. No locale.
constexpr unsigned char LowerByte(unsigned char byte) {
    if (byte >= 'A' && byte <= 'Z') {
        return static_cast<unsigned char>(byte + ('a' - 'A'));
    }
    return byte == 0x9F ? 0xFF : byte;
}

}  // namespace tarnovel::detail
