// The send manager against a real loopback server: sends with their
// envelopes, failure reports, the shut-down Yes and No paths and an abort
// that wakes a send blocked on a silent server.
#include "FakeEmailFrame.h"
#include "LoopbackSmtpSuite.h"
#include "TestSupport.h"

#include "alerts/EmailMan.h"
#include "core/EmailThread.h"
#include "alerts/EmailViewMan.h"
#include "alerts/WaitForThreadDlg.h"
#include "platform/base/HostLookup.h"
#include "platform/base/OpenSslLibrary.h"
#include "shell/AppSettings.h"
#include "shell/WimbrellTimerView.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using TestSupport::WaitFor;

// Each test gets a fresh account aimed at the suite's "plain" loopback server, a fake frame and a
// manager whose account and subject callbacks read this fixture, so a test can change `account`
// before sending.
class EmailManTest : public LoopbackSmtpSuite {
protected:
    // The server starts once for the whole suite; SetUp only reads its port, so tests share one
    // server and tell their sends apart by what each one sends.
    static void SetUpTestSuite() { StartServers({"plain"}); }
    void SetUp() override
    {
        LoopbackSmtpSuite::SetUp();
        account.m_server = "127.0.0.1";
        account.m_port = server->Port("plain");
        account.m_securityType = 0;
        account.m_email = "alice@example.com";
        account.m_password = "s3cret";
        account.m_senderName = "Bench 4";
    }
    void TearDown() override
    {
        // A test that stopped early can leave sends running. They are ended here, with closing set
        // before the abort as the shut-down tests do, so they cannot reach the next test's frame
        // or server.
        if (man.GetPendingCount() != 0) {
            man.SetClosing();
            man.AbortAll();
        }
    }
    // A ready job (as the test e-mail builds it) for StartSend with the check skipped.
    CEmailThread* ReadyJob(const QString& body = "Gel done")
    {
        // Only `AddPending(1)` counts the job. The caller passes it to StartSend, and the tests
        // then wait for the pending count to fall back to zero.
        auto* j = new CEmailThread;
        j->LoadSettings(account, "Kestrum Notification");
        j->AddEmailRecipient("bob@example.com");
        j->m_body = body;
        man.AddPending(1);
        return j;
    }

    CAppSettings settings; // the sheets'
    CSmtpHostInfo account;
    FakeEmailFrame frame;
    // Members are built in declaration order, so `frame` and `account` exist before `man` takes
    // the frame's address and the lambdas that read them.
    CEmailMan man{&frame, [this] { return account; }, [] { return QString("Lab alert"); }};
};

TEST_F(EmailManTest, QueuedJobIsSentWithEnvelopeAndBody)
{
    // The view and its queue are built as the app builds them, so this job goes through AddEmail
    // rather than straight to StartSend.
    CWimbrellTimerView view(settings);
    CEmailViewMan* q = man.CreateViewMan(&view);
    auto* job = new CEmailThread(42);
    job->m_kind = 2;
    job->AddEmailRecipient("alice@example.com"); // the account itself: To only
    job->AddEmailRecipient("ALICE@example.com");
    job->AddTextRecipient("5551234567@sms.example.net");
    job->m_body = "Rinse the gel";
    CMsTime latest;
    q->AddEmail(std::unique_ptr<CEmailThread>(job), CMsTime::Now(), &view, 42, latest);
    ASSERT_TRUE(WaitFor([&] { return man.GetPendingCount() == 0; }));

    const QList<QJsonObject> mails = server->Entries(account.m_port);
    // The server logs two entries for one send. The envelope's recipients are in the second entry.
    ASSERT_EQ(mails.size(), 2); // authentication, message
    // Both e-mail spellings and the text address appear in the envelope, in the order they were
    // added. The letter case is not folded and the duplicate is not dropped.
    EXPECT_EQ(mails[1].value("rcpt_tos").toArray().toVariantList(),
              QVariantList({"alice@example.com", "ALICE@example.com", "5551234567@sms.example.net"}));
    const QByteArray data = server->Messages(account.m_port).value(0);
    EXPECT_TRUE(data.contains("\r\nFrom: Bench 4 <alice@example.com>\r\n"));
    // The subject comes from the manager's subject callback, "Lab alert".
    EXPECT_TRUE(data.contains("\r\nSubject: Lab alert\r\n"));
    EXPECT_TRUE(data.contains("\r\n\r\nCount down finished:\r\n\r\nRinse the gel\r\n"));
    EXPECT_FALSE(data.contains("Bcc"));
    EXPECT_TRUE(frame.Messages().isEmpty());
    // The exact number of queue-changed posts is not fixed, only that more than one arrived.
    EXPECT_GE(frame.queueChanged, 2);
}

TEST_F(EmailManTest, FailuresAreReportedWithTheirTexts)
{
    // The two counts choose the wording. (1,1) gives "email and text messages", (1,0) gives "email
    // message", and (0,2) gives "text messages".
    EXPECT_EQ(FormatFailurePrefix(1, 1), "Your Kestrum notification email and text messages could not be sent because");
    EXPECT_EQ(FormatFailurePrefix(1, 0), "Your Kestrum notification email message could not be sent because");
    EXPECT_EQ(FormatFailurePrefix(0, 2), "Your Kestrum notification text messages could not be sent because");

    // The name is refused by the resolver without asking any name server.
    const HostLookup::Resolver systemResolver = HostLookup::SetResolverForTesting(
        [](const std::string&) -> std::optional<uint32_t> { return std::nullopt; });
    auto* unresolvable = ReadyJob();
    unresolvable->m_server = "no-such-host.invalid";
    man.StartSend(unresolvable, true);
    auto* wrongPassword = ReadyJob();
    wrongPassword->m_password = "wrong";
    man.StartSend(wrongPassword, true);
    auto* refused = ReadyJob();
    // Nothing listens on this port, so the connection is refused. That case is the "unknown error"
    // text expected below.
    refused->m_port = LoopbackSmtp::FreePort();
    man.StartSend(refused, true);
    const bool ended = WaitFor([&] { return man.GetPendingCount() == 0; });
    // The resolver is restored before the assertion, because a failing ASSERT returns from the
    // test and would leave the fake resolver for later tests.
    HostLookup::SetResolverForTesting(systemResolver);
    ASSERT_TRUE(ended);

    const QStringList m = frame.Messages();
    ASSERT_EQ(m.size(), 3);
    const QString prefix = "Your Kestrum notification email message could not be sent because";
    EXPECT_TRUE(m.contains(prefix + " a connection to the host \"no-such-host.invalid\" could not be made.\n\n"
                                    "Make sure the host name is correct and that you are currently connected to the "
                                    "Internet."));
    EXPECT_TRUE(m.contains(prefix + " your login \"alice@example.com\" or password is incorrect."));
    EXPECT_TRUE(m.contains(prefix + " an unknown error occurred.\n\nPlease verify your host name, port, email "
                                    "address, and password, and ensure that your connection to the Internet was "
                                    "not lost."));
    // 48 is the same style the frame test gets from kPostedMessageStyle.
    EXPECT_EQ(frame.lastStyle, 48);
}

// Without OpenSSL (a process of its own, given names that cannot be loaded) a
// notification over TLS is reported with what is missing. The listener takes
// the connection; the send ends before any greeting would be read.
const TestSupport::ChildEntry g_sendWithoutOpenSslChild("send-without-openssl", [] {
    // The unloadable names are set before any send. They are set in the child process so the
    // setting cannot reach the other tests.
    OpenSsl::SetSharedObjectNamesForTesting("libkestrum-missing-crypto.so", "libkestrum-missing-ssl.so");
    QTcpServer listener;
    if (!listener.listen(QHostAddress::LocalHost))
        return 1;
    CSmtpHostInfo account;
    account.m_server = "127.0.0.1";
    account.m_port = listener.serverPort();
    // The comment above calls this send TLS; 2 is the value that selects it.
    account.m_securityType = 2;
    account.m_email = "alice@example.com";
    account.m_password = "s3cret";
    FakeEmailFrame frame;
    CEmailMan man{&frame, [&] { return account; }, [] { return QString("Lab alert"); }};
    auto* job = new CEmailThread;
    job->LoadSettings(account, "Kestrum Notification");
    job->AddEmailRecipient("bob@example.com");
    job->m_body = "Gel done";
    man.AddPending(1);
    man.StartSend(job, true);
    // A timeout makes the child exit with 1, which fails the parent's exit-code check.
    if (!WaitFor([&] { return man.GetPendingCount() == 0; }))
        return 1;
    // The messages go to stdout joined by '|'. The parent reads them as the child's output.
    std::printf("%s", qPrintable(frame.Messages().join('|')));
    return 0;
});

TEST(EmailManWithoutOpenSsl, TlsFailureSaysWhatIsMissing)
{
    QByteArray output, errors;
    // If the child fails, its stderr is shown with the failure.
    ASSERT_EQ(TestSupport::RunChild("send-without-openssl", QProcessEnvironment::systemEnvironment(), &output, &errors),
              0)
        << errors.toStdString();
    const QString message = QString::fromLocal8Bit(output);
    // Only the start and the end of the message are checked. The text after "could not be loaded:
    // " is not fixed by this test.
    EXPECT_TRUE(message.startsWith("Your Kestrum notification email message could not be sent because OpenSSL is "
                                   "not available (libkestrum-missing-crypto.so could not be loaded: "))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(").")) << message.toStdString();
}

TEST_F(EmailManTest, IncompleteAccountDropsReleasedJob)
{
    // With no password the account is incomplete. The released job is dropped at once, so the
    // counts are checked without waiting.
    account.m_password.clear();
    CWimbrellTimerView view(settings);
    CEmailViewMan* q = man.CreateViewMan(&view);
    CMsTime latest;
    auto* job = new CEmailThread(1);
    job->AddEmailRecipient("bob@example.com");
    q->AddEmail(std::unique_ptr<CEmailThread>(job), CMsTime::Now(), &view, 1, latest);
    EXPECT_EQ(man.GetPendingCount(), 0);
    EXPECT_EQ(man.RunningThreadCount(), 0);
}

TEST_F(EmailManTest, ShutDownYesSendsEverythingBehindTheWaitDialog)
{
    CWimbrellTimerView view(settings);
    CEmailViewMan* q = man.CreateViewMan(&view);
    // Holding the queue keeps AddEmail from sending, so all five jobs stay pending until the
    // shut-down sends them.
    q->m_held = 1;
    CMsTime latest;
    for (int w = 1; w <= 5; ++w) {
        auto* job = new CEmailThread(w);
        job->AddEmailRecipient(QString("r%1@example.com").arg(w));
        job->m_body = QString("job %1").arg(w);
        q->AddEmail(std::unique_ptr<CEmailThread>(job), CMsTime::Now(), &view, w, latest);
    }
    ASSERT_EQ(man.GetPendingCount(), 5);

    man.SetClosing();
    // The count is taken after closing is set, so any later increase would be a post made while
    // closing.
    const int posted = frame.queueChanged;
    man.ResetGate();
    for (CEmailViewMan* each : man.ViewMans())
        each->SendAll(); // no rate limit
    man.WaitForThreads();
    // The wait dialog was given a total of 5: every pending job.
    EXPECT_EQ(frame.waitTotal, 5);
    EXPECT_EQ(man.RunningThreadCount(), 0);
    EXPECT_EQ(man.GetPendingCount(), 0);
    EXPECT_EQ(server->Messages(account.m_port).size(), 5);
    EXPECT_EQ(frame.queueChanged, posted); // nothing posted while closing
    EXPECT_TRUE(man.ViewMans().empty());
}

TEST_F(EmailManTest, ShutDownNoDropsEverythingAndNothingReports)
{
    CWimbrellTimerView view(settings);
    CEmailViewMan* q = man.CreateViewMan(&view);
    q->m_held = 1;
    CMsTime latest;
    auto* waiting = new CEmailThread(9);
    waiting->AddEmailRecipient("bob@example.com");
    q->AddEmail(std::unique_ptr<CEmailThread>(waiting), CMsTime::Now(), &view, 9, latest);
    man.ResetGate(); // the started sends stop at the gate
    for (int i = 0; i < 3; ++i)
        man.StartSend(ReadyJob(), true);
    // Four pending means one held in the queue plus three stopped at the gate.
    ASSERT_EQ(man.GetPendingCount(), 4);

    man.SetClosing();
    const int posted = frame.queueChanged;
    // Deleting the queues drops the held job, and the abort ends the three at the gate. No send
    // reaches the server, and no failure is reported.
    man.DeleteAllViewMans();
    man.AbortAll();
    EXPECT_EQ(man.GetPendingCount(), 0);
    EXPECT_EQ(man.RunningThreadCount(), 0);
    EXPECT_EQ(frame.queueChanged, posted);
    EXPECT_TRUE(frame.Messages().isEmpty());
    EXPECT_TRUE(server->Messages(account.m_port).isEmpty());
}

TEST_F(EmailManTest, AbortWakesASendWaitingOnTheServer)
{
    QTcpServer silent; // accepts connections, never greets
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    auto* job = ReadyJob();
    job->m_port = silent.serverPort();
    man.StartSend(job, true);
    // The worker has connected and now waits for a greeting that never comes.
    ASSERT_TRUE(WaitFor([&] { return silent.hasPendingConnections(); }));
    ASSERT_EQ(man.RunningThreadCount(), 1);
    QElapsedTimer t;
    t.start();
    man.SetClosing();
    man.AbortAll();
    // Woken at once, not after the minutes a greeting may take.
    EXPECT_LT(t.elapsed(), TestSupport::kWaitMs);
    EXPECT_EQ(man.RunningThreadCount(), 0);
    EXPECT_TRUE(frame.Messages().isEmpty());
}

// A send fails while the frame is being taken away (after "Cancel Sending"
// the frame is detached and deleted): detaching waits until the failure's
// message has been handed to the frame, so the frame is never used after it.
TEST_F(EmailManTest, DetachingTheFrameWaitsForAPostInProgress)
{
    // PostShowMessage stays inside for up to 500 ms, or until `detached` is set, and records which
    // came first. `detached` is set only after SetFrame(nullptr) returns. If the detach did not
    // wait for the post, it would return within the 500 ms and `detachedWhileInside` would be
    // true.
    struct SlowFrame : FakeEmailFrame {
        void PostShowMessage(const QString& text, int style) override
        {
            std::unique_lock lock(m);
            entered = true;
            cv.notify_all();
            // Long enough for a detach that does not wait to have returned.
            cv.wait_for(lock, std::chrono::milliseconds(500), [&] { return detached; });
            detachedWhileInside = detached;
            lock.unlock();
            FakeEmailFrame::PostShowMessage(text, style);
        }
        std::mutex m;
        std::condition_variable cv;
        bool entered = false;
        bool detached = false;
        bool detachedWhileInside = false;
    } slow;
    // This manager is built without a subject callback.
    CEmailMan sender(&slow, [this] { return account; });
    auto* job = new CEmailThread;
    job->LoadSettings(account, "Kestrum Notification");
    // Refusing the connection makes the send fail, so the failure goes through PostShowMessage.
    job->m_port = LoopbackSmtp::FreePort(); // refused: the failure is reported
    job->AddEmailRecipient("bob@example.com");
    sender.AddPending(1);
    sender.StartSend(job, true);
    {
        std::unique_lock lock(slow.m);
        // The detach starts only once the post is under way, so it always overlaps it.
        ASSERT_TRUE(slow.cv.wait_for(lock, std::chrono::seconds(10), [&] { return slow.entered; }));
    }
    std::thread detach([&] {
        sender.SetFrame(nullptr);
        std::lock_guard lock(slow.m);
        slow.detached = true;
        slow.cv.notify_all();
    });
    detach.join();
    EXPECT_FALSE(slow.detachedWhileInside);
    // The message still reached the frame, exactly once.
    EXPECT_EQ(slow.Messages().size(), 1);
    // The worker must end before `slow` and `sender` leave scope.
    ASSERT_TRUE(WaitFor([&] { return sender.RunningThreadCount() == 0; }));
}

TEST(EmailThreadProc, WithoutJobReturnsAtOnce)
{
    EXPECT_EQ(CEmailMan::EmailThreadProc(nullptr, nullptr), 1);
}

TEST(WaitForThreadDlg, CountsFinishedAndClosesOrCancels)
{
    int running = 5;
    // Progress shows finished as total minus running. For example, running 3 of 5 gives "2/5".
    CWaitForThreadDlg dlg(5, [&] { return running; });
    QStringList shown;
    QTimer tick;
    // Every 20 ms the tick records the shown text. It lowers `running` only once the text matches
    // the current count, so each step must be shown before the next one happens.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!shown.contains(dlg.ProgressText()))
            shown << dlg.ProgressText();
        if (running > 0 && dlg.ProgressText() == QString("%1/5").arg(5 - running))
            --running;
    });
    tick.start(20);
    // The dialog accepts on its own once nothing is running.
    EXPECT_EQ(dlg.exec(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.ProgressText(), "5/5");
    EXPECT_TRUE(shown.contains("2/5"));

    // Nothing ever finishes here, so only the "cancelSending" button ends the dialog, and the text
    // stays at "0/3".
    CWaitForThreadDlg stuck(3, [] { return 3; });
    QTimer::singleShot(100, [&] { QTest::mouseClick(stuck.findChild<QPushButton*>("cancelSending"), Qt::LeftButton); });
    EXPECT_EQ(stuck.exec(), int(CWaitForThreadDlg::CancelSending));
    EXPECT_EQ(stuck.ProgressText(), "0/3");
}
