#include "frminfo.h"

#include <utility>

#include "OwnAccessible.h"
#include "Resources.h"
#include "tarnovel/forms/BuildInfo.h"
#include "tarnovel/forms/frminfo.h"

namespace D = forms::frminfo;

namespace {

constexpr wchar_t kClassName[] = L"Tarnovelfrminfo";

}  // namespace

frminfo::frminfo(ShellOpenFunction shellOpen) : shellOpen_(std::move(shellOpen)) {
    // A close box, no minimize or maximize button, and no owner: the main window may be
    // in front of it.
    Create(kClassName, D::kForm.caption, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, nullptr);
}

frminfo::~frminfo() = default;

void frminfo::Show() {
    ::ShowWindow(Handle(), SW_SHOW);
    ::SetForegroundWindow(Handle());
    ::SetFocus(Control(*D::kForm.firstFocus));
}

HWND frminfo::Control(const forms::Control& control) const {
    // Null until OnCreate has stored the controls.
    return controls_ ? (*controls_)[control] : nullptr;
}

const forms::Control* frminfo::AccessKeyTarget(wchar_t key) {
    for (const forms::Control* control : D::kForm.controls) {
        if (Win32Forms::AccessKey(control->caption) == key) {
            if (const forms::Control* target = forms::AccessKeyTarget(D::kForm, *control)) {
                return target;
            }
        }
    }
    return nullptr;
}

LRESULT frminfo::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate();
        case WM_COMMAND:
            return OnCommand(LOWORD(wParam), HIWORD(wParam));
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_CTLCOLORSTATIC:
            return OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_GETOBJECT:
            if (D::kForm.dialog) {
                if (const LRESULT object =
                        OwnAccessibleObject(Handle(), wParam, lParam, {ROLE_SYSTEM_DIALOG})) {
                    return object;
                }
            }
            return Default(message, wParam, lParam);
        default:
            // The close box destroys the dialog (DefWindowProc's WM_CLOSE).
            return Default(message, wParam, lParam);
    }
}

LRESULT frminfo::OnCreate() {
    const UINT dpi = ::GetDpiForWindow(Handle());
    // Form_Load looks up controls and reads their DPI, so it has to follow this assignment.
    controls_ = std::make_unique<Win32Forms::FormControls>(Handle(), D::kForm, dpi);
    Win32Forms::SizeAndCentre(Handle(), D::kForm, dpi);
    Form_Load();
    return 0;
}

void frminfo::Form_Load() {
    LoadPicture();
    ::SetWindowTextW(Control(D::kLabel9), Win32Forms::Widen(D::VersionText()).c_str());
}

void frminfo::LoadPicture() {
    const RECT picture = Win32Forms::ClientRect(D::kImage1, controls_->Dpi());
    // The picture is square, its side taken from the control's width alone.
    Win32Forms::IconHandle icon =
        Win32Forms::LoadIconResource(TARNOVEL_IDI_APPLICATION, picture.right - picture.left);
    ::SendMessageW(Control(D::kImage1), STM_SETICON, reinterpret_cast<WPARAM>(icon.get()), 0);
    // The control already shows the new icon when this assignment destroys the old one; the other
    // order would leave it holding a dead handle.
    icon_ = std::move(icon);
}

void frminfo::OnDpiChanged(UINT dpi, const RECT& suggested) {
    // Goes first because LoadPicture takes its size from the DPI the controls hold.
    controls_->ChangeDpi(dpi);
    LoadPicture();
    ::SetWindowPos(Handle(), nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // Keeps the suggested position but replaces the suggested size with one computed from the
    // form, so the client area fits the controls as placed.
    Win32Forms::SizeToForm(Handle(), D::kForm, dpi);
    ::InvalidateRect(Handle(), nullptr, TRUE);
}

LRESULT frminfo::OnCommand(WORD id, WORD code) {
    if (id == controls_->Id(D::kCommand1) && code == BN_CLICKED) {
        Command1_Click();
    } else if (code == STN_CLICKED) {
        // STN_CLICKED and BN_CLICKED are both 0, so other buttons' clicks get here too; the link
        // test is what singles out a link.
        const forms::Control* clicked = controls_->Described(::GetDlgItem(Handle(), id));
        if (clicked != nullptr && clicked->link) {
            Label7_Click();
        }
    }
    return 0;
}

// A label's own colour, where the form gives it one; the others keep the system's.
LRESULT frminfo::OnCtlColorStatic(HDC dc, HWND control) {
    // The default handling sets the DC's colours itself, so it runs before the label's own colour
    // is applied.
    const LRESULT brush =
        Default(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    const forms::Control* described = controls_->Described(control);
    if (described != nullptr && described->foreColour) {
        const forms::Colour& colour = *described->foreColour;
        ::SetTextColor(dc, RGB(colour.red, colour.green, colour.blue));
    }
    return brush;
}

// Ok keeps the dialog for the next showing; only the close box destroys it.
void frminfo::Command1_Click() {
    ::ShowWindow(Handle(), SW_HIDE);
}

// The address comes from the program's constant, never read back from the label.
void frminfo::Label7_Click() {
    // Calling an empty std::function would throw; without a function the click does nothing.
    if (shellOpen_) {
        shellOpen_(BuildInfo::kWebSite);
    }
}
