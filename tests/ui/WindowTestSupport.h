// What the window tests share: answering modal message boxes from a timer, and reading
// a geometry in twips.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace tarnovel::testing {

// What a message box showed, and whether the main window was hidden meanwhile.
struct SeenMessage {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool mainWindowHidden = false;
};

// Presses OK on the next modal message box once it is up, noting what it showed.
// Gives up after about ten seconds, so a box that never comes does not hang the test.
inline void AnswerNextMessageBox(SeenMessage& seen, const QWidget* mainWindow) {
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, &seen, mainWindow] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            if (++*tries > 1000) {
                poll->deleteLater();
            }
            return;
        }
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = static_cast<int>(box->buttons().size());
        seen.mainWindowHidden = mainWindow->isHidden();
        box->button(QMessageBox::Ok)->click();
        poll->deleteLater();
    });
    poll->start(10);
}

// The window layout is in twips, 15 to the pixel.
inline QRect TwipsRect(int left, int top, int width, int height) {
    const auto pixels = [](int twips) { return qRound(twips / 15.0); };
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

}  // namespace tarnovel::testing
