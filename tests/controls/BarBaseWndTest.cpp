// The settings sidebar: stacking its panels, the scroll range and position
// as panels grow and shrink, the wheel, scrolling a child into view, the
// target window and help, and the two plain bars.
#include "ControlTestUtil.h"

#include "controls/BarBaseWnd.h"
#include "controls/KestrumLink.h"
#include "controls/KestrumListCtrl.h"
#include "controls/KestrumWnd.h"
#include "foundation/KestrumMessages.h"
#include "foundation/KestrumMessages.h"
#include "foundation/KestrumMessages.h"
#include "platform/system/HelpTopics.h"

#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A panel of a chosen height.
class FixedPanel : public CKestrumWnd {
public:
    explicit FixedPanel(int h = 50) : height(h) {}
    int height;
    void Layout(int width) override
    {
        SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    }
};

class TestBar : public CBarBaseWnd {
public:
    std::vector<CKestrumWnd*> toRegister;
    void RegisterPanels() override { m_panels = toRegister; }
};

class HelpWnd : public CWnd, public IHelpTarget {
public:
    int GetHelpId() override { return 0x80; }
};

CRect RectIn(const CWnd& child, const CWnd& parent)
{
    CRect r = child.GetWindowRect();
    parent.ScreenToClient(&r);
    return r;
}

// A 200 x 300 bar with three panels 50, 60 and 70 pixels high.
class Sidebar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowTopLevel(frame, 300, 400);
        bar.toRegister = {&a, &b, &c};
        bar.m_strTitle = QStringLiteral("Timer Settings");
        ASSERT_TRUE(bar.Create(CRect(0, 0, 200, 300), &frame, 363));
        int id = 1;
        for (FixedPanel* p : {&a, &b, &c})
            p->Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 40), &bar, id++);
        bar.ShowWindow(SW_SHOW);
        bar.RecalcLayout();
    }
    void Relayout() { bar.SendMessage(WM_PANEL_LAYOUT_CHANGED); }
    void Wheel(CWnd& target, int delta, QPoint at)
    {
        QWheelEvent ev(at, target.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(&target, &ev);
    }

    RecorderWnd frame;
    TestBar bar;
    FixedPanel a{50}, b{60}, c{70};
};

TEST_F(Sidebar, StacksPanelsTenPixelsApart)
{
    EXPECT_EQ(frame.GetWindowText(), "Timer Settings");
    EXPECT_EQ(RectIn(a, bar), CRect(10, 10, 190, 60));
    EXPECT_EQ(RectIn(b, bar), CRect(10, 70, 190, 130));
    EXPECT_EQ(RectIn(c, bar), CRect(10, 140, 190, 210));
    EXPECT_FALSE(bar.IsScrollBarShown());
    EXPECT_EQ(bar.GetScrollRangeEnd(), 0);

    // A panel not shown in the bar takes no room and is hidden at 0 x 0.
    b.m_bShownInBar = 0;
    Relayout();
    EXPECT_TRUE(b.isHidden());
    EXPECT_EQ(b.GetClientRect().Width(), 0);
    EXPECT_EQ(b.GetClientRect().Height(), 0);
    EXPECT_EQ(RectIn(c, bar).top, 70);
}

TEST_F(Sidebar, ScrollRangeFollowsTheContent)
{
    // Growing beyond the bottom brings the scroll bar, and the panels are
    // laid out again for the narrower width.
    c.height = 300;
    Relayout();
    ASSERT_TRUE(bar.IsScrollBarShown());
    EXPECT_EQ(bar.GetScrollRangeEnd(), 440 - 300 + 10);
    const int narrower = bar.GetBarClientRect().Width();
    EXPECT_LT(narrower, 200);
    EXPECT_EQ(a.GetClientRect().Width(), narrower - 20);

    bar.ScrollTo(1000);
    EXPECT_EQ(bar.GetScrollPos(), 150);
    EXPECT_EQ(RectIn(a, bar).top, 10 - 150);
    bar.SendMessage(WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(bar.GetScrollPos(), 140);
    bar.SendMessage(WM_VSCROLL, SB_PAGEUP);
    EXPECT_EQ(bar.GetScrollPos(), 60);
    bar.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(bar.GetScrollPos(), 140);
    bar.ScrollBy(10);

    // Shrinking while at the end moves back to the new end and lays out again.
    c.height = 200;
    Relayout();
    EXPECT_EQ(bar.GetScrollRangeEnd(), 50);
    EXPECT_EQ(bar.GetScrollPos(), 50);
    EXPECT_EQ(RectIn(a, bar).top, 10 - 50);
    EXPECT_EQ(RectIn(c, bar).top, 140 - 50);

    // All fits again: position 0, the bar hidden.
    c.height = 70;
    Relayout();
    EXPECT_EQ(bar.GetScrollPos(), 0);
    EXPECT_FALSE(bar.IsScrollBarShown());
    EXPECT_EQ(RectIn(a, bar), CRect(10, 10, 190, 60));
}

TEST_F(Sidebar, ChangeBatchHoldsTheRelayout)
{
    a.BeginUpdate();
    a.height = 100;
    Relayout();
    EXPECT_EQ(RectIn(b, bar).top, 70);
    a.EndUpdate();
    Relayout();
    EXPECT_EQ(RectIn(b, bar).top, 120);
}

TEST_F(Sidebar, WheelGoesToAListThatScrollsElseToTheBar)
{
    c.height = 300;
    Relayout();
    const int lines = QApplication::wheelScrollLines() > 0 ? QApplication::wheelScrollLines() : 1;
    Wheel(a, -120, QPoint(20, 20));
    EXPECT_EQ(bar.GetScrollPos(), 10 * lines);
    bar.ScrollTo(0);

    // A list panel with its own scroll bar takes the wheel.
    TestBar listBar;
    CKestrumListCtrl list;
    listBar.toRegister = {&list};
    ASSERT_TRUE(listBar.Create(CRect(0, 0, 200, 150), &frame, 364));
    list.m_bScrollsItself = 1;
    list.SetColumnCount(1);
    list.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 180, 100), &listBar, 1);
    for (int i = 0; i < 20; ++i)
        list.InsertEntry(-2, CKestrumListEntry(1), 0);
    list.m_nFixedHeight = list.GetHeaderRect().Height() + 4 * list.GetRowHeight();
    listBar.ShowWindow(SW_SHOW);
    list.RefreshLayout();
    listBar.RecalcLayout();
    ASSERT_TRUE(list.IsScrollBarShown());
    const QPoint inRows(30, list.GetHeaderRect().bottom + 5);
    Wheel(list, -120, inRows);
    EXPECT_EQ(list.GetPendingScroll(), 10);
    EXPECT_EQ(listBar.GetScrollPos(), 0);

    // Shown whole it cannot scroll, so the bar scrolls instead.
    list.m_nFixedHeight = -1;
    list.RefreshLayout();
    listBar.RecalcLayout();
    ASSERT_FALSE(list.IsScrollBarShown());
    ASSERT_GT(listBar.GetScrollRangeEnd(), 0);
    Wheel(list, -120, inRows);
    EXPECT_EQ(listBar.GetScrollPos(), std::min(10 * lines, listBar.GetScrollRangeEnd()));

    // A child that must be seen is scrolled into view: its bottom to the
    // bottom when it lies below, its top to the top when above.
    listBar.ScrollTo(0);
    listBar.SendMessage(WM_SCROLL_INTO_VIEW, 0, HandleToLParam(list.GetSafeHwnd()));
    EXPECT_EQ(RectIn(list, listBar).bottom, listBar.GetBarClientRect().Height());
    listBar.ScrollTo(listBar.GetScrollRangeEnd());
    listBar.SendMessage(WM_SCROLL_INTO_VIEW, 0, HandleToLParam(list.GetSafeHwnd()));
    EXPECT_EQ(RectIn(list, listBar).top, 0);
    EXPECT_EQ(listBar.SendMessage(WM_QUERY_AUTOSCROLL), 1);
}

TEST_F(Sidebar, TargetWindowAndHelp)
{
    HelpTopics::SetOpenerForTesting([](const QUrl&) { return true; });
    HelpWnd target;
    target.Create(QString(), WS_CHILD, CRect(0, 0, 10, 10), &frame, 9);
    bar.SetTargetWnd(&target);
    EXPECT_EQ(bar.SendMessage(WM_HELPHITTEST), 0x10080);
    EXPECT_EQ(bar.SendMessage(WM_COMMANDHELP), 1);

    HelpWnd other;
    other.Create(QString(), WS_CHILD, CRect(0, 0, 10, 10), &frame, 10);
    // The closing notice carries the window itself.
    bar.SendMessage(WM_SHEETWND_CLOSED, 0, reinterpret_cast<LPARAM>(static_cast<CWnd*>(&other)));
    EXPECT_EQ(bar.GetTargetWnd(), &target);
    bar.SendMessage(WM_SHEETWND_CLOSED, 0, reinterpret_cast<LPARAM>(static_cast<CWnd*>(&target)));
    EXPECT_EQ(bar.GetTargetWnd(), nullptr);
    EXPECT_EQ(bar.SendMessage(WM_HELPHITTEST), 0);
    EXPECT_EQ(bar.SendMessage(WM_COMMANDHELP), 0);
    HelpTopics::SetOpenerForTesting({});
}

TEST(PlainBars, NoneBarShowsBannerAndLinksBelowIt)
{
    RecorderWnd frame;
    ShowTopLevel(frame, 400, 600);
    CNoneBar bar;
    ASSERT_TRUE(bar.Create(CRect(0, 0, 380, 560), &frame, 368));
    bar.ShowWindow(SW_SHOW);
    EXPECT_EQ(frame.GetWindowText(), "Halvoren Kestrum");
    const int bannerBottom = g_bmpSideBar.height() - bar.m_nBannerSrcY;
    int below = bannerBottom + 10;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(bar.GetLink(i), nullptr);
        const CRect r = RectIn(*bar.GetLink(i), bar);
        EXPECT_GE(r.top, below) << i;
        EXPECT_GT(r.Height(), 0) << i;
        below = r.bottom + 5;
    }
    EXPECT_EQ(bar.GetLink(1)->GetWindowText(), "Download Converters");
    EXPECT_EQ(bar.GetLink(2)->GetWindowText(), "Download Elements Databases");
    // The banner's part of the side-bar picture is painted at the top, pixel
    // for pixel; the side-bar colour beside and below it.
    const QImage img = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect banner(0, 0, std::min(380, g_bmpSideBar.width() - bar.m_nBannerSrcX), bannerBottom);
    ASSERT_FALSE(banner.isEmpty());
    EXPECT_TRUE(img.copy(banner) == g_bmpSideBar.copy(banner.translated(bar.m_nBannerSrcX, bar.m_nBannerSrcY))
                                        .convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(FromQColor(img.pixelColor(5, 5)), FromQColor(g_bmpSideBar.pixelColor(bar.m_nBannerSrcX + 5, bar.m_nBannerSrcY + 5)));
    EXPECT_EQ(FromQColor(img.pixelColor(370, 550)), KitColour(56));
    if (banner.right() < 379) {
        EXPECT_EQ(FromQColor(img.pixelColor(379, 5)), KitColour(56));
    }
}

TEST(PlainBars, CounterBarHoldsItsOptionsPanel)
{
    RecorderWnd frame;
    ShowTopLevel(frame, 300, 400);
    auto panel = std::make_unique<FixedPanel>(80);
    FixedPanel* options = panel.get();
    CNoTimerCounterBar bar(std::move(panel));
    bar.m_strTitle = QStringLiteral("Counter with No Timer");
    ASSERT_TRUE(bar.Create(CRect(0, 0, 200, 300), &frame, 455));
    bar.ShowWindow(SW_SHOW);
    bar.RecalcLayout();
    EXPECT_EQ(bar.GetDlgItem(1), options);
    ASSERT_EQ(bar.Panels().size(), 1u);
    EXPECT_EQ(RectIn(*options, bar), CRect(10, 10, 190, 90));
    EXPECT_EQ(frame.GetWindowText(), "Counter with No Timer");
}

} // namespace
