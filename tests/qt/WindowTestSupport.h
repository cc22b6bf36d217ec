// What the window tests share: the message boxes a window showed, read through its seam,
// a geometry in twips, and the walk of a form's description through its window.
#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <iterator>
#include <string_view>

#include "Form1.h"
#include "tarnovel/forms/Description.h"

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

// Walks a form's description and finds each control in the window by its name: inside
// the widget of its frame, in its box, with its caption, font, colour, tab place and the
// name screen readers give it. A control the window does not make, or makes otherwise, is
// named in the failure.
inline void ExpectEveryControlDescribed(const QWidget* window, const forms::Form& form) {
    const auto text = [](std::string_view utf8) {
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    };
    const auto tabOrder = form.tabOrder;
    for (const forms::Control* control : form.controls) {
        const QByteArray name = text(control->name).toUtf8();
        const char* where = name.constData();
        const QWidget* widget = window->findChild<QWidget*>(text(control->name));
        QVERIFY2(widget != nullptr, where);
        if (control->container != nullptr) {
            QVERIFY2(widget->parentWidget()->objectName() == text(control->container->name), where);
        }
        const forms::Box& box = control->box;
        if (control->kind == forms::ControlKind::StatusBar) {
            QVERIFY2(widget->height() == TwipsRect(0, 0, 0, box.height).height(), where);
        } else if (control->kind != forms::ControlKind::Line) {
            QVERIFY2(widget->geometry() == TwipsRect(box.left, box.top, box.width, box.height),
                     where);
        }
        const QString caption = text(control->caption);
        if (const auto* frame = qobject_cast<const QGroupBox*>(widget)) {
            QVERIFY2(frame->title() == caption, where);
        } else if (const auto* label = qobject_cast<const QLabel*>(widget);
                   label != nullptr && !caption.isEmpty()) {
            QVERIFY2(label->text() == caption, where);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            QVERIFY2(button->text() == caption, where);
        }
        const forms::Font* font = form.font;
        for (const forms::Control* holder = control; holder != nullptr;
             holder = holder->container) {
            if (holder->font != nullptr) {
                font = holder->font;
                break;
            }
        }
        const QFont shown = widget->font();
        QVERIFY2(shown.family() == text(font->face) || shown.family() == text(font->standIn),
                 where);
        QVERIFY2(shown.pointSizeF() == font->points, where);
        QVERIFY2(shown.bold() == (font->weight >= forms::kWeightBold), where);
        QVERIFY2(shown.underline() == font->underline, where);
        if (control->foreColour) {
            const forms::Colour& colour = *control->foreColour;
            QVERIFY2(widget->palette().color(QPalette::WindowText) ==
                         QColor(colour.red, colour.green, colour.blue),
                     where);
        }
        // Tab goes on to the next control of the tab order, round to the first; no other
        // control takes the focus from Tab.
        const auto place = std::find(tabOrder.begin(), tabOrder.end(), control);
        QVERIFY2((place != tabOrder.end()) == ((widget->focusPolicy() & Qt::TabFocus) != 0), where);
        if (place != tabOrder.end() && tabOrder.size() > 1) {
            const forms::Control* next =
                std::next(place) == tabOrder.end() ? tabOrder.front() : *std::next(place);
            const QWidget* reached = widget->nextInFocusChain();
            while ((reached->focusPolicy() & Qt::TabFocus) == 0 || !reached->isEnabled()) {
                reached = reached->nextInFocusChain();
            }
            QVERIFY2(reached->objectName() == text(next->name), where);
        }
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
        QVERIFY2(accessible != nullptr, where);
        const std::string_view described = forms::AccessibleName(*control);
        if (!described.empty()) {
            QVERIFY2(accessible->text(QAccessible::Name) == text(described), where);
        }
    }
}

}  // namespace tarnovel::testing
