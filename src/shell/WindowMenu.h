#pragma once
// The context menu of a tool window (menu 552), shown from the window, its
// row in the window lists, its popped-window mirror and the notification
// bubble. The target window is held by a guarded pointer: a window that goes
// away leaves no dangling target.
#include "platform/system/Geometry.h"

#include <QPointer>

class CBaseWnd;
class CMenu;
class CWnd;

// Command ids of the window menu.
enum WindowMenuCommand : unsigned {
    IDM_PLAY = 487,
    IDM_PAUSE = 488,
    IDM_RESET = 489,
    IDM_PREVIOUS_CYCLE = 490,
    IDM_NEXT_CYCLE = 491,
    IDM_END_ALERT = 492,
    IDM_EXPAND = 493,
    IDM_GO_TO = 494,
    IDM_DISMISS = 495,
    IDM_DISMISS_ALL = 496,
    IDM_REMOVE_FROM_POPUP = 33097,
    IDM_CLOSE = 33164,
    IDM_SHOW_MS = 33165,
    IDM_SHOW_IN_POPUP = 33168,
};

// What the menu reads of a timer window (the timer windows implement it).
class ITimerMenuState {
public:
    virtual ~ITimerMenuState() = default;
    // True when the timer's own button for the command is disabled
    // (Play, Pause, Reset, Previous and Next Cycle).
    virtual bool IsCommandButtonDisabled(unsigned command) const = 0;
    virtual bool IsAlerted() const = 0;
    virtual bool ShowsMilliseconds() const = 0;
};

// Owners whose menus differ: the popped window's mirror and the bubble.
class IPopupMirrorMenuOwner {
public:
    virtual ~IPopupMirrorMenuOwner() = default;
};
class INotifyBubbleMenuOwner {
public:
    virtual ~INotifyBubbleMenuOwner() = default;
};

class CWindowMenu {
public:
    CWindowMenu();
    ~CWindowMenu();
    CWindowMenu(const CWindowMenu&) = delete;
    CWindowMenu& operator=(const CWindowMenu&) = delete;

    void SetTarget(CBaseWnd* target);
    CBaseWnd* GetTarget() const;

    // Shows the target's menu for the owner, which receives the chosen
    // command (posted WM_COMMAND). With a screen point it opens there; with
    // a client rectangle of the owner, below its left-bottom corner; with
    // neither at (0, 0). False when the owner ended while the menu was up:
    // the caller (and this object, when the owner holds it) is then gone too.
    [[nodiscard]] bool Show(CWnd* owner, const CPoint* screenPoint, const CRect* clientRect);
    // Enables and checks the items from the target timer's state.
    void UpdateItems();

    // Builds the menu Show would show (not shown); for tests and printing.
    static CMenu BuildMenu(CBaseWnd* target, CWnd* owner);
    static void UpdateItemsOf(CMenu& menu, CBaseWnd* target);
    // The popup position of menu 552 for a target (5 for none).
    static int PopupPositionFor(const CBaseWnd* target);

    CMenu* GetSubMenu() const { return m_pSubMenu; }

private:
    CMenu* m_pSubMenu = nullptr; // the menu being shown, null otherwise
    QPointer<CWnd> m_pTarget;
};
