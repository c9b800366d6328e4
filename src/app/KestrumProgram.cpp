#include "app/KestrumProgram.h"

#include "app/PastAlertsWiring.h"
#include "app/TimerWiring.h"
#include "calculators/CalculatorWindows.h"
#include "platform/base/SaveFile.h"
#include "platform/system/Accessible.h"
#include "shell/AppIcon.h"
#include "shell/WimbrellTimerApp.h"

#include <QApplication>

CKestrumProgram::CKestrumProgram(const QStringList& arguments)
{
    // A save past the file-size limit fails and says so; the signal would
    // end the program with the sheet unsaved.
    IgnoreFileSizeSignal();
    // Screen readers see the windows that draw themselves.
    InstallAccessibleFactory();
    SetFrameServices(&m_services);
    m_app = std::make_unique<CWimbrellTimerApp>(m_settings);
    m_app->SetArguments(arguments);
    m_timers = std::make_unique<CTimerWiring>(*m_app, m_services);
    WirePastAlerts(m_services);
    RegisterCalculatorWindows();
}

CKestrumProgram::~CKestrumProgram()
{
    // The laps and history panes leave the application's hubs as they go,
    // so they go before the application.
    UnwirePastAlerts();
    m_timers.reset();
    m_app.reset();
    SetFrameServices(nullptr);
}

void SetKestrumApplicationIdentity()
{
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setOrganizationName(QStringLiteral("Halvoren Rovidizozo"));
    QApplication::setDesktopFileName(QStringLiteral("kestrum"));
    QApplication::setWindowIcon(KestrumAppIcon());
}
