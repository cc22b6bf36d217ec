#include "ReadableLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

// A caption as it is shown: "&&" is an ampersand, a lone "&" marks the access key.
QString WithoutAccessMark(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype at = 0; at < caption.size(); ++at) {
        if (caption[at] == QLatin1Char('&') && at + 1 < caption.size()) {
            ++at;
        }
        shown.append(caption[at]);
    }
    return shown;
}

// The label as static text, or a link, named as it reads (its accessible name where the
// window gives one, else its text), with that reading as its text, and the control it names
// as its relation. A link's first action opens it.
class ReadableLabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit ReadableLabelAccessible(QLabel* label)
        : QAccessibleWidget(label, qobject_cast<LinkLabel*>(label) != nullptr
                                       ? QAccessible::Link
                                       : QAccessible::StaticText) {}

    [[nodiscard]] QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (Link() != nullptr) {
            names.prepend(pressAction());
        }
        return names;
    }
    void doAction(const QString& actionName) override {
        if (Link() != nullptr && actionName == pressAction()) {
            Link()->Press();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) {
            return QAccessibleWidget::text(kind);
        }
        const QString name = widget()->accessibleName();
        return name.isEmpty() ? WithoutAccessMark(Label()->text()) : name;
    }

    [[nodiscard]] QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto related = QAccessibleWidget::relations(match);
        // Each pair says what this label is to the other object: its label (Labelled, which
        // AT-SPI reads as "label for"). Label would say the buddy labels the label.
        if (match.testFlag(QAccessible::Labelled) && Label()->buddy() != nullptr) {
            related.append(
                {QAccessible::queryAccessibleInterface(Label()->buddy()), QAccessible::Labelled});
        }
        return related;
    }

    // ---- The text: the name, read only, with no selection and no caret ----
    [[nodiscard]] QString text(int startOffset, int endOffset) const override {
        return Reading().mid(startOffset, endOffset - startOffset);
    }
    [[nodiscard]] int characterCount() const override { return static_cast<int>(Reading().size()); }
    void selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    [[nodiscard]] QRect characterRect(int /*offset*/) const override { return {}; }
    [[nodiscard]] int offsetAtPoint(const QPoint& /*point*/) const override { return -1; }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    [[nodiscard]] QString attributes(int /*offset*/, int* startOffset,
                                     int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

  private:
    [[nodiscard]] QLabel* Label() const { return static_cast<QLabel*>(widget()); }
    [[nodiscard]] LinkLabel* Link() const { return qobject_cast<LinkLabel*>(widget()); }
    [[nodiscard]] QString Reading() const { return text(QAccessible::Name); }
};

QAccessibleInterface* ReadableLabelFactory(const QString& /*className*/, QObject* object) {
    if (auto* label = qobject_cast<ReadableLabel*>(object)) {
        return new ReadableLabelAccessible(label);
    }
    return nullptr;
}

}  // namespace

ReadableLabel::ReadableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    static const bool installed = (QAccessible::installFactory(ReadableLabelFactory), true);
    static_cast<void>(installed);
}

// As QLabel draws plain text with a buddy.
void ReadableLabel::paintEvent(QPaintEvent* event) {
    if (buddy() != nullptr || textFormat() == Qt::RichText || !text().contains(QLatin1Char('&'))) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QStyleOption option;
    option.initFrom(this);
    int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) |
                Qt::TextShowMnemonic;
    if (wordWrap()) {
        flags |= Qt::TextWordWrap;
    }
    if (style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this) == 0) {
        flags |= Qt::TextHideMnemonic;
    }
    style()->drawItemText(&painter,
                          contentsRect().adjusted(margin(), margin(), -margin(), -margin()), flags,
                          option.palette, isEnabled(), text(), foregroundRole());
}

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : ReadableLabel(text, parent) {
    // Tab reaches it; a click opens it without taking the focus, as a web link does.
    setFocusPolicy(Qt::TabFocus);
}

void LinkLabel::paintEvent(QPaintEvent* event) {
    ReadableLabel::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    // The mark goes round the text, as round a button's caption.
    QStyleOptionFocusRect mark;
    mark.initFrom(this);
    mark.rect = style()
                    ->itemTextRect(fontMetrics(), contentsRect(), static_cast<int>(alignment()),
                                   true, text())
                    .adjusted(-1, 0, 1, 0);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &mark, &painter, this);
}

// A click is a release of the left button over the label it was pressed on.
void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Press();
        return;
    }
    ReadableLabel::mouseReleaseEvent(event);
}
