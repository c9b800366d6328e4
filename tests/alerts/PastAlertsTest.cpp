// Past alerts and the alerted-timers dialog: header and question texts, the
// selection count, and sending through a private staging queue: No never
// touches the sheet's other waiting jobs, Yes sends them all at once.
#include "AlertsUiFixture.h"
#include "FakeEmailFrame.h"
#include "TestSupport.h"

#include "alerts/EmailMan.h"
#include "alerts/EmailViewMan.h"
#include "alerts/PastAlertsDlg.h"
#include "shell/AppSettings.h"
#include "shell/WimbrellTimerView.h"

#include <gtest/gtest.h>

namespace {

// Counts the configuration checks and the account dialogs. In ConfirmSmtpConfiguration, the comma
// operator bumps confirms and then returns complete.
class StandInHost : public IPastAlertsHost {
public:
    explicit StandInHost(CEmailViewMan* q) : queue(q) {}
    CEmailViewMan* Queue() override { return queue; }
    bool ConfirmSmtpConfiguration() override { return ++confirms, complete; }
    void ShowEmailAccountDialog() override { ++accountDialogs; }
    CEmailViewMan* queue;
    bool complete = true;
    int confirms = 0;
    int accountDialogs = 0;
};

// A job due an hour from now, so that it waits in the queue.
CEmailThread* Job(int64_t wndId, const QStringList& emails, const QString& body = "Gel done")
{
    // Returns a raw pointer that the caller must hand over, either through AttachJob or by
    // wrapping it in a unique_ptr. Its due time is one hour (3600 s) from now.
    auto* j = new CEmailThread(wndId);
    j->m_kind = 2;
    for (const QString& e : emails)
        j->AddEmailRecipient(e);
    j->m_body = body;
    j->m_due = CMsTime::Now();
    j->m_due.seconds += 3600;
    return j;
}

// The same one-hour-ahead time, passed as the due time to AddEmail.
CMsTime DueLater()
{
    CMsTime t = CMsTime::Now();
    t.seconds += 3600;
    return t;
}

// Each lap is 60 s later, so a higher lap sorts later by date. Step and cycle are stored from zero
// and shown from one: lap 1 gives step 0 of 2 and cycle 0 of 3, shown as "1/2 (1/3)".
CPastAlertRecord Record(int action, int lap)
{
    CPastAlertRecord r;
    r.m_action = action;
    r.m_timerKind = CPastAlertRecord::CountDown;
    r.m_time = CMsTime{1700000000 + lap * 60, 0};
    r.m_step = 0;
    r.m_stepCount = 2;
    r.m_cycle = lap - 1;
    r.m_cycleCount = 3;
    r.m_lap = lap;
    return r;
}

class PastAlertsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a queue tied to its own view, and TearDown deletes every queue.
        queue = man.CreateViewMan(&view);
    }
    void TearDown() override { man.DeleteAllViewMans(); }

    FakeEmailFrame frame;
    // The SMTP info provider returns a default CSmtpHostInfo.
    CEmailMan man{&frame, [] { return CSmtpHostInfo{}; }};
    CAppSettings settings; // the sheet's
    CWimbrellTimerView view{settings};
    CEmailViewMan* queue = nullptr;
    CWnd wndA, wndB;
    // The source ids 11 and 12 match the window ids given to the jobs below.
    CPastAlertSource A{&wndA, 11, "1) Gel", RGB(200, 60, 40)};
    CPastAlertSource B{&wndB, 12, "2) Wash", RGB(40, 160, 70)};
};

} // namespace

TEST(PastAlertsTexts, HeaderAndQuestionNumbers)
{
    // The count in the question sets both plural forms: 1 gives "notification" and "message",
    // while 2 separate messages adds "separate".
    EXPECT_EQ(PastAlertsHeader(33, 30), "There were 33 alerts since this Kestrum sheet was last saved. Only a maximum "
                                        "of the first 30 alerts for each timer were checked.");
    EXPECT_EQ(PastAlertsQuestion(2, 1),
              "You are about to send 2 notifications in 1 SMS/email message. Would you like to continue?");
    EXPECT_EQ(PastAlertsQuestion(2, 2),
              "You are about to send 2 notifications in 2 separate SMS/email messages. Would you like to continue?");
    EXPECT_EQ(PastAlertsQuestion(1, 1),
              "You are about to send 1 notification in 1 SMS/email message. Would you like to continue?");
}

TEST(PastAlertsPerSheet, EachViewHasItsOwnUntilForgotten)
{
    CAppSettings settings;
    CWimbrellTimerView v1(settings), v2(settings);
    // Past alerts are kept per view: adding to v1 leaves v2 at zero. Forgetting v1 resets it, and
    // forgetting it again is allowed.
    SheetPastAlerts(&v1).Add({}, Record(CPastAlertRecord::End, 1));
    EXPECT_EQ(SheetPastAlerts(&v1).GetAlertCount(), 1);
    EXPECT_EQ(SheetPastAlerts(&v2).GetAlertCount(), 0);
    ForgetSheetPastAlerts(&v1);
    EXPECT_EQ(SheetPastAlerts(&v1).GetAlertCount(), 0);
    ForgetSheetPastAlerts(&v1);
    ForgetSheetPastAlerts(&v2);
}

TEST_F(PastAlertsTest, OnlyEndsAndAlarmsCountAndListed)
{
    CPastAlerts alerts;
    // The Begin record is not counted; only the End and the Alarm make the count of 2.
    alerts.Add(A, Record(CPastAlertRecord::Begin, 1));
    alerts.Add(A, Record(CPastAlertRecord::End, 1));
    // The job goes with the record just added, A's End. Its two recipients show as "2" in cell 7,
    // and B, with no job, shows "".
    alerts.AttachJob(Job(11, {"x@example.com", "y@example.com"}));
    alerts.Add(B, Record(CPastAlertRecord::Alarm, 2));
    EXPECT_EQ(alerts.GetAlertCount(), 2);

    UiHooks hooks;
    StandInHost host(queue);
    hooks.dialog = [&](CDialog& d) {
        auto& dlg = static_cast<CPastAlertsDlg&>(d);
        EXPECT_EQ(dlg.m_list.GetRowCount(), 2);
        EXPECT_TRUE(dlg.GetDlgItemText(IDC_PAST_HEADER).startsWith("There were 2 alerts"));
        EXPECT_EQ(dlg.GetDlgItemText(IDC_PAST_SELECTION), "2 notifications selected");
        EXPECT_TRUE(dlg.GetDlgItem(IDC_PAST_SEND)->IsWindowEnabled());
        // Row order is not assumed, so A's row is found by its title.
        const int rowA = dlg.m_list.GetEntry(0).m_strTitle == "1) Gel" ? 0 : 1;
        EXPECT_EQ(dlg.m_list.GetEntry(rowA).m_cells[3], "1/2 (1/3)");
        EXPECT_EQ(dlg.m_list.GetEntry(rowA).m_cells[6], "--");
        EXPECT_EQ(dlg.m_list.GetEntry(rowA).m_cells[7], "2");
        EXPECT_EQ(dlg.m_list.GetEntry(1 - rowA).m_cells[7], "");
        dlg.m_list.ToggleCheckCell(rowA, 0);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_PAST_SELECTION), "0 notifications selected");
        EXPECT_FALSE(dlg.GetDlgItem(IDC_PAST_SEND)->IsWindowEnabled());
        dlg.m_list.SetCheckCell(0, rowA); // already unchecked: no change
        EXPECT_EQ(dlg.m_list.m_nSelectedCount, 0);
        ClickButton(d, IDC_PAST_CHECK_ALL);
        EXPECT_EQ(dlg.m_list.m_nSelectedCount, 2);
        // Configure asks the host for the account dialog. The count is checked once the dialog
        // returns.
        ClickButton(d, IDC_PAST_CONFIGURE);
        dlg.resize(900, 420);
        QApplication::processEvents();
        // The grab is saved as an image to the gallery path. The resize before it fixes the
        // dialog's size for the picture.
        EXPECT_TRUE(dlg.grab().toImage().save(GalleryPath("past-alerts.png")));
    };
    ShowPastAlertsDialog(alerts, &host);
    EXPECT_EQ(host.accountDialogs, 1);
}

TEST_F(PastAlertsTest, NoKeepsUnrelatedQueuedJobAndYesReleasesTheWholeQueue)
{
    CMsTime latest;
    // An unrelated job from window 99 is already waiting in the queue before the dialog opens.
    queue->AddEmail(std::unique_ptr<CEmailThread>(Job(99, {"other@example.com"}, "unrelated")), DueLater(), &view, 99,
                    latest);
    ASSERT_EQ(queue->GetCount(), 1);

    CPastAlerts alerts;
    alerts.Add(A, Record(CPastAlertRecord::End, 1));
    alerts.AttachJob(Job(11, {"x@example.com"}));
    alerts.Add(A, Record(CPastAlertRecord::End, 2));
    alerts.AttachJob(Job(11, {"x@example.com"}));

    UiHooks hooks;
    StandInHost host(queue);
    // The two confirmation boxes are answered in order: No, then Yes.
    hooks.answers = {IDNO, IDYES};
    hooks.dialog = [&](CDialog& d) {
        auto& dlg = static_cast<CPastAlertsDlg&>(d);
        // No leaves the waiting job alone, and A's row keeps its recipient count of "1".
        ClickButton(d, IDC_PAST_SEND); // No
        EXPECT_EQ(queue->GetCount(), 1);
        EXPECT_EQ(dlg.m_list.GetEntry(0).m_cells[7], "1");
        // Yes marks both rows as sent, clears the selection and disables Send.
        ClickButton(d, IDC_PAST_SEND); // Yes
        EXPECT_EQ(dlg.m_list.GetEntry(0).m_cells[7], CPastAlertsListCtrl::kSent);
        EXPECT_EQ(dlg.m_list.GetEntry(1).m_cells[7], CPastAlertsListCtrl::kSent);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_PAST_SELECTION), "0 notifications selected");
        EXPECT_FALSE(dlg.GetDlgItem(IDC_PAST_SEND)->IsWindowEnabled());
    };
    ShowPastAlertsDialog(alerts, &host);
    // Two notifications: the two alerts merge into one message, sent
    // together with the job that was already waiting.
    ASSERT_EQ(hooks.boxes.size(), 2);
    EXPECT_EQ(hooks.boxes[0], PastAlertsQuestion(2, 2));
    EXPECT_EQ(hooks.boxes[1], PastAlertsQuestion(2, 2));
    // Released at once (this account is incomplete, so they are dropped there).
    EXPECT_EQ(queue->GetCount(), 0);
    // After sending, nothing is pending in the manager, the queue's timer is cleared, and no entry
    // keeps a job.
    EXPECT_EQ(man.GetPendingCount(), 0);
    EXPECT_EQ(queue->m_activeTimer, 0u);
    for (const auto& e : alerts.Entries())
        EXPECT_EQ(e->m_job, nullptr);
}

TEST_F(PastAlertsTest, NothingToSendSaysSoAndLeavesTheQueue)
{
    CMsTime latest;
    queue->AddEmail(std::unique_ptr<CEmailThread>(Job(99, {"other@example.com"})), DueLater(), &view, 99, latest);
    CPastAlerts alerts;
    // No job is attached, so Send starts disabled. Calling SendChecked directly still shows the
    // one message box and leaves the waiting job queued.
    alerts.Add(A, Record(CPastAlertRecord::End, 1)); // no recipients
    UiHooks hooks;
    StandInHost host(queue);
    hooks.dialog = [&](CDialog& d) {
        EXPECT_FALSE(d.GetDlgItem(IDC_PAST_SEND)->IsWindowEnabled());
        static_cast<CPastAlertsDlg&>(d).m_list.SendChecked(&host);
    };
    ShowPastAlertsDialog(alerts, &host);
    EXPECT_EQ(hooks.boxes, QStringList{"There are no SMS/email messages to send."});
    EXPECT_EQ(queue->GetCount(), 1);
}

TEST_F(PastAlertsTest, TitleSortAndTheRowMenu)
{
    CPastAlerts alerts;
    // The times rise with the lap, so sorting by date gives Gel, Wash, Gel.
    alerts.Add(A, Record(CPastAlertRecord::End, 1)); // earliest
    alerts.Add(B, Record(CPastAlertRecord::End, 2));
    alerts.AttachJob(Job(12, {"x@example.com"}));
    alerts.Add(A, Record(CPastAlertRecord::End, 3));
    alerts.AttachJob(Job(11, {"x@example.com", "y@example.com"}));
    UiHooks hooks;
    StandInHost host(queue);
    std::vector<UINT> greyed;
    const MenuHook oldMenu = SetMenuHook([&](const CMenu& menu, CPoint, CWnd*) {
        greyed.clear();
        for (UINT id : {ID_PAST_CHECK_TIMER, ID_PAST_UNCHECK_TIMER})
            if (menu.GetMenuState(id) & MF_GRAYED)
                greyed.push_back(id);
        return greyed.empty() ? UINT(ID_PAST_UNCHECK_TIMER) : UINT(0);
    });
    hooks.dialog = [&](CDialog& d) {
        auto& list = static_cast<CPastAlertsDlg&>(d).m_list;
        auto titles = [&] {
            QStringList t;
            for (int r = 0; r < list.GetRowCount(); ++r)
                t << list.GetEntry(r).m_strTitle;
            return t;
        };
        EXPECT_EQ(titles(), QStringList({"1) Gel", "2) Wash", "1) Gel"})); // by date
        // Sorting by title, descending, puts "2) Wash" first and sets the sort column to 1.
        // Sorting ascending then puts it last.
        list.OnMenuCommand(ID_PAST_SORT_TITLE_DOWN);
        EXPECT_EQ(titles().first(), "2) Wash");
        EXPECT_EQ(list.GetSortColumn(), 1);
        EXPECT_EQ(list.m_nTitleSortMode, 0);
        list.OnMenuCommand(ID_PAST_SORT_TITLE_UP);
        EXPECT_EQ(titles().last(), "2) Wash");

        // Row -1 stands for the space below the last row, where both timer commands are greyed.
        list.ShowRowMenu(-1, CPoint(0, 0)); // below the last row
        EXPECT_EQ(greyed, std::vector<UINT>({ID_PAST_CHECK_TIMER, ID_PAST_UNCHECK_TIMER}));
        // After the ascending sort, row 0 is a "1) Gel" row. Unchecking that timer leaves only
        // Wash's alert ticked.
        list.SetCurrentRow(0); // a "1) Gel" row: uncheck that timer's alerts
        list.ShowRowMenu(0, CPoint(0, 0));
        EXPECT_TRUE(greyed.empty());
        EXPECT_EQ(list.m_nSelectedCount, 1);
        EXPECT_EQ(d.GetDlgItemText(IDC_PAST_SELECTION), "1 notifications selected");
    };
    ShowPastAlertsDialog(alerts, &host);
    SetMenuHook(oldMenu);
}
