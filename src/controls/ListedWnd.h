#pragma once
// What the lists pane knows of the windows it lists and of the sheets that
// own them. The tool windows and the sheet view live above this library;
// they implement these interfaces, so the window lists can keep a window's
// row and its row index without knowing the window's class.
#include "platform/system/Geometry.h"

#include <QString>

class CWnd;
class IListedSheet;

// Which window list (tab of the lists pane) a window belongs to.
enum WindowListGroup : int {
    WLG_NONE = -1,
    WLG_ALARM = 0,
    WLG_COUNT_UP = 1,
    WLG_COUNT_DOWN = 2,
    WLG_CALCULATORS = 3,
    WLG_COUNT = 4,
};

class IListedWnd {
public:
    virtual ~IListedWnd() = default;
    // The window itself (rows send it WM_SHEETWND_REFRESH, menus post to it).
    virtual CWnd* ListedWindow() = 0;
    // The sheet whose lists hold the window's row; null outside a sheet.
    virtual IListedSheet* ListedSheet() = 0;
    virtual int GetListGroup() const = 0;
    virtual QString GetListTitle() const = 0;
    virtual COLORREF GetListColour() const = 0;
    // The cells of the window's row, as the window filled them.
    virtual int GetListCellCount() const = 0;
    // True while the window is its sheet's current window.
    virtual bool IsListedCurrent() const = 0;
    virtual int GetRowIndex() const = 0;
    virtual void SetRowIndex(int row) = 0;
};

class IListedSheet {
public:
    virtual ~IListedSheet() = default;
    // Index of the sheet's entry in every window-list container, -1 none.
    virtual int GetListIndex() const = 0;
    virtual void SetListIndex(int index) = 0;
    // The sheet's current window, null when none.
    virtual IListedWnd* GetCurrentListedWnd() = 0;
};
