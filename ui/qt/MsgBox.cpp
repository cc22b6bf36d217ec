#include "MsgBox.h"

#include <QLabel>

MsgBox::MsgBox(const QString& title, const QString& text, const QIcon& windowIcon)
    : QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok) {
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
