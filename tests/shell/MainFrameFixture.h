#pragma once
// A running program in the test process: the application object through its
// start-up (single-instance folder and profile isolated), its main frame and
// a new sheet; and recorders for message boxes and dialogs.
#include "platform/system/SingleInstance.h"
#include "platform/system/UiServices.h"
#include "shell/AppSettings.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerApp.h"

#include "TestSupport.h"

#include <QDir>

#include <memory>
#include <vector>

struct RunningProgram {
    CAppSettings settings; // the program's own, handed to every window
    std::unique_ptr<CWimbrellTimerApp> app;
    bool started = false;

    explicit RunningProgram(QStringList arguments = {})
    {
        SingleInstance::SetDirectoryForTesting(TestSupport::ScratchDir() + "/instance");
        QDir().mkpath(TestSupport::ScratchDir() + "/instance");
        app = std::make_unique<CWimbrellTimerApp>(settings);
        app->SetArguments(arguments);
        started = app->InitInstance();
    }
    ~RunningProgram()
    {
        if (CMainFrame* f = frame(); f && f->IsWindow()) f->DestroyWindow();
        app->ExitInstance();
        app.reset();
        SingleInstance::SetDirectoryForTesting(QString());
    }
    CMainFrame* frame() const { return app ? app->GetMainFrame() : nullptr; }
};

// Answers every message box with `answer` and keeps what was asked.
struct MessageBoxRecorder {
    std::vector<MessageBoxRequest> asked;
    MessageBoxHook previous;
    explicit MessageBoxRecorder(int answer)
    {
        previous = SetMessageBoxHook([this, answer](const MessageBoxRequest& r) {
            asked.push_back(r);
            return answer;
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHook(previous); }
};
