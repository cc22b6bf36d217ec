/*
 * Adds to Qt's widgets the handling of keys, focus, activation, placement and settings that the
 * windows need. A key press is matched to a control in the form's description, and the widget
 * whose object name is that control's name is then pressed. Centring is the only part that
 * outlasts its call: a filter object stays on the window until a frame appears or its time is up.
 */
#include "Desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSettings>
#include <QTimerEvent>
#include <QWidget>

#include "ReadableLabel.h"

namespace Desktop {

bool PressButtonOfKey(const QWidget* window, const forms::Form& form, QObject* watched,
                      QEvent* event) {
    // A key press that a widget ignores goes on to its parents, so a filter can see it several
    // times; only its arrival at the focused widget counts. The comparison also makes the cast
    // below valid, and rules out the case of no focused widget.
    if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget()) {
        return false;
    }
    const auto* focused = static_cast<const QWidget*>(watched);
    if (focused->window() != window) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Keypad Enter carries KeypadModifier and must pass, while Ctrl+Enter or Shift+Enter is left
    // alone.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    forms::FormKey formKey{};
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        formKey = forms::FormKey::Enter;
    } else if (key->key() == Qt::Key_Escape) {
        formKey = forms::FormKey::Escape;
    } else if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
        formKey = forms::FormKey::Space;
    } else {
        return false;
    }
    // Kept in a variable because the string_view below points into its bytes.
    const QByteArray name = focused->objectName().toUtf8();
    const forms::Control* pressed = forms::ButtonPressedBy(
        form, formKey,
        forms::ControlNamed(
            form, std::string_view(name.constData(), static_cast<std::size_t>(name.size()))));
    if (pressed == nullptr) {
        return false;
    }
    auto* control = window->findChild<QWidget*>(
        QString::fromUtf8(pressed->name.data(), static_cast<qsizetype>(pressed->name.size())));
    // A disabled button does not use up the key: false lets the event go on to the focused widget.
    if (control == nullptr || !control->isEnabled()) {
        return false;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->click();
        return true;
    }
    if (auto* link = qobject_cast<LinkLabel*>(control)) {
        link->Press();
        return true;
    }
    return false;
}

void TakeActivationGivenMeanwhile(QWidget* window) {
    // The handle is null until the native window exists. Without this check, a null focus window
    // would compare equal to it.
    if (window->windowHandle() != nullptr &&
        QGuiApplication::focusWindow() == window->windowHandle() &&
        QApplication::activeWindow() != window && QApplication::activePopupWidget() == nullptr) {
        // The window layer's own activation, which the widgets passed over. A request to the
        // window manager changes nothing: it has given the window the focus already, and
        // tells nothing new.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(window);
        QT_WARNING_POP
    }
}

void GiveFocus(QWidget* control) {
    // Set on the window, where styles look for it, and before the focus moves; OtherFocusReason
    // does not set it by itself.
    control->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    control->setFocus(Qt::OtherFocusReason);
}

namespace {

// How long after the first showing a frame may still come.
constexpr int kFrameWaitMs = 2000;

// Both the frame and the place of the window count: move() takes the frame's corner, and the
// available area leaves out panels. In an area of 1920 by 1040 at (0, 0), a frame of 400 by 300
// goes to (760, 370).
void CentreOnPrimaryScreen(QWidget* window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place = window->frameGeometry();
        place.moveCenter(screen->availableGeometry().center());
        window->move(place.topLeft());
    }
}

// Watches the window until its frame is known, centres it then and goes.
class CentringOnceFramed : public QObject {
  public:
    explicit CentringOnceFramed(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (done_ || watched != window_) {
            return false;
        }
        switch (event->type()) {
            case QEvent::Show:
                // Only the first showing starts the timer; hiding and showing the window again
                // does not extend the wait.
                if (!waiting_) {
                    waiting_ = true;
                    startTimer(kFrameWaitMs);
                }
                [[fallthrough]];
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::UpdateRequest:
                // The two rectangles are equal as long as no frame is known. With a title bar of
                // 30 pixels the frame's top is 30 above the client area's, and they differ.
                if (window_->isVisible() && window_->frameGeometry() != window_->geometry()) {
                    // Comes before the move, which sends a Move event that would otherwise enter
                    // this filter again.
                    Finish();
                    CentreOnPrimaryScreen(window_);
                }
                break;
            default:
                break;
        }
        return false;
    }

    // No frame came in time, so the watch ends without moving the window.
    void timerEvent(QTimerEvent* /*event*/) override { Finish(); }

  private:
    void Finish() {
        done_ = true;
        window_->removeEventFilter(this);
        // Deletion waits for the event loop, since this runs inside the object's own event
        // handlers.
        deleteLater();
    }

    QWidget* window_;
    bool waiting_ = false;
    bool done_ = false;
};

}  // namespace

void CentreAgainOnceFramed(QWidget* window) {
    // The window owns the object as its parent and deletes it if it is still waiting when the
    // window goes.
    new CentringOnceFramed(window);
}

void KeepNoFileDialogSettings() {
#ifndef Q_OS_WIN
    // A path below a file that is not a folder: nothing is read from there, and writing
    // fails quietly.
    const QString nowhere = QStringLiteral("/dev/null/settings");
    // Each format has a path of its own, so both are set. QSettings objects that already exist
    // keep their old path, so this has to run before a file dialog is made.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
#endif
}

}  // namespace Desktop
