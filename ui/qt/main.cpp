// Tarnovel: the main window and its event loop.
#include <QApplication>

#include "Form1.h"
#include "FormsQt.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(FormsQt::Text(forms::kProgramName));
    // Lets a Wayland desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.dovrask.Tarnovel"));
    Form1 window;
    window.show();
    return QApplication::exec();
}
