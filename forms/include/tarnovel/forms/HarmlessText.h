// How both windows show text they did not write: names read from the scanned file, the path
// from the user's disk, and the status messages that quote them.
#pragma once

#include <string>
#include <string_view>

namespace forms {

// Returns utf8 with every character that would hide or rearrange what is around it shown
// as a visible escape that any font draws, so that a row stays one line high and reads
// in the order of its bytes:
//   - the controls (U+0000-U+001F, U+007F, U+0080-U+009F) as \x and two hex digits
//     (\x0A for a line feed, \x85 for the next-line control);
//   - the line and paragraph separators U+2028 and U+2029, the marks that turn the
//     direction of what follows (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069),
//     and every default-ignorable character, which draws as nothing (U+00AD, U+034F,
//     U+115F, U+1160, U+17B4, U+17B5, U+180B-U+180F, U+200B-U+200D, U+2060-U+206F,
//     U+3164, U+FE00-U+FE0F, U+FEFF, U+FFA0, U+FFF0-U+FFFB, U+1BCA0-U+1BCA3,
//     U+1D173-U+1D17A, U+E0000-U+E0FFF), as \u and four hex digits (\u202E), or past
//     U+FFFF as \U and eight (\U000E0001);
//   - a surrogate code point written as any other (ED A0..BF 80..BF, as a Windows name
//     holding one on its own reaches the engine) as \u and its four hex digits (\uD800),
//     one escape each where two of them are written one after the other.
// Hex digits are upper case. A backslash of the text itself stays as it is: a path of
// "C:\x41.exe" reads as typed, and the escapes add characters but never hide one.
// Bytes that are not well-formed UTF-8 become U+FFFD, one for each longest run that could
// have begun a character (as Unicode recommends). Everything else is kept byte for byte.
[[nodiscard]] std::string HarmlessText(std::string_view utf8);

}  // namespace forms
