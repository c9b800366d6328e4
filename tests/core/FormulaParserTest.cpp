// The formula parser against the generated periodic table, and against small
// databases that switch its options.
#include "CalcFixtures.h"

#include "core/ElementDatabase.h"
#include "core/FormulaParser.h"
#include "core/ControlFile.h"
#include "core/HPANumber.h"

#include <gtest/gtest.h>

using namespace CalcTest;

namespace {

// Formats through double to six significant digits, the form of the mass column; a zero mass
// prints as "0".
QString Sig6(const CHPANumber& v)
{
    return QString::number(HPAToDouble(v), 'g', 6);
}

CElementDatabase& PeriodicTable()
{
    // Loaded once on first use and never deleted, so every parser given this pointer can use it
    // for the whole run.
    static CElementDatabase* db = [] {
        auto* d = new CElementDatabase(DefaultPeriodicTablePath());
        d->Load();
        // Read as composed of its own elements (each entry lists itself), so
        // that the elemental formula is written as well.
        d->Info().compositionBased = 1;
        return d;
    }();
    return *db;
}

CElementDatabase& AminoAcids()
{
    // Same pattern as PeriodicTable, but the file's own options are kept.
    static CElementDatabase* db = [] {
        auto* d = new CElementDatabase(AminoAcidPath());
        d->Load();
        return d;
    }();
    return *db;
}

// A database built in memory from records.
struct MemoryDatabase {
    CElementDatabase db;
    // Serialises the records behind the MAGIC_ELEMENTS header into a memory file and loads it.
    // EXPECT_EQ rather than ASSERT reports a failed load and still lets the case run.
    explicit MemoryDatabase(const RecordList& records)
    {
        CMemoryFile file(records.Bytes(MAGIC_ELEMENTS));
        EXPECT_EQ(db.LoadFrom(file), CElementDatabase::LOAD_DONE);
    }
};

std::vector<ElemEntry> SmallTable()
{
    // The two Cl rows check that the first of two equal symbols wins: ClC weighs 35 + 12 = 47. Me
    // is the only row with 1 in the third field. The cases below show it acting as a terminal
    // group that hides X after it and cannot itself be typed.
    return {{"H", "1", 0, "1,1"}, {"C", "12", 0, "6,1"}, {"O", "16", 0, "8,1"}, {"Cl", "35", 0, "17,1"},
            {"Cl", "99", 0, "17,1"}, {"Me", "15", 1, "6,1|1,3"}, {"X", "50", 0, "54,1"}};
}

struct FormulaCase {
    const char* input;
    const char* error;   // "" on success
    const char* mass;    // six significant digits
    const char* reduced; // subscripts in braces; the error text on failure
    const char* elemental;
    // markLength is checked only when markStart is 0 or more.
    int markStart, markLength; // -1: no error mark
};

} // namespace

TEST(FormulaParser, FormulasAgainstThePeriodicTable)
{
    ASSERT_TRUE(PeriodicTable().IsLoaded());
    // Reduced fields list entries in row order and leave out a count of 1. Elemental fields write
    // every count and, here, put C then H first when carbon is present (C2H6O gives C{2}H{6}O{1}).
    // Without carbon they keep row order. H0 weighs one H, (OH)0 drops the group, and a leading 0
    // zeroes the whole formula. For "(H2O" the mark has length 0 at the end of the input; for
    // "(H2O))(" it covers the two characters from the first unmatched bracket.
    const FormulaCase cases[] = {
        {"H2O", "", "18.0153", "H{2}O", "H{2}O{1}", -1, 0},
        {"H 2 O", "", "18.0153", "H{2}O", "H{2}O{1}", -1, 0},
        {"CuSO4·5H2O", "", "249.685", "H{10}O{9}SCu", "H{10}O{9}S{1}Cu{1}", -1, 0},
        {"CuSO4.5H2O", "", "249.685", "H{10}O{9}SCu", "H{10}O{9}S{1}Cu{1}", -1, 0},
        {"(CuSO4·5H2O)2", "", "499.37", "H{20}O{18}S{2}Cu{2}", "H{20}O{18}S{2}Cu{2}", -1, 0},
        {"Ca3(PO4)2", "", "310.177", "O{8}P{2}Ca{3}", "O{8}P{2}Ca{3}", -1, 0},
        {"C2H6O", "", "46.0684", "H{6}C{2}O", "C{2}H{6}O{1}", -1, 0},
        {"CH3(CH2)2CH3", "", "58.1222", "H{10}C{4}", "C{4}H{10}", -1, 0},
        {"Co", "", "58.9332", "Co", "Co{1}", -1, 0},
        {"CO", "", "28.0101", "CO", "C{1}O{1}", -1, 0},
        {"2H2O", "", "36.0306", "H{4}O{2}", "H{4}O{2}", -1, 0},
        {"0H2O", "", "0", "", "", -1, 0},
        {"H0", "", "1.00794", "H", "H{1}", -1, 0},
        {"H2O(OH)0", "", "18.0153", "H{2}O", "H{2}O{1}", -1, 0},
        {"{[(H)2]3}4", "", "24.1906", "H{24}", "H{24}", -1, 0},
        // Only the digit run is a count: the "E" of "Es" is no exponent.
        {"H2Es", "", "254.016", "H{2}Es", "H{2}Es{1}", -1, 0},
        {"", "", "0", "", "", -1, 0},
        {"H2O)", "Missing Bracket", "0", "Missing Bracket", "Missing Bracket", 3, 1},
        {"(H2O", "Missing Bracket(s)", "0", "Missing Bracket(s)", "Missing Bracket(s)", 4, 0},
        {"(H2O]", "Incorrect Bracket", "0", "Incorrect Bracket", "Incorrect Bracket", 4, 1},
        {"H2O$", "Invalid Formula", "0", "Invalid Formula", "Invalid Formula", 3, 1},
        {"H2O h", "Invalid Formula", "0", "Invalid Formula", "Invalid Formula", 4, 1},
        {"H2e5", "Invalid Formula", "0", "Invalid Formula", "Invalid Formula", 2, 2},
        {"(H2O))(", "Missing Bracket", "0", "Missing Bracket", "Missing Bracket", 5, 2},
    };
    for (const FormulaCase& c : cases) {
        SCOPED_TRACE(c.input);
        // A fresh parser for each case, so no state from an earlier input carries over.
        CFormulaParser parser;
        parser.SetDatabase(&PeriodicTable());
        const bool ok = parser.Calculate(QString::fromUtf8(c.input));
        EXPECT_EQ(ok, *c.error == 0);
        EXPECT_EQ(parser.ErrorText(), QString::fromUtf8(c.error));
        EXPECT_EQ(Sig6(parser.MolarMass()), QString::fromUtf8(c.mass));
        EXPECT_EQ(Render(parser.ReducedField()), QString::fromUtf8(c.reduced));
        EXPECT_EQ(Render(parser.ElementalField()), QString::fromUtf8(c.elemental));
        if (ok) {
            // The plain elemental text is the rendered field with the subscript braces removed.
            EXPECT_EQ(parser.ElementalText(), Render(parser.ElementalField()).remove('{').remove('}'));
        } else {
            EXPECT_TRUE(parser.ElementalText().isEmpty());
            // A failed formula leaves no partial totals behind.
            for (const CHPANumber& t : parser.EntryTotals())
                EXPECT_TRUE(HPAIsZero(t));
        }
        // Starts at -1 so that a case without a mark compares equal. When several ErrorMark spans
        // occur, the last one is kept.
        TFormulaSpan mark{-1, 0, TFormulaSpan::ErrorMark};
        for (const TFormulaSpan& s : parser.InputSpans()) {
            if (s.kind == TFormulaSpan::ErrorMark)
                mark = s;
        }
        EXPECT_EQ(mark.start, c.markStart);
        if (c.markStart >= 0) {
            EXPECT_EQ(mark.length, c.markLength);
        }
    }
}

TEST(FormulaParser, CountsSubscriptsAndTotals)
{
    CFormulaParser parser;
    parser.SetDatabase(&PeriodicTable());
    ASSERT_TRUE(parser.Calculate(QStringLiteral("CuSO4·5H2O")));
    // Counts after symbols are subscripts; the leading coefficient is not.
    const std::vector<TFormulaSpan> subscripts = {{4, 1, TFormulaSpan::Subscript}, {8, 1, TFormulaSpan::Subscript}};
    // In "CuSO4·5H2O" the middle dot is one UTF-16 unit, so the 4 sits at index 4 and the 2 of H2O
    // at index 8. The coefficient 5 at index 6 gets no span.
    EXPECT_EQ(parser.InputSpans(), subscripts);
    // EntryTotals is indexed by database row from zero (H is 0, O is 7). UnitTotal sums the
    // counts: 10 + 9 + 1 + 1 = 21 over the 4 distinct entries.
    EXPECT_EQ(HPAToDouble(parser.EntryTotals()[0]), 10.0); // H
    EXPECT_EQ(HPAToDouble(parser.EntryTotals()[7]), 9.0);  // O
    EXPECT_EQ(HPAToDouble(parser.UnitTotal()), 21.0);
    EXPECT_EQ(parser.DistinctCount(), 4);

    // Ca3(PO4)2: the count after the bracket multiplies the group.
    ASSERT_TRUE(parser.Calculate(QStringLiteral("Ca3(PO4)2")));
    EXPECT_EQ(HPAToDouble(parser.EntryTotals()[14]), 2.0);
    EXPECT_EQ(HPAToDouble(parser.EntryTotals()[7]), 8.0);
    // ElementTotals uses index 20 for Ca, while EntryTotals puts P (15) at 14, so the two arrays
    // are not indexed alike.
    EXPECT_EQ(HPAToDouble(parser.ElementTotals()[20]), 3.0);
}

TEST(FormulaParser, WithoutDatabase)
{
    CFormulaParser parser;
    // Without SetDatabase the calculation fails with this text and leaves the fields and spans
    // empty.
    EXPECT_FALSE(parser.Calculate(QStringLiteral("H2O")));
    EXPECT_EQ(parser.ErrorText(), QStringLiteral("No Database"));
    EXPECT_TRUE(parser.ReducedField().text.isEmpty());
    EXPECT_TRUE(parser.InputSpans().empty());
    EXPECT_TRUE(parser.GetUnitText().isEmpty());
}

TEST(FormulaParser, DatabaseOptions)
{
    struct OptionCase {
        const char* name;
        ElemOptions options;
        const char* input;
        const char* error;
        const char* reduced;
        const char* elemental;
        int markStart;
    };
    // Each option set starts from its defaults and changes a single field.
    ElemOptions noBrackets, noCounts, carbonLater, noComposition, offset, dashSeparator;
    noBrackets.brackets = false;
    noCounts.counts = false;
    carbonLater.carbonFirst = false;
    noComposition.compositionBased = false;
    offset.offset = QStringLiteral("100.5");
    dashSeparator.separators = QStringLiteral("-");
    const OptionCase cases[] = {
        {"brackets off", noBrackets, "(H)", "Invalid Formula", "Invalid Formula", "Invalid Formula", 0},
        {"counts off", noCounts, "H2", "Invalid Formula", "Invalid Formula", "Invalid Formula", 1},
        {"counts off, coefficient", noCounts, "2H", "Invalid Formula", "Invalid Formula", "Invalid Formula", 0},
        {"carbon first off", carbonLater, "C2H6O", "", "H{6}C{2}O", "H{6}C{2}O{1}", -1},
        {"no composition", noComposition, "C2H6O", "", "H{6}C{2}O", "", -1},
        {"separator", dashSeparator, "H-2C", "", "HC{2}", "C{2}H{1}", -1},
        {"dot is no separator", dashSeparator, "H.C", "Invalid Formula", "Invalid Formula", "Invalid Formula", 1},
        // Longest symbol wins; of two equal symbols the first.
        {"longest match", {}, "ClC", "", "CCl", "C{1}Cl{1}", -1},
        // An entry after the first terminal group is never matched.
        {"after terminal group", {}, "X", "Invalid Formula", "Invalid Formula", "Invalid Formula", 0},
        {"terminal group symbol", {}, "Me", "Invalid Formula", "Invalid Formula", "Invalid Formula", 0},
        {"case is kept", {}, "h", "Invalid Formula", "Invalid Formula", "Invalid Formula", 0},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The options live in the database's records, so each case builds its own database.
        MemoryDatabase m(ElemRecords(SmallTable(), c.options));
        CFormulaParser parser;
        parser.SetDatabase(&m.db);
        const bool ok = parser.Calculate(QString::fromUtf8(c.input));
        EXPECT_EQ(ok, *c.error == 0);
        EXPECT_EQ(parser.ErrorText(), QString::fromUtf8(c.error));
        EXPECT_EQ(Render(parser.ReducedField()), QString::fromUtf8(c.reduced));
        EXPECT_EQ(Render(parser.ElementalField()), QString::fromUtf8(c.elemental));
        if (!ok) {
            ASSERT_FALSE(parser.InputSpans().empty());
            // On failure the error mark is the last input span. "counts off" on H2 marks the digit
            // at 1; "dot is no separator" marks the dot.
            EXPECT_EQ(parser.InputSpans().back().start, c.markStart);
        }
    }

    MemoryDatabase m(ElemRecords(SmallTable()));
    CFormulaParser parser;
    parser.SetDatabase(&m.db);
    ASSERT_TRUE(parser.Calculate(QStringLiteral("ClC")));
    EXPECT_EQ(HPAToDouble(parser.MolarMass()), 47.0); // the first "Cl" (35), not the second (99)

    MemoryDatabase withOffset(ElemRecords(SmallTable(), offset));
    parser.SetDatabase(&withOffset.db);
    // The offset is added even when nothing is parsed, so an empty formula weighs exactly 100.5.
    ASSERT_TRUE(parser.Calculate(QString()));
    EXPECT_NEAR(HPAToDouble(parser.MolarMass()), 100.5, 1e-12); // an empty formula weighs the offset
}

TEST(FormulaParser, PastedInputIsBounded)
{
    CFormulaParser parser;
    parser.SetDatabase(&PeriodicTable());
    const int depth = CFormulaParser::kMaxBracketDepth;

    // Exactly kMaxBracketDepth nested brackets around H are accepted and weigh one H.
    QString deepest = QString(depth, '(') + "H" + QString(depth, ')');
    EXPECT_TRUE(parser.Calculate(deepest));
    EXPECT_EQ(Sig6(parser.MolarMass()), QStringLiteral("1.00794"));

    QString tooDeep = QString(depth + 1, '(') + "H" + QString(depth + 1, ')');
    EXPECT_FALSE(parser.Calculate(tooDeep));
    EXPECT_EQ(parser.ErrorText(), QStringLiteral("Invalid Formula"));
    // The opening brackets are at indices 0 to depth, so the one at index depth is the first to
    // exceed the limit.
    EXPECT_EQ(parser.InputSpans().back().start, depth); // the bracket that goes too deep

    // A long paste is refused from the limit on, before any parsing.
    const QString huge(1'000'000, '(');
    EXPECT_FALSE(parser.Calculate(huge));
    EXPECT_EQ(parser.ErrorText(), QStringLiteral("Invalid Formula"));
    EXPECT_EQ(parser.InputSpans().back().start, CFormulaParser::kMaxFormulaLength);
    // The refused input is still kept whole.
    EXPECT_EQ(parser.InputCopy().size(), huge.size());

    // The longest accepted input with the most nodes parses and frees fine.
    QString wide;
    // Appends "(H)" groups while they fit the length limit, so the H total equals the group count,
    // wide.size() / 3.
    while (wide.size() + 3 <= CFormulaParser::kMaxFormulaLength)
        wide += QStringLiteral("(H)");
    EXPECT_TRUE(parser.Calculate(wide));
    EXPECT_EQ(HPAToDouble(parser.EntryTotals()[0]), double(wide.size() / 3));

    // A count of hundreds of digits stays a finite count.
    EXPECT_TRUE(parser.Calculate("H" + QString(400, '9')));
    // Four hundred nines still give a nonzero, finite unit total.
    EXPECT_FALSE(HPAIsZero(parser.UnitTotal()));
    EXPECT_FALSE(HPAIsInfinite(parser.UnitTotal()));
}

TEST(FormulaParser, TerminalGroups)
{
    ASSERT_TRUE(AminoAcids().IsLoaded());
    const auto& entries = AminoAcids().Entries();
    // Returns the first row whose symbol matches, or -1 when none does; the assert below requires
    // all four rows.
    auto row = [&](const char* symbol) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].symbol == QLatin1String(symbol))
                return static_cast<int>(i);
        }
        return -1;
    };
    const int h = row("H"), oh = row("OH"), ac = row("Ac"), nh2 = row("NH2");
    ASSERT_GE(std::min({h, oh, ac, nh2}), 0);

    CFormulaParser parser;
    parser.SetDatabase(&AminoAcids());
    parser.SetTerminalGroups(h, oh);
    ASSERT_TRUE(parser.Calculate(QStringLiteral("Gly-Ala")));
    // The start group comes first and the end group last. Between them the residues appear in row
    // order, so Ala precedes Gly whatever the input order.
    EXPECT_EQ(Render(parser.ReducedField()), QStringLiteral("H-AlaGly-OH"));
    EXPECT_NEAR(HPAToDouble(parser.MolarMass()), 146.1445, 1e-9);
    // Two residues make the unit total 2, while DistinctCount 4 counts Gly, Ala, H and OH.
    EXPECT_EQ(HPAToDouble(parser.UnitTotal()), 2.0); // terminal groups are not units
    EXPECT_EQ(parser.DistinctCount(), 4);
    EXPECT_EQ(Render(parser.ElementalField()), QStringLiteral("C{5}H{10}N{2}O{3}"));

    // Switching the groups in place equals a fresh calculation.
    parser.SetTerminalGroups(ac, nh2);
    CFormulaParser fresh;
    fresh.SetDatabase(&AminoAcids());
    fresh.SetTerminalGroups(ac, nh2);
    ASSERT_TRUE(fresh.Calculate(QStringLiteral("Gly-Ala")));
    EXPECT_EQ(Render(parser.ReducedField()), QStringLiteral("Ac-AlaGly-NH2"));
    EXPECT_EQ(parser.MolarMass(), fresh.MolarMass());
    EXPECT_EQ(parser.EntryTotals(), fresh.EntryTotals());
    EXPECT_EQ(parser.ElementTotals(), fresh.ElementTotals());
    EXPECT_EQ(parser.DistinctCount(), fresh.DistinctCount());
    EXPECT_EQ(parser.ElementalText(), fresh.ElementalText());
    EXPECT_EQ(Render(parser.ReducedField()), Render(fresh.ReducedField()));

    // One entry chosen as both groups is one row holding two copies.
    parser.SetTerminalGroups(h, h);
    // H chosen twice gives one row with a total of 2, so there are 3 distinct entries. The mass is
    // Ala 71.0779 plus Gly 57.05132 plus two H.
    EXPECT_EQ(parser.DistinctCount(), 3);
    EXPECT_EQ(HPAToDouble(parser.EntryTotals()[static_cast<size_t>(h)]), 2.0);
    EXPECT_NEAR(HPAToDouble(parser.MolarMass()), 71.0779 + 57.05132 + 2 * 1.00794, 1e-9);
    EXPECT_EQ(Render(parser.ReducedField()), QStringLiteral("H-AlaGly-H"));

    // No groups on an empty formula; a later choice is only stored.
    ASSERT_TRUE(parser.Calculate(QString()));
    // An empty formula gets no groups, so nothing is counted.
    EXPECT_EQ(parser.DistinctCount(), 0);
    EXPECT_TRUE(parser.ReducedField().text.isEmpty());
    parser.SetTerminalGroups(ac, oh);
    // The row is stored, but the mass stays zero until a formula is calculated.
    EXPECT_EQ(parser.StartGroupRow(), ac);
    EXPECT_TRUE(HPAIsZero(parser.MolarMass()));

    // A row outside the database is ignored rather than read.
    parser.SetTerminalGroups(9999, -5);
    ASSERT_TRUE(parser.Calculate(QStringLiteral("Gly")));
    // Neither row exists, so Gly is shown alone with no group text.
    EXPECT_EQ(Render(parser.ReducedField()), QStringLiteral("Gly"));
}
