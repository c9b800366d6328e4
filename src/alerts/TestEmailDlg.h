#pragma once
// The test e-mail dialog: a recipient, a subject and a message; "Send" only
// while the recipient field holds something.
#include "platform/system/Dialog.h"

#include <QString>

enum : int {
    IDD_TEST_EMAIL = 577,
    IDC_TEST_RECIPIENT = 1080,
    IDC_TEST_SUBJECT = 1087,
    IDC_TEST_MESSAGE = 1217,
    IDC_TEST_PICTURE = 1216,
};

class CTestEmailDlg : public CDialogEx {
    Q_OBJECT

public:
    explicit CTestEmailDlg(CWnd* parent = nullptr);

    QString m_strRecipient;
    QString m_strMessage = QStringLiteral("This is a test email from Kestrum.");
    QString m_strSubject = QStringLiteral("Kestrum Test Email");

    void UpdateSendButton();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(bool save) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
