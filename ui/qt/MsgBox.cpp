#include "MsgBox.h"

#include <QLabel>

// A window of its own rather than a dialog: the main window is hidden while a message is
// up, and a dialog would be made transient for the program's hidden windows, which keeps it
// off the taskbar and leaves the program with no entry there at all.
MsgBox::MsgBox(const QString& title, const QString& text, const QIcon& windowIcon)
    : QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, nullptr,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                      Qt::MSWindowsFixedSizeDialogHint) {
    setWindowIcon(windowIcon);
}

// QMessageBox wraps a text wider than half the screen (or 500 pixels) as it is shown. A
// message here breaks only where its text does, so its label is given the width of its
// longest line first, and the box grows to hold it.
void MsgBox::showEvent(QShowEvent* event) {
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setWordWrap(false);
        label->setMinimumWidth(label->minimumSizeHint().width());
    }
    QMessageBox::showEvent(event);
}
