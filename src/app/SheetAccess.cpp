/*
 * The sheet is the window's parent, when that parent is a sheet view.
 */
#include "app/SheetAccess.h"

#include "shell/WimbrellTimerView.h"

namespace {
CWimbrellTimerView* SheetOf(CWnd* wnd) { return wnd ? dynamic_cast<CWimbrellTimerView*>(wnd->GetParent()) : nullptr; }
} // namespace

const CWimbrellTimerView* SheetKey(CWnd* wnd) { return SheetOf(wnd); }
