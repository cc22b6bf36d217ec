// Closes a Tarnovel that runs in another process as its close box would: waits for the
// main window by its title, sends it WM_CLOSE and waits until it is gone and its program
// has ended; it prints the path of the program's file on the way. Its one argument is the
// time allowed for each wait, in seconds. Exits 0 once
// the program has ended, 1 when no window came, 2 when the window stayed, 3 when the
// program went on without its window (it is then ended, so that nothing is left running).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>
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
    // The program may have been started by another (the shell, for a shortcut): it is
    // known by its window.
    DWORD id = 0;
    ::GetWindowThreadProcessId(window, &id);
    const std::unique_ptr<void, decltype(&::CloseHandle)> handle(
        ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                      id),
        &::CloseHandle);
    const HANDLE program = handle.get();
    std::wstring file(32768, L'\0');
    auto length = static_cast<DWORD>(file.size());
    if (program != nullptr && ::QueryFullProcessImageNameW(program, 0, file.data(), &length)) {
        file.resize(length);
        std::wprintf(L"%ls\n", file.c_str());
        std::fflush(stdout);
    }
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    if (!WaitFor([&] { return ::IsWindow(window) == FALSE; }, limit)) {
        std::fwprintf(stderr, L"the window \"%ls\" stayed after WM_CLOSE\n", title.c_str());
        return 2;
    }
    if (program != nullptr && ::WaitForSingleObject(program, limit) != WAIT_OBJECT_0) {
        std::fwprintf(stderr, L"the program went on after its window closed\n");
        ::TerminateProcess(program, 1);
        return 3;
    }
    return 0;
}
