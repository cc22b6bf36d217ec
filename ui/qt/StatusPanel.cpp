#include "StatusPanel.h"

#include <QAccessible>
#include <QFontMetrics>
#include <string_view>

#include "FormsQt.h"
#include "tarnovel/forms/ReportText.h"

StatusPanel::StatusPanel(QWidget* bar) : ReadableLabel(QString(), bar) {
    // Without this, QLabel would guess the format and could draw a line with tags as markup.
    setTextFormat(Qt::PlainText);
    // A long line must not ask the bar for more room than the window gives it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusPanel::SetLine(const QString& line) {
    line_ = line;
    if (!heard_) {
        setAccessibleName(line);
        parentWidget()->setAccessibleName(line);
    }
    Fit();
}

void StatusPanel::HoldAnnouncements() {
    if (!heard_) {
        heard_ = accessibleName();
    }
}

void StatusPanel::AnnounceLine() {
    if (!heard_) {
        return;
    }
    const QString before = *heard_;
    heard_.reset();
    setAccessibleName(line_);
    parentWidget()->setAccessibleName(line_);
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, before, line_);
        QAccessible::updateAccessibility(&event);
    }
}

void StatusPanel::resizeEvent(QResizeEvent* event) {
    ReadableLabel::resizeEvent(event);
    Fit();
}

void StatusPanel::Fit() {
    const QFontMetrics metrics(font());
    // The width left for text, inside the frame and the margin on both sides.
    const int room = contentsRect().width() - 2 * margin();
    const QByteArray utf8 = line_.toUtf8();
    const forms::FittedLine fitted =
        forms::FitLine(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                       [&metrics, room](std::string_view text) {
                           return metrics.horizontalAdvance(FormsQt::Text(text)) <= room;
                       });
    setText(FormsQt::Text(fitted.shown));
    // An empty tooltip clears the one left by an earlier, longer line.
    parentWidget()->setToolTip(fitted.cut ? FormsQt::PlainToolTip(line_) : QString());
}
