// The information dialog as the main window opens it, with ShellOpen behind its seam.
#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>
#include <string>

#include "Behaviours.h"
#include "Form1.h"
#include "FormWidgets.h"
#include "FormsQt.h"
#include "WindowTestSupport.h"
#include "tarnovel/forms/frminfo.h"

using tarnovel::testing::TwipsRect;

// Drives the information dialog through a live main window and checks its layout, texts, focus,
// keys, position and reopening. Before each test function or data row, init() builds a fresh
// Form1, replaces its shell-open and scan calls with recorders into opened and scanned, and keeps
// in dialog what Open() returns; cleanup() destroys the form again. Tests reach controls through
// Control(), which searches whatever dialog points to, so a test that closes the dialog must
// assign Open() to it before looking further. The last test builds its own controls from a scratch
// description instead.
class FrminfoTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void layoutMatchesTheForm();
    void everyDescribedControlIsMade();
    void showsNameVersionNoteAndLink();
    void okAndTheLinkAloneTakeTheFocus();
    void accessKeysBelongToTheDialog_data();
    void accessKeysBelongToTheDialog();
    void centredOnTheScreenFrameIncluded();
    void eachClickOnTheAddressOpensIt();
    void aReopenedDialogShowsTheSameContent_data();
    void aReopenedDialogShowsTheSameContent();
    void accessKeysAreDrawnAsWhereTheLabelNamesAControl();

  private:
    // Goes through the menu action, as a user would, and then asks the form for the dialog. It
    // does not update the member, so the caller stores the result.
    frminfo* Open() {
        form->findChild<QAction*>(QStringLiteral("Information"))->trigger();
        return form->InformationDialog();
    }
    // Ends the whole test program when the name is missing: QVERIFY leaves its function with a
    // plain return, which a function that returns a pointer cannot use, and a null result would
    // crash the caller without naming the control.
    template <typename T>
    T* Control(const char* name) {
        T* control = dialog->findChild<T*>(QString::fromLatin1(name));
        if (control == nullptr) {
            qFatal("no control %s", name);
        }
        return control;
    }

    std::unique_ptr<Form1> form;
    // Not owned here. It dangles once a close has destroyed the dialog, until the result of Open()
    // is assigned to it.
    frminfo* dialog = nullptr;
    // One entry for each call to the form's shell-open function, in order, so the size counts the
    // openings.
    std::vector<std::string> opened;
    std::vector<std::string> scanned;
};

void FrminfoTest::init() {
    // Tests close windows and go on afterwards, so closing the last one must not end the
    // application.
    QApplication::setQuitOnLastWindowClosed(false);
    opened.clear();
    scanned.clear();
    form = std::make_unique<Form1>();
    // Both recorders are in place before the window is shown, so that no test starts a browser or
    // a real scan.
    form->SetShellOpen([this](std::string_view target) { opened.emplace_back(target); });
    form->SetScanner(
        [this](std::string_view path, mReport::ReportView&) { scanned.emplace_back(path); });
    form->show();
    dialog = Open();
    QVERIFY(dialog != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
}

// Runs after a failed test too, so no window state reaches the next one. The form goes while the
// vectors its recorders write to still exist.
void FrminfoTest::cleanup() {
    form.reset();
}

void FrminfoTest::layoutMatchesTheForm() {
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Information"));
    QCOMPARE(dialog->size(), QSize(312, 200));
    // Equal limits mean that the user cannot resize the dialog.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(dialog->parentWidget() == nullptr);  // a window of its own, not kept in front
    // Centred on the screen when made, give or take the frame added once shown.
    const QPoint offCentre =
        dialog->frameGeometry().center() - dialog->screen()->availableGeometry().center();
    // The Manhattan length adds the distances on both axes: 2 across and 4 down passes, 3 across
    // and 4 down does not.
    QVERIFY(offCentre.manhattanLength() <= 6);

    struct Place {
        const char* name;
        QRect rect;
    };
    const Place places[] = {
        {"Image1", TwipsRect(240, 120, 480, 480)},     {"Label1", TwipsRect(1080, 160, 3735, 255)},
        {"Label2", TwipsRect(0, 720, 975, 255)},       {"Label8", TwipsRect(1080, 720, 2175, 255)},
        {"Label3", TwipsRect(-120, 1080, 1095, 255)},  {"Label9", TwipsRect(1080, 1080, 2295, 255)},
        {"Label4", TwipsRect(-120, 1440, 1095, 255)},  {"Label5", TwipsRect(1080, 1440, 3495, 495)},
        {"Label6", TwipsRect(0, 2040, 975, 255)},      {"Label7", TwipsRect(1080, 2040, 2055, 255)},
        {"Command1", TwipsRect(3720, 2640, 855, 255)},
    };
    for (const Place& place : places) {
        // geometry() is relative to the parent widget and leaves out the window frame, so the
        // window's position on the screen does not matter here.
        QVERIFY2(Control<QWidget>(place.name)->geometry() == place.rect, place.name);
    }
    // The two rules run from 840 twips to the right edge, under the title and above Ok.
    for (const auto& [name, y] : {std::pair{"Line1", 600}, std::pair{"Line2", 2520}}) {
        const QRect rule = Control<QFrame>(name)->geometry();
        // 840 twips at 15 to the pixel are 56. QRect::right() is the last pixel inside, hence the
        // 1 added to reach the dialog's width of 312.
        QVERIFY2(rule.left() == 56 && rule.right() + 1 == 312, name);
        // The rule may be a few pixels thick but must touch its line: for 600 twips, y / 15 is 40,
        // so it starts at 40 or above and its last row is 39 or below.
        QVERIFY2(rule.top() <= y / 15 && rule.bottom() >= y / 15 - 1, name);
    }
    // The captions on the left all end at 975 twips, flush right.
    for (const char* name : {"Label2", "Label3", "Label4", "Label6"}) {
        auto* label = Control<QLabel>(name);
        // 975 / 15 is 65. Label3 and Label4 start left of the dialog, at -120, and with a width of
        // 1095 end at the same 975.
        QVERIFY2(label->geometry().right() + 1 == 65, name);
        QVERIFY2(label->alignment().testFlag(Qt::AlignRight), name);
    }
    QVERIFY(Control<QLabel>("Label5")->wordWrap());

    // Every control but the two rules has a name for screen readers.
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        if (child->objectName().startsWith(QLatin1String("Line"))) {
            continue;
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(child);
        QVERIFY2(accessible != nullptr && !accessible->text(QAccessible::Name).isEmpty(),
                 qPrintable(child->objectName()));
    }
}

void FrminfoTest::everyDescribedControlIsMade() {
    tarnovel::testing::ExpectEveryControlDescribed(dialog, forms::frminfo::kForm);
}

void FrminfoTest::showsNameVersionNoteAndLink() {
    // text() gives the caption as it was set, with the "&" of the access key still in it, which is
    // why the expected captions below hold one.
    const auto text = [this](const char* name) { return Control<QLabel>(name)->text(); };
    QCOMPARE(text("Label1"), QStringLiteral("Tarnovel"));
    const QFont title = Control<QLabel>("Label1")->font();
    QVERIFY(title.bold());
    // pointSizeF() is -1 for a font sized in pixels, so this also requires a size given in points.
    QCOMPARE(title.pointSizeF(), 12.0);
    QCOMPARE(text("Label2"), QStringLiteral("&File Name:"));
    QCOMPARE(text("Label8"), QStringLiteral("Tarnovel"));
    QCOMPARE(text("Label3"), QStringLiteral("&Version:"));
    QCOMPARE(text("Label9"), QStringLiteral(TARNOVEL_TEST_VERSION));
    QCOMPARE(text("Label9").count(QLatin1Char('.')), 2);
    QCOMPARE(text("Label4"), QStringLiteral("About:"));
    QVERIFY(text("Label5").contains(QStringLiteral("Dovrask")));
    QVERIFY(text("Label5").contains(QStringLiteral("public release")));
    QCOMPARE(text("Label6"), QStringLiteral("&Web Site:"));
    QCOMPARE(text("Label7"), QStringLiteral(TARNOVEL_TEST_WEBSITE));
    auto* link = Control<QLabel>("Label7");
    QVERIFY(link->font().underline());
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(dialog->font().family(), QStringLiteral("Arial"));
    // pointSize() would round the fraction away, so the size is read as a real number.
    QCOMPARE(dialog->font().pointSizeF(), 8.25);

    // The main window's icon, in the title bar and at its own size in the picture.
    const QImage icon = form->windowIcon().pixmap(32).toImage();
    QCOMPARE(dialog->windowIcon().pixmap(32).toImage(), icon);
    const QPixmap picture = Control<QLabel>("Image1")->pixmap();
    // The size is divided by the pixmap's device pixel ratio, so 64 by 64 pixels at a ratio of 2
    // also count as 32 by 32.
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(32, 32));
    // Images of different formats compare unequal even when they look the same, so the picture is
    // first brought to the icon's format.
    QCOMPARE(picture.toImage().convertToFormat(icon.format()), icon);
}

// Ok has the focus; Tab reaches Ok and the link only, and a click on the link leaves the
// focus where it was.
void FrminfoTest::okAndTheLinkAloneTakeTheFocus() {
    // focusWidget() is null while no window of the application is active, so the focus can only be
    // read after this wait.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(QApplication::focusWidget(), Control<QWidget>("Command1"));
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        const QByteArray name = child->objectName().toUtf8();
        // The view borrows the bytes of name, which lives to the end of the loop body. A widget
        // that the description does not know gives null and is expected to take no focus.
        const forms::Control* control = forms::ControlNamed(
            forms::frminfo::kForm,
            std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
        // TabFocus keeps the link reachable by keyboard while a click leaves the focus alone;
        // StrongFocus accepts both Tab and click.
        const Qt::FocusPolicy expected =
            control == nullptr || !forms::TakesFocus(forms::frminfo::kForm, *control) ? Qt::NoFocus
            : control->link                                                           ? Qt::TabFocus
                            : Qt::StrongFocus;
        QVERIFY2(child->focusPolicy() == expected, name.constData());
    }
}

void FrminfoTest::accessKeysBelongToTheDialog_data() {
    // The column's type must be the very type that QFETCH names, so keys are stored as int and
    // cast back when they are pressed.
    QTest::addColumn<int>("key");
    QTest::newRow("Alt+F, the main window's File menu and the dialog's File Name")
        << int(Qt::Key_F);
    QTest::newRow("Alt+V, Version") << int(Qt::Key_V);
    QTest::newRow("Alt+H, the main window's Help menu") << int(Qt::Key_H);
    QTest::newRow("Alt+R, the main window's Results") << int(Qt::Key_R);
}

// The captions' keys that point at labels which take no focus do nothing (Alt+W, which
// leads to the link, is a row of the keyboard's table); the main
// window's keys stay with the main window, and a letter after them starts nothing there.
void FrminfoTest::accessKeysBelongToTheDialog() {
    QFETCH(int, key);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto* ok = Control<QPushButton>("Command1");
    // The path gives a stray scan something to work on, and a letter typed into the main window by
    // mistake would change it; both are checked below.
    form->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("/tmp/a.exe"));
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), Qt::AltModifier);
    // Had the Alt key opened or armed a menu, a plain letter could now choose one of its entries.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    // The checks below expect that nothing happened, so events still queued get time to take
    // effect first.
    QTest::qWait(50);
    for (const QMenu* menu : form->menuBar()->findChildren<QMenu*>()) {
        QVERIFY2(!menu->isVisible(), qPrintable(menu->title()));
    }
    // A menu bar can have a highlighted entry without an open menu, which the loop above would not
    // notice.
    QVERIFY(form->menuBar()->activeAction() == nullptr);
    QVERIFY(scanned.empty());
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ok));
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(),
             QStringLiteral("/tmp/a.exe"));
}

// Centred on the screen with its frame, as often as it is made anew (under a window manager
// in frminfo_test_framed).
void FrminfoTest::centredOnTheScreenFrameIncluded() {
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The first pass measures the dialog that init() opened, the second the one made after that
    // was destroyed.
    for (int made = 0; made < 2; ++made) {
        // Retried, since the window manager may add the frame or move the window after it is
        // exposed. One pixel is left for the rounding of centres to whole pixels.
        QTRY_VERIFY2((dialog->frameGeometry().center() - screenCentre).manhattanLength() <= 1,
                     qPrintable(QString::number(
                         (dialog->frameGeometry().center() - screenCentre).manhattanLength())));
        // Without a frame both heights are equal, and the centring check would prove nothing about
        // the frame being included.
        QVERIFY2(dialog->frameGeometry().height() > dialog->height(), "no frame to count");
        // Becomes null by itself when the dialog is destroyed, which may come later than the
        // return of close(), so it is polled.
        QPointer<frminfo> closing = dialog;
        dialog->close();
        QTRY_VERIFY(closing == nullptr);
        dialog = Open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }
}

void FrminfoTest::eachClickOnTheAddressOpensIt() {
    auto* link = Control<QLabel>("Label7");
    QTest::mouseClick(link, Qt::LeftButton);
    QTest::mouseClick(link, Qt::LeftButton);
    // A click on another label opens nothing.
    QTest::mouseClick(Control<QLabel>("Label8"), Qt::LeftButton);
    // Two copies of the address: one opening for each click on the link, and none for the click on
    // Label8.
    QCOMPARE(opened, (std::vector<std::string>(2, TARNOVEL_TEST_WEBSITE)));
    QVERIFY(dialog->isVisible());
}

void FrminfoTest::aReopenedDialogShowsTheSameContent_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Ok hides") << false;
    QTest::newRow("close box destroys") << true;
}

// The two ways to leave the dialog differ in what the form keeps: after Ok the same object is
// hidden and shown again, after the close box it is gone and Open() makes another.
void FrminfoTest::aReopenedDialogShowsTheSameContent() {
    QFETCH(bool, closeBox);
    // Reads dialog when called, not when defined, so the second call lists the labels of the
    // reopened dialog.
    const auto content = [this] {
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            texts.append(label->objectName() + "=" + label->text());
        }
        return texts;
    };
    const QStringList before = content();
    QPointer<frminfo> first = dialog;
    if (closeBox) {
        dialog->close();
        QTRY_VERIFY(first == nullptr);
        QVERIFY(form->InformationDialog() == nullptr);
    } else {
        QTest::mouseClick(Control<QPushButton>("Command1"), Qt::LeftButton);
        QVERIFY(first != nullptr && first->isHidden());
        QCOMPARE(form->InformationDialog(), first.data());
    }
    dialog = Open();
    // After the close box first is null and cannot equal the new dialog; after Ok it still points
    // to the one reused. A raw pointer would not do, as a new dialog could be given the old
    // address.
    QCOMPARE(dialog == first.data(), !closeBox);
    QVERIFY(dialog->isVisible());
    QCOMPARE(content(), before);
    QTest::mouseClick(Control<QLabel>("Label7"), Qt::LeftButton);
    // A reused dialog whose link had been connected a second time on reopening would record two
    // openings for this one click.
    QCOMPARE(opened.size(), std::size_t{1});
}

// A scratch form: a label that names no control and one that names a box, with the same
// caption, in the same font and box. Qt marks the access key only of a label that has a
// buddy, and draws the other's "&" as text.
void FrminfoTest::accessKeysAreDrawnAsWhereTheLabelNamesAControl() {
    for (const std::string_view caption : tarnovel::behaviours::kAccessKeyCaptions) {
        // A string_view need not end in a null character, so the failure message gets a copy that
        // does.
        const QByteArray shown(caption.data(), static_cast<qsizetype>(caption.size()));
        const forms::Control box{
            .name = "Box", .kind = forms::ControlKind::TextBox, .box = {0, 600, 1500, 255}};
        const forms::Control alone{.name = "Alone",
                                   .kind = forms::ControlKind::Label,
                                   .caption = caption,
                                   .box = {0, 0, 1500, 255}};
        // Differs from the first label in its place and in names, which points at box; any
        // difference between the pictures therefore comes from how the access key is drawn.
        const forms::Control naming{.name = "Naming",
                                    .kind = forms::ControlKind::Label,
                                    .caption = caption,
                                    .box = {0, 300, 1500, 255},
                                    .names = &box};
        // The description holds pointers only, so the controls and both arrays are locals that
        // outlive the widgets built from them in this pass.
        const forms::Control* const controls[] = {&alone, &naming, &box};
        const forms::Control* const tabOrder[] = {&box};
        const forms::Form form{.name = "Scratch",
                               .caption = "Scratch",
                               .clientWidth = 1500,
                               .clientHeight = 900,
                               .font = &forms::kFormFont,
                               .controls = controls,
                               .tabOrder = tabOrder};
        QWidget client;
        // Set on the parent so that the labels, as its children, can inherit it.
        client.setFont(FormsQt::Font(forms::kFormFont));
        FormsQt::BuildControls(&client, form, nullptr);
        // grab() renders a widget that was never shown, so the scratch window needs no place on
        // the screen.
        const QImage drawnAlone =
            client.findChild<QLabel*>(QStringLiteral("Alone"))->grab().toImage();
        const QImage drawnNaming =
            client.findChild<QLabel*>(QStringLiteral("Naming"))->grab().toImage();
        // Compared pixel by pixel, which works because both labels have the same box of 1500 by
        // 255 twips, 100 by 17 pixels.
        QVERIFY2(drawnAlone == drawnNaming, shown.constData());
    }
}

// Supplies main(), which creates the application and runs the private slots. The .moc include
// below it is needed because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(FrminfoTest)
#include "frminfo_test.moc"
