#pragma once
// What the controls ask of the program: the main frame's tracking tip and
// current tool window, the settings the controls show numbers and times with
// and the settings and application hubs. The application object registers one for its lifetime.
#include "controls/ControlHost.h"

class CWimbrellTimerApp;

class CShellControlHost : public IControlHost {
public:
    explicit CShellControlHost(CWimbrellTimerApp& app) : m_app(app) {}

    CCustomToolTipCtrl* GetTrackingToolTip() override;
    CWnd* GetCurrentToolWindow() override;
    bool Is24HourFormat() const override;
    const IHPAFormatSettings& NumberFormat() const override;
    CTimeTextSettings TimeTextSettings() const override;
    void SubscribeSettingsEvent(CWnd* wnd, int event) override;
    void UnsubscribeSettingsEvent(CWnd* wnd, int event) override;
    int SettingsEventCount() const override;
    void SubscribeAppEvent(CWnd* wnd, int event) override;
    void UnsubscribeAppEvent(CWnd* wnd, int event) override;

private:
    CWimbrellTimerApp& m_app;
};
