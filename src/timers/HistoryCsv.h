#pragma once
// The CSV text of a history list, as saved to a file or copied to the
// clipboard. Every line ends in CR LF; a field is quoted with its double
// quotes doubled; a date is written ="..." so that a spreadsheet keeps it
// as text.
#include <QString>
#include <vector>

QString CsvQuote(const QString& value);
// The seven leading lines: name, web address, time of saving, sheet title,
// number of entries, an empty line and the column header.
QString HistoryCsvHead(const QString& savedOn, const QString& sheetTitle, int rows,
                       const std::vector<QString>& captions);
// One row: the window's title, then the cells (column 1 is the date).
QString HistoryCsvRow(const QString& title, const std::vector<QString>& cells);
