// Kestrum: a desktop program for laboratory bench work.
#include "app/KestrumProgram.h"
#include "shell/WimbrellTimerApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // With both X11 and Wayland at hand, X11: bubbles, the popped window and
    // the scroller place top-level windows at global positions.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")
        && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    SetKestrumApplicationIdentity();

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    CKestrumProgram program(arguments);
    CWimbrellTimerApp& theApp = program.App();
    if (theApp.InitInstance()) {
        QApplication::exec();
        return theApp.ExitInstance();
    }
    theApp.ExitInstance();
    return theApp.StartExitCode();
}
