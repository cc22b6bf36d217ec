// What screen readers hear of a form that is a dialog: the window's own client object, with
// the dialog's role instead of a client area's. A window of a class of its own is heard as a
// plain client area; a dialog made from a template gets the dialog's role from the system.
#pragma once

#include <windows.h>

// The answer to WM_GETOBJECT for the window's client object; 0 for every other object,
// which DefWindowProc then answers.
LRESULT DialogAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam);
