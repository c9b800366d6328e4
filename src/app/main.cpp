// Kestrum: a desktop program for laboratory bench work.
#include "app/KestrumProgram.h"
#include "platform/framework/Frame.h"
#include "platform/system/TerminationSignal.h"
#include "shell/CommandLine.h"
#include "shell/WimbrellTimerApp.h"

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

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

// A sheet named on the command line that cannot be opened is named on the
// terminal with the system's reason too (the window says it as well).
void ReportUnopenableFile(const QStringList& arguments)
{
    CKestrumCommandLineInfo info;
    info.Parse(arguments);
    if (info.m_strFileName.isEmpty())
        return;
    const QByteArray path = info.m_strFileName.toLocal8Bit();
    struct stat st {};
    const char* reason = nullptr;
    if (::stat(path.constData(), &st) != 0)
        reason = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        reason = std::strerror(EISDIR);
    if (reason)
        std::fprintf(stderr, "kestrum: cannot open '%s': %s\n", path.constData(), reason);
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
    // --help and --version need no display.
    if (const CTerminalRequest early = ParseTerminalRequest(ArgumentsOf(argc, argv));
        early.kind == CTerminalRequest::Help || early.kind == CTerminalRequest::Version)
        return AnswerTerminalRequest(early);

    // With both X11 and Wayland at hand, X11: bubbles, the popped window and
    // the scroller place top-level windows at global positions.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    SetKestrumApplicationIdentity();

    // Qt has taken its own options (-platform, -style, ...) by now.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (const int code = AnswerTerminalRequest(ParseTerminalRequest(arguments)); code >= 0)
        return code;
    ReportUnopenableFile(arguments);

    CKestrumProgram program(arguments);
    CWimbrellTimerApp& theApp = program.App();
    // SIGTERM (a shutdown, `kill`) ends the program as Exit does: the
    // settings are written first, then modified sheets are asked about.
    const TerminationSignal termination([&theApp] { theApp.OnTerminationSignal(); });
    if (theApp.InitInstance()) {
        QApplication::exec();
        return theApp.ExitInstance();
    }
    theApp.ExitInstance();
    return theApp.StartExitCode();
}
