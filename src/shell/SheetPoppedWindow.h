#pragma once
// The sheet's popped window as the sheet view sees it: a top-most tool
// window outside the main window that mirrors chosen tool windows of the
// sheet. It lives in a library above the shell, which registers a maker
// for it at start-up; without one a sheet has no popped window and keeps
// only the place and visibility read from its file.
#include "platform/system/Geometry.h"

#include <QString>
#include <functional>
#include <memory>

class CBaseWnd;
class ISheetHost;

class ISheetPoppedWindow {
public:
    virtual ~ISheetPoppedWindow() = default;
    // A row for the window, at the end or at `index` (a stored place);
    // false when it was not added (no room, or already there).
    virtual bool Add(CBaseWnd* wnd, bool append, int index) = 0;
    // The window's row leaves and the others close up; no row: nothing.
    virtual void Remove(CBaseWnd* wnd) = 0;
    virtual bool Contains(const CBaseWnd* wnd) const = 0;
    virtual int GetCount() const = 0;
    // Rows ordered by their stored places, numbered again and laid out.
    virtual void Sort() = 0;
    // Shown without taking the activation, or hidden.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    // The title follows the sheet's document title (without ".kest").
    virtual void UpdateTitle(const QString& documentTitle) = 0;
    // The window's rectangle in screen coordinates; moving it refits it.
    virtual CRect GetRect() const = 0;
    virtual void MoveTo(const CRect& rect) = 0;
    // Set until the window is first placed on the screen.
    virtual bool IsPlacementPending() const = 0;
    virtual void SetPlacementPending(bool pending) = 0;
    // Every row removed (mirrors detached) and the window destroyed.
    virtual void Destroy() = 0;
};

using SheetPoppedWindowMaker =
    std::function<std::unique_ptr<ISheetPoppedWindow>(ISheetHost& view, const QString& title)>;

void SetSheetPoppedWindowMaker(SheetPoppedWindowMaker maker);
const SheetPoppedWindowMaker& GetSheetPoppedWindowMaker();
