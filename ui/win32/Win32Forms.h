// The forms' description (forms/) in the Windows API's terms: text in UTF-16, places in
// pixels at a window's DPI, fonts, the controls of a form made as child windows, and the
// window class and procedure that every form shares.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarnovel/forms/Description.h"

namespace Win32Forms {

// ---- Text at the edge ------------------------------------------------------------------

// UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::wstring Widen(std::string_view utf8);
// UTF-16 to WTF-8: UTF-8, where a surrogate on its own (which an NTFS name may hold and
// no UTF-8 can) is written as any other code point, ED A0..BF 80..BF, so that the path in
// the box reaches the loader as the name it is rather than as U+FFFD, another file's name.
std::string Narrow(std::wstring_view utf16);
// Text the program did not write (names from the scanned file, paths), made harmless by
// the rules both windows share, in UTF-16.
std::wstring Harmless(std::string_view utf8);
// A window's text, as long as it is.
std::wstring WindowText(HWND window);
// The access key of a caption, the character after its "&" ("&&" is an ampersand), in
// upper case; none is 0.
wchar_t AccessKey(std::string_view caption);
// The same for a character a WM_SYSCHAR carries.
wchar_t AccessKeyOf(WPARAM character);

// ---- Handles ---------------------------------------------------------------------------

struct WindowDeleter {
    void operator()(HWND window) const { ::DestroyWindow(window); }
};
struct FontDeleter {
    void operator()(HFONT font) const { ::DeleteObject(font); }
};
struct IconDeleter {
    void operator()(HICON icon) const { ::DestroyIcon(icon); }
};
using WindowHandle = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;
using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// ---- Places and fonts ------------------------------------------------------------------

int Pixels(int twips, UINT dpi);
// A control's place in its form's client area: its box, moved by the boxes of the frames
// that hold it (every control is a child window of the form itself).
RECT ClientRect(const forms::Control& control, UINT dpi);
FontHandle MakeFont(const forms::Font& font, UINT dpi);
// The font a control draws with: its own, else its frame's, else the form's.
const forms::Font& FontOf(const forms::Control& control, const forms::Form& form);
// An icon of the program's resources at size x size pixels.
IconHandle LoadIconResource(int id, int size);

// Gives the window the form's client size (under its menu bar, if it has one) where it is;
// answers its outer size.
SIZE SizeToForm(HWND window, const forms::Form& form, UINT dpi);
// The same, and puts it, frame included, in the middle of the work area of its screen.
void SizeAndCentre(HWND window, const forms::Form& form, UINT dpi);

// ---- The controls of a form ------------------------------------------------------------

// Every control of a form made as a child window of the form, in its place at the form's
// DPI, with its caption, font and tooltip. The Tab key follows the form's tab order; where
// two other controls overlap, the one made later lies above. Screen readers name each
// control as the Windows controls are named: by its window text (a list by the name the
// form gives it), and a box by the label made just before it. The windows belong to the
// form and go with it; the fonts and the tooltip window belong to this object.
class FormControls {
  public:
    FormControls(HWND form, const forms::Form& description, UINT dpi);

    [[nodiscard]] HWND operator[](const forms::Control& control) const;
    [[nodiscard]] UINT Dpi() const { return dpi_; }
    // Places every control and makes its font again at another DPI.
    void ChangeDpi(UINT dpi);
    // The font made for a description, at the form's DPI; made once.
    HFONT Font(const forms::Font& font);
    // The control's window identifier, which its WM_COMMAND notifications carry.
    [[nodiscard]] int Id(const forms::Control& control) const;
    // The control a window of the form was made for; null for any other window.
    [[nodiscard]] const forms::Control* Described(HWND window) const;
    // Enter, Esc and Space as the form's relations give them (forms::ButtonPressedBy):
    // pressed in the form, a key down of one clicks the button or link it names. True where
    // it did; the dialog manager would send IDOK or IDCANCEL, which name no control here.
    bool PressButtonOfKey(const MSG& message) const;

  private:
    HWND Make(HWND form, const forms::Control& control, int id);
    void CutNamingLabels();
    void AddToolTip(HWND form, HWND control, std::string_view text);

    const forms::Form& form_;
    UINT dpi_;
    std::vector<std::pair<const forms::Control*, HWND>> windows_;
    std::vector<std::pair<const forms::Font*, FontHandle>> fonts_;
    WindowHandle toolTips_;
};

// ---- The window of a form --------------------------------------------------------------

// A top-level window of its own class whose procedure hands each message to the
// object's HandleMessage. The object owns its window: destroying one destroys the other's
// handle, and a window closed by the user leaves the object without one (Handle() null).
class FormWindow {
  public:
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;
    [[nodiscard]] HWND Handle() const { return window_.get(); }

  protected:
    FormWindow() = default;
    // Detaches the window from the object first: the window's last messages must not
    // reach a half-destroyed object.
    virtual ~FormWindow();
    // Registers the class on first use and makes the window; WM_CREATE reaches
    // HandleMessage already.
    void Create(const wchar_t* className, std::string_view caption, DWORD style, HMENU menu);
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
        return ::DefWindowProcW(window_.get(), message, wParam, lParam);
    }

  private:
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    WindowHandle window_;
};

}  // namespace Win32Forms
