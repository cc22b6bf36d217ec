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

namespace {

// Three rows, top row first as the list shows them: a path with a tab and a line feed in
// it, which the list shows escaped, and two findings.
void WriteThreeRows(std::string_view /*path*/, mReport::ReportView& view) {
    view.InsertRowAtTop("UPX", 8);
    view.AddSubItem(1, "UPX", "UPX Compression Found", std::nullopt);
    view.AddSubItem(2, "UPX1", "Found", std::nullopt);
    view.InsertRowAtTop("Login", 1);
    view.AddSubItem(1, "Login", "Yahoo! HTTP Login Not Found", std::nullopt);
    view.AddSubItem(2, "Login1", "Clean", std::nullopt);
    view.InsertRowAtTop("Report", 5);
    view.AddSubItem(1, "Report", "/tmp/a\tb\nc.exe", std::nullopt);
    view.AddSubItem(2, "Report1", "1 Item(s)", std::nullopt);
    view.SetStatus("1 Item(s) Found...");
}

const QString kReportLine = QStringLiteral("/tmp/a\\x09b\\x0Ac.exe\t1 Item(s)\n");
const QString kLoginLine = QStringLiteral("Yahoo! HTTP Login Not Found\tClean\n");
const QString kUpxLine = QStringLiteral("UPX Compression Found\tFound\n");

}  // namespace

class ReportListTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void copyPutsTheRowsOnTheClipboard_data();
    void copyPutsTheRowsOnTheClipboard();
    void copyOfAnEmptyListLeavesTheClipboardAlone();
    void aLongStatusLineEndsWithAnEllipsisAndIsTheTooltip_data();
    void aLongStatusLineEndsWithAnEllipsisAndIsTheTooltip();

  private:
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
    form->SetScanner(WriteThreeRows);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
}

void ReportListTest::cleanup() {
    form.reset();
}

void ReportListTest::ScanThreeRows() {
    Control<QLineEdit>("Text1")->setText(QStringLiteral("fixture.exe"));
    for (QAction* action : form->findChildren<QAction*>(QStringLiteral("scan"))) {
        if (action->menu() == nullptr) {
            action->trigger();
        }
    }
}

// The rows are picked as a user picks them, clicked with Ctrl held or not, in the order
// given; then come the keys, with Ctrl held.
void ReportListTest::copyPutsTheRowsOnTheClipboard_data() {
    QTest::addColumn<QList<int>>("clicked");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<int>("selectedAfter");
    QTest::newRow("none selected: every row")
        << QList<int>{} << "C" << kReportLine + kLoginLine + kUpxLine << 0;
    QTest::newRow("one row") << QList<int>{1} << "C" << kLoginLine << 1;
    QTest::newRow("two rows, in the order shown")
        << QList<int>{2, 0} << "C" << kReportLine + kUpxLine << 2;
    QTest::newRow("Ctrl+A selects every row")
        << QList<int>{1} << "AC" << kReportLine + kLoginLine + kUpxLine << 3;
}

void ReportListTest::copyPutsTheRowsOnTheClipboard() {
    QFETCH(QList<int>, clicked);
    QFETCH(QString, keys);
    QFETCH(QString, copied);
    QFETCH(int, selectedAfter);
    ScanThreeRows();
    auto* list = Control<QTreeWidget>("ListView1");
    QCOMPARE(list->topLevelItemCount(), 3);
    list->setFocus();
    bool first = true;
    for (const int row : clicked) {
        const QRect cell = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton,
                          first ? Qt::NoModifier : Qt::ControlModifier, cell.center());
        first = false;
    }
    for (const QChar key : keys) {
        QTest::keyClick(list, key.toLatin1(), Qt::ControlModifier);
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    QCOMPARE(list->selectedItems().size(), selectedAfter);
}

void ReportListTest::copyOfAnEmptyListLeavesTheClipboardAlone() {
    auto* list = Control<QTreeWidget>("ListView1");
    list->setFocus();
    QTest::keyClick(list, 'C', Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

void ReportListTest::aLongStatusLineEndsWithAnEllipsisAndIsTheTooltip_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("cut");
    QTest::newRow("fits") << QStringLiteral("File Scanning Started") << false;
    QTest::newRow("too long") << QStringLiteral("Unable To Read File: ") +
                                     QString(40, QLatin1Char('x')) +
                                     QStringLiteral(
                                         " is a folder, not a file that could be scanned")
                              << true;
}

void ReportListTest::aLongStatusLineEndsWithAnEllipsisAndIsTheTooltip() {
    QFETCH(QString, line);
    QFETCH(bool, cut);
    auto* bar = Control<QStatusBar>("StatusBar1");
    auto* panel = Control<QLabel>("StatusPanel1");
    // The other kind of line first: what one line set must not stay for the next.
    const QString other =
        cut ? QStringLiteral("File Scanning Started") : QString(300, QLatin1Char('y'));
    for (const QString& shown : {other, line}) {
        const QByteArray utf8 = shown.toUtf8();
        form->SetStatus(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    }
    const QString text = panel->text();
    QVERIFY2(QFontMetrics(panel->font()).horizontalAdvance(text) <= panel->contentsRect().width(),
             qPrintable(text));
    if (cut) {
        QVERIFY2(text.endsWith(QChar(0x2026)), qPrintable(text));
        QVERIFY2(line.startsWith(text.chopped(1)), qPrintable(text));
        QVERIFY(text.size() > 20);
        QCOMPARE(bar->toolTip(), line);
    } else {
        QCOMPARE(text, line);
        QCOMPARE(bar->toolTip(), QString());
    }
    // Screen readers read the whole line, cut or not.
    QCOMPARE(panel->accessibleName(), line);
    QCOMPARE(bar->accessibleName(), line);
}

QTEST_MAIN(ReportListTest)
#include "report_list_test.moc"
