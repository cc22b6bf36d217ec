#include "FormWidgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <limits>

#include "FormsQt.h"
#include "ReadableLabel.h"
#include "ReportList.h"

namespace {

QAccessibleInterface* RuleFactory(const QString& /*className*/, QObject* object) {
    if (auto* rule = qobject_cast<Rule*>(object)) {
        return new QAccessibleWidget(rule, QAccessible::Separator);
    }
    return nullptr;
}

}  // namespace

Rule::Rule(QWidget* parent) : QFrame(parent) {
    static const bool installed = (QAccessible::installFactory(RuleFactory), true);
    static_cast<void>(installed);
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
}

namespace FormsQt {

namespace {

QWidget* Make(QWidget* parent, const forms::Control& control, QStatusBar* statusBar) {
    switch (control.kind) {
        case forms::ControlKind::Frame: {
            auto* frame = new QGroupBox(Text(control.caption), parent);
            // A frame that the form names for no screen reader is named after its caption.
            if (forms::AccessibleName(control).empty()) {
                frame->setAccessibleName(frame->title().remove(QLatin1Char('&')));
            }
            return frame;
        }
        case forms::ControlKind::Label:
        case forms::ControlKind::Image: {
            // A label of text reads as its text, a link as a link; the picture is a label
            // too, which reads as an image.
            QLabel* label = control.kind == forms::ControlKind::Image ? new QLabel(parent)
                            : control.link ? new LinkLabel(Text(control.caption), parent)
                                           : new ReadableLabel(Text(control.caption), parent);
            label->setAlignment(LabelAlignment(control));
            label->setWordWrap(control.wordWrap);
            return label;
        }
        case forms::ControlKind::TextBox: {
            auto* box = new QLineEdit(parent);
            box->setMaxLength(std::numeric_limits<int>::max());
            return box;
        }
        case forms::ControlKind::CommandButton: {
            // Enter presses a button by the form's relations, not as Qt's default button.
            auto* button = new QPushButton(Text(control.caption), parent);
            button->setAutoDefault(false);
            return button;
        }
        case forms::ControlKind::ListView: {
            auto* list = new ReportList(parent);
            QStringList headers;
            for (const forms::Column& column : control.columns) {
                headers.append(Text(column.caption));
            }
            list->setColumnCount(static_cast<int>(headers.size()));
            list->setHeaderLabels(headers);
            for (int column = 0; column < static_cast<int>(control.columns.size()); ++column) {
                list->setColumnWidth(column, Pixels(control.columns[column].width));
            }
            // Report style: rows of cells, never sorted, edited or expanded, chosen whole, one or
            // many.
            list->setRootIsDecorated(false);
            list->setItemsExpandable(false);
            list->setSortingEnabled(false);
            list->setUniformRowHeights(true);
            list->setSelectionBehavior(QAbstractItemView::SelectRows);
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
            list->setEditTriggers(QAbstractItemView::NoEditTriggers);
            list->header()->setStretchLastSection(false);
            list->header()->setSectionsMovable(false);
            list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            return list;
        }
        case forms::ControlKind::StatusBar:
            statusBar->setSizeGripEnabled(false);
            statusBar->setFixedHeight(Rect(control.box).height());
            return statusBar;
        case forms::ControlKind::Line:
            return new Rule(parent);
    }
    return nullptr;
}

// Searches the whole window, since the status bar may lie outside client. Gives null when no
// widget has that name yet.
QWidget* Find(const QWidget* client, const forms::Control& control) {
    return client->window()->findChild<QWidget*>(Text(control.name));
}

}  // namespace

void BuildControls(QWidget* client, const forms::Form& form, QStatusBar* statusBar) {
    for (const forms::Control* control : form.controls) {
        // A container must come before its contents in form.controls, because only widgets already
        // made and named are found. With a null parent the widget would become a separate window.
        QWidget* parent =
            control->container != nullptr ? Find(client, *control->container) : client;
        QWidget* widget = Make(parent, *control, statusBar);
        Describe(widget, *control);
        if (control->kind == forms::ControlKind::Line) {
            const QLine pixels = PixelLine(control->line);
            // The two-pixel rule straddles the line's y. At 15 twips a pixel, a line from (120,
            // 600) to (1320, 600) gives x 8, y 39, width 80.
            widget->setGeometry(pixels.x1(), pixels.y1() - 1, pixels.dx(), 2);
        }
    }
    for (const forms::Control* control : form.controls) {
        if (control->names != nullptr) {
            // The cast is unchecked: only a Label or Image control may have names set.
            static_cast<QLabel*>(Find(client, *control))->setBuddy(Find(client, *control->names));
        }
    }
    // Pairs are chained front to back: A, B, C links A to B, then B to C. Fewer than two entries
    // link nothing.
    for (std::size_t next = 1; next < form.tabOrder.size(); ++next) {
        QWidget::setTabOrder(Find(client, *form.tabOrder[next - 1]),
                             Find(client, *form.tabOrder[next]));
    }
}

}  // namespace FormsQt
