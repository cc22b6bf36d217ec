// The keyboard's table of behaviours (tests/forms/Behaviours.h), driven through Qt Test's
// key events in the real windows. The file dialog and the message box really come up, as
// modal windows of their own that take the focus, and are answered from a timer. On an
// AT-SPI bus (tests/qt/with-accessibility-bus) a client listens to the focus all along, as
// a screen reader does, and the rows that choose a file are run.
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "Behaviours.h"
#include "Form1.h"
#include "MsgBox.h"
#include "tarnovel/forms/BuildInfo.h"

namespace B = tarnovel::behaviours;

namespace {

// How long a modal window stays up before it is answered.
constexpr int kAnswerAfterMs = 50;

// The main Enter and the keypad's are two keys to Qt, Key_Return and Key_Enter; Send adds the
// keypad modifier to the second.
Qt::Key QtKey(B::Key key) {
    switch (key) {
        case B::Key::Enter:
            return Qt::Key_Return;
        case B::Key::KeypadEnter:
            return Qt::Key_Enter;
        case B::Key::Space:
            return Qt::Key_Space;
        case B::Key::Escape:
            return Qt::Key_Escape;
        case B::Key::Tab:
            return Qt::Key_Tab;
        case B::Key::F10:
            return Qt::Key_F10;
        case B::Key::Alt:
            return Qt::Key_Alt;
        case B::Key::Ctrl:
            return Qt::Key_Control;
    }
    return Qt::Key_unknown;
}

}  // namespace

// Qt Test runs init and cleanup around each data row, so a row gets a window of its own and cannot
// see what an earlier one left in it. The seams set in init write to the members here, and
// everyRowOfTheTable compares those with what the row expects.
class BehaviourTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void everyRowOfTheTable_data();
    void everyRowOfTheTable();

  private:
    // The Information dialog exists only once it has been opened, so for that window the result
    // may be null, and Widget may be asked for its controls only after that. The cast gives both
    // branches one pointer type.
    [[nodiscard]] QWidget* Window(B::Window window) const {
        return window == B::Window::Main ? static_cast<QWidget*>(form.get())
                                         : form->InformationDialog();
    }
    [[nodiscard]] QWidget* Widget(B::Window window, const forms::Control& control) const {
        QWidget* widget = Window(window)->findChild<QWidget*>(
            QString::fromUtf8(control.name.data(), static_cast<qsizetype>(control.name.size())));
        if (widget == nullptr) {
            // qFatal ends the program, so callers use the result without a null check.
            qFatal("no control %s", control.name.data());
        }
        return widget;
    }
    void ReachByTab(B::Window window, const forms::Control& control);
    void Send(const B::Input& input);
    void LeaveMenus();

    std::unique_ptr<Form1> form;
    // The seams raise these three counts and init sets them to zero.
    int fileDialogs = 0;
    int messages = 0;
    int scans = 0;
    std::vector<std::string> opened;
    // Where a row answers the file dialog with a file: its whole path.
    QString chosenFile;
    // One folder serves the whole run; each row that chooses a file writes chosen.exe into it
    // again.
    QTemporaryDir folder;
    // Whether this process runs also decides which rows everyRowOfTheTable_data makes.
    QProcess listener;
};

void BehaviourTest::initTestCase() {
    if (qEnvironmentVariableIsSet("TARNOVEL_ACCESSIBILITY_SESSION")) {
        // With a client listening, Qt's bridge hands each key to the bus first and takes it
        // back once the bus answers, which delays it past events that would otherwise come
        // after it.
        listener.start(QStringLiteral(TARNOVEL_ATSPI_LISTEN),
                       {QString::number(QCoreApplication::applicationPid()),
                        QStringLiteral("object:state-changed:focused")});
        // No row starts before the listener has printed its first line, which may take up to 30
        // seconds.
        QVERIFY(QTest::qWaitFor([this] { return listener.canReadLine(); }, 30000));
    }
}

void BehaviourTest::cleanupTestCase() {
    listener.kill();
    listener.waitForFinished(5000);
}

void BehaviourTest::init() {
    // Otherwise Qt may quit the application when a row closes the last visible window.
    QApplication::setQuitOnLastWindowClosed(false);
    fileDialogs = messages = scans = 0;
    form = std::make_unique<Form1>();
    opened.clear();
    // The view owns no text, so the address is copied into a string that outlives the call.
    form->SetShellOpen([this](std::string_view target) { opened.emplace_back(target); });
    chosenFile.clear();
    form->SetFileChooser([this](QWidget* parent, const QString&, const QString&) {
        ++fileDialogs;
        QFileDialog dialog(parent);
        // Qt's own dialog is made of widgets, which the test's key events can reach; a native one
        // may not be.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (chosenFile.isEmpty()) {
            // The timer must be set before exec, which blocks until the dialog is answered; it
            // fires in the dialog's own event loop. With the dialog as its context, it is dropped
            // if the dialog goes first.
            QTimer::singleShot(kAnswerAfterMs, &dialog, &QDialog::reject);
        } else {
            // Typed whole, the path opens the completion list, which takes the Enter.
            QTimer::singleShot(kAnswerAfterMs, &dialog, [this] {
                QTest::keyClicks(QApplication::focusWidget(), chosenFile);
                QTest::qWait(kAnswerAfterMs);
                QWidget* popup = QApplication::activePopupWidget();
                QTest::keyClick(popup != nullptr ? popup : QApplication::focusWidget(),
                                Qt::Key_Return);
            });
        }
        // Cancel gives an empty string.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    });
    form->SetMessageBox([this](const QString& title, const QString& text) {
        ++messages;
        MsgBox box(title, text, QIcon());
        QTimer::singleShot(kAnswerAfterMs, &box, [&box] {
            QTest::keyClick(box.button(QMessageBox::Ok), Qt::Key_Return);
        });
        box.exec();
    });
    // No file is read: fixed rows are written into the view, so the path given need not exist.
    form->SetScanner([this](std::string_view, mReport::ReportView& view) {
        ++scans;
        B::WriteScanRows(view);
    });
    form->show();
    // Keys are sent to the application's focus widget, which is there only while a window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void BehaviourTest::cleanup() {
    // Assigning a new form in init would build it before destroying the old one; the reset here
    // keeps two main windows from existing at once.
    form.reset();
}

// From the control before it in the tab order, with Tab, as the keyboard gets there.
void BehaviourTest::ReachByTab(B::Window window, const forms::Control& control) {
    const auto order =
        window == B::Window::Main ? forms::Form1::kForm.tabOrder : forms::frminfo::kForm.tabOrder;
    const auto at = std::find(order.begin(), order.end(), &control);
    QVERIFY(at != order.end());
    // The order is a ring: in A, B, C, the control before B is A, and the one before A is C.
    const forms::Control* before = at == order.begin() ? order.back() : *std::prev(at);
    Widget(window, *before)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), Widget(window, control));
}

void BehaviourTest::Send(const B::Input& input) {
    if (input.kind == B::Input::Kind::Command) {
        for (QAction* action : form->findChildren<QAction*>()) {
            const bool wanted =
                (input.command == forms::MenuCommand::About && action->objectName() == "about") ||
                (input.command == forms::MenuCommand::Scan && action->objectName() == "scan") ||
                (input.command == forms::MenuCommand::Information &&
                 action->objectName() == "Information");
            // A menu's own action is passed over, since triggering it would run no command.
            if (wanted && action->menu() == nullptr) {
                action->trigger();
                return;
            }
        }
        QFAIL("no such menu entry");
    }
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target != nullptr);
    if ((input.key == B::Key::Alt || input.key == B::Key::Ctrl) && input.letter != 0) {
        // The letter must be a capital from A to Z: 'F' is 5 past 'A', and Key_A + 5 is Key_F.
        QTest::keyClick(target, static_cast<Qt::Key>(Qt::Key_A + (input.letter - 'A')),
                        input.key == B::Key::Alt ? Qt::AltModifier : Qt::ControlModifier);
    } else if (input.key == B::Key::Alt) {
        // Alt alone is a press and a release with no key between them, which is how the menu mode
        // is entered.
        QTest::keyPress(target, Qt::Key_Alt);
        QTest::keyRelease(target, Qt::Key_Alt, Qt::AltModifier);
    } else {
        QTest::keyClick(target, QtKey(input.key),
                        input.key == B::Key::KeypadEnter ? Qt::KeypadModifier : Qt::NoModifier);
    }
}

// Esc leaves an open menu and the menu mode, as the user leaves them.
void BehaviourTest::LeaveMenus() {
    // Two rounds, as the first Esc may close the menu and leave its title active on the bar, which
    // the second then clears. With neither open, no key is sent, so Esc cannot reach a control or
    // hide the dialog.
    for (int press = 0; press < 2; ++press) {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, Qt::Key_Escape);
        } else if (form->menuBar()->activeAction() != nullptr) {
            QTest::keyClick(form->menuBar(), Qt::Key_Escape);
        }
        QTest::qWait(20);
    }
}

void BehaviourTest::everyRowOfTheTable_data() {
    QTest::addColumn<int>("row");
    // Each row carries only its index into the table; the test looks the behaviour up again.
    for (std::size_t index = 0; index < std::size(B::kBehaviours); ++index) {
        if (listener.state() != QProcess::NotRunning &&
            B::kBehaviours[index].expect.shown != B::Shown::FileChosen) {
            continue;
        }
        QTest::newRow(B::kBehaviours[index].name.data()) << static_cast<int>(index);
    }
}

void BehaviourTest::everyRowOfTheTable() {
    QFETCH(int, row);
    const B::Behaviour& behaviour = B::kBehaviours[static_cast<std::size_t>(row)];
    const B::Start& start = behaviour.start;
    const B::Expect& expect = behaviour.expect;

    auto* box = form->findChild<QLineEdit*>(QStringLiteral("Text1"));
    const QString boxText =
        QString::fromUtf8(start.boxText.data(), static_cast<qsizetype>(start.boxText.size()));
    if (expect.shown == B::Shown::FileChosen) {
        // Set before any key is sent, because the file chooser cancels when this is empty.
        chosenFile = folder.filePath(QStringLiteral("chosen.exe"));
        QFile file(chosenFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    if (start.scanned) {
        // The path must not be empty, or the scan would show its message instead. The row's own
        // text goes into the box afterwards.
        box->setText(QStringLiteral("scanned.exe"));
        form->findChild<QAction*>(QStringLiteral("scan"))->trigger();
    }
    box->setText(boxText);

    ReachByTab(B::Window::Main, *start.focus);
    if (start.browsedAndCancelled) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The key click returns only after the dialog has closed, so the count can be read at
        // once. It is then cleared, to leave only what the row's input opens.
        QCOMPARE(fileDialogs, 1);
        QTRY_VERIFY(QApplication::activeWindow() == form.get());
        fileDialogs = 0;
    }
    if (start.window == B::Window::Information) {
        form->findChild<QAction*>(QStringLiteral("Information"))->trigger();
        QVERIFY(QTest::qWaitForWindowActive(form->InformationDialog()));
        // The dialog opens with the focus on its first control, so Tab is needed only for another
        // one.
        if (start.dialogFocus != forms::frminfo::kForm.firstFocus) {
            ReachByTab(B::Window::Information, *start.dialogFocus);
        }
    }
    // The starting scan has been counted already; the input itself must add none, whatever the
    // row.
    const int scansBefore = scans;
    // A known text shows whether the input copied anything.
    const QString clipboardBefore = QStringLiteral("held before");
    QGuiApplication::clipboard()->setText(clipboardBefore);
    bool menuMode = false;
    bool fileMenu = false;
    bool helpMenu = false;

    // "File" on the menu bar as it looks unlit.
    QMenuBar* bar = form->menuBar();
    const auto* file = form->findChild<QMenu*>(QStringLiteral("file"));
    const auto* help = form->findChild<QMenu*>(QStringLiteral("help"));
    const QRect fileTitle = bar->actionGeometry(file->menuAction());
    // Taken before the input, to compare with the title once the menu mode lights it.
    const QImage unlit = bar->grab(fileTitle).toImage();

    Send(behaviour.input);
    // A fixed wait, because some rows expect nothing to happen and so give no condition to wait
    // for. It is well over the 50 ms after which modal windows are answered.
    QTest::qWait(200);
    fileMenu = file->isVisible();
    helpMenu = help->isVisible();
    // An open menu's title is active on the bar too, so the menu mode is an active File with
    // neither menu open. All three are read before LeaveMenus closes what they describe.
    menuMode = bar->activeAction() == file->menuAction() && !fileMenu && !helpMenu;
    if (menuMode) {
        QVERIFY2(bar->grab(fileTitle).toImage() != unlit, "File is not drawn lit");
    }
    LeaveMenus();

    QCOMPARE(fileDialogs,
             expect.shown == B::Shown::FileDialog || expect.shown == B::Shown::FileChosen ? 1 : 0);
    QCOMPARE(messages, expect.shown == B::Shown::Message ? 1 : 0);
    QCOMPARE(menuMode, expect.shown == B::Shown::MenuMode);
    QCOMPARE(fileMenu, expect.shown == B::Shown::FileMenu);
    QCOMPARE(helpMenu, expect.shown == B::Shown::HelpMenu);
    if (start.window == B::Window::Information) {
        // Hidden, not destroyed: the dialog must still exist to be asked.
        QCOMPARE(form->InformationDialog()->isHidden(), expect.shown == B::Shown::DialogHidden);
    } else {
        // A row that never opens the dialog has none, hence the null test first.
        QCOMPARE(form->InformationDialog() != nullptr && form->InformationDialog()->isVisible(),
                 expect.shown == B::Shown::DialogShown);
    }
    QCOMPARE(scans, scansBefore);
    // The whole list is compared, so opening the address twice fails as well.
    QCOMPARE(opened, expect.shown == B::Shown::AddressOpened
                         ? std::vector<std::string>{std::string(BuildInfo::kWebSite)}
                         : std::vector<std::string>{});
    QCOMPARE(box->text(), expect.shown == B::Shown::FileChosen ? chosenFile : boxText);
    const QString copiedRows =
        QString::fromUtf8(B::kCopiedRows.data(), static_cast<qsizetype>(B::kCopiedRows.size()));
    QCOMPARE(QGuiApplication::clipboard()->text(), expect.shown == B::Shown::RowsCopied ? copiedRows
                                                   : expect.shown == B::Shown::BoxCopied
                                                       ? boxText
                                                       : clipboardBefore);
    const auto* list = form->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    QCOMPARE(list->selectedItems().size(),
             expect.shown == B::Shown::RowsSelected ? list->topLevelItemCount() : 0);

    // The window system may report activation late, so this and the focus are waited for.
    QTRY_COMPARE(QApplication::activeWindow(), Window(expect.window));
    QWidget* focused = Widget(expect.window, *expect.focus);
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    // The focused control as it is drawn, against the same control without the focus.
    QApplication::processEvents();
    const QImage marked = focused->grab().toImage();
    // This takes away the focus that was just checked, so it has to come last.
    focused->clearFocus();
    QApplication::processEvents();
    QVERIFY2(focused->grab().toImage() != marked, "no focus mark is drawn");
}

QTEST_MAIN(BehaviourTest)
#include "behaviour_test.moc"
