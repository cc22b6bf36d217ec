// The main window, driven through its menu and its button as a user would, with the file
// dialog and the scan behind their seams where a test must see what they were given.
#include <sys/wait.h>
#include <unistd.h>
#include <QAccessible>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <memory>
#include <optional>

#include "ExpectedReport.h"
#include "FileNames.h"
#include "Form1.h"
#include "MsgBox.h"
#include "RecordingView.h"
#include "StringTable.h"
#include "TempDir.h"
#include "ViewConformance.h"
#include "WindowTestSupport.h"
#include "tarnovel/mReport.h"

using tarnovel::testing::RecordMessages;
using tarnovel::testing::SeenMessage;
using tarnovel::testing::TempDir;
using tarnovel::testing::TwipsRect;

namespace {

// The address comes from a macro that the build must define as a string literal, since
// QStringLiteral takes nothing else. Startup is checked against this whole line, so the prefix and
// the address have to match the window's text exactly.
const QString kWebSiteLine = QStringLiteral("Web Site: ") + QStringLiteral(TARNOVEL_TEST_WEBSITE);

// The fixture: four counted findings, the Visual Basic mark and both names.
std::string FixtureBytes() {
    // The product name and the internal name here have to agree with the two that FixtureReport()
    // hands to ExpectedScan(); change one and the other must follow. The file version and the
    // original file name are in the resource too, but FixtureReport() does not pass them on.
    const std::string resource =
        tarnovel::testing::VersionResource({{"ProductName", "Harbor Ledger", 60, 28},
                                            {"FileVersion", "1.2.3.456", 52, 20},
                                            {"InternalName", "hbledger", 52, 18},
                                            {"OriginalFilename", "hbl32.exe", 60, 20}},
                                           false);
    // The executable starts after the four bytes of "UPX!", so its names must be found although it
    // does not stand at the start of the file. The strings behind it give the remaining marks. The
    // five marks set in FixtureReport() come out as "4 Item(s) Found...", because the Visual Basic
    // one is shown without being counted.
    return "UPX!" + tarnovel::testing::InExecutable(resource) +
           "Winsock|EOptions String|Yahoo! User ID|MSVBVM60.DLL";
}

// What the fixture's report shows, top row first: the report the engine tests expect of a
// file with these findings and names.
std::vector<tarnovel::testing::ShownRow> FixtureReport(const QString& path) {
    // One bit for each check of the scan, bit 0 for the first. An empty file's report has 16 rows,
    // the path and these 15 checks; the fixture's has 18, as its two names add a row each.
    std::bitset<15> found;  // in scan order: UPX, Winsock, EOptions, User ID, VBApp
    found.set(0).set(3).set(7).set(9).set(14);
    return tarnovel::testing::ShownRowsOf(
        tarnovel::testing::ExpectedScan(path.toStdString(), found, "hbledger", "Harbor Ledger"));
}

}  // namespace

class Form1Test : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void layoutMatchesTheForm();
    void everyDescribedControlIsMade();
    void menuHasItsEntriesAndSeparators();
    void startsWithTheWebSiteLineAndTheFocusInTheBox();
    void altFOpensTheFileMenuFromEveryControl();
    void altChordsNeverTypeIntoTheBox_data();
    void altChordsNeverTypeIntoTheBox();
    void tabbingIntoTheListShowsItsCurrentRow();
    void framesDrawTheirCaptionsOnTheirLine();
    void menusTakeTheWindowsFont();
    void centredOnTheScreenFrameIncluded();
    void everyControlHasAnAccessibleName();
    void imageListHoldsEightDistinctPictures();
    void scanShowsTheReportNewestFirst();
    void eachScanStartsFromAnEmptyList();
    void scanDrawsTheWholeWindowFirst();
    void callsThatBreakTheListsRulesAreRefused();
    void emptyPathShowsTheMessageWithTheWindowHidden();
    void blankPathIsScanned();
    void aboutShowsItsMessage();
    void messageBoxBreaksOnlyWhereItsTextDoes();
    void browseKeepsTheChosenName();
    void unreadablePathShowsItsFailure_data();
    void unreadablePathShowsItsFailure();
    void droppedFileGivesItsPath();
    void fileNameThatIsNotUtf8IsScannedByItsBytes_data();
    void fileNameThatIsNotUtf8IsScannedByItsBytes();
    void chosenNamesThatShowAlikeAreNotGuessed_data();
    void chosenNamesThatShowAlikeAreNotGuessed();
    void chosenNameRightUnderTheRoot();
    void informationOpensOneDialog();
    void okHidesTheDialogCloseBoxDestroysIt();
    void exitAndCloseBoxEndWithTheDialog_data();
    void exitAndCloseBoxEndWithTheDialog();

  private:
    // Finds a menu entry by object name; a name that no entry has ends the whole run.
    QAction* Action(const char* name) const;
    // Finds a control by object name and by type, so asking for the wrong T fails just as a wrong
    // name does. The run ends there with the name in the message, which spares the callers a null
    // check.
    template <typename T>
    T* Control(const char* name) const {
        T* control = form->findChild<T*>(QString::fromLatin1(name));
        if (control == nullptr) {
            qFatal("no control %s", name);
        }
        return control;
    }
    QString Status() const { return Control<QLabel>("StatusPanel1")->text(); }
    void Scan(const QString& path);
    void CompareList(const std::vector<tarnovel::testing::ShownRow>& expected) const;

    // Both are empty outside a test: init() fills them and cleanup() empties them. Tests may use
    // them without a check, as Qt Test skips a test whose init() has failed.
    std::unique_ptr<Form1> form;
    std::unique_ptr<TempDir> dir;
};

// Gives every test a shown window with an empty list, seams that report unexpected use, and a
// fresh folder. A test that expects a browser, a file dialog or a message box has to set its own
// seam first.
void Form1Test::init() {
    // The tests close windows without ending the test program.
    QApplication::setQuitOnLastWindowClosed(false);
    form = std::make_unique<Form1>();
    form->SetShellOpen([](std::string_view) { QFAIL("no browser in a test"); });
    // The null string counts as Cancel, so an unexpected dialog leaves a warning in the log and
    // cannot block the run by waiting for a user.
    form->SetFileChooser([](QWidget*, const QString&, const QString&) {
        qWarning("file dialog not expected");
        return QString();
    });
    form->show();
    // Several tests read geometry or grab pictures at once, and those mean little until the
    // platform has really put the window up.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    dir = std::make_unique<TempDir>();
}

// Runs after a failed test as well. The window goes first, and with it the seams that may still
// refer to locals of the finished test; the folder with the scanned files follows.
void Form1Test::cleanup() {
    form.reset();
    dir.reset();
}

// A menu's own action in the menu bar carries an object name too, such as "file" or "help", so
// actions that open a menu are passed over and what is left is an entry that does something when
// triggered.
QAction* Form1Test::Action(const char* name) const {
    for (QAction* action : form->findChildren<QAction*>(QString::fromLatin1(name))) {
        if (action->menu() == nullptr) {
            return action;
        }
    }
    // qFatal() ends the program, which is why no return follows it.
    qFatal("no menu entry %s", name);
}

// The scan runs inside trigger(), so the list and the status can be compared as soon as this
// returns. Setting the text replaces whatever the box held, including a name that came from a drop
// or the file dialog, so tests of those trigger the action themselves.
void Form1Test::Scan(const QString& path) {
    Control<QLineEdit>("Text1")->setText(path);
    Action("scan")->trigger();
}

// Compares the list with the expected rows, top row first. A failing check leaves this function
// alone and not the test that called it: the test is marked as failed but its next lines still
// run.
void Form1Test::CompareList(const std::vector<tarnovel::testing::ShownRow>& expected) const {
    const auto* list = Control<QTreeWidget>("ListView1");
    // The counts must agree before the loop, which takes expected[index] for each row the list
    // has.
    QCOMPARE(list->topLevelItemCount(), static_cast<int>(expected.size()));
    for (int index = 0; index < list->topLevelItemCount(); ++index) {
        const tarnovel::testing::ShownRow& row = expected[static_cast<std::size_t>(index)];
        const QTreeWidgetItem* item = list->topLevelItem(index);
        const QString key = QString::fromStdString(row.key);
        const QByteArray where = "row " + QByteArray::number(index + 1) + " " + key.toUtf8();
        // QVERIFY prints just the expression that failed, the same for every row, so the row's
        // number, its key and the name of the check are logged first.
        const auto check = [&where](bool ok, const char* what) {
            if (!ok) {
                qWarning("%s: %s", where.constData(), what);
            }
            return ok;
        };
        QVERIFY(check(item->data(0, Form1::kKeyRole).toString() == key, "row key"));
        QVERIFY(check(item->text(0).isEmpty(), "first cell text"));
        QVERIFY(check(item->data(0, Form1::kIconRole).toInt() == row.icon, "icon number"));
        // Icons cannot be compared with each other, so both are drawn at 16 pixels, the size the
        // list uses, and the pictures compared.
        QVERIFY(check(
            item->icon(0).pixmap(16).toImage() == form->ImageList1(row.icon).pixmap(16).toImage(),
            "icon picture"));
        QVERIFY(check(item->data(1, Form1::kKeyRole).toString() == key, "sub-item 1 key"));
        QVERIFY(check(item->text(1) == QString::fromStdString(row.option), "Options Scanned"));
        QVERIFY(check(item->toolTip(1) == QString::fromStdString(row.optionTip),
                      "Options Scanned tooltip"));
        // The Status cell's key is the row's key with a 1 behind it: row "UPX" has "UPX" in its
        // first two cells and "UPX1" in the third.
        QVERIFY(check(item->data(2, Form1::kKeyRole).toString() == key + "1", "sub-item 2 key"));
        QVERIFY(check(item->text(2) == QString::fromStdString(row.status), "Status"));
        QVERIFY(check(item->toolTip(2).isEmpty(), "Status tooltip"));
        QVERIFY(
            check(item->font(1).bold() == row.bold && item->font(2).bold() == row.bold, "bold"));
        // Colour belongs to the Status cell. The role is asked for its raw value because an unset
        // one is invalid, whereas the item's brush would give no such sign.
        QVERIFY(check(!item->data(1, Qt::ForegroundRole).isValid(), "Options Scanned colour"));
        const QVariant colour = item->data(2, Qt::ForegroundRole);
        // An empty colour in the expected row means that no colour was set, which differs from
        // black being set. Where there is one, it is compared as decimal text in the form
        // "255,0,0".
        QVERIFY(check(colour.isValid() == !row.colour.empty(), "Status coloured"));
        if (colour.isValid()) {
            const QColor shown = colour.value<QBrush>().color();
            QVERIFY(check(
                QStringLiteral("%1,%2,%3").arg(shown.red()).arg(shown.green()).arg(shown.blue()) ==
                    QString::fromStdString(row.colour),
                "Status colour"));
        }
    }
}

// ---- Layout ------------------------------------------------------------------------------

void Form1Test::layoutMatchesTheForm() {
    QCOMPARE(form->windowTitle(), QStringLiteral("Tarnovel - Dovrask"));
    QVERIFY(!form->windowIcon().isNull());

    // The client area under the menu bar, status bar included, and the window fixed.
    const QWidget* client = form->centralWidget();
    const QStatusBar* status = Control<QStatusBar>("StatusBar1");
    // QRect's bottom() is the last row inside the rectangle, so the next widget starts at bottom()
    // + 1. The same holds for the status bar under the client area.
    QCOMPARE(client->geometry().top(), form->menuBar()->geometry().bottom() + 1);
    QCOMPARE(client->size(), QSize(407, 313));
    QCOMPARE(status->geometry(), QRect(0, client->geometry().bottom() + 1, 407, 17));
    // The longest status message of a scan fits on the panel.
    const auto* panel = Control<QLabel>("StatusPanel1");
    // The panel must be wider than the text itself, as a label cuts off what does not fit.
    QVERIFY(panel->fontMetrics().horizontalAdvance(QStringLiteral(
                "Program Is Not Infected With Magic Password Stealer")) < panel->width());
    // The 330 pixels are the client area's 313 and the status bar's 17. The menu bar's height
    // depends on the font and style, so it is measured and not written down.
    QCOMPARE(form->height(), form->menuBar()->height() + 330);
    QCOMPARE(form->minimumSize(), form->maximumSize());

    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    // Every control where the form puts it, in twips from the control that holds it.
    struct Place {
        const char* name;
        const char* inside;
        QRect rect;
    };
    const Place places[] = {
        {"Frame1", "client", TwipsRect(0, 0, 6135, 4695)},
        {"Frame2", "Frame1", TwipsRect(120, 240, 5895, 855)},
        {"Label1", "Frame2", TwipsRect(120, 360, 1095, 255)},
        {"Text1", "Frame2", TwipsRect(960, 360, 4215, 255)},
        {"Command1", "Frame2", TwipsRect(5280, 360, 495, 255)},
        {"Frame3", "Frame1", TwipsRect(120, 1200, 5895, 3255)},
        {"ListView1", "Frame3", TwipsRect(120, 240, 5655, 2895)},
    };
    // The parent is checked before the place, since a widget's geometry counts from its parent and
    // the right numbers in the wrong frame would put the control elsewhere. At 15 twips to the
    // pixel, Frame1's height of 4695 is the 313 pixels of the client area.
    for (const Place& place : places) {
        const QWidget* control = Control<QWidget>(place.name);
        QVERIFY2(control->parentWidget()->objectName() == QLatin1String(place.inside), place.name);
        QVERIFY2(control->geometry() == place.rect, place.name);
    }
    // Text1 lies above the end of the label it shares its place with.
    QVERIFY(Control<QWidget>("Frame2")->childAt(Control<QWidget>("Text1")->pos()) ==
            Control<QWidget>("Text1"));

    const auto captions = std::initializer_list<std::pair<const char*, const char*>>{
        {"Frame1", ""}, {"Frame2", "&File"}, {"Frame3", "&Results"}};
    for (const auto& [name, caption] : captions) {
        QCOMPARE(Control<QGroupBox>(name)->title(), QString::fromLatin1(caption));
    }
    QCOMPARE(Control<QLabel>("Label1")->text(), QStringLiteral("&File Name:"));
    // The buddy is the control that a label's access key leads to, and the one whose purpose the
    // label names.
    QCOMPARE(Control<QLabel>("Label1")->buddy(), Control<QWidget>("Text1"));
    QCOMPARE(Control<QPushButton>("Command1")->text(), QStringLiteral("..."));
    QCOMPARE(Control<QLineEdit>("Text1")->toolTip(), QStringLiteral("File Name"));
    QCOMPARE(Control<QPushButton>("Command1")->toolTip(), QStringLiteral("Open A File"));

    // These are the family and size asked for, so they hold on a machine that has no Arial and
    // draws with a substitute.
    QCOMPARE(form->font().family(), QStringLiteral("Arial"));
    QCOMPARE(form->font().pointSizeF(), 8.25);
    QCOMPARE(Control<QWidget>("Text1")->font().pointSizeF(), 8.25);

    // ListView1: report style, three left-aligned columns, never sorted.
    const auto* list = Control<QTreeWidget>("ListView1");
    QCOMPARE(list->columnCount(), 3);
    const QTreeWidgetItem* header = list->headerItem();
    const QStringList headers{QString(), QStringLiteral("Options Scanned"),
                              QStringLiteral("Status")};
    // Twips again, rounded to whole pixels: 355 / 15 is 23.67 and gives 24, 3750 gives 250 and
    // 1440 gives 96. Together they take 370 of the list's 377 pixels.
    const int widths[] = {355, 3750, 1440};
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(header->text(column), headers[column]);
        QCOMPARE(list->columnWidth(column), qRound(widths[column] / 15.0));
    }
    QVERIFY(!list->rootIsDecorated());
    // Sorting would rearrange the rows by their text and lose the order of the report, which the
    // other tests compare row by row.
    QVERIFY(!list->isSortingEnabled());
    QCOMPARE(list->iconSize(), QSize(16, 16));
}

void Form1Test::everyDescribedControlIsMade() {
    tarnovel::testing::ExpectEveryControlDescribed(form.get(), forms::Form1::kForm);
}

void Form1Test::menuHasItsEntriesAndSeparators() {
    struct Entry {
        const char* name;
        QString caption;
    };
    // Reads a menu as its title and a list of name and caption pairs, with "-" standing for a
    // separator, so that one comparison covers the order, the names and the captions. A shortcut
    // key adds a pair that no expected list has, which makes that comparison fail.
    const auto entriesOf = [this](const char* menuName) {
        // Asking for a QMenu matters, since the action that opens the menu has the same object
        // name.
        auto* menu = form->findChild<QMenu*>(QString::fromLatin1(menuName));
        QList<std::pair<QString, QString>> entries;
        for (const QAction* action : menu->actions()) {
            entries.append({action->objectName(), action->isSeparator() ? "-" : action->text()});
            if (!action->shortcut().isEmpty()) {
                qWarning("entry %s has a shortcut key", qPrintable(action->objectName()));
                entries.append({"shortcut", action->shortcut().toString()});
            }
        }
        return std::pair{menu->title(), entries};
    };
    using Entries = QList<std::pair<QString, QString>>;
    const QList<QAction*> bar = form->menuBar()->actions();
    // The count comes first because the next lines index into the bar.
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar[0]->objectName(), QStringLiteral("file"));
    QCOMPARE(bar[1]->objectName(), QStringLiteral("help"));
    QCOMPARE(entriesOf("file"),
             std::pair(QStringLiteral("&File"),
                       Entries{{"scan", "&Scan.."}, {"break", "-"}, {"exit", "E&xit"}}));
    QCOMPARE(
        entriesOf("help"),
        std::pair(QStringLiteral("&Help"),
                  Entries{{"about", "About"}, {"break2", "-"}, {"Information", "Information"}}));
}

void Form1Test::startsWithTheWebSiteLineAndTheFocusInTheBox() {
    QCOMPARE(Status(), kWebSiteLine);
    QCOMPARE(Control<QTreeWidget>("ListView1")->topLevelItemCount(), 0);
    QVERIFY(Control<QLineEdit>("Text1")->text().isEmpty());
    // Qt reports no focus widget while none of its windows is active, so the focus can be read
    // only after this wait.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(QApplication::focusWidget(), Control<QWidget>("Text1"));
    // Centred on the screen, give or take the frame that the platform adds once shown.
    const QPoint offCentre =
        form->frameGeometry().center() - form->screen()->availableGeometry().center();
    // manhattanLength() adds the two distances: 2 across and 3 down make 5 and pass, 4 and 3 make
    // 7 and fail.
    QVERIFY2(offCentre.manhattanLength() <= 6,
             qPrintable(QString::number(offCentre.x()) + "," + QString::number(offCentre.y())));
}

// Alt+F is claimed three times, by the File menu, by Frame2's caption "&File" and by the label
// "&File Name:". Qt takes turns among the owners of an ambiguous key, so the test presses it more
// than once from every place the focus can be.
void Form1Test::altFOpensTheFileMenuFromEveryControl() {
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* file = form->findChild<QMenu*>(QStringLiteral("file"));
    for (const char* name : {"Text1", "Command1", "ListView1"}) {
        auto* control = Control<QWidget>(name);
        control->setFocus();
        // Twice: the frame and the label that share the key must never take a turn.
        for (int press = 0; press < 2; ++press) {
            QTest::keyClick(control, Qt::Key_F, Qt::AltModifier);
            QTRY_VERIFY2(file->isVisible(), name);
            // The menu must be gone before the next press, which would otherwise go to an open
            // menu and prove nothing.
            file->hide();
            QTRY_VERIFY(!file->isVisible());
        }
        // A chord that failed to reach the menu could end up as a letter in the box; the box was
        // empty from the start, so it must still be.
        QCOMPARE(Control<QLineEdit>("Text1")->text(), QString());
    }
    // The other access keys go where their captions say.
    QTest::keyClick(Control<QWidget>("Text1"), Qt::Key_R, Qt::AltModifier);
    // R is the access key in the caption "&Results" of Frame3. A group box cannot be typed into
    // itself, so its key hands the focus to the control inside, here the list.
    QCOMPARE(QApplication::focusWidget(), Control<QWidget>("ListView1"));
}

// The rows cover a letter that is an access key inside the closed File menu, the same with Shift,
// a letter that no caption claims, a digit and the space bar. Shift stays on for the second half
// of the test, where Alt is taken away.
void Form1Test::altChordsNeverTypeIntoTheBox_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier);
    QTest::newRow("Alt+Shift+S") << int(Qt::Key_S) << int(Qt::AltModifier | Qt::ShiftModifier);
    QTest::newRow("Alt+Q") << int(Qt::Key_Q) << int(Qt::AltModifier);
    QTest::newRow("Alt+1") << int(Qt::Key_1) << int(Qt::AltModifier);
    QTest::newRow("Alt+space") << int(Qt::Key_Space) << int(Qt::AltModifier);
}

void Form1Test::altChordsNeverTypeIntoTheBox() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* box = Control<QLineEdit>("Text1");
    box->setText(QStringLiteral("/home/user/cafe.exe"));
    box->setFocus();
    // Sent straight to the box, which is where a chord arrives when no shortcut takes it.
    QTest::keyClick(box, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(box->text(), QStringLiteral("/home/user/cafe.exe"));
    // The same key without Alt types as ever.
    QTest::keyClick(box, static_cast<Qt::Key>(key),
                    Qt::KeyboardModifiers(modifiers) & ~Qt::AltModifier);
    // The text grows from 19 to 20 characters. This also shows that the chord left nothing
    // selected, since typing over a selection would have made the text shorter.
    QCOMPARE(box->text().size(), QStringLiteral("/home/user/cafe.exe").size() + 1);
}

// Once the list has rows, the keyboard's way into it shows where it stands: a current row,
// drawn as such across the whole row, and nothing selected or changed.
void Form1Test::tabbingIntoTheListShowsItsCurrentRow() {
    const auto path = dir->Write("sample scan.exe", FixtureBytes());
    const QString shown = QString::fromStdString(path.string());
    Scan(shown);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* list = Control<QTreeWidget>("ListView1");
    const QTreeWidgetItem* top = list->topLevelItem(0);
    // The top row's Status cell, far from the empty icon cell.
    const QRect statusCell(list->header()->sectionViewportPosition(2),
                           list->visualItemRect(top).top(), list->header()->sectionSize(2),
                           list->visualItemRect(top).height());
    // Taken while the focus is still elsewhere, as the picture to compare with later.
    const QImage unfocused = list->viewport()->grab(statusCell).toImage();

    Control<QLineEdit>("Text1")->setFocus();
    // Two steps, from the box to the "..." button and on to the list. Real key presses are needed,
    // since the way the focus arrives is what is tested; setFocus() would skip that.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
    QCOMPARE(list->currentItem(), top);
    QVERIFY(list->selectedItems().isEmpty());
    QVERIFY2(list->viewport()->grab(statusCell).toImage() != unfocused,
             "the current row looks as it does without the focus");
    // Gaining the focus must leave the icons, texts, bold and colours of every row as the scan put
    // them.
    CompareList(FixtureReport(shown));

    // Down moves the current row, as the user expects of a list.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentItem(), list->topLevelItem(1));
}

// A frame's line runs through the middle of its caption, and the controls inside lie below
// it: the line is found down the frame's right end, past every control.
void Form1Test::framesDrawTheirCaptionsOnTheirLine() {
    for (const char* name : {"Frame2", "Frame3"}) {
        auto* frame = Control<QGroupBox>(name);
        const QImage picture = frame->grab().toImage();
        // Five pixels from the right edge no control is in the way: in Frame2 the button ends 385
        // pixels from the left and this column is at 388. The loop at the end of the test checks
        // the same for every child.
        const int x = frame->width() - 5;
        const QRgb background = picture.pixel(x, 0);
        int line = 0;
        // Walks down from the top edge until the colour changes, and stops at the picture's height
        // if it never does; the check of the line against the caption's height then fails.
        while (line < picture.height() && picture.pixel(x, line) == background) {
            ++line;
        }
        const int caption = frame->fontMetrics().height();
        QVERIFY2(line > 0 && line < caption, name);
        // Two pixels of leeway for rounding and for the style: a caption 14 pixels high wants its
        // line between 5 and 9.
        QVERIFY2(std::abs(line - caption / 2) <= 2, qPrintable(QString::number(line)));
        // Despite its name this ends up as the smallest top, that of the highest child. It starts
        // at the frame's height so that the first child replaces it. In Frame3 it is the list's
        // 240 twips, 16 pixels, so the line must be above 14.
        int lowestTop = frame->height();
        for (const QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            lowestTop = std::min(lowestTop, child->geometry().top());
            QVERIFY2(child->geometry().right() < x, name);
        }
        QVERIFY2(lowestTop > line + 2, name);
    }
}

// A menu is a window of its own, and Qt does not by default pass a parent's font on to other
// windows, so the form's font reaches the menus only if it is given to them. QFont tells what was
// asked for and QFontInfo what is really used; both must agree with the menu bar.
void Form1Test::menusTakeTheWindowsFont() {
    const QFontInfo bar(form->menuBar()->font());
    for (const char* name : {"file", "help"}) {
        const QFont font = form->findChild<QMenu*>(QString::fromLatin1(name))->font();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QCOMPARE(font.pointSizeF(), 8.25);
        QCOMPARE(QFontInfo(font).family(), bar.family());
        QCOMPARE(QFontInfo(font).pointSizeF(), bar.pointSizeF());
    }
}

// The frame counts: the window sits centred once it is framed. Offscreen the frame is the
// platform's own thin one; form1_test_framed runs this under a window manager, whose frame
// has a title bar.
void Form1Test::centredOnTheScreenFrameIncluded() {
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const auto offCentre = [this, screenCentre] {
        return (form->frameGeometry().center() - screenCentre).manhattanLength();
    };
    // Retried, because the platform may add the frame and move the window some time after it is
    // shown. One pixel is allowed since centres are whole numbers, and a frame of even size has no
    // exact middle.
    QTRY_VERIFY2(offCentre() <= 1, qPrintable(QString::number(offCentre())));
    // Without a frame the check above would pass for a window centred by its inner size alone, so
    // the test insists that there is one.
    QVERIFY2(form->frameGeometry().height() > form->height(), "no frame to count");
}

void Form1Test::everyControlHasAnAccessibleName() {
    // Frame1 has an empty caption and the text box has none of its own, so a screen reader would
    // find nothing to say for them unless a name is provided in some other way.
    for (const char* name :
         {"Frame1", "Frame2", "Frame3", "Text1", "Command1", "ListView1", "StatusBar1", "Label1"}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(
            form->findChild<QWidget*>(QString::fromLatin1(name)));
        QVERIFY2(accessible != nullptr && !accessible->text(QAccessible::Name).isEmpty(), name);
    }
}

void Form1Test::imageListHoldsEightDistinctPictures() {
    QList<QImage> pictures;
    for (int index = 1; index <= 8; ++index) {
        const QImage picture = form->ImageList1(index).pixmap(16).toImage();
        QVERIFY2(!picture.isNull(), qPrintable(QString::number(index)));
        pictures.append(picture);
    }
    // The pictures the report shows are told apart.
    for (int a : {1, 2, 5, 7, 8}) {
        for (int b : {1, 2, 5, 7, 8}) {
            QVERIFY(a == b || pictures[a - 1] != pictures[b - 1]);
        }
    }
}

// ---- Scan --------------------------------------------------------------------------------

void Form1Test::scanShowsTheReportNewestFirst() {
    const auto path = dir->Write("sample scan.exe", FixtureBytes());
    const QString shown = QString::fromStdString(path.string());
    Scan(shown);
    CompareList(FixtureReport(shown));
    QCOMPARE(Status(), QStringLiteral("4 Item(s) Found..."));
    QCOMPARE(Control<QLineEdit>("Text1")->text(), shown);
}

void Form1Test::eachScanStartsFromAnEmptyList() {
    // At the moment the engine is called the list must be empty and the status set.
    QList<std::pair<int, QString>> atScanStart;
    // Notes the state of the window and then runs the real engine, so the scan still fills the
    // list. A check made after the scan could not tell when the old rows went.
    form->SetScanner([this, &atScanStart](std::string_view path, mReport::ReportView& view) {
        atScanStart.append({Control<QTreeWidget>("ListView1")->topLevelItemCount(), Status()});
        mReport::ScanFile(path, view);
    });
    const auto first = dir->Write("first.exe", FixtureBytes());
    const auto second = dir->Write("second.exe", "");
    Scan(QString::fromStdString(first.string()));
    Scan(QString::fromStdString(second.string()));

    const QList<std::pair<int, QString>> expected{{0, "File Scanning Started"},
                                                  {0, "File Scanning Started"}};
    QCOMPARE(atScanStart, expected);
    // The empty file's report: sixteen rows, nothing left of the first scan.
    const auto* list = Control<QTreeWidget>("ListView1");
    // The path's row and the 15 checks. A row left over from the first scan, such as one of its
    // two names, would raise the count.
    QCOMPARE(list->topLevelItemCount(), 16);
    QCOMPARE(list->topLevelItem(0)->text(1), QString::fromStdString(second.string()));
    QCOMPARE(list->topLevelItem(0)->toolTip(1), QStringLiteral("File Appears Clean"));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("Clean"));
    // New rows go in at the top, so the first check of the scan ends up at the bottom and the
    // path, added last, above everything else.
    QCOMPARE(list->topLevelItem(15)->data(0, Form1::kKeyRole).toString(), QStringLiteral("UPX"));
    QCOMPARE(Status(), QStringLiteral("0 Item(s) Found..."));
}

namespace {

// Notes every region painted in a window and in the widgets it holds, in the window's own
// coordinates.
class PaintRecorder : public QObject {
  public:
    explicit PaintRecorder(QWidget* window) : window_(window) {
        window->installEventFilter(this);
        for (QWidget* child : window->findChildren<QWidget*>()) {
            // Menus are children of the window as objects but are windows themselves. Their
            // painting must not count as the window's, so only widgets that share its window are
            // watched. Widgets made later are not watched either, so the recorder is built once
            // the window is complete.
            if (child->window() == window) {
                child->installEventFilter(this);
            }
        }
    }
    // Grows with every paint event and is not cleared; how early the recorder is made decides what
    // it covers.
    QRegion painted;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const auto* widget = static_cast<QWidget*>(watched);
            // An event's region counts from the corner of its own widget. A child at 8,16 that
            // paints 10 by 10 pixels from 0,0 adds the square from 8,16 to the window's region.
            painted += static_cast<QPaintEvent*>(event)->region().translated(
                widget->mapTo(window_, QPoint()));
        }
        // False lets the event go on to the widget, which still has to paint.
        return false;
    }

  private:
    QWidget* window_;
};

QString Describe(const QRect& rect) {
    return QStringLiteral("from %1,%2 size %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

}  // namespace

// A scan never returns to the event loop until it ends, so the window must be drawn whole
// before it starts: the menu it came from is closed and gone from the picture, the list
// empty and the status set.
void Form1Test::scanDrawsTheWholeWindowFirst() {
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const auto path = dir->Write("sample scan.exe", FixtureBytes());
    // A full list and its closing status are put up first, so that a window not redrawn before the
    // next scan shows old rows that the comparison can find.
    Scan(QString::fromStdString(path.string()));
    auto* file = form->findChild<QMenu*>(QStringLiteral("file"));
    QTest::keyClick(Control<QWidget>("Text1"), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(file->isVisible());
    QTest::qWait(50);  // whatever the menu's opening left to draw

    // Made after the menu has opened and settled, so that what it records is drawn between here
    // and the start of the scan, not on opening.
    PaintRecorder recorder(form.get());
    bool scanned = false;
    // The checks run at the moment the engine would be called. A failing one leaves this function
    // only, so the flag is set first: a bad picture is then not also reported as a scan that never
    // ran.
    form->SetScanner([&](std::string_view, mReport::ReportView&) {
        scanned = true;
        QVERIFY(!file->isVisible());
        // Drawn whole: where the menu lay over the window, a window manager's desktop shows
        // the menu's picture until the window draws itself there.
        const QRegion undrawn = QRegion(form->rect()).subtracted(recorder.painted);
        QVERIFY2(undrawn.isEmpty(), qPrintable("undrawn " + Describe(undrawn.boundingRect())));
        QCOMPARE(Control<QTreeWidget>("ListView1")->topLevelItemCount(), 0);
        QCOMPARE(Status(), QStringLiteral("File Scanning Started"));
        // What the screen shows of the window, against the window drawn afresh.
        const QImage shown = form->screen()->grabWindow(form->winId()).toImage();
        // Brought to the format of the screen's picture, so that the same colour compares equal
        // pixel by pixel. The sizes are compared before the loop, which reads both pictures at the
        // same coordinates.
        const QImage current = form->grab().toImage().convertToFormat(shown.format());
        QCOMPARE(shown.size(), current.size());
        QRect stale;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) != current.pixel(x, y)) {
                    // Joins the differing pixels into the smallest rectangle that holds them,
                    // which is enough to say where the old picture remains.
                    stale |= QRect(x, y, 1, 1);
                }
            }
        }
        QVERIFY2(stale.isEmpty(), qPrintable("stale " + Describe(stale)));
    });
    // An open menu takes its access keys without Alt, so a plain S chooses "&Scan..". The key goes
    // to the menu, as it does while the menu is up. The whole scan is over when this returns.
    QTest::keyClick(file, Qt::Key_S);
    QVERIFY(scanned);
}

namespace {

// The warnings Qt reports while it lives; every other message goes on as before.
class WarningCount {
  public:
    // Qt has one message handler for the whole program, so the counter is meant to live in a small
    // scope, one at a time. Creating it starts again from 0.
    WarningCount() : previous_(qInstallMessageHandler(&WarningCount::Handle)) { count_ = 0; }
    // Puts back the handler found at the start, so Qt Test gets its messages again.
    ~WarningCount() { qInstallMessageHandler(previous_); }
    // A copy would put the old handler back a second time, perhaps while the original is still
    // counting.
    WarningCount(const WarningCount&) = delete;
    WarningCount& operator=(const WarningCount&) = delete;
    [[nodiscard]] static int Count() { return count_; }

  private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString&) {
        count_ += type == QtWarningMsg ? 1 : 0;
    }
    // Shared by the class because the handler is a plain function and has no object to count in.
    static inline int count_ = 0;
    QtMessageHandler previous_;
};

}  // namespace

// The scan keeps the list's rules; where a call breaks them, the window refuses it, says
// so and goes on: the same cases as every view's.
void Form1Test::callsThatBreakTheListsRulesAreRefused() {
    const auto* list = Control<QTreeWidget>("ListView1");
    for (const tarnovel::testing::ConformanceCase& conformance :
         tarnovel::testing::ConformanceCases()) {
        const QByteArray name = QByteArray::fromStdString(std::string(conformance.name));
        // The cases share one window, so each starts from an empty list and none depends on the
        // order they run in.
        form->ClearRows();
        int refusals = 0;
        {
            // The inner scope ends before any check, so that a failure is reported through Qt
            // Test's own handler. The count is read while the counter still lives.
            const WarningCount warnings;
            tarnovel::testing::Apply(*form, conformance.calls);
            refusals = WarningCount::Count();
        }
        // Rebuilds from the widgets the same kind of rows that the case expects, which lets one
        // comparison cover keys, icons, texts, tips, bold and colour.
        std::vector<tarnovel::testing::ShownRow> shown;
        for (int index = 0; index < list->topLevelItemCount(); ++index) {
            const QTreeWidgetItem* item = list->topLevelItem(index);
            const QVariant colour = item->data(2, Qt::ForegroundRole);
            const QColor status = colour.value<QBrush>().color();
            QVERIFY2(item->font(1).bold() == item->font(2).bold(), name.constData());
            shown.push_back(
                {item->data(0, Form1::kKeyRole).toString().toStdString(),
                 item->data(0, Form1::kIconRole).toInt(), item->text(1).toStdString(),
                 item->toolTip(1).toStdString(), item->text(2).toStdString(), item->font(2).bold(),
                 colour.isValid()
                     ? tarnovel::testing::ColourText({static_cast<std::uint8_t>(status.red()),
                                                      static_cast<std::uint8_t>(status.green()),
                                                      static_cast<std::uint8_t>(status.blue())})
                     : std::string()});
        }
        QVERIFY2(shown == conformance.rows, name.constData());
        QVERIFY2(refusals == conformance.refusals, name.constData());
    }
    QVERIFY(form->isVisible());
}

void Form1Test::emptyPathShowsTheMessageWithTheWindowHidden() {
    const auto path = dir->Write("kept.exe", FixtureBytes());
    Scan(QString::fromStdString(path.string()));
    const QPoint place = form->pos();

    bool scanned = false;
    // Set after the first scan, which needs the real engine to fill the list; from here a call to
    // the scanner means that the empty path got through.
    form->SetScanner([&scanned](std::string_view, mReport::ReportView&) { scanned = true; });
    QList<SeenMessage> seen;
    form->SetMessageBox(RecordMessages(seen, form.get()));
    Scan(QString());

    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, QStringLiteral("Tarnovel"));
    QCOMPARE(seen[0].text, QStringLiteral("Please Select A File For Scanning..."));
    QVERIFY(seen[0].mainWindowHidden);
    QVERIFY(form->isVisible());
    // Hiding and showing a window gives the platform a chance to place it anew, so its position is
    // compared with the one from before.
    QCOMPARE(form->pos(), place);
    QVERIFY(!scanned);
    // The earlier report must survive the message: 18 rows, for the path, the 15 checks and the
    // fixture's two names.
    QCOMPARE(Control<QTreeWidget>("ListView1")->topLevelItemCount(), 18);
    QCOMPARE(Status(), QStringLiteral("4 Item(s) Found..."));
}

void Form1Test::blankPathIsScanned() {
    // Optional, so that a scanner that was never called can be told from one that was called with
    // an empty path. The two spaces must arrive untrimmed, as they could be a file's name.
    std::optional<std::string> given;
    form->SetScanner(
        [&given](std::string_view path, mReport::ReportView&) { given = std::string(path); });
    Scan(QStringLiteral("  "));
    QCOMPARE(given, std::optional<std::string>("  "));
}

void Form1Test::aboutShowsItsMessage() {
    QList<SeenMessage> seen;
    form->SetMessageBox(RecordMessages(seen, form.get()));
    Action("about")->trigger();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, QStringLiteral("Tarnovel"));
    QCOMPARE(seen[0].text,
             QStringLiteral("This Program Was Created To Help Keep Your Overall Yahoo! "
                            "Experience More Enjoyable\r\nJust Choose A File To Scan!"));
    QVERIFY(seen[0].mainWindowHidden);
    QVERIFY(form->isVisible());
}

// The box the seam stands for: the information icon, OK alone, and each line of the text
// drawn whole, broken only where the text breaks.
void Form1Test::messageBoxBreaksOnlyWhereItsTextDoes() {
    // Collects the two messages that the window really sends, About's and the one for an empty
    // path, and then shows each in a real MsgBox, so the widths are tested with the texts in use.
    QList<SeenMessage> seen;
    form->SetMessageBox(RecordMessages(seen, form.get()));
    Action("about")->trigger();
    Scan(QString());
    QCOMPARE(seen.size(), 2);
    for (const SeenMessage& message : seen) {
        MsgBox box(message.title, message.text, form->windowIcon());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.windowTitle(), message.title);
        QCOMPARE(box.icon(), QMessageBox::Information);
        QCOMPARE(box.buttons().size(), 1);
        QVERIFY(box.button(QMessageBox::Ok) != nullptr);
        QVERIFY(!box.windowIcon().isNull());

        // This is the name Qt itself gives to the label with the text in a message box; the box
        // offers no other way to that label.
        const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), message.text);
        const QStringList lines = message.text.split(QStringLiteral("\r\n"));
        const QFontMetrics metrics(label->font());
        for (const QString& line : lines) {
            // A line wider than the label would be wrapped or cut off, so the longest line decides
            // how wide the box has to be.
            QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(),
                     qPrintable(line));
        }
        // As high as its lines, not one more.
        const int drawnLines = label->contentsRect().height() / metrics.lineSpacing();
        QCOMPARE(drawnLines, lines.size());
        QVERIFY(box.frameGeometry().width() <= box.screen()->availableGeometry().width());
    }
}

void Form1Test::browseKeepsTheChosenName() {
    QStringList answers;
    QStringList proposed;
    QStringList filters;
    // Takes the place of the dialog, notes what it was offered and gives the next prepared answer.
    // takeFirst() needs one to be there, so each step adds its answer before it clicks.
    form->SetFileChooser([&](QWidget*, const QString& proposedName, const QString& filter) {
        proposed.append(proposedName);
        filters.append(filter);
        return answers.takeFirst();
    });
    auto* box = Control<QLineEdit>("Text1");
    auto* button = Control<QPushButton>("Command1");

    struct Step {
        const char* typed;   // what the user types before pressing "..."
        const char* answer;  // the dialog's answer; empty for Cancel
        const char* box;     // the box afterwards
    };
    const Step steps[] = {
        {"typed first", "", "typed first"},  // Cancel, nothing chosen yet: box unchanged
        {"", "/home/user/one.exe", "/home/user/one.exe"},
        {"typed later", "", "/home/user/one.exe"},  // Cancel puts the chosen name back
        {"", "/home/user/two.exe", "/home/user/two.exe"},
    };
    for (const Step& step : steps) {
        box->setText(QString::fromUtf8(step.typed));
        answers.append(QString::fromUtf8(step.answer));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY2(box->text() == QString::fromUtf8(step.box), step.typed);
    }
    // The dialog is offered the name chosen last, not what the box says: in the third step the box
    // holds "typed later" and one.exe is proposed. The first two steps have no earlier choice, and
    // their proposals are empty.
    QCOMPARE(proposed, (QStringList{"", "", "/home/user/one.exe", "/home/user/one.exe"}));
    QCOMPARE(filters, QStringList(4, QStringLiteral(".exe Files (*.exe*)")));
}

void Form1Test::unreadablePathShowsItsFailure_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("status");
    QTest::newRow("no such file") << "missing.exe"
                                  << "Unable To Read File: No such file or directory";
    // Joining an empty name to the folder's path gives the folder itself with a slash at the end,
    // so this row tries to read a directory.
    QTest::newRow("a directory") << ""
                                 << "Unable To Read File: Is a directory";
}

void Form1Test::unreadablePathShowsItsFailure() {
    QFETCH(QString, name);
    QFETCH(QString, status);
    const QString path = QString::fromStdString((dir->Path() / name.toStdString()).string());
    Scan(path);
    QCOMPARE(Status(), status);
    QVERIFY(form->isVisible());
    // The scan must not have created the missing file by trying to open it.
    QVERIFY(!QFileInfo::exists(path) || QFileInfo(path).isDir());
}

void Form1Test::droppedFileGivesItsPath() {
    auto* box = Control<QLineEdit>("Text1");
    const auto path = dir->Write("dropped file.exe", "");
    const QString local = QString::fromStdString(path.string());
    // A drop on the box is sent to the box, while the one aimed at the list is sent to the window,
    // which takes files for everything outside the box.
    for (QWidget* target : {static_cast<QWidget*>(box), Control<QWidget>("ListView1")}) {
        box->clear();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(local)});
        data.setText(QUrl::fromLocalFile(local).toString());
        const QPoint at = target->rect().center();
        // A drop follows only where the drag was accepted on entering, so both events are sent, in
        // that order.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target == box ? box : static_cast<QWidget*>(form.get()), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target == box ? box : static_cast<QWidget*>(form.get()), &drop);
        QCOMPARE(box->text(), local);
    }
}

void Form1Test::fileNameThatIsNotUtf8IsScannedByItsBytes_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("dropped on the box") << "box";
    QTest::newRow("dropped on the window") << "window";
    QTest::newRow("chosen in the file dialog") << "dialog";
}

// A Linux file name may be any bytes. Qt shows each byte that is not UTF-8 as U+FFFD, and
// the UTF-8 of that text names no file; the scan gets the exact bytes while the box shows
// the name as it was put there, and the report shows them as \xNN.
void Form1Test::fileNameThatIsNotUtf8IsScannedByItsBytes() {
    QFETCH(QString, way);
    // None of these bytes is valid UTF-8 where it stands: FF never occurs in it, and E9 and C3
    // open sequences that the next character does not continue. A hex escape in C++ takes in every
    // hex digit behind it, so each is followed by a character that is none: r, a space or a dot.
    const std::string folder = "fold\xE9r";
    const std::string name = "caf\xFF \xC3.exe";
    std::filesystem::create_directory(dir->Path() / folder);
    const auto path = dir->Write(folder + "/" + name, FixtureBytes());
    const QByteArray bytes = QByteArray::fromStdString(path.string());
    QVERIFY(!QFileInfo::exists(QString::fromUtf8(bytes)));  // its text names no file
    // What Qt makes of the name: the text that the box has to show, and that a file dialog would
    // return.
    QString shown = QFile::decodeName(bytes);

    auto* box = Control<QLineEdit>("Text1");
    if (way == QLatin1String("dialog")) {
        form->SetFileChooser([&shown](QWidget*, const QString&, const QString&) { return shown; });
        QTest::mouseClick(Control<QPushButton>("Command1"), Qt::LeftButton);
    } else {
        // As a file manager sends it: the bytes percent-encoded in a file:// URL.
        QMimeData data;
        // The list of addresses is written as raw bytes, since a text could not carry them: FF
        // becomes %FF, and the slashes are left as they are to keep the path's parts.
        data.setData(QStringLiteral("text/uri-list"),
                     "file://" + bytes.toPercentEncoding("/") + "\r\n");
        QWidget* target = way == QLatin1String("box") ? static_cast<QWidget*>(box) : form.get();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }
    QCOMPARE(box->text(), shown);

    QList<QByteArray> scanned;
    form->SetScanner([&scanned](std::string_view given, mReport::ReportView& view) {
        // Copied, because the view is only sure to be good during the call and the bytes are
        // compared afterwards.
        scanned.append(QByteArray(given.data(), static_cast<qsizetype>(given.size())));
        mReport::ScanFile(given, view);
    });
    // Not through Scan(), which would set the box's text and so replace the name under test with
    // plain text.
    Action("scan")->trigger();
    // value() gives an empty array if the scanner was not called, so the comparison fails where an
    // index would stop the program.
    QCOMPARE(scanned.value(0), bytes);
    QCOMPARE(Status(), QStringLiteral("4 Item(s) Found..."));
    const QString inReport = QString::fromStdString((dir->Path() / "fold\\xE9r").string()) +
                             QStringLiteral("/caf\\xFF \\xC3.exe");
    QCOMPARE(Control<QTreeWidget>("ListView1")->topLevelItem(0)->text(1), inReport);

    // Edited, the box's text is what it says.
    box->setFocus();
    // Puts the cursor at the end with nothing selected, so that the x is added to the name and
    // does not replace it.
    box->end(false);
    QTest::keyClicks(box, "x");
    Action("scan")->trigger();
    // After the edit the remembered bytes no longer apply. The path is the UTF-8 of the visible
    // text, in which each U+FFFD is three bytes, EF BF BD, and such a file does not exist.
    QCOMPARE(scanned.value(1), (shown + "x").toUtf8());
    QCOMPARE(Status(), QStringLiteral("Unable To Read File: No such file or directory"));
}

void Form1Test::chosenNamesThatShowAlikeAreNotGuessed_data() {
    QTest::addColumn<QByteArrayList>("made");  // files made, "name/" a folder
    QTest::addColumn<QString>("chosen");       // under the test's folder, as the dialog says
    QTest::addColumn<QByteArray>("scanned");   // under the test's folder; empty: refused
    QTest::newRow("two stray bytes") << QByteArrayList{"a\xFE.exe", "a\xFF.exe"}
                                     << QStringLiteral("a\uFFFD.exe") << QByteArray();
    // The text's own UTF-8 names a file too, but it is no more the one chosen than the other.
    QTest::newRow("a stray byte beside a replacement character")
        << QByteArrayList{"a\xFF.exe", "a\xEF\xBF\xBD.exe"} << QStringLiteral("a\uFFFD.exe")
        << QByteArray();
    QTest::newRow("through folders")
        << QByteArrayList{"d\xFF/", "d\xFF/x.exe", "d\xEF\xBF\xBD/", "d\xEF\xBF\xBD/x.exe"}
        << QStringLiteral("d\uFFFD/x.exe") << QByteArray();
    // Only one of the folders holds the file, and the dialog chose a file that is there.
    QTest::newRow("through folders, one of them holding the file")
        << QByteArrayList{"d\xFF/", "d\xFF/x.exe", "d\xEF\xBF\xBD/"}
        << QStringLiteral("d\uFFFD/x.exe") << QByteArray("d\xFF/x.exe");
}

// Names the dialog shows as one text: where the text fits more than one file, which was
// chosen cannot be known, and none is scanned in its place: nothing is opened, and the
// status bar names the failure as a scan names a file it cannot read.
void Form1Test::chosenNamesThatShowAlikeAreNotGuessed() {
    QFETCH(QByteArrayList, made);
    QFETCH(QString, chosen);
    QFETCH(QByteArray, scanned);
    const QByteArray root = QByteArray::fromStdString(dir->Path().string()) + "/";
    for (const QByteArray& name : made) {
        const std::string path = (root + name).toStdString();
        if (name.endsWith('/')) {
            std::filesystem::create_directory(path);
        } else {
            // Only the last file of the list holds the fixture's patterns.
            std::ofstream(path, std::ios::binary) << (&name == &made.back() ? FixtureBytes() : "");
        }
    }
    QString shown = QFile::decodeName(root) + chosen;
    form->SetFileChooser([&shown](QWidget*, const QString&, const QString&) { return shown; });
    QTest::mouseClick(Control<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(Control<QLineEdit>("Text1")->text(), shown);
    QByteArrayList given;
    form->SetScanner([&given](std::string_view path, mReport::ReportView& view) {
        given.append(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
        mReport::ScanFile(path, view);
    });
    Action("scan")->trigger();
    if (scanned.isEmpty()) {
        QCOMPARE(given, QByteArrayList());
        QCOMPARE(Status(), QStringLiteral("Unable To Read File: More Than One File Has This Name"));
        // Edited, the box's text is what it says, and is scanned as any typed path is.
        auto* box = Control<QLineEdit>("Text1");
        box->setFocus();
        box->end(false);
        QTest::keyClicks(box, "x");
        Action("scan")->trigger();
        QCOMPARE(given, QByteArrayList{(shown + "x").toUtf8()});
        QCOMPARE(Status(), QStringLiteral("Unable To Read File: No such file or directory"));
    } else {
        QCOMPARE(given, QByteArrayList{root + scanned});
    }
}

// A part right under / is matched against the entries of / itself. The test makes its
// folder the child's / (chroot, as root), so that it needs no file of its own in the real /;
// the child's working folder stays outside, where no such name is.
void Form1Test::chosenNameRightUnderTheRoot() {
    if (geteuid() != 0) {
        QSKIP("needs root, to give a child a folder of the test's as /");
    }
    dir->Write("a\xFF.exe", "UPX!");
    const pid_t child = fork();
    if (child == 0) {
        if (chroot(dir->Path().c_str()) != 0) {
            _exit(2);
        }
        _exit(FileNames::ChosenFile(QStringLiteral("/a\uFFFD.exe")) == QByteArray("/a\xFF.exe")
                  ? 0
                  : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);  // 1: another path; 2: no chroot
}

// ---- Information dialog ------------------------------------------------------------------

void Form1Test::informationOpensOneDialog() {
    Action("Information")->trigger();
    frminfo* first = form->InformationDialog();
    QVERIFY(first != nullptr && first->isVisible());
    QVERIFY(first->parentWidget() == nullptr);  // its own window, not held in front
    // A second request must bring up the dialog that is already there, which the pointer and the
    // count of such windows below both confirm.
    Action("Information")->trigger();
    QCOMPARE(form->InformationDialog(), first);
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](const QWidget* w) { return qobject_cast<const frminfo*>(w); }),
             1);
}

void Form1Test::okHidesTheDialogCloseBoxDestroysIt() {
    Action("Information")->trigger();
    // A QPointer turns null when its object is destroyed, so the test can tell a hidden dialog
    // from a deleted one without touching freed memory.
    QPointer<frminfo> first = form->InformationDialog();
    QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QVERIFY(first != nullptr && first->isHidden());
    Action("Information")->trigger();
    QCOMPARE(form->InformationDialog(), first.data());
    QVERIFY(first->isVisible());

    first->close();  // the close box
    // Retried, as the deletion may wait for the event loop. The window must then forget the dialog
    // too, so that the next request makes a new one.
    QTRY_VERIFY(first == nullptr);
    QVERIFY(form->InformationDialog() == nullptr);
    Action("Information")->trigger();
    QVERIFY(form->InformationDialog() != nullptr && form->InformationDialog()->isVisible());
}

void Form1Test::exitAndCloseBoxEndWithTheDialog_data() {
    QTest::addColumn<bool>("viaMenu");
    QTest::addColumn<bool>("dialogHidden");
    QTest::newRow("Exit, dialog shown") << true << false;
    // A hidden dialog still exists, and without a parent it would not be destroyed along with the
    // window as a child is, so this case is tried separately.
    QTest::newRow("Exit, dialog hidden by Ok") << true << true;
    QTest::newRow("close box, dialog shown") << false << false;
}

void Form1Test::exitAndCloseBoxEndWithTheDialog() {
    QFETCH(bool, viaMenu);
    QFETCH(bool, dialogHidden);
    Action("Information")->trigger();
    QPointer<frminfo> dialog = form->InformationDialog();
    if (dialogHidden) {
        dialog->hide();
    }
    if (viaMenu) {
        Action("exit")->trigger();
    } else {
        form->close();
    }
    // Closing hides the window, but the object stays until cleanup(), so it can still be asked
    // here.
    QVERIFY(!form->isVisible());
    // The dialog has to go while the Form1 object is still alive, so it is the ending of the
    // program that removes it and not the destructor.
    QTRY_VERIFY(dialog == nullptr);
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(),
                         [](const QWidget* w) { return w->isVisible(); }));
}

// Makes a main() that creates the QApplication before the test object. The include below brings in
// what Qt's moc generates for the class, which is needed here because the class is declared in a
// source file and not in a header.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
