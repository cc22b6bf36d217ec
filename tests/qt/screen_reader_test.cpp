// What a screen reader finds of the windows on the AT-SPI bus: the tree of the program's
// accessible objects as tests/qt/atspi-tree reads it from another process, while this one
// answers. Run by tests/qt/with-accessibility-bus.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Form1.h"
#include "StatusPanel.h"
#include "tarnovel/forms/Form1.h"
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

// What a reader calls each of the description's roles.
QString RoleHeard(forms::AccessibleRole role) {
    using forms::AccessibleRole;
    switch (role) {
        case AccessibleRole::Grouping:
            return QStringLiteral("panel");
        case AccessibleRole::StaticText:
            return QStringLiteral("label");
        case AccessibleRole::EditableText:
            return QStringLiteral("text");
        case AccessibleRole::PushButton:
            return QStringLiteral("push button");
        case AccessibleRole::List:
            return QStringLiteral("list");
        case AccessibleRole::StatusBar:
            return QStringLiteral("status bar");
        case AccessibleRole::Graphic:
            return QStringLiteral("image");
        case AccessibleRole::Separator:
            return QStringLiteral("separator");
        case AccessibleRole::Link:
            return QStringLiteral("link");
    }
    return {};
}

// The objects a reader finds for a window's controls, depth first, which is the order of
// the description: the menus left out, and what a list or a status bar holds, and the
// filler Qt puts round a main window's controls.
void ControlsHeard(const QJsonObject& node, QList<QJsonObject>& found) {
    for (const QJsonValue value : node.value(QStringLiteral("children")).toArray()) {
        const QJsonObject child = value.toObject();
        const QString role = child.value(QStringLiteral("role")).toString();
        if (role == QStringLiteral("menu bar")) {
            continue;
        }
        if (role != QStringLiteral("filler")) {
            found.append(child);
        }
        if (role != QStringLiteral("list") && role != QStringLiteral("tree") &&
            role != QStringLiteral("status bar")) {
            ControlsHeard(child, found);
        }
    }
}

// Whether the object has a relation of the type to an object of the name.
bool Related(const QJsonObject& node, const QString& type, const QString& name) {
    for (const QJsonValue relation : node.value(QStringLiteral("relations")).toArray()) {
        if (relation[QStringLiteral("type")].toString() == type &&
            relation[QStringLiteral("targets")].toArray().contains(name)) {
            return true;
        }
    }
    return false;
}

// A reader's listener to events of this process, started and listening; stop() ends it and
// gives what it heard, one object a line.
class Listener {
  public:
    explicit Listener(const QStringList& events) {
        process_.start(QStringLiteral(TARNOVEL_ATSPI_LISTEN),
                       QStringList{QString::number(QCoreApplication::applicationPid())} + events);
        listening_ =
            QTest::qWaitFor(
                [this] {
                    return process_.canReadLine() || process_.state() == QProcess::NotRunning;
                },
                30000) &&
            process_.readLine().trimmed() == "listening";
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener() { Stop(); }

    [[nodiscard]] bool Listening() const { return listening_; }
    // Waits until the listener has printed text, at most ms: events reach it through the
    // bus, later than the key that caused them on a busy machine.
    bool Heard(const QByteArray& text, int ms = 10000) {
        return QTest::qWaitFor([&] { return process_.peek(1 << 20).contains(text); }, ms);
    }
    // What came until now, after the events in flight have had a moment to arrive.
    QList<QJsonObject> Stop() {
        QTest::qWait(500);
        process_.terminate();
        process_.waitForFinished(5000);
        QList<QJsonObject> heard;
        for (const QByteArray& line : process_.readAllStandardOutput().split('\n')) {
            if (!line.isEmpty()) {
                heard.append(QJsonDocument::fromJson(line).object());
            }
        }
        return heard;
    }

  private:
    QProcess process_;
    bool listening_ = false;
};

}  // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void theStatusBarReadsAsItsWholeLine_data();
    void theStatusBarReadsAsItsWholeLine();
    void theInformationDialogIsADialogAndItsLabelsReadAsTheirText();
    void everyControlReadsWithTheDescriptionsRoleAndLabels_data();
    void everyControlReadsWithTheDescriptionsRoleAndLabels();
    void theListsRowsReadAsTheirOptionAndStatus();
    void aScanIsAnnouncedOnceWithItsLastLine_data();
    void aScanIsAnnouncedOnceWithItsLastLine();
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
        {QStringLiteral("separator"), QString(), std::nullopt},  // the rule below the name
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
        {QStringLiteral("separator"), QString(), std::nullopt},
        {QStringLiteral("push button"), QStringLiteral("Ok"), std::nullopt, kPressable},
    };
    // Debian 13 names a push button a "button" (its AT-SPI), where Debian 12 says "push
    // button". To a reader they are the same objects, so each is heard by its older name.
    QList<Heard> heard = ChildrenOf(dialog);
    for (Heard& child : heard) {
        if (child.role == QStringLiteral("button")) {
            child.role = QStringLiteral("push button");
        }
    }
    QCOMPARE(heard, expected);

    // The link's action, done from the reader's side, opens the address.
    QVERIFY(ReadTree({QStringLiteral("--act"), QStringLiteral(TARNOVEL_TEST_WEBSITE)}));
    QTRY_COMPARE(opened, std::vector<std::string>{TARNOVEL_TEST_WEBSITE});
}

void ScreenReaderTest::everyControlReadsWithTheDescriptionsRoleAndLabels_data() {
    QTest::addColumn<bool>("dialog");
    QTest::newRow("Form1") << false;
    QTest::newRow("frminfo") << true;
}

// Each control of the description as a reader hears it, walked in the description's order:
// its role, and for a label that names a control, the label's relation to it (label for)
// and the control's back (labelled by), never the other way round.
void ScreenReaderTest::everyControlReadsWithTheDescriptionsRoleAndLabels() {
    QFETCH(bool, dialog);
    Form1 form;
    form.SetShellOpen([](std::string_view) {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (dialog) {
        form.findChild<QAction*>(QStringLiteral("Information"))->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(form.InformationDialog()));
    }
    const forms::Form& description = dialog ? forms::frminfo::kForm : forms::Form1::kForm;
    const std::optional<QJsonObject> tree = ReadTree();
    QVERIFY(tree.has_value());
    const QJsonObject window =
        Find(*tree, dialog ? QStringLiteral("dialog") : QStringLiteral("frame"));
    QList<QJsonObject> heard;
    ControlsHeard(window, heard);
    QCOMPARE(heard.size(), static_cast<qsizetype>(description.controls.size()));
    const auto nodeOf = [&](const forms::Control* control) {
        const auto at =
            std::find(description.controls.begin(), description.controls.end(), control);
        return heard[static_cast<qsizetype>(at - description.controls.begin())];
    };
    for (const forms::Control* control : description.controls) {
        const QJsonObject node = nodeOf(control);
        const QString name = node.value(QStringLiteral("name")).toString();
        const QByteArray where =
            QByteArray(control->name.data(), static_cast<qsizetype>(control->name.size())) + " \"" +
            name.toUtf8() + "\"";
        QString role = node.value(QStringLiteral("role")).toString();
        if (role == QStringLiteral("button")) {
            role = QStringLiteral("push button");  // Debian 13's AT-SPI name of the same role
        }
        QVERIFY2(role == RoleHeard(forms::RoleOf(*control)),
                 (where + " is heard as " + role.toUtf8()).constData());
        if (control->names != nullptr) {
            const QJsonObject named = nodeOf(control->names);
            const QString namedName = named.value(QStringLiteral("name")).toString();
            QVERIFY2(Related(node, QStringLiteral("label-for"), namedName), where.constData());
            QVERIFY2(!Related(node, QStringLiteral("labelled-by"), namedName), where.constData());
            QVERIFY2(Related(named, QStringLiteral("labelled-by"), name), where.constData());
            QVERIFY2(!Related(named, QStringLiteral("label-for"), name), where.constData());
        }
    }
}

// The list is a list in which several rows may be selected; each row a list item read as
// its option and its status, and the row that takes the focus is the focused object.
void ScreenReaderTest::theListsRowsReadAsTheirOptionAndStatus() {
    Form1 form;
    form.SetShellOpen([](std::string_view) {});
    form.SetScanner([](std::string_view, mReport::ReportView& view) {
        view.ClearRows();
        for (const auto& [key, status] : {std::pair{"UPX", "Yes"}, std::pair{"ASPACK", "No"}}) {
            mReport::ReportRow row;
            row.Key = key;
            row.OptionText = key;
            row.StatusText = status;
            mReport::WriteRow(view, row);
        }
    });
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("a.exe"));
    form.findChild<QAction*>(QStringLiteral("scan"))->trigger();

    Listener listener({QStringLiteral("object:state-changed:focused")});
    QVERIFY(listener.Listening());
    auto* listView = form.findChild<QWidget*>(QStringLiteral("ListView1"));
    listView->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), listView);
    QTest::keyClick(listView, Qt::Key_Down);
    listener.Heard("UPX, Yes");
    QList<QJsonObject> focused;
    for (const QJsonObject& event : listener.Stop()) {
        if (event.value(QStringLiteral("detail1")).toInt() == 1) {
            focused.append(event);
        }
    }
    QVERIFY(!focused.isEmpty());
    QCOMPARE(HeardOf(focused.back()).role, QStringLiteral("list item"));
    QCOMPARE(HeardOf(focused.back()).name, QStringLiteral("UPX, Yes"));
    for (const QJsonObject& event : focused) {
        QVERIFY2(!HeardOf(event).name.isEmpty(), qPrintable(HeardOf(event).role));
    }

    const std::optional<QJsonObject> tree = ReadTree();
    QVERIFY(tree.has_value());
    const QJsonObject list = Find(*tree, QStringLiteral("list"));
    QVERIFY(
        list.value(QStringLiteral("states")).toArray().contains(QStringLiteral("multiselectable")));
    QCOMPARE(ChildrenOf(list),
             (QList<Heard>{
                 {QStringLiteral("list item"), QStringLiteral("ASPACK, No"), std::nullopt},
                 {QStringLiteral("list item"), QStringLiteral("UPX, Yes"), std::nullopt},
             }));
}

void ScreenReaderTest::aScanIsAnnouncedOnceWithItsLastLine_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("a report") << false;
    QTest::newRow("a failure") << true;
}

// A scan writes a status line for each check; a reader hears one change of the status
// line, as the scan ends, of its last line: the count of findings, or the failure.
void ScreenReaderTest::aScanIsAnnouncedOnceWithItsLastLine() {
    QFETCH(bool, fails);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("a.exe"));
    if (!fails) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("MZ UPX! nothing else");
    }
    Form1 form;
    form.SetShellOpen([](std::string_view) {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(path);

    Listener listener({QStringLiteral("object:text-changed"),
                       QStringLiteral("object:property-change:accessible-name")});
    QVERIFY(listener.Listening());
    form.findChild<QAction*>(QStringLiteral("scan"))->trigger();
    const QString last = form.findChild<StatusPanel*>(QStringLiteral("StatusPanel1"))->Line();
    QVERIFY(last.endsWith(fails ? QStringLiteral("No such file or directory")
                                : QStringLiteral("Item(s) Found...")));
    QStringList inserted;
    int barRenamed = 0;
    for (const QJsonObject& event : listener.Stop()) {
        const QString type = event.value(QStringLiteral("type")).toString();
        if (type == QStringLiteral("object:text-changed:insert")) {
            inserted.append(event.value(QStringLiteral("text")).toString());
        } else if (type.startsWith(QStringLiteral("object:property-change:accessible-name")) &&
                   HeardOf(event).role == QStringLiteral("status bar")) {
            ++barRenamed;
        }
    }
    QCOMPARE(inserted, QStringList{last});
    // The bar takes its last line as its name once, not line by line.
    QCOMPARE(barRenamed, 1);
}

QTEST_MAIN(ScreenReaderTest)
#include "screen_reader_test.moc"
