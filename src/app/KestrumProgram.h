#pragma once
// The program as main starts it: its settings, the frame services, the
// application object (handed the settings, which it hands down to the main
// frame, the sheets and the controls), the timer windows (handed them through
// their wiring), the calculator windows and the sheets' past alerts,
// wired in that order and unwired in reverse. main runs its start-up and event loop; the
// end-to-end tests start the same program in their own process.
#include "app/KestrumServices.h"
#include "shell/AppSettings.h"

#include <QStringList>

#include <memory>

class CTimerWiring;
class CWimbrellTimerApp;

class CKestrumProgram {
public:
    explicit CKestrumProgram(const QStringList& arguments);
    ~CKestrumProgram();
    CKestrumProgram(const CKestrumProgram&) = delete;
    CKestrumProgram& operator=(const CKestrumProgram&) = delete;

    CWimbrellTimerApp& App() { return *m_app; }
    CKestrumServices& Services() { return m_services; }
    CAppSettings& Settings() { return m_settings; }

private:
    CAppSettings m_settings; // the program's one settings object, handed down
    CKestrumServices m_services{m_settings};
    std::unique_ptr<CWimbrellTimerApp> m_app;
    std::unique_ptr<CTimerWiring> m_timers;
};

// The application's names and icon; the profile and the data folders are
// named after them, so they are set before anything reads those.
void SetKestrumApplicationIdentity();
