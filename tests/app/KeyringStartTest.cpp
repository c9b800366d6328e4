// The program starts without waiting for the desktop's keyring: the main
// window is up while the keyring still has to answer; the notification
// panel's caption follows the password when it comes; a save before the
// answer (or after a read that failed) keeps the password the keyring holds;
// mail sent before the answer waits for it and logs in with it, also when
// the program closes meanwhile; a keyring that hangs is told only when a
// password may be kept there, and as a keyring that did not answer.
#include "alerts/EmailMan.h"
#include "alerts/EmailSettingsDlg.h"
#include "alerts/SmtpHostInfo.h"
#include "alerts/TimerNotifyWnd.h"
#include "platform/base/Profile.h"
#include "platform/system/SecretStore.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/MainFrame.h"
#include "shell/WindowTypes.h"
#include "timers/TimerWnd.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "LateKeyring.h"
#include "LoopbackSmtp.h"
#include "TestSupport.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace KeyringStartTestFile {

using TestSupport::WaitFor;

namespace {

const QString kSection = QString::fromLatin1(CEmailSettings::kSection);
// The password the loopback SMTP server takes for alice@example.com.
const QString kPassword = QStringLiteral("s3cret");

CKeyringSecretStore ProgramKeyring()
{
    return CKeyringSecretStore(QString::fromLatin1(CEmailSettings::kKeyringService),
                               QString::fromLatin1(CEmailSettings::kKeyringKey));
}

using TestSupport::ChildFailed;

// The account of an earlier run: everything but the password in the profile
// (the children's profiles are their own), the password in the keyring.
void WriteAccountButPassword(int port = 2525)
{
    Profile::WriteString(kSection, "SMTPServer", "127.0.0.1");
    Profile::WriteInt(kSection, "Port", port);
    Profile::WriteInt(kSection, "SecurityType", 0);
    Profile::WriteString(kSection, "Email", "alice@example.com");
    Profile::Flush();
}

// A child's program: the keyring on the session bus, the account of an
// earlier run in the profile, message boxes and dialogs caught, started.
struct ChildProgram {
    struct Account {
        explicit Account(int port)
        {
            CKeyringSecretStore::SetBusForTesting(std::nullopt);
            WriteAccountButPassword(port);
        }
    } account;
    UiHooks hooks;
    ScopedProgramDesktop desktop{QStringLiteral("instance-keyring")};
    AppProgram program;
    CEmailSettings& settings = program.Services().EmailSettings();

    explicit ChildProgram(int port = 2525) : account(port) {}
    // Started (its main window shown) with the password still to come.
    bool StartedBeforeTheKeyring() { return program.Started() && program.ShowActive() && settings.IsPasswordPending(); }
};

// A loopback SMTP server and a child's program with its account on it,
// started before the keyring answered; error says what failed.
struct ServedChild {
    LoopbackSmtp server;
    quint16 port = 0;
    std::unique_ptr<ChildProgram> child;
    QString error;

    ServedChild()
    {
        if (!server.Start({"plain"})) {
            error = "the SMTP server did not start: " + server.Error();
            return;
        }
        port = server.Port("plain");
        child = std::make_unique<ChildProgram>(port);
        if (!child->StartedBeforeTheKeyring())
            error = "the start waited for the keyring";
    }
};

// The notification panel of a new count-down, shown in the settings pane.
CTimerNotifyWnd* NotifyPanelOfANewCountDown(AppProgram& program)
{
    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_ADDCOUNTDOWN, 0);
    CKestrumPane* pane = program.Frame()->GetSettingsPane();
    CBarBaseWnd* bar = pane->FindBar(BAR_COUNT_DOWN);
    if (!bar || !WaitFor([&] { return pane->GetShownBar() == bar && bar->isVisible(); }, 5000))
        return nullptr;
    return bar->findChild<CTimerNotifyWnd*>();
}

// Messages the server took on a port.
int MessageCount(const LoopbackSmtp& server, quint16 port) { return int(server.Messages(port).size()); }

// What the keyring holds, read as the next start reads it.
QString KeyringPassword()
{
    CKeyringSecretStore keyring = ProgramKeyring();
    QString password, error;
    if (keyring.Read(&password, &error) != ISecretStore::ReadResult::Found)
        return "(not found: " + error + ")";
    return password;
}

const TestSupport::ChildEntry g_seed("keyring-start-seed", [] {
    CKeyringSecretStore::SetBusForTesting(std::nullopt);
    CKeyringSecretStore keyring = ProgramKeyring();
    QString error;
    if (!keyring.IsAvailable() || !keyring.Write(kPassword, &error))
        return ChildFailed("the keyring did not take the password: " + error);
    return 0;
});

// The keyring starts only after the program is up and its settings saved.
const TestSupport::ChildEntry g_lateAnswer("keyring-start-late", [] {
    CKeyringSecretStore::SetWaitForTesting(15000); // a save that waits gives up well within the child's time
    ChildProgram child;
    auto& [account, hooks, desktop, program, settings] = child;
    if (!child.StartedBeforeTheKeyring())
        return ChildFailed("the main window was not shown before the keyring answered");
    CTimerNotifyWnd* panel = NotifyPanelOfANewCountDown(program);
    if (!panel || !panel->GetCaption().startsWith("(Not Configured!) "))
        return ChildFailed("the panel does not say the account is incomplete: " + (panel ? panel->GetCaption() : ""));
    // As on closing: the settings saved, the password still to come.
    program.Services().SaveEmailSettings();
    if (!settings.IsPasswordPending())
        return ChildFailed("the save waited for the keyring");
    LateKeyring::OpenGateOfThisChild();
    if (!WaitFor([&] { return !panel->GetCaption().startsWith("(Not Configured!)"); }, 20000))
        return ChildFailed("the caption did not follow the password: " + panel->GetCaption());
    if (settings.HostInfo().m_password != kPassword)
        return ChildFailed("the password read is " + settings.HostInfo().m_password);
    if (KeyringPassword() != kPassword)
        return ChildFailed("the save replaced the stored password: " + KeyringPassword());
    if (Profile::Exists(kSection, "ServerInfo"))
        return ChildFailed("the save put a password in the settings file");
    if (!hooks.boxes.isEmpty())
        return ChildFailed("a message was shown: " + hooks.boxes.join("\n"));
    return 0;
});

// The keyring does not answer within the wait: the user is told once, and a
// save afterwards (the keyring running again) keeps what it holds.
const TestSupport::ChildEntry g_noAnswer("keyring-start-no-answer", [] {
    CKeyringSecretStore::SetWaitForTesting(2000); // longer than a start on a loaded machine
    ChildProgram child;
    auto& [account, hooks, desktop, program, settings] = child;
    if (!child.StartedBeforeTheKeyring()) // the answer, and so the message, still to come
        return ChildFailed("the start waited for the keyring");
    if (!WaitFor([&] { return !hooks.boxes.isEmpty(); }, 10000))
        return ChildFailed("the user was not told that the password could not be read");
    if (!hooks.boxes[0].contains("password could not be read: the desktop's keyring did not answer") ||
        hooks.boxes[0].contains("missing or damaged"))
        return ChildFailed("the message is " + hooks.boxes[0]);
    CKeyringSecretStore::SetWaitForTesting(std::nullopt);
    LateKeyring::OpenGateOfThisChild();
    program.Services().SaveEmailSettings();
    TestSupport::RunEventsFor(200);
    if (hooks.boxes.size() != 1)
        return ChildFailed("messages shown: " + hooks.boxes.join("\n"));
    if (KeyringPassword() != kPassword)
        return ChildFailed("the save replaced the stored password: " + KeyringPassword());
    return 0;
});

// The account dialog opened from the ribbon before the keyring answered
// opens at once and shows the stored password once it comes; OK keeps it.
const TestSupport::ChildEntry g_dialog("keyring-start-dialog", [] {
    ChildProgram child;
    auto& [account, hooks, desktop, program, settings] = child;
    if (!child.StartedBeforeTheKeyring())
        return ChildFailed("the start waited for the keyring");
    bool openedBeforeTheAnswer = false;
    QString shown;
    hooks.dialog = [&](CDialog& d) {
        openedBeforeTheAnswer = settings.IsPasswordPending();
        LateKeyring::OpenGateOfThisChild();
        if (WaitFor([&] { return d.GetDlgItemText(IDC_EMAIL_PASSWORD) == kPassword; }, 20000))
            shown = kPassword;
        UserClick(d, IDOK);
    };
    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_EMAILSETTINGS, 0);
    if (!openedBeforeTheAnswer)
        return ChildFailed("the dialog waited for the keyring");
    if (shown != kPassword)
        return ChildFailed("the dialog did not show the stored password");
    if (KeyringPassword() != kPassword)
        return ChildFailed("OK replaced the stored password: " + KeyringPassword());
    return 0;
});

// A notification sent before the keyring answered leaves once the password
// is there, and the server accepts the login.
const TestSupport::ChildEntry g_send("keyring-start-send", [] {
    ServedChild served;
    if (!served.error.isEmpty())
        return ChildFailed(served.error);
    AppProgram& program = served.child->program;
    QTimer::singleShot(300, [] { LateKeyring::OpenGateOfThisChild(); });
    CEmailMan& man = program.Services().EmailMan();
    man.AddPending(1);
    man.StartSend(BuildTestEmailJob(served.child->settings.HostInfo(), "bob@example.com", "Timer 1", "Done."), false);
    const QList<QJsonObject> entries = served.server.WaitForEntries(served.port, 2);
    const auto login =
        std::find_if(entries.begin(), entries.end(), [](const QJsonObject& e) { return e.contains("auth"); });
    if (login == entries.end() || !login->value("ok").toBool())
        return ChildFailed("the server did not accept the login");
    if (!WaitFor([&] { return program.Services().PendingCount() == 0; }, 10000))
        return ChildFailed("the send did not end");
    return 0;
});

// A count-down of one second that mails bob@example.com when it ends,
// played; null when none could be added.
CTimerWnd* PlayCountDownThatMails(AppProgram& program)
{
    CTimerWnd* timer = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    if (!timer)
        return nullptr;
    SetSteps(timer->Model(), {MakeStep("Incubate", 1)});
    CNotifierElement recipient;
    recipient.SetEmail("bob@example.com");
    AppendNotifier(timer->Notifiers(), recipient);
    timer->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    return timer;
}

// A count-down that ends before the keyring answered: its notification
// waits in the queue for the password rather than being dropped as one for
// an incomplete account, and leaves once the password is there.
const TestSupport::ChildEntry g_alert("keyring-start-alert", [] {
    ServedChild served;
    if (!served.error.isEmpty())
        return ChildFailed(served.error);
    AppProgram& program = served.child->program;
    CEmailSettings& settings = served.child->settings;
    CTimerWnd* timer = PlayCountDownThatMails(program);
    if (!timer)
        return ChildFailed("no count-down was added");
    QStringList posted;
    QObject::connect(timer, &CTimerWnd::messagePosted, [&posted](const QString& text) { posted << text; });
    // Well after the end the keyring starts (the send may already be waiting for it).
    bool queuedBeforeTheAnswer = false;
    QTimer::singleShot(3000, [&] {
        queuedBeforeTheAnswer = settings.IsPasswordPending() && program.Services().PendingCount() == 1;
        LateKeyring::OpenGateOfThisChild();
    });
    if (!WaitFor([&] { return MessageCount(served.server, served.port) == 1; }, 30000))
        return ChildFailed("the notification was not sent; messages: " + posted.join("\n"));
    if (!queuedBeforeTheAnswer)
        return ChildFailed("the notification was not waiting in the queue when the keyring answered");
    if (posted.join("\n").contains("account information is not complete"))
        return ChildFailed("the user was told: " + posted.join("\n"));
    return 0;
});

// A count-down that ends before the keyring answered, and the program closed
// while its notification waits for the password, the user asking for the
// notifications to be sent: the notification leaves once the keyring
// answers, while the program closes.
const TestSupport::ChildEntry g_alertThenClose("keyring-start-alert-close", [] {
    ServedChild served;
    if (!served.error.isEmpty())
        return ChildFailed(served.error);
    AppProgram& program = served.child->program;
    UiHooks& hooks = served.child->hooks;
    CEmailSettings& settings = served.child->settings;
    if (!PlayCountDownThatMails(program))
        return ChildFailed("no count-down was added");
    // Well after the end the user closes the program, not saving the sheet
    // and sending the notifications; the keyring answers meanwhile.
    bool waitingAtTheClose = false;
    QTimer::singleShot(2500, [&] {
        waitingAtTheClose = settings.IsPasswordPending() && program.Services().PendingCount() == 1;
        hooks.answers = {IDNO, IDYES};
        QTimer::singleShot(1000, [] { LateKeyring::OpenGateOfThisChild(); });
        program.Frame()->SendMessage(WM_CLOSE, 0, 0);
    });
    if (!WaitFor([&] { return MessageCount(served.server, served.port) == 1; }, 30000))
        return ChildFailed("the notification was not sent; messages shown: " + hooks.boxes.join("\n"));
    if (!waitingAtTheClose)
        return ChildFailed("the notification was not waiting for the password when the program closed");
    if (!hooks.boxes.join("\n").contains("There are email/text message notifications in the queue"))
        return ChildFailed("the user was not asked about the notification; messages: " + hooks.boxes.join("\n"));
    return 0;
});

// ---------------------------------------------------------------- storing the password

// The keyring the alias "default" names on the session bus ("/": none).
QString DefaultKeyring()
{
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                       "org.freedesktop.Secret.Service", "ReadAlias");
    call << QStringLiteral("default");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return "(no answer: " + reply.errorMessage() + ")";
    return qdbus_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
}

// The account dialog from the ribbon, played by `play`; how long the
// program was busy with it, the user's own part not counted.
qint64 RunAccountDialog(AppProgram& program, UiHooks& hooks, const std::function<void(CEmailSettingsDlg&)>& play)
{
    QElapsedTimer busy;
    qint64 inDialog = 0;
    hooks.dialog = [&](CDialog& d) {
        QElapsedTimer user;
        user.start();
        if (auto* dlg = dynamic_cast<CEmailSettingsDlg*>(&d))
            play(*dlg);
        inDialog += user.elapsed();
    };
    busy.start();
    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_EMAILSETTINGS, 0);
    hooks.dialog = nullptr;
    return busy.elapsed() - inDialog;
}

// Types a password into the dialog's field and presses OK.
std::function<void(CEmailSettingsDlg&)> EnterPassword(const QString& password)
{
    return [password](CEmailSettingsDlg& d) {
        d.SetDlgItemText(IDC_EMAIL_PASSWORD, password);
        UserClick(d, IDOK);
    };
}

// The exit's save of the settings; how long it took.
qint64 ExitSave(AppProgram& program)
{
    QElapsedTimer t;
    t.start();
    program.App().SaveSettings();
    return t.elapsed();
}

// The password a later start reads.
QString PasswordOfALaterStart()
{
    CEmailSettings later;
    later.m_showMessage = [](const QString&) {};
    later.Load();
    later.WaitForPassword();
    return later.HostInfo().m_password;
}

constexpr qint64 kAMomentMs = 2500; // the longest the program may be busy with the keyring

// The child's program started, its password read ended, then the exit's
// save, which is quick; what failed, or empty.
QString ReadThenExitSave(ChildProgram& child)
{
    if (!child.program.Started() || !WaitFor([&] { return !child.settings.IsPasswordPending(); }, 20000))
        return "the password read did not end";
    if (const qint64 ms = ExitSave(child.program); ms > kAMomentMs)
        return QStringLiteral("the exit's save took %1 ms").arg(ms);
    return {};
}

// A Secret Service without a keyring (a new user's desktop): the exit stores
// no password and asks the keyring nothing; a password entered goes to the
// protected file without a keyring being made, and the user is told so once.
const TestSupport::ChildEntry g_noKeyring("password-no-keyring", [] {
    ChildProgram child;
    auto& [account, hooks, desktop, program, settings] = child;
    if (const QString failed = ReadThenExitSave(child); !failed.isEmpty())
        return ChildFailed(failed);
    if (Profile::Exists(kSection, "ServerInfo"))
        return ChildFailed("the exit stored a password never entered");
    for (const QString& password : {QStringLiteral("first"), QStringLiteral("second")}) {
        if (const qint64 ms = RunAccountDialog(program, hooks, EnterPassword(password)); ms > kAMomentMs)
            return ChildFailed(QStringLiteral("OK took %1 ms").arg(ms));
        if (!Profile::Exists(kSection, "ServerInfo"))
            return ChildFailed("the password did not go to the protected file");
    }
    if (hooks.boxes.size() != 1 || hooks.boxes[0] != CEmailSettings::kNoKeyringNotice)
        return ChildFailed("messages shown: " + hooks.boxes.join("\n"));
    if (DefaultKeyring() != "/")
        return ChildFailed("a keyring was made: " + DefaultKeyring());
    if (PasswordOfALaterStart() != "second")
        return ChildFailed("a later start reads " + PasswordOfALaterStart());
    return 0;
});

// A Secret Service with an unlocked keyring: the exit writes nothing there;
// a password entered goes to the keyring and none stays in the file; OK with
// the password untouched writes none.
const TestSupport::ChildEntry g_withKeyring("password-with-keyring", [] {
    ChildProgram child;
    auto& [account, hooks, desktop, program, settings] = child;
    if (const QString failed = ReadThenExitSave(child); !failed.isEmpty())
        return ChildFailed(failed);
    if (!KeyringPassword().startsWith("(not found"))
        return ChildFailed("the exit stored a password never entered: " + KeyringPassword());
    if (const qint64 ms = RunAccountDialog(program, hooks, EnterPassword("k3y")); ms > kAMomentMs)
        return ChildFailed(QStringLiteral("OK took %1 ms").arg(ms));
    if (KeyringPassword() != "k3y" || Profile::Exists(kSection, "ServerInfo"))
        return ChildFailed("the password is not in the keyring alone: " + KeyringPassword());
    RunAccountDialog(program, hooks, [](CEmailSettingsDlg& d) {
        d.SetDlgItemText(IDC_EMAIL_ADDRESS, "carol@example.com");
        UserClick(d, IDOK);
    });
    if (KeyringPassword() != "k3y" || Profile::Exists(kSection, "ServerInfo"))
        return ChildFailed("OK with the password untouched moved it: " + KeyringPassword());
    if (!hooks.boxes.isEmpty())
        return ChildFailed("messages shown: " + hooks.boxes.join("\n"));
    return 0;
});

// A Secret Service that does not answer (its start hangs): the account
// dialog opens at once, a password entered is kept in the protected file
// after a moment, and the exit does not wait.
const TestSupport::ChildEntry g_storeNoAnswer("password-keyring-no-answer", [] {
    CKeyringSecretStore::SetWaitForTesting(15000); // a dialog that waits for the read shows it
    ChildProgram child;
    auto& [account, hooks, desktop, program, settings] = child;
    if (!child.StartedBeforeTheKeyring())
        return ChildFailed("the start waited for the keyring");
    bool openedAtOnce = false;
    const qint64 ms = RunAccountDialog(program, hooks, [&](CEmailSettingsDlg& d) {
        openedAtOnce = settings.IsPasswordPending();
        EnterPassword("n0w")(d);
    });
    if (!openedAtOnce)
        return ChildFailed("the dialog waited for the keyring");
    if (ms > 2 * kAMomentMs)
        return ChildFailed(QStringLiteral("OK took %1 ms").arg(ms));
    if (!Profile::Exists(kSection, "ServerInfo"))
        return ChildFailed("the password did not go to the protected file");
    if (const qint64 exit = ExitSave(program); exit > kAMomentMs)
        return ChildFailed(QStringLiteral("the exit's save took %1 ms").arg(exit));
    if (!hooks.boxes.isEmpty())
        return ChildFailed("messages shown: " + hooks.boxes.join("\n"));
    // The keyring may start now (and is stopped with the bus).
    LateKeyring::OpenGateOfThisChild();
    if (!WaitFor(
            [] {
                return QDBusConnection::sessionBus()
                    .interface()
                    ->isServiceRegistered("org.freedesktop.secrets")
                    .value();
            },
            20000))
        return ChildFailed("the keyring did not start");
    if (PasswordOfALaterStart() != "n0w")
        return ChildFailed("a later start reads " + PasswordOfALaterStart());
    return 0;
});

// A keyring that holds its name on the bus but never answers: with no
// account stored, nothing can have been lost and the start says nothing;
// with one, the user is told that the keyring did not answer.
int StartWithAHungKeyring(bool withAccount)
{
    CKeyringSecretStore::SetWaitForTesting(2000); // the start's wait, shortened
    CKeyringSecretStore::SetBusForTesting(std::nullopt);
    if (withAccount)
        WriteAccountButPassword();
    UiHooks hooks;
    ScopedProgramDesktop desktop{QStringLiteral("instance-keyring")};
    AppProgram program;
    CEmailSettings& settings = program.Services().EmailSettings();
    if (!program.Started() || !program.ShowActive())
        return ChildFailed("the program did not start");
    if (!WaitFor([&] { return !settings.IsPasswordPending(); }, 20000))
        return ChildFailed("the password read did not end");
    TestSupport::RunEventsFor(300);
    const QStringList expected =
        withAccount ? QStringList{"password could not be read: the desktop's keyring did not answer"} : QStringList{};
    if (hooks.boxes.size() != expected.size() || (withAccount && !hooks.boxes[0].contains(expected[0])))
        return ChildFailed("messages shown: " + hooks.boxes.join("\n"));
    return 0;
}

const TestSupport::ChildEntry g_hungNothingStored("keyring-hung-nothing-stored",
                                                  [] { return StartWithAHungKeyring(false); });
const TestSupport::ChildEntry g_hungWithAccount("keyring-hung-with-account", [] { return StartWithAHungKeyring(true); });

} // namespace

TEST(KeyringStartTest, AHungKeyringIsToldOnlyWhenAPasswordMayBeKeptThere)
{
    QString failures;
    for (const char* child : {"keyring-hung-nothing-stored", "keyring-hung-with-account"}) {
        LateKeyring keyring;
        if (!keyring.Unusable().isEmpty())
            GTEST_SKIP() << keyring.Unusable().toStdString();
        ASSERT_TRUE(keyring.Hang()) << "the keyring did not start";
        QString output;
        if (keyring.RunChild(child, &output) != 0)
            failures += QStringLiteral("%1: %2\n").arg(child, output);
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
}

TEST(KeyringStartTest, StartDoesNotWaitForTheKeyringAndKeepsItsPassword)
{
    LateKeyring keyring;
    if (!keyring.Unusable().isEmpty())
        GTEST_SKIP() << keyring.Unusable().toStdString();
    const QString failures = keyring.RunSeededChildren(
        "keyring-start-seed", {"keyring-start-late", "keyring-start-no-answer", "keyring-start-dialog",
                               "keyring-start-send", "keyring-start-alert", "keyring-start-alert-close"});
    EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
}

// Storing the password meets the three kinds of desktop: a Secret Service
// without a keyring, one with a keyring, one that does not answer.
TEST(KeyringStartTest, PasswordIsStoredOnlyWhenEnteredAndNeverWaitsOnTheKeyring)
{
    QString failures;
    for (const auto& [kind, gateOpen, child] :
         {std::tuple{LateKeyring::Kind::WithoutKeyring, true, "password-no-keyring"},
          std::tuple{LateKeyring::Kind::Unlocked, true, "password-with-keyring"},
          std::tuple{LateKeyring::Kind::Unlocked, false, "password-keyring-no-answer"}}) {
        LateKeyring keyring(kind);
        if (!keyring.Unusable().isEmpty())
            GTEST_SKIP() << keyring.Unusable().toStdString();
        if (gateOpen)
            keyring.OpenGate();
        QString output;
        if (keyring.RunChild(child, &output) != 0)
            failures += QStringLiteral("%1: %2\n").arg(child, output);
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
}

} // namespace KeyringStartTestFile
