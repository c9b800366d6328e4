#pragma once
// Where a data file that could not be loaded is reported. The readers of the
// data files (element databases, converter categories, gateway lists) report
// here; the application installs the load-error dialog at start-up, tests
// and fuzz harnesses install their own. Without a handler the error goes to
// the debug log.
#include <QString>

#include <functional>

// A data file that could not be loaded, as the load-error dialog shows it.
struct CDataLoadError {
    QString path; // the failed file
    QString kind; // "Elements", "Converter", "Gateway"
    bool newerVersion = false;
    bool corrupt = false; // damaged or not a file of the kind
};

using DataLoadErrorHandler = std::function<void(const CDataLoadError&)>;
// Returns the previous handler; an empty handler restores the default.
DataLoadErrorHandler SetDataLoadErrorHandler(DataLoadErrorHandler handler);
void ReportDataLoadError(const CDataLoadError& error);
