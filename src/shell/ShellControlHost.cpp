/*
 * Answers the controls' requests by forwarding to the application object. The main frame supplies
 * the tracking tip and current tool window, the settings supply number and time formats, and the
 * settings and application hubs take event subscriptions.
 */
#include "shell/ShellControlHost.h"

#include "shell/AppSettings.h"
#include "shell/BaseWnd.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerApp.h"

CCustomToolTipCtrl* CShellControlHost::GetTrackingToolTip()
{
    // When the application has no main frame, the answer is nullptr.
    CMainFrame* frame = m_app.GetMainFrame();
    return frame ? &frame->GetTrackingToolTip() : nullptr;
}

CWnd* CShellControlHost::GetCurrentToolWindow()
{
    CMainFrame* frame = m_app.GetMainFrame();
    return frame ? frame->GetCurrentWindow() : nullptr;
}

bool CShellControlHost::Is24HourFormat() const { return m_app.GetSettings().twentyFourHourFormat(); }

// The settings object itself serves as the number format settings.
const IHPAFormatSettings& CShellControlHost::NumberFormat() const { return m_app.GetSettings(); }

CTimeTextSettings CShellControlHost::TimeTextSettings() const { return m_app.GetSettings().GetTimeTextSettings(); }

void CShellControlHost::SubscribeSettingsEvent(CWnd* wnd, int event)
{
    m_app.GetSettings().GetHub().Subscribe(wnd, unsigned(event));
}

void CShellControlHost::UnsubscribeSettingsEvent(CWnd* wnd, int event)
{
    m_app.GetSettings().GetHub().Unsubscribe(wnd, unsigned(event));
}

int CShellControlHost::SettingsEventCount() const { return int(m_app.GetSettings().GetHub().GetEventCount()); }

void CShellControlHost::SubscribeAppEvent(CWnd* wnd, int event) { m_app.GetAppHub().Subscribe(wnd, unsigned(event)); }

void CShellControlHost::UnsubscribeAppEvent(CWnd* wnd, int event)
{
    m_app.GetAppHub().Unsubscribe(wnd, unsigned(event));
}
