// A program for ShellOpen's test to hand to the shell. It writes "started" beside itself
// (its own path and its process id, one a line), waits until the test lets it go by making
// "go" there, then writes "done" and ends. The wait gives up after 20 seconds, so a test that
// fails before letting it go leaves nothing running for long.
#include <windows.h>

#include <string>

namespace {

std::wstring Beside(const std::wstring& self, const wchar_t* name) {
    return self.substr(0, self.find_last_of(L"\\/") + 1) + name;
}

// Written under another name and moved into place, so the test never reads half of it.
void WriteWhole(const std::wstring& path, const std::string& text) {
    const std::wstring part = path + L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string Utf8(const std::wstring& wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                        nullptr, nullptr);
    return text;
}

}  // namespace

int main() {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    WriteWhole(Beside(self, L"started"),
               Utf8(self) + "\n" + std::to_string(GetCurrentProcessId()) + "\n");
    const std::wstring go = Beside(self, L"go");
    for (int tries = 0; tries < 400 && GetFileAttributesW(go.c_str()) == INVALID_FILE_ATTRIBUTES;
         ++tries) {
        Sleep(50);
    }
    WriteWhole(Beside(self, L"done"), "");
    return 0;
}
