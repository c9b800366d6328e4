// The main window as a user sees it: what its panes and lists show, and that
// it fits the screens it is used on.
#include "app/KestrumProgram.h"
#include "controls/ListContainer.h"
#include "controls/ListMan.h"
#include "controls/WndListCtrl.h"
#include "platform/system/Desktop.h"
#include "platform/base/Profile.h"
#include "platform/system/SingleInstance.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/KestrumSheetView.h"
#include "shell/MainFrame.h"
#include "shell/SheetArranger.h"
#include "timers/HistoryContainer.h"
#include "timers/HistoryListCtrl.h"
#include "platform/framework/FrameStatusBar.h"
#include "platform/framework/RibbonPage.h"

#include <QDir>
#include <QDockWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>

#include "../alerts/AlertsUiFixture.h"
#include "../timers/TimerHarness.h"
#include "AppProgram.h"
#include "TestSupport.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace MainWindowTestFile {

using TestSupport::WaitFor;

namespace {

QString GalleryDir()
{
    const QString dir = QStringLiteral(KESTRUM_BUILD_DIR) + QStringLiteral("/gallery");
    QDir().mkpath(dir);
    return dir;
}

class Program : public AppProgram {
public:
    Program()
    {
        Settings().setTwentyFourHourFormat(true);
        Settings().setDateFormat(0);
    }
    CKestrumTabCtrl* Tabs() const { return Frame()->GetListsPane()->GetTabCtrl(); }
    QString TabLabelOf(CWnd* wnd) const { return Tabs()->GetTabLabel(Tabs()->GetTabIndex(wnd)); }
    // The main window shown at a screen's size.
    bool ShowAt(int width, int height) { return ShowMainWindowAt(*this, width, height); }
};

class MainWindowTest : public ::testing::Test {
protected:
    ScopedProgramDesktop m_desktop{QStringLiteral("instance-main"), CRect(0, 0, 1366, 768)};

    void SetUp() override
    {
        ForgetWindowLayout();
    }
};

} // namespace

// A count-down's Start and End reach the history as rows with every column
// filled in, under a header; the pane's tab counts the rows of the sheet shown.
TEST_F(MainWindowTest, HistoryShowsColumnsAndItsTabCountsTheRows)
{
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Started());
    CHistoryContainer* pane = GetHistoryContainer();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(WaitFor([&] { return program.TabLabelOf(pane) == "History (0)"; }));

    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    t->SetTitleText("Gel", 1);
    SetSteps(t->Model(), {MakeStep("Incubate", 2)});
    t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    clock.AdvanceMs(2000);
    ASSERT_TRUE(WaitFor([&] { return t->Model().GetState() == TIMER_ENDED; }));
    t->EndAlert();

    CHistoryListCtrl* list = pane->GetCurrentList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(program.TabLabelOf(pane), "History (2)");
    ASSERT_EQ(list->GetColumnCount(), 7);
    const std::vector<QString> captions = {"Action", "Date & Time", "Lap", "Frequency", "Step (Cycle)", "Step Title",
                                           "Notes"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(list->GetColumn(i).caption, captions[size_t(i)]) << i;
    const CKestrumListEntry& end = list->GetEntry(1);
    EXPECT_EQ(end.m_strTitle, "Gel");
    const std::vector<QString> cells = {"End", "03/05/2024 10:00:02.0", "0", "0.00000", "1/1 (1/1)", "Incubate", ""};
    ASSERT_EQ(end.GetCellCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(end.m_cells[size_t(i)], cells[size_t(i)]) << i;

    // The picture: the history tab with its header and rows.
    ASSERT_TRUE(program.ShowAt(1366, 768));
    program.Tabs()->SetActiveTab(program.Tabs()->GetTabIndex(pane));
    ASSERT_TRUE(WaitFor([&] { return list->isVisible() && list->width() > 600; }));
    EXPECT_GT(list->GetHeaderRect().Height(), 0);
    EXPECT_GE(list->GetHeaderRect().Width(), list->GetColumnLeft(6));
    ASSERT_TRUE(program.Frame()->GetListsPane()->grab().save(GalleryDir() + "/history-pane.png"));

    // A new sheet has its own, empty history; back on the first, its count.
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    ASSERT_TRUE(WaitFor([&] { return program.TabLabelOf(pane) == "History (0)"; }));
}

// On a 1366 x 768 screen the whole window is on the screen: the ribbon's
// right-hand panels fold into buttons that drop the panel down, and nothing
// else is cut off; it would still fit a 1280 x 720 screen.
TEST_F(MainWindowTest, WindowFitsSmallScreensByFoldingRibbonPanels)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Started());
    CMainFrame* frame = program.Frame();
    const QSize least = frame->minimumSizeHint().expandedTo(frame->minimumSize());
    EXPECT_LE(least.width(), 1280);
    EXPECT_LE(least.height(), 720);

    ASSERT_TRUE(program.ShowAt(1366, 768));
    auto rightEdge = [&](QWidget* w) { return w->mapTo(frame, QPoint(w->width(), 0)).x(); };
    CRibbonBar* ribbon = frame->GetRibbonBar();
    ASSERT_TRUE(WaitFor([&] { return frame->width() == 1366 && !frame->GetStatusBar()->PaneRect(ID_PANE_CLOCK).isEmpty(); }));
    ASSERT_NE(ribbon->FindByID(ID_HELP_FINDER), nullptr);
    EXPECT_LE(rightEdge(ribbon->FindByID(ID_HELP_FINDER)->GetWidget()), 1366);
    EXPECT_LE(frame->GetStatusBar()->PaneRect(ID_PANE_CLOCK).right(), 1366);
    EXPECT_FALSE(frame->GetStatusBar()->PaneRect(ID_PANE_CLOCK).isEmpty());
    CWimbrellTimerView* sheet = program.ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_LE(rightEdge(sheet), 1366);

    // Every panel of every category is whole in the row or folded.
    for (int c = 0; c < ribbon->GetCategoryCount(); ++c) {
        ribbon->SetActiveCategory(c);
        CRibbonPage* page = ribbon->CategoryPage(c);
        ASSERT_NE(page, nullptr);
        auto shownPanel = [&](int i) {
            return page->IsCollapsed(i) ? static_cast<QWidget*>(page->CollapsedButton(i)) : page->PanelBox(i);
        };
        ASSERT_TRUE(WaitFor([&] { return shownPanel(page->PanelCount() - 1)->isVisible(); })) << c;
        for (int i = 0; i < page->PanelCount(); ++i) {
            QWidget* shown = shownPanel(i);
            EXPECT_TRUE(shown->isVisible()) << c << " " << i;
            EXPECT_LE(rightEdge(shown), 1366) << c << " " << i;
        }
    }
    ribbon->SetActiveCategory(0);
    frame->resize(1000, 700);
    CRibbonPage* page = ribbon->CategoryPage(0);
    ASSERT_TRUE(WaitFor([&] { return page->IsCollapsed(page->PanelCount() - 2); }));
    const int folded = page->PanelCount() - 2;

    // A folded panel drops down whole under its button; a command from it closes it.
    QTest::mouseClick(page->CollapsedButton(folded), Qt::LeftButton);
    QWidget* box = page->PanelBox(folded);
    ASSERT_TRUE(WaitFor([&] { return box->isVisible() && box->window() != frame; }));
    ribbon->SendCommand(ID_CHECK_SHOWPANE);
    ASSERT_TRUE(WaitFor([&] { return box->window() == frame && !box->isVisible(); }));
    ribbon->SendCommand(ID_CHECK_SHOWPANE);

    ASSERT_TRUE(program.ShowAt(1366, 768));
    // The picture: a sheet with a timer, a counter and a calculator.
    for (UINT add : {ID_BUTTON_ADDCOUNTDOWN, ID_BUTTON_ADDCOUNTER, ID_BUTTON_ADDFWCALC})
        frame->SendMessage(WM_COMMAND, add, 0);
    auto* view = dynamic_cast<CKestrumSheetView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([&] { return view->Collection().GetCount() == 3 && !view->IsAnimating(); }));
    ASSERT_TRUE(frame->grab().save(GalleryDir() + "/main-window-1366x768.png"));
}

// The lists pane is 200 pixels high at the bottom, docks at the top or the
// bottom only, and comes back at its height after a restart.
TEST_F(MainWindowTest, ListsPaneKeepsItsHeightAndDocksTopOrBottom)
{
    UiHooks hooks;
    auto paneHeight = [](Program& program) {
        CKestrumSplitPane* pane = program.Frame()->GetListsPane();
        return pane->DockWidget()->height();
    };
    {
        Program program;
        ASSERT_TRUE(program.Started());
        CMainFrame* frame = program.Frame();
        CKestrumSplitPane* pane = frame->GetListsPane();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetDockSide(), Qt::BottomDockWidgetArea);
        EXPECT_EQ(pane->DockWidget()->allowedAreas(), Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
        ASSERT_TRUE(program.ShowAt(1366, 768));
        EXPECT_TRUE(WaitFor([&] { return std::abs(paneHeight(program) - 200) <= 4; })) << paneHeight(program);
        frame->SendMessage(WM_CLOSE, 0, 0);
        ASSERT_TRUE(Profile::Exists(QStringLiteral("Workspace"), QStringLiteral("DockingLayout")));
    }
    Program again;
    ASSERT_TRUE(again.Started());
    again.Frame()->ShowWindow(SW_SHOW);
    EXPECT_TRUE(WaitFor([&] { return std::abs(paneHeight(again) - 200) <= 4; })) << paneHeight(again);
}

// A click on a row of the Calculators list makes that calculator current and
// brings it into view, as the timer lists do.
TEST_F(MainWindowTest, ClickOnCalculatorRowMakesItCurrent)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Started());
    CMainFrame* frame = program.Frame();
    ASSERT_TRUE(program.ShowAt(1366, 768));
    CWimbrellTimerView* sheet = program.ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    frame->SendMessage(WM_COMMAND, ID_BUTTON_ADDMOLARITY, 0);
    for (int i = 0; i < 12; ++i)
        frame->SendMessage(WM_COMMAND, ID_BUTTON_ADDCOUNTUP, 0);
    const auto& windows = sheet->Collection().GetWindows();
    ASSERT_EQ(windows.size(), 13u);
    CBaseWnd* calc = windows.front();
    ASSERT_EQ(sheet->GetCurrentWindow(), windows.back());
    // The sheet shows the last timers; the calculator is scrolled out of view.
    sheet->ScrollToWindow(windows.back(), 0);
    auto top = [&] { return calc->mapTo(sheet, QPoint(0, 0)).y(); };
    ASSERT_TRUE(WaitFor([&] { return top() < 0; }));

    CListContainer* calculators = GetListMan()->GetContainer(calc);
    ASSERT_NE(calculators, nullptr);
    CWndListCtrl* list = calculators->GetList(calc->ListedSheet());
    ASSERT_NE(list, nullptr);
    program.Tabs()->SetActiveTab(program.Tabs()->GetTabIndex(calculators));
    ASSERT_TRUE(WaitFor([&] { return list->isVisible() && list->height() > 40; }));
    const int row = calc->GetRowIndex();
    ASSERT_GE(row, 0);
    const QPoint at(60, list->GetRowTop(row) + list->GetRowHeight() / 2);
    QTest::mouseClick(list, Qt::LeftButton, {}, at);
    ASSERT_TRUE(WaitFor([&] { return sheet->GetCurrentWindow() == calc; }));
    EXPECT_EQ(frame->GetCurrentWindow(), calc);
    EXPECT_TRUE(WaitFor([&] { return top() >= 0 && top() + calc->height() <= sheet->height(); }));
}

// A window added from the ribbon becomes current and the sheet scrolls to
// where it comes to stand, also below the visible part of the sheet.
TEST_F(MainWindowTest, AddedWindowIsCurrentAndScrolledIntoView)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Started());
    CMainFrame* frame = program.Frame();
    ASSERT_TRUE(program.ShowAt(1366, 768));
    CWimbrellTimerView* sheet = program.ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    for (int i = 0; i < 16; ++i) {
        frame->SendMessage(WM_COMMAND, ID_BUTTON_ADDCOUNTUP, 0);
        CBaseWnd* added = sheet->Collection().GetWindows().back();
        EXPECT_EQ(sheet->GetCurrentWindow(), added);
        // Once it stands in its place, it is in view.
        const CAnimatedWindow* entry = sheet->Arranger().FindSlot(added)->entry;
        ASSERT_TRUE(WaitFor([&] { return entry->m_bArrived && CPoint(added->pos()) == entry->m_target; })) << i;
        const int top = added->mapTo(sheet, QPoint(0, 0)).y();
        EXPECT_TRUE(top >= 0 && top + added->height() <= sheet->height()) << i << ": " << top;
    }
}


// Closing the last sheet leaves the settings pane on its empty bar, with no
// current window whose settings the pane could still change.
TEST_F(MainWindowTest, ClosingTheLastSheetShowsTheEmptyBar)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Started());
    CMainFrame* frame = program.Frame();
    frame->ShowWindow(SW_SHOW);
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    CKestrumPane* settings = frame->GetSettingsPane();
    ASSERT_TRUE(WaitFor([&] { return settings->GetShownBar() == settings->FindBar(t->GetSettingsBarId()); }));

    hooks.answers = {IDNO}; // not saved
    program.ActiveSheet()->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() == nullptr; }));
    EXPECT_EQ(settings->GetShownBar(), settings->FindBar(BAR_NONE));
    EXPECT_EQ(frame->GetCurrentWindow(), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(ID_PANE_WINDOW_COUNT), "0 Windows");
}

// A notification bubble paints every one of its pixels, the right-hand part
// too (no noise, nothing of the screen behind), and a click never takes the
// focus from the user's work.
TEST_F(MainWindowTest, BubbleIsOpaqueAndNeverTakesTheFocus)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Started());
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    ShowNotifyBubble("Count down finished", "Gel\nIncubate", t, program.Settings());
    ASSERT_EQ(NotifyBubbleCount(), 1);
    CNotifyBubble* bubble = NotifyBubbleList().front()->bubble;
    EXPECT_TRUE(bubble->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_TRUE(bubble->windowFlags() & Qt::WindowDoesNotAcceptFocus);

    // Offscreen, a window's memory starts out cleared: unpainted parts show black.
    const QImage shot = bubble->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shot.size(), QSize(kBubbleWidth, kBubbleHeight));
    ASSERT_TRUE(shot.save(GalleryDir() + "/notification-bubble.png"));
    int unpainted = 0, jumps = 0;
    for (int x : {kBubbleWidth - 4, kBubbleWidth - 30, 150}) {
        int previous = -1;
        for (int y = 2; y < kBubbleHeight - 2; ++y) {
            const QRgb px = shot.pixel(x, y);
            if (qAlpha(px) != 255 || qRed(px) + qGreen(px) + qBlue(px) <= 30)
                ++unpainted;
            // The skin is a smooth gradient: neighbouring rows differ little.
            if (previous >= 0 && x == kBubbleWidth - 4 && std::abs(qGray(px) - previous) >= 24)
                ++jumps;
            previous = qGray(px);
        }
    }
    EXPECT_EQ(unpainted, 0);
    EXPECT_EQ(jumps, 0);
}

// A counter window paints cleanly from its first picture on: no painter
// complaints while it is made, shown and drawn.
TEST_F(MainWindowTest, NewCounterPaintsWithoutPainterWarnings)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Started());
    program.Frame()->ShowWindow(SW_SHOW);
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m.contains("QPainter") || m.contains("Painter"))
            warnings << m;
    });
    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_ADDCOUNTER, 0);
    ASSERT_EQ(program.ActiveSheet()->Collection().GetCount(), 1);
    CBaseWnd* counter = program.ActiveSheet()->Collection().GetWindows().front();
    ASSERT_TRUE(WaitFor([&] { return counter->isVisible(); }));
    counter->grab();
    TestSupport::RunEventsFor(300);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

} // namespace MainWindowTestFile
