#pragma once
// The small captionless progress message ("Loading...", "Adding...",
// "Replicating...") a sheet shows during a long operation. Made modeless
// over its owner with CreateModeless, shown with ShowWindow, its texts set
// with SetDlgItemText, and destroyed when the operation ends.
#include "platform/system/Dialog.h"

enum : int {
    IDD_MESSAGE = 478,
    IDC_MESSAGE_TEXT = 1105,   // the message
    IDC_MESSAGE_DETAIL = 1106, // the window being processed
    IDC_MESSAGE_PICTURE = 1107,
};

class CMessageDlg : public CDialogEx {
    Q_OBJECT

public:
    explicit CMessageDlg(CWnd* owner = nullptr);

protected:
    BOOL OnInitDialog() override;

private:
    CWnd* m_pOwner;
};
