// Tarnovel: the main window and its event loop.
#include <QApplication>

#include "Form1.h"
#include "FormsQt.h"

int main(int argc, char* argv[]) {
    // The program takes no command line, but Qt reads options of its own from the one it is
    // handed (-platform, -reverse, -qwindowtitle, …), which would abort the program or
    // change its window. Qt gets the program's name alone; its environment variables still
    // count as Qt documents them. Qt keeps these for the application's lifetime.
    static char programName[] = "tarnovel";
    static char* qtArguments[] = {argc > 0 && argv[0] != nullptr ? argv[0] : programName, nullptr};
    static int qtArgumentCount = 1;
    QApplication app(qtArgumentCount, qtArguments);
    QApplication::setApplicationName(FormsQt::Text(forms::kProgramName));
    // Lets a Wayland desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.dovrask.Tarnovel"));
    Form1 window;
    window.show();
    return QApplication::exec();
}
