// What the keyboard does in both windows, as one table of cases: where the user stands, the
// key or command given, and what must follow. The Qt tests and the Windows tests each drive
// every row with their own way of sending keys; a row that one window fails is a fault of
// that window.
#pragma once

#include <string_view>

#include "tarnovel/forms/Form1.h"
#include "tarnovel/forms/frminfo.h"
#include "tarnovel/mReport.h"

namespace tarnovel::behaviours {

namespace F = forms::Form1;
namespace I = forms::frminfo;

enum class Window { Main, Information };

// Where the user stands as the row begins. The focus was reached from the keyboard, with
// Tab, as a keyboard user reaches it; the box holds boxText.
struct Start {
    Window window = Window::Main;
    // The control with the focus in the main window.
    const forms::Control* focus = &F::kText1;
    // A scan has filled the list first.
    bool scanned = false;
    // The file dialog was opened with Enter on "..." and cancelled first.
    bool browsedAndCancelled = false;
    std::string_view boxText = "typed.exe";
    // The control with the focus in the information dialog, where the row begins there.
    const forms::Control* dialogFocus = &I::kCommand1;
};

enum class Key { Enter, KeypadEnter, Space, Escape, Tab, F10, Alt, Ctrl };

// A key, pressed and let go; a letter with Alt or Ctrl held (letter 0 with Alt: Alt alone),
// or a menu command given and what it brings up answered at once (OK for a message,
// Cancel for the file dialog).
struct Input {
    enum class Kind { Key, Command } kind = Kind::Key;
    Key key = Key::Enter;
    char letter = 0;  // with Alt or Ctrl: the letter, upper case
    forms::MenuCommand command = forms::MenuCommand::None;
};

constexpr Input Press(Key key) {
    return {.key = key};
}
constexpr Input AltAnd(char letter) {
    return {.key = Key::Alt, .letter = letter};
}
constexpr Input CtrlAnd(char letter) {
    return {.key = Key::Ctrl, .letter = letter};
}
constexpr Input Give(forms::MenuCommand command) {
    return {.kind = Input::Kind::Command, .command = command};
}

// What the input brings up or does; every row also checks that nothing else of these
// happened, that nothing was scanned, that the box still holds boxText, that the
// clipboard holds what it held before and that no row of the list is selected.
enum class Shown {
    Nothing,
    FileDialog,     // the file-open dialog, once, cancelled
    FileChosen,     // the file-open dialog, once, answered with the whole path of a file
                    // in its name box and Enter (in Qt typed, through the completion list
                    // it opens); the box then holds that path
    Message,        // a message box, once
    DialogShown,    // the information dialog shown, in front
    DialogHidden,   // Ok pressed: the information dialog hidden, the main window active
    MenuMode,       // the menu bar in the keyboard's menu mode, "File" lit, no menu open
    FileMenu,       // the File menu open
    HelpMenu,       // the Help menu open
    RowsCopied,     // the clipboard holds kCopiedRows
    BoxCopied,      // the clipboard holds boxText, which Tab selected whole
    RowsSelected,   // every row of the list selected
    AddressOpened,  // the shell asked once to open the web-site address; the dialog stays
};

// The rows a scan writes in both windows' tests, "first" and then "second", as a copy puts
// them on the clipboard: the top row first, each line ended as the system ends lines (here
// "\n", on Windows "\r\n").
inline constexpr std::string_view kCopiedRows = "second\tClean\nfirst\tClean\n";

// What the scan both windows' tests stand in with writes: the list emptied, then those two
// rows.
inline void WriteScanRows(mReport::ReportView& view) {
    view.ClearRows();
    for (const char* key : {"first", "second"}) {
        mReport::ReportRow row;
        row.Key = key;
        row.OptionText = key;
        row.StatusText = "Clean";
        mReport::WriteRow(view, row);
    }
}

// Captions with access keys, as a scratch label shows them: a label that names no control
// draws its caption's access key as one that names a control does (the "&" hidden, the
// letter marked as the toolkit marks access keys, "&&" an ampersand).
inline constexpr std::string_view kAccessKeyCaptions[] = {"&Scratch", "Scr&atch", "&&Scratch",
                                                          "Scratch && &more"};

struct Expect {
    Shown shown = Shown::Nothing;
    // Afterwards (once a menu or menu mode has been left with Esc): the active window, the
    // control with the focus in it, drawn with its focus mark.
    Window window = Window::Main;
    const forms::Control* focus = &F::kText1;
};

struct Behaviour {
    std::string_view name;
    Start start;
    Input input;
    Expect expect;
};

using forms::MenuCommand;

// clang-format off
inline constexpr Behaviour kBehaviours[] = {
    // Enter and Space press the focused button; Enter in the box presses nothing.
    {"Enter on ... opens the file dialog",
     {.focus = &F::kCommand1}, Press(Key::Enter), {Shown::FileDialog, Window::Main, &F::kCommand1}},
    {"keypad Enter on ... opens the file dialog",
     {.focus = &F::kCommand1}, Press(Key::KeypadEnter), {Shown::FileDialog, Window::Main, &F::kCommand1}},
    {"Space on ... opens the file dialog",
     {.focus = &F::kCommand1}, Press(Key::Space), {Shown::FileDialog, Window::Main, &F::kCommand1}},
    {"choosing a file with Enter on ... gives the focus back to ...",
     {.focus = &F::kCommand1}, Press(Key::Enter), {Shown::FileChosen, Window::Main, &F::kCommand1}},
    {"choosing a file with Space on ... gives the focus back to ...",
     {.focus = &F::kCommand1}, Press(Key::Space), {Shown::FileChosen, Window::Main, &F::kCommand1}},
    {"Enter on ... after the file dialog was cancelled opens it again",
     {.focus = &F::kCommand1, .browsedAndCancelled = true}, Press(Key::Enter),
     {Shown::FileDialog, Window::Main, &F::kCommand1}},
    {"Enter in the box presses nothing",
     {.focus = &F::kText1}, Press(Key::Enter), {Shown::Nothing, Window::Main, &F::kText1}},
    {"Esc in the main window does nothing",
     {.focus = &F::kCommand1}, Press(Key::Escape), {Shown::Nothing, Window::Main, &F::kCommand1}},

    // Tab follows the tab order, round to the box again.
    {"Tab from the box to ...",
     {.focus = &F::kText1}, Press(Key::Tab), {Shown::Nothing, Window::Main, &F::kCommand1}},
    {"Tab from ... to the list",
     {.focus = &F::kCommand1, .scanned = true}, Press(Key::Tab), {Shown::Nothing, Window::Main, &F::kListView1}},
    {"Tab from the list to the box",
     {.focus = &F::kListView1, .scanned = true}, Press(Key::Tab), {Shown::Nothing, Window::Main, &F::kText1}},

    // F10 and Alt alone take the menu bar, "File" lit; the access keys of the menus go
    // ahead of the frame and the label that share the F; Alt+R takes the focus to the list;
    // Alt with another letter types nothing.
    {"F10 enters menu mode with File lit",
     {.focus = &F::kText1}, Press(Key::F10), {Shown::MenuMode, Window::Main, &F::kText1}},
    {"Alt alone enters menu mode with File lit",
     {.focus = &F::kCommand1}, Press(Key::Alt), {Shown::MenuMode, Window::Main, &F::kCommand1}},
    {"Alt+F in the box opens the File menu",
     {.focus = &F::kText1}, AltAnd('F'), {Shown::FileMenu, Window::Main, &F::kText1}},
    {"Alt+F on the list opens the File menu",
     {.focus = &F::kListView1, .scanned = true}, AltAnd('F'), {Shown::FileMenu, Window::Main, &F::kListView1}},
    {"Alt+H opens the Help menu",
     {.focus = &F::kCommand1}, AltAnd('H'), {Shown::HelpMenu, Window::Main, &F::kCommand1}},
    {"Alt+R takes the focus to the list",
     {.focus = &F::kText1, .scanned = true}, AltAnd('R'), {Shown::Nothing, Window::Main, &F::kListView1}},
    {"Alt+Q types nothing into the box",
     {.focus = &F::kText1}, AltAnd('Q'), {Shown::Nothing, Window::Main, &F::kText1}},
    {"Alt+S with the menu closed types nothing and scans nothing",
     {.focus = &F::kText1}, AltAnd('S'), {Shown::Nothing, Window::Main, &F::kText1}},

    // Ctrl+A selects every row of the list and Ctrl+C copies them, all of them where none
    // is selected; in the box the two keys are the box's own.
    {"Ctrl+C on the list copies every row",
     {.focus = &F::kListView1, .scanned = true}, CtrlAnd('C'), {Shown::RowsCopied, Window::Main, &F::kListView1}},
    {"Ctrl+A on the list selects every row",
     {.focus = &F::kListView1, .scanned = true}, CtrlAnd('A'), {Shown::RowsSelected, Window::Main, &F::kListView1}},
    {"Ctrl+C in the box copies the box's text, no row",
     {.focus = &F::kText1, .scanned = true}, CtrlAnd('C'), {Shown::BoxCopied, Window::Main, &F::kText1}},
    {"Ctrl+A in the box selects no row",
     {.focus = &F::kText1, .scanned = true}, CtrlAnd('A'), {Shown::Nothing, Window::Main, &F::kText1}},

    // The focus comes back, drawn as such, after a message and after the file dialog.
    {"the focus comes back to ... after About",
     {.focus = &F::kCommand1}, Give(MenuCommand::About), {Shown::Message, Window::Main, &F::kCommand1}},
    {"the focus comes back to the list after About",
     {.focus = &F::kListView1, .scanned = true}, Give(MenuCommand::About), {Shown::Message, Window::Main, &F::kListView1}},
    {"the focus comes back to the box after the empty-path message",
     {.focus = &F::kText1, .boxText = ""}, Give(MenuCommand::Scan), {Shown::Message, Window::Main, &F::kText1}},

    // The information dialog opens with the focus on Ok, drawn as such.
    {"Information opens the dialog with the focus on Ok",
     {.focus = &F::kCommand1}, Give(MenuCommand::Information),
     {Shown::DialogShown, Window::Information, &I::kCommand1}},

    // The information dialog: Enter, Space, Alt+O and Esc press Ok, which hides it and
    // gives the focus back to the main window where it was; the main window's keys and the
    // dialog's labels' keys do nothing there.
    {"Enter in the information dialog presses Ok",
     {.window = Window::Information, .focus = &F::kCommand1}, Press(Key::Enter),
     {Shown::DialogHidden, Window::Main, &F::kCommand1}},
    {"keypad Enter in the information dialog presses Ok",
     {.window = Window::Information, .focus = &F::kCommand1}, Press(Key::KeypadEnter),
     {Shown::DialogHidden, Window::Main, &F::kCommand1}},
    {"Space in the information dialog presses Ok",
     {.window = Window::Information, .focus = &F::kText1}, Press(Key::Space),
     {Shown::DialogHidden, Window::Main, &F::kText1}},
    {"Alt+O in the information dialog presses Ok",
     {.window = Window::Information, .focus = &F::kCommand1}, AltAnd('O'),
     {Shown::DialogHidden, Window::Main, &F::kCommand1}},
    {"Esc in the information dialog does what Ok does",
     {.window = Window::Information, .focus = &F::kListView1, .scanned = true}, Press(Key::Escape),
     {Shown::DialogHidden, Window::Main, &F::kListView1}},
    {"Alt+F in the information dialog does nothing",
     {.window = Window::Information}, AltAnd('F'), {Shown::Nothing, Window::Information, &I::kCommand1}},
    {"Alt+H in the information dialog does nothing",
     {.window = Window::Information}, AltAnd('H'), {Shown::Nothing, Window::Information, &I::kCommand1}},
    {"Alt+R in the information dialog does nothing",
     {.window = Window::Information}, AltAnd('R'), {Shown::Nothing, Window::Information, &I::kCommand1}},
    {"Alt+V, the dialog's label Version, does nothing",
     {.window = Window::Information}, AltAnd('V'), {Shown::Nothing, Window::Information, &I::kCommand1}},
    {"Alt+W, the dialog's label Web Site, takes the focus to the link",
     {.window = Window::Information}, AltAnd('W'), {Shown::Nothing, Window::Information, &I::kLabel7}},

    // The link: Tab goes from Ok to it and back; Enter and Space on it open the address
    // and keep the dialog; Esc there still does what Ok does.
    {"Tab from Ok to the link",
     {.window = Window::Information}, Press(Key::Tab), {Shown::Nothing, Window::Information, &I::kLabel7}},
    {"Tab from the link to Ok",
     {.window = Window::Information, .dialogFocus = &I::kLabel7}, Press(Key::Tab),
     {Shown::Nothing, Window::Information, &I::kCommand1}},
    {"Enter on the link opens the address",
     {.window = Window::Information, .dialogFocus = &I::kLabel7}, Press(Key::Enter),
     {Shown::AddressOpened, Window::Information, &I::kLabel7}},
    {"keypad Enter on the link opens the address",
     {.window = Window::Information, .dialogFocus = &I::kLabel7}, Press(Key::KeypadEnter),
     {Shown::AddressOpened, Window::Information, &I::kLabel7}},
    {"Space on the link opens the address",
     {.window = Window::Information, .dialogFocus = &I::kLabel7}, Press(Key::Space),
     {Shown::AddressOpened, Window::Information, &I::kLabel7}},
    {"Esc on the link does what Ok does",
     {.window = Window::Information, .focus = &F::kCommand1, .dialogFocus = &I::kLabel7},
     Press(Key::Escape), {Shown::DialogHidden, Window::Main, &F::kCommand1}},
};
// clang-format on

}  // namespace tarnovel::behaviours
