// What the Windows window tests share: the status bar's text, the tooltip on the screen,
// and this thread's messages handled for a while, as a test's own loop or as the
// program's loop does.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cwchar>
#include <optional>
#include <string>

#include "Form1.h"

namespace tarnovel::testing {

inline std::wstring StatusText(HWND bar) {
    std::wstring text(
        static_cast<std::size_t>(LOWORD(::SendMessageW(bar, SB_GETTEXTLENGTHW, 0, 0))) + 1, L'\0');
    text.resize(LOWORD(::SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

// Handles this thread's messages for a while, or until done() holds.
template <typename Done>
inline void PumpMessages(DWORD milliseconds, Done done) {
    const ULONGLONG end = ::GetTickCount64() + milliseconds;
    while (::GetTickCount64() < end && !done()) {
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::Sleep(10);
    }
}

// What the tooltip window shows, or nothing while it is hidden.
inline std::optional<std::wstring> ShownToolTip(HWND tips) {
    if (!::IsWindowVisible(tips)) {
        return std::nullopt;
    }
    std::wstring text(4096, L'\0');
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    ::SendMessageW(tips, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.lpszText = text.data();
    ::SendMessageW(tips, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    text.resize(std::wcslen(text.c_str()));
    return text;
}

// Handles this thread's messages as the program's loop does, for a while.
inline void RunLoop(Form1& form, DWORD milliseconds) {
    const ULONGLONG end = ::GetTickCount64() + milliseconds;
    while (::GetTickCount64() < end) {
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!form.PreTranslate(message)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
        ::Sleep(10);
    }
}

}  // namespace tarnovel::testing
