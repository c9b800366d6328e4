#pragma once
// The two small questions of a sheet: whether to resume the timers that
// were running when a loaded sheet was saved ("Resume Timers"), and which
// data the Clear Data command clears ("Clear Data").
#include "platform/system/Dialog.h"

enum : int {
    IDD_ASKRESUME = 561,
    IDC_ASKRESUME_TEXT = 1219,
    IDC_ASKRESUME_PICTURE = 1220,
    IDD_CLEARDATA = 566,
    IDC_CLEAR_HISTORY = 1154,
    IDC_CLEAR_LAPS = 1155,
    IDC_CLEARDATA_PICTURE = 1156,
};

// Set the sheet's file name, then DoModal: IDOK for "Yes", IDCANCEL for
// "No", Esc or the close box.
class CAskResumeDlg : public CDialogEx {
    Q_OBJECT

public:
    explicit CAskResumeDlg(CWnd* parent = nullptr);
    QString m_strName;

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// Both boxes start ticked; after IDOK the two flags hold the user's choice.
class CClearDataDlg : public CDialogEx {
    Q_OBJECT

public:
    explicit CClearDataDlg(CWnd* parent = nullptr);
    int m_bClearHistory = 1;
    int m_bClearLaps = 1;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(bool save) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// The resume question's text with the name put in once, as text.
QString ResumeQuestionText(const QString& name);
