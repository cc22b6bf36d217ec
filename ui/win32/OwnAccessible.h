// What screen readers hear of a form and its controls: each window's own client object,
// with the role the description gives instead of the one the system guesses. A window of a
// class of its own is heard as a plain client area, and under wine every standard control
// is too; a link made of a label is heard as static text with nothing to do.
#pragma once

#include <windows.h>

#include <oleacc.h>

// Where the client object differs from the system's: its role, and for a link the state of
// one and a default action, which sends the form a click of the link (STN_CLICKED).
struct OwnAccessibility {
    LONG role = ROLE_SYSTEM_CLIENT;
    bool link = false;
};

// The answer to WM_GETOBJECT for the window's client object; 0 for every other object,
// which the window's own procedure then answers.
LRESULT OwnAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam, OwnAccessibility own);
