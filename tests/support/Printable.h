// Bytes made readable in a failure message or a generated rule: the printable ASCII
// characters as they are, every other byte, the backslash and the double quote as \xhh.
// Quoting the two as well lets the result stand between double quotes, in a message as in
// a yara string, and read back as the very bytes.
#pragma once

#include <string>
#include <string_view>

namespace tarnovel::testing {

std::string Printable(std::string_view bytes);

// One byte by its code, \xhh, as Printable writes the bytes it escapes and as regular
// expressions take any byte.
std::string ByteCode(unsigned char byte);

}  // namespace tarnovel::testing
