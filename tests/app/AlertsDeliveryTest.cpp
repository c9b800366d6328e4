// Notifications of the whole program against real SMTP servers on loopback:
// past alerts sent on request leave all at once, the test e-mail trusts the
// account's own CA file as real notifications do, closing the program
// never waits for a host-name lookup that does not answer, and a
// notification sent as the program closes that fails is told before it ends,
// and a text message goes only to a carrier the user chose.
#include "alerts/EmailSettingsDlg.h"
#include "alerts/EmailViewMan.h"
#include "alerts/Gateways.h"
#include "alerts/NotifyRows.h"
#include "alerts/PastAlertsDlg.h"
#include "alerts/TestEmailDlg.h"
#include "alerts/TimerNotifyWnd.h"
#include "alerts/WaitForThreadDlg.h"
#include "core/Notifier.h"
#include "platform/framework/Doc.h"
#include "platform/system/Desktop.h"
#include "platform/base/HostLookup.h"
#include "platform/system/SingleInstance.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/SheetDialogs.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WindowTypes.h"
#include "timers/CountDownPanels.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "LoopbackSmtpSuite.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

// A send through the loopback server, TLS handshake included: well under a
// second, but over ten under the sanitizers, which unwind every allocation
// OpenSSL makes.
constexpr int kSendWaitMs = 30000;

constexpr const char* kAccount = "alice@example.com";

CSmtpHostInfo Account(const QString& server, quint16 port, int security)
{
    CSmtpHostInfo a;
    a.m_server = server;
    a.m_port = port;
    a.m_securityType = security;
    a.m_email = kAccount;
    a.m_password = "s3cret";
    a.m_senderName = "Bench 4";
    return a;
}

class Program : public AppProgram {
public:
    explicit Program(const CSmtpHostInfo& account)
    {
        Settings().setDefSoundFile(WriteSilentWave("delivery.wav", 500));
        Services().EmailSettings().SetHostInfo(account);
    }
};

int MessageCount(const QList<QJsonObject>& entries)
{
    return int(std::count_if(entries.begin(), entries.end(), [](const QJsonObject& e) { return e.contains("data"); }));
}

// A resolver that answers only when released: by the test's end, or by
// ReleaseAfter's own thread (the user-interface thread may be the one stuck).
class SilentResolver {
public:
    SilentResolver()
    {
        m_old = HostLookup::SetResolverForTesting([state = m_state](const std::string&) -> std::optional<uint32_t> {
            std::unique_lock lock(state->mutex);
            state->asked = true;
            state->cv.wait(lock, [&] { return state->released; });
            return std::nullopt;
        });
    }
    ~SilentResolver()
    {
        Release();
        if (m_watchdog.joinable())
            m_watchdog.join();
        HostLookup::SetResolverForTesting(m_old);
    }
    bool Asked() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->asked;
    }
    void ReleaseAfter(int ms)
    {
        m_watchdog = std::thread([state = m_state, ms] {
            std::unique_lock lock(state->mutex);
            state->cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return state->released; });
            state->released = true;
            state->cv.notify_all();
        });
    }

private:
    void Release()
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->released = true;
        }
        m_state->cv.notify_all();
    }
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        bool asked = false;
        bool released = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    HostLookup::Resolver m_old;
    std::thread m_watchdog;
};

class AlertsDeliveryTest : public LoopbackSmtpSuite {
protected:
    static void SetUpTestSuite() { StartServers({"plain", "tls", "dropatrcpt"}); }
    void SetUp() override
    {
        LoopbackSmtpSuite::SetUp();
        AppProgram::UseTestDesktop("instance-delivery");
    }
    void TearDown() override { AppProgram::EndTestDesktop(); }
};

} // namespace

// Seven timers missed their alarms while the sheet was closed: sending their
// notifications from the alerted-timers dialog starts all seven at once, the
// five-per-30-seconds limit of the sheet's queue notwithstanding.
TEST_F(AlertsDeliveryTest, PastAlertsAreSentAllAtOnce)
{
    constexpr int kTimers = 7;
    const quint16 port = server->Port("plain");
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    const QString path = TestSupport::ScratchDir() + "/seven-alarms.kest";
    {
        Program program(Account("127.0.0.1", port, 0));
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(SaveAlarmsWithRecipients(program, path, kTimers, kT0));
    }
    clock.AdvanceMs(10 * 60 * 1000);

    Program program(Account("127.0.0.1", port, 0));
    ASSERT_TRUE(program.Started());
    CWimbrellTimerView* loading = nullptr;
    int dialogs = 0;
    hooks.answers = {IDYES};
    hooks.dialog = [&](CDialog& d) {
        if (dynamic_cast<CAskResumeDlg*>(&d)) {
            loading = dynamic_cast<CWimbrellTimerView*>(d.GetParent());
            d.EndDialog(IDOK);
            return;
        }
        auto* dlg = dynamic_cast<CPastAlertsDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        ASSERT_NE(loading, nullptr);
        ++dialogs;
        ASSERT_EQ(dlg->m_list.GetRowCount(), kTimers);
        CEmailViewMan* queue = program.Services().QueueFor(loading);
        ASSERT_NE(queue, nullptr);

        UserClick(d, IDC_PAST_SEND); // Yes
        EXPECT_EQ(queue->GetCount(), 0) << "nothing left waiting for the rate limit";
        const QList<QJsonObject> entries = server->WaitForEntries(port, 2 * kTimers);
        EXPECT_EQ(MessageCount(entries), kTimers);
        for (int row = 0; row < kTimers; ++row)
            EXPECT_EQ(dlg->m_list.GetEntry(row).m_cells[7], CPastAlertsListCtrl::kSent);
        UserClick(d, IDOK);
    };
    ASSERT_NE(program.App().OpenDocumentFile(path), nullptr);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(hooks.boxes, QStringList{PastAlertsQuestion(kTimers, kTimers)});
    ASSERT_TRUE(WaitFor([&] { return program.Services().PendingCount() == 0; }, kSendWaitMs));
    TestSupport::DeliverPosted();
    EXPECT_EQ(hooks.boxes.size(), 1) << "no failure reported";
}

// An account whose server has a private certificate authority, named by the
// account's CA file: the test e-mail of the account dialog is verified
// against it and arrives.
TEST_F(AlertsDeliveryTest, TestEmailTrustsTheAccountsCaFile)
{
    const quint16 port = server->Port("tls");
    CSmtpHostInfo account = Account("127.0.0.1", port, 2);
    account.m_tlsCaFile = server->CaFile();
    UiHooks hooks;
    Program program(account);
    ASSERT_TRUE(program.Started());
    int testDialogs = 0;
    hooks.dialog = [&](CDialog& d) {
        if (dynamic_cast<CTestEmailDlg*>(&d)) {
            ++testDialogs;
            d.SetDlgItemText(IDC_TEST_RECIPIENT, "bob@example.com");
            UserClick(d, IDOK);
            return;
        }
        ASSERT_NE(dynamic_cast<CEmailSettingsDlg*>(&d), nullptr);
        UserClick(d, IDC_EMAIL_SEND_TEST);
        EXPECT_TRUE(WaitFor([&] { return program.Services().PendingCount() == 0; }, kSendWaitMs));
        UserClick(d, IDCANCEL);
    };
    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_EMAILSETTINGS, 0);
    EXPECT_EQ(testDialogs, 1);
    TestSupport::DeliverPosted();
    EXPECT_TRUE(hooks.boxes.isEmpty()) << hooks.boxes.join("|").toStdString();
    const QList<QByteArray> messages = server->Messages(port);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("\r\nSubject: Kestrum Test Email\r\n"));
    EXPECT_EQ(program.Services().EmailSettings().HostInfo().m_tlsCaFile, server->CaFile());
}

// A notification is being sent to a server whose name the resolver never
// answers. Closing the program, with either answer to the question about
// the pending notifications ("Cancel Sending" pressed after Yes), ends
// within the 5 s goodbye limit instead of waiting for the resolver.
TEST_F(AlertsDeliveryTest, ClosingNeverWaitsForAnUnansweredLookup)
{
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "No" : "Yes, then Cancel Sending");
        SilentResolver resolver;
        TestSupport::ScopedClock clock({kT0, 0});
        UiHooks hooks;
        QElapsedTimer closing;
        {
            Program program(Account("mail.bench.test", 25, 0));
            ASSERT_TRUE(program.Started());
            CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
            ASSERT_NE(t, nullptr);
            SetSteps(t->Model(), {MakeStep("Incubate", 2)});
            AddEmailRecipient(*t, "bob@example.com");
            t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
            clock.AdvanceMs(2000);
            ASSERT_TRUE(WaitFor([&] { return resolver.Asked(); }));
            ASSERT_EQ(program.Services().PendingCount(), 1);

            // Should the program wait for the lookup after all, let it end
            // (late) so that the test fails rather than hangs.
            resolver.ReleaseAfter(8000);
            QTimer user; // presses "Cancel Sending" once the wait dialog shows
            QObject::connect(&user, &QTimer::timeout, [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* wait = dynamic_cast<CWaitForThreadDlg*>(w); wait && wait->isVisible())
                        QTest::mouseClick(wait->findChild<QPushButton*>("cancelSending"), Qt::LeftButton);
            });
            if (answer == IDYES)
                user.start(50);
            hooks.answers = {IDNO, answer}; // not saving the sheet; the notifications
            closing.start();
            program.Frame()->SendMessage(WM_CLOSE, 0, 0);
        }
        EXPECT_LT(closing.elapsed(), 5000);
        ASSERT_EQ(hooks.boxes.size(), 2) << hooks.boxes.join("|").toStdString();
        EXPECT_TRUE(hooks.boxes[1].startsWith("There are email/text message notifications in the queue"));
    }
}

// A count-down of two cycles alerts twice: the first notification leaves at
// once, the second waits in the queue behind it. Both go to a server that
// refuses the recipient. Closing the program and answering Yes to sending
// the waiting one, its failure is told in a box that stays, the wait dialog
// under it, until the user has read it and pressed OK; only then does the
// program end.
TEST_F(AlertsDeliveryTest, ASendFailingWhileTheProgramClosesIsTold)
{
    ClearEarlierQuit(); // the wait dialog and the box run their own loops
    const quint16 port = server->Port("dropatrcpt");
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    // The failure told while closing comes in a real box. The user reads it
    // for a while and then presses OK; it must still be there by then.
    bool closing = false, readToTheEnd = false, waitUnderTheBox = false;
    QTimer user;
    QElapsedTimer reading;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                box = b;
        if (!box) {
            reading.invalidate();
            return;
        }
        if (!reading.isValid())
            reading.start();
        if (reading.elapsed() < 500)
            return;
        readToTheEnd = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* wait = dynamic_cast<CWaitForThreadDlg*>(w); wait && wait->isVisible())
                waitUnderTheBox = true;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    const MessageBoxHook hooked = SetMessageBoxHook(nullptr);
    SetMessageBoxHook([&](const MessageBoxRequest& r) {
        if (!closing || !r.text.startsWith("Your Kestrum notification"))
            return hooked(r);
        hooks.boxes << r.text;
        const MessageBoxHook mine = SetMessageBoxHook(nullptr);
        const int answer = MessageBox(r.owner, r.text, r.caption, r.type);
        SetMessageBoxHook(mine);
        return answer;
    });
    {
        Program program(Account("127.0.0.1", port, 0));
        ASSERT_TRUE(program.Started());
        CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        ASSERT_NE(t, nullptr);
        SetSteps(t->Model(), {MakeStep("Incubate", 2, 2)});
        AddEmailRecipient(*t, "bob@example.com");
        t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
        clock.AdvanceMs(2000);
        ASSERT_TRUE(WaitFor([&] { return !hooks.boxes.isEmpty(); })) << "the first send was not told";
        clock.AdvanceMs(2000);
        ASSERT_TRUE(WaitFor([&] { return t->Model().GetState() == TIMER_ENDED; }));
        ASSERT_EQ(program.Services().PendingCount(), 1) << "the second notification waits in the queue";
        ASSERT_EQ(hooks.boxes.size(), 1) << hooks.boxes.join("|").toStdString();

        hooks.answers = {IDNO, IDYES}; // not saving the sheet; sending the notification
        closing = true;
        user.start(20);
        program.Frame()->SendMessage(WM_CLOSE, 0, 0);
    }
    SetMessageBoxHook(hooked);
    EXPECT_EQ(MessageCount(server->Entries(port)), 0);
    ASSERT_EQ(hooks.boxes.size(), 4) << hooks.boxes.join("|").toStdString();
    EXPECT_TRUE(hooks.boxes[0].startsWith("Your Kestrum notification email message could not be sent"));
    EXPECT_TRUE(hooks.boxes[2].startsWith("There are email/text message notifications in the queue"));
    EXPECT_EQ(hooks.boxes[3], hooks.boxes[0]);
    EXPECT_TRUE(readToTheEnd) << "the box went before the user had read it";
    // Ending the wait under the box would take the box with it.
    EXPECT_TRUE(waitUnderTheBox) << "the wait ended while the box was up";
}

// A count-down with an e-mail recipient gets a text-message row by the
// panel's "Add Text Message": a number typed, Return, the provider list
// opened. Left with Escape, no carrier was chosen: the row shows "Select
// Provider:", and the alert's message goes to the e-mail recipient alone
// (and the account's own copy).
// Down and Return in the open list choose the first carrier, which then gets
// the message too.
TEST_F(AlertsDeliveryTest, ATextRowSendsOnlyToTheCarrierTheUserChose)
{
    const quint16 port = server->Port("plain");
    ResetGatewaysForTesting({QStringLiteral(KESTRUM_BUILD_DIR "/src/app/Gateways")});
    ASSERT_EQ(LoadGateways(), GatewaysResult::Loaded);
    ASSERT_FALSE(GatewayList().isEmpty());
    const QString carrier = FormatGatewayAddress(GatewayList()[0].m_template, "5550000000");
    const struct {
        const char* name;
        QList<Qt::Key> keysInList;
        QStringList recipients;
    } cases[] = {
        {"list left with Escape", {Qt::Key_Escape}, {kAccount, "bob@example.com"}},
        {"first carrier chosen", {Qt::Key_Down, Qt::Key_Return}, {kAccount, carrier, "bob@example.com"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->ClearLog();
        TestSupport::ScopedClock clock({kT0, 0});
        UiHooks hooks;
        Program program(Account("127.0.0.1", port, 0));
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.ShowActive());
        CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        ASSERT_NE(t, nullptr);
        SetSteps(t->Model(), {MakeStep("Incubate", 2)});
        AddEmailRecipient(*t, "bob@example.com");

        CKestrumPane* pane = program.Frame()->GetSettingsPane();
        auto* bar = dynamic_cast<CCountDownBar*>(pane->FindBar(BAR_COUNT_DOWN));
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(WaitFor([&] { return pane->GetShownBar() == bar && bar->isVisible(); }));
        CTimerNotifyWnd& panel = bar->NotifyPanel();
        if (!panel.IsExpanded())
            QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(20, panel.GetCaptionHeight() / 2));
        CWnd* add = panel.GetDlgItem(CTimerNotifyWnd::IDC_ADD_TEXT);
        ASSERT_NE(add, nullptr);
        ASSERT_TRUE(WaitFor([&] { return add->isVisible(); }));
        QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(6, add->height() / 2));
        ASSERT_FALSE(t->Notifiers().empty());
        auto* row = dynamic_cast<CSMSNotifyCtrl*>(t->Notifiers().front()->m_row);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(WaitFor([&] { return row->m_phone.GetLineEdit()->hasFocus(); }));
        QTest::keyClicks(row->m_phone.GetLineEdit(), "5550000000");
        QTest::keyClick(row->m_phone.GetLineEdit(), Qt::Key_Return);

        QComboBox* list = row->m_provider.Combo();
        QTest::mouseClick(list, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return list->view()->isVisible(); }));
        ASSERT_GT(list->count(), 1) << "the list holds the carriers";
        for (const Qt::Key key : c.keysInList)
            QTest::keyClick(list->view(), key);
        ASSERT_TRUE(WaitFor([&] { return !list->view()->isVisible(); }));
        TestSupport::DeliverPosted();

        const CNotifierElement& stored = t->Notifiers().front()->m_element;
        EXPECT_EQ(stored.m_phone, "5550000000");
        EXPECT_EQ(list->currentText(), c.recipients.contains(carrier) ? GatewayList()[0].m_name : kSelectProvider)
            << "the row shows what was chosen";
        EXPECT_EQ(stored.m_provider, list->currentText()) << "the row stores what it shows";

        t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
        clock.AdvanceMs(2000);
        ASSERT_TRUE(WaitFor([&] { return MessageCount(server->Entries(port)) == 1; }));
        ASSERT_TRUE(WaitFor([&] { return program.Services().PendingCount() == 0; }, kSendWaitMs));
        for (const QJsonObject& e : server->Entries(port))
            if (e.contains("data")) {
                QStringList to;
                for (const auto& r : e["rcpt_tos"].toArray())
                    to << r.toString();
                EXPECT_EQ(to, c.recipients);
            }
    }
    ResetGatewaysForTesting();
}
