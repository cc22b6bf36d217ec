// Closes a Tarnovel that runs in another process as its close box would: waits for the
// main window by its title, sends it WM_CLOSE and waits until it is gone. Its one argument
// is the time allowed for each wait, in seconds. Exits 0 once the window has gone, 1 when
// no window came, 2 when it stayed.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "Win32Forms.h"
#include "tarnovel/forms/Form1.h"

namespace {

// Polls until found() holds or the time is up.
template <typename Found>
bool WaitFor(Found found, DWORD milliseconds) {
    const ULONGLONG end = ::GetTickCount64() + milliseconds;
    while (!found()) {
        if (::GetTickCount64() >= end) {
            return false;
        }
        ::Sleep(100);
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const DWORD limit =
        1000 * (argc > 1 ? static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10)) : 30);
    const std::wstring title = Win32Forms::Widen(forms::Form1::kForm.caption);
    HWND window = nullptr;
    if (!WaitFor([&] { return (window = ::FindWindowW(nullptr, title.c_str())) != nullptr; },
                 limit)) {
        std::fwprintf(stderr, L"no window \"%ls\" appeared\n", title.c_str());
        return 1;
    }
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    if (!WaitFor([&] { return ::IsWindow(window) == FALSE; }, limit)) {
        std::fwprintf(stderr, L"the window \"%ls\" stayed after WM_CLOSE\n", title.c_str());
        return 2;
    }
    return 0;
}
