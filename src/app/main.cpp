// Kestrum: a desktop program for laboratory bench work.
#include "app/KestrumProgram.h"
#include "foundation/DrawKit.h"
#include "platform/base/HeapPages.h"
#include "platform/drawing/StartWarmUp.h"
#include "platform/framework/Frame.h"
#include "platform/system/TerminationSignal.h"
#include "shell/CommandLine.h"
#include "shell/WimbrellTimerApp.h"
#include "shell/WimbrellTimerDoc.h"

#include <QApplication>
#include <QFontDatabase>

#include <cstdio>

namespace {

// Help, the version and unknown options answer on the terminal before any
// window opens; the returned code ends the program, -1 goes on.
int AnswerTerminalRequest(const CTerminalRequest& request)
{
    switch (request.kind) {
    case CTerminalRequest::Help: std::fputs(CommandLineHelpText().toLocal8Bit().constData(), stdout); return 0;
    case CTerminalRequest::Version: std::fputs(CommandLineVersionText().toLocal8Bit().constData(), stdout); return 0;
    case CTerminalRequest::UnknownOption:
        std::fprintf(stderr, "kestrum: unknown option '%s'\nTry 'kestrum --help' for the options.\n",
                     request.option.toLocal8Bit().constData());
        return 2;
    case CTerminalRequest::None: break;
    }
    return -1;
}

QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    // Every option is checked before the application object is made: help,
    // the version and a mistyped option need no display.
    if (const int code = AnswerTerminalRequest(ParseTerminalRequest(ArgumentsOf(argc, argv))); code >= 0)
        return code;

    // Before any window is made: a sheet of many windows grows the heap by
    // megabytes during the start, and large pages take that in a few faults.
    // Where there are none the program runs the same.
    QString heapError;
    ReserveHeapInLargePages(std::size_t(32) << 20, &heapError);

    // fontconfig reads its configuration while the application object
    // connects to the display, and the kit's pictures are drawn beside the
    // main window's making; the main thread never waits for either.
    CStartWarmUp warmUp;

    // With both X11 and Wayland at hand, X11: bubbles, the popped window and
    // the scroller place top-level windows at global positions.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    // Qt's font list is read, and fontconfig works out how the kit's faces
    // are drawn, while the main thread goes on; the font list and painters
    // need the application object.
    warmUp.Run([] { QFontDatabase::families(); });
    warmUp.Run([] { SubstituteKitFacesAhead(); });
    warmUp.Run([] { DrawKitImagesAhead(); });
    SetKestrumApplicationIdentity();

    // Qt has taken its own options (-platform, -style, ...) by now.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    CKestrumProgram program(arguments);
    CWimbrellTimerApp& theApp = program.App();
    // SIGTERM (a shutdown, `kill`) ends the program as Exit does: the
    // settings are written first, then modified sheets are asked about.
    const TerminationSignal termination([&theApp] { theApp.OnTerminationSignal(); });
    // The sheet given on the command line is named on the terminal too when
    // it cannot be opened.
    EchoSheetOpenFailures(true);
    const bool started = theApp.InitInstance();
    EchoSheetOpenFailures(false);
    if (started)
        QApplication::exec();
    // The pictures drawn ahead use the application object: a start that ends
    // at once (the sheet handed to a running Kestrum) lets them finish first.
    warmUp.Wait();
    const int exitCode = theApp.ExitInstance();
    return started ? exitCode : theApp.StartExitCode();
}
