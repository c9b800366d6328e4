#include "app/SheetAccess.h"

#include "shell/WimbrellTimerView.h"

namespace {
CWimbrellTimerView* SheetOf(CWnd* wnd) { return wnd ? dynamic_cast<CWimbrellTimerView*>(wnd->GetParent()) : nullptr; }
} // namespace

void SheetTimerStateChanged(CWnd* wnd, int oldState, int newState)
{
    if (CWimbrellTimerView* view = SheetOf(wnd)) view->OnTimerStateChanged(oldState, newState);
}

void SheetAlertedChanged(CWnd* wnd, bool alerted)
{
    if (CWimbrellTimerView* view = SheetOf(wnd)) view->RaiseAlertedCount(alerted ? 1 : -1);
}

bool SheetLoadTimes(CWnd* wnd, CMsTime& savedAt, CMsTime& loadBegan)
{
    CWimbrellTimerView* view = SheetOf(wnd);
    if (!view) return false;
    savedAt = view->GetSavedTime();
    loadBegan = view->GetLoadTime();
    return true;
}

const CWimbrellTimerView* SheetKey(CWnd* wnd) { return SheetOf(wnd); }
