#pragma once
// The "Alerted Timers" dialog: the alerts a sheet's timers raised while it
// was closed, in a checked list, with their notifications sent on request.
#include "alerts/PastAlerts.h"
#include "controls/KestrumListCtrl.h"
#include "platform/system/Dialog.h"

enum : int {
    IDD_PAST_ALERTS = 558,
    IDC_PAST_HEADER = 1089,
    IDC_PAST_CHECK_ALL = 1137,
    IDC_PAST_UNCHECK_ALL = 1138,
    IDC_PAST_SEND = 1139,
    IDC_PAST_SELECTION = 1142,
    IDC_PAST_CONFIGURE = 1218,
    IDC_PAST_LIST = 1219,
};

enum : UINT {
    ID_PAST_CHECK_TIMER = 33145,
    ID_PAST_UNCHECK_TIMER = 33146,
    ID_PAST_SORT_TITLE_UP = 33147,
    ID_PAST_SORT_TITLE_DOWN = 33148,
};

class CPastAlertsDlg;

class CPastAlertsListCtrl : public CKestrumListCtrl {
    Q_OBJECT

public:
    static constexpr const char* kSent = "<sent>";

    CPastAlertsListCtrl();

    void FillFromPastAlerts(CPastAlerts* alerts, const CTimeTextSettings& timeTexts);
    // The send command; host gives the queue and the account check.
    void SendChecked(IPastAlertsHost* host);
    void SetChecksOfWindow(const CWnd* wnd, int checked);
    void OnMenuCommand(UINT id);
    // Shows the row menu (row -1: below the last row).
    void ShowRowMenu(int row, CPoint screenPoint);

    int CompareRows(int a, int b) override;
    int CanChangeCheck(int row, int column, int newState) override;

    int m_nTitleSortMode = 0;
    int m_nSelectedCount = 0;
    CPastAlertsDlg* m_pDialog = nullptr;

protected:
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CPastAlertsEntry* EntryOf(int row) const { return static_cast<CPastAlertsEntry*>(GetEntry(row).m_pItem); }
    static int JobCount(const CPastAlertsEntry* e)
    {
        return e && e->m_job ? e->m_job->m_emailCount + e->m_job->m_textCount : 0;
    }
    CPastAlerts* m_pAlerts = nullptr;
};

class CPastAlertsDlg : public CDialogEx {
    Q_OBJECT

public:
    static constexpr int kMinWidth = 760;
    static constexpr int kMinHeight = 250;

    CPastAlertsDlg(CPastAlerts* alerts, IPastAlertsHost* host, CWnd* parent = nullptr);

    void UpdateSelectionLabel();
    void LayoutControls();

    CPastAlerts* m_pAlerts;
    IPastAlertsHost* m_pHost;
    CPastAlertsListCtrl m_list;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// Cell texts of a record.
QString PastAlertTypeText(const CPastAlertRecord& record);
QString PastAlertStepText(const CPastAlertRecord& record);
QString PastAlertFrequencyText(const CPastAlertRecord& record);

// Runs the alerted-timers dialog on the alerts, modally.
void ShowPastAlertsDialog(CPastAlerts& alerts, IPastAlertsHost* host, CWnd* parent = nullptr);
