// The lists pane across several sheets, the settings pane's bars, the child
// frame's print commands and icon, the sizer, and the small layout helpers.
#include "SheetFixture.h"

#include "platform/system/PlatformControls.h"
#include "shell/SizerCtrl.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each case gives mode, row, x offset, width and the rectangle expected when the total width is
// 331. In mode 2, rows are 20 high and 32 apart from a top of 50: row 3 lands at 50 + 3 × 32 =
// 146. Mode 1 rows are 12 apart from 44, so row 1 is at 68 and row -1 at 56. A width of -1 ends
// the row at 252 here, and mode 3 yields an empty rectangle.
TEST(WndLayoutTest, RowRectanglesAndContentByMode)
{
    struct Case {
        int mode, row, xOffset, width;
        CRect want;
    } const cases[] = {
        {2, 0, 0, 100, {20, 50, 120, 70}},
        {2, 3, 10, 50, {30, 146, 80, 166}},
        {1, 1, 0, 100, {20, 68, 120, 88}},
        {1, -1, 0, 100, {20, 56, 120, 76}},
        {1, 0, 30, -1, {50, 44, 50 + 331 - 30 - 99, 64}},
        {3, 0, 0, 100, {}},
    };
    // The streamed mode and row name the case that fails.
    for (const Case& c : cases)
        EXPECT_EQ(CWndLayout::RowRect(c.mode, c.row, c.xOffset, c.width, 331), c.want) << c.mode << "/" << c.row;
    // In both modes the content's right edge is 69 short of the given width (331 → 262, 669 →
    // 600); only the bottom differs by mode.
    EXPECT_EQ(CWndLayout::ContentRect(1, 331), CRect(10, 40, 262, 92));
    EXPECT_EQ(CWndLayout::ContentRect(2, 669), CRect(10, 40, 600, 175));
}

// Empty text becomes "<empty>" and the two data markers pass through without a unit. Other text
// gets a space and then the unit, so an empty unit still leaves the trailing space, while a null
// unit pointer adds nothing.
TEST(WndLayoutTest, ValueWithUnit)
{
    const QString unit = "mL", none;
    struct Case {
        QString text;
        const QString* unit;
        QString want;
    } const cases[] = {
        {"", &unit, "<empty>"},           {"Invalid Data", &unit, "Invalid Data"},
        {"Missing Data", &unit, "Missing Data"}, {"1.5", &unit, "1.5 mL"},
        {"1.5", &none, "1.5 "},           {"1.5", nullptr, "1.5"},
    };
    for (const Case& c : cases) {
        QString out;
        FormatValueWithUnit(out, c.text, c.unit);
        EXPECT_EQ(out, c.want) << c.text.toStdString();
    }
}

// A second and third sheet beside the fixture's.
class CExtraSheet : public CTestSheet {};

TEST(ListsPaneTest, ClosingASheetRenumbersTheOthersAndCountsShowInTheTabs)
{
    SheetFixture f;
    CExtraSheet second, third;
    // Both extra sheets are children of the fixture's top window, with ids 20 and 21.
    second.Create(QString(), WS_CHILD, CRect(0, 0, 10, 10), &f.top, 20);
    third.Create(QString(), WS_CHILD, CRect(0, 0, 10, 10), &f.top, 21);
    // AddSheet numbers sheets in the order added after the fixture's own, so these two get 1 and
    // 2.
    f.listMan.AddSheet(&second);
    f.listMan.AddSheet(&third);
    EXPECT_EQ(second.listIndex, 1);
    EXPECT_EQ(third.listIndex, 2);
    for (const char* title : {"1) a", "2) b", "3) c"})
        f.AddWindow(WT_TIMER, WK_ALARM, title, {7, 7});
    CListContainer* alarms = f.listMan.GetContainerAt(WLG_ALARM);
    // The container's text and its tab label both carry the row count in parentheses.
    EXPECT_EQ(alarms->GetWindowText(), "Alarm Timers (3)");
    const int tab = f.lists.GetTabCtrl()->GetTabIndex(alarms);
    EXPECT_EQ(f.lists.GetTabCtrl()->GetTabLabel(tab), "Alarm Timers (3)");

    bool lastClosed = false;
    // The callback fires only when no sheet is left, and the fixture's sheet stays, so it must not
    // run here.
    f.listMan.m_onLastSheetClosed = [&] { lastClosed = true; };
    // Removing a sheet moves later sheets down one index and sets the removed one to -1. The
    // alarms container then shows the fixture sheet's list, which holds the three alarms.
    f.listMan.RemoveSheet(&second);
    EXPECT_EQ(third.listIndex, 1);
    EXPECT_EQ(second.listIndex, -1);
    EXPECT_EQ(alarms->GetShownList(), alarms->GetList(&f.sheet));
    EXPECT_EQ(alarms->GetShownList()->GetRowCount(), 3);
    f.listMan.RemoveSheet(&third);
    EXPECT_FALSE(lastClosed);
    f.listMan.m_onLastSheetClosed = nullptr;

    // Hiding the lists drops the count from both the container text and its tab label.
    f.listMan.HideAllLists();
    EXPECT_EQ(alarms->GetWindowText(), "Alarm Timers");
    EXPECT_EQ(f.lists.GetTabCtrl()->GetTabLabel(tab), "Alarm Timers");
}

TEST(ListsPaneTest, WindowsWithoutAListAndCountersUnderCalculators)
{
    SheetFixture f;
    CTestToolWnd* counter = f.AddWindow(WT_COUNTER, WK_COUNT_DOWN, "1) Counter", {7, 7});
    CTestToolWnd reserved;
    reserved.SetTypeAndKind(WT_RESERVED, 0);
    // A counter is filed under the calculators container. A reserved type, or a timer of the
    // no-timer kind, has no container at all.
    EXPECT_EQ(f.listMan.GetContainer(counter), f.listMan.GetContainerAt(WLG_CALCULATORS));
    EXPECT_EQ(f.listMan.GetContainer(&reserved), nullptr);
    CTestToolWnd noKind;
    noKind.SetTypeAndKind(WT_TIMER, WK_NO_TIMER);
    EXPECT_EQ(f.listMan.GetContainer(&noKind), nullptr);
}

TEST(SettingsPaneTest, RegisteredBarsAndStandInsWithTheirTitles)
{
    int made = 0;
    // The factory lambda captures the local `made` by reference, so it must be unregistered before
    // the test returns.
    CKestrumPane::RegisterBar(BAR_COUNT_UP, [&made] {
        ++made;
        struct Bar : CBarBaseWnd {
            void RegisterPanels() override {}
        };
        return std::unique_ptr<CBarBaseWnd>(new Bar);
    });
    {
        SheetFixture f;
        // Bars are built lazily: the factory runs only when FindBar first asks for that id, and
        // then only once.
        EXPECT_EQ(made, 0); // made when first found
        for (int id : CKestrumPane::kBarIds)
            ASSERT_NE(f.pane.FindBar(id), nullptr) << id;
        EXPECT_EQ(made, 1);
        EXPECT_EQ(f.pane.FindBar(BAR_COUNT_DOWN)->GetTitle(), "Count Down Timer Settings");
        EXPECT_EQ(f.pane.FindBar(BAR_NO_TIMER_COUNTER)->GetTitle(), "Counter with No Timer");
        EXPECT_EQ(f.pane.ShowBar(BAR_COUNT_UP), f.pane.FindBar(BAR_COUNT_UP));
        EXPECT_TRUE(f.pane.FindBar(BAR_COUNT_UP)->isVisible());
        EXPECT_FALSE(f.pane.FindBar(BAR_NONE)->isVisible());
        // Only the bar built by a registered factory counts as a registered child.
        EXPECT_EQ(f.pane.RegisteredChildren().size(), 1u);
        EXPECT_EQ(f.pane.ShowBar(12345), nullptr);
        // No sliding away while a field of a bar holds the capture.
        EXPECT_TRUE(f.pane.MayAutoHide());
        // While a bar holds the mouse capture, the pane refuses to auto-hide.
        f.pane.FindBar(BAR_COUNT_UP)->SetCapture();
        EXPECT_FALSE(f.pane.MayAutoHide());
        ReleaseCapture();
    }
    CKestrumPane::UnregisterBarForTesting(BAR_COUNT_UP);
}

// The parent records the lParam of each drag report and counts resets.
TEST(SizerTest, ReportsAtMostOncePerPeriodAndTheLastMoveAfterRelease)
{
    struct Parent : CWnd {
        std::vector<LPARAM> drags;
        int resets = 0;
        LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
        {
            if (msg == WM_SIZER_DRAGGED)
                drags.push_back(l);
            if (msg == WM_SIZER_RESET)
                ++resets;
            return CWnd::WindowProc(msg, w, l);
        }
    } parent;
    parent.Create(QStringLiteral("P"), WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0);
    parent.ShowWindow(SW_SHOW);
    CSizerCtrl sizer;
    ASSERT_TRUE(sizer.Create(CRect(50, 0, 56, 100), &parent));
    sizer.m_nPeriod = 25;
    // All the moves run without an event loop in between, so the 25 period has not run out when
    // they finish. After release, exactly one report arrives, carrying the last offset: 12 − 2 =
    // 10.
    QTest::mousePress(&sizer, Qt::LeftButton, {}, QPoint(2, 10));
    for (int x = 3; x < 13; ++x)
        QTest::mouseMove(&sizer, QPoint(x, 10));
    EXPECT_TRUE(parent.drags.empty()); // not before the period ran out
    QTest::mouseRelease(&sizer, Qt::LeftButton, {}, QPoint(12, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !parent.drags.empty(); }, 5000));
    EXPECT_EQ(parent.drags.size(), 1u);
    EXPECT_EQ(parent.drags.back(), 10);
    QTest::mouseDClick(&sizer, Qt::LeftButton, {}, QPoint(2, 10));
    EXPECT_EQ(parent.resets, 1);
}

} // namespace
