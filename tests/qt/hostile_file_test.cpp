// The main window under a hostile file: names read from the file and the path itself may
// hold control characters, line separators, direction overrides, bytes Windows-1252 leaves
// undefined, markup and thousands of characters. The report shows them harmlessly: every
// control and mark as a visible escape (\x0A, \u202E), every row one line high, the window
// and its columns as they were, nothing turned around, nothing read as markup, every
// tooltip on the screen, and the program running.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "Form1.h"
#include "StringTable.h"
#include "TempDir.h"

using tarnovel::testing::TempDir;

namespace {

// A version resource whose names hold what a hostile file can put there.
std::string HostileBytes(const std::string& product, const std::string& internal) {
    const auto length = [](const std::string& value, std::size_t keyBytes) {
        return static_cast<std::uint16_t>((keyBytes + 2 * value.size() + 2 + 3) / 4 * 4);
    };
    return tarnovel::testing::InExecutable(
        tarnovel::testing::VersionResource({{"ProductName", product, length(product, 32),
                                             static_cast<std::uint16_t>(2 * product.size() + 2)},
                                            {"FileVersion", "1.2.3.456", 52, 20},
                                            {"InternalName", internal, length(internal, 32),
                                             static_cast<std::uint16_t>(2 * internal.size() + 2)},
                                            {"OriginalFilename", "hbl32.exe", 60, 20}},
                                           false));
}

// The text a tooltip shows: markup drawn, or plain text as it is.
QString Rendered(const QString& toolTip) {
    if (!Qt::mightBeRichText(toolTip)) {
        return toolTip;
    }
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

const QTreeWidgetItem* RowOf(const QTreeWidget* list, const QString& key) {
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->data(0, Form1::kKeyRole).toString() == key) {
            return list->topLevelItem(row);
        }
    }
    return nullptr;
}

// Characters that must never reach the screen as they are: controls and the two
// separators, which break a row onto lines or draw nothing, and the invisible marks that
// turn the direction of the text.
bool IsHarmful(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029 || u == 0x061C ||
           u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069);
}

}  // namespace

class HostileFileTest : public QObject {
    Q_OBJECT

    QTreeWidget* List() const { return form->findChild<QTreeWidget*>(QStringLiteral("ListView1")); }
    void Scan(const std::filesystem::path& path) {
        form->findChild<QLineEdit*>(QStringLiteral("Text1"))
            ->setText(QString::fromStdString(path.string()));
        form->findChild<QAction*>(QStringLiteral("scan"))->trigger();
    }
    // What the window looks like apart from its rows: a scan must leave it so.
    QList<int> Geometry() const {
        return {form->width(),         form->height(),         List()->width(),
                List()->height(),      List()->columnWidth(0), List()->columnWidth(1),
                List()->columnWidth(2)};
    }
    void VerifyHarmlessReport(int rowHeight) const;
    // The tooltip window Qt shows for text, once it is up.
    QWidget* ShownToolTip(const QString& text) const;

    std::unique_ptr<Form1> form;
    std::unique_ptr<TempDir> dir;
    int plainRowHeight = 0;
    QList<int> plainGeometry;

  private slots:
    void init();
    void cleanup();
    void hostileNamesAndPathShowHarmlessly();
    void lineSeparatorsInThePathKeepRowsOneLineHigh();
    void pathOfThousandsOfCharactersFitsTheReport();
};

void HostileFileTest::init() {
    QApplication::setQuitOnLastWindowClosed(false);
    form = std::make_unique<Form1>();
    form->SetShellOpen([](std::string_view) { QFAIL("no browser in a test"); });
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    dir = std::make_unique<TempDir>();
    // A scan of an ordinary file, to compare with.
    Scan(dir->Write("plain.exe", HostileBytes("Harbor Ledger", "hbledger")));
    QCOMPARE(List()->topLevelItemCount(), 18);
    plainRowHeight = List()->visualItemRect(List()->topLevelItem(0)).height();
    plainGeometry = Geometry();
}

void HostileFileTest::cleanup() {
    QToolTip::hideText();
    form.reset();
    dir.reset();
}

QWidget* HostileFileTest::ShownToolTip(const QString& text) const {
    QToolTip::showText(List()->mapToGlobal(QPoint(10, 10)), text, List());
    QWidget* tip = nullptr;
    (void)QTest::qWaitFor([&tip] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible()) {
                tip = widget;
            }
        }
        return tip != nullptr;
    });
    return tip;
}

void HostileFileTest::VerifyHarmlessReport(int rowHeight) const {
    QVERIFY(form->isVisible());
    QCOMPARE(Geometry(), plainGeometry);
    const QRect screen = form->screen()->availableGeometry();
    for (int row = 0; row < List()->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = List()->topLevelItem(row);
        const QByteArray where = "row " + QByteArray::number(row + 1) + " " +
                                 item->data(0, Form1::kKeyRole).toString().toUtf8();
        QVERIFY2(List()->visualItemRect(item).height() == rowHeight, where);
        for (int column = 1; column <= 2; ++column) {
            for (const QString& shown : {item->text(column), item->toolTip(column)}) {
                QVERIFY2(std::none_of(shown.begin(), shown.end(), IsHarmful), where);
            }
            const QString tip = item->toolTip(column);
            if (tip.isEmpty()) {
                continue;
            }
            QWidget* shown = ShownToolTip(tip);
            QVERIFY2(shown != nullptr, where);
            QVERIFY2(shown->width() <= screen.width(), where + " tooltip wider than the screen");
            QToolTip::hideText();
        }
    }
}

void HostileFileTest::hostileNamesAndPathShowHarmlessly() {
    // Control bytes, an escape sequence, the five bytes Windows-1252 leaves undefined, and
    // markup; each name under 32 bytes, so that both rows are written.
    const std::string internal = "a\x01\x07\tb\x1b[31mc\x7f\x81\x8d\x8f\x90\x9d";
    const std::string product = "<b>Bold</b><img width=3000>";
    // A file name may hold a line break, markup and a right-to-left override (which would
    // show "harmless\u202Eexe.txt" as "harmlesstxt.exe").
    const auto path =
        dir->Write("two\nlines <b>bold \u202Eexe.txt\u200F\u2066", HostileBytes(product, internal));
    Scan(path);
    QCOMPARE(List()->topLevelItemCount(), 18);
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text(),
             QStringLiteral("0 Item(s) Found..."));
    VerifyHarmlessReport(plainRowHeight);
    // Each control and mark shows as an escape of its code, in the order of the text; the
    // undefined bytes arrive as the C1 controls of the same values.
    QCOMPARE(RowOf(List(), "Internal")->text(1),
             QStringLiteral(R"(Internal Name: a\x01\x07\x09b\x1B[31mc\x7F\x81\x8D\x8F\x90\x9D)"));
    const QString shownPath = List()->topLevelItem(0)->text(1);
    QCOMPARE(shownPath, QString::fromStdString(dir->Path().string()) +
                            QStringLiteral(R"(/two\x0Alines <b>bold \u202Eexe.txt\u200F\u2066)"));
    // Markup in a name or in the path is shown as its characters, never obeyed.
    QCOMPARE(Rendered(RowOf(List(), "Registry")->toolTip(1)), shownPath);
    QCOMPARE(Rendered(RowOf(List(), "Product")->toolTip(1)),
             QStringLiteral("Product Name: <b>Bold</b><img width=3000>"));
    QCOMPARE(RowOf(List(), "Product")->text(1),
             QStringLiteral("Product Name: <b>Bold</b><img width=3000>"));
}

// A line or paragraph separator drawn as itself would make the path's row two lines high,
// and with it every row of the list (18 pixels become 26 at the default font here).
void HostileFileTest::lineSeparatorsInThePathKeepRowsOneLineHigh() {
    const auto path =
        dir->Write("line\u2028para\u2029graph.exe", HostileBytes("Harbor Ledger", "hbledger"));
    Scan(path);
    QCOMPARE(List()->topLevelItemCount(), 18);
    VerifyHarmlessReport(plainRowHeight);
    QVERIFY(List()->topLevelItem(0)->text(1).endsWith(
        QStringLiteral(R"(/line\u2028para\u2029graph.exe)")));
}

void HostileFileTest::pathOfThousandsOfCharactersFitsTheReport() {
    std::filesystem::path deep = dir->Path();
    while (deep.string().size() < 3800) {
        deep /= std::string(60, 'd');
    }
    std::filesystem::create_directories(deep);
    const auto path =
        dir->Write(std::filesystem::relative(deep / "a long way down.exe", dir->Path()).string(),
                   HostileBytes("Harbor Ledger", "hbledger"));
    QVERIFY(path.string().size() > 3800);
    Scan(path);
    QCOMPARE(List()->topLevelItemCount(), 18);
    // The whole path is kept, in the summary row and the tooltips.
    QCOMPARE(List()->topLevelItem(0)->text(1), QString::fromStdString(path.string()));
    VerifyHarmlessReport(plainRowHeight);
}

QTEST_MAIN(HostileFileTest)
#include "hostile_file_test.moc"
