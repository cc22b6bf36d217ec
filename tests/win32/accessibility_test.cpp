// What a screen reader hears of the windows: the names that Active Accessibility gives
// their controls, read from the standard objects of each control's window as a reader
// reads them.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Behaviours.h"
#include "Form1.h"
#include "frminfo.h"
#include "tarnovel/forms/Twips.h"
#include "tarnovel/forms/frminfo.h"

namespace D = forms::Form1;

namespace {

// A window's standard accessible object of a kind (OBJID_CLIENT, OBJID_WINDOW), or null.
IAccessible* AccessibleObjectOf(HWND window, LONG kind) {
    IAccessible* object = nullptr;
    // __uuidof: the import library's IID_IAccessible is not the identifier itself.
    if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(kind), __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&object)))) {
        ADD_FAILURE() << "no accessible object";
        return nullptr;
    }
    return object;
}

VARIANT Self() {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

// The role of a window's client object; none where it tells none.
std::optional<LONG> AccessibleRoleOf(HWND window) {
    IAccessible* object = AccessibleObjectOf(window, OBJID_CLIENT);
    if (object == nullptr) {
        return std::nullopt;
    }
    VARIANT role{};
    const HRESULT result = object->get_accRole(Self(), &role);
    object->Release();
    if (result != S_OK || role.vt != VT_I4) {
        return std::nullopt;
    }
    return role.lVal;
}

// The name of a control's client object; none where it has no name.
std::optional<std::wstring> AccessibleNameOf(HWND window) {
    IAccessible* object = AccessibleObjectOf(window, OBJID_CLIENT);
    if (object == nullptr) {
        return std::nullopt;
    }
    BSTR name = nullptr;
    const HRESULT result = object->get_accName(Self(), &name);
    object->Release();
    if (result != S_OK || name == nullptr) {
        return std::nullopt;
    }
    std::wstring text(name, ::SysStringLen(name));
    ::SysFreeString(name);
    return text;
}

// What a reader calls each of the description's roles.
LONG SystemRoleOf(forms::AccessibleRole role) {
    using forms::AccessibleRole;
    struct Pair {
        AccessibleRole role;
        LONG system;
    };
    static constexpr Pair kRoles[] = {
        {AccessibleRole::Grouping, ROLE_SYSTEM_GROUPING},
        {AccessibleRole::StaticText, ROLE_SYSTEM_STATICTEXT},
        {AccessibleRole::EditableText, ROLE_SYSTEM_TEXT},
        {AccessibleRole::PushButton, ROLE_SYSTEM_PUSHBUTTON},
        {AccessibleRole::List, ROLE_SYSTEM_LIST},
        {AccessibleRole::StatusBar, ROLE_SYSTEM_STATUSBAR},
        {AccessibleRole::Graphic, ROLE_SYSTEM_GRAPHIC},
        {AccessibleRole::Separator, ROLE_SYSTEM_SEPARATOR},
        {AccessibleRole::Link, ROLE_SYSTEM_LINK},
    };
    for (const Pair& pair : kRoles) {
        if (pair.role == role) {
            return pair.system;
        }
    }
    return -1;
}

class Accessibility : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
        ::InitCommonControlsEx(&controls);
        form_.emplace();
        form_->SetQuitOnDestroy(false);
        form_->Show(SW_SHOWNORMAL);
    }
    void TearDown() override {
        form_.reset();
        ::CoUninitialize();
    }

    std::optional<Form1> form_;
};

TEST_F(Accessibility, TheMainWindowsControlsAreNamedAsTheFormNamesThem) {
    struct Case {
        const forms::Control* control;
        std::optional<std::wstring> name;
    };
    const Case cases[] = {
        {&D::kFrame2, L"File"},
        {&D::kLabel1, L"File Name:"},
        // The path box by the label beside it.
        {&D::kText1, L"File Name:"},
        {&D::kCommand1, L"..."},
        {&D::kFrame3, L"Results"},
        {&D::kListView1, L"Results"},
        // The status bar by the line it shows.
        {&D::kStatusBar1, Win32Forms::Widen(std::string("Web Site: ") + TARNOVEL_TEST_WEBSITE)},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(std::string(expected.control->name));
        EXPECT_EQ(AccessibleNameOf(form_->Control(*expected.control)), expected.name);
    }
}

TEST_F(Accessibility, TheInformationDialogsOkIsNamedWithoutItsAccessKey) {
    ::SendMessageW(form_->Handle(), WM_COMMAND, Form1::CommandId(forms::MenuCommand::Information),
                   0);
    HWND dialog = form_->InformationDialog();
    ASSERT_NE(dialog, nullptr);
    HWND ok = ::GetFocus();
    ASSERT_EQ(::GetParent(ok), dialog);
    EXPECT_EQ(AccessibleNameOf(ok), L"Ok");
}

// A status line too long for the bar is read whole, though the bar shows it cut.
TEST_F(Accessibility, TheStatusBarReadsAsItsWholeLine) {
    const std::string line =
        "Unable To Read File: C:\\a folder with a long name\\and a file in "
        "it whose name runs on and on.exe";
    form_->SetStatus(line);
    EXPECT_EQ(AccessibleNameOf(form_->Control(D::kStatusBar1)), Win32Forms::Widen(line));
}

// The dialog reads as a dialog named by its title, and its values as the text they show.
TEST_F(Accessibility, TheInformationDialogIsADialogAndItsValuesReadAsTheirText) {
    namespace I = forms::frminfo;
    frminfo dialog([](std::string_view) {});
    dialog.Show();
    struct Case {
        const forms::Control* control;
        std::wstring name;
    };
    const Case cases[] = {
        {&I::kLabel8, L"Tarnovel"},
        {&I::kLabel9, Win32Forms::Widen(I::VersionText())},
        {&I::kLabel5, L"Tarnovel was written by Dovrask for public release."},
        {&I::kLabel7, Win32Forms::Widen(TARNOVEL_TEST_WEBSITE)},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(std::string(expected.control->name));
        EXPECT_EQ(AccessibleNameOf(dialog.Control(*expected.control)), expected.name);
    }
    EXPECT_EQ(AccessibleNameOf(dialog.Handle()), L"Information");
    EXPECT_EQ(AccessibleRoleOf(dialog.Handle()), ROLE_SYSTEM_DIALOG);
    // The main window stays a window.
    EXPECT_EQ(AccessibleRoleOf(form_->Handle()), ROLE_SYSTEM_CLIENT);
}

// The address is a link to a reader, focusable, whose default action opens it, as a click
// does.
TEST_F(Accessibility, TheAddressIsALinkWhoseDefaultActionOpensIt) {
    namespace I = forms::frminfo;
    std::vector<std::string> opened;
    frminfo dialog([&opened](std::string_view target) { opened.emplace_back(target); });
    dialog.Show();
    IAccessible* link = AccessibleObjectOf(dialog.Control(I::kLabel7), OBJID_CLIENT);
    ASSERT_NE(link, nullptr);
    VARIANT role{};
    EXPECT_EQ(link->get_accRole(Self(), &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_LINK);
    VARIANT state{};
    EXPECT_EQ(link->get_accState(Self(), &state), S_OK);
    EXPECT_EQ(state.lVal & (STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE),
              STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE);
    BSTR action = nullptr;
    EXPECT_EQ(link->get_accDefaultAction(Self(), &action), S_OK);
    EXPECT_EQ(std::wstring(action != nullptr ? action : L""), L"Jump");
    ::SysFreeString(action);
    EXPECT_EQ(link->accDoDefaultAction(Self()), S_OK);
    link->Release();
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        ::DispatchMessageW(&message);
    }
    EXPECT_EQ(opened, std::vector<std::string>{TARNOVEL_TEST_WEBSITE});
}

// The list lets several rows be selected; each row is a list item read as its option and
// its status, and with the focus in the list the focused row is its focus.
TEST_F(Accessibility, TheListsRowsReadAsTheirOptionAndStatus) {
    form_->SetScanner([](std::string_view, mReport::ReportView& view) {
        view.ClearRows();
        for (const auto& [key, status] : {std::pair{"UPX", "Yes"}, std::pair{"ASPACK", "No"}}) {
            mReport::ReportRow row;
            row.Key = key;
            row.OptionText = key;
            row.StatusText = status;
            mReport::WriteRow(view, row);
        }
    });
    ::SetWindowTextW(form_->Control(D::kText1), L"a.exe");
    ::SendMessageW(form_->Handle(), WM_COMMAND, Form1::CommandId(forms::MenuCommand::Scan), 0);
    HWND list = form_->Control(D::kListView1);
    ::SetFocus(list);
    LVITEMW focused{};
    focused.stateMask = LVIS_FOCUSED;
    focused.state = LVIS_FOCUSED;
    ::SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&focused));
    IAccessible* object = AccessibleObjectOf(list, OBJID_CLIENT);
    ASSERT_NE(object, nullptr);
    VARIANT state{};
    EXPECT_EQ(object->get_accState(Self(), &state), S_OK);
    EXPECT_NE(state.lVal & STATE_SYSTEM_MULTISELECTABLE, 0);
    long count = 0;
    EXPECT_EQ(object->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    const auto nameOf = [object](long child) {
        VARIANT row{};
        row.vt = VT_I4;
        row.lVal = child;
        BSTR name = nullptr;
        std::wstring text;
        if (object->get_accName(row, &name) == S_OK && name != nullptr) {
            text.assign(name, ::SysStringLen(name));
        }
        ::SysFreeString(name);
        VARIANT role{};
        object->get_accRole(row, &role);
        return std::pair{role.lVal, text};
    };
    EXPECT_EQ(nameOf(1), (std::pair{LONG{ROLE_SYSTEM_LISTITEM}, std::wstring(L"ASPACK, No")}));
    EXPECT_EQ(nameOf(2), (std::pair{LONG{ROLE_SYSTEM_LISTITEM}, std::wstring(L"UPX, Yes")}));
    VARIANT focus{};
    EXPECT_EQ(object->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(nameOf(focus.lVal).second, L"UPX, Yes");
    object->Release();
}

// A window's picture as it draws itself, row by row in 32-bit pixels.
std::vector<std::uint32_t> Picture(HWND window) {
    RECT size{};
    ::GetClientRect(window, &size);
    HDC screen = ::GetDC(window);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, size.right, size.bottom);
    const HGDIOBJ old = ::SelectObject(dc, bitmap);
    ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                   PRF_CLIENT | PRF_ERASEBKGND);
    ::SelectObject(dc, old);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size.right;
    format.bmiHeader.biHeight = -size.bottom;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.right) *
                                      static_cast<std::size_t>(size.bottom));
    ::GetDIBits(dc, bitmap, 0, static_cast<UINT>(size.bottom), pixels.data(), &format,
                DIB_RGB_COLORS);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(window, screen);
    return pixels;
}

// A scratch form: a label that names no control and one that names a box, with the same
// caption, in the same font and box, draw its access key alike.
TEST_F(Accessibility, AccessKeysAreDrawnAsWhereTheLabelNamesAControl) {
    for (const std::string_view caption : tarnovel::behaviours::kAccessKeyCaptions) {
        SCOPED_TRACE(std::string(caption));
        const forms::Control box{
            .name = "Box", .kind = forms::ControlKind::TextBox, .box = {0, 600, 1500, 255}};
        const forms::Control alone{.name = "Alone",
                                   .kind = forms::ControlKind::Label,
                                   .caption = caption,
                                   .box = {0, 0, 1500, 255}};
        const forms::Control naming{.name = "Naming",
                                    .kind = forms::ControlKind::Label,
                                    .caption = caption,
                                    .box = {0, 300, 1500, 255},
                                    .names = &box};
        const forms::Control* const controls[] = {&alone, &naming, &box};
        const forms::Control* const tabOrder[] = {&box};
        const forms::Form form{.name = "Scratch",
                               .caption = "Scratch",
                               .clientWidth = 1500,
                               .clientHeight = 900,
                               .font = &forms::kFormFont,
                               .controls = controls,
                               .tabOrder = tabOrder};
        HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                                        nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        {
            const Win32Forms::FormControls made(window, form, ::GetDpiForWindow(window));
            const std::vector<std::uint32_t> drawnAlone = Picture(made[alone]);
            EXPECT_FALSE(drawnAlone.empty());
            EXPECT_TRUE(drawnAlone == Picture(made[naming]));
        }
        ::DestroyWindow(window);
    }
}

// The label that names the path box lies above it in the z-order, as readers look for it,
// and still beneath it on the screen: the box is drawn whole over the label's right end,
// at the DPI the window was made at and after a move to another.
TEST_F(Accessibility, TheLabelThatNamesThePathBoxStaysBeneathIt) {
    HWND label = form_->Control(D::kLabel1);
    HWND box = form_->Control(D::kText1);
    EXPECT_EQ(::GetWindow(box, GW_HWNDPREV), label);
    // No caret in the box.
    ::SetFocus(form_->Control(D::kCommand1));
    const int from = static_cast<int>(::GetDpiForWindow(form_->Handle()));
    for (const int dpi : {from, from == 96 ? 144 : 96}) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        if (dpi != from) {
            RECT window{};
            ::GetWindowRect(form_->Handle(), &window);
            ::SendMessageW(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                           reinterpret_cast<LPARAM>(&window));
        }
        RECT labelPlace{};
        RECT boxPlace{};
        ::GetWindowRect(label, &labelPlace);
        ::GetWindowRect(box, &boxPlace);
        ASSERT_LT(boxPlace.left + 4, labelPlace.right) << "the two no longer overlap";
        ::RedrawWindow(form_->Handle(), nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // Inside the box's frame, where the label's right end lies: the box's background.
        POINT inside{(boxPlace.left + labelPlace.right) / 2, (boxPlace.top + boxPlace.bottom) / 2};
        ::ScreenToClient(form_->Handle(), &inside);
        HDC dc = ::GetDC(form_->Handle());
        const COLORREF shown = ::GetPixel(dc, inside.x, inside.y);
        ::ReleaseDC(form_->Handle(), dc);
        EXPECT_EQ(shown, ::GetSysColor(COLOR_WINDOW));
        EXPECT_NE(shown, ::GetSysColor(COLOR_BTNFACE));
        // And the rest of the label is shown, at this DPI's size.
        RECT kept{};
        ASSERT_EQ(::GetWindowRgnBox(label, &kept), SIMPLEREGION);
        EXPECT_EQ(kept.left, 0);
        EXPECT_EQ(kept.top, 0);
        EXPECT_EQ(kept.right, boxPlace.left - labelPlace.left);
        EXPECT_EQ(kept.bottom, labelPlace.bottom - labelPlace.top);
    }
}

// Walks a form's description and finds each control's window: in its place, with its
// caption, font, colour and tab place, the role a screen reader hears as the description
// gives it, and a name for screen readers where it takes the focus. A control the window
// does not make, or makes otherwise, is named in the failure.
void ExpectEveryControlDescribed(HWND form, const forms::Form& description,
                                 const std::function<HWND(const forms::Control&)>& windowOf) {
    const int dpi = static_cast<int>(::GetDpiForWindow(form));
    const auto pixels = [dpi](int twips) { return forms::TwipsToPixels(twips, dpi); };
    const auto order = description.tabOrder;
    for (const forms::Control* control : description.controls) {
        SCOPED_TRACE(std::string(control->name));
        HWND window = windowOf(*control);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(::GetParent(window), form);
        EXPECT_EQ(AccessibleRoleOf(window), SystemRoleOf(forms::RoleOf(*control)));
        if (control->kind != forms::ControlKind::Line) {
            int left = control->box.left;
            int top = control->box.top;
            for (const forms::Control* frame = control->container; frame != nullptr;
                 frame = frame->container) {
                left += frame->box.left;
                top += frame->box.top;
            }
            RECT place{};
            ::GetWindowRect(window, &place);
            ::MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&place), 2);
            EXPECT_EQ(place.left, pixels(left));
            EXPECT_EQ(place.top, pixels(top));
            EXPECT_EQ(place.right, pixels(left + control->box.width));
            EXPECT_EQ(place.bottom, pixels(top + control->box.height));
        }
        if (!control->caption.empty()) {
            EXPECT_EQ(Win32Forms::WindowText(window), Win32Forms::Widen(control->caption));
        }
        // A picture and a rule draw no text, and their windows keep no font.
        if (control->kind != forms::ControlKind::Image &&
            control->kind != forms::ControlKind::Line) {
            const forms::Font& font = Win32Forms::FontOf(*control, description);
            LOGFONTW shown{};
            ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)),
                         sizeof shown, &shown);
            EXPECT_EQ(std::wstring(shown.lfFaceName), Win32Forms::Widen(font.face));
            EXPECT_EQ(shown.lfHeight, -std::lround(font.points * dpi / 72.0));
            EXPECT_EQ(shown.lfWeight, font.weight);
            EXPECT_EQ(shown.lfUnderline != 0, font.underline);
        }
        if (control->foreColour) {
            HDC dc = ::CreateCompatibleDC(nullptr);
            ::SendMessageW(form, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(window));
            const forms::Colour& colour = *control->foreColour;
            EXPECT_EQ(::GetTextColor(dc), RGB(colour.red, colour.green, colour.blue));
            ::DeleteDC(dc);
        }
        const auto place = std::find(order.begin(), order.end(), control);
        const bool tabStop = (::GetWindowLongPtrW(window, GWL_STYLE) & WS_TABSTOP) != 0;
        EXPECT_EQ(tabStop, place != order.end());
        if (place != order.end()) {
            const forms::Control* next =
                std::next(place) == order.end() ? order.front() : *std::next(place);
            EXPECT_EQ(::GetNextDlgTabItem(form, window, FALSE), windowOf(*next));
            const std::optional<std::wstring> name = AccessibleNameOf(window);
            EXPECT_TRUE(name.has_value() && !name->empty());
        }
    }
}

TEST_F(Accessibility, EveryDescribedControlIsMade) {
    ExpectEveryControlDescribed(form_->Handle(), D::kForm, [this](const forms::Control& control) {
        return form_->Control(control);
    });
    frminfo dialog(nullptr);
    ExpectEveryControlDescribed(
        dialog.Handle(), forms::frminfo::kForm,
        [&dialog](const forms::Control& control) { return dialog.Control(control); });
}

}  // namespace
