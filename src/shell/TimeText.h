#pragma once
// The texts of every time, date and duration the program shows, prints or
// exports (core/TimeFormat.h, following the "DateFormat" and "24HourFormat"
// settings), and the texts and box of a failed save.
#include "core/TimeFormat.h"

#include <QString>
#include <exception>

class CWnd;

// The text of the "Save Error" box: the text itself, or with an error
// message the text's one "%s" replaced by it (at most 1024 characters; the
// text is never used as a format).
QString SaveErrorText(const QString& text, const QString* errorMessage);

// The text of a failed save of a file: what failed, then the file's path
// and the system's reason ("No space left on device") on lines of their own.
QString SaveFailureText(const QString& headline, const QString& path, const QString& reason);

// The "Save Error" box of every export: error icon, OK. With an exception,
// the text's "%s" takes its message. Owned by `owner`, else by the window
// registered with SetSaveErrorMainWindow; with neither nothing is shown.
void ReportSaveError(CWnd* owner, const QString& text, const std::exception* error);
// The main window that owns save-error boxes without an owner of their own.
void SetSaveErrorMainWindow(CWnd* mainWindow);
