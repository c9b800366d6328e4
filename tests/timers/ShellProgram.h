#pragma once
// The shell's application in the test process: started with the test
// settings and a private single-instance folder, closed as the user closes it.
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
    ShellProgram()
    {
        SingleInstance::SetDirectoryForTesting(TestSupport::ScratchDir() + "/instance");
        QDir().mkpath(TestSupport::ScratchDir() + "/instance");
        UseTestSettings();
        app = std::make_unique<CWimbrellTimerApp>(AppSettings());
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
