// The list window through real mouse, wheel and key events and its painted
// image: header sorting, row and check clicks, dividers, keyboard paging,
// smooth wheel scrolling and row dragging.
#include "ControlTestUtil.h"
#include "TestSupport.h"

#include "controls/KestrumListCtrl.h"
#include "foundation/KestrumMessages.h"
#include "foundation/ColourTable.h"
#include "foundation/KestrumMessages.h"

#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Sorted by the text of the sort column; records the hooks it is called for.
class TestList : public CKestrumListCtrl {
public:
    int drag = 0;
    std::vector<std::pair<int, int>> clicks;
    std::vector<int> doubleClicks;
    std::vector<int> emptyClicks;

    int CompareRows(int a, int b) override
    {
        const int c = std::max(0, GetSortColumn());
        const int r = QString::compare(GetEntry(a).m_cells[c], GetEntry(b).m_cells[c]);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    int CanDragRow(int) override { return drag; }
    void OnRowClick(int row, int left) override
    {
        clicks.emplace_back(row, left);
        CKestrumListCtrl::OnRowClick(row, left);
    }
    void OnRowDblClk(int row) override { doubleClicks.push_back(row); }
    void OnEmptyClick(int left) override { emptyClicks.push_back(left); }
};

const CListColumn kColumns[3] = {
    {40, QStringLiteral("On"), LCF_CHECK},
    {160, QStringLiteral("Name"), LCF_SORTABLE},
    {100, QStringLiteral("Value"), LCF_SORTABLE | LCF_RIGHT},
};

// A scrolling list of 30 rows showing 10 at a time, in a 400-pixel window.
class KestrumListWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowTopLevel(parent, 420, 420);
        list.m_bScrollsItself = 1;
        list.m_bKeyboard = 1;
        list.SetTitle(QStringLiteral("Timers"));
        list.SetColumnCount(3);
        list.SetColumns(kColumns);
        list.Create(QStringLiteral("Timers"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &parent, 5);
        for (int i = 0; i < 30; ++i) {
            CKestrumListEntry e(3);
            e.m_strTitle = QStringLiteral("Row %1").arg(i);
            e.m_cells = {QStringLiteral("U"), QStringLiteral("n%1").arg(29 - i, 2, 10, QLatin1Char('0')),
                         QStringLiteral("v%1").arg(i % 3)};
            list.InsertEntry(-2, e, 0);
        }
        rh = list.GetRowHeight();
        list.m_nFixedHeight = list.GetHeaderRect().Height() + 10 * rh;
        list.Layout(400);
        QApplication::processEvents();
    }
    // The middle of a row's cell line at x.
    QPoint RowPoint(int row, int x) const
    {
        return QPoint(x, list.GetHeaderRect().bottom + rh * row - list.GetScrollPos() + rh / 2);
    }
    QStringList Column(int c) const
    {
        QStringList out;
        for (int i = 0; i < list.GetRowCount(); ++i)
            out << list.GetEntry(i).m_cells[c];
        return out;
    }
    // A double click as the mouse makes it: the double-click press, then
    // its release (which also clears the test library's button state).
    void DoubleClick(QPoint at)
    {
        QTest::mouseDClick(&list, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&list, Qt::LeftButton, {}, at);
    }
    void Wheel(int delta, QPoint at)
    {
        QWheelEvent ev(at, list.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(&list, &ev);
    }

    RecorderWnd parent;
    TestList list;
    int rh = 0;
};

TEST_F(KestrumListWindow, GeometryCaptionAndScrollBar)
{
    EXPECT_EQ(list.GetCaption(), "Timers (30)");
    EXPECT_EQ(list.GetRowsPerPage(), 10);
    EXPECT_EQ(list.GetMaxScrollPos(), 20 * rh + 1);
    EXPECT_TRUE(list.IsScrollBarShown());
    EXPECT_EQ(list.SendMessage(WM_QUERY_AUTOSCROLL), 1);
    EXPECT_EQ(list.GetClientRect().Height(), list.GetHeaderRect().bottom + 10 * rh + 1);

    // The columns fill the width: the last one takes what is left.
    EXPECT_EQ(list.GetTotalColumnWidth(), 400);
    EXPECT_EQ(list.GetColumn(2).width, 200);

    // Shown whole, the list has nothing to scroll and hides its bar.
    list.m_nFixedHeight = -1;
    list.RefreshLayout();
    EXPECT_EQ(list.GetMaxScrollPos(), 0);
    EXPECT_FALSE(list.IsScrollBarShown());
    EXPECT_EQ(list.SendMessage(WM_QUERY_AUTOSCROLL), 0);
    list.DeleteAllEntries(1);
    EXPECT_EQ(list.GetCaption(), "Timers (0)");
}

TEST_F(KestrumListWindow, HeaderClicksSortBothWays)
{
    const int y = list.GetHeaderRect().top + 3;
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(100, y)); // "Name"
    EXPECT_EQ(list.GetSortColumn(), 1);
    EXPECT_TRUE(list.IsAscending());
    EXPECT_EQ(list.GetEntry(0).m_strTitle, "Row 29");
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(100, y));
    EXPECT_FALSE(list.IsAscending());
    EXPECT_EQ(list.GetEntry(0).m_strTitle, "Row 0");
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(390, y)); // "Value", ascending again
    EXPECT_EQ(list.GetSortColumn(), 2);
    EXPECT_TRUE(list.IsAscending());
    const QStringList values = Column(2);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(20, y)); // not sortable
    EXPECT_EQ(list.GetSortColumn(), 2);
    list.Sort(-1, 1);
    EXPECT_EQ(list.GetSortColumn(), -1);
}

TEST_F(KestrumListWindow, RowCheckEmptyAndDoubleClicks)
{
    QTest::mouseClick(&list, Qt::LeftButton, {}, RowPoint(3, 100));
    EXPECT_EQ(list.GetCurSel(), 3);
    QTest::mouseClick(&list, Qt::LeftButton, {}, RowPoint(4, 20)); // its check box
    EXPECT_EQ(list.GetEntry(4).m_cells[0], "C");
    EXPECT_EQ(list.GetCurSel(), 3);
    QTest::mouseClick(&list, Qt::LeftButton, {}, RowPoint(4, 33)); // beside the box: a row click
    EXPECT_EQ(list.GetEntry(4).m_cells[0], "C");
    EXPECT_EQ(list.GetCurSel(), 4);
    QTest::mouseClick(&list, Qt::RightButton, {}, RowPoint(6, 100));
    EXPECT_EQ(list.clicks.back(), std::make_pair(6, 0));

    DoubleClick(RowPoint(2, 100));
    EXPECT_EQ(list.doubleClicks, std::vector<int>{2});
    list.m_bCheckOnActivate = 1;
    DoubleClick(RowPoint(2, 100));
    EXPECT_EQ(list.GetEntry(2).m_cells[0], "C");
    EXPECT_EQ(list.doubleClicks.size(), 1u);

    // Fewer rows than the page: a click below the last one.
    while (list.GetRowCount() > 5)
        list.DeleteEntry(list.GetRowCount() - 1, 1);
    EXPECT_EQ(list.GetCaption(), "Timers (5)");
    QTest::mouseClick(&list, Qt::LeftButton, {}, RowPoint(7, 100));
    QTest::mouseClick(&list, Qt::RightButton, {}, RowPoint(8, 100));
    EXPECT_EQ(list.emptyClicks, (std::vector<int>{1, 0}));
}

TEST_F(KestrumListWindow, DividerDragDoubleClickAndRightClick)
{
    const int divider = 40 + 160; // after "Name"
    const int y = list.GetHeaderRect().top + 3;
    QTest::mousePress(&list, Qt::LeftButton, {}, QPoint(divider + 2, y));
    QTest::mouseMove(&list, QPoint(divider + 52, y));
    QTest::mouseRelease(&list, Qt::LeftButton, {}, QPoint(divider + 52, y));
    EXPECT_EQ(list.GetColumn(1).width, 212);
    EXPECT_EQ(list.GetColumn(2).width, 148);
    EXPECT_EQ(list.GetTotalColumnWidth(), 400);

    const size_t clicks = list.clicks.size();
    QTest::mouseClick(&list, Qt::RightButton, {}, RowPoint(2, 252));
    EXPECT_EQ(list.clicks.size(), clicks); // on a divider: nothing

    DoubleClick(QPoint(252, y));
    EXPECT_EQ(list.GetColumn(1).width, 160);
    EXPECT_EQ(list.GetColumn(2).width, 200);

    // The check column's divider can be dragged too, the last column has none.
    EXPECT_EQ(list.HitDivider(399), -1);
}

TEST_F(KestrumListWindow, KeyboardPagesAndScrollsIntoView)
{
    list.SetFocus();
    QTest::keyClick(&list, Qt::Key_PageDown); // no current row, 10 per page
    EXPECT_EQ(list.GetCurSel(), 8);
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.GetCurSel(), 10);
    // Row 10 lies below the page: the list scrolls smoothly to show it.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return list.GetScrollPos() == rh + 1; })) << list.GetScrollPos();
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(list.GetCurSel(), 29);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return list.GetScrollPos() == list.GetMaxScrollPos(); })) << list.GetScrollPos();
    QTest::keyClick(&list, Qt::Key_Home);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return list.GetScrollPos() == 0; })) << list.GetScrollPos();
    EXPECT_EQ(list.GetPendingScroll(), 0);

    list.m_bCheckOnActivate = 1;
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(list.GetEntry(0).m_cells[0], "C");
}

TEST_F(KestrumListWindow, WheelScrollsSmoothlyOnlyWhereItCan)
{
    list.ScrollBy(50, 0);
    ASSERT_EQ(list.GetScrollPos(), 50);
    Wheel(120, RowPoint(2, 100));
    EXPECT_EQ(list.GetPendingScroll(), -10);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return list.GetScrollPos() == 40; })) << list.GetScrollPos();
    ASSERT_TRUE(TestSupport::WaitFor([&] { return !list.IsTimerRunning(CKestrumListCtrl::kSmoothTimer); }));

    // Quarter notches add up to the same ten pixels.
    for (int i = 0; i < 4; ++i)
        Wheel(-30, RowPoint(2, 100));
    ASSERT_TRUE(TestSupport::WaitFor([&] { return list.GetScrollPos() == 50; })) << list.GetScrollPos();

    // Outside the rows, or with nothing to scroll, the wheel is not taken.
    const QPoint caption(100, 2);
    const LPARAM outside = MAKELPARAM(list.mapToGlobal(caption).x(), list.mapToGlobal(caption).y());
    EXPECT_EQ(list.SendMessage(WM_FORWARD_MOUSEWHEEL, MAKEWPARAM(0, 120), outside), 0);
    list.m_nFixedHeight = -1;
    list.RefreshLayout();
    const QPoint inside = list.mapToGlobal(RowPoint(2, 100));
    EXPECT_EQ(list.SendMessage(WM_FORWARD_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(inside.x(), inside.y())), 0);
}

TEST_F(KestrumListWindow, PaintsRowsHeaderAndCurrentRow)
{
    list.SetCurSel(1, 0, 1, 0);
    list.EntryAt(2).m_bHighlighted = 1;
    list.RedrawList(1);
    const QImage img = list.grab().toImage();
    auto at = [&](QPoint p) { return FromQColor(img.pixelColor(p)); };
    const int x = 40 + 160 + 30; // the left of the right-aligned value column
    EXPECT_EQ(at(RowPoint(0, x)), KitColour(45));
    EXPECT_EQ(at(RowPoint(1, x)), KitColour(47));
    EXPECT_EQ(at(RowPoint(2, x)), KitColour(52));
    EXPECT_EQ(at(QPoint(x, list.GetHeaderRect().top + 4)), KitColour(48));
    EXPECT_EQ(at(QPoint(x, list.GetHeaderRect().top)), KitColour(49));
    // The divider after "Name" runs down the rows in colour 44.
    EXPECT_EQ(at(RowPoint(0, 199)), KitColour(44));
}

// The header is drawn again whenever anything it shows changes, and only
// then stays as it was.
TEST_F(KestrumListWindow, HeaderFollowsCaptionsSortWidthsAndColours)
{
    const auto header = [&] {
        list.RedrawList(1);
        return list.grab(QRect(list.GetHeaderRect().left, list.GetHeaderRect().top, list.GetHeaderRect().Width(),
                               list.GetHeaderRect().Height()))
            .toImage();
    };
    QImage before = header();
    list.UpdateHeader();
    EXPECT_EQ(header(), before) << "nothing changed";

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"caption", [&] {
             CListColumn renamed[3] = {kColumns[0], kColumns[1], kColumns[2]};
             renamed[1].caption = QStringLiteral("Title");
             list.SetColumns(renamed);
             list.UpdateHeader();
         }},
        {"sorted", [&] { QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(100, list.GetHeaderRect().top + 3)); }},
        {"sorted the other way",
         [&] { QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(100, list.GetHeaderRect().top + 3)); }},
        {"column width", [&] { list.ResizeColumn(1, 40 + 120); }},
        {"colours", [&] {
             SelectColourMode(1);
             list.UpdateHeader();
         }},
    };
    for (const auto& [what, change] : changes) {
        change();
        const QImage after = header();
        EXPECT_NE(after, before) << what;
        before = after;
    }
    SelectColourMode(0);
}

TEST_F(KestrumListWindow, DraggingARowWithTheMouse)
{
    list.drag = 1;
    list.SetCurSel(2, 0, 0, 0);
    // Row 5 pressed and dragged to the gap before row 2.
    QTest::mousePress(&list, Qt::LeftButton, {}, RowPoint(5, 100));
    ASSERT_EQ(CWnd::GetCapture(), &list);
    EXPECT_EQ(list.GetCurSel(), 5);
    const QPoint gap(100, list.GetHeaderRect().bottom + 2 * rh + 2);
    QTest::mouseMove(&list, gap);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return list.GetDropPosition() == 2; })) << list.GetDropPosition();
    // The drop band is painted black.
    const QImage img = list.grab().toImage();
    EXPECT_EQ(FromQColor(img.pixelColor(QPoint(100, list.GetHeaderRect().bottom + 2 * rh))), 0u);
    QTest::mouseRelease(&list, Qt::LeftButton, {}, gap);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_FALSE(list.IsDragging());
    EXPECT_EQ(list.GetEntry(2).m_strTitle, "Row 5");
    EXPECT_EQ(list.GetEntry(3).m_strTitle, "Row 2");
    EXPECT_EQ(list.GetCurSel(), 2); // the dragged row stays current

    // Pressed and released without moving: nothing moves.
    QTest::mousePress(&list, Qt::LeftButton, {}, RowPoint(7, 100));
    ASSERT_TRUE(list.IsTimerRunning(CKestrumListCtrl::kDragTimer));
    for (int tick = 0; tick < 3; ++tick) // the drag timer's ticks while the row is held still
        list.SendMessage(WM_TIMER, CKestrumListCtrl::kDragTimer, 0);
    EXPECT_EQ(list.GetDropPosition(), -1);
    QTest::mouseRelease(&list, Qt::LeftButton, {}, RowPoint(7, 100));
    EXPECT_EQ(list.GetEntry(7).m_strTitle, "Row 7");

    // Escape's cancel ends the drag without a drop.
    QTest::mousePress(&list, Qt::LeftButton, {}, RowPoint(7, 100));
    const QPoint nearGap1(100, list.GetHeaderRect().bottom + rh + 2);
    QTest::mouseMove(&list, nearGap1);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return list.GetDropPosition() == 1; })) << list.GetDropPosition();
    EXPECT_EQ(list.CancelDrag(), 1);
    EXPECT_EQ(list.CancelDrag(), 0);
    QTest::mouseRelease(&list, Qt::LeftButton, {}, nearGap1);
    EXPECT_EQ(list.GetEntry(7).m_strTitle, "Row 7");
}

TEST_F(KestrumListWindow, DragAboveTheRowsScrollsFasterFurtherAway)
{
    list.drag = 1;
    list.ScrollBy(100, 0);
    QTest::mousePress(&list, Qt::LeftButton, {}, RowPoint(6, 100));
    const int top = list.GetHeaderRect().bottom;
    // Each auto-scroll tick, driven here by hand: 1 pixel when near...
    QTest::mouseMove(&list, QPoint(100, top - 5));
    const int firstFull = list.FirstFullyVisibleRow();
    list.SendMessage(WM_TIMER, CKestrumListCtrl::kDragTimer);
    EXPECT_EQ(list.GetScrollPos(), 99);
    EXPECT_EQ(list.GetDropPosition(), firstFull);
    // ...and a tenth of the distance further away.
    QTest::mouseMove(&list, QPoint(100, top - 55));
    list.SendMessage(WM_TIMER, CKestrumListCtrl::kDragTimer);
    EXPECT_EQ(list.GetScrollPos(), 94);
    const int bottom = list.GetHeaderRect().bottom + 10 * rh + 1;
    QTest::mouseMove(&list, QPoint(100, bottom + 30));
    list.SendMessage(WM_TIMER, CKestrumListCtrl::kDragTimer);
    EXPECT_EQ(list.GetScrollPos(), 97);
    QTest::mouseRelease(&list, Qt::LeftButton, {}, QPoint(100, bottom + 30));
}

} // namespace

namespace {

TEST(KestrumListTwoLineRows, TitleLineColourBoxAndSpanBand)
{
    RecorderWnd parent;
    ShowTopLevel(parent, 320, 300);
    TestList list;
    list.m_bTwoLineRows = 1;
    list.m_bColourBoxes = 1;
    list.SetColumnCount(3);
    list.SetColumns(kColumns);
    list.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 5);
    CKestrumListEntry plain(3);
    plain.m_strTitle = QStringLiteral("Timer");
    plain.m_crBox = RGB(255, 0, 0);
    list.InsertEntry(-2, plain, 0);
    CKestrumListEntry note(3);
    note.m_nSpanColumn = 1;
    note.m_cells[1] = QStringLiteral("a note");
    list.InsertEntry(-2, note, 0);
    list.Layout(300);
    QApplication::processEvents();

    const int lh = list.m_nLineHeight;
    ASSERT_EQ(list.GetRowHeight(), 2 * lh);
    const int top0 = list.GetHeaderRect().bottom;
    const int top1 = top0 + 2 * lh;
    auto pixel = [&](int x, int y) { return FromQColor(list.grab().toImage().pixelColor(x, y)); };
    EXPECT_EQ(pixel(list.m_nHorzInset + 1, top0 + 5), RGB(255, 0, 0)); // colour box
    EXPECT_EQ(pixel(290, top0 + 2), KitColour(44));                   // title line
    EXPECT_EQ(pixel(290, top0 + lh + 2), KitColour(45));              // cell line
    EXPECT_EQ(pixel(290, top1 + 2), KitColour(54));                   // span band, title line
    EXPECT_EQ(pixel(290, top1 + lh + 2), KitColour(54));              // and the span cell's line
    EXPECT_EQ(pixel(20, top1 + lh + 2), KitColour(54));

    // A click on the second line picks the second row; its band turns 55.
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(150, top1 + lh + 3));
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_EQ(pixel(290, top1 + 2), KitColour(55));
}

} // namespace
