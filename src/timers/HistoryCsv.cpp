/*
 * Builds the CSV text of a history list. HistoryCsvHead writes the leading lines and the column
 * header, and HistoryCsvRow writes one line per row. Both quote every field through CsvQuote.
 */
#include "timers/HistoryCsv.h"

#include "core/ProductLinks.h"

namespace {
const QString kEol = QStringLiteral("\r\n");
constexpr int kDateColumn = 1;
} // namespace

QString CsvQuote(const QString& value)
{
    QString out = value;
    // Each double quote is doubled before the field is wrapped, so a"b becomes "a""b".
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString HistoryCsvHead(const QString& savedOn, const QString& sheetTitle, int rows,
                       const std::vector<QString>& captions)
{
    QString text;
    text += CsvQuote(QStringLiteral("Kestrum History")) + kEol;
    // The address is kept with its scheme; the program's own carries "https://".
    text += CsvQuote(QString::fromLatin1(KESTRUM_HOME_URL)) + kEol;
    // The time of saving gets the same = prefix as the row dates, giving ,="..." so that it is
    // kept as text.
    text += CsvQuote(QStringLiteral("Saved On:")) + QStringLiteral(",=") + CsvQuote(savedOn) + kEol;
    text += CsvQuote(QStringLiteral("Kestrum Sheet:")) + QLatin1Char(',') + CsvQuote(sheetTitle) + kEol;
    text += QStringLiteral("\"Total Entries:\",%1").arg(rows) + kEol;
    text += kEol;
    text += CsvQuote(QStringLiteral("Window"));
    for (const QString& caption : captions)
        text += QLatin1Char(',') + CsvQuote(caption);
    text += kEol;
    return text;
}

QString HistoryCsvRow(const QString& title, const std::vector<QString>& cells)
{
    QString text = CsvQuote(title);
    for (size_t i = 0; i < cells.size(); ++i) {
        text += QLatin1Char(',');
        // Only the cell at index 1 is prefixed. For example, cells {"End", "d"} give ,"End",="d".
        if (static_cast<int>(i) == kDateColumn)
            text += QLatin1Char('=');
        text += CsvQuote(cells[i]);
    }
    return text + kEol;
}
