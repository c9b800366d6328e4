// The list's rows, columns, title order, sorting, check cells and the
// arithmetic of scrolling, paging and row dragging, without a window.
#include "controls/KestrumListModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// A list sorted by the text of its first cell, recording the check hooks.
class TestListModel : public CKestrumListModel {
public:
    int refuse = 0;
    std::vector<std::tuple<int, int, int>> asked;
    std::vector<std::tuple<int, int, int>> changed;

    int CompareRows(int a, int b) override
    {
        const QString& x = GetEntry(a).m_cells.at(0);
        const QString& y = GetEntry(b).m_cells.at(0);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    int CanChangeCheck(int row, int column, int newState) override
    {
        asked.emplace_back(row, column, newState);
        return !refuse;
    }
    void OnCheckChanged(int row, int column, int newState) override { changed.emplace_back(row, column, newState); }

    void AddTitle(const QString& title) { InsertRow(-1, Row(title)); }
    void Append(const QString& cell0, void* item = nullptr)
    {
        CKestrumListEntry e(2);
        e.m_cells[0] = cell0;
        e.m_pItem = item;
        InsertRow(-2, e);
    }
    static CKestrumListEntry Row(const QString& title)
    {
        CKestrumListEntry e(1);
        e.m_strTitle = title;
        return e;
    }
    QStringList Titles() const
    {
        QStringList out;
        for (int i = 0; i < GetRowCount(); ++i)
            out << GetEntry(i).m_strTitle;
        return out;
    }
    QStringList Cells(int column = 0) const
    {
        QStringList out;
        for (int i = 0; i < GetRowCount(); ++i)
            out << GetEntry(i).m_cells.at(column);
        return out;
    }
};

TEST(KestrumListTitleOrder, LeadingNumberTable)
{
    const struct {
        const char* text;
        int number;
    } cases[] = {
        {"12) Count Down Timer", 12},
        {"123456789 nine digits", 12345678},
        {"Alarm", -1},
        {"", -1},
        {"   7 after spaces", 7},
        {"0", 0},
        {"007", 7},
        {"-5", -1},
        {"x12", -1},
        {"99999999", 99999999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKestrumListModel::ParseLeadingNumber(QString::fromUtf8(c.text)), c.number) << c.text;
    // Only the ASCII digits count (an Arabic-Indic three is not a number).
    EXPECT_EQ(CKestrumListModel::ParseLeadingNumber(QString(QChar(0x0663))), -1);
}

TEST(KestrumListTitleOrder, NumberedTitlesFirstThenTextInUpperCase)
{
    TestListModel list;
    for (const char* t : {"10) Timer", "2) Timer", "Alarm", "1) b", "1) A"})
        list.AddTitle(QString::fromUtf8(t));
    EXPECT_EQ(list.Titles(), QStringList({"1) A", "1) b", "2) Timer", "10) Timer", "Alarm"}));
    EXPECT_EQ(list.GetEntry(3).m_nNumberKey, 10);
    EXPECT_EQ(list.GetEntry(4).m_nNumberKey, -1);

    // An equal title goes after the rows it equals; leading spaces and case
    // do not count.
    CKestrumListEntry again = TestListModel::Row(QStringLiteral("  alarm"));
    again.m_pItem = &list;
    EXPECT_EQ(list.InsertRow(-1, again), 5);
    EXPECT_EQ(list.GetEntry(5).m_pItem, &list);
    list.AddTitle(QStringLiteral("123456789 x"));
    EXPECT_EQ(list.GetEntry(4).m_nNumberKey, 12345678);
}

TEST(KestrumListTitleOrder, HalvingSearchAgreesWithTheOrderOfInsertion)
{
    // Many titles, many equal: the list must end up in the comparison's order
    // with equal titles in the order they came.
    std::mt19937 rng(7);
    const QStringList words = {"a", "B", "b", "  c", "3) x", "3) Y", "12 z", "12", "4", "zz"};
    TestListModel list;
    std::vector<std::pair<QString, int>> inserted;
    for (int i = 0; i < 400; ++i) {
        CKestrumListEntry e = TestListModel::Row(words[rng() % words.size()]);
        e.m_cells[0] = QString::number(i);
        list.InsertRow(-1, e);
        inserted.emplace_back(e.m_strTitle, i);
    }
    auto rank = [](const QString& t) {
        const int n = CKestrumListModel::ParseLeadingNumber(t.trimmed());
        return std::make_tuple(n == -1 ? 1 : 0, n, t.trimmed().toUpper());
    };
    std::stable_sort(inserted.begin(), inserted.end(), [&](auto& a, auto& b) { return rank(a.first) < rank(b.first); });
    for (int i = 0; i < list.GetRowCount(); ++i)
        ASSERT_EQ(list.GetEntry(i).m_cells[0], QString::number(inserted[i].second)) << i;
}

TEST(KestrumListTitleOrder, RowsOutOfTitleOrderAreSearchedInTurn)
{
    TestListModel list;
    for (const char* t : {"C", "A", "D"}) {
        CKestrumListEntry e = TestListModel::Row(QString::fromUtf8(t));
        list.InsertRow(-2, e);
    }
    int key = 0;
    // The first row that "B" sorts before is "C" at 0, whatever follows.
    EXPECT_EQ(list.FindInsertPos(QStringLiteral("b"), -1, key), 0);
    EXPECT_EQ(key, -1);
    EXPECT_EQ(list.FindInsertPos(QStringLiteral("E"), -1, key), 3);
    EXPECT_EQ(list.FindInsertPos(QStringLiteral("B"), 0, key), 2);
}

TEST(KestrumListTitleOrder, RetitledRowMovesToItsPlace)
{
    TestListModel list;
    for (const char* t : {"A", "B", "C", "D"})
        list.AddTitle(QString::fromUtf8(t));
    list.SetCurrentRow(2); // "C"
    EXPECT_EQ(list.SetRowTitle(0, QStringLiteral("CC")), 2); // after C, one less for leaving 0
    EXPECT_EQ(list.GetCurrentRow(), 1);
    EXPECT_EQ(list.Titles(), QStringList({"B", "C", "CC", "D"}));
    EXPECT_EQ(list.SetRowTitle(3, QStringLiteral("1) first")), 0);
    EXPECT_EQ(list.GetEntry(0).m_nNumberKey, 1);
    EXPECT_EQ(list.SetRowTitle(2, QStringLiteral("Ca")), 2); // stays
    EXPECT_EQ(list.Titles(), QStringList({"1) first", "B", "Ca", "CC"}));
    EXPECT_EQ(list.SetRowTitle(9, QStringLiteral("x")), -1);
}

TEST(KestrumListRows, PositionsAndCurrentRowFollowTheirRows)
{
    TestListModel list;
    for (const char* c : {"a", "b", "c", "d"})
        list.Append(QString::fromUtf8(c));
    EXPECT_EQ(list.InsertRow(99, TestListModel::Row("x")), 4); // clamped
    EXPECT_EQ(list.InsertRow(-7, TestListModel::Row("y")), 0);
    list.SetCurrentRow(3); // "c"
    list.InsertRow(1, TestListModel::Row("z"));
    EXPECT_EQ(list.GetCurrentRow(), 4);

    // Removing a row before the current one keeps the same row current.
    EXPECT_TRUE(list.RemoveRow(0));
    EXPECT_EQ(list.GetCurrentRow(), 3);
    EXPECT_EQ(list.GetEntry(3).m_cells[0], "c");
    EXPECT_TRUE(list.RemoveRow(4)); // after it: no change
    EXPECT_EQ(list.GetCurrentRow(), 3);
    EXPECT_FALSE(list.RemoveRow(-1));
    EXPECT_FALSE(list.RemoveRow(list.GetRowCount()));
    EXPECT_TRUE(list.RemoveRow(3)); // the current row itself
    EXPECT_EQ(list.GetCurrentRow(), -1);

    list.SetCurrentRow(17);
    EXPECT_EQ(list.GetCurrentRow(), -1);
    list.SetCurrentRow(1);
    list.RemoveAllRows();
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(list.GetCurrentRow(), -1);
    EXPECT_FALSE(list.SetCell(0, 0, "q"));
}

TEST(KestrumListSort, OrdersByTheComparisonBothWays)
{
    TestListModel list;
    int tags[5];
    const char* cells[] = {"d", "b", "a", "b", "c"};
    for (int i = 0; i < 5; ++i)
        list.Append(QString::fromUtf8(cells[i]), &tags[i]);
    list.SetCurrentRow(0); // "d"
    list.SortRows(0);
    EXPECT_EQ(list.Cells(), QStringList({"a", "b", "b", "c", "d"}));
    EXPECT_EQ(list.GetEntry(1).m_pItem, &tags[1]); // equal rows keep their order
    EXPECT_EQ(list.GetEntry(2).m_pItem, &tags[3]);
    EXPECT_EQ(list.GetCurrentRow(), 4);
    EXPECT_EQ(list.GetSortColumn(), 0);

    list.SetAscending(0);
    list.SortRows(0);
    EXPECT_EQ(list.Cells(), QStringList({"d", "c", "b", "b", "a"}));
    EXPECT_EQ(list.GetCurrentRow(), 0);

    list.EntryAt(4).m_cells[0] = "e";
    list.SortRows(-1); // only records: no sort column
    EXPECT_EQ(list.GetSortColumn(), -1);
    EXPECT_EQ(list.Cells(), QStringList({"d", "c", "b", "b", "e"}));
}

TEST(KestrumListSort, ResortMovesOneChangedRow)
{
    TestListModel list;
    for (const char* c : {"a", "c", "e", "g"})
        list.Append(QString::fromUtf8(c));
    list.SetCurrentRow(1); // "c"
    EXPECT_EQ(list.ResortRow(0), 0); // no sort column: nothing
    list.SortRows(0);

    list.EntryAt(0).m_cells[0] = "f"; // a -> f: goes before g
    EXPECT_EQ(list.ResortRow(0), 1);
    EXPECT_EQ(list.Cells(), QStringList({"c", "e", "f", "g"}));
    EXPECT_EQ(list.GetCurrentRow(), 0); // still "c"

    list.EntryAt(3).m_cells[0] = "b"; // g -> b: before c
    EXPECT_EQ(list.ResortRow(3), 1);
    EXPECT_EQ(list.Cells(), QStringList({"b", "c", "e", "f"}));
    EXPECT_EQ(list.GetCurrentRow(), 1);

    list.EntryAt(1).m_cells[0] = "z"; // to the end
    EXPECT_EQ(list.ResortRow(1), 1);
    EXPECT_EQ(list.Cells(), QStringList({"b", "e", "f", "z"}));
    EXPECT_EQ(list.GetCurrentRow(), 3);
    EXPECT_EQ(list.ResortRow(3), 0); // already last
    EXPECT_EQ(list.ResortRow(12), 0);
}

TEST(KestrumListChecks, CellsToggleThroughTheHooks)
{
    TestListModel list;
    list.SetColumnCount(3);
    CListColumn cols[3] = {{40, "A", 0}, {40, "On", LCF_CHECK}, {40, "Note", 0}};
    list.SetColumns(cols);
    CKestrumListEntry e(3);
    e.m_cells = {"C", "X", "C"};
    list.InsertRow(-2, e);
    list.InsertRow(-2, e);

    // A cell holding neither "C" nor "U" counts as unticked and becomes "C".
    EXPECT_EQ(list.ToggleCheckCell(0, 1), 1);
    EXPECT_EQ(list.GetEntry(0).m_cells[1], "C");
    EXPECT_EQ(list.changed.back(), std::make_tuple(0, 1, 1));
    EXPECT_EQ(list.ToggleFirstCheckCell(0), 1);
    EXPECT_EQ(list.GetEntry(0).m_cells[1], "U");
    EXPECT_EQ(list.asked.back(), std::make_tuple(0, 1, 0));

    list.refuse = 1;
    EXPECT_EQ(list.ToggleCheckCell(0, 1), 0);
    EXPECT_EQ(list.GetEntry(0).m_cells[1], "U");
    EXPECT_EQ(list.SetCheckCell(1, 0), 0);
    list.refuse = 0;
    const size_t changes = list.changed.size();
    EXPECT_EQ(list.ToggleCheckCell(5, 1), 0); // invalid row: ignored
    EXPECT_EQ(list.changed.size(), changes);

    // Setting and clearing all touches column 0 only and writes "U".
    list.CheckAllCells(0);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(list.GetEntry(r).m_cells[0], "U");
        EXPECT_EQ(list.GetEntry(r).m_cells[2], "C");
    }
    EXPECT_EQ(list.changed.back(), std::make_tuple(1, 0, 0));
    list.CheckAllCells(1);
    EXPECT_TRUE(list.GetEntry(1).IsChecked(0));
    EXPECT_FALSE(list.GetEntry(1).IsChecked(7));

    list.SetColumnCount(3); // no check-box column any more
    EXPECT_EQ(list.ToggleFirstCheckCell(0), 0);
}

TEST(KestrumListColumns, FittingShrinksTowardsPreferredThenMinimum)
{
    TestListModel list;
    list.SetColumnCount(3);
    CListColumn cols[3] = {{100, "a", 0}, {100, "b", 0}, {100, "c", 0}};
    list.SetColumns(cols);
    auto widths = [&] {
        return std::vector<int>{list.GetColumn(0).width, list.GetColumn(1).width, list.GetColumn(2).width};
    };

    // Wider window: the last column takes what the preferred widths leave.
    list.FitColumnWidths(400, 0);
    EXPECT_EQ(widths(), (std::vector<int>{100, 100, 200}));
    // 100 narrower than the columns: back to the preferred widths first.
    list.FitColumnWidths(300, 0);
    EXPECT_EQ(widths(), (std::vector<int>{100, 100, 100}));
    // Then towards 20, from the last column.
    list.FitColumnWidths(150, 0);
    EXPECT_EQ(widths(), (std::vector<int>{100, 30, 20}));
    // Too narrow for the minimum: the first column gives the rest, not below 20.
    list.FitColumnWidths(30, 0);
    EXPECT_EQ(widths(), (std::vector<int>{20, 20, 20}));
    // Growing again goes up to the preferred widths from the first column.
    list.FitColumnWidths(250, 0);
    EXPECT_EQ(widths(), (std::vector<int>{100, 100, 50}));

    // Dragging a divider: the columns after it give way, then the dragged
    // column itself; moving it back lets them grow again.
    list.FitColumnWidths(300, 0);
    list.ResizeColumnWidth(0, 250, 300);
    EXPECT_EQ(widths(), (std::vector<int>{250, 30, 20}));
    list.ResizeColumnWidth(0, 290, 300);
    EXPECT_EQ(widths(), (std::vector<int>{260, 20, 20}));
    list.ResizeColumnWidth(0, 50, 300);
    EXPECT_EQ(widths(), (std::vector<int>{50, 100, 150}));
    list.ResizeColumnWidth(2, 10, 300); // the last column cannot be resized
    EXPECT_EQ(widths(), (std::vector<int>{50, 100, 150}));

    // Divider hits: within 3 pixels, never after the last or a fixed column.
    EXPECT_EQ(list.HitDivider(47), 0);
    EXPECT_EQ(list.HitDivider(53), 0);
    EXPECT_EQ(list.HitDivider(54), -1);
    EXPECT_EQ(list.HitDivider(150), 1);
    EXPECT_EQ(list.HitDivider(300), -1);
    CListColumn fixed[3] = {{50, "a", LCF_FIXED}, {100, "b", 0}, {150, "c", 0}};
    list.SetColumns(fixed);
    EXPECT_EQ(list.HitDivider(50), -1);
    EXPECT_EQ(list.ColumnAt(49), 0);
    EXPECT_EQ(list.ColumnAt(5000), 2);
}

// A list of 30 one-line rows 20 pixels high under a header ending at y 40,
// with 200 pixels of rows area (10 rows per page).
class KestrumListGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 30; ++i)
            list.Append(QString::number(i));
        list.m_nLineHeight = 20;
        list.m_nHeaderBottom = 40;
        list.m_nRowsAreaHeight = 200;
    }
    TestListModel list;
};

TEST_F(KestrumListGeometry, PagingAndNavigationKeys)
{
    EXPECT_EQ(list.GetRowsPerPage(), 10);
    EXPECT_EQ(list.GetMaxScrollPos(), 30 * 20 - 200 + 1);
    const struct {
        int current;
        UINT vk;
        int target;
    } cases[] = {
        {-1, VK_NEXT, 8}, {5, VK_NEXT, 14}, {25, VK_NEXT, 29}, {5, VK_PRIOR, 0}, {20, VK_PRIOR, 11},
        {-1, VK_DOWN, 0}, {-1, VK_RIGHT, 0}, {0, VK_UP, 0}, {29, VK_DOWN, 29}, {7, VK_LEFT, 6},
        {7, VK_HOME, 0}, {7, VK_END, 29}, {7, 'A', 7},
    };
    for (const auto& c : cases) {
        list.SetCurrentRow(c.current);
        EXPECT_EQ(list.KeyTargetRow(c.vk), c.target) << c.current << " key " << c.vk;
    }
    // Up on the first row still aims above it (the list then shows row 0
    // again); a key that is no navigation key does not.
    bool moves = false;
    list.SetCurrentRow(0);
    EXPECT_EQ(list.KeyTargetRow(VK_UP, &moves), 0);
    EXPECT_TRUE(moves);
    EXPECT_EQ(list.KeyTargetRow('A', &moves), 0);
    EXPECT_FALSE(moves);
}

TEST_F(KestrumListGeometry, VisibleRowsAndDropGaps)
{
    list.m_nScrollPos = 30; // row 1 half hidden
    EXPECT_EQ(list.FirstVisibleRow(), 1);
    EXPECT_EQ(list.FirstFullyVisibleRow(), 2);
    EXPECT_EQ(list.LastFullyVisibleRow(), 10);
    EXPECT_EQ(list.RowAtY(40), 1);
    EXPECT_EQ(list.RowAtY(39), -1);
    list.m_nScrollPos = 0;
    EXPECT_EQ(list.FirstFullyVisibleRow(), 0);
    EXPECT_EQ(list.LastFullyVisibleRow(), 9);
    EXPECT_EQ(list.DropPositionAtY(40 + 29), 1);
    EXPECT_EQ(list.DropPositionAtY(40 + 30), 2); // nearest gap
    EXPECT_EQ(list.DropPositionAtY(239), 10);    // not beyond the last full row + 1
    EXPECT_EQ(list.RowAtY(40 + 30 * 20), -1);
}

TEST_F(KestrumListGeometry, DropKeepsTheCurrentRowOnItsRow)
{
    list.SetCurrentRow(2);
    // Row 5 dropped on the gap before row 2: lands at 2, current becomes 3.
    EXPECT_EQ(list.DropRowAt(5, 2), 2);
    EXPECT_EQ(list.GetEntry(2).m_cells[0], "5");
    EXPECT_EQ(list.GetCurrentRow(), 3);
    EXPECT_EQ(list.GetEntry(3).m_cells[0], "2");
    // Row 0 dropped on the gap before row 6: lands at 5, current moves up.
    EXPECT_EQ(list.DropRowAt(0, 6), 5);
    EXPECT_EQ(list.GetCurrentRow(), 2);
    // The current row itself moves with the drop.
    EXPECT_EQ(list.DropRowAt(2, 30), 29);
    EXPECT_EQ(list.GetCurrentRow(), 29);
    EXPECT_EQ(list.GetEntry(29).m_cells[0], "2");
    // Its own place (the gap before or after it) moves nothing.
    EXPECT_EQ(list.DropRowAt(4, 4), -1);
    EXPECT_EQ(list.DropRowAt(4, 5), -1);
    EXPECT_EQ(list.DropRowAt(4, 31), -1);
}

TEST(KestrumListScrolling, SmoothStepsCoverFortyPercentAtLeastOnePixel)
{
    auto run = [](int pending) {
        std::vector<int> steps;
        while (pending != 0) {
            const int s = CKestrumListModel::SmoothScrollStep(pending);
            steps.push_back(s);
            pending -= s;
        }
        return steps;
    };
    // One notch up: 10 pixels spread over the ticks.
    EXPECT_EQ(run(-10), (std::vector<int>{-4, -2, -1, -1, -1, -1}));
    EXPECT_EQ(run(1), (std::vector<int>{1}));
    EXPECT_EQ(run(-1), (std::vector<int>{-1}));
    EXPECT_EQ(run(100)[0], 40);
}

TEST(KestrumListScrolling, SmallWheelStepsAddUp)
{
    TestListModel list;
    EXPECT_EQ(list.TakeWheelDistance(120), -10);
    EXPECT_EQ(list.TakeWheelDistance(-240), 20);
    // Four high-resolution steps of a quarter notch make one notch.
    int total = 0;
    for (int i = 0; i < 4; ++i)
        total += list.TakeWheelDistance(30);
    EXPECT_EQ(total, -10);
    // Steps too small for a pixel are kept, not lost.
    total = 0;
    for (int i = 0; i < 12; ++i)
        total += list.TakeWheelDistance(-10);
    EXPECT_EQ(total, 10);
    // A change of direction starts afresh.
    EXPECT_EQ(list.TakeWheelDistance(6), 0);
    EXPECT_EQ(list.TakeWheelDistance(-6), 0);
    EXPECT_EQ(list.TakeWheelDistance(-6), 1);
}

} // namespace
