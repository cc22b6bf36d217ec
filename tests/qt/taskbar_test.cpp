// While a message is up the main window is hidden, and the message box is then the one
// window that keeps the program on the taskbar: the window manager must list it as a window
// of its own, not as a dialog transient for the hidden window. Read from the X server, as
// a taskbar reads it, under a real window manager (tests/qt/with-window-manager).
#include <xcb/xcb.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "Form1.h"

namespace {

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(const char* name) {
    xcb_connection_t* connection = Connection();
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A property of 32-bit values (windows or atoms); none where the window has no such
// property.
std::optional<std::vector<uint32_t>> Property(xcb_window_t window, xcb_atom_t property,
                                              xcb_atom_t type) {
    xcb_connection_t* connection = Connection();
    const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 4096);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &free);
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32) {
        return std::nullopt;
    }
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

bool Holds(const std::optional<std::vector<uint32_t>>& values, uint32_t value) {
    return values && std::find(values->begin(), values->end(), value) != values->end();
}

xcb_window_t Root() {
    return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
}

// What the box and the window manager showed while the box was up.
struct SeenBox {
    bool listed = false;
    std::optional<std::vector<uint32_t>> transientFor;
    bool skipsTaskbar = false;
    bool mainWindowHidden = false;
};

}  // namespace

class TaskbarTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void aMessageIsListedByTheWindowManagerWhileTheWindowIsHidden_data();
    void aMessageIsListedByTheWindowManagerWhileTheWindowIsHidden();
};

void TaskbarTest::initTestCase() {
    if (Connection() == nullptr) {
        QSKIP("needs an X server and a window manager: run under tests/qt/with-window-manager");
    }
    QApplication::setQuitOnLastWindowClosed(false);
}

void TaskbarTest::aMessageIsListedByTheWindowManagerWhileTheWindowIsHidden_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("About") << QStringLiteral("about");
    QTest::newRow("Scan.. with no path") << QStringLiteral("scan");
}

void TaskbarTest::aMessageIsListedByTheWindowManagerWhileTheWindowIsHidden() {
    QFETCH(QString, entry);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect placed = form.geometry();
    const xcb_atom_t clientList = Atom("_NET_CLIENT_LIST");
    const xcb_atom_t state = Atom("_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = Atom("_NET_WM_STATE_SKIP_TASKBAR");

    std::optional<SeenBox> seen;
    QTimer watch;
    watch.setInterval(50);
    connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        const auto window = static_cast<xcb_window_t>(box->winId());
        // The window manager lists the box once it manages it; wait for that a while.
        static int waited = 0;
        const bool listed = Holds(Property(Root(), clientList, XCB_ATOM_WINDOW), window);
        if (!listed && ++waited < 60) {
            return;
        }
        waited = 0;
        seen = SeenBox{listed, Property(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW),
                       Holds(Property(window, state, XCB_ATOM_ATOM), skipTaskbar), form.isHidden()};
        box->accept();
    });
    watch.start();
    form.findChild<QLineEdit*>(QStringLiteral("Text1"))->clear();
    for (QAction* action : form.findChildren<QAction*>(entry)) {
        if (action->menu() == nullptr) {
            action->trigger();
        }
    }
    watch.stop();
    QVERIFY2(seen.has_value(), "no message came up");
    QVERIFY(seen->mainWindowHidden);
    QVERIFY2(seen->listed, "the window manager does not list the message box");
    QVERIFY2(!seen->transientFor.has_value(), "the message box is transient for another window");
    QVERIFY(!seen->skipsTaskbar);
    // The main window comes back where it was.
    QVERIFY(form.isVisible());
    QTRY_COMPARE(form.geometry(), placed);
}

QTEST_MAIN(TaskbarTest)
#include "taskbar_test.moc"
