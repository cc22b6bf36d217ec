// What screen readers hear of a form and its controls: each window's own client object,
// with the role the description gives instead of the one the system guesses. A window of a
// class of its own is heard as a plain client area, and under wine every standard control
// is too; a link made of a label is heard as static text with nothing to do.
#pragma once

#include <windows.h>

#include <oleacc.h>

// Where the client object differs from the system's: its role, for a link the state of
// one and a default action, which sends the form a click of the link (STN_CLICKED), and for
// a list in report style the name of each row: the texts of its cells under a column with a
// caption, with ", " between ("UPX, Yes"), where the system names a row by its first cell.
struct OwnAccessibility {
    LONG role = ROLE_SYSTEM_CLIENT;
    bool link = false;
    // The columns whose cells name a row, as bits (column 0 the lowest); none for no list.
    unsigned rowNameColumns = 0;
};

// The answer to WM_GETOBJECT for the window's client object; 0 for every other object,
// which the window's own procedure then answers.
LRESULT OwnAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam, OwnAccessibility own);
