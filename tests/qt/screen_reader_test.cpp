// What a screen reader finds of the windows on the AT-SPI bus: the tree of the program's
// accessible objects as tests/qt/atspi-tree reads it from another process, while this one
// answers. Run by tests/qt/with-accessibility-bus.
#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "Form1.h"
#include "tarnovel/forms/frminfo.h"

namespace {

// One object as the reader hears it: its role, its name, its text, none where it has no
// text interface, and what the reader can do with it.
struct Heard {
    QString role;
    QString name;
    std::optional<QString> text;
    QStringList actions = {};
    friend bool operator==(const Heard&, const Heard&) = default;
};

char* toString(const Heard& heard) {
    const QString text = heard.text ? QStringLiteral("\"") + *heard.text + QStringLiteral("\"")
                                    : QStringLiteral("none");
    return qstrdup(qPrintable(heard.role + QStringLiteral(" \"") + heard.name +
                              QStringLiteral("\", text ") + text + QStringLiteral(", actions [") +
                              heard.actions.join(QStringLiteral(", ")) + QStringLiteral("]")));
}

// What a reader can do with a control that takes the focus: press it, or move the focus.
const QStringList kPressable = {QStringLiteral("Press"), QStringLiteral("SetFocus")};

// The program's tree on the bus, read while this process goes on answering the bus; with
// arguments, what atspi-tree does with them instead.
std::optional<QJsonObject> ReadTree(const QStringList& arguments = {}) {
    QProcess reader;
    reader.start(QStringLiteral(TARNOVEL_ATSPI_TREE),
                 QStringList{QString::number(QCoreApplication::applicationPid())} + arguments);
    if (!QTest::qWaitFor([&reader] { return reader.state() == QProcess::NotRunning; }, 30000) ||
        reader.exitCode() != 0) {
        qWarning("atspi-tree: %s", reader.readAllStandardError().constData());
        return std::nullopt;
    }
    return arguments.isEmpty() ? QJsonDocument::fromJson(reader.readAllStandardOutput()).object()
                               : QJsonObject();
}

// The first object of a role, depth first; an empty object where there is none.
QJsonObject Find(const QJsonObject& node, const QString& role) {
    if (node.value(QStringLiteral("role")).toString() == role) {
        return node;
    }
    for (const QJsonValue child : node.value(QStringLiteral("children")).toArray()) {
        if (QJsonObject found = Find(child.toObject(), role); !found.isEmpty()) {
            return found;
        }
    }
    return {};
}

Heard HeardOf(const QJsonObject& node) {
    const QJsonValue text = node.value(QStringLiteral("text"));
    QStringList actions;
    for (const QJsonValue action : node.value(QStringLiteral("actions")).toArray()) {
        actions.append(action.toString());
    }
    return {node.value(QStringLiteral("role")).toString(),
            node.value(QStringLiteral("name")).toString(),
            text.isString() ? std::optional<QString>(text.toString()) : std::nullopt, actions};
}

// A label as a reader hears it: its text as its name and as its text.
Heard Label(const QString& text) {
    return {QStringLiteral("label"), text, text};
}

QList<Heard> ChildrenOf(const QJsonObject& node) {
    QList<Heard> heard;
    for (const QJsonValue child : node.value(QStringLiteral("children")).toArray()) {
        heard.append(HeardOf(child.toObject()));
    }
    return heard;
}

}  // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void theStatusBarReadsAsItsWholeLine_data();
    void theStatusBarReadsAsItsWholeLine();
    void theInformationDialogIsADialogAndItsLabelsReadAsTheirText();
};

void ScreenReaderTest::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs the AT-SPI bus: run under tests/qt/with-accessibility-bus");
    }
    QApplication::setQuitOnLastWindowClosed(false);
}

void ScreenReaderTest::theStatusBarReadsAsItsWholeLine_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("the web-site line") << QString();
    QTest::newRow("a line longer than the bar") << QStringLiteral(
        "Unable To Read File: /home/someone/a folder with a long name/and a "
        "file in it whose name runs on and on.exe");
}

void ScreenReaderTest::theStatusBarReadsAsItsWholeLine() {
    QFETCH(QString, line);
    Form1 form;
    if (line.isEmpty()) {
        line = QStringLiteral("Web Site: ") + QStringLiteral(TARNOVEL_TEST_WEBSITE);
    } else {
        const QByteArray utf8 = line.toUtf8();
        form.SetStatus(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const std::optional<QJsonObject> tree = ReadTree();
    QVERIFY(tree.has_value());
    const QJsonObject bar = Find(*tree, QStringLiteral("status bar"));
    QCOMPARE(HeardOf(bar), (Heard{QStringLiteral("status bar"), line, std::nullopt}));
    QCOMPARE(ChildrenOf(bar), QList<Heard>{Label(line)});
}

void ScreenReaderTest::theInformationDialogIsADialogAndItsLabelsReadAsTheirText() {
    Form1 form;
    std::vector<std::string> opened;
    form.SetShellOpen([&opened](std::string_view target) { opened.emplace_back(target); });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (QAction* action : form.findChildren<QAction*>(QStringLiteral("Information"))) {
        if (action->menu() == nullptr) {
            action->trigger();
        }
    }
    QVERIFY(form.InformationDialog() != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(form.InformationDialog()));
    const std::optional<QJsonObject> tree = ReadTree();
    QVERIFY(tree.has_value());
    const QJsonObject dialog = Find(*tree, QStringLiteral("dialog"));
    QCOMPARE(HeardOf(dialog),
             (Heard{QStringLiteral("dialog"), QStringLiteral("Information"), std::nullopt}));
    const QString version = QString::fromStdString(forms::frminfo::VersionText());
    const QList<Heard> expected = {
        {QStringLiteral("image"), QStringLiteral("Tarnovel"), std::nullopt},
        Label(QStringLiteral("Tarnovel")),
        {QStringLiteral("frame"), QString(), std::nullopt},  // the rule below the name
        Label(QStringLiteral("File Name:")),
        Label(QStringLiteral("Tarnovel")),
        Label(QStringLiteral("Version:")),
        Label(version),
        Label(QStringLiteral("About:")),
        Label(QStringLiteral("Tarnovel was written by Dovrask for public release.")),
        Label(QStringLiteral("Web Site:")),
        // A link, whose first action opens it.
        {QStringLiteral("link"), QStringLiteral(TARNOVEL_TEST_WEBSITE),
         QStringLiteral(TARNOVEL_TEST_WEBSITE), kPressable},
        {QStringLiteral("frame"), QString(), std::nullopt},
        {QStringLiteral("push button"), QStringLiteral("Ok"), std::nullopt, kPressable},
    };
    // Debian 13 names two roles otherwise than Debian 12: a rule is a "panel" there (Qt 6.8)
    // where it was a "frame", and a push button a "button" (its AT-SPI). To a reader they
    // are the same objects, so each is heard by its older name.
    QList<Heard> heard = ChildrenOf(dialog);
    for (Heard& child : heard) {
        if (child.role == QStringLiteral("panel") && child.name.isEmpty() && !child.text) {
            child.role = QStringLiteral("frame");
        } else if (child.role == QStringLiteral("button")) {
            child.role = QStringLiteral("push button");
        }
    }
    QCOMPARE(heard, expected);

    // The link's action, done from the reader's side, opens the address.
    QVERIFY(ReadTree({QStringLiteral("--act"), QStringLiteral(TARNOVEL_TEST_WEBSITE)}));
    QTRY_COMPARE(opened, std::vector<std::string>{TARNOVEL_TEST_WEBSITE});
}

QTEST_MAIN(ScreenReaderTest)
#include "screen_reader_test.moc"
