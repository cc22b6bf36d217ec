// The two version keys, as data: the readers cut their names after them, and the matcher
// compiles the test by which a pass notes where they first stand. Both take them from here.
#pragma once

#include <string_view>

namespace tarnovel::detail {

using namespace std::string_view_literals;

// The key words in UTF-16LE read one byte per character, less the zero byte after the last
// letter: the text after a found key starts with that zero byte.
inline constexpr std::string_view kProductNameKey = "P\0r\0o\0d\0u\0c\0t\0N\0a\0m\0e"sv;
inline constexpr std::string_view kInternalNameKey = "I\0n\0t\0e\0r\0n\0a\0l\0N\0a\0m\0e"sv;

}  // namespace tarnovel::detail
