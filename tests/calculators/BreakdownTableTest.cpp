// The breakdown list's rows, title and column order.
#include "../core/CalcFixtures.h"
#include "PrintQString.h"

#include "calculators/BreakdownTable.h"
#include "core/ElementDatabase.h"
#include "core/FormulaParser.h"
#include "core/ControlFile.h"
#include "core/ModeFile.h"

#include <gtest/gtest.h>

using namespace CalcTest;

namespace {

// Builds a four-entry database of H, O, Me and Et from memory. The composition flag renames the
// number heading to "No" and sets breakdownByComposition, while compositionBased stays false
// either way.
struct Table {
    CElementDatabase db;
    explicit Table(bool composition)
    {
        ElemOptions o;
        o.compositionBased = false;
        RecordList r = ElemRecords({{"H", "1", 0, ""}, {"O", "16", 0, ""}, {"Me", "15", 1, ""}, {"Et", "29", 2, ""}}, o);
        if (composition)
            r.ReplaceText(ELEM_KEY_NUMBER_HEADING, QStringLiteral("No"));
        CMemoryFile file(r.Bytes(MAGIC_ELEMENTS));
        EXPECT_EQ(db.LoadFrom(file), CElementDatabase::LOAD_DONE);
        db.Info().breakdownByComposition = composition ? 1 : 0;
    }
};

TEST(BreakdownTable, WaterRowsAndTitles)
{
    Table t(false);
    CFormulaParser p;
    p.SetDatabase(&t.db);
    ASSERT_TRUE(p.Calculate(QStringLiteral("H2O")));
    CBreakdownTable b = BuildBreakdownTable(p);
    ASSERT_EQ(b.rows.size(), 2u);
    // Cells run number, symbol, count, mass and % mass. O shows number 2, its place in this table,
    // and the percentages carry five decimals here, unlike the export's four.
    EXPECT_EQ(b.rows[0].cells, (std::array<QString, 5>{"1", "H", "2", "2.00000", "11.11111"}));
    EXPECT_EQ(b.rows[1].cells, (std::array<QString, 5>{"2", "O", "1", "16.0000", "88.88888"}));
    // The title counts atoms, 2 H + 1 O = 3, and uses the singular for one.
    EXPECT_EQ(BreakdownTitle(b, QStringLiteral("Breakdown")), "Breakdown (3 elements)");

    ASSERT_TRUE(p.Calculate(QStringLiteral("O")));
    EXPECT_EQ(BreakdownTitle(BuildBreakdownTable(p), QStringLiteral("Breakdown")), "Breakdown (1 element)");
    // An empty formula: its result is not checked, only that the table is then empty and the title
    // counts zero, in the plural.
    p.Calculate(QString());
    b = BuildBreakdownTable(p);
    EXPECT_TRUE(b.rows.empty());
    EXPECT_EQ(BreakdownTitle(b, QStringLiteral("Breakdown")), "Breakdown (0 elements)");
}

TEST(BreakdownTable, TerminalGroupsByComposition)
{
    Table t(true);
    CFormulaParser p;
    p.SetDatabase(&t.db);
    ASSERT_TRUE(p.Calculate(QStringLiteral("H2O")));
    // A -1 second group leaves one terminal group set, so the title ends ", 1 terminus)". If the
    // check fails, the streamed values show the start row and the error text.
    p.SetTerminalGroups(2, -1);
    CBreakdownTable b = BuildBreakdownTable(p);
    EXPECT_TRUE(BreakdownTitle(b, QStringLiteral("Breakdown")).endsWith(", 1 terminus)")) << BreakdownTitle(b, "Breakdown").toStdString() << p.StartGroupRow() << p.ErrorText().toStdString();
    p.SetTerminalGroups(2, 3);
    b = BuildBreakdownTable(p);
    EXPECT_TRUE(BreakdownTitle(b, QStringLiteral("Breakdown")).endsWith(", 2 termini)")) << BreakdownTitle(b, "Breakdown").toStdString();
    EXPECT_EQ(b.captions[3], "Comp");
    const CBreakdownRow* me = nullptr;
    const CBreakdownRow* h = nullptr;
    for (const CBreakdownRow& r : b.rows) {
        if (r.symbol == "Me")
            me = &r;
        if (r.symbol == "H")
            h = &r;
    }
    ASSERT_TRUE(me && h);
    EXPECT_EQ(me->cells[1], "(Me)");
    EXPECT_EQ(me->cells[3], "-");
    EXPECT_EQ(me->cells[4], "-");
    // H's composition reads 2 over the same denominator as the first row's composition, the text
    // after its '/'.
    EXPECT_EQ(h->cells[3], "2/" + b.rows.front().cells[3].section('/', 1));
    // Terminal groups sort first in the composition columns.
    EXPECT_LT(CompareBreakdownRows(b, *me, *h, 3), 0);
    EXPECT_GT(CompareBreakdownRows(b, *h, *me, 4), 0);
}

TEST(BreakdownTable, NumberColumnComparesNumericallyWithoutOverflow)
{
    CBreakdownTable t;
    auto row = [](const char* number) {
        CBreakdownRow r;
        r.number = QString::fromLatin1(number);
        return r;
    };
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Digit strings compare by value at any length, beyond 64-bit range. Equal values, "0" and
    // strings with non-digits fall back to text order.
    const Case cases[] = {
        {"2", "10", -1},
        {"10", "2", 1},
        {"99999999999999999999", "100000000000000000000", -1},
        {"184467440737095516170", "184467440737095516169", 1},
        {"007", "7", -1}, // equal numbers: by code units, "0" before "7"
        {"A", "B", -1},
        {"0", "1", -1},  // a zero compares by text
        {"12a", "12b", -1},
    };
    for (const Case& c : cases) {
        const int got = CompareBreakdownRows(t, row(c.a), row(c.b), 0);
        // Only the sign of the comparison is checked, not its size.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    }
}

} // namespace
