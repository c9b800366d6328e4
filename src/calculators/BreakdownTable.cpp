/*
 * Builds the breakdown rows of a parser's result and orders them by column. BuildBreakdownTable
 * takes each entry with a nonzero count, fills its values and five display cells, and sets the
 * table's totals and captions. CompareBreakdownRows sorts them using the stored numbers, so the
 * order does not depend on the shown text. BreakdownTitle turns the totals into the list caption.
 */
#include "calculators/BreakdownTable.h"

#include "core/ElementDatabase.h"
#include "core/FormulaParser.h"
#include "controls/ControlHost.h"
#include "core/HPAFormat.h"

namespace {

int Sign(const CHPANumber& a, const CHPANumber& b)
{
    // The result comes from the sign bit (0x8000 of w[0]) of HPAAdd(a, b, 1); a zero result
    // compares equal.
    const CHPANumber d = HPAAdd(a, b, 1);
    if (HPAIsZero(d))
        return 0;
    return (d.w[0] & 0x8000) ? -1 : 1;
}

int CompareUnits(const QString& a, const QString& b)
{
    // Texts are compared code unit by code unit; when one is a prefix of the other the shorter
    // comes first, so "ab" < "abc".
    const int n = static_cast<int>(std::min(a.size(), b.size()));
    for (int i = 0; i < n; ++i)
        if (a.at(i) != b.at(i))
            return a.at(i).unicode() < b.at(i).unicode() ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The digits of the whole number a text begins with (after blanks and an
// optional sign), without leading zeros; negative flags a minus sign.
QString LeadingDigits(const QString& text, bool* negative)
{
    // Example: " -007x" gives digits "7" with negative true; "000" and "-0" give empty digits.
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    *negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        *negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    QString digits;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i)
        if (!digits.isEmpty() || text.at(i) != QLatin1Char('0'))
            digits += text.at(i);
    return digits;
}

} // namespace

int CompareLeadingIntegers(const QString& a, const QString& b, bool* bothNonZero)
{
    bool na = false, nb = false;
    const QString da = LeadingDigits(a, &na), db = LeadingDigits(b, &nb);
    *bothNonZero = !da.isEmpty() && !db.isEmpty();
    if (da.isEmpty() && db.isEmpty())
        return 0;
    // Signs are compared first, with an empty digit text as 0; "-3" < "" < "5".
    const int sa = da.isEmpty() ? 0 : (na ? -1 : 1);
    const int sb = db.isEmpty() ? 0 : (nb ? -1 : 1);
    if (sa != sb)
        return sa < sb ? -1 : 1;
    // Without leading zeros, more digits mean a larger value, so "12" > "9"; equal lengths compare
    // digit by digit, and a negative sign flips the result, so "-12" < "-9".
    int magnitude = da.size() != db.size() ? (da.size() < db.size() ? -1 : 1) : CompareUnits(da, db);
    return sa < 0 ? -magnitude : magnitude;
}

CBreakdownTable BuildBreakdownTable(const CFormulaParser& parser)
{
    CBreakdownTable t;
    const CElementDatabase* db = parser.Database();
    // Without a database the table stays default: no rows and empty captions.
    if (!db)
        return t;
    const CElementDatabaseInfo& info = db->Info();
    t.byComposition = info.breakdownByComposition != 0;
    t.unitTotal = parser.UnitTotal();
    t.molarMass = parser.MolarMass();
    // Each of the start and end groups that is set (row >= 0) counts as one terminus.
    t.terminalCount = (parser.StartGroupRow() >= 0 ? 1 : 0) + (parser.EndGroupRow() >= 0 ? 1 : 0);
    t.captions = {info.numberHeading, QStringLiteral("Sym"), QStringLiteral("#"),
                  t.byComposition ? QStringLiteral("Comp") : QStringLiteral("Mass"),
                  t.byComposition ? QStringLiteral("% Comp") : QStringLiteral("% Mass")};
    const CHPANumber hundred = HPAMultiply(kHPATen, kHPATen);
    const IHPAFormatSettings& display = ControlHost().NumberFormat();
    const auto& totals = parser.EntryTotals();
    for (size_t i = 0; i < totals.size() && i < db->Entries().size(); ++i) {
        if (HPAIsZero(totals[i]))
            continue;
        const CElementEntry& e = db->Entries()[i];
        CBreakdownRow r;
        r.entry = static_cast<int>(i);
        r.number = e.number;
        r.symbol = e.symbol;
        r.count = totals[i];
        r.entryMass = e.mass;
        r.terminal = e.IsTerminalGroup();
        // Mass share = count x (100 x entry mass / molar mass); count share = 100 x count / unit
        // total.
        r.massPercent = HPAMultiply(r.count, HPADivide(HPAMultiply(hundred, e.mass), t.molarMass));
        r.countPercent = HPAMultiply(hundred, HPADivide(r.count, t.unitTotal));
        r.cells[0] = e.number;
        // Terminal groups show their symbol in parentheses.
        r.cells[1] = r.terminal ? QLatin1Char('(') + e.symbol + QLatin1Char(')') : e.symbol;
        r.cells[2] = FormatHPANumber(r.count, 0, display);
        if (t.byComposition) {
            // In composition mode terminal rows show "-" in the composition and share cells, and
            // other rows show "count/total" with the share to 5 decimals.
            r.cells[3] = r.terminal ? QStringLiteral("-")
                                    : FormatHPANumber(r.count, 0, display) + QLatin1Char('/') +
                                          FormatHPANumber(t.unitTotal, 0, display);
            r.cells[4] = r.terminal ? QStringLiteral("-") : FormatHPANumber(r.countPercent, 5, display);
        } else {
            r.cells[3] = BreakdownMassText(r, info.MassDecimals());
            r.cells[4] = FormatHPANumber(r.massPercent, 5, display);
        }
        t.rows.push_back(std::move(r));
    }
    return t;
}

QString BreakdownMassText(const CBreakdownRow& row, int decimals)
{
    // The mass is computed again from count and entry mass, so the cell can be redrawn with other
    // decimals without rebuilding the table.
    return FormatHPANumber(HPAMultiply(row.count, row.entryMass), decimals, ControlHost().NumberFormat());
}

QString BreakdownTitle(const CBreakdownTable& table, const QString& caption)
{
    QString summary = FormatHPANumber(table.unitTotal, 0, ControlHost().NumberFormat()) + QStringLiteral(" element");
    // Only a total of exactly one is singular: "1 element", otherwise "12 elements".
    if (!HPAEqual(table.unitTotal, kHPAOne))
        summary += QLatin1Char('s');
    // The termini part appears only when the table has rows: "1 terminus", "2 termini".
    if (table.terminalCount != 0 && !table.rows.empty())
        summary += QStringLiteral(", %1 termin%2").arg(table.terminalCount).arg(table.terminalCount == 1 ? "us" : "i");
    return caption + QStringLiteral(" (") + summary + QLatin1Char(')');
}

int CompareBreakdownRows(const CBreakdownTable& table, const CBreakdownRow& a, const CBreakdownRow& b, int column)
{
    // In the composition columns terminal rows come before the others, and two terminal rows
    // compare equal.
    auto terminalsFirst = [&](int otherwise) {
        if (a.terminal || b.terminal)
            return a.terminal == b.terminal ? 0 : (a.terminal ? -1 : 1);
        return otherwise;
    };
    switch (column) {
    case 0: {
        bool bothNonZero = false;
        const int byValue = CompareLeadingIntegers(a.number, b.number, &bothNonZero);
        // Numbers compare by value only when both begin with a nonzero number and differ ("9" <
        // "10"); otherwise, as for "0" against "5", the texts compare by code units.
        return bothNonZero && byValue != 0 ? byValue : CompareUnits(a.number, b.number);
    }
    case 1: return CompareUnits(a.symbol, b.symbol);
    case 2: return Sign(a.count, b.count);
    case 3:
        if (!table.byComposition)
            return Sign(HPAMultiply(a.count, a.entryMass), HPAMultiply(b.count, b.entryMass));
        return terminalsFirst(Sign(a.count, b.count));
    case 4:
        if (!table.byComposition)
            return Sign(a.massPercent, b.massPercent);
        return terminalsFirst(Sign(a.countPercent, b.countPercent));
    default: return 0;
    }
}
