/*
 * Keeps the process-wide tool-window frame and application hub pointers behind plain setters and
 * getters, builds default export file names, and registers the hub's four events.
 */
#include "shell/SheetHost.h"

#include "foundation/KestrumMessages.h"
#include "shell/NotifyHub.h"

namespace {
IToolWindowFrame* s_frame = nullptr;
CNotifyHub* s_appHub = nullptr;
} // namespace

QString MakeExportFileName(const QString& prefix, const QString& name, const QString& sheetTitle)
{
    QString base = name.isEmpty() ? sheetTitle : name;
    // Example: prefix "Laps", name "Gel 1.kest" gives "Laps - Gel 1.csv".
    if (base.endsWith(QStringLiteral(".kest")))
        base.chop(5);
    QString out = prefix + QStringLiteral(" - ") + base;
    // The whole result is scanned, so a forbidden character in the prefix also becomes '-'.
    for (QChar& ch : out)
        if (QStringLiteral("\\/:*?\"<>|").contains(ch))
            ch = QLatin1Char('-');
    return out + QStringLiteral(".csv");
}

void SetToolWindowFrame(IToolWindowFrame* frame) { s_frame = frame; }

IToolWindowFrame* GetToolWindowFrame() { return s_frame; }

void SetAppHub(CNotifyHub* hub) { s_appHub = hub; }

CNotifyHub* GetAppHub() { return s_appHub; }

void InitAppHubEvents(CNotifyHub& hub)
{
    hub.SetEvents({WM_SHEETWND_CLOSED, WM_CLOCK_CHANGED, WM_PRINT_SETUP_CHANGED, WM_SHEET_VIEW_CLOSED});
}
