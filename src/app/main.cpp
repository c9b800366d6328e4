// Kestrum: a desktop program for laboratory bench work.
#include "app/KestrumServices.h"
#include "app/TimerWiring.h"
#include "calculators/CalculatorWindows.h"
#include "shell/AppIcon.h"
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
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setOrganizationName(QStringLiteral("Halvoren Rovidizozo"));
    QApplication::setDesktopFileName(QStringLiteral("kestrum"));
    QApplication::setWindowIcon(KestrumAppIcon());

    CKestrumServices services;
    SetFrameServices(&services);
    int rc = 0;
    {
        CWimbrellTimerApp theApp;
        QStringList arguments = QApplication::arguments();
        arguments.removeFirst();
        theApp.SetArguments(arguments);
        WireTimerWindows(theApp, services);
        RegisterCalculatorWindows();
        if (theApp.InitInstance()) {
            QApplication::exec();
            rc = theApp.ExitInstance();
        } else {
            theApp.ExitInstance();
            rc = theApp.StartExitCode();
        }
    }
    UnwireTimerWindows();
    SetFrameServices(nullptr);
    return rc;
}
