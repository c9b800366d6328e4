#pragma once
// What a tool window asks of the sheet view that hosts it and of the main
// frame. The view and the frame come later and implement these interfaces;
// a tool window finds its view as its parent window and the frame through
// the process-wide pointer below, and does without either when it is absent
// (a window shown on its own, in tests or the gallery).
#include "controls/ListedWnd.h"
#include "core/ModifiedReason.h"

#include <QString>

class CBaseWnd;
class CKestrumPane;
class CNotifyHub;

// The default file name of an export: "<prefix> - <name>.csv", the name
// being `sheetTitle` when empty, without a final ".kest"; the characters that
// cannot stand in a file name (\ / : * ? " < > |) become '-'. No folder.
QString MakeExportFileName(const QString& prefix, const QString& name, const QString& sheetTitle);

// Layout modes of a sheet.
enum SheetLayoutMode : int { LAYOUT_NORMAL = 1, LAYOUT_LARGE = 2 };

// How ISheetHost::ScrollToWindow treats the window once it is in view.
enum ScrollToFlags : unsigned {
    SCROLL_ONLY = 0,
    SCROLL_ACTIVATE = 1,  // the window is activated
    SCROLL_HIGHLIGHT = 2, // the green highlight starts
};

// The sheet view, as its tool windows see it. The view is the windows'
// parent (a CWnd that also implements this interface).
class ISheetHost : public IListedSheet {
public:
    // Records a change of the sheet (ignored while a file is read or written).
    virtual void MarkModified(int reason) = 0;
    virtual void ScrollToWindow(CBaseWnd* wnd, unsigned flags) = 0;
    // The view's current window; the previous one drops its current state.
    virtual void SetCurrentWindow(CBaseWnd* wnd) = 0;
    virtual CBaseWnd* GetCurrentWindow() const = 0;
    // The window that the view scrolls to and activates when an arrangement
    // animation ends; null for none.
    virtual CBaseWnd* GetPendingScrollTarget() const = 0;
    virtual void SetPendingScrollTarget(CBaseWnd* wnd) = 0;
    virtual void BringSheetToFront() = 0;
    // True while the sheet is the one the main window shows; a window of a
    // sheet behind it never takes the panes, the status bar or the focus.
    virtual bool IsFrontSheet() const { return true; }
    // Closes the window: it leaves the collection and is destroyed (and
    // deleted). Never called from inside a handler of the window itself.
    virtual void CloseWindow(CBaseWnd* wnd) = 0;
    // The window's own close button: the sheet may ask the user first.
    virtual void CloseWindowAsked(CBaseWnd* wnd) { CloseWindow(wnd); }
    virtual int GetLayoutMode() const = 0;
    // While a sheet file is read.
    virtual bool IsLoading() const = 0;
    // While windows are being replicated.
    virtual bool IsReplicating() const { return false; }
    // The number appended to the next replica's title (" #%d"); advances.
    virtual int TakeReplicaNumber() { return 2; }
    // The scroll range after a window's height changed.
    virtual void RecalcScrollRangeFor(CBaseWnd* wnd) { (void)wnd; }
    // The drop marker at the press on a window.
    virtual void UpdateDropMarker(CBaseWnd* wnd) { (void)wnd; }
    // The sheet's popped window: add (at the end, or at `index`), remove,
    // show without activating.
    virtual void AddToPoppedWindow(CBaseWnd* wnd, bool append, int index) { (void)wnd, (void)append, (void)index; }
    virtual void RemoveFromPoppedWindow(CBaseWnd* wnd) { (void)wnd; }
    virtual void ShowPoppedWindow() {}
    virtual void SortPoppedWindow() {}
    // The default file name of a window's export ("Laps - Gel 1.csv"); the
    // sheet view names it after its own title when `name` is empty.
    virtual QString GetExportFileName(const QString& prefix, const QString& name) const
    {
        return MakeExportFileName(prefix, name, QString());
    }
};

// A tool window's mirror in the popped window.
class IPopupMirror {
public:
    virtual ~IPopupMirror() = default;
    virtual void SetMirrorTexts(const QString (&texts)[6], double progress) = 0;
    virtual void RepaintMirror() = 0;
    // Position in the popped window.
    virtual int GetMirrorIndex() const = 0;
};

// The main frame, as tool windows see it.
class IToolWindowFrame {
public:
    virtual ~IToolWindowFrame() = default;
    // The frame's current tool window (null to forget it). A different window
    // that was current drops its current state first; the active-window pane,
    // the lists pane's selection and the taskbar progress follow.
    virtual void SetCurrentWindow(CBaseWnd* wnd) = 0;
    virtual CBaseWnd* GetCurrentWindow() const = 0;
    virtual void SetActiveWindowPane(const QString& text) = 0;
    virtual void HideTrackingToolTip() {}
    virtual CKestrumPane* GetSettingsPane() = 0;
    // True when the window is the settings pane or the lists pane, or lies inside one.
    virtual bool IsInPanes(const CWnd* /*wnd*/) const { return false; }
    // True when the main window is the foreground window.
    virtual bool IsForeground() const { return true; }
};

void SetToolWindowFrame(IToolWindowFrame* frame);
IToolWindowFrame* GetToolWindowFrame();

// Events of the application hub.
enum : unsigned {
    APP_EVENT_WINDOW_CLOSED = 0, // WM_SHEETWND_CLOSED, lParam the window
    APP_EVENT_CLOCK_CHANGED = 1, // WM_CLOCK_CHANGED, lParam the milliseconds set
    APP_EVENT_PRINT_SETUP_CHANGED = 2,
    APP_EVENT_SHEET_VIEW_CLOSED = 3,
};
// The application hub, set up by the application object; null before.
void SetAppHub(CNotifyHub* hub);
CNotifyHub* GetAppHub();
// Sets up the four events of the application hub.
void InitAppHubEvents(CNotifyHub& hub);
