#pragma once
// The timer windows in the running program: the history and laps panes, the
// connections of each new timer or counter window (the sheet's counts, the
// SMTP account and notification queues, the main frame, the slider, the
// settings hub, the panes), the sheet commands' view of them, and their
// registration with the factory. Made after the application object and
// gone before it.
#include <QSet>
#include <QString>

#include <memory>

class CHistoryContainer;
class CKestrumServices;
class CLapContainer;
class CTimerNotifyWnd;
class CTimerWnd;
class CWimbrellTimerApp;

class CTimerWiring {
public:
    CTimerWiring(CWimbrellTimerApp& app, CKestrumServices& services);
    ~CTimerWiring();
    CTimerWiring(const CTimerWiring&) = delete;
    CTimerWiring& operator=(const CTimerWiring&) = delete;

private:
    // A new timer or counter window, before its window exists.
    void Connect(CTimerWnd& wnd);
    void ConnectNotifyPanel(CTimerNotifyWnd& panel);

    CKestrumServices& m_services;
    // The panes: made before the main frame, which makes them tabs of the
    // lists pane; they outlive the frame.
    std::unique_ptr<CHistoryContainer> m_history;
    std::unique_ptr<CLapContainer> m_laps;
    // The texts of the sound failures already shown to the user in this run.
    std::shared_ptr<QSet<QString>> m_soundFailuresTold = std::make_shared<QSet<QString>>();
};
