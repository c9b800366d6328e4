// The program in the test process, wired as main wires it, with its account
// on a real SMTP server on loopback: a count-down's notification reaches the
// server, and a sheet reopened after its alarm went off lists the alarm in
// the alerted-timers dialog, which sends it on request.
#include "alerts/EmailViewMan.h"
#include "alerts/Gateways.h"
#include "alerts/NotifyBubble.h"
#include "alerts/PastAlertsDlg.h"
#include "app/KestrumProgram.h"
#include "platform/framework/Doc.h"
#include "platform/system/Desktop.h"
#include "platform/system/SingleInstance.h"
#include "controls/ListContainer.h"
#include "controls/ListMan.h"
#include "controls/WndListCtrl.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/WindowTypes.h"
#include "shell/MainFrame.h"
#include "shell/SheetDialogs.h"
#include "shell/WimbrellTimerApp.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"
#include "timers/AdvCounterWnd.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"
#include "../timers/TimerHarness.h"
#include "AppProgram.h"
#include "LoopbackSmtpSuite.h"
#include "TestSupport.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace ProgramTestFile {

using TestSupport::WaitFor;

namespace {

constexpr const char* kAccount = "alice@example.com";

// The program with its account on the loopback server.
class Program : public AppProgram {
public:
    explicit Program(quint16 port)
    {
        // The texts below are in month/day/year and 24-hour form.
        Settings().setTwentyFourHourFormat(true);
        Settings().setDateFormat(0);
        Settings().setDefSoundFile(WriteSilentWave("program.wav", 3000));
        CSmtpHostInfo account;
        account.m_server = "127.0.0.1";
        account.m_port = port;
        account.m_securityType = 0;
        account.m_email = kAccount;
        account.m_password = "s3cret";
        account.m_senderName = "Bench 4";
        Services().EmailSettings().SetHostInfo(account);
    }
};

// A text-message recipient through a gateway of the program's gateway files.
bool AddTextRecipient(CTimerWnd& t, const QString& provider, const QString& phone)
{
    if (LoadGateways() != GatewaysResult::Loaded)
        return false;
    for (const CGatewayData& gateway : GatewayList()) {
        if (gateway.m_name == provider) {
            CNotifierElement e;
            e.SetText(gateway.m_name, gateway.m_template, phone);
            AppendNotifier(t.Notifiers(), e);
            return true;
        }
    }
    return false;
}

QStringList Recipients(const QJsonObject& entry)
{
    QStringList out;
    for (const QJsonValue& v : entry["rcpt_tos"].toArray())
        out << v.toString();
    return out;
}

class ProgramTest : public LoopbackSmtpSuite {
protected:
    static void SetUpTestSuite() { StartServers({"plain"}); }
    void SetUp() override
    {
        LoopbackSmtpSuite::SetUp();
        port = server->Port("plain");
        AppProgram::UseTestDesktop("instance");
        ResetGatewaysForTesting({QStringLiteral(KESTRUM_DATA_OUTPUT_DIR "/Gateways")});
    }
    void TearDown() override
    {
        ResetGatewaysForTesting();
        AppProgram::EndTestDesktop();
    }

    quint16 port = 0;
};

} // namespace

TEST_F(ProgramTest, CountDownEndsAndItsNotificationReachesEveryRecipient)
{
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    Program program(port);
    ASSERT_TRUE(program.Started());
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    t->SetTitleText("Gel", 1);
    SetSteps(t->Model(), {MakeStep("Incubate", 2)});
    AddEmailRecipient(*t, "bob@example.com");
    ASSERT_TRUE(AddTextRecipient(*t, "Google Fi", "(555) 010-0123"));

    t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    clock.AdvanceMs(2000);
    ASSERT_TRUE(WaitFor([&] { return t->Model().GetState() == TIMER_ENDED; }));
    EXPECT_EQ(NotifyBubbleCount(), 1);
    EXPECT_TRUE(t->SoundPlayer().IsPlaying());

    const QList<QJsonObject> entries = server->WaitForEntries(port, 2);
    QList<QJsonObject> messages;
    for (const QJsonObject& e : entries)
        if (e.contains("data"))
            messages << e;
    ASSERT_EQ(messages.size(), 1) << "one message, to the account and both recipients";
    EXPECT_EQ(Recipients(messages[0]),
              QStringList({kAccount, "bob@example.com", "5550100123@msg.fi.google.com"}));
    const QJsonObject parsed = messages[0]["parsed"].toObject();
    EXPECT_EQ(parsed["subject"].toString(), "Kestrum Notification");
    EXPECT_EQ(parsed["body"].toString().trimmed(),
              "Count down finished:\r\n\r\n03/05/2024 10:00:02.0 => Gel, Incubate");
    t->EndAlert();
    ASSERT_TRUE(WaitFor([&] { return program.Services().PendingCount() == 0; }));
}

// Each notification names the end that went off and leaves at once: a
// repeating alarm has already moved on to its next occurrence when its mail
// is made, and a counter tells its count (and, timed, its frequency).
TEST_F(ProgramTest, NotificationsNameTheEndThatWentOffAndLeaveAtOnce)
{
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    Program program(port);
    ASSERT_TRUE(program.Started());
    const CMsTime alarm(kT0 + 60, 0);

    CTimerWnd* once = program.AddTimer(ID_BUTTON_ADDALARM);
    ASSERT_NE(once, nullptr);
    once->SetTitleText("Digest", 1);
    AddEmailRecipient(*once, "once@example.com");

    CTimerWnd* weekly = program.AddTimer(ID_BUTTON_ADDALARM);
    ASSERT_NE(weekly, nullptr);
    weekly->SetTitleText("Feed cells", 1);
    AddEmailRecipient(*weekly, "weekly@example.com");
    const int tuesdays[7] = {0, 0, 1, 0, 0, 0, 0};
    weekly->Model().SetAlarm(alarm, tuesdays);

    // Counters count with their buttons.
    auto addCounter = [&](UINT kindCommand, const char* title, const char* recipient) {
        CTimerWnd* c = program.AddTimer(ID_BUTTON_ADDCOUNTER);
        if (!c)
            return c;
        c->SendMessage(WM_COMMAND, kindCommand, 0);
        c->SetTitleText(title, 1);
        AddEmailRecipient(*c, recipient);
        return c;
    };
    auto count = [](CTimerWnd* c, int times) {
        for (int i = 0; i < times; ++i)
            c->SendMessage(WM_COMMAND, ID_COUNTER_INCREASE, 0);
    };
    CTimerWnd* alarmCounter = addCounter(ID_COUNTER_KIND_ALARM, "Colonies", "colonies@example.com");
    ASSERT_NE(alarmCounter, nullptr);
    alarmCounter->Model().SetAlarm(alarm, nullptr);
    count(alarmCounter, 3);

    // A count-down counter: 3 counts in the 1.9 s its display last showed.
    CTimerWnd* timed = addCounter(ID_COUNTER_KIND_DOWN, "Plates", "plates@example.com");
    ASSERT_NE(timed, nullptr);
    SetSteps(timed->Model(), {MakeStep("Incubate", 2)});
    timed->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    count(timed, 3);
    clock.AdvanceMs(1900);
    ASSERT_TRUE(WaitFor([&] { return timed->Model().GetShownTime() == CMsTime(kT0 + 1, 900); }));
    clock.AdvanceMs(100);
    ASSERT_TRUE(WaitFor([&] { return timed->Model().HasEndedOnce() != 0; }));
    // Set while another window is current (the side pane shows that one).
    once->Model().SetAlarm(alarm, nullptr);
    ASSERT_EQ(once->Model().GetState(), TIMER_PLAYING);
    clock.AdvanceMs(58000);
    ASSERT_TRUE(WaitFor([&] {
        return once->Model().GetState() == TIMER_ENDED && alarmCounter->Model().GetState() == TIMER_ENDED;
    }));
    ASSERT_TRUE(WaitFor([&] { return weekly->Model().GetLastAlarm() == alarm; }));
    EXPECT_EQ(weekly->Model().GetNextEnd(), CMsTime(kT0 + 60 + 7 * 86400, 0)) << "the next Tuesday";

    const QMap<QString, QString> expected = {
        {"once@example.com", "Alarm finished:\r\n\r\n03/05/2024 10:01:00.0 => Digest"},
        {"weekly@example.com", "Alarm finished:\r\n\r\n03/05/2024 10:01:00.0 => Feed cells"},
        {"colonies@example.com", "Alarm finished:\r\n\r\n03/05/2024 10:01:00.0 => Colonies, Count = 3"},
        {"plates@example.com",
         "Count down finished:\r\n\r\n03/05/2024 10:00:02.0 => Plates, Incubate, Count = 3, Freq = 1.57895"},
    };
    QMap<QString, QString> bodies;
    const bool all = WaitFor([&] {
        for (const QJsonObject& e : server->Entries(port))
            if (e.contains("data"))
                bodies[Recipients(e).value(1)] = e["parsed"].toObject()["body"].toString().trimmed();
        return bodies.size() >= expected.size();
    });
    EXPECT_TRUE(all) << "every notification sent while the clock stands still; sent to: "
                     << QStringList(bodies.keys()).join(", ").toStdString();
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(bodies.value(it.key()), it.value()) << it.key().toStdString();
    for (CTimerWnd* t : {once, weekly, alarmCounter, timed})
        t->EndAlert();
    ASSERT_TRUE(WaitFor([&] { return program.Services().PendingCount() == 0; }));
}

TEST_F(ProgramTest, AlarmMissedWhileClosedIsListedAndSentOnRequest)
{
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    const QString path = TestSupport::ScratchDir() + "/missed-alarm.kest";
    {
        Program program(port);
        ASSERT_TRUE(program.Started());
        CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDALARM);
        ASSERT_NE(t, nullptr);
        t->SetTitleText("Digest", 1);
        AddEmailRecipient(*t, "bob@example.com");
        t->Model().SetAlarm(CMsTime(kT0 + 60, 0), nullptr);
        ASSERT_EQ(t->Model().GetState(), TIMER_PLAYING);
        ASSERT_TRUE(program.ActiveSheet()->GetSheetDocument()->OnSaveDocument(path));
    }
    clock.AdvanceMs(10 * 60 * 1000);

    CWimbrellTimerView* loading = nullptr;
    {
        Program program(port);
        ASSERT_TRUE(program.Started());
        int resumeQuestions = 0;
        int dialogs = 0;
        hooks.answers = {IDNO, IDYES};
        hooks.dialog = [&](CDialog& d) {
            if (dynamic_cast<CAskResumeDlg*>(&d)) {
                ++resumeQuestions;
                loading = dynamic_cast<CWimbrellTimerView*>(d.GetParent());
                d.EndDialog(IDOK);
                return;
            }
            auto* dlg = dynamic_cast<CPastAlertsDlg*>(&d);
            ASSERT_NE(dlg, nullptr);
            ++dialogs;
            ASSERT_EQ(dlg->m_list.GetRowCount(), 1);
            const CKestrumListEntry& row = dlg->m_list.GetEntry(0);
            EXPECT_EQ(row.m_strTitle, "Digest");
            EXPECT_EQ(row.m_cells[1], "03/05/2024 10:01:00.0");
            EXPECT_EQ(row.m_cells[2], "Alarm Timer");
            EXPECT_EQ(row.m_cells[7], "1");
            EXPECT_EQ(dlg->GetDlgItemText(IDC_PAST_SELECTION), "1 notifications selected");

            // A job of another timer already waits in the sheet's queue (due later).
            ASSERT_NE(loading, nullptr);
            CEmailViewMan* queue = program.Services().QueueFor(loading);
            ASSERT_NE(queue, nullptr);
            auto* other = new CEmailThread(777);
            other->m_kind = 2;
            other->AddEmailRecipient("carol@example.com");
            other->m_due = CMsTime(kT0 + 24 * 3600, 0);
            CMsTime latest;
            const CMsTime due = other->m_due;
            queue->AddEmail(std::unique_ptr<CEmailThread>(other), due, nullptr, 777, latest);
            ASSERT_EQ(queue->GetCount(), 1);

            ClickButton(d, IDC_PAST_SEND); // No
            EXPECT_EQ(queue->GetCount(), 1) << "the other timer's job still waits";
            EXPECT_EQ(row.m_cells[7], "1");
            ClickButton(d, IDC_PAST_SEND); // Yes
            EXPECT_EQ(dlg->m_list.GetEntry(0).m_cells[7], CPastAlertsListCtrl::kSent);
            EXPECT_EQ(queue->GetCount(), 0) << "the alarm's copy and the waiting job left at once";
        };
        CDocument* doc = program.App().OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(resumeQuestions, 1);
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(hooks.boxes.size(), 2);
        EXPECT_EQ(hooks.boxes.value(0), PastAlertsQuestion(1, 2));

        const QList<QJsonObject> entries = server->WaitForEntries(port, 4);
        QList<QJsonObject> messages;
        for (const QJsonObject& e : entries)
            if (e.contains("data") && !Recipients(e).contains("carol@example.com"))
                messages << e;
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(Recipients(messages[0]), QStringList({kAccount, "bob@example.com"}));
        const QJsonObject parsed = messages[0]["parsed"].toObject();
        EXPECT_EQ(parsed["subject"].toString(), "Kestrum Notification");
        EXPECT_EQ(parsed["body"].toString().trimmed(), "Alarm finished:\r\n\r\n03/05/2024 10:01:00.0 => Digest");
        ASSERT_TRUE(WaitFor([&] { return program.Services().PendingCount() == 0; }));

        // The timer's log has the alarm, marked as made while the sheet was closed.
        CWimbrellTimerView* sheet = program.ActiveSheet();
        ASSERT_NE(sheet, nullptr);
        const auto& windows = sheet->Collection().GetWindows();
        ASSERT_EQ(windows.size(), 1u);
        auto* t = dynamic_cast<CTimerWnd*>(windows[0]);
        ASSERT_NE(t, nullptr);
        ASSERT_FALSE(t->Model().GetRecords().empty());
        EXPECT_EQ(t->Model().GetRecords().back()->m_nKind, LAP_KIND_ALARM);
        EXPECT_TRUE(t->Model().GetRecords().back()->m_strNote.endsWith("<Since last saved>"));
        EXPECT_EQ(SheetPastAlerts(loading).GetAlertCount(), 1) << "kept until the next load";
    }
    EXPECT_EQ(SheetPastAlerts(loading).GetAlertCount(), 0) << "forgotten with the sheet";
    ForgetSheetPastAlerts(loading);
}

// The alerted-timers dialog as the user sees it: the count of selected
// notifications stands in view between the list and the buttons, at the
// dialog's first size and once it is made larger, and follows the checks.
TEST_F(ProgramTest, AlertedTimersDialogShowsTheSelectedCount)
{
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    const QString path = TestSupport::ScratchDir() + "/selected-count.kest";
    {
        Program program(port);
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(SaveAlarmsWithRecipients(program, path, 2, kT0));
    }
    clock.AdvanceMs(10 * 60 * 1000);

    Program program(port);
    ASSERT_TRUE(program.Started());
    int dialogs = 0;
    hooks.dialog = [&](CDialog& d) {
        if (dynamic_cast<CAskResumeDlg*>(&d)) {
            d.EndDialog(IDOK);
            return;
        }
        auto* dlg = dynamic_cast<CPastAlertsDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        ++dialogs;
        ASSERT_EQ(dlg->m_list.GetRowCount(), 2);
        d.ShowWindow(SW_SHOW);
        ASSERT_TRUE(WaitFor([&] { return d.isVisible(); }));
        CWnd* label = d.GetDlgItem(IDC_PAST_SELECTION);
        CWnd* checkAll = d.GetDlgItem(IDC_PAST_CHECK_ALL);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(checkAll, nullptr);
        // Nothing else of the dialog covers any part of the label.
        const auto expectLabelInView = [&](const QString& text) {
            EXPECT_EQ(label->GetWindowText(), text);
            EXPECT_TRUE(label->isVisible());
            EXPECT_GT(label->height(), 0);
            for (QWidget* other : d.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (other == label || !other->isVisible())
                    continue;
                EXPECT_FALSE(other->geometry().intersects(label->geometry()))
                    << other->metaObject()->className() << " reaches from " << other->geometry().top() << " to "
                    << other->geometry().bottom() << ", the label from " << label->geometry().top() << " to "
                    << label->geometry().bottom();
            }
            EXPECT_LT(label->geometry().bottom(), checkAll->geometry().top());
        };
        expectLabelInView("2 notifications selected");
        const QSize first = d.size();
        d.resize(first.width() + 200, first.height() + 150);
        ASSERT_TRUE(WaitFor([&] { return d.height() == first.height() + 150; }));
        TestSupport::RunEventsFor(50);
        expectLabelInView("2 notifications selected");
        UserClick(d, IDC_PAST_UNCHECK_ALL);
        expectLabelInView("0 notifications selected");
        UserClick(d, IDOK);
    };
    ASSERT_NE(program.App().OpenDocumentFile(path), nullptr);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(ProgramTest, ClosingWindowsAsksThenTheNeighbourBecomesCurrent)
{
    UiHooks hooks;
    Program program(port);
    ASSERT_TRUE(program.Started());
    CTimerWnd* a = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    CTimerWnd* b = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    CTimerWnd* c = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_TRUE(a && b && c);
    CWimbrellTimerView* sheet = program.ActiveSheet();
    b->MakeCurrent();

    // The window's own close button asks first; Cancel keeps it.
    hooks.answers = {IDCANCEL};
    QTest::mouseClick(b->GetCloseButton(), Qt::LeftButton);
    TestSupport::DeliverPosted();
    EXPECT_EQ(sheet->Collection().GetCount(), 3);
    ASSERT_EQ(hooks.boxes.size(), 1);
    EXPECT_TRUE(hooks.boxes[0].contains("count down timer"));

    // OK closes it, and the next window takes over as current.
    QPointer<CTimerWnd> closing = b;
    QTest::mouseClick(b->GetCloseButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return closing.isNull(); }, 5000));
    EXPECT_EQ(sheet->GetCurrentWindow(), c);
    EXPECT_EQ(hooks.boxes.size(), 2);

    // The last one closed: the settings pane shows the empty bar.
    c->MakeCurrent();
    program.Frame()->SendMessage(WM_COMMAND, ID_CLOSE_CURRENT_WINDOW, 0);
    EXPECT_EQ(sheet->GetCurrentWindow(), a);
    program.Frame()->SendMessage(WM_COMMAND, ID_CLOSE_CURRENT_WINDOW, 0);
    EXPECT_EQ(sheet->Collection().GetCount(), 0);
    EXPECT_EQ(program.Frame()->GetSettingsPane()->GetShownBar(),
              program.Frame()->GetSettingsPane()->FindBar(BAR_NONE));
}

TEST_F(ProgramTest, WindowListRowsShowTheTimersDisplayTexts)
{
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    Program program(port);
    ASSERT_TRUE(program.Started());
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    CListMan* lists = GetListMan();
    ASSERT_NE(lists, nullptr);
    CWndListCtrl* list = lists->GetContainer(t)->GetList(t->ListedSheet());
    ASSERT_NE(list, nullptr);
    const CKestrumListEntry& row = list->GetEntry(t->GetRowIndex());
    // "Until Next", "Current Elapsed", ..., "Step (Cycle)": the display's seven texts.
    ASSERT_EQ(row.GetCellCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(row.m_cells[size_t(i)], t->Model().Text(i)) << i;
    EXPECT_EQ(row.m_cells[0], "00:05:00.0");
    EXPECT_EQ(row.m_cells[6], "1/1 (1/1)");
}

// A sheet reopened after its alarm went off, with a count-down still running:
// while the alerted-timers dialog lists the alarm, the count-down goes on
// timing and goes off at its end, before the user closes the list.
TEST_F(ProgramTest, TimersGoOnWhileTheAlertedTimersAreListed)
{
    TestSupport::ScopedClock clock({kT0, 0});
    const QString path = TestSupport::ScratchDir() + "/alerted-while-running.kest";
    {
        Program program(port);
        ASSERT_TRUE(program.Started());
        CTimerWnd* alarm = program.AddTimer(ID_BUTTON_ADDALARM);
        ASSERT_NE(alarm, nullptr);
        alarm->Model().SetAlarm(CMsTime(kT0 + 60, 0), nullptr);
        CTimerWnd* countDown = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        ASSERT_NE(countDown, nullptr);
        SetSteps(countDown->Model(), {MakeStep("Incubate", 300)});
        countDown->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
        ASSERT_EQ(countDown->Model().GetState(), TIMER_PLAYING);
        ASSERT_TRUE(program.ActiveSheet()->GetSheetDocument()->OnSaveDocument(path));
    }
    clock.AdvanceMs(120 * 1000); // the alarm went off; the count-down has 3 minutes to go
    ClearEarlierQuit();          // the saving program's end, so that the dialogs run their loops

    Program program(port);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    // The user's answers, from inside the dialogs' own loops: Yes to resume;
    // then the list stays up while the count-down's end comes, and OK.
    CWimbrellTimerView* loading = nullptr;
    QPointer<CTimerWnd> countDown;
    int listed = -1;
    bool endedUnderTheList = false, closed = false;
    QElapsedTimer sinceEnd;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* up = QApplication::activeModalWidget();
        if (auto* resume = qobject_cast<CAskResumeDlg*>(up)) {
            loading = dynamic_cast<CWimbrellTimerView*>(resume->GetParent());
            UserClick(*resume, IDOK);
        } else if (auto* past = qobject_cast<CPastAlertsDlg*>(up)) {
            if (listed < 0) {
                listed = past->m_list.GetRowCount();
                if (loading)
                    for (CBaseWnd* w : loading->Collection().GetWindows())
                        if (auto* t = dynamic_cast<CTimerWnd*>(w); t && t->Model().GetKind() == KIND_COUNT_DOWN)
                            countDown = t;
                clock.AdvanceMs(180 * 1000 + 500); // the count-down's end passes
                sinceEnd.start();
                return;
            }
            endedUnderTheList = countDown && countDown->Model().GetState() == TIMER_ENDED;
            if (!closed && (endedUnderTheList || sinceEnd.elapsed() > 5000)) {
                closed = true;
                UserClick(*past, IDOK);
            }
        }
    });
    user.start(10);
    ASSERT_NE(program.App().OpenDocumentFile(path), nullptr);
    user.stop();
    ASSERT_EQ(listed, 1) << "the alarm alone went off while the sheet was closed, and is listed";
    ASSERT_TRUE(countDown);
    EXPECT_TRUE(endedUnderTheList) << "the count-down stood still while the alerted timers were listed";
    ASSERT_TRUE(WaitFor([&] { return countDown->Model().GetState() == TIMER_ENDED; }));
    countDown->EndAlert();
}

// A program that stood still (a stopped process, a suspended machine) past
// many ends of a looping count-down alerts once when it runs again, for the
// last end, and lists the ends it missed in the alerted timers with their
// notifications, to send on request: not one bubble, sound and message per
// end at every tick. The count-down goes on from there.
TEST_F(ProgramTest, EndsMissedWhileTheProgramStoodStillAlertOnceAndAreListed)
{
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    Program program(port);
    ASSERT_TRUE(program.Started());
    CWimbrellTimerView* sheet = program.ActiveSheet();
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    t->SetTitleText("Shaker", 1);
    SetSteps(t->Model(), {MakeStep("Mix", 2)});
    t->Model().GetSequence().SetLoop(1);
    AddEmailRecipient(*t, "bob@example.com");
    QStringList listed;
    hooks.dialog = [&](CDialog& d) {
        auto* dlg = dynamic_cast<CPastAlertsDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        for (int row = 0; row < dlg->m_list.GetRowCount(); ++row)
            listed << dlg->m_list.GetEntry(row).m_cells[1] + " " + dlg->m_list.GetEntry(row).m_cells[7];
    };
    const auto ends = [&] {
        const LapList& log = t->Model().GetRecords();
        return std::count_if(log.begin(), log.end(), [](const auto& r) { return r->m_nKind == LAP_KIND_END; });
    };
    t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);

    // 41 seconds go by at once: ends at 2, 4, ... 40 s.
    clock.AdvanceMs(41 * 1000);
    ASSERT_TRUE(WaitFor([&] { return ends() >= 20; }));
    TestSupport::RunEventsFor(200);
    EXPECT_EQ(ends(), 20);
    EXPECT_EQ(NotifyBubbleCount(), 1);
    ASSERT_EQ(listed.size(), 19) << "the ends before the last";
    EXPECT_EQ(listed.first(), "03/05/2024 10:00:02.0 1");
    EXPECT_EQ(listed.last(), "03/05/2024 10:00:38.0 1");
    const QList<QJsonObject> entries = server->WaitForEntries(port, 2);
    QStringList sent;
    for (const QJsonObject& e : entries)
        if (e.contains("data"))
            sent << e["parsed"].toObject()["body"].toString().trimmed();
    EXPECT_EQ(sent, QStringList{"Count down finished:\r\n\r\n03/05/2024 10:00:40.0 => Shaker, Mix"});
    EXPECT_EQ(program.Services().QueueFor(sheet)->GetCount(), 0) << "no other notification waits";

    // It goes on in step, and its next end alerts as any end does.
    EXPECT_EQ(t->Model().GetState(), TIMER_PLAYING);
    listed.clear();
    clock.AdvanceMs(1000);
    ASSERT_TRUE(WaitFor([&] { return ends() == 21; }));
    TestSupport::RunEventsFor(200);
    EXPECT_TRUE(listed.isEmpty());
    EXPECT_EQ(ends(), 21);
    t->EndAlert();
}

} // namespace ProgramTestFile
