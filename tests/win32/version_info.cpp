// Prints the version information of a file as Explorer's Properties page reads it: one
// line "Name=Value" (UTF-8) for each string of its first language, in the order below, an
// empty value where the string is missing. Its one argument is the file. Exits 0 once
// printed, 1 when the file has no version information at all (the system's error code
// is printed then).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "Win32Forms.h"

namespace {

constexpr const wchar_t* kNames[] = {
    L"ProductName", L"ProductVersion",  L"CompanyName",      L"LegalCopyright",
    L"FileVersion", L"FileDescription", L"OriginalFilename",
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: version_info FILE\n", stderr);
        return 2;
    }
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(argv[1], &ignored);
    if (size == 0) {
        std::printf("no version information: error %lu\n", ::GetLastError());
        return 1;
    }
    std::vector<unsigned char> block(size);
    if (::GetFileVersionInfoW(argv[1], 0, size, block.data()) == FALSE) {
        std::printf("no version information: error %lu\n", ::GetLastError());
        return 1;
    }
    // The first language and code page the block lists names the strings' sub-block.
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    if (::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                         reinterpret_cast<void**>(&translations), &length) == FALSE ||
        length < sizeof(Translation)) {
        std::printf("no translation in the version information\n");
        return 1;
    }
    wchar_t prefix[64];
    std::swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translations[0].language,
                  translations[0].codePage);
    for (const wchar_t* name : kNames) {
        const std::wstring query = std::wstring(prefix) + name;
        wchar_t* value = nullptr;
        UINT characters = 0;
        std::wstring text;
        if (::VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value),
                             &characters) != FALSE &&
            value != nullptr) {
            text.assign(value, wcsnlen(value, characters));
        }
        std::printf("%s=%s\n", Win32Forms::Narrow(name).c_str(), Win32Forms::Narrow(text).c_str());
    }
    return 0;
}
