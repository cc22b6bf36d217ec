// The "..." button's file dialog, Qt's own as the offscreen platform gives it, answered
// with Cancel. The program keeps nothing between runs, so the dialog must leave nothing in
// the user's configuration. The test runs in a process of its own with HOME and
// XDG_CONFIG_HOME in a folder of its own, set before Qt first looks at them.
#include <QApplication>
#include <QDirIterator>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "Form1.h"
#include "TempDir.h"

using tarnovel::testing::TempDir;

namespace {

// The test's home folder, made before Qt starts and removed as the program ends.
const TempDir& Home() {
    static const TempDir folder;
    return folder;
}

// Every file below the test's home folder.
QStringList FilesAtHome() {
    QStringList files;
    QDirIterator it(QString::fromStdString(Home().Path().string()), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(it.next());
    }
    return files;
}

// Cancels the next file dialog once it is up; gives up after about ten seconds.
void CancelNextFileDialog(bool& seen) {
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, &seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            if (++*tries > 1000) {
                poll->deleteLater();
            }
            return;
        }
        seen = true;
        dialog->reject();
        poll->deleteLater();
    });
    poll->start(10);
}

}  // namespace

class FileDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void theFileDialogKeepsNothing();
};

void FileDialogTest::theFileDialogKeepsNothing() {
    QApplication::setQuitOnLastWindowClosed(false);
    // First a dialog of Qt's own, to show that this home is where Qt keeps its settings.
    {
        QFileDialog plain;
        plain.setOption(QFileDialog::DontUseNativeDialog);
    }
    const QStringList keptByQt = FilesAtHome();
    QVERIFY2(!keptByQt.isEmpty(), "Qt's file dialog kept nothing here: the test sees nothing");
    for (const QString& file : keptByQt) {
        QVERIFY(QFile::remove(file));
    }

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int opening = 0; opening < 2; ++opening) {
        bool seen = false;
        CancelNextFileDialog(seen);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(seen);
    }
    QCOMPARE(FilesAtHome(), QStringList());
}

int main(int argc, char* argv[]) {
    const QByteArray path = QByteArray::fromStdString(Home().Path().string());
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    QApplication app(argc, argv);
    FileDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "file_dialog_test.moc"
