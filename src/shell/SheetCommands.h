#pragma once
// The commands of one sheet: adding tool windows (one at a time, many of the
// left or right mouse kind, 10 or 100 at random), the current timer and all
// timers, closing and expanding the current window, layout mode, colours,
// the popped window, sorting and shuffling, replicating, clearing history.
// Each command has its update rule. The sheet view owns one CSheetCommands
// and routes its commands to it first.
//
// User-interface thread only.
#include "platform/framework/CmdRouting.h"
#include "platform/system/Geometry.h"
#include "shell/MainFrame.h"
#include "shell/TimerControl.h"
#include "shell/WindowTypes.h"

#include <QString>

#include <functional>
#include <vector>

class CAppSettings;
class CBaseWnd;
class CMsTime;
class ISheetCanvas;

// What the commands need of the sheet view beyond its canvas.
class ISheetCommandView {
public:
    virtual ~ISheetCommandView() = default;
    virtual ISheetCanvas& Canvas() = 0;
    virtual SheetStateCounts GetStateCounts() const = 0;
    // The tool windows in arrangement order.
    virtual std::vector<CBaseWnd*> WindowsInOrder() const = 0;
    virtual bool IsAnimating() const = 0;
    virtual void ChangeLayoutMode(int mode) = 0;
    virtual void SortWindows(bool ascending) = 0;
    virtual void ShuffleWindows(bool followCurrent) = 0;
    virtual void Rearrange() = 0;
    virtual void ChangeBackgroundColor(COLORREF colour) = 0;
    // Painting of the view and of its window lists off (a batch) and on.
    virtual void SuspendPainting(bool suspend) = 0;
    virtual void ReplicateCurrent() = 0;
    virtual void ClearHistoryAndLaps() = 0;
    virtual bool IsInPoppedWindow(CBaseWnd* wnd) const = 0;
    virtual void TogglePoppedMembership(CBaseWnd* wnd) = 0;
    virtual bool IsPoppedWindowVisible() const = 0;
    virtual void TogglePoppedWindow() = 0;
    // The window the progress message and questions belong to.
    virtual CWnd* OwnerWindow() = 0;
    // The settings the add buttons and the default colours come from.
    virtual CAppSettings& Settings() = 0;
};

// Sources of many windows added at once.
enum class AddSource { Random, Left, Right };

// "Are you sure you want to close the following <kind>?..." for a window.
QString CloseWindowQuestion(int type, int kind, const QString& title);
// The kind name of a window type and kind ("count down timer", ...).
QString WindowKindName(int type, int kind);
// The texts of the add failures: 2 the limit question, 3 unknown type, >3 unknown error.
QString AddErrorText(WndResult code);
// The 11 pairs the random add picks from.
const std::vector<std::pair<int, int>>& RandomAddPairs();

// Where the ribbon's edit texts and colours come from; an empty function
// reads the main frame's ribbon.
struct SheetRibbonReader {
    std::function<QString(unsigned id)> text;
    std::function<COLORREF(unsigned id)> colour;
};

class CSheetCommands : public CCmdTarget {
public:
    explicit CSheetCommands(ISheetCommandView& view, SheetRibbonReader ribbon = {});

    // Adds one window and makes it current (the ribbon's add buttons).
    void AddOne(int type, int kind);
    // Adds the count typed in the Add Left or Add Right edit.
    void AddFromEdit(bool left);
    // Adds `count` windows of the source (no ribbon element).
    void AddMany(int count, AddSource source);
    // Shows the failure of an add (2: the limit question, whose Yes opens a new sheet).
    void ShowAddError(WndResult code);
    void CloseCurrentWindow();
    // Asks (unless Shift is held) and closes the window.
    void CloseWindowAsked(CBaseWnd* wnd);

private:
    // Adds `count` of (type, kind) as one batch; returns the first window.
    void AddBatch(int count, const std::function<std::pair<int, int>()>& pair, bool progress);
    void MapCommands();
    void MapUpdates();
    CBaseWnd* Current() const;
    ITimerControl* CurrentTimer() const;
    bool HasTimers() const;
    template <class F>
    void ForEachTimer(F f) const;

    QString RibbonText(unsigned id) const;
    COLORREF RibbonColour(unsigned id, COLORREF fallback) const;

    ISheetCommandView& m_view;
    SheetRibbonReader m_ribbon;
};
