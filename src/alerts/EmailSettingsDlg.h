#pragma once
// The e-mail account dialog: the SMTP account, the subject of every
// notification and the switch that disables them, with three preset servers
// and a test e-mail sent at once from the values shown. The dialog edits its
// own copies; RunEmailAccountDialog fills it and stores the result on OK.
#include "alerts/SmtpHostInfo.h"
#include "platform/system/Dialog.h"

class CAppSettings;

#include <QString>

class CEmailMan;
class CEmailThread;

enum : int {
    IDD_EMAIL_SETTINGS = 466,
    IDC_EMAIL_SERVER = 1057,
    IDC_EMAIL_PORT = 1058,
    IDC_EMAIL_TLS = 1059,
    IDC_EMAIL_SSL = 1060,
    IDC_EMAIL_NONE = 1069,
    IDC_EMAIL_GMAIL = 1066,
    IDC_EMAIL_YAHOO = 1067,
    IDC_EMAIL_HOTMAIL = 1068,
    IDC_EMAIL_ADDRESS = 1080,
    IDC_EMAIL_PASSWORD = 1081,
    IDC_EMAIL_SENDER = 1082,
    IDC_EMAIL_SUBJECT = 1087,
    IDC_EMAIL_DISABLE = 1168,
    IDC_EMAIL_SEND_TEST = 1214,
    IDC_EMAIL_PICTURE = 1215,
};

// Security type (0 none, 1 STARTTLS, 2 TLS) to the radio choice (0 "TLS",
// 1 "SSL", 2 "None") and back.
int SecurityTypeToChoice(int securityType);
int ChoiceToSecurityType(int choice);

// The port as typed: its leading decimal digits, 0 without any; -1 when the
// number is above 65535.
int ParsePortText(const QString& text);

// Text with every line end (CR LF, lone CR, lone LF) as CR LF.
QString NormaliseToCrLf(const QString& text);

// A test e-mail job as the dialog sends it: the account values given, one
// e-mail recipient, priority 3, no title line.
CEmailThread* BuildTestEmailJob(const CSmtpHostInfo& account, const QString& recipient, const QString& subject,
                                const QString& message);

class CEmailSettingsDlg : public CDialogEx {
    Q_OBJECT

public:
    static constexpr const char* kPortRangeMessage = "Enter a port number between 0 and 65535.";

    explicit CEmailSettingsDlg(CWnd* parent = nullptr);

    // The account to edit (password in clear only in memory) and back.
    void SetAccount(const CSmtpHostInfo& info);
    CSmtpHostInfo GetAccount() const;
    // The stored password, come after the dialog opened: shown unless the
    // user has typed in the password field meanwhile.
    void ShowArrivedPassword(const QString& password);
    // Whether the password taken on OK is another than the one shown.
    bool PasswordEdited() const { return m_strPassword != m_strPasswordShown; }

    int m_nSecurityChoice = 0; // 0 TLS, 1 SSL, 2 None
    QString m_strEmail;
    QString m_strPassword;
    int m_nPort = 0;
    QString m_strSenderName;
    QString m_strServer;
    QString m_strSubject;
    int m_nDisable = 0;
    // Not shown: the account's extra CA file, kept for the test e-mail and OK.
    QString m_strTlsCaFile;

    // Where the test e-mail goes; none: the test e-mail is not sent.
    CEmailMan* m_pEmailMan = nullptr;

    void ApplyPreset(int row);
    void OnSendTestEmail();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(bool save) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // Takes the controls' values; false (after saying so) when the port is out of range.
    bool TakeValues();
    bool m_bPortValid = true;
    QString m_strPasswordShown; // the account's password as the dialog showed it
};

// Runs the dialog on the stored account and the "EmailTextSubject" setting;
// on OK stores both (the settings broadcast the change, then save). Returns
// the dialog's result.
int RunEmailAccountDialog(CWnd* parent, CEmailSettings& settings, CAppSettings& appSettings, CEmailMan* emailMan);
