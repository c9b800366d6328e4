// The e-mail account dialog and the test e-mail dialog, played through the
// dialog hook: presets, the port field, the test e-mail through a real
// loopback server, and what OK and Cancel store.
#include "FakeEmailFrame.h"
#include "AlertsUiFixture.h"
#include "LoopbackSmtp.h"
#include "TestSupport.h"

#include "alerts/EmailMan.h"
#include "alerts/EmailSettingsDlg.h"
#include "core/EmailThread.h"
#include "alerts/TestEmailDlg.h"
#include "shell/AppSettings.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using TestSupport::WaitFor;

namespace {

// Finds the control by id as a button and clicks it. The ASSERT_NE leaves only this helper on a
// missing button, so the test fails but the caller's following steps still run.
void Click(CDialog& dlg, int id)
{
    auto* b = dlg.GetDlgItemAs<CButton>(id);
    ASSERT_NE(b, nullptr);
    b->Click();
}

// Installs a dialog hook for this object's lifetime and restores the previous one on destruction,
// so a test's hook drives only the dialogs that test opens with DoModal.
struct HookScope {
    // SetDialogHook hands back the hook it replaces; that is what the destructor puts back.
    explicit HookScope(DialogHook hook) : old(SetDialogHook(std::move(hook))) {}
    ~HookScope() { SetDialogHook(old); }
    DialogHook old;
};

// Replaces message boxes for this object's lifetime with a hook that records each text and answers
// IDOK. A validation box then neither blocks the run nor goes unseen, and the previous hook comes
// back on destruction.
struct MessageBoxScope {
    MessageBoxScope()
    {
        // The lambda captures this, so the scope must outlive every box raised while the hook is
        // installed. Texts are appended in the order the boxes appear.
        old = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            texts << r.text;
            return IDOK;
        });
    }
    ~MessageBoxScope() { SetMessageBoxHook(old); }
    MessageBoxHook old;
    QStringList texts;
};

} // namespace

// Security types 1, 2 and 0 map to dropdown choices 0, 1 and 2, and back again. An unknown type
// such as 7 falls to choice 2, the choice for type 0.
TEST(EmailSettingsDlgTest, ConversionsAndPortText)
{
    const struct { int type, choice; } pairs[] = {{1, 0}, {2, 1}, {0, 2}};
    for (auto p : pairs) {
        EXPECT_EQ(SecurityTypeToChoice(p.type), p.choice);
        EXPECT_EQ(ChoiceToSecurityType(p.choice), p.type);
    }
    EXPECT_EQ(SecurityTypeToChoice(7), 2);
    // Empty text gives 0 and anything above 65535 gives -1. Surrounding spaces are ignored, and
    // reading stops at the first non-digit, so "12ab" gives 12.
    const struct { const char* text; int port; } ports[] = {
        {"", 0}, {"587", 587}, {"  25 ", 25}, {"65535", 65535}, {"65536", -1}, {"99999", -1}, {"12ab", 12}};
    for (auto p : ports)
        EXPECT_EQ(ParsePortText(p.text), p.port) << p.text;
    // A lone LF, a lone CR and an existing CRLF each come out as exactly one CRLF.
    EXPECT_EQ(NormaliseToCrLf("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
}

// A preset click fills the port and security choice but keeps the typed address. Clearing the port
// then stores 0, not the 25 set before the dialog opened.
TEST(EmailSettingsDlgTest, PresetKeepsTypedAddressAndEmptyPortIsZero)
{
    CEmailSettingsDlg dlg;
    dlg.m_nPort = 25;
    HookScope hook([](CDialog& d) {
        d.SetDlgItemText(IDC_EMAIL_ADDRESS, "me@example.org");
        // The button picks preset index 1 in kSmtpPresets (the server is checked below): port 465,
        // SSL checked, TLS unchecked.
        Click(d, IDC_EMAIL_YAHOO);
        EXPECT_EQ(d.GetDlgItemText(IDC_EMAIL_PORT), "465");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_EMAIL_SSL), BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_EMAIL_TLS), BST_UNCHECKED);
        EXPECT_EQ(d.GetDlgItemText(IDC_EMAIL_ADDRESS), "me@example.org");
        d.SetDlgItemText(IDC_EMAIL_PORT, "");
        Click(d, IDOK);
    });
    // DoModal runs the hook on the live dialog and the hook's OK click closes it, so the members
    // read below hold what OK stored.
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strServer, QString::fromLatin1(kSmtpPresets[1].server));
    EXPECT_EQ(dlg.m_nPort, 0);
    // The SSL choice is stored as security type 2.
    EXPECT_EQ(dlg.GetAccount().m_securityType, 2);
    EXPECT_EQ(dlg.m_strEmail, "me@example.org");
}

// Port 70000 raises the range message and the dialog stays open. The second OK, with 2525, is the
// one that closes it.
TEST(EmailSettingsDlgTest, PortAbove65535IsRefusedAndDialogStaysOpen)
{
    MessageBoxScope boxes;
    CEmailSettingsDlg dlg;
    HookScope hook([&](CDialog& d) {
        d.SetDlgItemText(IDC_EMAIL_PORT, "70000");
        Click(d, IDOK);
        d.SetDlgItemText(IDC_EMAIL_PORT, "2525");
        Click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Exactly one box appeared, so the valid second OK raised none.
    EXPECT_EQ(boxes.texts, QStringList{CEmailSettingsDlg::kPortRangeMessage});
    EXPECT_EQ(dlg.m_nPort, 2525);
}

TEST(EmailSettingsDlgTest, PasswordFieldIsMasked)
{
    CEmailSettingsDlg dlg;
    dlg.m_strPassword = "s3cret";
    HookScope hook([](CDialog& d) {
        auto* e = d.GetDlgItemAs<CEdit>(IDC_EMAIL_PASSWORD);
        ASSERT_NE(e, nullptr);
        // The edit masks its text yet holds the stored password unchanged.
        EXPECT_TRUE(e->GetStyle() & ES_PASSWORD);
        EXPECT_EQ(e->GetWindowText(), "s3cret");
    });
    dlg.DoModal();
}

// The test e-mail dialog starts with the given recipient and fixed subject and message. OK is
// enabled only while the recipient field has text, and one character is enough.
TEST(EmailSettingsDlgTest, TestDialogStartsWithAccountAddressAndSendNeedsRecipient)
{
    CTestEmailDlg dlg;
    dlg.m_strRecipient = "me@example.org";
    HookScope hook([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_TEST_RECIPIENT), "me@example.org");
        EXPECT_EQ(d.GetDlgItemText(IDC_TEST_SUBJECT), "Kestrum Test Email");
        EXPECT_EQ(d.GetDlgItemText(IDC_TEST_MESSAGE), "This is a test email from Kestrum.");
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        d.SetDlgItemText(IDC_TEST_RECIPIENT, "");
        EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        d.SetDlgItemText(IDC_TEST_RECIPIENT, "x");
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
    });
    dlg.DoModal();
}

// The test e-mail goes out at once with the values shown, not the stored
// ones, even with notifications disabled; cancelling afterwards stores nothing.
TEST(EmailSettingsDlgTest, TestEmailIsSentThroughLoopbackServerWithShownValues)
{
    // Starts a local SMTP server with a listener named "plain". A start failure stops the test and
    // prints the server's error.
    LoopbackSmtp server;
    ASSERT_TRUE(server.Start({"plain"})) << server.Error().toStdString();
    FakeEmailFrame frame;
    // The manager's host provider returns an empty account, so whatever reaches the server below
    // can only come from the values typed into the dialog.
    CEmailMan man(&frame, [] { return CSmtpHostInfo{}; });

    CEmailSettings settings;
    // Messages the settings would show are dropped, so no box waits for input.
    settings.m_showMessage = [](const QString&) {};
    // A snapshot of the stored account, compared with the account after Cancel.
    const CSmtpHostInfo before = settings.HostInfo();

    // One hook serves both dialogs. The send-test click opens the test e-mail dialog inside the
    // account dialog's click; that dialog is recognised by its type and answered with OK. Control
    // then returns to the account dialog, which cancels.
    HookScope hook([&](CDialog& d) {
        if (auto* test = dynamic_cast<CTestEmailDlg*>(&d)) {
            // The recipient starts as the address typed into the account dialog, not the stored
            // one.
            EXPECT_EQ(test->GetDlgItemText(IDC_TEST_RECIPIENT), "alice@example.com");
            test->SetDlgItemText(IDC_TEST_RECIPIENT, "bob@example.com");
            test->SetDlgItemText(IDC_TEST_SUBJECT, "Bench check");
            test->SetDlgItemText(IDC_TEST_MESSAGE, "line one\nline two");
            Click(*test, IDOK);
            return;
        }
        auto* dlg = dynamic_cast<CEmailSettingsDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        // Setting the manager before the send-test click makes the test e-mail go through this
        // manager, so the pending-count wait below can see it finish.
        dlg->m_pEmailMan = &man;
        d.SetDlgItemText(IDC_EMAIL_SERVER, "127.0.0.1");
        d.SetDlgItemText(IDC_EMAIL_PORT, QString::number(server.Port("plain")));
        // No security, to match the plain listener.
        Click(d, IDC_EMAIL_NONE);
        d.SetDlgItemText(IDC_EMAIL_ADDRESS, "alice@example.com");
        d.SetDlgItemText(IDC_EMAIL_PASSWORD, "s3cret");
        d.SetDlgItemText(IDC_EMAIL_SENDER, "Bench 4");
        // Notifications are disabled, and the test e-mail still goes out.
        d.CheckDlgButton(IDC_EMAIL_DISABLE, BST_CHECKED);
        Click(d, IDC_EMAIL_SEND_TEST);
        Click(d, IDCANCEL);
    });
    CAppSettings appSettings;
    // The result is Cancel even though a test e-mail was sent meanwhile.
    EXPECT_EQ(RunEmailAccountDialog(nullptr, settings, appSettings, nullptr), IDCANCEL);

    // The send finishes later; WaitFor polls until the manager holds no pending job.
    ASSERT_TRUE(WaitFor([&] { return man.GetPendingCount() == 0; }));
    // Neither an error nor a status message was posted to the frame.
    EXPECT_TRUE(frame.Messages().isEmpty()) << frame.Messages().join("|").toStdString();
    const QList<QJsonObject> mails = server.WaitForEntries(server.Port("plain"), 2);
    ASSERT_EQ(mails.size(), 2); // authentication, message
    EXPECT_TRUE(mails[1].value("rcpt_tos").toArray().toVariantList().contains("bob@example.com"));
    // The raw data of the first message: headers end in CRLF, the From line joins sender name and
    // address, and the body's LF has become CRLF.
    const QByteArray data = server.Messages(server.Port("plain")).value(0);
    EXPECT_TRUE(data.contains("\r\nSubject: Bench check\r\n"));
    EXPECT_TRUE(data.contains("From: Bench 4 <alice@example.com>"));
    EXPECT_TRUE(data.contains("\r\n\r\nline one\r\nline two\r\n"));
    // Cancelled: the stored account is untouched.
    EXPECT_EQ(settings.HostInfo().m_server, before.m_server);
    EXPECT_EQ(settings.HostInfo().m_email, before.m_email);
}

// OK after a preset click stores the account through the settings object and the subject in the
// application settings. The IDC_EMAIL_GMAIL preset gives port 587 and security type 1.
TEST(EmailSettingsDlgTest, OkStoresAccountAndSubject)
{
    CEmailSettings settings;
    settings.m_showMessage = [](const QString&) {};
    CAppSettings appSettings;
    HookScope hook([](CDialog& d) {
        d.SetDlgItemText(IDC_EMAIL_ADDRESS, "lab@example.org");
        d.SetDlgItemText(IDC_EMAIL_PASSWORD, "s3cret");
        d.SetDlgItemText(IDC_EMAIL_SUBJECT, "Bench alert");
        Click(d, IDC_EMAIL_GMAIL);
        // Saves a picture of the filled dialog to the path GalleryPath gives; a failed save fails
        // the test.
        EXPECT_TRUE(d.grab().toImage().save(GalleryPath("email-account-dialog.png")));
        Click(d, IDOK);
    });
    EXPECT_EQ(RunEmailAccountDialog(nullptr, settings, appSettings, nullptr), IDOK);
    EXPECT_EQ(settings.HostInfo().m_email, "lab@example.org");
    EXPECT_EQ(settings.HostInfo().m_port, 587);
    EXPECT_EQ(settings.HostInfo().m_securityType, 1);
    EXPECT_EQ(appSettings.emailTextSubject(), "Bench alert");
}
