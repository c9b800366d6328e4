/*
 * Builds and shows a tool window's context menu. PopupPositionFor picks one of six popups from the
 * target's type and kind, and LoadPopup fills that popup. BuildMenu then trims items and adds
 * shortcut hints according to what kind of window the owner is. UpdateItemsOf enables and checks
 * items from the target's timer state. Show places the menu, tracks it, and guards against the
 * owner being destroyed while the menu is open.
 */
#include "shell/WindowMenu.h"

#include "platform/system/LoopOwner.h"
#include "platform/system/UiServices.h"
#include "controls/WndListCtrl.h"
#include "shell/BaseWnd.h"

#include <QCursor>

namespace {
struct Shortcut {
    unsigned command;
    const char* text;
};
// Shortcut entries 0 to 10.
constexpr Shortcut kShortcuts[] = {
    {IDM_RESET, "Backspace"},
    {IDM_PAUSE, "P"},
    {IDM_PLAY, "P"},
    {IDM_END_ALERT, "Left-Click"},
    {IDM_SHOW_MS, "Ctrl+M"},
    {IDM_PREVIOUS_CYCLE, "Left"},
    {IDM_NEXT_CYCLE, "Right"},
    {IDM_REMOVE_FROM_POPUP, "Ctrl+I"},
    {IDM_SHOW_IN_POPUP, "Ctrl+I"},
    {IDM_GO_TO, "Double-Click"},
    {IDM_CLOSE, "Ctrl+W"},
};

// The six popups of menu 552.
CMenu LoadPopup(int position)
{
    // Positions 0 to 2 are count-up, count-down and alarm timers, 3 is no-timer counters, 4 is
    // calculators and 5 is no target, which gets only a separator that BuildMenu deletes.
    CMenu m;
    auto item = [&m](unsigned id, const char* text) { m.AppendMenu(MF_STRING, id, QString::fromLatin1(text)); };
    auto sep = [&m] { m.AppendMenu(MF_SEPARATOR); };
    auto tail = [&](const char* closeText) {
        item(IDM_REMOVE_FROM_POPUP, "Remove From Popup");
        item(IDM_SHOW_IN_POPUP, "Show In Popup");
        item(IDM_GO_TO, "Go To Timer");
        item(IDM_CLOSE, closeText);
    };
    switch (position) {
    case 0:
        item(IDM_PLAY, "Play"), item(IDM_PAUSE, "Pause"), item(IDM_RESET, "Reset"), sep();
        item(IDM_SHOW_MS, "Show MS"), sep(), tail("Close Timer");
        break;
    case 1:
        item(IDM_PLAY, "Play"), item(IDM_PAUSE, "Pause"), item(IDM_RESET, "Reset"), item(IDM_END_ALERT, "End Alert");
        sep(), item(IDM_PREVIOUS_CYCLE, "Previous Cycle"), item(IDM_NEXT_CYCLE, "Next Cycle"), sep();
        item(IDM_SHOW_MS, "Show MS"), sep(), tail("Close Timer");
        break;
    case 2: item(IDM_END_ALERT, "End Alert"), sep(), item(IDM_SHOW_MS, "Show MS"), sep(), tail("Close Timer"); break;
    case 3: tail("Close Timer"); break;
    case 4: item(IDM_CLOSE, "Close Calculator"); break;
    default: sep(); break;
    }
    return m;
}

void ApplyShortcut(CMenu& menu, int entry)
{
    const Shortcut& s = kShortcuts[entry];
    // Commands the popup does not contain are skipped, so the whole table can be applied to any
    // popup.
    if (menu.GetMenuState(s.command) == 0xFFFFFFFFu)
        return;
    // The hint follows a tab, so "Reset" becomes "Reset\tBackspace".
    const QString text = menu.GetMenuString(s.command) + QLatin1Char('\t') + QString::fromLatin1(s.text);
    menu.ModifyMenu(s.command, MF_BYCOMMAND | MF_STRING, s.command, text);
}
} // namespace

CWindowMenu::CWindowMenu() = default;
CWindowMenu::~CWindowMenu() = default;

void CWindowMenu::SetTarget(CBaseWnd* target) { m_pTarget = target; }

CBaseWnd* CWindowMenu::GetTarget() const { return qobject_cast<CBaseWnd*>(m_pTarget.data()); }

int CWindowMenu::PopupPositionFor(const CBaseWnd* target)
{
    if (!target)
        return 5;
    // Calculators have no timer kind; the kinds of timers and counters
    // choose their popup.
    if (target->GetWndType() != WT_TIMER && target->GetWndType() != WT_COUNTER)
        return 4;
    switch (target->GetWndKind()) {
    case WK_COUNT_UP: return 0;
    case WK_COUNT_DOWN: return 1;
    case WK_ALARM: return 2;
    case WK_NO_TIMER: return 3;
    default: return 4;
    }
}

CMenu CWindowMenu::BuildMenu(CBaseWnd* target, CWnd* owner)
{
    const int position = PopupPositionFor(target);
    CMenu menu = LoadPopup(position);
    if (position == 5)
        menu.DeleteMenu(0, MF_BYPOSITION);
    // On the window itself or its list row, "Remove From Popup" and "Go To" are removed. The
    // mirror loses "Show In Popup". The bubble gets the two Dismiss items, loses "Remove From
    // Popup" and shows no other shortcuts.
    if (dynamic_cast<CBaseWnd*>(owner) || (dynamic_cast<CWndListCtrl*>(owner))) {
        menu.DeleteMenu(IDM_REMOVE_FROM_POPUP);
        menu.DeleteMenu(IDM_GO_TO);
        for (int i = 0; i <= 10; ++i)
            ApplyShortcut(menu, i);
    } else if (dynamic_cast<IPopupMirrorMenuOwner*>(owner)) {
        menu.DeleteMenu(IDM_SHOW_IN_POPUP);
        ApplyShortcut(menu, 3);
        ApplyShortcut(menu, 9);
    } else if (dynamic_cast<INotifyBubbleMenuOwner*>(owner)) {
        menu.AppendMenu(MF_STRING, IDM_DISMISS_ALL, QStringLiteral("Dismiss All"));
        menu.AppendMenu(MF_STRING, IDM_DISMISS, QStringLiteral("Dismiss\tLeft-Click"));
        menu.DeleteMenu(IDM_REMOVE_FROM_POPUP);
    }
    UpdateItemsOf(menu, target);
    return menu;
}

void CWindowMenu::UpdateItemsOf(CMenu& menu, CBaseWnd* target)
{
    const auto* timer = dynamic_cast<const ITimerMenuState*>(target);
    // Targets that are not timers, such as calculators, keep their items as LoadPopup made them.
    if (!timer)
        return;
    for (unsigned id : {IDM_RESET, IDM_PAUSE, IDM_PLAY, IDM_NEXT_CYCLE, IDM_PREVIOUS_CYCLE})
        menu.EnableMenuItem(id, MF_BYCOMMAND | (timer->IsCommandButtonDisabled(id) ? MF_GRAYED : MF_ENABLED));
    menu.EnableMenuItem(IDM_END_ALERT, MF_BYCOMMAND | (timer->IsAlerted() ? MF_ENABLED : MF_GRAYED));
    menu.CheckMenuItem(IDM_SHOW_MS, MF_BYCOMMAND | (timer->ShowsMilliseconds() ? MF_CHECKED : MF_UNCHECKED));
    menu.CheckMenuItem(IDM_SHOW_IN_POPUP, MF_BYCOMMAND | (target->m_bInPopup ? MF_CHECKED : MF_UNCHECKED));
}

void CWindowMenu::UpdateItems()
{
    if (m_pSubMenu && GetTarget())
        UpdateItemsOf(*m_pSubMenu, GetTarget());
}

bool CWindowMenu::Show(CWnd* owner, const CPoint* screenPoint, const CRect* clientRect)
{
    CMenu menu = BuildMenu(GetTarget(), owner);
    CPoint at(0, 0);
    if (screenPoint) {
        at = *screenPoint;
    } else if (clientRect && owner) {
        CRect r = *clientRect;
        owner->ClientToScreen(&r);
        at = CPoint(r.left, r.bottom);
    }
    // The pointer refers to the local menu and is valid only while TrackPopupMenu runs, so it is
    // cleared afterwards.
    m_pSubMenu = &menu;
    UpdateItems();
    // This object belongs to the owner, which can end while the menu is up.
    const QPointer<CWnd> holder(owner);
    const CLoopOwnerWatch alive(owner);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, owner);
    // If the owner was destroyed during tracking, this object may be gone as well, so its members
    // are left untouched. A null owner never had anything to destroy.
    if (!owner || holder)
        m_pSubMenu = nullptr;
    return alive.OwnerAlive();
}
