// What the Windows window tests share: the status bar's text, the tooltip on the screen,
// the clipboard's text, this thread's messages handled for a while, as a test's own loop or
// as the program's loop does, and Ctrl and a letter pressed.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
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

// The clipboard's text; none where it holds none.
inline std::optional<std::wstring> ClipboardText() {
    if (::OpenClipboard(nullptr) == FALSE) {
        return std::nullopt;
    }
    std::optional<std::wstring> text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(::GlobalLock(data));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
}

// Puts text on the clipboard.
inline void SetClipboardText(const std::wstring& text) {
    if (::OpenClipboard(nullptr) == FALSE) {
        return;
    }
    ::EmptyClipboard();
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(::GlobalLock(memory)));
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_UNICODETEXT, memory);
    ::CloseClipboard();
}

// Ctrl and a letter as the keyboard posts them to the focused window, with Ctrl held
// meanwhile; the loop's TranslateMessage makes the character Ctrl and the letter give.
inline void PressWithCtrl(Form1& form, HWND target, wchar_t letter) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    BYTE held[256] = {};
    std::copy(std::begin(keys), std::end(keys), std::begin(held));
    held[VK_CONTROL] = held[VK_LCONTROL] = 0x80;
    ::SetKeyboardState(held);
    const auto scan = static_cast<LPARAM>(::MapVirtualKeyW(letter, MAPVK_VK_TO_VSC));
    ::PostMessageW(target, WM_KEYDOWN, letter, 1 | (scan << 16));
    ::PostMessageW(target, WM_KEYUP, letter, 1 | (scan << 16) | (LPARAM{3} << 30));
    RunLoop(form, 100);
    ::SetKeyboardState(keys);
}

}  // namespace tarnovel::testing
