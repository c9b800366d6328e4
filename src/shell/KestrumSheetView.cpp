/*
 * Adds the program's own commands and behaviour to the timer sheet view: command messages go first
 * to a CSheetCommands object made over the view, then to the base view. Reordering by layout mode,
 * sort or shuffle changes the arranger's order, marks the sheet modified and passes the new order
 * to AnimateNewOrder. SuspendPainting sets the batch flag that the frame hooks installed by
 * InstallFrameHooks read, so the status panes wait until the batch ends. Left and right presses on
 * the sheet add the window type chosen in the settings at the press point.
 */
#include "shell/KestrumSheetView.h"

#include "controls/ListMan.h"
#include "foundation/KestrumMessages.h"
#include "platform/framework/Frame.h"
#include "platform/framework/FrameFocus.h"
#include "platform/framework/Ribbon.h"
#include "shell/AppSettings.h"
#include "shell/CommandIds.h"
#include "shell/FrameServices.h"
#include "shell/ReplicateDlg.h"
#include "shell/SheetDialogs.h"
#include "shell/SheetHistory.h"
#include "shell/SheetLoadHooks.h"
#include "shell/SheetReplicate.h"
#include "shell/WindowTypes.h"

#include <QGuiApplication>
#include <QPointer>

CKestrumSheetView::CKestrumSheetView(CAppSettings& settings)
    : CWimbrellTimerView(settings), m_commands(std::make_unique<CSheetCommands>(*this))
{
}

CKestrumSheetView::~CKestrumSheetView() = default;

bool CKestrumSheetView::OnCmdMsg(unsigned id, CmdCode code, CCmdUI* ui)
{
    // The print preview stands in front of the sheet: the commands of the
    // sheet and its windows wait until it is closed (disabled on the ribbon,
    // their keys doing nothing), so that nothing changes out of sight. The
    // view's own printing commands stay, for the preview prints through them.
    CMDIChildWnd* child = GetParentFrame();
    // A view with no parent frame or no MDI frame counts as having no preview shown.
    CMDIFrameWnd* frame = child ? child->GetMDIFrame() : nullptr;
    const bool previewShown = frame && frame->IsPreviewShown();
    // The sheet commands get the first try; the base view handles any command they leave, and
    // every command while the preview is shown.
    return (!previewShown && m_commands->OnCmdMsg(id, code, ui)) || CWimbrellTimerView::OnCmdMsg(id, code, ui);
}

SheetStateCounts CKestrumSheetView::GetStateCounts() const
{
    SheetStateCounts c;
    c.playing = GetStateCount(STATE_PLAYING);
    c.paused = GetStateCount(STATE_PAUSED);
    c.waiting = GetStateCount(STATE_WAITING);
    c.ended = GetStateCount(STATE_ENDED);
    c.alerted = GetAlertedCount();
    return c;
}

std::vector<CBaseWnd*> CKestrumSheetView::WindowsInOrder() const
{
    std::vector<CBaseWnd*> out;
    // Arranger() is not const, hence the cast; windows that are not CBaseWnd are skipped, and the
    // order is the arranger's.
    for (CWnd* w : const_cast<CKestrumSheetView*>(this)->Arranger().GetWindows())
        if (auto* b = dynamic_cast<CBaseWnd*>(w))
            out.push_back(b);
    return out;
}

bool CKestrumSheetView::IsAnimating() const { return const_cast<CKestrumSheetView*>(this)->Motion().IsAnimating(); }

void CKestrumSheetView::AnimateNewOrder()
{
    // Until the sheet is settled nothing is done, not even setting the scroll target.
    if (!IsSettled())
        return;
    // Any running animation is stopped before all windows are moved to the moving set, with the
    // current window as the scroll target.
    Motion().StopAnimation();
    SetPendingScrollTarget(GetCurrentWindow());
    Arranger().MoveAllToMoving();
    // When no animation starts, the scroll sizes are brought up to date here at once.
    if (!Motion().StartAnimation(true))
        UpdateScrollSizes();
}

void CKestrumSheetView::ChangeLayoutMode(int mode)
{
    // Only a real change marks the sheet modified, but the mode is set and the order animated
    // either way.
    if (mode != GetLayoutMode())
        MarkModified(MOD_LAYOUT_MODE);
    SetLayoutMode(mode);
    AnimateNewOrder();
}

void CKestrumSheetView::SortWindows(bool ascending)
{
    // Sort gets two keys, the list group and the title text; a window that is not CBaseWnd counts
    // as group 0 with an empty title. It returns whether the order changed.
    const bool changed = Arranger().Sort(
        ascending,
        [](CWnd* w) {
            auto* b = dynamic_cast<CBaseWnd*>(w);
            return b ? b->GetListGroup() : 0;
        },
        [](CWnd* w) {
            auto* b = dynamic_cast<CBaseWnd*>(w);
            return b ? b->GetTitleText() : QString();
        });
    // An unchanged order neither marks the sheet modified nor animates.
    if (!changed)
        return;
    MarkModified(MOD_WINDOWS_MOVED);
    AnimateNewOrder();
}

void CKestrumSheetView::ShuffleWindows(bool followCurrent)
{
    if (!Arranger().Shuffle())
        return;
    MarkModified(MOD_WINDOWS_MOVED);
    AnimateNewOrder();
    // Set after AnimateNewOrder, so the current window is the scroll target even when
    // AnimateNewOrder returned early on an unsettled sheet.
    if (followCurrent && GetCurrentWindow())
        SetPendingScrollTarget(GetCurrentWindow());
}

// SendMessage runs the rearrangement before this returns.
void CKestrumSheetView::Rearrange() { SendMessage(WM_REARRANGE_ALL); }

void CKestrumSheetView::ChangeBackgroundColor(COLORREF colour)
{
    SetBackgroundColor(colour);
    Invalidate();
}

void CKestrumSheetView::SuspendPainting(bool suspend)
{
    // The flag is a single bool, not a count: nested suspend calls all end at the first resume.
    m_bBatch = suspend;
    if (suspend)
        Motion().BeginBatch();
    else
        Motion().EndBatch();
    // Redraw stops and restarts on the view and on the lists manager, if there is one, together.
    SetRedraw(suspend ? FALSE : TRUE);
    if (CListMan* lists = GetListMan())
        lists->SetRedraw(suspend ? 0 : 1, this);
    // On resume the view repaints, and the window-count and state-count hooks run once, since
    // their updates were skipped while m_bBatch was set.
    if (!suspend) {
        Invalidate();
        const SheetFrameHooks& hooks = GetSheetFrameHooks();
        if (hooks.updateWindowCount)
            hooks.updateWindowCount(*this);
        if (hooks.updateStateCounts)
            hooks.updateStateCounts(*this);
    }
}

void CKestrumSheetView::ReplicateCurrent()
{
    CBaseWnd* current = GetCurrentWindow();
    if (!current)
        return;
    // The QPointer turns null if the window is destroyed while the modal dialog runs.
    QPointer<CBaseWnd> window(current);
    CReplicateDlg dlg(SheetSettings(), this);
    dlg.m_strWindowName = current->GetTitleText();
    // Count-down timers start with status choice 1; every other window with 0.
    dlg.m_nShowStatusChoice = current->GetWndType() == WT_TIMER && current->GetWndKind() == WK_COUNT_DOWN ? 1 : 0;
    dlg.m_pCurrentSheet = this;
    // Cancel, a count of zero or less, or a window gone during the dialog ends here with nothing
    // replicated.
    if (dlg.DoModal() != IDOK || dlg.m_nCount <= 0 || !window)
        return;
    // The chosen sheet is one of the open sheets; none chosen is this one.
    CWimbrellTimerView* target = this;
    if (dlg.m_pChosenSheet)
        target = dynamic_cast<CWimbrellTimerView*>(dlg.m_pChosenSheet);
    if (!target)
        return;
    ReplicateWindow(*this, *window, *target, dlg.m_nCount, dlg.m_nStatusChoice == 0);
}

void CKestrumSheetView::CloseWindowAsked(CBaseWnd* wnd) { m_commands->CloseWindowAsked(wnd); }

void CKestrumSheetView::ClearHistoryAndLaps()
{
    CClearDataDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    if (dlg.m_bClearHistory)
        if (ISheetHistoryStore* store = GetSheetHistoryStore())
            store->ClearSheetHistory(this);
    if (dlg.m_bClearLaps)
        Collection().ClearLaps();
}

bool CKestrumSheetView::IsInPoppedWindow(CBaseWnd* wnd) const { return CWimbrellTimerView::IsInPoppedWindow(wnd); }

void CKestrumSheetView::TogglePoppedMembership(CBaseWnd* wnd)
{
    if (CWimbrellTimerView::IsInPoppedWindow(wnd)) {
        RemoveFromPoppedWindow(wnd);
        return;
    }
    AddToPoppedWindow(wnd, true, -1);
    ShowPoppedWindow();
}

void CKestrumSheetView::TogglePoppedWindow() { TogglePoppedVisible(); }

void CKestrumSheetView::AddAtClick(bool left, CPoint point)
{
    const CAppSettings& settings = SheetSettings();
    const int type = left ? settings.lButtonWndType() : settings.rButtonWndType();
    const int kind = left ? settings.lButtonSubType() : settings.rButtonSubType();
    // Type 0 is the "Do Nothing" entry of the mouse-command lists; no window is added while
    // windows are being loaded.
    if (type == 0 || IsLoadingWindows())
        return;
    AddWindowOptions options;
    options.point = &point;
    options.activateNew = true;
    options.startTimer = true;
    WndResult result = WndResult::Done;
    // result is filled when the add fails and passed on to the error message.
    CBaseWnd* wnd = AddWindow(type, kind, options, &result);
    if (!wnd) {
        m_commands->ShowAddError(result);
        return;
    }
    // The press that made the window moves it: the window takes the press
    // at its top-left corner, as its own press would start a drag.
    // A right press ends the drag at once (a window drags with the left button).
    wnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
    // The left press keeps the drag only while the left button is still down; a right press, or a
    // left one already released, lets the capture go if the new window took it.
    const bool held = left && (QGuiApplication::mouseButtons() & Qt::LeftButton);
    if (!held && CWnd::GetCapture() == wnd)
        ReleaseCapture();
}

void CKestrumSheetView::OnLButtonDown(UINT flags, CPoint point)
{
    // The base view handles the press before a window is added at it.
    CWimbrellTimerView::OnLButtonDown(flags, point);
    AddAtClick(true, point);
}

void CKestrumSheetView::OnRButtonDown(UINT flags, CPoint point)
{
    CWimbrellTimerView::OnRButtonDown(flags, point);
    AddAtClick(false, point);
}

void CKestrumSheetView::InstallFrameHooks()
{
    SheetFrameHooks hooks;
    // Each hook finds the main frame anew and does nothing when there is none.
    hooks.refreshTabLabel = [](CWimbrellTimerView& view) {
        if (CMainFrame* frame = GetMainFrame())
            frame->RefreshTabLabel(&view);
    };
    // Views that are not CKestrumSheetView never count as in a batch.
    const auto inBatch = [](CWimbrellTimerView& view) {
        auto* sheet = dynamic_cast<CKestrumSheetView*>(&view);
        return sheet && sheet->m_bBatch;
    };
    hooks.updateWindowCount = [inBatch](CWimbrellTimerView& view) {
        CMainFrame* frame = GetMainFrame();
        // Only the frame's status view updates the window-count pane.
        if (frame && frame->StatusView() == &view && !inBatch(view))
            frame->UpdateWindowCountPane(view.Collection().GetCount());
    };
    hooks.updateStateCounts = [inBatch](CWimbrellTimerView& view) {
        if (CMainFrame* frame = GetMainFrame(); frame && !inBatch(view))
            frame->UpdateStateCountPanes(&view);
    };
    hooks.updateRibbonColors = [](CWimbrellTimerView& view) {
        CMainFrame* frame = GetMainFrame();
        // Ribbon colours follow only the active view, and not while it loads windows; the icon
        // colour is that of the current window, if there is one.
        if (!frame || !frame->GetRibbonBar() || view.IsLoadingWindows() || frame->GetActiveView() != &view)
            return;
        if (CRibbonElement* e = frame->GetRibbonBar()->FindByID(ID_BUTTON_BACKGROUNDCOLOR))
            e->SetColor(view.GetBackgroundColor());
        if (CBaseWnd* current = view.GetCurrentWindow())
            if (CRibbonElement* e = frame->GetRibbonBar()->FindByID(ID_BUTTON_ICONCOLOR))
                e->SetColor(current->GetIconColor());
    };
    hooks.sheetCreated = [](CWimbrellTimerView& view) { FrameServices().SheetCreated(&view); };
    hooks.sheetDestroyed = [](CWimbrellTimerView& view) { FrameServices().SheetDestroyed(&view); };
    // Add errors are shown only for CKestrumSheetView sheets, through their commands object.
    hooks.showAddError = [](CWimbrellTimerView& view, WndResult code) {
        if (auto* k = dynamic_cast<CKestrumSheetView*>(&view))
            k->Commands().ShowAddError(code);
    };
    SetSheetFrameHooks(std::move(hooks));

    // The main window's Tab goes through the tool windows in the sheet's
    // order, each through its own focus order.
    FrameFocus::ViewParts parts;
    // The Tab cycle visits the visible tool windows in the sheet's order; any other view gives
    // none.
    parts.parts = [](CView* view) {
        std::vector<QWidget*> windows;
        if (auto* sheet = dynamic_cast<CKestrumSheetView*>(view))
            for (CBaseWnd* wnd : sheet->WindowsInOrder())
                if (wnd->isVisible())
                    windows.push_back(wnd);
        return windows;
    };
    parts.enter = [](QWidget* part, bool forward) {
        auto* wnd = dynamic_cast<CBaseWnd*>(part);
        if (!wnd)
            return;
        // When the window's own focus order cannot take the focus, the window itself gets it; then
        // the sheet scrolls it into view.
        if (!wnd->FocusOrder().MoveFocus(forward, true))
            wnd->SetFocus();
        if (ISheetHost* host = wnd->GetSheetHost())
            host->ScrollToWindow(wnd, SCROLL_ONLY);
    };
    FrameFocus::SetViewParts(std::move(parts));
}
