#pragma once
// The dialog that asks how many copies of a tool window to make, into which
// open sheet, and (for a count-down timer) whether the copies keep the state
// of the window they copy. Its choices are remembered in the settings
// "PreserveReplicateStatus" and "ReplicateCount".
#include "platform/system/Dialog.h"

#include <QString>

#include <vector>

class CView;

// Dialog and control ids.
enum : int {
    IDD_REPLICATE = 565,
    IDC_REPLICATE_COUNT = 1143,
    IDC_REPLICATE_SHEET = 1144,
    IDC_REPLICATE_SPIN = 1145,
    IDC_REPLICATE_NAME = 1146,
    IDC_REPLICATE_MAX = 1147,
    IDC_REPLICATE_PRESERVE = 1149,
    IDC_REPLICATE_RESET = 1150,
    IDC_REPLICATE_STATUS = 1151,
    IDC_REPLICATE_PICTURE = 1152,
};

// Help topics of dialogs are 0x20000 + the dialog id.
inline constexpr int HID_DIALOG_BASE = 0x20000;

class CAppSettings;

// Set the window name, the show-status flag and the current sheet, then
// DoModal; on IDOK read the count, the status choice and the chosen sheet.
class CReplicateDlg : public CDialogEx {
    Q_OBJECT

public:
    // settings: where the count and the status choice start from and are kept.
    explicit CReplicateDlg(CAppSettings& settings, CWnd* parent = nullptr);

    // Digits the count field takes; the spin runs from 0 to 10^digits - 1.
    static constexpr int kCountDigits = 2;

    QString m_strWindowName;
    int m_nCount = 0;
    int m_nStatusChoice = 0;     // 0 keep play/pause/stop/ended, 1 reset the timers
    int m_nShowStatusChoice = 0; // 1 for a count-down timer window
    CView* m_pCurrentSheet = nullptr;
    CView* m_pChosenSheet = nullptr; // result; nullptr when none was chosen

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(bool save) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    CAppSettings& m_settings;

    // The open sheets' views, in the order of the templates and documents
    // (a document still being read is not open yet).
    static std::vector<CView*> OpenSheets();

    void HideStatusChoice();
    void FillSheets();
    // Keeps the sheet list in step with sheets opened, closed, renamed and
    // brought to the front while the dialog is up.
    void FollowSheets();
    void SheetsChanged();
    void FrontChanged();

    CView* m_pFrontSheet = nullptr; // marked " (Current Sheet)"
};
