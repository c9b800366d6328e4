// The program in the test process: a new sheet of the real main frame gets a
// count-down from the ribbon command, which plays, ends and alerts; the
// sheet is saved and opened again with its timer and log.
#include "alerts/NotifyBubble.h"
#include "platform/framework/Doc.h"
#include "platform/system/Desktop.h"
#include "platform/system/SingleInstance.h"
#include "shell/AppSettings.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/SheetLoadHooks.h"
#include "shell/WimbrellTimerApp.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"
#include "shell/WndFactory.h"
#include "timers/TimerSheetWiring.h"
#include "timers/TimerWnd.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ShellProgram.h"
#include "TestSupport.h"
#include "TimerHarness.h"

namespace {

using Program = ShellProgram;

// Yields the timer only when the view's collection holds exactly one window and that window is a
// CTimerWnd; zero windows, several, or another kind give nullptr, which the callers assert
// against.
CTimerWnd* OnlyTimer(CWimbrellTimerView* view)
{
    const auto& w = view->Collection().GetWindows();
    return w.size() == 1 ? dynamic_cast<CTimerWnd*>(w[0]) : nullptr;
}

} // namespace

TEST(EndToEnd, CountDownFromTheRibbonAlertsAndComesBackWithTheSheet)
{
    // The work area is pinned to 1280 by 1000 for the whole test and handed back with std::nullopt
    // at the end.
    Desktop::SetWorkAreaForTesting(CRect(0, 0, 1280, 1000));
    std::vector<int> history;
    CAppSettings settings;
    // The callback runs for every timer window created in either program; it wires the window to
    // its sheet and appends each history record's kind to history, in arrival order.
    RegisterTimerWindows(settings, [&history](CTimerWnd& wnd) {
        ConnectTimerToSheet(wnd);
        QObject::connect(&wnd.Model(), &CTimerModel::historyRecordAdded,
                         [&history](const CLapData& r) { history.push_back(r.m_nKind); });
    });
    InstallTimerLoadHooks();
    const QString path = TestSupport::ScratchDir() + "/end-to-end.kest";
    {
        // Each Program lives in its own block, so the first is torn down before the second reads
        // the saved file back.
        Program program(settings);
        ASSERT_NE(program.frame(), nullptr);
        CWimbrellTimerView* view = program.view();
        ASSERT_NE(view, nullptr);
        settings.setDefSoundFile(WriteSilentWave("end-to-end.wav", 3000));
        program.frame()->SendMessage(WM_COMMAND, ID_BUTTON_ADDCOUNTDOWN, 0);
        CTimerWnd* t = OnlyTimer(view);
        ASSERT_NE(t, nullptr);
        SetSteps(t->Model(), {MakeStep("Incubate", 2)});
        t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
        // Waits up to 8000 ms of event processing for exactly one alert bubble.
        ASSERT_TRUE(QTest::qWaitFor([] { return NotifyBubbleCount() == 1; }, 8000));
        EXPECT_TRUE(NotifyBubbleList().front()->bubble->Text().contains("Finished!"));
        EXPECT_TRUE(t->SoundPlayer().IsPlaying());
        EXPECT_EQ(history, (std::vector<int>{LAP_KIND_START, LAP_KIND_END}));
        EXPECT_EQ(view->GetAlertedCount(), 1);
        // The alert is ended before saving; the reopened sheet is then expected in TIMER_ENDED
        // with both records.
        t->EndAlert();
        ASSERT_TRUE(view->GetSheetDocument()->OnSaveDocument(path));
        DismissAllNotifyBubbles();
    }
    {
        Program program(settings);
        // Opening goes through the app, and the load hooks installed earlier restore the timer and
        // its log.
        CDocument* doc = program.app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        CWimbrellTimerView* view = nullptr;
        for (CView* v : doc->Views())
            if ((view = dynamic_cast<CWimbrellTimerView*>(v)))
                break;
        ASSERT_NE(view, nullptr);
        CTimerWnd* t = OnlyTimer(view);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Model().GetState(), TIMER_ENDED);
        EXPECT_EQ(t->Model().GetSequence().GetCurrent()->step.m_strTitle, "Incubate");
        ASSERT_EQ(t->Model().GetRecords().size(), 2u);
        EXPECT_EQ(t->Model().GetRecords().back()->m_nKind, LAP_KIND_END);
    }
    SetSheetLoadHooks({});
    WndFactory::ClearRegistrations();
    Desktop::SetWorkAreaForTesting(std::nullopt);
}
