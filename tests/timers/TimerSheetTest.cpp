// Timer windows on a real sheet view: added through the factory, counted by
// the view, alerting, saved and loaded with the sheet, caught up after a load.
#include "alerts/NotifyBubble.h"
#include "alerts/PastAlerts.h"
#include "core/ModeFile.h"
#include "platform/system/Desktop.h"
#include "platform/system/Dialog.h"
#include "shell/SheetLoadHooks.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"
#include "shell/WndFactory.h"
#include "timers/TimerSheetWiring.h"
#include "timers/TimerWnd.h"

#include <QTest>
#include <gtest/gtest.h>

#include "TimerHarness.h"

namespace {

// Pairs a document with its view and creates the view as a 1000 by 700 window, so a test can add
// timers through the view, save the sheet to memory and load the bytes into a second Sheet.
struct Sheet {
    CWimbrellTimerDoc doc;
    CWimbrellTimerView view;
    explicit Sheet(CAppSettings& settings) : view(settings)
    {
        // The document is attached before CreateEx, so the view already has it when the window is
        // created.
        view.SetDocument(&doc);
        view.CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 1000, 700), nullptr);
    }
    // Adds a timer of the given kind with default options. The cast returns null both when the
    // view adds nothing and when the added window is not a CTimerWnd. The WndResult is filled in
    // by AddWindow but not checked here.
    CTimerWnd* Add(int kind)
    {
        AddWindowOptions o;
        WndResult code = WndResult::Done;
        return dynamic_cast<CTimerWnd*>(view.AddWindow(WT_TIMER, kind, o, &code));
    }
    // A failed save is recorded as a test failure by EXPECT_TRUE, but the bytes of the memory file
    // are still returned.
    QByteArray Save()
    {
        CMemoryFile f;
        EXPECT_TRUE(view.LoadSave(f, true));
        return f.Data();
    }
    // Uses the same LoadSave call with the save flag false and returns its result unchanged; the
    // tests compare it to 1 after loading one saved timer.
    int Load(const QByteArray& bytes)
    {
        CMemoryFile f(bytes);
        return view.LoadSave(f, false);
    }
    // Gives null when i is past the end of the view's collection or when that window is not a
    // timer.
    CTimerWnd* Timer(int i)
    {
        const auto& w = view.Collection().GetWindows();
        return i < int(w.size()) ? dynamic_cast<CTimerWnd*>(w[size_t(i)]) : nullptr;
    }
};

class TimerSheetTest : public ::testing::Test {
protected:
    // Every timer the factory creates during a test is wired to the sheet and appends the kind of
    // each history record to history. The tests can then check the order of start and end records
    // across save and load.
    void SetUp() override
    {
        UseTestSettings(settings);
        Desktop::SetWorkAreaForTesting(CRect(0, 0, 1280, 1000));
        RegisterTimerWindows(settings, [this](CTimerWnd& wnd) {
            ConnectTimerToSheet(wnd);
            QObject::connect(&wnd.Model(), &CTimerModel::historyRecordAdded,
                             [this](const CLapData& r) { history.push_back(r.m_nKind); });
        });
        InstallTimerLoadHooks();
    }
    // Reverses SetUp: bubbles left by alerts are dismissed, and the load hooks, factory
    // registrations and fixed work area are cleared, so no test inherits them.
    void TearDown() override
    {
        DismissAllNotifyBubbles();
        SetSheetLoadHooks({});
        WndFactory::ClearRegistrations();
        Desktop::SetWorkAreaForTesting(std::nullopt);
    }
    CAppSettings settings; // the sheets' and their timers'
    std::vector<int> history;
};

} // namespace

// A two-second count-down runs on the real clock, and the 6000 ms wait covers its end and the
// bubble its alert raises. The sheet is saved while the timer is still ended and alerted. The
// first sheet is destroyed before the second one loads the bytes.
TEST_F(TimerSheetTest, CountDownEndsAlertsAndComesBackWithTheSheet)
{
    QByteArray file;
    {
        Sheet sheet(settings);
        CTimerWnd* t = sheet.Add(KIND_COUNT_DOWN);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(sheet.view.GetStateCount(TIMER_WAITING), 1);
        SetSteps(t->Model(), {MakeStep("Boil", 2)});
        t->Play();
        EXPECT_EQ(sheet.view.GetStateCount(TIMER_PLAYING), 1);
        ASSERT_TRUE(QTest::qWaitFor([] { return NotifyBubbleCount() == 1; }, 6000));
        EXPECT_EQ(sheet.view.GetStateCount(TIMER_ENDED), 1);
        EXPECT_EQ(sheet.view.GetAlertedCount(), 1);
        EXPECT_EQ(history, (std::vector<int>{LAP_KIND_START, LAP_KIND_END}));
        EXPECT_TRUE(sheet.doc.IsModified());
        file = sheet.Save();
        t->EndAlert();
        EXPECT_EQ(sheet.view.GetAlertedCount(), 0);
    }
    // The reloaded timer keeps its ended state, its step title and both history records, and the
    // new view counts it as ended.
    Sheet reopened(settings);
    ASSERT_EQ(reopened.Load(file), 1);
    CTimerWnd* t = reopened.Timer(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Model().GetState(), TIMER_ENDED);
    EXPECT_EQ(t->Model().GetSequence().GetCurrent()->step.m_strTitle, "Boil");
    ASSERT_EQ(t->Model().GetRecords().size(), 2u);
    EXPECT_EQ(t->Model().GetRecords().back()->m_nKind, LAP_KIND_END);
    EXPECT_EQ(reopened.view.GetStateCount(TIMER_ENDED), 1);
}

TEST_F(TimerSheetTest, CatchUpAfterALoadRecordsQuietly)
{
    // The clock is fixed at kT0 while the timer starts and is saved. The checks below expect its
    // single step, "Spin", to run three cycles.
    TestSupport::ScopedClock clock({kT0, 0});
    QByteArray file;
    {
        Sheet sheet(settings);
        CTimerWnd* t = sheet.Add(KIND_COUNT_DOWN);
        ASSERT_NE(t, nullptr);
        SetSteps(t->Model(), {MakeStep("Spin", 1, 3, false)});
        t->Play();
        file = sheet.Save();
    }
    // Ten seconds pass while no sheet is open, so the whole count-down lies in the past when the
    // sheet is loaded. The hook answers OK to the dialog the load shows, and the previous hook is
    // put back afterwards.
    clock.AdvanceMs(10000);
    const DialogHook old = SetDialogHook([](CDialog& d) { d.EndDialog(IDOK); });
    Sheet later(settings);
    ASSERT_EQ(later.Load(file), 1);
    SetDialogHook(old);
    CTimerWnd* t = later.Timer(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(later.view.GetRunningTimerCount(), 1);
    EXPECT_EQ(SheetPastAlertCount(later.view), 3) << "three ends count; the two starts between them do not";
    const auto& entries = SheetPastAlerts(&later.view).Entries();
    // There are five entries: three ends and the two starts between them. The last entry belongs
    // to the final cycle of three and carries cycle 2.
    ASSERT_EQ(entries.size(), 5u);
    const CPastAlertsEntry& last = *entries.back();
    EXPECT_EQ(last.m_record.m_action, CPastAlertRecord::End);
    EXPECT_EQ(last.m_record.m_timerKind, CPastAlertRecord::CountDown);
    EXPECT_EQ(last.m_record.m_stepTitle, "Spin");
    EXPECT_EQ(last.m_record.m_cycle, 2);
    EXPECT_EQ(last.m_record.m_cycleCount, 3);
    EXPECT_EQ(last.m_source.m_pWnd, t);
    EXPECT_EQ(last.m_source.m_wndId, t->WindowId());
    EXPECT_EQ(last.m_source.m_title, t->GetTitleText());
    EXPECT_EQ(last.m_job, nullptr) << "no recipients, no job";
    EXPECT_EQ(t->Model().GetState(), TIMER_ENDED);
    EXPECT_EQ(NotifyBubbleCount(), 0) << "a catch-up shows no bubble";
    EXPECT_EQ(later.view.GetAlertedCount(), 0);
    EXPECT_GE(t->TickDelay(), 0) << "the tick runs again";
    // Each term adds the boolean result of contains, so the sum is the number of records whose
    // note has the marker.
    int sinceSaved = 0;
    for (const auto& r : t->Model().GetRecords())
        sinceSaved += r->m_strNote.contains("<Since last saved>");
    EXPECT_EQ(sinceSaved, 5);
}

TEST_F(TimerSheetTest, AlarmThatWentOffWhileClosedIsCaughtUp)
{
    // The alarm is set 60 s after kT0 and saved. The clock then moves 600 s, so the alarm time
    // passes while no sheet is open.
    TestSupport::ScopedClock clock({kT0, 0});
    QByteArray file;
    {
        Sheet sheet(settings);
        CTimerWnd* t = sheet.Add(KIND_ALARM);
        ASSERT_NE(t, nullptr);
        t->Model().SetAlarm(CMsTime(kT0 + 60, 0), nullptr);
        file = sheet.Save();
    }
    clock.AdvanceMs(600000);
    int asked = 0;
    const DialogHook old = SetDialogHook([&](CDialog& d) {
        ++asked;
        d.EndDialog(IDOK);
    });
    Sheet later(settings);
    ASSERT_EQ(later.Load(file), 1);
    SetDialogHook(old);
    EXPECT_EQ(asked, 1) << "the sheet had a running alarm: resume?";
    EXPECT_EQ(SheetPastAlertCount(later.view), 1);
    CTimerWnd* t = later.Timer(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Model().GetState(), TIMER_ENDED);
    ASSERT_EQ(t->Model().GetRecords().size(), 1u);
    EXPECT_EQ(t->Model().GetRecords().back()->m_nKind, LAP_KIND_ALARM);
    // The caught-up record keeps the alarm's own time, not the time of the load.
    EXPECT_EQ(t->Model().GetRecords().back()->m_time.seconds, kT0 + 60);
}
