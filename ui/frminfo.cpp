/*
 * Builds the program's fixed-size information window: a picture, captions beside their values, a
 * web address that acts as a link, and an Ok button. The constructor makes the widgets first and
 * then runs Form_Load, which fills in the picture and the version and styles the link through
 * pointers set just before. A click on the address passes from the event filter to the opening
 * function given at construction. Ok hides the window, so one object can be shown many times.
 */
#include "frminfo.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <utility>

#include "BuildInfo.h"
#include "Fonts.h"
#include "Layout.h"

namespace L = Layout::frminfo;

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const Layout::Box& box,
                  Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(box.Rect());
    // The caller's alignment sets the horizontal side; adding AlignTop replaces QLabel's default
    // vertical centring, so text starts at the top of its box.
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

QFrame* MakeLine(QWidget* parent, const char* name, const Layout::Line& line) {
    auto* rule = new QFrame(parent);
    rule->setObjectName(QString::fromLatin1(name));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    const QLine pixels = line.Pixels();
    // The two-pixel frame straddles the line's y: for y = 100 it covers rows 99 and 100. The
    // second y is not used, so the line must be horizontal and run from left to right.
    rule->setGeometry(pixels.x1(), pixels.y1() - 1, pixels.dx(), 2);
    return rule;
}

}  // namespace

frminfo::frminfo(const QIcon& windowIcon, ShellOpenFunction shellOpen)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      shellOpen_(std::move(shellOpen)) {
    setObjectName(QStringLiteral("frminfo"));
    setAttribute(Qt::WA_DeleteOnClose);  // the close box destroys it; Ok only hides it
    setWindowTitle(QStringLiteral("Information"));
    setFixedSize(Layout::Pixels(L::kClientWidth), Layout::Pixels(L::kClientHeight));
    setFont(Fonts::Arial(8.25));

    Image1 = MakeLabel(this, "Image1", {}, L::kImage1);
    Image1->setAccessibleName(QStringLiteral("Tarnovel"));

    QLabel* Label1 = MakeLabel(this, "Label1", QStringLiteral("Tarnovel"), L::kLabel1);
    Label1->setFont(Fonts::Arial(12, QFont::Bold));
    MakeLine(this, "Line1", L::kLine1);

    // The captions end at one edge and name the value beside them; each caption is the
    // buddy label of its value, which carries its access key without taking the focus.
    const auto right = Qt::AlignRight;
    QLabel* Label2 = MakeLabel(this, "Label2", QStringLiteral("&File Name:"), L::kLabel2, right);
    QLabel* Label8 = MakeLabel(this, "Label8", QStringLiteral("Tarnovel"), L::kLabel8);
    QLabel* Label3 = MakeLabel(this, "Label3", QStringLiteral("&Version:"), L::kLabel3, right);
    Label9 = MakeLabel(this, "Label9", {}, L::kLabel9);
    QLabel* Label4 = MakeLabel(this, "Label4", QStringLiteral("About:"), L::kLabel4, right);
    QLabel* Label5 = MakeLabel(
        this, "Label5", QStringLiteral("Tarnovel was written by Dovrask for public release."),
        L::kLabel5);
    Label5->setWordWrap(true);
    QLabel* Label6 = MakeLabel(this, "Label6", QStringLiteral("&Web Site:"), L::kLabel6, right);
    Label7 = MakeLabel(this, "Label7", QString::fromUtf8(BuildInfo::kWebSite), L::kLabel7);
    Label7->installEventFilter(this);
    MakeLine(this, "Line2", L::kLine2);
    Label2->setBuddy(Label8);
    Label3->setBuddy(Label9);
    Label4->setBuddy(Label5);
    Label6->setBuddy(Label7);
    Label8->setAccessibleName(QStringLiteral("File Name"));
    Label9->setAccessibleName(QStringLiteral("Version"));
    Label5->setAccessibleName(QStringLiteral("About"));
    Label7->setAccessibleName(QStringLiteral("Web Site"));

    Command1 = new QPushButton(QStringLiteral("&Ok"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(L::kCommand1.Rect());
    Command1->setAccessibleName(QStringLiteral("Ok"));
    connect(Command1, &QPushButton::clicked, this, &frminfo::Command1_Click);

    // Form_Load uses Image1, Label7 and Label9, and takes the picture's size from Image1's
    // geometry, so it must follow their creation.
    Form_Load(windowIcon);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // rect() is the client area without the title bar. In a free area of 1920 by 1040 at the
        // origin, a 400 by 300 window would go to (760, 370). With no primary screen the position
        // is left to the platform.
        QRect place = rect();
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
}

void frminfo::Form_Load(const QIcon& windowIcon) {
    setWindowIcon(windowIcon);
    // The icon may supply a smaller pixmap than the size asked for, but not a larger one.
    Image1->setPixmap(windowIcon.pixmap(Image1->size()));

    QFont underlined = Label7->font();
    underlined.setUnderline(true);
    Label7->setFont(underlined);
    QPalette blue = Label7->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label7->setPalette(blue);

    // Each arg() fills the lowest-numbered marker left, so 2, 0 and 5 give "2.0.5".
    Label9->setText(QStringLiteral("%1.%2.%3")
                        .arg(BuildInfo::kVersionMajor)
                        .arg(BuildInfo::kVersionMinor)
                        .arg(BuildInfo::kVersionRevision));
}

void frminfo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window can come back after Ok has hidden it, so the focus is put on Ok at each showing,
    // not once at construction.
    Command1->setFocus(Qt::OtherFocusReason);
}

bool frminfo::eventFilter(QObject* watched, QEvent* event) {
    // A click is a release of the left button over the label that it was pressed on.
    if (watched == Label7 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The label keeps getting mouse events while the button is held, so a release can lie
        // outside it: x = 210 on a label 200 pixels wide is no click.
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
    // hide() sends no close event, so WA_DeleteOnClose does not act here.
    hide();
}

// The address comes from the program's constant, never read back from the label.
void frminfo::Label7_Click() {
    // Without an opening function the click does nothing, though the filter still consumes the
    // release.
    if (shellOpen_) {
        shellOpen_(BuildInfo::kWebSite);
    }
}
