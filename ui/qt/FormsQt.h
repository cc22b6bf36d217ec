// The forms' description (forms/) in Qt's terms: texts, places, fonts and colours, and
// the properties every widget takes from its control.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QLine>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QTextDocument>
#include <QWidget>
#include <string_view>

#include "tarnovel/forms/Description.h"
#include "tarnovel/forms/Twips.h"

namespace FormsQt {

inline QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Qt works in device-independent pixels and scales them itself on high-DPI screens, so
// one pixel here is 15 twips everywhere.
inline int Pixels(int twips) {
    return forms::TwipsToPixels(twips, forms::kDefaultDpi);
}

// A tooltip that looks like markup would be drawn as markup: a name of "<img ...>" would
// show a picture. Such a tooltip is handed over as text escaped for it.
inline QString PlainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text;
}

inline QRect Rect(const forms::Box& box) {
    return {Pixels(box.left), Pixels(box.top), Pixels(box.width), Pixels(box.height)};
}

inline QLine PixelLine(const forms::Line& line) {
    return {Pixels(line.x1), Pixels(line.y1), Pixels(line.x2), Pixels(line.y2)};
}

inline QFont Font(const forms::Font& description) {
    QString family = Text(description.face);
    if (!description.standIn.empty() && !QFontDatabase::hasFamily(family)) {
        family = Text(description.standIn);
    }
    QFont font(family);
    font.setPointSizeF(description.points);
    font.setWeight(static_cast<QFont::Weight>(description.weight));
    if (description.underline) {
        font.setUnderline(true);
    }
    return font;
}

inline Qt::Alignment LabelAlignment(const forms::Control& label) {
    return (label.alignment == forms::Alignment::Right ? Qt::AlignRight : Qt::AlignLeft) |
           Qt::AlignTop;
}

// Gives a widget what the description says of its control apart from its caption: its
// name, its place, its font and colour where it has its own, its tooltip and the name
// screen readers give it. A status bar is placed by the main window, a line by its maker.
inline void Describe(QWidget* widget, const forms::Control& control) {
    widget->setObjectName(Text(control.name));
    if (control.kind != forms::ControlKind::Line && control.kind != forms::ControlKind::StatusBar) {
        widget->setGeometry(Rect(control.box));
    }
    if (control.font != nullptr) {
        widget->setFont(Font(*control.font));
    }
    if (control.foreColour) {
        QPalette palette = widget->palette();
        palette.setColor(
            QPalette::WindowText,
            QColor(control.foreColour->red, control.foreColour->green, control.foreColour->blue));
        widget->setPalette(palette);
    }
    if (!control.toolTip.empty()) {
        widget->setToolTip(Text(control.toolTip));
    }
    if (const std::string_view name = forms::AccessibleName(control); !name.empty()) {
        widget->setAccessibleName(Text(name));
    }
}

}  // namespace FormsQt
