// Copies of a timer window made by the replicate run on real sheet views:
// numbering, settings and status of the copies, the target sheet, and the
// window limit's messages.
#include "core/ModeFile.h"
#include "platform/system/Desktop.h"
#include "platform/system/UiServices.h"
#include "shell/MessageDlg.h"
#include "shell/SheetReplicate.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"
#include "shell/WndFactory.h"
#include "timers/TimerSheetWiring.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "TimerHarness.h"

namespace {

// Pairs a document with a view drawn over it. The document is declared before the view, so it is
// built first and destroyed after the view that points at it.
struct ReplicaSheet {
    CWimbrellTimerDoc doc;
    CWimbrellTimerView view;
    explicit ReplicaSheet(CAppSettings& settings) : view(settings)
    {
        view.SetDocument(&doc);
        view.CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 1000, 700), nullptr);
    }
    // Asks the view for a timer window of the given kind with default options. The result code is
    // filled in but not read, and a failed add or a window that is not a CTimerWnd both come back
    // as nullptr.
    CTimerWnd* Add(int kind)
    {
        WndResult code = WndResult::Done;
        return dynamic_cast<CTimerWnd*>(view.AddWindow(WT_TIMER, kind, AddWindowOptions{}, &code));
    }
    // Indexes the collection in its stored order, with the source at 0 and copies after it. An
    // index at or past the count gives nullptr instead of reading beyond the list.
    CTimerWnd* Timer(int i)
    {
        const auto& w = view.Collection().GetWindows();
        return i < int(w.size()) ? dynamic_cast<CTimerWnd*>(w[size_t(i)]) : nullptr;
    }
    // Casts away const so this const member can call Collection() on the view.
    int Count() const { return const_cast<CWimbrellTimerView&>(view).Collection().GetCount(); }
};

class ReplicateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestSettings(settings);
        Desktop::SetWorkAreaForTesting(CRect(0, 0, 1280, 1000));
        // Registers the timer window types with the factory so that AddWindow and the replicate
        // run can build them. TearDown undoes this with ClearRegistrations.
        RegisterTimerWindows(settings, ConnectTimerToSheet);
        InstallTimerLoadHooks();
        // Every message box is recorded by text and type and answered with IDOK, so no dialog
        // waits for a user. The tests compare `boxes` and `types` with the messages they expect.
        m_oldHook = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes << r.text;
            types << r.type;
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(m_oldHook);
        WndFactory::ClearRegistrations();
        Desktop::SetWorkAreaForTesting(std::nullopt);
    }

    // A count-down of one 60 s step, played for 5 s and paused.
    CTimerWnd* PausedCountDown(ReplicaSheet& sheet)
    {
        // A failed add returns nullptr, and each caller asserts on that before going on.
        CTimerWnd* t = sheet.Add(KIND_COUNT_DOWN);
        if (!t)
            return nullptr;
        SetSteps(t->Model(), {MakeStep("Boil", 60)});
        t->Play();
        // Moves the scoped test clock on by exactly 5000 ms, so the paused timer has a fixed
        // elapsed time without any real waiting.
        clock.AdvanceMs(5000);
        t->Pause();
        return t;
    }

    CAppSettings settings; // the sheets' and their timers'
    // The test clock starts at kT0 seconds, given in milliseconds.
    TestSupport::ScopedClock clock{ClockReading::FromMilliseconds(kT0 * 1000)};
    QStringList boxes;
    QList<UINT> types;

private:
    MessageBoxHook m_oldHook;
};

} // namespace

TEST_F(ReplicateTest, CopiesOnTheSameSheetAreNumberedFromTwoAndKeepOrResetTheirStatus)
{
    // Each mode gets a fresh sheet, so the counts and titles of one pass don't carry into the
    // other.
    for (const bool preserve : {true, false}) {
        SCOPED_TRACE(preserve ? "preserve" : "reset");
        ReplicaSheet sheet(settings);
        CTimerWnd* source = PausedCountDown(sheet);
        ASSERT_NE(source, nullptr);
        source->SetTitleText(QStringLiteral("Eggs"), 1);
        sheet.view.SetCurrentWindow(source);
        // Clearing first means the modified flags checked below come only from the replicate run.
        sheet.view.ClearModified();
        const CWndId sourceId = source->GetWndId();

        EXPECT_EQ(ReplicateWindow(sheet.view, *source, sheet.view, 3, preserve), 3);

        // One source and three copies.
        ASSERT_EQ(sheet.Count(), 4);
        EXPECT_TRUE(boxes.isEmpty());
        EXPECT_TRUE(sheet.doc.IsModified());
        EXPECT_TRUE(sheet.view.IsModifiedFor(MOD_WINDOW_ADDED));
        EXPECT_FALSE(sheet.view.IsReplicating());
        EXPECT_TRUE(sheet.view.IsSettled());
        // The run itself leaves the source current; the copies slide in at
        // the end of the arrangement.
        EXPECT_EQ(sheet.view.GetCurrentWindow(), source);
        EXPECT_EQ(sheet.view.GetPendingScrollTarget(), sheet.Timer(1));
        EXPECT_EQ(sheet.view.Arranger().GetWindows().back(), sheet.Timer(3));
        for (int i = 1; i <= 3; ++i) {
            CTimerWnd* copy = sheet.Timer(i);
            ASSERT_NE(copy, nullptr);
            // Copies on the source's own sheet count the source as the first, so copy i is titled
            // "#i+1": Timer(1) is "Eggs #2" and Timer(3) is "Eggs #4".
            EXPECT_EQ(copy->GetTitleText(), QStringLiteral("Eggs #%1").arg(i + 1));
            EXPECT_FALSE(copy->GetWndId() == sourceId);
            EXPECT_EQ(copy->Model().GetKind(), KIND_COUNT_DOWN);
            EXPECT_EQ(copy->Model().GetSequence().GetCurrent()->step.m_strTitle, "Boil");
            EXPECT_EQ(copy->Model().GetDuration().seconds, source->Model().GetDuration().seconds);
            if (preserve) {
                EXPECT_EQ(copy->Model().GetState(), TIMER_PAUSED);
                EXPECT_EQ(copy->Model().Text(0), source->Model().Text(0));
            } else {
                EXPECT_EQ(copy->Model().GetState(), TIMER_WAITING);
            }
        }
        EXPECT_EQ(source->Model().GetState(), TIMER_PAUSED);
        // With status kept, the source and its three copies are all paused (4). With status reset,
        // only the source stays paused and the three copies wait.
        EXPECT_EQ(sheet.view.GetStateCount(STATE_PAUSED), preserve ? 4 : 1);
        EXPECT_EQ(sheet.view.GetStateCount(STATE_WAITING), preserve ? 0 : 3);

        EXPECT_TRUE(sheet.view.Motion().IsAnimating());

        // A second run numbers its copies from 2 again; more than 10 copies
        // are placed at once.
        sheet.view.Motion().StopAnimation();
        // The 11 new copies land at indices 4 to 14, titled "Eggs #2" to "Eggs #12".
        EXPECT_EQ(ReplicateWindow(sheet.view, *source, sheet.view, 11, preserve), 11);
        ASSERT_NE(sheet.Timer(4), nullptr);
        EXPECT_EQ(sheet.Timer(4)->GetTitleText(), "Eggs #2");
        EXPECT_EQ(sheet.Timer(14)->GetTitleText(), "Eggs #12");
        EXPECT_FALSE(sheet.view.Motion().IsAnimating());
        // Every entry, old and new, sits at its target, so nothing was left to slide into place.
        for (CWnd* w : sheet.view.Arranger().GetWindows()) {
            const CArrangeSlot* slot = sheet.view.Arranger().FindSlot(w);
            EXPECT_EQ(slot->entry->GetCanvasPos(), slot->entry->m_target);
        }
    }
}

TEST_F(ReplicateTest, CopiesIntoAnotherSheetAreNumberedFromOneAndLeaveTheSourceSheetAlone)
{
    ReplicaSheet from(settings);
    ReplicaSheet to(settings);
    // The target sheet already holds one window, so the copies become Timer(1) and Timer(2) and
    // its count reaches 3.
    ASSERT_NE(to.Add(KIND_COUNT_UP), nullptr);
    CTimerWnd* source = PausedCountDown(from);
    ASSERT_NE(source, nullptr);
    source->SetTitleText(QStringLiteral("Eggs"), 1);
    from.view.SetCurrentWindow(source);
    from.view.ClearModified();
    // Both sheets are cleared so that each one's modified state afterwards shows the run's effect
    // on that sheet alone.
    to.view.ClearModified();

    EXPECT_EQ(ReplicateWindow(from.view, *source, to.view, 2, true), 2);

    // The source sheet keeps only its source and stays unmodified.
    EXPECT_EQ(from.Count(), 1);
    EXPECT_FALSE(from.doc.IsModified());
    EXPECT_EQ(from.view.GetCurrentWindow(), source);
    ASSERT_EQ(to.Count(), 3);
    EXPECT_TRUE(to.view.IsModifiedFor(MOD_WINDOW_ADDED));
    // In another sheet the numbering starts at 1, because the source is not among its windows.
    EXPECT_EQ(to.Timer(1)->GetTitleText(), "Eggs #1");
    EXPECT_EQ(to.Timer(2)->GetTitleText(), "Eggs #2");
    EXPECT_EQ(to.Timer(1)->Model().GetState(), TIMER_PAUSED);
    EXPECT_EQ(to.view.GetStateCount(STATE_PAUSED), 2);
    // The copies are placed at once and the first one is scrolled to and made current.
    EXPECT_FALSE(to.view.Motion().IsAnimating());
    EXPECT_EQ(to.view.GetCurrentWindow(), to.Timer(1));
    for (CWnd* w : to.view.Arranger().GetWindows()) {
        const CArrangeSlot* slot = to.view.Arranger().FindSlot(w);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->entry->GetCanvasPos(), slot->entry->m_target);
    }
}

TEST_F(ReplicateTest, TheWindowLimitEndsTheRunAndSaysHowManyCopiesWereMade)
{
    ReplicaSheet sheet(settings);
    CTimerWnd* source = sheet.Add(KIND_COUNT_UP);
    ASSERT_NE(source, nullptr);
    source->SetTitleText(QStringLiteral("Eggs"), 1);
    // Fills the sheet to two below the limit, so the first case has room for exactly two copies.
    while (sheet.Count() < kMaxSheetWindows - 2)
        ASSERT_NE(sheet.Add(KIND_COUNT_UP), nullptr);

    struct Case {
        int before;
        int made;
        const char* text;
    };
    // Each case asks for 5 copies, which is more than the room left, so `made` is kMaxSheetWindows
    // minus `before`: 2, 1 and 0.
    const Case cases[] = {
        {kMaxSheetWindows - 2, 2, "Only 2 replicants could be created because there are too many windows!"},
        {kMaxSheetWindows - 1, 1, "Only 1 replicant could be created because there are too many windows!"},
        {kMaxSheetWindows, 0, "None of your replicants could be created because there are too many windows!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        // Windows are closed from the end of the collection, so Timer(0), the source, stays in
        // place.
        while (sheet.Count() > c.before)
            sheet.view.CloseWindow(sheet.Timer(sheet.Count() - 1));
        ASSERT_EQ(sheet.Count(), c.before);
        sheet.view.ClearModified();
        boxes.clear();
        types.clear();

        EXPECT_EQ(ReplicateWindow(sheet.view, *source, sheet.view, 5, true), c.made);

        // Each run fills whatever room is left, so the sheet ends every case exactly full.
        EXPECT_EQ(sheet.Count(), kMaxSheetWindows);
        // Exactly one box is expected, and its text names how many copies were made.
        ASSERT_EQ(boxes, QStringList{QString::fromLatin1(c.text)});
        EXPECT_TRUE(types.front() & MB_ICONEXCLAMATION);
        // The case that makes no copies leaves the document unmodified.
        EXPECT_EQ(sheet.doc.IsModified(), c.made > 0);
        EXPECT_FALSE(sheet.view.IsReplicating());
        EXPECT_TRUE(sheet.view.IsSettled());
        EXPECT_EQ(sheet.Timer(0), source);
    }
}

TEST_F(ReplicateTest, MoreThanFiveCopiesShowTheReplicatingMessageWhileTheyAreMade)
{
    ReplicaSheet sheet(settings);
    CTimerWnd* source = sheet.Add(KIND_COUNT_UP);
    ASSERT_NE(source, nullptr);
    // The expected messages are worked out from kReplicateProgressAbove: a count above it expects
    // one "Replicating..." per copy, while a count at or below it expects none.
    for (const int count : {5, 6}) {
        SCOPED_TRACE(count);
        // Each copy looks for the message as it is made.
        QStringList seen;
        // The callback runs as each copy is made and records the text of every visible message
        // dialog at that moment.
        RegisterTimerWindows(settings, [&seen](CTimerWnd&) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* message = qobject_cast<CMessageDlg*>(w); message && message->isVisible())
                    seen << message->GetDlgItemText(IDC_MESSAGE_TEXT);
        });
        EXPECT_EQ(ReplicateWindow(sheet.view, *source, sheet.view, count, true), count);
        EXPECT_EQ(seen, count > kReplicateProgressAbove ? QStringList(count, "Replicating...") : QStringList());
        // Once the run returns, no message dialog is left showing.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<CMessageDlg*>(w) && w->isVisible());
    }
}

namespace {

// A plain tool window whose records cannot be read back after the first
// few copies (a window that fails half way through its load).
class FailingCopyWnd : public CBaseWnd {
public:
    // Static, so the count covers the source and every copy. The test resets it before the run.
    static inline int loads = 0;
    static inline int failFrom = 0;
    int GetHelpId() override { return 0; }
    // The base load always runs first. From the failFrom-th call on the result is false, whatever
    // the base read gave; with failFrom 3, calls 1 and 2 succeed and call 3 fails.
    bool LoadRecords(CControlFile& file, CWnd* progressDialog, QString* error) override
    {
        const bool read = CBaseWnd::LoadRecords(file, progressDialog, error);
        return ++loads < failFrom && read;
    }
};

} // namespace

TEST_F(ReplicateTest, ACopyThatFailsToLoadEndsTheRunAndOnlyWholeCopiesStay)
{
    // Builds a FailingCopyWnd for every WT_MOLARITY window, the source and its copies alike.
    WndFactory::Register(WT_MOLARITY, {[](int) { return new FailingCopyWnd; }, {}, {}});
    ReplicaSheet sheet(settings);
    WndResult code = WndResult::Done;
    CBaseWnd* source = sheet.view.AddWindow(WT_MOLARITY, 0, AddWindowOptions{}, &code);
    ASSERT_NE(source, nullptr);
    // The counters are reset after the source exists, so only the copies' loads are counted.
    FailingCopyWnd::loads = 0;
    FailingCopyWnd::failFrom = 3;
    sheet.view.ClearModified();

    // The third copy fails its load, which ends the run with 2 made. The failed copy is not kept,
    // leaving the source and two copies.
    EXPECT_EQ(ReplicateWindow(sheet.view, *source, sheet.view, 5, true), 2);

    EXPECT_EQ(boxes, QStringList{"Not all the replicants could be created due to an unknown error!"});
    ASSERT_EQ(sheet.Count(), 3);
    // The arranger holds the same 3 windows as the collection, so the failed copy left no slot
    // behind.
    EXPECT_EQ(sheet.view.Arranger().GetCount(), 3);
    EXPECT_TRUE(sheet.doc.IsModified());
    EXPECT_FALSE(sheet.view.IsReplicating());
    EXPECT_TRUE(sheet.view.IsSettled());
}
