// What the window tests share: the message boxes a window showed, read through its seam,
// and a geometry in twips.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include "Form1.h"

namespace tarnovel::testing {

// One message box, and whether the main window was hidden while it was up.
struct SeenMessage {
    QString title;
    QString text;
    bool mainWindowHidden = false;
};

// A message-box seam that notes each message and answers it at once.
inline Form1::MessageFunction RecordMessages(QList<SeenMessage>& seen, const QWidget* mainWindow) {
    return [&seen, mainWindow](const QString& title, const QString& text) {
        seen.append({title, text, mainWindow->isHidden()});
    };
}

// The window layout is in twips, 15 to the pixel.
inline QRect TwipsRect(int left, int top, int width, int height) {
    const auto pixels = [](int twips) { return qRound(twips / 15.0); };
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

}  // namespace tarnovel::testing
