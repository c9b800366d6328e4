#pragma once
// The notification panel of a count-down or alarm timer's settings bar:
// one recipient row per notifier of the bound timer, the buttons that add
// rows, import and export notifier files and open the e-mail account dialog,
// and the account's state in its caption ("(Disabled!) ", "(Not
// Configured!) ") and beside "Configure...".
//
// The settings bar binds it to a timer with SetNotifiers and hosts it like
// any other panel: the panel tells the bar WM_BAR_RECALC_LAYOUT when its
// height changes.
#include "alerts/NotifierOwner.h"
#include "alerts/NotifyRows.h"
#include "controls/KestrumWnd.h"
#include "controls/StandardButton.h"

#include <QString>

#include <functional>

class CEmailSettings;
class CTimerNotifyWnd;

// Makes a new notification panel's connections (its account, where
// "Configure..." leads) before the panel is created.
using NotifyPanelConnector = std::function<void(CTimerNotifyWnd&)>;

class CTimerNotifyWnd : public CKestrumWnd {
    Q_OBJECT

public:
    enum : UINT {
        IDC_ADD_EMAIL = 337,
        IDC_ADD_TEXT = 338,
        IDC_IMPORT = 434,
        IDC_EXPORT = 435,
        IDC_CONFIGURE = 444,
    };
    static constexpr const char* kTitle = "Text Messages (%d) & Emails (%d)";
    static constexpr int kHelpTopic = 0x20000 + 471;

    CTimerNotifyWnd();
    ~CTimerNotifyWnd() override;

    // The account the panel reports on (none: "Not Configured"); given
    // before the panel is created.
    void SetEmailSettings(CEmailSettings* settings) { m_pEmailSettings = settings; }
    BOOL CreatePanel(CWnd* parent, UINT id);

    // Binds the panel to a timer (nullptr: none); the same timer again does nothing.
    void SetNotifiers(INotifierOwner* timer);
    INotifierOwner* GetTimer() const { return m_pTimer; }

    CEmailNotifyCtrl* AddEmailRow(bool layoutNow, const QString& address, CNotifierGroup* group);
    CSMSNotifyCtrl* AddTextRow(bool layoutNow, const QString& provider, const QString& addressTemplate,
                               const QString& phone, CNotifierGroup* group);
    void ResizeAndNotify();
    // Unlinks the row's notifier and deletes it; the row window goes once the
    // handler that asked has returned. Marks the sheet modified.
    void RemoveRow(CTimerNotifyCtrl* row);
    void RemoveAllRows();
    void DetachRows();
    void RefreshEmailStatus();
    void UpdateCaption() override;
    void Layout(int width) override;
    // The text beside "Configure...": "Disabled!", "Configuration incomplete!" or none.
    QString WarningText() const;

    // The commands, also for tests.
    void OnAddEmail();
    void OnAddText();
    void OnImport();
    void OnExport();

    int m_bNotConfigured = 0;
    int m_bDisabled = 0;
    int m_nEmailCount = 0;
    int m_nTextCount = 0;
    QString m_strLastFile;
    CStandardButton m_btnImport, m_btnExport, m_btnAddEmail, m_btnAddText, m_btnConfigure;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnPaint() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

signals:
    // "Configure...": the user asks for the e-mail account dialog.
    void configureRequested();

private:
    void OnRowChanged(CTimerNotifyCtrl* row);
    void MarkModified();
    CNotifierList* List() const { return m_pTimer ? &m_pTimer->Notifiers() : nullptr; }

    INotifierOwner* m_pTimer = nullptr;
    // The timer an import dialog was opened for, while it runs; cleared when
    // that timer closes.
    INotifierOwner* m_pImportTarget = nullptr;
    CEmailSettings* m_pEmailSettings = nullptr;
};

// The caption for the counts and the account state.
QString NotifyPanelCaption(int textCount, int emailCount, bool disabled, bool notConfigured);
