/*
 * Installs into the sheet-load hooks the action that shows a sheet's past alerts, and clears it
 * again. The action loops: it marks the list shown, then runs the dialog with a host. The host
 * reaches the sheet's queue, and reaches the account through the main frame when one exists, else
 * through the services. The dialog is shown again if alerts were added while it ran.
 */
#include "app/PastAlertsWiring.h"

#include "alerts/PastAlertsDlg.h"
#include "app/KestrumServices.h"
#include "shell/AppSettings.h"
#include "shell/MainFrame.h"
#include "shell/SheetLoadHooks.h"
#include "shell/WimbrellTimerView.h"

#include <QPointer>

namespace {

// The dialog's view of one sheet and of the main frame.
class SheetPastAlertsHost final : public IPastAlertsHost {
public:
    SheetPastAlertsHost(CKestrumServices& services, CWimbrellTimerView& view) : m_services(services), m_view(view) {}

    CEmailViewMan* Queue() override { return m_services.QueueFor(&m_view); }
    bool ConfirmSmtpConfiguration() override
    {
        if (CMainFrame* frame = GetMainFrame())
            return frame->ConfirmSmtpConfiguration();
        return m_services.IsSmtpConfigurationComplete();
    }
    void ShowEmailAccountDialog() override
    {
        if (CMainFrame* frame = GetMainFrame())
            frame->ShowEmailAccountDialog();
        else
            m_services.ShowEmailAccountDialog(&m_view);
    }
    CTimeTextSettings TimeTextSettings() const override { return m_services.Settings().GetTimeTextSettings(); }

private:
    CKestrumServices& m_services;
    CWimbrellTimerView& m_view;
};

} // namespace

void WirePastAlerts(CKestrumServices& services)
{
    SheetLoadHooks hooks = GetSheetLoadHooks();
    hooks.showPastAlerts = [&services](CWimbrellTimerView& view) {
        // Becomes null if the sheet is destroyed while the dialog runs, so view is not touched
        // afterwards.
        const QPointer<CWimbrellTimerView> alive(&view);
        for (;;) {
            CPastAlerts& alerts = SheetPastAlerts(&view);
            if (alerts.IsShown())
                return; // the list that is up
            // With 3 alerts listed here and 5 after closing, the loop shows the dialog again.
            const int listed = alerts.GetAlertCount();
            alerts.SetShown(true);
            SheetPastAlertsHost host(services, view);
            CWnd* parent = GetMainFrame();
            ShowPastAlertsDialog(alerts, &host, parent ? parent : &view);
            if (!alive)
                return;
            alerts.SetShown(false);
            // Alerts missed while it was up (the program stood still) are
            // listed with the others once it closes.
            if (alerts.GetAlertCount() <= listed)
                return;
        }
    };
    SetSheetLoadHooks(hooks);
}

void UnwirePastAlerts()
{
    SheetLoadHooks hooks = GetSheetLoadHooks();
    // Only this hook is cleared, and the other hooks in the copy are set back unchanged.
    hooks.showPastAlerts = nullptr;
    SetSheetLoadHooks(hooks);
}
