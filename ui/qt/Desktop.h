// How the two windows behave where a desktop's own windows behave otherwise than Qt's
// widgets do by themselves.
#pragma once

#include "tarnovel/forms/Description.h"

class QEvent;
class QObject;
class QWidget;

namespace Desktop {

// Enter, Esc and Space as the form's relations give them (forms::ButtonPressedBy): Enter
// and keypad Enter press the focused button or link, else the form's default button; Esc
// its cancel button; Space the focused link (a button takes Space by itself). Qt's push
// buttons take Enter only as the default button of a dialog. True when event was such a
// key, reaching the focused control of window, and the button or link has been pressed.
bool PressButtonOfKey(const QWidget* window, const forms::Form& form, QObject* watched,
                      QEvent* event);

// The focus given to a control of a window as it is shown, or back after the window was
// hidden or behind a modal one, drawn as the keyboard's focus: Qt draws the mark only once
// the keyboard has moved the focus in that window.
void GiveFocus(QWidget* control);

// Qt's widgets take no activation that comes while a popup of theirs is open, taking it for
// a late one, and Qt's window layer, which took it, does not tell it again once the popup
// is gone. A file dialog closed while its completion list is still up (as it is where a
// screen reader's bus holds back the Enter that closes it) so leaves the window the desktop
// has focused without the active window's part: Tab and typing go nowhere. Gives window
// that part where the desktop has focused it and no popup is open.
void TakeActivationGivenMeanwhile(QWidget* window);

// The window manager frames a window only once it is shown, so a window centred before
// that sits lower by half its title bar. Centres window on the primary screen again, frame
// included, as soon as its frame is known; once only, and not at all where the platform
// tells no frame within a moment of the first showing.
void CentreAgainOnceFramed(QWidget* window);

// Qt's own file dialog writes the folder last visited, its history and its layout to the
// user's QtProject.conf as it closes, and reads them back as it opens. Points those
// settings at a place that cannot exist, so that the program keeps nothing between runs.
void KeepNoFileDialogSettings();

}  // namespace Desktop
