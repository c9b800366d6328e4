// What the lists of the molar-mass bar show on screen while the user types
// and scrolls: rows on their background with their texts, the black line
// below the last row, the bar's background where the list shrank away, and
// rows scrolled by some pixels showing the same picture moved up by as many
// pixels, the row cut at the top included.
#include "MolarMassProgram.h"

#include "foundation/ColourTable.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

namespace {

class ListPictureTest : public MassWindowTest {
protected:
    static bool Dark(QRgb pixel) { return qGray(pixel) < 128; }
};

// After keys that add rows, change counts and take a row away again, each
// row of the breakdown stands on its background with a count drawn in it,
// and the line below the last row is black where a row stood before.
TEST_F(ListPictureTest, BreakdownRowsStandOnTheirBackgroundAboveABlackLine)
{
    ASSERT_NO_FATAL_FAILURE(StartTyping());
    CElementsListCtrl& list = bar->List();
    struct Step {
        const char* keys;
        int rows;
    };
    for (const Step& step : {Step{"CH4O", 3}, Step{"2", 3}, Step{"<<", 2}}) {
        SCOPED_TRACE(step.keys);
        Type(QString::fromLatin1(step.keys));
        ASSERT_EQ(list.GetRowCount(), step.rows);
        ASSERT_EQ(list.GetCurSel(), -1);
        const QImage shown = ShownPixels(&list);
        ASSERT_FALSE(shown.isNull());
        const QRgb background = KitQColor(45).rgb();
        const int rh = list.GetRowHeight();
        const int countLeft = list.GetColumnLeft(2);
        const int countRight = list.GetColumnLeft(3);
        for (int row = 0; row < step.rows; ++row) {
            SCOPED_TRACE(row);
            const int top = list.GetRowTop(row);
            // The inset left of the first cell's text.
            EXPECT_EQ(shown.pixel(2, top + rh / 2), background);
            bool text = false;
            for (int y = top; y < top + rh && !text; ++y)
                for (int x = countLeft; x < countRight - 1 && !text; ++x)
                    text = Dark(shown.pixel(x, y));
            EXPECT_TRUE(text) << "no count drawn in row " << row;
        }
        // Inside the panel's border.
        const int line = list.GetRowsAreaBottom() - 1;
        ASSERT_EQ(line, list.GetRowTop(step.rows));
        for (int x = 1; x < list.width() - 1; ++x)
            ASSERT_EQ(shown.pixel(x, line), qRgb(0, 0, 0)) << "at x " << x;
    }
}

// A key that takes a row away shrinks the breakdown and moves the periodic
// table up: the bar shows its own background in the gap between them and
// beside them, where the list and the table stood before.
TEST_F(ListPictureTest, BarShowsItsBackgroundWhereTheListShrankAway)
{
    ASSERT_NO_FATAL_FAILURE(StartTyping());
    CElementsListCtrl& list = bar->List();
    CPeriodicTableCtrl& table = bar->PeriodicTable();
    Type(QStringLiteral("CH4O"));
    ASSERT_EQ(list.GetRowCount(), 3);
    const int tableTop = table.y();
    Type(QStringLiteral("<"));
    ASSERT_EQ(list.GetRowCount(), 2);
    ASSERT_LT(table.y(), tableTop);
    const QImage shown = ShownPixels(bar);
    const QRgb background = KitQColor(56).rgb();
    const QRect listArea = list.geometry();
    const QRect tableArea = table.geometry();
    // The gap between the panels, and the margins beside them down to where
    // the table stood.
    QRegion expected(QRect(0, listArea.bottom() + 1, bar->width(), tableArea.top() - listArea.bottom() - 1));
    expected += QRect(0, listArea.top(), listArea.left(), tableTop - listArea.top());
    expected += QRect(listArea.right() + 1, listArea.top(), bar->width() - listArea.right() - 1, tableTop - listArea.top());
    for (const QWidget* child : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            expected -= child->geometry();
    ASSERT_FALSE(expected.isEmpty());
    int wrong = 0;
    for (const QRect& r : expected)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (shown.pixel(x, y) != background)
                    ++wrong;
    EXPECT_EQ(wrong, 0) << "pixels of the bar's background shown otherwise";
}

// The periodic table scrolls itself: scrolled by less than a row, its rows
// area shows what it showed before, moved up by as many pixels, down to the
// part of the top row that stays in view.
TEST_F(ListPictureTest, ScrolledRowsShowThePictureMovedUp)
{
    ASSERT_NO_FATAL_FAILURE(StartTyping());
    CPeriodicTableCtrl& table = bar->PeriodicTable();
    ASSERT_GT(table.GetRowCount(), CPeriodicTableCtrl::kShownRows);
    ASSERT_TRUE(table.IsScrollBarShown());
    ASSERT_EQ(table.GetScrollPos(), 0);
    const int rh = table.GetRowHeight();
    const CRect header = table.GetHeaderRect();
    CRect rowsArea;
    table.GetListRect(&rowsArea, 1);
    rowsArea.top = header.bottom;
    const QImage before = ShownPixels(&table);

    for (int by : {rh / 2, rh + 3}) {
        SCOPED_TRACE(by);
        table.ScrollBy(by - table.GetScrollPos(), 0);
        FlushPaints();
        ASSERT_EQ(table.GetScrollPos(), by);
        const QImage after = ShownPixels(&table);
        // The rows area less its last line and the panel's left border.
        int wrong = 0;
        for (int y = rowsArea.top; y < rowsArea.bottom - 1 - by; ++y)
            for (int x = 1; x < rowsArea.right; ++x)
                if (after.pixel(x, y) != before.pixel(x, y + by))
                    ++wrong;
        EXPECT_EQ(wrong, 0) << "pixels of the scrolled rows that moved wrong";
    }
}

} // namespace
