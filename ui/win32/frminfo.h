// frminfo: the information dialog on the Windows API, with the program's name, version
// and the author's web-site address, which a click opens in the desktop's browser.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string_view>

#include "Win32Forms.h"

class frminfo : public Win32Forms::FormWindow {
  public:
    using ShellOpenFunction = std::function<void(std::string_view target)>;

    // Makes the dialog, hidden, as a top-level window that no other window owns, centred
    // on the screen; the link's click goes to shellOpen.
    explicit frminfo(ShellOpenFunction shellOpen);
    ~frminfo() override;

    // Shows it, in front, with the focus on Ok.
    void Show();
    [[nodiscard]] HWND Control(const forms::Control& control) const;
    // The dialog's controls, while it exists.
    [[nodiscard]] const Win32Forms::FormControls* Controls() const { return controls_.get(); }
    // Where Alt and this key lead in the dialog (forms::AccessKeyTarget): a button, or the
    // link that its label names; null for none. The other labels' access keys name labels
    // beside them, which take no focus, and move nothing.
    [[nodiscard]] static const forms::Control* AccessKeyTarget(wchar_t key);

  protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    LRESULT OnCreate();
    LRESULT OnCommand(WORD id, WORD code);
    LRESULT OnCtlColorStatic(HDC dc, HWND control);
    // A move to a screen of another DPI: the suggested place, and the form's sizes, places,
    // fonts and picture at the new DPI.
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void LoadPicture();
    void Form_Load();
    void Command1_Click();
    void Label7_Click();

    ShellOpenFunction shellOpen_;
    std::unique_ptr<Win32Forms::FormControls> controls_;
    Win32Forms::IconHandle icon_;
};
