#include "frminfo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <utility>

#include "Desktop.h"
#include "FormWidgets.h"
#include "FormsQt.h"
#include "ReadableLabel.h"
#include "tarnovel/forms/BuildInfo.h"
#include "tarnovel/forms/frminfo.h"

namespace D = forms::frminfo;
using FormsQt::Text;

namespace {

// A top-level widget reads as a plain panel; screen readers are told where the form is a
// dialog, named by its title.
QAccessibleInterface* DialogAccessible(const QString& className, QObject* object) {
    if (D::kForm.dialog && className == QLatin1String(frminfo::staticMetaObject.className()) &&
        object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    }
    return nullptr;
}

}  // namespace

frminfo::frminfo(const QIcon& windowIcon, ShellOpenFunction shellOpen)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      shellOpen_(std::move(shellOpen)) {
    static const bool readsAsADialog = (QAccessible::installFactory(DialogAccessible), true);
    static_cast<void>(readsAsADialog);
    setObjectName(Text(D::kForm.name));
    setAttribute(Qt::WA_DeleteOnClose);  // the close box destroys it; Ok only hides it
    setWindowTitle(Text(D::kForm.caption));
    setFixedSize(FormsQt::Pixels(D::kForm.clientWidth), FormsQt::Pixels(D::kForm.clientHeight));
    setFont(FormsQt::Font(*D::kForm.font));

    FormsQt::BuildControls(this, D::kForm, nullptr);
    Image1 = findChild<QLabel*>(Text(D::kImage1.name));
    Label9 = findChild<QLabel*>(Text(D::kLabel9.name));
    Command1 = findChild<QPushButton*>(Text(D::kCommand1.name));
    connect(Command1, &QPushButton::clicked, this, &frminfo::Command1_Click);
    for (const forms::Control* control : D::kForm.controls) {
        if (control->link) {
            connect(findChild<LinkLabel*>(Text(control->name)), &LinkLabel::activated, this,
                    &frminfo::Label7_Click);
        }
        if (forms::TakesFocus(D::kForm, *control)) {
            findChild<QWidget*>(Text(control->name))->installEventFilter(this);
        }
    }

    Form_Load(windowIcon);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place = rect();
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
    Desktop::CentreAgainOnceFramed(this);
}

void frminfo::Form_Load(const QIcon& windowIcon) {
    setWindowIcon(windowIcon);
    Image1->setPixmap(windowIcon.pixmap(Image1->size()));
    Label9->setText(Text(D::VersionText()));
}

void frminfo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Desktop::GiveFocus(findChild<QWidget*>(Text(D::kForm.firstFocus->name)));
}

bool frminfo::eventFilter(QObject* watched, QEvent* event) {
    if (Desktop::PressButtonOfKey(this, D::kForm, watched, event)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Ok keeps the dialog for the next showing; only the close box destroys it.
void frminfo::Command1_Click() {
    hide();
}

// The address comes from the program's constant, never read back from the label.
void frminfo::Label7_Click() {
    if (shellOpen_) {
        shellOpen_(BuildInfo::kWebSite);
    }
}
