/*
 * Writes the molar-mass breakdown as comma-separated lines. AppendPass writes one block for a
 * parser: program lines or a section heading, the table's title and notes, the formula, and a row
 * for each entry with a nonzero count. BuildBreakdownExportText runs the primary parser first,
 * then, for composition-based databases, the periodic-table parser as a second block, and joins
 * all lines with CRLF. SaveBreakdownExport writes the result as UTF-8 through CSaveFile.
 */
#include "calculators/BreakdownExport.h"

#include "core/ElementDatabase.h"
#include "core/FormulaParser.h"
#include "core/HPAFormat.h"
#include "platform/base/SaveFile.h"

#include <QStringList>

namespace {

constexpr const char* kProgramLine = "Kestrum Molar Mass Calculator";
constexpr const char* kWebAddress = "http://www.halvoren.com/kestrum";

// Each cell is quoted and inner quotes are doubled: a"b becomes "a""b".
QString Cell(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Line(std::initializer_list<QString> cells) { return QStringList(cells).join(QLatin1Char(',')); }

// Count uses 0 decimals, so counts are shown as whole numbers; BySettings passes -1, leaving the
// decimals to the display settings.
QString Count(const CHPANumber& v, const IHPAFormatSettings& display) { return FormatHPANumber(v, 0, display); }
QString BySettings(const CHPANumber& v, const IHPAFormatSettings& display) { return FormatHPANumber(v, -1, display); }

QString MassText(const CHPANumber& v, const CElementDatabaseInfo& info, const IHPAFormatSettings& display)
{
    // A database with fixed decimals sets the places for masses; otherwise the display settings
    // decide.
    return info.fixedDecimals ? FormatHPANumber(v, info.decimals, display) : BySettings(v, display);
}

CHPANumber Hundred() { return HPAMultiply(kHPATen, kHPATen); }

QString GroupSymbol(const CElementDatabase& db, int row)
{
    // Out-of-range rows, including -1 for no group, give an empty text, so the formula gets no
    // group prefix or suffix.
    return row >= 0 && row < db.EntryCount() ? db.Entries()[static_cast<size_t>(row)].symbol : QString();
}

QString GroupName(const CElementDatabase& db, int row)
{
    return row >= 0 && row < db.EntryCount() ? db.Entries()[static_cast<size_t>(row)].name : QString();
}

// One block; false when the parser has no database, or one that could not
// be read (its masses and the molar mass weighed in it are unknown).
bool AppendPass(QStringList& lines, const CBreakdownExportSource& src, const IHPAFormatSettings& display,
                const CFormulaParser& parser, bool first)
{
    const CElementDatabase* db = parser.Database();
    if (!db || !db->IsLoaded())
        return false;
    const CElementDatabaseInfo& info = db->Info();
    // Only the first block carries the program heading and the save time; the later block opens
    // with a blank line and a "Chemical Elements" heading.
    if (first) {
        lines << Cell(QString::fromLatin1(kProgramLine)) << Cell(QString::fromLatin1(kWebAddress))
              << Line({Cell(QStringLiteral("Saved On:")), QLatin1Char('=') + Cell(src.savedOn)});
    } else {
        lines << QString() << Cell(QStringLiteral("Chemical Elements"));
    }
    lines << Line({Cell(QStringLiteral("Table:")), Cell(info.title)});
    lines << Line({Cell(QStringLiteral("Table Notes:")), Cell(info.source)});
    // The first block shows the formula as typed; the second shows the primary parser's elemental
    // text.
    QString formula = first ? parser.InputCopy() : src.primary->ElementalText();
    const QString start = GroupSymbol(*db, parser.StartGroupRow());
    const QString end = GroupSymbol(*db, parser.EndGroupRow());
    if (!start.isEmpty())
        formula = start + QLatin1Char('-') + formula;
    if (!end.isEmpty())
        formula += QLatin1Char('-') + end;
    lines << Line({Cell(QStringLiteral("Formula:")), Cell(formula)});
    if (first)
        lines << Line({Cell(QStringLiteral("Reduced:")), Cell(src.reducedText)});
    lines << Line({Cell(QStringLiteral("Elements:")), Count(parser.UnitTotal(), display)});
    if (info.hasStartGroups)
        lines << Line({Cell(info.startGroupLabel), Cell(GroupName(*db, parser.StartGroupRow()))});
    if (info.hasEndGroups)
        lines << Line({Cell(info.endGroupLabel), Cell(GroupName(*db, parser.EndGroupRow()))});
    const QString unit = info.unit;
    // Molar mass and the amount per unit appear only in the first block.
    if (first) {
        lines << Line({Cell(QStringLiteral("Molar Mass:")), BySettings(src.molarMass, display),
                       Cell(unit + QStringLiteral("/mol"))});
        lines << Line({Cell(QStringLiteral("1 ") + unit + QLatin1Char(':')), BySettings(src.amount, display),
                       Cell(src.molPrefixText)});
    }
    const bool byComposition = info.breakdownByComposition != 0;
    lines << QString();
    lines << Line({Cell(info.numberHeading), Cell(QStringLiteral("Sym")), Cell(QStringLiteral("#")),
                   Cell(byComposition ? QStringLiteral("Comp") : QStringLiteral("Mass")),
                   Cell(byComposition ? QStringLiteral("% Comp") : QStringLiteral("% Mass"))});
    const auto& totals = parser.EntryTotals();
    // The loop stops at the shorter of the counts and the database entries; zero counts are left
    // out.
    for (size_t i = 0; i < totals.size() && i < db->Entries().size(); ++i) {
        const CHPANumber& count = totals[i];
        if (HPAIsZero(count))
            continue;
        const CElementEntry& e = db->Entries()[i];
        QString comp, share;
        if (byComposition) {
            // Terminal groups have no composition, so both of their cells are "-".
            if (e.IsTerminalGroup()) {
                comp = share = QStringLiteral("-");
            } else {
                // The composition cell is written as = plus a quoted "count/total", e.g. 3 of 12
                // gives ="3/12"; its share is 100 x 3 / 12 = 25.
                comp = QLatin1Char('=') +
                       Cell(Count(count, display) + QLatin1Char('/') + Count(parser.UnitTotal(), display));
                share = BySettings(HPAMultiply(Hundred(), HPADivide(count, parser.UnitTotal())), display);
            }
        } else {
            const CHPANumber mass = HPAMultiply(count, e.mass);
            comp = MassText(mass, info, display);
            // The mass share divides by the source's molar mass in either block.
            share = BySettings(HPADivide(HPAMultiply(Hundred(), mass), src.molarMass), display);
        }
        lines << Line({Cell(e.number), Cell(e.symbol), Count(count, display), comp, share});
    }
    return true;
}

} // namespace

QString BuildBreakdownExportText(const CBreakdownExportSource& source, const IHPAFormatSettings& display)
{
    // Without a primary parser, or when its block cannot be written, the text is empty and counts
    // as nothing to export.
    if (!source.primary)
        return QString();
    QStringList lines;
    if (!AppendPass(lines, source, display, *source.primary, true))
        return QString();
    const CElementDatabase* db = source.primary->Database();
    // Composition-based databases also need the periodic-table block; if that parser is missing or
    // fails, the whole text is empty.
    if (db->Info().compositionBased) {
        if (!source.periodicTable || !AppendPass(lines, source, display, *source.periodicTable, false))
            return QString();
    }
    return lines.join(QStringLiteral("\r\n"));
}

ExportResult SaveBreakdownExport(const QString& path, const QString& text, QString* reason)
{
    // An empty text returns before any file is opened.
    if (text.isEmpty())
        return ExportResult::NothingToExport;
    CSaveFile file;
    const QByteArray bytes = text.toUtf8();
    // Open, Write and Commit run in order; the first failure skips the rest, and the reason is
    // copied only when a pointer was given.
    if (!file.Open(path) || !file.Write(bytes.constData(), size_t(bytes.size())) || !file.Commit()) {
        if (reason)
            *reason = file.ErrorString();
        return ExportResult::Failed;
    }
    return ExportResult::Done;
}
