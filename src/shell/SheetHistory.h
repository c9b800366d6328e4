#pragma once
// Where a sheet and its history list meet. The history pane lives in a
// library above the shell; at start-up it registers itself here as the
// sheet history store, and the sheet view reaches it only through this
// interface. The view in turn answers the history's questions about its
// tool windows through ISheetWindows.
#include "core/RecordResult.h"
#include "platform/system/Geometry.h"

#include <QString>
#include <cstdint>

class CFileObject;
class CWnd;

// Record tag of the history block in a sheet file.
inline constexpr int32_t SHEET_HISTORY_TAG = 11001;
// Version of the history block.
inline constexpr int32_t SHEET_HISTORY_VERSION = 2;

// What the history reads of one tool window.
struct SheetWindowFacts {
    uint32_t idLow = 0;
    uint32_t idHigh = 0;
    bool hasTitle = false; // false while the window is not made (it has no title to show)
    QString title;
    COLORREF iconColour = 0;
    int showMilliseconds = -1; // -1 for a window that is not a timer
};

// A tool window whose times show tenths or not (the timers) says so here;
// history rows of the window follow it.
class IHistoryTimeSource {
public:
    virtual ~IHistoryTimeSource() = default;
    virtual int HistoryShowsMilliseconds() const = 0;
};

// Implemented by the sheet view.
class ISheetWindows {
public:
    virtual ~ISheetWindows() = default;
    // The first window of the sheet with this id, or null.
    virtual CWnd* FindWindowById(uint32_t low, uint32_t high) const = 0;
    // false when the window is not one of the sheet's tool windows.
    virtual bool GetWindowFacts(const CWnd* window, SheetWindowFacts& out) const = 0;
    // An id read from a file: the process-wide id counter moves past it.
    virtual void AssignWindowId(uint32_t low, uint32_t high) = 0;
    // Brings the window forward: scrolled to, activated and highlighted.
    virtual void GoToWindow(CWnd* window) = 0;
    // The default name of a CSV export ("<prefix> - <name>.csv").
    virtual QString GetExportFileName(const QString& prefix, const QString& name) const = 0;
    // The sheet document's title.
    virtual QString GetSheetTitle() const = 0;
    // The platform window of the sheet (the owner of boxes and menus).
    virtual CWnd* GetSheetWnd() = 0;
    // The user changed the sheet's history (a note written, added or moved,
    // rows removed): the sheet has changes to save.
    virtual void MarkHistoryChanged() = 0;
};

// Implemented by the history pane.
class ISheetHistoryStore {
public:
    virtual ~ISheetHistoryStore() = default;
    // A history list for a new sheet; its index in the lists pane, -1 on failure.
    virtual int AddSheet(ISheetWindows* sheet) = 0;
    virtual void RemoveSheet(ISheetWindows* sheet) = 0;
    // The pane shows this sheet's list (null: no sheet).
    virtual void ShowSheet(ISheetWindows* sheet) = 0;
    // Saving: writes the whole block, tag 11001 first. Loading: reads the
    // block after its tag and replaces the sheet's rows.
    virtual RecordResult SerializeHistory(ISheetWindows* sheet, CFileObject& file, bool saving) = 0;
    // Empties the sheet's history list.
    virtual void ClearSheetHistory(ISheetWindows* sheet) = 0;
};

// The registered store (not owned), null when none.
void SetSheetHistoryStore(ISheetHistoryStore* store);
ISheetHistoryStore* GetSheetHistoryStore();

// The block of a sheet with no history: 11001, 2, 0, the reserved block, 1.
// Used when no store is registered; reading accepts only an empty block.
RecordResult SerializeEmptyHistory(CFileObject& file, bool saving);
