#include "app/KestrumServices.h"

#include "alerts/EmailSettingsDlg.h"
#include "alerts/EmailViewMan.h"
#include "alerts/NotifyBubble.h"
#include "alerts/PastAlerts.h"
#include "alerts/PopupSettingsDlg.h"
#include "shell/AppSettings.h"
#include "shell/CommandIds.h"

CKestrumServices::CKestrumServices(CAppSettings& settings)
    : m_settings(settings),
      m_emailMan(std::make_unique<CEmailMan>(
          nullptr, [this] { return AccountToSend(); }, [this] { return m_settings.emailTextSubject(); }))
{
    // A queue asking begins a read left for later, as a send would.
    m_emailMan->SetAccountPending([this] {
        m_emailSettings.ReadPassword();
        return m_emailSettings.IsPasswordPending();
    });
}

CSmtpHostInfo CKestrumServices::AccountToSend()
{
    // A send never leaves with the password still to come.
    m_emailSettings.WaitForPassword();
    return m_emailSettings.HostInfo();
}

CKestrumServices::~CKestrumServices()
{
    m_emailMan->SetFrame(nullptr);
    m_emailMan.reset();
}

void CKestrumServices::AttachFrame(CWnd* frame)
{
    m_frame = std::make_unique<CEmailFrameWnd>(frame);
    m_emailMan->SetFrame(m_frame.get());
}

void CKestrumServices::DetachFrame()
{
    m_emailMan->SetFrame(nullptr);
    m_frame.reset();
}

void CKestrumServices::SendAllAndWait()
{
    m_emailMan->ResetGate();
    // A password still to come is waited for before any queue gives up its
    // jobs: the wait runs the event loop, in which a queue may send or go.
    m_emailSettings.WaitForPassword();
    for (CEmailViewMan* queue : m_emailMan->ViewMans())
        queue->SendAll();
    m_emailMan->WaitForThreads();
}

void CKestrumServices::DeleteAllAndCancel()
{
    m_emailMan->DeleteAllViewMans();
    m_emailMan->AbortAll();
}

void CKestrumServices::DismissAllNotifyBubbles() { ::DismissAllNotifyBubbles(); }

void CKestrumServices::SheetCreated(const CWimbrellTimerView* sheet) { QueueFor(sheet); }

void CKestrumServices::SheetDestroyed(const CWimbrellTimerView* sheet)
{
    ForgetSheetPastAlerts(sheet);
    m_emailMan->ReleaseViewMan(sheet);
}

CEmailViewMan* CKestrumServices::QueueFor(const CWimbrellTimerView* sheet)
{
    for (CEmailViewMan* queue : m_emailMan->ViewMans())
        if (queue->GetOwner() == sheet)
            return queue;
    return m_emailMan->CreateViewMan(sheet);
}

int CKestrumServices::ShowEmailAccountDialog(CWnd* parent)
{
    return RunEmailAccountDialog(parent, m_emailSettings, m_settings, m_emailMan.get());
}

void CKestrumServices::ShowPopupNotificationSettings(CWnd* parent)
{
    CPopupNotificationSettingsDlg dlg(m_settings, parent);
    dlg.m_bubbleCount = [] { return NotifyBubbleCount(); };
    dlg.m_dismissAll = [] { ::DismissAllNotifyBubbles(); };
    dlg.DoModal();
}
