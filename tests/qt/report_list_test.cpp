// The report list and the status bar as text: Ctrl+A and Ctrl+C in the list, read back from
// the clipboard, and a status line too long for the bar, cut with an ellipsis and whole in
// the bar's tooltip.
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "Form1.h"
#include "ReportTextCases.h"

using tarnovel::testing::CopyCases;
using tarnovel::testing::StatusCases;

// Drives a Form1 window with simulated clicks and keys and compares the clipboard, the selection
// and the status bar with the shared tables CopyCases and StatusCases. Qt Test runs init and
// cleanup around each test and each data row, so no selection or status carries over from one
// window to the next. The copy test first fills the list by triggering a scan; the empty-list test
// goes without one.
class ReportListTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void copyPutsTheRowsOnTheClipboard_data();
    void copyPutsTheRowsOnTheClipboard();
    void copyOfAnEmptyListLeavesTheClipboardAlone();
    void aLongStatusLineEndsWithAnEllipsisAndIsTheTooltip();

  private:
    // A missing control aborts the whole run here, so callers use the pointer without a null
    // check. The form keeps ownership.
    template <typename T>
    T* Control(const char* name) const {
        T* control = form->findChild<T*>(QString::fromLatin1(name));
        if (control == nullptr) {
            qFatal("no control %s", name);
        }
        return control;
    }
    void ScanThreeRows();

    std::unique_ptr<Form1> form;
};

void ReportListTest::init() {
    QApplication::setQuitOnLastWindowClosed(false);
    form = std::make_unique<Form1>();
    form->SetScanner(tarnovel::testing::WriteThreeRows);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The clipboard outlives the window, so it gets a known text each time; the empty-list test
    // expects to find it unchanged.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
}

void ReportListTest::cleanup() {
    form.reset();
}

void ReportListTest::ScanThreeRows() {
    Control<QLineEdit>("Text1")->setText(QStringLiteral("fixture.exe"));
    // Actions that open a menu may share the name and are passed over. If none is left, nothing is
    // scanned and the caller's row count fails.
    for (QAction* action : form->findChildren<QAction*>(QStringLiteral("scan"))) {
        if (action->menu() == nullptr) {
            action->trigger();
        }
    }
}

// The rows are picked as a user picks them, clicked with Ctrl held or not, in the order
// given; then come the keys, with Ctrl held.
void ReportListTest::copyPutsTheRowsOnTheClipboard_data() {
    QTest::addColumn<int>("index");
    for (std::size_t index = 0; index < CopyCases().size(); ++index) {
        QTest::newRow(CopyCases()[index].what) << static_cast<int>(index);
    }
}

void ReportListTest::copyPutsTheRowsOnTheClipboard() {
    QFETCH(int, index);
    const tarnovel::testing::CopyCase& copy = CopyCases()[static_cast<std::size_t>(index)];
    ScanThreeRows();
    auto* list = Control<QTreeWidget>("ListView1");
    // Must hold before rows are looked up by number, since topLevelItem gives null outside the
    // range.
    QCOMPARE(list->topLevelItemCount(), 3);
    list->setFocus();
    bool first = true;
    for (const int row : copy.picked) {
        const QRect cell = list->visualItemRect(list->topLevelItem(row));
        // Item rectangles are in viewport coordinates, so the viewport takes the click. With
        // picked rows 2 and 0, row 2 is clicked plainly and row 0 with Ctrl.
        QTest::mouseClick(list->viewport(), Qt::LeftButton,
                          first ? Qt::NoModifier : Qt::ControlModifier, cell.center());
        first = false;
    }
    for (const char key : copy.keys) {
        QTest::keyClick(list, key, Qt::ControlModifier);
    }
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString::fromStdString(tarnovel::testing::Copied(copy, "\n")));
    QCOMPARE(list->selectedItems().size(), copy.selectedAfter);
}

void ReportListTest::copyOfAnEmptyListLeavesTheClipboardAlone() {
    auto* list = Control<QTreeWidget>("ListView1");
    list->setFocus();
    QTest::keyClick(list, 'C', Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

void ReportListTest::aLongStatusLineEndsWithAnEllipsisAndIsTheTooltip() {
    auto* bar = Control<QStatusBar>("StatusBar1");
    auto* panel = Control<QLabel>("StatusPanel1");
    for (const tarnovel::testing::StatusCase& status : StatusCases()) {
        const QString line = QString::fromStdString(status.line);
        const QByteArray what = status.what;
        form->SetStatus(status.line);
        const QString text = panel->text();
        QVERIFY2(
            QFontMetrics(panel->font()).horizontalAdvance(text) <= panel->contentsRect().width(),
            what);
        // The text without its last character must begin the line: "Unable…" leaves "Unable". A
        // lone ellipsis would pass that, hence the minimum length.
        if (status.cut) {
            QVERIFY2(text.endsWith(QChar(0x2026)), what);
            QVERIFY2(line.startsWith(text.chopped(1)), what);
            QVERIFY2(text.size() > 20, what);
            QVERIFY2(bar->toolTip() == line, what);
        } else {
            QVERIFY2(text == line, what);
            // One window serves all cases, so a tooltip left by an earlier cut line would fail
            // here.
            QVERIFY2(bar->toolTip().isEmpty(), what);
        }
        // Screen readers read the whole line, cut or not.
        QVERIFY2(panel->accessibleName() == line, what);
        QVERIFY2(bar->accessibleName() == line, what);
    }
}

QTEST_MAIN(ReportListTest)
#include "report_list_test.moc"
