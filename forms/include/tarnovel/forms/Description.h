// What a form is made of, as data that a window toolkit turns into its own widgets: the
// controls with their places in twips (Twips.h), captions, fonts and colours, the menus,
// and the order the focus takes. Form1.h and frminfo.h describe the two forms in these
// terms.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace forms {

// {left, top, width, height} in twips from the top left corner of what holds the control.
struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A line from (x1, y1) to (x2, y2), in twips.
struct Line {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

inline constexpr int kWeightNormal = 400;
inline constexpr int kWeightBold = 700;

struct Font {
    std::string_view face;
    double points = 0;
    int weight = kWeightNormal;
    bool underline = false;
    // Drawn instead where face is not installed; empty when face is found everywhere.
    std::string_view standIn = {};
};

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

enum class ControlKind { Frame, Label, TextBox, CommandButton, ListView, StatusBar, Image, Line };

// Text in a label starts at its top, at the left or the right edge.
enum class Alignment { Left, Right };

// What a screen reader calls a control (a form: Form::dialog).
enum class AccessibleRole {
    Grouping,
    StaticText,
    EditableText,
    PushButton,
    List,
    StatusBar,
    Graphic,
    Separator,
    Link,
};

struct Column {
    std::string_view caption;
    int width = 0;  // twips
};

struct Control {
    std::string_view name;
    ControlKind kind = ControlKind::Label;
    // The frame the control lies in; null for the form itself.
    const Control* container = nullptr;
    // Where a menu or a caption has "&", the next letter is the access key.
    std::string_view caption = {};
    Box box = {};    // every kind but a line
    Line line = {};  // a line
    // Null where the control takes the font of its container.
    const Font* font = nullptr;
    std::optional<Colour> foreColour = {};
    Alignment alignment = Alignment::Left;
    bool wordWrap = false;
    std::string_view toolTip = {};
    // Set where the window names the control for screen readers; where it is empty the
    // tooltip serves, and failing that the toolkit names the control from its caption.
    std::string_view accessibleName = {};
    // A label: the control it names, which its access key reaches where that control
    // takes the focus (the Qt buddy; on Windows the label lies just above it in the
    // z-order, where screen readers look for a box's name).
    const Control* names = nullptr;
    // A label that is a link: a click opens the form's address.
    bool link = false;
    // What a screen reader reads as the control's value: its text, or nothing.
    bool valueIsText = false;
    // A list in report style: its columns, left to right.
    std::span<const Column> columns = {};
};

// What a screen reader calls the control: a link where it is one, else what its kind is.
constexpr AccessibleRole RoleOf(const Control& control) {
    if (control.link) {
        return AccessibleRole::Link;
    }
    switch (control.kind) {
        case ControlKind::Frame:
            return AccessibleRole::Grouping;
        case ControlKind::Label:
            return AccessibleRole::StaticText;
        case ControlKind::TextBox:
            return AccessibleRole::EditableText;
        case ControlKind::CommandButton:
            return AccessibleRole::PushButton;
        case ControlKind::ListView:
            return AccessibleRole::List;
        case ControlKind::StatusBar:
            return AccessibleRole::StatusBar;
        case ControlKind::Image:
            return AccessibleRole::Graphic;
        case ControlKind::Line:
            return AccessibleRole::Separator;
    }
    return AccessibleRole::StaticText;
}

constexpr std::string_view AccessibleName(const Control& control) {
    return control.accessibleName.empty() ? control.toolTip : control.accessibleName;
}

// What a menu entry does; each window wires it to its own handler.
enum class MenuCommand { None, Scan, Exit, About, Information };

// An entry with no caption and no command is a separator.
struct MenuEntry {
    std::string_view name;
    std::string_view caption;
    MenuCommand command = MenuCommand::None;
    [[nodiscard]] constexpr bool IsSeparator() const { return command == MenuCommand::None; }
};

struct Menu {
    std::string_view name;
    std::string_view caption;
    std::span<const MenuEntry> entries;
};

struct Form {
    std::string_view name;
    std::string_view caption;
    // The client area under the menu bar, status bar included.
    int clientWidth = 0;
    int clientHeight = 0;
    const Font* font = nullptr;
    // In the order they are made: where two overlap, the later one lies above.
    std::span<const Control* const> controls;
    // The controls the Tab key visits, in its order, and the one that has the focus when
    // the form is shown.
    std::span<const Control* const> tabOrder;
    const Control* firstFocus = nullptr;
    // The button Enter presses where the focus is on no button, and the one whose press
    // Esc gives; null where the key presses nothing.
    const Control* defaultButton = nullptr;
    const Control* cancelButton = nullptr;
    // Screen readers hear the form as a dialog rather than as a plain window.
    bool dialog = false;
};

// The keys whose meaning the form gives, whichever control has the focus.
enum class FormKey { Enter, Escape, Space };

// The button or link a key presses in a form while focused has the focus (null for none):
// Enter the focused button or link, else the form's default button; Esc the form's cancel
// button; Space the focused link (a button takes Space by itself in either toolkit, a
// label would not). Null where the key presses nothing and goes to the focused control as
// any other key.
constexpr const Control* ButtonPressedBy(const Form& form, FormKey key, const Control* focused) {
    const bool onButtonOrLink =
        focused != nullptr && (focused->kind == ControlKind::CommandButton || focused->link);
    switch (key) {
        case FormKey::Escape:
            return form.cancelButton;
        case FormKey::Space:
            return focused != nullptr && focused->link ? focused : nullptr;
        case FormKey::Enter:
            break;
    }
    return onButtonOrLink ? focused : form.defaultButton;
}

// Whether the control lies in the frame, directly or in a frame inside it.
constexpr bool Holds(const Control& frame, const Control& control) {
    for (const Control* around = control.container; around != nullptr; around = around->container) {
        if (around == &frame) {
            return true;
        }
    }
    return false;
}

// Whether the Tab key visits the control.
constexpr bool TakesFocus(const Form& form, const Control& control) {
    for (const Control* tab : form.tabOrder) {
        if (tab == &control) {
            return true;
        }
    }
    return false;
}

// Where the access key of a caption leads: a button to itself, pressed; a label to the
// control it names, where that takes the focus; a frame to the first control of the tab
// order that it holds. Null where the caption leads nowhere.
constexpr const Control* AccessKeyTarget(const Form& form, const Control& captioned) {
    switch (captioned.kind) {
        case ControlKind::CommandButton:
            return &captioned;
        case ControlKind::Label:
            return captioned.names != nullptr && TakesFocus(form, *captioned.names)
                       ? captioned.names
                       : nullptr;
        case ControlKind::Frame:
            for (const Control* tab : form.tabOrder) {
                if (Holds(captioned, *tab)) {
                    return tab;
                }
            }
            return nullptr;
        default:
            return nullptr;
    }
}

// The control of a form by its name; null where the form has none of that name.
constexpr const Control* ControlNamed(const Form& form, std::string_view name) {
    for (const Control* control : form.controls) {
        if (control->name == name) {
            return control;
        }
    }
    return nullptr;
}

// ---- What both forms share -------------------------------------------------------------

inline constexpr std::string_view kProgramName = "Tarnovel";

// The font of both forms and of every control that sets none of its own.
inline constexpr Font kFormFont{.face = "Arial", .points = 8.25};

}  // namespace forms
