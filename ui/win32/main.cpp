// Tarnovel: the main window and its message loop.
#include <windows.h>

#include <commctrl.h>

#include "Form1.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int showCommand) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    // The bar classes include the tooltip control that a form's controls use, so this registration
    // precedes the window.
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&controls);

    Form1 window;
    window.Show(showCommand);
    MSG message{};
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; comparing with 0 ends the loop on both.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!window.PreTranslate(message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}
