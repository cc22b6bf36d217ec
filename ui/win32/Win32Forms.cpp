#include "Win32Forms.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "OwnAccessible.h"
#include "Resources.h"
#include "tarnovel/forms/HarmlessText.h"
#include "tarnovel/forms/Twips.h"

namespace Win32Forms {

// ---- Text at the edge ------------------------------------------------------------------

std::wstring Widen(std::string_view utf8) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered here.
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    // The first call only counts the UTF-16 units. The explicit length means the view needs no
    // terminator and none is counted. With no flags set, malformed bytes become replacement
    // characters instead of making the call fail.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

// Encodes by hand, one code point at a time. A surrogate without its partner is not replaced but
// takes the three-byte branch: 0xD800 alone becomes ED A0 80.
std::string Narrow(std::wstring_view utf16) {
    std::string narrow;
    narrow.reserve(utf16.size());
    const auto append = [&narrow](unsigned value) { narrow.push_back(static_cast<char>(value)); };
    for (std::size_t at = 0; at < utf16.size(); ++at) {
        char32_t c = utf16[at];
        if (c >= 0xD800 && c <= 0xDBFF && at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 &&
            utf16[at + 1] <= 0xDFFF) {
            // Joins the two halves and steps past the second one. For D83D DE00: 0x10000 + (0x3D
            // << 10) + 0x200 = 0x1F600, which the last branch writes as four bytes.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++at] - 0xDC00);
        }
        if (c < 0x80) {
            append(c);
        } else if (c < 0x800) {
            // The lead byte carries the top bits and each following byte six more: 0xE9 gives C3
            // A9.
            append(0xC0 | (c >> 6));
            append(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            append(0xE0 | (c >> 12));
            append(0x80 | ((c >> 6) & 0x3F));
            append(0x80 | (c & 0x3F));
        } else {
            append(0xF0 | (c >> 18));
            append(0x80 | ((c >> 12) & 0x3F));
            append(0x80 | ((c >> 6) & 0x3F));
            append(0x80 | (c & 0x3F));
        }
    }
    return narrow;
}

std::wstring Harmless(std::string_view utf8) {
    // The filter takes UTF-8, so it has to run before the widening.
    return Widen(forms::HarmlessText(utf8));
}

std::wstring WindowText(HWND window) {
    // One unit more than the reported length, because GetWindowTextW also writes a terminator and
    // counts it in the buffer size.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    // The reported length may be larger than the text, so the string is cut to the number of units
    // really copied; this also drops the terminator.
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The upper-case access key of a caption, or a null character where it has none. "Save && E&xit"
// gives X: the doubled "&" is a literal ampersand and is skipped as a pair. A single "&" at the
// very end marks nothing, since the loop stops one short of the last character.
wchar_t AccessKey(std::string_view caption) {
    for (std::size_t at = 0; at + 1 < caption.size(); ++at) {
        if (caption[at] != '&') {
            continue;
        }
        if (caption[at + 1] != '&') {
            const std::wstring key = Widen(caption.substr(at + 1, 1));
            return key.empty() ? L'\0' : AccessKeyOf(key.front());
        }
        // Together with the loop's own step this passes both ampersands; otherwise the second
        // would be taken for a mark on the character after it.
        ++at;
    }
    return L'\0';
}

wchar_t AccessKeyOf(WPARAM character) {
    // CharUpperW takes a single character in place of a pointer when the bits above the low 16 are
    // zero, and returns it the same way. The mask guarantees this; a larger value would be read as
    // the address of a string.
    return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(
        ::CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(character & 0xFFFF)))));
}

// ---- Places and fonts ------------------------------------------------------------------

int Pixels(int twips, UINT dpi) {
    return forms::TwipsToPixels(twips, static_cast<int>(dpi));
}

// A control's box is relative to its frame, but every window is a direct child of the form. The
// offsets of all enclosing frames are therefore added up to reach the form's client coordinates.
RECT ClientRect(const forms::Control& control, UINT dpi) {
    int left = 0;
    int top = 0;
    for (const forms::Control* frame = control.container; frame != nullptr;
         frame = frame->container) {
        left += frame->box.left;
        top += frame->box.top;
    }
    if (control.kind == forms::ControlKind::Line) {
        // An etched rule two pixels high, its upper half above the line.
        const int y = Pixels(top + control.line.y1, dpi);
        // Only y1 is used, so the rule is horizontal whatever the line's other end says.
        return {Pixels(left + control.line.x1, dpi), y - 1, Pixels(left + control.line.x2, dpi),
                y + 1};
    }
    left += control.box.left;
    top += control.box.top;
    // Sums are made in twips and only the finished edges converted. Rounding errors thus do not
    // add up through nested frames, and two controls that share an edge in twips share it in
    // pixels.
    return {Pixels(left, dpi), Pixels(top, dpi), Pixels(left + control.box.width, dpi),
            Pixels(top + control.box.height, dpi)};
}

// For example, 8.25 points at 96 DPI is 8.25 * 96 / 72 = 11, so the height passed is -11.
FontHandle MakeFont(const forms::Font& font, UINT dpi) {
    // Points are 1/72 inch; a negative height asks for the character height.
    const int height = -static_cast<int>(std::lround(font.points * dpi / 72.0));
    const std::wstring face = Widen(font.face);
    return FontHandle(::CreateFontW(height, 0, 0, 0, font.weight, FALSE,
                                    font.underline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
}

// The nearest font wins: the control's own, then that of each enclosing frame outwards, then the
// form's, which must not be null.
const forms::Font& FontOf(const forms::Control& control, const forms::Form& form) {
    for (const forms::Control* holder = &control; holder != nullptr; holder = holder->container) {
        if (holder->font != nullptr) {
            return *holder->font;
        }
    }
    return *form.font;
}

IconHandle LoadIconResource(int id, int size) {
    // Loaded without LR_SHARED, so the icon belongs to the returned handle. The handle is empty if
    // the resource cannot be loaded.
    return IconHandle(
        static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                        IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

// Sizes the window so that its client area matches the form, and returns the outer size. It works
// in two passes: a calculated size first, then a correction by what the client area really
// measures.
SIZE SizeToForm(HWND window, const forms::Form& form, UINT dpi) {
    // The styles are read from the live window, so the frame is calculated for what it has now.
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    const int clientWidth = Pixels(form.clientWidth, dpi);
    const int clientHeight = Pixels(form.clientHeight, dpi);
    RECT frame{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectExForDpi(&frame, style, ::GetMenu(window) != nullptr, exStyle, dpi);
    ::SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar that wraps onto two lines takes more than the sum allowed for it.
    RECT client{};
    ::GetClientRect(window, &client);
    RECT outer{};
    ::GetWindowRect(window, &outer);
    // Adds whatever the client area lacks, or takes off what it has too much. If 300 pixels of
    // height were wanted and a second menu row left 280, an outer height of 350 becomes 370.
    const int width = outer.right - outer.left + clientWidth - client.right;
    const int height = outer.bottom - outer.top + clientHeight - client.bottom;
    ::SetWindowPos(window, nullptr, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return {width, height};
}

// Centres in the monitor's work area, which leaves out the taskbar. The area's own left and top
// are added because a second monitor need not start at zero: a width of 600 in an area from 1920
// to 3840 puts the left edge at 2580.
void SizeAndCentre(HWND window, const forms::Form& form, UINT dpi) {
    const auto [width, height] = SizeToForm(window, form, dpi);
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is filled in first.
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    ::SetWindowPos(window, nullptr, work.left + (work.right - work.left - width) / 2,
                   work.top + (work.bottom - work.top - height) / 2, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- The controls of a form ------------------------------------------------------------

namespace {

// Controls are numbered upwards from here in the order of the form's list. Menu commands, numbered
// from 100 in Form1, arrive through WM_COMMAND too, so the two ranges must stay apart.
constexpr int kFirstControlId = 1000;

// The window class and the styles particular to one kind of control; Make adds the styles common
// to all.
struct WindowKind {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

WindowKind KindOf(const forms::Control& control) {
    using forms::ControlKind;
    switch (control.kind) {
        case ControlKind::Frame:
            return {L"BUTTON", BS_GROUPBOX, 0};
        case ControlKind::Label: {
            // The "&" of a caption marks its access key; a link takes clicks.
            DWORD style = control.link ? SS_NOTIFY : 0;
            // The alignments are values of one field in the style, not separate flags, so exactly
            // one is chosen. SS_RIGHT wraps long text by itself, so wordWrap matters only for the
            // other alignments.
            if (control.alignment == forms::Alignment::Right) {
                style |= SS_RIGHT;
            } else {
                style |= control.wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
            }
            return {L"STATIC", style, 0};
        }
        case ControlKind::TextBox:
            return {L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case ControlKind::CommandButton:
            return {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0};
        case ControlKind::ListView:
            // The form owns the image lists it gives the list, which must not destroy them.
            return {WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
                    WS_EX_CLIENTEDGE};
        case ControlKind::StatusBar:
            // Placed by its box like every other control, not by the bar itself.
            return {STATUSCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0};
        case ControlKind::Image:
            return {L"STATIC", SS_ICON | SS_REALSIZEIMAGE, 0};
        case ControlKind::Line:
            return {L"STATIC", SS_ETCHEDHORZ, 0};
    }
    // Reached only by a value outside the kinds above.
    return {L"STATIC", 0, 0};
}

// The text a control's window is made with: its caption; for a list, which shows no text
// of its own, the name that screen readers then read from its window text.
std::string_view WindowTextOf(const forms::Control& control) {
    return control.kind == forms::ControlKind::ListView ? forms::AccessibleName(control)
                                                        : control.caption;
}

// What a screen reader calls a control, in Active Accessibility's terms.
LONG SystemRole(forms::AccessibleRole role) {
    using forms::AccessibleRole;
    switch (role) {
        case AccessibleRole::Grouping:
            return ROLE_SYSTEM_GROUPING;
        case AccessibleRole::StaticText:
            return ROLE_SYSTEM_STATICTEXT;
        case AccessibleRole::EditableText:
            return ROLE_SYSTEM_TEXT;
        case AccessibleRole::PushButton:
            return ROLE_SYSTEM_PUSHBUTTON;
        case AccessibleRole::List:
            return ROLE_SYSTEM_LIST;
        case AccessibleRole::StatusBar:
            return ROLE_SYSTEM_STATUSBAR;
        case AccessibleRole::Graphic:
            return ROLE_SYSTEM_GRAPHIC;
        case AccessibleRole::Separator:
            return ROLE_SYSTEM_SEPARATOR;
        case AccessibleRole::Link:
            return ROLE_SYSTEM_LINK;
    }
    return ROLE_SYSTEM_CLIENT;
}

// Every control's window answers screen readers with the description's role, and a link
// draws its focus mark, which a label of the system draws none of.
LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                             UINT_PTR /*id*/, DWORD_PTR described) {
    const auto& control = *reinterpret_cast<const forms::Control*>(described);
    switch (message) {
        case WM_GETOBJECT: {
            OwnAccessibility own{SystemRole(forms::RoleOf(control)), control.link};
            for (std::size_t column = 0; column < control.columns.size(); ++column) {
                if (!control.columns[column].caption.empty()) {
                    own.rowNameColumns |= 1U << column;
                }
            }
            if (const LRESULT object = OwnAccessibleObject(window, wParam, lParam, own)) {
                return object;
            }
            break;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_UPDATEUISTATE:
            if (control.link) {
                ::InvalidateRect(window, nullptr, TRUE);
            }
            break;
        case WM_PAINT:
            if (control.link && ::GetFocus() == window &&
                (::SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0) {
                const LRESULT painted = ::DefSubclassProc(window, message, wParam, lParam);
                // Round the text, as a button's mark goes round its caption.
                RECT text{};
                ::GetClientRect(window, &text);
                const std::wstring caption = WindowText(window);
                HDC dc = ::GetDC(window);
                const auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
                const HGDIOBJ old = ::SelectObject(dc, font);
                ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
                            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
                ::SelectObject(dc, old);
                ::DrawFocusRect(dc, &text);
                ::ReleaseDC(window, dc);
                return painted;
            }
            break;
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(window, &ControlProc, 0);
            break;
        default:
            break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

// The label that names a control, which a screen reader finds just above it in the
// z-order; null where there is none.
const forms::Control* NamingLabel(const forms::Form& form, const forms::Control& control) {
    // The first label in the form's list that names the control is taken.
    for (const forms::Control* label : form.controls) {
        if (label->names == &control) {
            return label;
        }
    }
    return nullptr;
}

}  // namespace

FormControls::FormControls(HWND form, const forms::Form& description, UINT dpi)
    : form_(description), dpi_(dpi) {
    int id = kFirstControlId;
    // All windows are made before any is reordered, because the z-order below looks them up by
    // description.
    for (const forms::Control* control : description.controls) {
        windows_.emplace_back(control, Make(form, *control, id++));
    }
    // The Tab key visits the windows in their order from the top: the tab order first, each
    // control with the label that names it just above, then the others, each made later
    // above the one before it.
    std::vector<HWND> topDown;
    for (const forms::Control* control : description.tabOrder) {
        if (const forms::Control* label = NamingLabel(description, *control)) {
            topDown.push_back((*this)[*label]);
        }
        // A control in the tab order must also be in the form's list of controls, or there is no
        // window to find here.
        topDown.push_back((*this)[*control]);
    }
    // Goes from the last made to the first and skips those already placed. With F, L, A, B made in
    // that order and L, A placed by the tab order, the result is L, A, B, F, which leaves a frame
    // made first at the bottom.
    for (auto made = windows_.rbegin(); made != windows_.rend(); ++made) {
        if (std::find(topDown.begin(), topDown.end(), made->second) == topDown.end()) {
            topDown.push_back(made->second);
        }
    }
    // Each window in turn goes to the very bottom, beneath those sent before it, so the list's
    // first entry ends on top.
    for (HWND window : topDown) {
        ::SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    CutNamingLabels();
}

// A naming label lies above its control in the z-order but, where the form makes the
// control after it, beneath it on the screen: the part the control covers is cut from the
// label's window.
void FormControls::CutNamingLabels() {
    for (const forms::Control* control : form_.tabOrder) {
        const forms::Control* label = NamingLabel(form_, *control);
        if (label == nullptr) {
            continue;
        }
        const RECT labelPlace = ClientRect(*label, dpi_);
        // Window regions count from the window's own corner, so the control's rectangle is shifted
        // by the label's place. With a label from 10 to 110 and a control starting at 80, the cut
        // begins at 70. Where the two do not overlap, the whole label stays visible.
        RECT covered = ClientRect(*control, dpi_);
        ::OffsetRect(&covered, -labelPlace.left, -labelPlace.top);
        // Starts from the full label each time, so a call after a change of DPI replaces the
        // earlier cut.
        HRGN shown = ::CreateRectRgn(0, 0, labelPlace.right - labelPlace.left,
                                     labelPlace.bottom - labelPlace.top);
        HRGN cut = ::CreateRectRgnIndirect(&covered);
        ::CombineRgn(shown, shown, cut, RGN_DIFF);
        ::DeleteObject(cut);
        // The window owns the region from here on.
        ::SetWindowRgn((*this)[*label], shown, TRUE);
    }
}

void FormControls::ChangeDpi(UINT dpi) {
    // Set first, because Font and CutNamingLabels below read it.
    dpi_ = dpi;
    // The old fonts go once no control draws with them.
    const std::vector<std::pair<const forms::Font*, FontHandle>> old = std::move(fonts_);
    // With the cache empty, Font makes each font anew at the new DPI instead of finding the old
    // one under the same address.
    fonts_.clear();
    for (const auto& [control, window] : windows_) {
        const RECT place = ClientRect(*control, dpi);
        ::SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left,
                       place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(Font(FontOf(*control, form_))),
                       TRUE);
    }
    // A window region does not scale with its window, so it is made again once the labels have
    // their new places.
    CutNamingLabels();
}

HWND FormControls::Make(HWND form, const forms::Control& control, int id) {
    WindowKind kind = KindOf(control);
    // A label the Tab key visits: a link.
    if (control.kind == forms::ControlKind::Label && forms::TakesFocus(form_, control)) {
        kind.style |= WS_TABSTOP;
    }
    const RECT place = ClientRect(control, dpi_);
    const std::wstring caption = Widen(WindowTextOf(control));
    HWND window = ::CreateWindowExW(
        kind.exStyle, kind.className, caption.c_str(),
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kind.style, place.left, place.top,
        place.right - place.left, place.bottom - place.top, form,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(Font(FontOf(control, form_))),
                   FALSE);
    if (!control.toolTip.empty()) {
        AddToolTip(form, window, control.toolTip);
    }
    ::SetWindowSubclass(window, &ControlProc, 0, reinterpret_cast<DWORD_PTR>(&control));
    return window;
}

void FormControls::AddToolTip(HWND form, HWND control, std::string_view text) {
    // One tooltip window, made when first needed, serves all controls of the form.
    if (!toolTips_) {
        toolTips_.reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                          WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form,
                                          nullptr, ::GetModuleHandleW(nullptr), nullptr));
    }
    // A local, writable copy, since lpszText is not const; the tooltip control keeps its own copy
    // of the text.
    std::wstring wide = Widen(text);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId a window handle, so the tool covers the control's whole area.
    // TTF_SUBCLASS lets the tooltip watch the control's mouse messages itself, so the form need
    // not relay them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = form;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = wide.data();
    ::SendMessageW(toolTips_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Compares addresses, not contents; a description that no window was made from gives null.
HWND FormControls::operator[](const forms::Control& control) const {
    for (const auto& [described, window] : windows_) {
        if (described == &control) {
            return window;
        }
    }
    return nullptr;
}

int FormControls::Id(const forms::Control& control) const {
    return ::GetDlgCtrlID((*this)[control]);
}

// The reverse lookup; null for a window that was not made here.
const forms::Control* FormControls::Described(HWND window) const {
    for (const auto& [described, made] : windows_) {
        if (made == window) {
            return described;
        }
    }
    return nullptr;
}

bool FormControls::PressButtonOfKey(const MSG& message) const {
    if (message.message != WM_KEYDOWN ||
        (message.wParam != VK_RETURN && message.wParam != VK_ESCAPE &&
         message.wParam != VK_SPACE) ||
        ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_SHIFT) < 0) {
        return false;
    }
    const forms::FormKey key = message.wParam == VK_RETURN   ? forms::FormKey::Enter
                               : message.wParam == VK_ESCAPE ? forms::FormKey::Escape
                                                             : forms::FormKey::Space;
    const forms::Control* pressed = forms::ButtonPressedBy(form_, key, Described(::GetFocus()));
    HWND button = pressed != nullptr ? (*this)[*pressed] : nullptr;
    if (button == nullptr || ::IsWindowEnabled(button) == FALSE) {
        return false;
    }
    if (pressed->link) {
        // As a click on it tells the form.
        ::SendMessageW(::GetParent(button), WM_COMMAND,
                       MAKEWPARAM(::GetDlgCtrlID(button), STN_CLICKED),
                       reinterpret_cast<LPARAM>(button));
    } else {
        ::SendMessageW(button, BM_CLICK, 0, 0);
    }
    return true;
}

// Makes each font once per DPI and shares it between controls. The cache owns it, so callers must
// not delete it, and the handle holds only until ChangeDpi replaces the fonts.
HFONT FormControls::Font(const forms::Font& font) {
    for (const auto& [described, made] : fonts_) {
        if (described == &font) {
            return made.get();
        }
    }
    fonts_.emplace_back(&font, MakeFont(font, dpi_));
    return fonts_.back().second.get();
}

// ---- The window of a form --------------------------------------------------------------

FormWindow::~FormWindow() {
    // The derived object is already gone here. Clearing the pointer sends any messages of the
    // window's destruction to DefWindowProcW instead of to a HandleMessage that no longer exists.
    if (window_) {
        ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
    }
}

void FormWindow::Create(const wchar_t* className, std::string_view caption, DWORD style,
                        HMENU menu) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // A class name is registered once per module; later windows of the same class skip this part.
    if (::GetClassInfoExW(instance, className, &windowClass) == FALSE) {
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &FormWindow::WndProc;
        windowClass.hInstance = instance;
        // LR_SHARED leaves the icon to the system, so nothing here has to destroy it.
        windowClass.hIcon =
            static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(TARNOVEL_IDI_APPLICATION),
                                            IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        // A class brush may be a system colour's index plus one; the one keeps index zero apart
        // from a null brush.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = className;
        ::RegisterClassExW(&windowClass);
    }
    const std::wstring title = Widen(caption);
    // WM_NCCREATE hands the window to this object before WM_CREATE arrives.
    ::CreateWindowExW(WS_EX_CONTROLPARENT, className, title.c_str(), style, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, menu, instance, this);
}

LRESULT CALLBACK FormWindow::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The last argument of CreateWindowExW comes back here. It must be a FormWindow pointer,
        // because the cast from void* checks nothing.
        auto* self =
            static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // Stored this early so that HandleMessage can already use the window's handle during
        // WM_CREATE, before CreateWindowExW has returned.
        self->window_.reset(window);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<FormWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, and those after the pointer
    // is cleared have no object to go to.
    if (self == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // The object must survive this call, since its handle is released afterwards.
        const LRESULT result = self->HandleMessage(message, wParam, lParam);
        // Windows is already destroying the window, so ownership is given up without destroying it
        // a second time.
        static_cast<void>(self->window_.release());
        return result;
    }
    return self->HandleMessage(message, wParam, lParam);
}

}  // namespace Win32Forms
