// The SMTP account in the profile: defaults, round trip with the protected
// password, the stored forms that are refused, and the change broadcast.
#include "TestSupport.h"

#include "alerts/SmtpHostInfo.h"
#include "foundation/KestrumMessages.h"
#include "platform/base/Profile.h"
#include "platform/system/SecretStore.h"
#include "platform/system/Wnd.h"

#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

const QString kSection = "SMTP Host Info";

class SettingsWatcher : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_EMAIL_SETTINGS_CHANGED) {
            ++calls;
            emailWhenCalled = Profile::GetString(kSection, "Email");
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    int calls = 0;
    QString emailWhenCalled;
};

} // namespace

class EmailSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Profile::RemoveSection(kSection); }
    QStringList shown;
    std::unique_ptr<CEmailSettings> Fresh()
    {
        auto s = std::make_unique<CEmailSettings>();
        s->m_showMessage = [this](const QString& t) { shown << t; };
        s->Load();
        s->WaitForPassword();
        return s;
    }
};

TEST_F(EmailSettingsTest, FirstStartDefaultsAreIncomplete)
{
    const auto settings = Fresh();
    const CSmtpHostInfo& i = settings->m_info;
    EXPECT_EQ(i.m_server, "smtp.gmail.com");
    EXPECT_EQ(i.m_port, 587);
    EXPECT_EQ(i.m_securityType, 1);
    EXPECT_TRUE(i.m_email.isEmpty() && i.m_password.isEmpty() && i.m_senderName.isEmpty());
    EXPECT_EQ(i.m_disable, 0);
    EXPECT_FALSE(i.IsComplete());
}

TEST_F(EmailSettingsTest, RoundTripKeepsThePasswordProtected)
{
    auto s = Fresh();
    s->SetHostInfo({"mail.example.org", 465, 0, "lab@example.org", "Pässwort 1", "Bench", 1, ""});
    Profile::Flush();
    QFile f(Profile::FilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray stored = f.readAll();
    EXPECT_FALSE(stored.contains("Pässwort") || stored.contains("P\\xe4sswort") || stored.contains("sswort"));

    const CSmtpHostInfo i = Fresh()->m_info;
    EXPECT_EQ(i.m_server, "mail.example.org");
    EXPECT_EQ(i.m_port, 465);
    EXPECT_EQ(i.m_securityType, 0); // 0 stands as read
    EXPECT_EQ(i.m_password, "Pässwort 1");
    EXPECT_EQ(i.m_disable, 1);
    EXPECT_TRUE(i.IsComplete());
    EXPECT_TRUE(shown.isEmpty());

    // A save as at exit writes no password, whatever the account holds.
    s->m_info.m_password = "never entered";
    s->Save();
    EXPECT_EQ(Fresh()->m_info.m_password, "Pässwort 1");

    CSmtpHostInfo cleared = s->m_info; // an empty password entered is stored like any other
    cleared.m_password.clear();
    s->SetHostInfo(cleared);
    EXPECT_EQ(Fresh()->m_info.m_password, "");
}

// Nothing entered, nothing written: a save of an account whose password was
// never read or typed leaves no password behind.
TEST_F(EmailSettingsTest, SaveWithoutAnEnteredPasswordWritesNone)
{
    auto s = Fresh();
    CSmtpHostInfo info = s->m_info;
    info.m_email = "lab@example.org";
    s->SetHostInfo(info);
    s->Save();
    EXPECT_FALSE(Profile::Exists(kSection, "ServerInfo"));
    EXPECT_EQ(Profile::GetString(kSection, "Email"), "lab@example.org");
}

TEST_F(EmailSettingsTest, StoredFormsThatAreRefused)
{
    auto s = Fresh();
    s->SetHostInfo({"mail.example.org", 587, 1, "lab@example.org", "secret", "", 0, ""});

    Profile::WriteInt(kSection, "SecurityType", 7);
    Profile::WriteInt(kSection, "Port", 0);
    CSmtpHostInfo i = Fresh()->m_info;
    EXPECT_EQ(i.m_securityType, 1);
    EXPECT_FALSE(i.IsComplete()); // port 0

    // Another entropy text: the password comes back empty, and the user is
    // asked once to enter it again.
    Profile::WriteString(kSection, "ProtectionEntropy", "another text");
    EXPECT_EQ(Fresh()->m_info.m_password, "");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("password could not be read")) << shown[0].toStdString();
    shown.clear();
    Profile::Remove(kSection, "ProtectionEntropy");
    EXPECT_EQ(Fresh()->m_info.m_password, "secret");

    Profile::WriteString(kSection, "ServerInfo", "secret"); // not binary: ignored
    EXPECT_EQ(Fresh()->m_info.m_password, "");
    EXPECT_TRUE(shown.isEmpty());

    EXPECT_EQ(CEmailSettings::MakeEntropy("abc"), QByteArray("\x03\x01" "c"));
}

TEST_F(EmailSettingsTest, SetHostInfoBroadcastsOnceBeforeWriting)
{
    auto s = Fresh();
    SettingsWatcher w;
    ASSERT_TRUE(w.Create("watcher", 0, CRect(0, 0, 10, 10), nullptr));
    s->Hub().Subscribe(&w, 0);
    CSmtpHostInfo changed = s->m_info;
    changed.m_email = "new@example.org";
    s->SetHostInfo(changed);
    EXPECT_EQ(w.calls, 1);
    EXPECT_EQ(w.emailWhenCalled, "");
    EXPECT_EQ(Profile::GetString(kSection, "Email"), "new@example.org");
    s->Hub().Unsubscribe(&w, 0);
    s->SetHostInfo(changed);
    EXPECT_EQ(w.calls, 1);
    w.DestroyWindow();
}

// A store whose file cannot be written: the first save already says so, and
// nothing claims to have been saved.
TEST_F(EmailSettingsTest, UnwritableStoreIsReportedOnTheFirstSave)
{
    const QString home = QFileInfo(Profile::FilePath()).absolutePath();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.path() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Profile::SetDirectoryForTesting(blocker.fileName() + "/Halvoren Rovidizozo");

    auto s = Fresh();
    s->m_info.m_server = "smtp.example.org";
    s->Save();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Could not open the registry to save your settings!  You will have to reenter"));
    // A value written anyway does not reach the disk, and the flush says so.
    Profile::WriteInt(kSection, "Port", 25);
    EXPECT_FALSE(Profile::Flush());

    Profile::SetDirectoryForTesting(home);
    shown.clear();
    s->Save();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(Profile::GetString(kSection, "SMTPServer"), "smtp.example.org");
}

// Run under a session bus with a keyring: a password saved while no keyring
// ran is still read from the file, and a save as at exit leaves it there; a
// password the user enters goes into the keyring and leaves none in the
// settings file; it reads back from the keyring.
const TestSupport::ChildEntry g_keyringSettings("email-settings-keyring", [] {
    QStringList shown;
    auto fresh = [&] {
        auto s = std::make_unique<CEmailSettings>();
        s->m_showMessage = [&](const QString& t) { shown << t; };
        s->Load();
        s->WaitForPassword();
        return s;
    };
    auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        return 1;
    };
    auto storedBytes = [] {
        Profile::Flush();
        QFile f(Profile::FilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    CKeyringSecretStore::SetBusForTesting(QDBusConnection(QStringLiteral("kestrum-no-keyring")));
    {
        auto before = fresh();
        before->SetHostInfo({"mail.example.org", 587, 1, "lab@example.org", "Pässwort 1", "", 0, ""});
    }
    if (!Profile::Exists(kSection, "ServerInfo"))
        return fail("without a keyring the password did not go to the file");

    CKeyringSecretStore::SetBusForTesting(std::nullopt);
    auto settings = fresh();
    if (settings->m_info.m_password != "Pässwort 1")
        return fail("the password saved in the file before was not read");
    settings->Save();
    if (!Profile::Exists(kSection, "ServerInfo"))
        return fail("a save without a new password moved the password");
    CSmtpHostInfo entered = settings->m_info;
    entered.m_password = "Pässwort 2";
    settings->SetHostInfo(entered);
    if (Profile::Exists(kSection, "ServerInfo") || storedBytes().contains("sswort"))
        return fail("the settings file kept the password");
    if (fresh()->m_info.m_password != "Pässwort 2")
        return fail("the password did not come back from the keyring");
    if (!shown.isEmpty())
        return fail(qPrintable("a message was shown: " + shown.front()));
    return 0;
});

TEST_F(EmailSettingsTest, PasswordGoesToTheKeyringWhereOneRuns)
{
    if (!CKeyringSecretStore::IsBuiltIn())
        GTEST_SKIP() << "built without keyring support";
    QString output, skipped;
    const int exitCode = TestSupport::RunChildWithKeyring("email-settings-keyring", &output, &skipped);
    if (exitCode == -1)
        GTEST_SKIP() << skipped.toStdString();
    EXPECT_EQ(exitCode, 0) << output.toStdString();
}
