#pragma once
// The shell's application in the test process: started with the test's
// settings (made known) and a private single-instance folder, closed as the
// user closes it. The settings outlive the program.
#include "platform/system/SingleInstance.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerApp.h"
#include "shell/WimbrellTimerView.h"

#include <QDir>

#include <memory>

#include "TestSupport.h"
#include "TimerHarness.h"

struct ShellProgram {
    std::unique_ptr<CWimbrellTimerApp> app;
    explicit ShellProgram(CAppSettings& settings)
    {
        SingleInstance::SetDirectoryForTesting(TestSupport::ScratchDir() + "/instance");
        QDir().mkpath(TestSupport::ScratchDir() + "/instance");
        UseTestSettings(settings);
        app = std::make_unique<CWimbrellTimerApp>(settings);
        app->InitInstance();
    }
    ~ShellProgram()
    {
        if (CMainFrame* f = frame(); f && f->IsWindow())
            f->DestroyWindow();
        app->ExitInstance();
        app.reset();
        SingleInstance::SetDirectoryForTesting(QString());
    }
    CMainFrame* frame() const { return app ? app->GetMainFrame() : nullptr; }
    CWimbrellTimerView* view() const
    {
        return frame() ? dynamic_cast<CWimbrellTimerView*>(frame()->GetActiveView()) : nullptr;
    }
    void Command(UINT id) { frame()->SendMessage(WM_COMMAND, id, 0); }
};
