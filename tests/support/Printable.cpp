/*
 * Turns raw bytes into plain ASCII text: Printable walks the input once and passes each byte it
 * cannot show as itself to ByteCode, which writes its hex digits.
 */
#include "Printable.h"

namespace tarnovel::testing {

std::string ByteCode(unsigned char byte) {
    static constexpr std::string_view kDigits = "0123456789abcdef";
    return {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 15]};
}

std::string Printable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"') {
            out.push_back(c);
        } else {
            out += ByteCode(b);
        }
    }
    return out;
}

}  // namespace tarnovel::testing
