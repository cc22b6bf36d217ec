// How the two windows behave where a desktop's own windows behave otherwise than Qt's
// widgets do by themselves.
#pragma once

class QEvent;
class QObject;
class QWidget;

namespace Desktop {

// Enter and keypad Enter press the push button that has the focus, as Space does; Qt's
// push buttons take them only as the default button of a dialog. True when event was such
// a key on such a button, which has then been pressed.
bool PressFocusedButtonOnEnter(QObject* watched, QEvent* event);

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
