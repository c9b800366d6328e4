#pragma once
// The whole program with a new sheet, in the benchmark's own process: started
// as main starts it, ended with its sheets left unmodified.
#include "app/KestrumProgram.h"
#include "platform/framework/Doc.h"
#include "shell/KestrumSheetView.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerApp.h"

#include "platform/base/KnownFolders.h"
#include "platform/base/Profile.h"
#include "platform/system/SingleInstance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

class ProgramInProcess {
public:
    // Each program gets a single-instance folder of its own: one that ended
    // just before may still be listening there, and a start that hands over
    // to it would not start.
    ProgramInProcess() : m_program(QStringList{})
    {
        SingleInstance::SetDirectoryForTesting(m_instanceDir.path());
        m_ok = m_program.App().InitInstance() && Frame();
    }
    ~ProgramInProcess()
    {
        if (CDocTemplate* t = m_program.App().GetFirstDocTemplate())
            for (CDocument* doc : t->Documents())
                doc->SetModifiedFlag(false);
        if (CMainFrame* f = Frame(); f && f->IsWindow())
            f->DestroyWindow();
        m_program.App().ExitInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Closing the main window ends the application's event loop, which
        // would leave every later loop ending at once: one more run of it,
        // ended at its start, puts that back.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    ProgramInProcess(const ProgramInProcess&) = delete;
    ProgramInProcess& operator=(const ProgramInProcess&) = delete;

    bool Ok() const { return m_ok; }
    CMainFrame* Frame() { return m_program.App().GetMainFrame(); }
    CKestrumSheetView* Sheet() { return dynamic_cast<CKestrumSheetView*>(Frame()->GetActiveView()); }
    void Command(UINT id) { Frame()->SendMessage(WM_COMMAND, id, 0); }

private:
    QTemporaryDir m_instanceDir;
    CKestrumProgram m_program;
    bool m_ok = false;
};

// The main of a benchmark of the whole program: offscreen and without sound
// unless the environment says otherwise, with its profile, documents and
// application data in a scratch folder.
inline int RunProgramBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    Profile::SetDirectoryForTesting(scratch.path() + "/profile");
    SingleInstance::SetDirectoryForTesting(scratch.path());
    KnownFolders::SetForTesting(KnownFolders::Folder::LocalAppData, scratch.path() + "/appdata");
    KnownFolders::SetForTesting(KnownFolders::Folder::Documents, scratch.path() + "/documents");
    // The element tables and other data files are made beside the program.
    KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QCoreApplication::applicationDirPath() + "/../src/app");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
