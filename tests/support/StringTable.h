// Builds the raw bytes of a version resource the way resource compilers lay it out, so the
// version readers can be tried on byte-exact String tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Utf16.h"

namespace tarnovel::testing {

struct StringEntry {
    std::string key;
    std::string value;
    std::uint16_t wLength;       // as the writer stored it
    std::uint16_t wValueLength;  // in bytes or in characters, as the writer counted
    std::uint16_t wType = 1;
};

inline void Put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

inline void PadTo4(std::string& out, std::size_t start) {
    while ((out.size() - start) % 4 != 0) {
        out.push_back('\0');
    }
}

// One entry: header, key and terminator, padding, value and terminator, padding up to the
// next 32-bit boundary where the next entry begins.
inline std::string Entry(const StringEntry& e) {
    std::string out;
    Put16(out, e.wLength);
    Put16(out, e.wValueLength);
    Put16(out, e.wType);
    out += Utf16(e.key) + std::string(2, '\0');
    PadTo4(out, 0);
    out += Utf16(e.value) + std::string(2, '\0');
    PadTo4(out, 0);
    return out;
}

// A block with a header and children, such as StringFileInfo or a StringTable.
inline std::string Block(std::string_view key, std::uint16_t type, const std::string& children) {
    std::string header;
    Put16(header, 0);
    Put16(header, 0);
    Put16(header, type);
    header += Utf16(key) + std::string(2, '\0');
    PadTo4(header, 0);
    std::string out = header + children;
    out[0] = static_cast<char>(out.size() & 0xFF);
    out[1] = static_cast<char>(out.size() >> 8);
    return out;
}

inline std::string VarFileInfo() {
    std::string translation;
    Put16(translation, 36);
    Put16(translation, 4);
    Put16(translation, 0);
    translation += Utf16("Translation") + std::string(2, '\0');
    PadTo4(translation, 0);
    Put16(translation, 0x0409);
    Put16(translation, 0x04B0);
    return Block("VarFileInfo", 1, translation);
}

// A whole VS_VERSION_INFO resource holding one String table; VarFileInfo goes ahead of
// StringFileInfo or after it, as writers differ.
inline std::string VersionResource(const std::vector<StringEntry>& entries, bool varFileInfoFirst) {
    std::string table;
    for (const StringEntry& e : entries) {
        table += Entry(e);
    }
    const std::string stringFileInfo = Block("StringFileInfo", 1, Block("040904b0", 1, table));
    std::string fixed;
    Put16(fixed, 0x04BD);
    Put16(fixed, 0xFEEF);  // the fixed-info signature
    Put16(fixed, 0);
    Put16(fixed, 1);  // structure version 1.0
    fixed += std::string(44, '\0');
    const std::string body =
        varFileInfoFirst ? VarFileInfo() + stringFileInfo : stringFileInfo + VarFileInfo();
    std::string resource = Block("VS_VERSION_INFO", 0, fixed + body);
    resource[2] = 52;  // wValueLength: the size of the fixed info
    return resource;
}

// The resource inside some surrounding bytes of an executable, none of which hold a key.
inline std::string InExecutable(const std::string& resource) {
    std::string text = "MZ\x90";
    text += std::string(61, '\0');
    text += "This program cannot be run in DOS mode.\r\r\n$";
    text += std::string(200, '\xCC');
    text += resource;
    text += std::string(300, '\0');
    return text;
}

}  // namespace tarnovel::testing
