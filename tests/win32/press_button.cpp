// Presses a button in a window of another program, as a user would click it: waits for a
// visible top-level window with the given title (or one that goes on after it with a space
// or a colon, as NSIS names its pages) that shows the given text somewhere in it
// (a page's or a message box's words) and holds an enabled, visible button with the given
// caption, its & marks left out, and clicks that button. Arguments: the seconds to wait,
// the title, the caption, and the text (empty for any); with an empty caption it only
// waits for the window. Exits 0 once pressed, 1 when no such window came in time (the
// titles of the windows, and the texts of those with that title, are printed then).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "Win32Forms.h"

namespace {

struct Search {
    std::wstring caption;
    std::wstring text;
    HWND button = nullptr;
    bool textFound = false;
    std::wstring seen;  // every text of the window, for the message when none matched
};

std::wstring Text(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring WithoutMarks(std::wstring text) {
    std::erase(text, L'&');
    return text;
}

BOOL CALLBACK LookAtChild(HWND child, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    const std::wstring text = Text(child);
    if (!text.empty() && ::IsWindowVisible(child) != FALSE) {
        search.seen += L"  [" + text + L"]\n";
    }
    if (::IsWindowVisible(child) != FALSE && !search.text.empty() &&
        text.find(search.text) != std::wstring::npos) {
        search.textFound = true;
    }
    wchar_t className[32] = {};
    ::GetClassNameW(child, className, 32);
    if (_wcsicmp(className, L"Button") == 0 && WithoutMarks(text) == search.caption &&
        ::IsWindowVisible(child) != FALSE && ::IsWindowEnabled(child) != FALSE) {
        search.button = child;
    }
    return TRUE;
}

struct TopSearch {
    const std::wstring* title;
    Search* search;
    HWND found = nullptr;
};

BOOL CALLBACK LookAtTop(HWND window, LPARAM data) {
    auto& top = *reinterpret_cast<TopSearch*>(data);
    const std::wstring title = Text(window);
    if (::IsWindowVisible(window) == FALSE) {
        return TRUE;
    }
    const bool named = title.starts_with(*top.title) &&
                       (title.size() == top.title->size() || title[top.title->size()] == L' ' ||
                        title[top.title->size()] == L':');
    if (!named) {
        top.search->seen += L"a window \"" + title + L"\"\n";
        return TRUE;
    }
    Search search{top.search->caption, top.search->text, nullptr, false, {}};
    ::EnumChildWindows(window, LookAtChild, reinterpret_cast<LPARAM>(&search));
    top.search->seen += L"the window \"" + title + L"\":\n" + search.seen;
    const bool pressable = search.caption.empty() || search.button != nullptr;
    if (pressable && (search.text.empty() || search.textFound)) {
        top.search->button = search.button;
        top.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        std::fputs("usage: press_button SECONDS TITLE CAPTION TEXT\n", stderr);
        return 2;
    }
    const ULONGLONG end = ::GetTickCount64() + 1000ULL * std::wcstoul(argv[1], nullptr, 10);
    const std::wstring title = argv[2];
    Search search{argv[3], argv[4], nullptr, false, {}};
    for (;;) {
        search.seen.clear();
        TopSearch top{&title, &search, nullptr};
        ::EnumWindows(LookAtTop, reinterpret_cast<LPARAM>(&top));
        if (top.found != nullptr && search.button == nullptr) {
            return 0;
        }
        if (top.found != nullptr) {
            // As a click does: the dialog hears of it through its own message loop.
            ::PostMessageW(::GetParent(search.button), WM_COMMAND,
                           MAKEWPARAM(::GetDlgCtrlID(search.button), BN_CLICKED),
                           reinterpret_cast<LPARAM>(search.button));
            return 0;
        }
        if (::GetTickCount64() >= end) {
            break;
        }
        ::Sleep(200);
    }
    std::printf("no window \"%s\" with a button \"%s\" and the text \"%s\"; seen:\n%s",
                Win32Forms::Narrow(title).c_str(), Win32Forms::Narrow(search.caption).c_str(),
                Win32Forms::Narrow(search.text).c_str(), Win32Forms::Narrow(search.seen).c_str());
    return 1;
}
