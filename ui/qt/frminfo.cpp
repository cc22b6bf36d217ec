#include "frminfo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <utility>

#include "Desktop.h"
#include "FormsQt.h"
#include "ReadableLabel.h"
#include "tarnovel/forms/BuildInfo.h"
#include "tarnovel/forms/frminfo.h"

namespace D = forms::frminfo;
using FormsQt::Text;

namespace {

// A label of text reads as its text; the picture is a label too, which reads as an image.
QLabel* MakeLabel(QWidget* parent, const forms::Control& control) {
    auto* label = control.kind == forms::ControlKind::Image
                      ? new QLabel(parent)
                      : new ReadableLabel(Text(control.caption), parent);
    FormsQt::Describe(label, control);
    label->setAlignment(FormsQt::LabelAlignment(control));
    label->setWordWrap(control.wordWrap);
    return label;
}

QFrame* MakeLine(QWidget* parent, const forms::Control& control) {
    auto* rule = new QFrame(parent);
    FormsQt::Describe(rule, control);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    const QLine pixels = FormsQt::PixelLine(control.line);
    rule->setGeometry(pixels.x1(), pixels.y1() - 1, pixels.dx(), 2);
    return rule;
}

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

    Image1 = MakeLabel(this, D::kImage1);

    MakeLabel(this, D::kLabel1);
    MakeLine(this, D::kLine1);

    // The captions end at one edge and name the value beside them; each caption is the
    // buddy label of its value, which carries its access key without taking the focus.
    QLabel* Label2 = MakeLabel(this, D::kLabel2);
    QLabel* Label8 = MakeLabel(this, D::kLabel8);
    QLabel* Label3 = MakeLabel(this, D::kLabel3);
    Label9 = MakeLabel(this, D::kLabel9);
    QLabel* Label4 = MakeLabel(this, D::kLabel4);
    QLabel* Label5 = MakeLabel(this, D::kLabel5);
    QLabel* Label6 = MakeLabel(this, D::kLabel6);
    Label7 = MakeLabel(this, D::kLabel7);
    Label7->installEventFilter(this);
    MakeLine(this, D::kLine2);
    Label2->setBuddy(Label8);
    Label3->setBuddy(Label9);
    Label4->setBuddy(Label5);
    Label6->setBuddy(Label7);

    Command1 = new QPushButton(Text(D::kCommand1.caption), this);
    FormsQt::Describe(Command1, D::kCommand1);
    connect(Command1, &QPushButton::clicked, this, &frminfo::Command1_Click);
    Command1->installEventFilter(this);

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
    findChild<QWidget*>(Text(D::kForm.firstFocus->name))->setFocus(Qt::OtherFocusReason);
}

bool frminfo::eventFilter(QObject* watched, QEvent* event) {
    if (Desktop::PressButtonOfKey(this, D::kForm, watched, event)) {
        return true;
    }
    // A click is a release of the left button over the label that it was pressed on.
    if (watched == Label7 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            Label7->rect().contains(mouse->position().toPoint())) {
            Label7_Click();
            return true;
        }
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
