#include "shell/WimbrellTimerView.h"

#include "controls/ListContainer.h"
#include "controls/ListMan.h"
#include "foundation/KestrumMessages.h"
#include "foundation/KestrumMessages.h"
#include "core/ModeFile.h"
#include "platform/framework/Frame.h"
#include "platform/framework/SolidFill.h"
#include "platform/system/Desktop.h"
#include "platform/system/HelpTopics.h"
#include "platform/system/UiServices.h"
#include "shell/AnimatedWindow.h"
#include "shell/AppSettings.h"
#include "shell/BaseWnd.h"
#include "shell/KestrumPane.h"
#include "shell/LoadVerErrorDlg.h"
#include "shell/MessageDlg.h"
#include "shell/NotifyHub.h"
#include "shell/SheetDialogs.h"
#include "shell/SheetGeometry.h"
#include "shell/SheetLoadHooks.h"
#include "shell/TimeText.h"
#include "shell/WimbrellTimerApp.h"
#include "shell/WimbrellTimerDoc.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

const QString kSaveErrorText = QString::fromLatin1(kSheetSaveErrorText);
const QString kLoadErrorText = QStringLiteral(
    "An error occurred while trying to load your file! The file is not a Kestrum file or it may be corrupt.");
// A file that ends inside a value and one whose count runs past its end read
// alike: either may have been cut, or damaged.
const QString kCutShortText =
    QStringLiteral("The file ends before the sheet does: it was cut short or it is damaged. The windows and "
                   "history read before that point are shown; save the sheet under a new name to keep them.");
constexpr CSize kMinPoppedSize{120, 60};

// Clears a flag on every way out.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }

private:
    bool& m_flag;
};

// While a sheet's windows are read, the lists' tab titles wait for the last
// window: each title made again lays the whole tab row out for a count that
// is only seen once every window is in. Titles already held (a batch of the
// sheet's own) are left to their holder.
class ListTitlesHold {
public:
    explicit ListTitlesHold(CListMan* man)
    {
        for (int i = 0; man && i < WLG_COUNT; ++i)
            if (CListContainer* c = man->GetContainerAt(i); c && !c->IsTitleHeld()) {
                c->HoldTitle(true);
                m_held.push_back(c);
            }
    }
    ~ListTitlesHold()
    {
        for (const QPointer<CListContainer>& c : m_held)
            if (c)
                c->HoldTitle(false);
    }
    ListTitlesHold(const ListTitlesHold&) = delete;
    ListTitlesHold& operator=(const ListTitlesHold&) = delete;

private:
    std::vector<QPointer<CListContainer>> m_held;
};

} // namespace

CWimbrellTimerView::CWimbrellTimerView(CAppSettings& settings)
    : m_motion(*this, m_arranger), m_settings(settings), m_crBackground(settings.defaultBackground())
{
    m_arranger.SetHost(this);
    m_collection.SetSheet(this);
    // Printing. While a preview is shown, Print, Quick Print and Print
    // Preview are the preview's; its own Print (the snapshot kept) prints
    // here as Quick Print.
    auto previewShown = [this] {
        CMDIChildWnd* child = GetParentFrame();
        CMDIFrameWnd* frame = child ? child->GetMDIFrame() : nullptr;
        return frame && frame->IsPreviewShown();
    };
    MapCommandEx(ID_FILE_PRINT_DIRECT, [this, previewShown](unsigned) {
        if (previewShown() && !m_bKeepSnapshot)
            return false;
        OnFilePrintDirect();
        return true;
    });
    // Print and Print Preview both open the preview.
    for (unsigned id : {unsigned(ID_FILE_PRINT), unsigned(ID_FILE_PRINT_PREVIEW)})
        MapCommandEx(id, [this, id, previewShown](unsigned) {
            if (!previewShown()) {
                OnPrintPreview();
                return true;
            }
            if (id != ID_FILE_PRINT || !m_bKeepSnapshot)
                return false;
            OnFilePrint();
            return true;
        });
}

// --- Printing --------------------------------------------------------------------------------

void CWimbrellTimerView::TakePrintSnapshot()
{
    if (CListMan* man = GetListMan())
        m_printer.TakeSnapshot(*man, this);
    else
        m_printer.TakeSnapshot({nullptr, nullptr, nullptr, nullptr});
    m_printer.SetDocumentTitle(GetDocument() ? GetDocument()->GetTitle() : QString());
    m_printer.SetTimeTextSource(&SheetSettings());
}

void CWimbrellTimerView::OnBeginPrinting(CDC* dc, CPrintInfo* info)
{
    // The pages carry the sheet's name as it is now: a sheet saved under a
    // new name while its preview is shown prints under that name.
    m_printer.SetDocumentTitle(GetDocument() ? GetDocument()->GetTitle() : QString());
    BeginSheetPrinting(*this, dc, info);
}

void CWimbrellTimerView::OnPrint(CDC* dc, CPrintInfo* info) { PrintSheetPage(*this, dc, info); }

void CWimbrellTimerView::OnPrintPreview()
{
    TakePrintSnapshot();
    if (!DoPrintPreview(new CKestrumPreviewView))
        AfxMessageBox(QStringLiteral("Command failed."), MB_OK | MB_ICONEXCLAMATION);
}

CWimbrellTimerView::~CWimbrellTimerView()
{
    if (IsWindow())
        DestroyWindow();
}

CWimbrellTimerDoc* CWimbrellTimerView::GetSheetDocument() const
{
    return qobject_cast<CWimbrellTimerDoc*>(GetDocument());
}

// --- Creation and destruction ------------------------------------------------------------

int CWimbrellTimerView::OnCreate(LPCREATESTRUCT cs)
{
    m_bIncomplete = false;
    if (CScrollView::OnCreate(cs) == -1)
        return -1;
    m_arranger.SetHost(this);
    m_motion.CreateMarker();
    ShowDisabledScrollBars(true);
    ApplyBackground();
    if (CListMan* man = GetListMan())
        man->AddSheet(this);
    else if (ISheetHistoryStore* store = GetSheetHistoryStore())
        m_nListIndex = store->AddSheet(static_cast<ISheetWindows*>(this));
    UpdateScrollSizes();
    // The popped window starts hidden; it stays hidden until asked for.
    if (const SheetPoppedWindowMaker& make = GetSheetPoppedWindowMaker())
        m_popped = make(*this, GetSheetTitle());
    if (GetSheetFrameHooks().sheetCreated)
        GetSheetFrameHooks().sheetCreated(*this);
    return 0;
}

void CWimbrellTimerView::OnDestroy()
{
    if (GetSheetFrameHooks().sheetDestroyed)
        GetSheetFrameHooks().sheetDestroyed(*this);
    if (m_popped) {
        // Its rows go with it; a closing sheet is not modified by that.
        FlagGuard busy(m_bBusy);
        m_popped->Destroy();
        m_popped.reset();
    }
    // The last sheet going: nothing is left for the settings pane to edit.
    if (CMDIChildWnd* child = GetParentFrame())
        if (CMDIFrameWnd* main = child->GetMDIFrame(); main && main->GetChildFrames().size() <= 1)
            ShowEmptySettingsBar();
    if (CNotifyHub* hub = GetAppHub())
        hub->Broadcast(APP_EVENT_SHEET_VIEW_CLOSED, reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
    CScrollView::OnDestroy();
    if (CListMan* man = GetListMan())
        man->RemoveSheet(this);
    else if (ISheetHistoryStore* store = GetSheetHistoryStore())
        store->RemoveSheet(this);
}

void CWimbrellTimerView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    if (m_bIncomplete)
        MarkIncomplete();
}

void CWimbrellTimerView::OnActivateView(bool activate, CView* activateView, CView* deactiveView)
{
    if (activate && activateView == this)
        PostMessage(WM_REFRESH_RIBBON, 0, 0);
    CScrollView::OnActivateView(activate, activateView, deactiveView);
}

// --- Messages ---------------------------------------------------------------------------------

void CWimbrellTimerView::OnSize(UINT type, int cx, int cy)
{
    CScrollView::OnSize(type, cx, cy);
    if (!m_bLoadingWindows)
        m_motion.OnSize();
}

void CWimbrellTimerView::OnTimer(UINT_PTR id)
{
    if (!m_motion.OnTimer(id))
        CScrollView::OnTimer(id);
}

void CWimbrellTimerView::OnSetFocus(CWnd* oldWnd)
{
    CScrollView::OnSetFocus(oldWnd);
    PostMessage(WM_REFRESH_RIBBON, 0, 0);
}

LRESULT CWimbrellTimerView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SHEETWND_DRAG_BEGIN: m_motion.OnDragBegin(reinterpret_cast<CWnd*>(wParam), lParam == SHEET_DRAG_PRESS); return 0;
    case WM_SHEETWND_DRAG_END: m_motion.OnDragEnd(reinterpret_cast<CWnd*>(wParam)); return 0;
    case WM_REFRESH_RIBBON: RefreshOnActivation(); return 0;
    case WM_SCROLL_INTO_VIEW:
        // lParam is the handle of a control inside one of the tool windows.
        for (CWnd* w = CWnd::FromHandle(LParamToHandle(lParam)); w && w != this; w = w->GetParent())
            if (auto* wnd = dynamic_cast<CBaseWnd*>(w)) {
                ScrollToWindow(wnd, SCROLL_ONLY);
                break;
            }
        return 0;
    case WM_QUERY_AUTOSCROLL: return 1;
    case WM_CONTEXTMENU:
    case WM_RBUTTONUP: return 0;
    case WM_COMMANDHELP:
        // Without a current window the frame shows its own topic.
        if (!m_pCurrent)
            return 0;
        HelpTopics::ShowTopic(static_cast<uint32_t>(m_pCurrent->GetHelpId() + 0x10000));
        return 1;
    case WM_BASEWND_CLOSE_REQUEST:
        if (auto* wnd = reinterpret_cast<CBaseWnd*>(lParam); wnd && m_collection.Contains(wnd))
            CloseWindowAsked(wnd);
        return 0;
    default: return CScrollView::WindowProc(msg, wParam, lParam);
    }
}

void CWimbrellTimerView::RefreshOnActivation()
{
    if (CListMan* man = GetListMan())
        man->ShowSheet(this);
    else if (ISheetHistoryStore* store = GetSheetHistoryStore())
        store->ShowSheet(this);
    const SheetFrameHooks& hooks = GetSheetFrameHooks();
    if (hooks.updateWindowCount)
        hooks.updateWindowCount(*this);
    if (hooks.updateStateCounts)
        hooks.updateStateCounts(*this);
    m_motion.GetMarker().raise();
    // The ribbon's colour buttons show this sheet's colours, also when no
    // window of it is current (a sheet without windows): "Use Current Color
    // As Default" takes the colour the button shows.
    UpdateRibbonColors();
    if (m_pCurrent && m_pCurrent->IsWindow()) {
        if (!m_pPendingScroll)
            m_pCurrent->Activate(0);
    } else if (IToolWindowFrame* frame = GetToolWindowFrame()) {
        ShowEmptySettingsBar();
        frame->SetCurrentWindow(nullptr);
        frame->SetActiveWindowPane(QString());
    }
}

bool CWimbrellTimerView::IsFrontSheet() const
{
    CMDIChildWnd* child = GetParentFrame();
    CMDIFrameWnd* main = child ? child->GetMDIFrame() : nullptr;
    // No sheet in front yet (the first sheet being opened): none is behind.
    CMDIChildWnd* active = main ? main->MDIGetActive() : nullptr;
    return !active || active == child;
}

void CWimbrellTimerView::ShowEmptySettingsBar()
{
    if (IToolWindowFrame* frame = GetToolWindowFrame())
        if (CKestrumPane* pane = frame->GetSettingsPane())
            pane->ShowBar(BAR_NONE);
}

// --- Windows ----------------------------------------------------------------------------------

CBaseWnd* CWimbrellTimerView::AddWindow(int type, int kind, const AddWindowOptions& o, WndResult* result)
{
    const bool settled = IsSettled();
    CPoint at = o.point ? *o.point : SheetGeometry::kOffCanvasStart;
    if (!settled && !o.point)
        at = CPoint(SheetGeometry::kGap, SheetGeometry::kGap);
    const CPoint scroll = GetScrollPosition();
    at.Offset(scroll.x, scroll.y);
    WndResult code = WndResult::Done;
    CAnimatedWindow* entry =
        m_collection.CreateWnd(type, kind, at, &code, o.activateNew && !IsReplicating(), o.startTimer);
    if (result)
        *result = code;
    if (!entry) {
        if (o.showError) {
            if (code == WndResult::TooMany)
                ShowWindowLimit(false);
            else if (GetSheetFrameHooks().showAddError)
                GetSheetFrameHooks().showAddError(*this, code);
        }
        return nullptr;
    }
    m_motion.PlaceNewWindow(entry, o.point != nullptr, true);
    auto* window = static_cast<CBaseWnd*>(entry->GetWindow());
    if (o.activate) {
        UpdateScrollSizes();
        window->Activate(1);
        ScrollToWindow(window, SCROLL_ACTIVATE);
    }
    if (result)
        *result = WndResult::Done;
    if (!m_bLoadingWindows && GetSheetFrameHooks().updateWindowCount)
        GetSheetFrameHooks().updateWindowCount(*this);
    return window;
}

void CWimbrellTimerView::ShowWindowLimit(bool loading)
{
    const QString text =
        loading
            ? QStringLiteral("The maximum limit of %1 timers and calculators has been reached. Not all your Kestrum "
                             "windows were loaded!")
                  .arg(kMaxSheetWindows)
            : QStringLiteral("The maximum limit of %1 timers and calculators has been reached.").arg(kMaxSheetWindows);
    MessageBox(this, text, QStringLiteral("Too Many Windows!"), MB_OK | MB_ICONEXCLAMATION);
}

void CWimbrellTimerView::ClearHistoryAndLaps()
{
    CClearDataDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    if (dlg.m_bClearHistory)
        if (ISheetHistoryStore* store = GetSheetHistoryStore())
            store->ClearSheetHistory(this);
    if (dlg.m_bClearLaps)
        m_collection.ClearLaps();
}

void CWimbrellTimerView::CloseWindow(CBaseWnd* wnd)
{
    if (!wnd || !m_collection.Contains(wnd))
        return;
    // A running animation ends with every window on its target.
    m_motion.StopAnimation();
    const bool wasCurrent = m_pCurrent == wnd;
    if (wasCurrent)
        m_pCurrent = nullptr;
    if (m_pPendingScroll == wnd)
        m_pPendingScroll = nullptr;
    m_motion.ForgetWindow(wnd);
    // The neighbour: the next slot's window, else the previous one's.
    QPointer<CBaseWnd> neighbour;
    if (CArrangeSlot* slot = m_arranger.FindSlot(wnd)) {
        const CArrangeSlot* other = slot->next ? slot->next : slot->prev;
        if (other && other->entry)
            neighbour = dynamic_cast<CBaseWnd*>(other->entry->GetWindow());
        m_arranger.Remove(slot, true);
    }
    // The keys held in the closing window go to the neighbour that takes its
    // place before the window goes: hidden, it would pass them on down the
    // focus chain (another window's title field, the sheet tabs), where the
    // next keys typed would land.
    if (wasCurrent && neighbour && neighbour->IsWindow()) {
        QWidget* held = wnd->window()->focusWidget();
        if (held && (held == wnd || wnd->isAncestorOf(held)))
            neighbour->setFocus(Qt::OtherFocusReason);
    }
    m_collection.RemoveWnd(wnd);
    // The settings pane never keeps the bar of a window that is gone. The
    // panes and the status bar show the sheet in front: in a sheet behind it
    // (a window closed from its popped window or a bubble) the neighbour
    // becomes current in that sheet only (Activate), and an emptied sheet
    // leaves the pane alone.
    if (wasCurrent && neighbour && neighbour->IsWindow())
        neighbour->Activate(0);
    else if (m_collection.GetCount() == 0 && IsFrontSheet())
        ShowEmptySettingsBar();
    if (GetSheetFrameHooks().updateWindowCount)
        GetSheetFrameHooks().updateWindowCount(*this);
    // The others close the gap.
    if (IsLoadingWindows() || !m_motion.StartAnimation(true))
        UpdateScrollSizes();
}

void CWimbrellTimerView::SetCurrentWindow(CBaseWnd* wnd)
{
    CBaseWnd* previous = m_pCurrent;
    if (previous && previous != wnd && previous->GetExpandState() == 2 && m_nLayoutMode == 1)
        UpdateScrollSizes(previous);
    m_pCurrent = wnd;
    if (previous && previous != wnd)
        previous->ClearCurrent();
    UpdateRibbonColors();
}

void CWimbrellTimerView::UpdateRibbonColors()
{
    if (!m_bLoadingWindows && GetSheetFrameHooks().updateRibbonColors)
        GetSheetFrameHooks().updateRibbonColors(*this);
}

IListedWnd* CWimbrellTimerView::GetCurrentListedWnd() { return m_pCurrent.data(); }

void CWimbrellTimerView::ScrollToWindow(CBaseWnd* wnd, unsigned flags)
{
    if (!wnd || !wnd->IsWindow() || m_bLoadingWindows || !m_bLoadDone)
        return;
    if (flags & SCROLL_HIGHLIGHT)
        wnd->StartHighlight();
    if (m_motion.GetDraggedWindow())
        return;
    if (flags & SCROLL_ACTIVATE) {
        wnd->Activate(1);
        if ((flags & SCROLL_HIGHLIGHT) && GetListMan() && IsFrontSheet())
            GetListMan()->SelectWnd(wnd);
    }
    const CPoint scroll = GetScrollPosition();
    CRect r = wnd->GetWindowRect();
    ScreenToClient(&r);
    // A window still sliding to its place is followed to where it will stand.
    if (const CArrangeSlot* slot = m_arranger.FindSlot(wnd); slot && slot->entry && !slot->entry->m_bArrived)
        r.OffsetRect(slot->entry->m_target.x - wnd->pos().x(), slot->entry->m_target.y - wnd->pos().y());
    const CRect c = SheetClientRect(this);
    if (r.top > c.top && r.bottom < c.bottom)
        return;
    int x = r.left - SheetGeometry::kGap + scroll.x;
    int y = r.top - SheetGeometry::kGap + scroll.y;
    if (r.Height() + 2 * SheetGeometry::kGap <= c.Height() && r.bottom > c.bottom && r.top > c.top)
        y = scroll.y + r.bottom + SheetGeometry::kGap - c.bottom;
    const CPoint limit = GetScrollLimit();
    ScrollToPosition(CPoint(std::clamp(x, 0, std::max(0, limit.x)), std::clamp(y, 0, std::max(0, limit.y))));
}

void CWimbrellTimerView::BringSheetToFront()
{
    if (CMDIChildWnd* frame = GetParentFrame())
        frame->MDIActivate();
    if (QWidget* top = window()) {
        if (top->isMinimized())
            RestoreMinimizedWindow(top);
        top->raise();
        top->activateWindow();
    }
}

bool CWimbrellTimerView::UpdateScrollSizes(CBaseWnd* window, bool animating)
{
    if (m_bLoadingWindows || !IsWindow())
        return false;
    const CSize old = GetTotalSize();
    CRect b;
    if (window) {
        b = window->GetWindowRect();
        if (CWnd* canvas = window->GetParent())
            canvas->ScreenToClient(&b);
        b.OffsetRect(GetScrollPosition().x, GetScrollPosition().y);
        b.right = std::max<int>(b.right, old.cx - SheetGeometry::kGap);
        b.bottom = std::max<int>(b.bottom, old.cy - SheetGeometry::kGap);
    } else {
        b = m_arranger.GetBounds(IsSettled() && m_motion.GetDraggedWindow() != nullptr, nullptr, !animating);
    }
    const CRect client = SheetClientRect(this);
    int w = SheetGeometry::kGap - std::min(b.left, 0) + b.right;
    int h = SheetGeometry::kGap - std::min(b.top, 0) + b.bottom;
    if (w < client.Width())
        w = 0;
    if (h < client.Height())
        h = 0;
    if (m_motion.GetDraggedWindow()) {
        w = std::max<int>(w, old.cx);
        h = std::max<int>(h, old.cy);
    }
    w = std::min(w, SheetGeometry::kMaxCoordinate);
    h = std::min(h, SheetGeometry::kMaxCoordinate);
    if (CSize(w, h) == old)
        return false;
    SetScrollSizes(CSize(w, h), CSize(client.Width() * 9 / 10, client.Height() * 9 / 10), CSize(10, 10));
    return h > old.cy;
}

// --- Modification and counts -----------------------------------------------------------------

void CWimbrellTimerView::MarkModified(int reason)
{
    if (m_bBusy)
        return;
    if (reason >= 0 && reason <= 10)
        m_bReasons[reason] = true;
    // A document tells its frame when its modified flag flips, and the tab's
    // label shows nothing else of it: a sheet already marked is left as it is
    // (typing into a calculator marks it at every key).
    if (CDocument* doc = GetDocument()) {
        doc->SetModifiedFlag(true);
        return;
    }
    if (GetSheetFrameHooks().refreshTabLabel)
        GetSheetFrameHooks().refreshTabLabel(*this);
}

void CWimbrellTimerView::ClearModified()
{
    std::fill(std::begin(m_bReasons), std::end(m_bReasons), false);
    if (CDocument* doc = GetDocument())
        doc->SetModifiedFlag(false);
    if (GetSheetFrameHooks().refreshTabLabel)
        GetSheetFrameHooks().refreshTabLabel(*this);
}

int CWimbrellTimerView::GetStateCount(int state) const
{
    switch (state) {
    case STATE_PLAYING: return m_nPlaying;
    case STATE_PAUSED: return m_nPaused;
    case STATE_WAITING: return m_nWaiting;
    case STATE_ENDED: return m_nEnded;
    default: return 0;
    }
}

void CWimbrellTimerView::OnTimerStateChanged(int oldState, int newState)
{
    if (oldState == newState)
        return;
    auto counter = [this](int state) -> int* {
        switch (state) {
        case STATE_PLAYING: return &m_nPlaying;
        case STATE_PAUSED: return &m_nPaused;
        case STATE_WAITING: return &m_nWaiting;
        case STATE_ENDED: return &m_nEnded;
        default: return nullptr;
        }
    };
    if (int* c = counter(oldState))
        --*c;
    if (int* c = counter(newState))
        ++*c;
    for (int* c : {&m_nPlaying, &m_nPaused, &m_nWaiting, &m_nEnded})
        *c = std::max(*c, 0);
    // A sheet being read counts its states once all its windows are in.
    if (!m_bLoadingWindows && GetSheetFrameHooks().updateStateCounts)
        GetSheetFrameHooks().updateStateCounts(*this);
}

void CWimbrellTimerView::RaiseAlertedCount(int delta)
{
    m_nAlerted = std::max(0, m_nAlerted + delta);
    if (GetSheetFrameHooks().updateStateCounts)
        GetSheetFrameHooks().updateStateCounts(*this);
}

QString CWimbrellTimerView::GetExportFileName(const QString& prefix, const QString& name) const
{
    return MakeExportFileName(prefix, name, GetDocument() ? GetDocument()->GetTitle() : QString());
}

void CWimbrellTimerView::SetBackgroundColor(COLORREF colour)
{
    m_crBackground = colour;
    ApplyBackground();
    UpdateRibbonColors();
}

void CWimbrellTimerView::ApplyBackground()
{
    // The canvas paints the colour itself: on its palette the colour would
    // become the window colour of every tool window on the sheet.
    SetSolidFill(ChildContainer(), ToQColor(m_crBackground));
}

void CWimbrellTimerView::SetLayoutMode(int mode)
{
    m_nLayoutMode = mode == 2 ? 2 : 1;
    for (CBaseWnd* w : m_collection.GetWindows())
        w->SetExpandState(m_nLayoutMode);
}

// --- Popped window ------------------------------------------------------------------------------

CRect CWimbrellTimerView::GetPoppedRect() const { return m_popped ? m_popped->GetRect() : m_rcPopped; }

bool CWimbrellTimerView::IsPoppedVisible() const { return m_popped ? m_popped->IsVisible() : m_bPoppedVisible; }

uint8_t CWimbrellTimerView::PoppedPlacementPending() const
{
    return m_popped ? (m_popped->IsPlacementPending() ? 1 : 0) : m_nPoppedPending;
}

bool CWimbrellTimerView::IsInPoppedWindow(const CBaseWnd* wnd) const
{
    return m_popped && wnd && m_popped->Contains(wnd);
}

void CWimbrellTimerView::AddToPoppedWindow(CBaseWnd* wnd, bool append, int index)
{
    // Only windows that may pop (timers); a file may claim otherwise.
    if (m_popped && wnd && wnd->m_bCanPop)
        m_popped->Add(wnd, append, index);
}

void CWimbrellTimerView::RemoveFromPoppedWindow(CBaseWnd* wnd)
{
    if (m_popped && wnd)
        m_popped->Remove(wnd);
}

void CWimbrellTimerView::ShowPoppedWindow()
{
    if (m_popped)
        m_popped->Show();
    else
        m_bPoppedVisible = true;
}

void CWimbrellTimerView::HidePoppedWindow()
{
    if (m_popped)
        m_popped->Hide();
    else
        m_bPoppedVisible = false;
}

void CWimbrellTimerView::TogglePoppedVisible()
{
    if (IsPoppedVisible())
        HidePoppedWindow();
    else
        ShowPoppedWindow();
}

void CWimbrellTimerView::SortPoppedWindow()
{
    if (m_popped)
        m_popped->Sort();
}

void CWimbrellTimerView::UpdatePoppedTitle()
{
    if (m_popped)
        m_popped->UpdateTitle(GetSheetTitle());
}

// --- History ------------------------------------------------------------------------------------

CWnd* CWimbrellTimerView::FindWindowById(uint32_t low, uint32_t high) const
{
    for (CBaseWnd* w : m_collection.GetWindows())
        if (w->GetWndId().GetLow() == low && w->GetWndId().GetHigh() == high)
            return w;
    return nullptr;
}

bool CWimbrellTimerView::GetWindowFacts(const CWnd* window, SheetWindowFacts& out) const
{
    auto* w = dynamic_cast<const CBaseWnd*>(window);
    if (!w || !m_collection.Contains(w))
        return false;
    out.idLow = w->GetWndId().GetLow();
    out.idHigh = w->GetWndId().GetHigh();
    out.hasTitle = w->IsWindow();
    out.title = w->GetTitleText();
    out.iconColour = w->GetIconColor();
    const auto* timer = dynamic_cast<const IHistoryTimeSource*>(w);
    out.showMilliseconds = timer ? timer->HistoryShowsMilliseconds() : -1;
    return true;
}

void CWimbrellTimerView::AssignWindowId(uint32_t low, uint32_t high)
{
    CWndId id(0, 0, true);
    id.Assign(low, high);
}

void CWimbrellTimerView::GoToWindow(CWnd* window)
{
    if (auto* w = dynamic_cast<CBaseWnd*>(window); w && m_collection.Contains(w))
        ScrollToWindow(w, SCROLL_ACTIVATE | SCROLL_HIGHLIGHT);
}

QString CWimbrellTimerView::GetSheetTitle() const { return GetDocument() ? GetDocument()->GetTitle() : QString(); }

// The history is saved with the sheet as the timers' logs are.
void CWimbrellTimerView::MarkHistoryChanged() { MarkModified(MOD_LAP_RECORDED); }

// --- The sheet file --------------------------------------------------------------------------------

bool CWimbrellTimerView::LoadSave(CModeFile& file) { return LoadSave(file, file.GetMode() == CModeFile::modeSave); }

bool CWimbrellTimerView::LoadSave(CFileObject& file, bool saving)
{
    FlagGuard busy(m_bBusy);
    CWaitCursor wait;
    return saving ? Save(file) : Load(file);
}

bool CWimbrellTimerView::SaveWindowBlock(CFileObject& file, QString* error)
{
    return m_collection.Save(file, error) == WndResult::Done;
}

WndResult CWimbrellTimerView::LoadWindowBlock(CFileObject& file)
{
    // The status bar counts the windows and their states once they are all
    // read, on every way out (the windows read before a failure stay).
    struct CountsAfterLoad {
        CWimbrellTimerView& view;
        ~CountsAfterLoad()
        {
            const SheetFrameHooks& frame = GetSheetFrameHooks();
            if (frame.updateWindowCount)
                frame.updateWindowCount(view);
            if (frame.updateStateCounts)
                frame.updateStateCounts(view);
        }
    } counts{*this};
    ListTitlesHold titles(GetListMan());
    FlagGuard loading(m_bLoadingWindows);
    return m_collection.Load(file, m_pProgress, &m_strLoadError);
}

RecordResult CWimbrellTimerView::SerializeHistoryBlock(CFileObject& file, bool saving)
{
    ISheetHistoryStore* store = GetSheetHistoryStore();
    const RecordResult result =
        store ? store->SerializeHistory(this, file, saving) : SerializeEmptyHistory(file, saving);
    if (!saving && result == RecordResult::Failed && m_strLoadError.isEmpty())
        m_strLoadError = QStringLiteral("The sheet history could not be read.");
    return result;
}

void CWimbrellTimerView::OnWindowLimit() { ShowWindowLimit(true); }

void CWimbrellTimerView::OnProgress(const char* detail)
{
    if (m_pProgress)
        m_pProgress->SetDlgItemText(IDC_MESSAGE_DETAIL, QString::fromLatin1(detail));
}

bool CWimbrellTimerView::Save(CFileObject& file)
{
    m_nFileMajor = SHEET_VERSION_MAJOR;
    m_nFileMinor = SHEET_VERSION_MINOR;
    SheetFileValues v;
    v.layoutMode = m_nLayoutMode;
    v.background = m_crBackground;
    v.savedTime = CMsTime::Now();
    v.poppedVisible = IsPoppedVisible() ? 1 : 0;
    v.poppedPending = PoppedPlacementPending();
    v.popped = GetPoppedRect();
    QString reason;
    if (!WriteSheetFile(file, v, *this, &reason)) {
        const auto* disk = dynamic_cast<const CModeFile*>(&file);
        if (disk && !disk->GetErrorString().isEmpty())
            reason = disk->GetErrorString();
        ReportSaveError(this, SaveFailureText(kSaveErrorText, disk ? disk->GetFilePath() : QString(), reason), nullptr);
        return false;
    }
    // The modified flag is cleared by the document once the file is in place.
    std::fill(std::begin(m_bReasons), std::end(m_bReasons), false);
    return true;
}

bool CWimbrellTimerView::Load(CFileObject& file)
{
    CMessageDlg progress(this);
    progress.CreateModeless(this);
    progress.SetDlgItemText(IDC_MESSAGE_TEXT, QStringLiteral("Loading..."));
    progress.ShowWindow(SW_SHOWNOACTIVATE);
    m_pProgress = &progress;
    struct ProgressReset {
        CMessageDlg*& p;
        ~ProgressReset() { p = nullptr; }
    } reset{m_pProgress};

    if (CListMan* man = GetListMan())
        man->ShowSheet(this);
    else if (ISheetHistoryStore* store = GetSheetHistoryStore())
        store->ShowSheet(this);

    m_bLoadDone = false;
    m_loadTime = CMsTime::Now();
    m_savedTime = m_loadTime;
    m_nRunningTimers = 0;
    SheetFileValues v;
    v.layoutMode = m_nLayoutMode;
    v.background = m_crBackground;
    v.savedTime = m_savedTime;
    v.poppedPending = PoppedPlacementPending();
    v.popped = CRect(0, 0, 0, 0);

    SheetReadOutcome outcome;
    m_strLoadError.clear();
    try {
        outcome = ReadSheetFile(file, v, *this);
    } catch (...) {
        m_bLoadDone = true;
        m_bLoadingWindows = false;
        progress.DestroyWindow();
        throw;
    }
    m_nFileMajor = v.major;
    m_nFileMinor = v.minor;
    if (outcome.result != SheetReadResult::Done) {
        progress.ShowWindow(SW_HIDE);
        const auto* disk = dynamic_cast<const CModeFile*>(&file);
        if (disk)
            EchoSheetOpenFailure(disk->GetFilePath(), QStringLiteral("not a Kestrum sheet, or it is damaged"));
        MessageBox(this,
                   SaveFailureText(kLoadErrorText, disk ? QDir::toNativeSeparators(disk->GetFilePath()) : QString(),
                                   m_strLoadError),
                   QStringLiteral("Load Error"), MB_OK | MB_ICONEXCLAMATION);
        m_bLoadDone = true;
        progress.DestroyWindow();
        return false;
    }
    m_savedTime = v.savedTime;
    FinishLoad(v, outcome);
    progress.DestroyWindow();
    return true;
}

QString CWimbrellTimerView::FileNameForQuestion() const
{
    const CWimbrellTimerDoc* doc = GetSheetDocument();
    QString path = doc ? doc->GetFilePath() : QString();
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash >= 0 ? path.mid(slash + 1) : path;
}

void CWimbrellTimerView::FinishLoad(const SheetFileValues& v, const SheetReadOutcome& outcome)
{
    const int unknown = outcome.skipped;
    const SheetLoadHooks& hooks = GetSheetLoadHooks();
    m_bLoadDone = true;
    if (m_pProgress) {
        m_pProgress->SetDlgItemText(IDC_MESSAGE_DETAIL, QString());
        m_pProgress->SetDlgItemText(IDC_MESSAGE_TEXT, QStringLiteral("Sorting Controls..."));
    }
    m_arranger.RebuildOrder();
    // The windows take their places before the sheet is first shown, so
    // that nothing moves once it is on the screen.
    m_motion.PlaceAllAtOnce();
    if (m_pProgress)
        m_pProgress->SetDlgItemText(IDC_MESSAGE_TEXT, QStringLiteral("Load Finished!"));
    // The status bar counts the windows read and their states, also while
    // the questions below are up (it shows this sheet when no other is in front).
    const SheetFrameHooks& frame = GetSheetFrameHooks();
    if (frame.updateWindowCount)
        frame.updateWindowCount(*this);
    if (frame.updateStateCounts)
        frame.updateStateCounts(*this);
    if (hooks.clearPastAlerts)
        hooks.clearPastAlerts(*this);

    bool resumed = false;
    if (m_nRunningTimers > 0) {
        CAskResumeDlg ask(this);
        ask.m_strName = FileNameForQuestion();
        if (ask.DoModal() == IDOK) {
            resumed = true;
            if (m_pProgress) {
                m_pProgress->SetDlgItemText(IDC_MESSAGE_DETAIL, QString());
                m_pProgress->SetDlgItemText(IDC_MESSAGE_TEXT, QStringLiteral("Checking for Alerted Timers..."));
            }
            if (hooks.catchUpTimers)
                hooks.catchUpTimers(*this);
        }
    }
    if (CArrangeSlot* first = m_arranger.GetFirst(); first && first->entry) {
        if (auto* w = dynamic_cast<CBaseWnd*>(first->entry->GetWindow())) {
            m_pCurrent = w;
            w->Activate(1);
            ScrollToWindow(w, SCROLL_ONLY);
        }
    }
    // The rectangle comes from the file: it is kept on the desktop and usable.
    const bool hasRect = v.popped.Width() != 0 || v.popped.Height() != 0 || v.popped.left != 0 || v.popped.top != 0;
    m_rcPopped = hasRect ? ClampPoppedRect(v.popped, Desktop::WorkArea(), kMinPoppedSize) : v.popped;
    m_bPoppedVisible = v.poppedVisible != 0;
    m_nPoppedPending = v.poppedPending;
    if (m_popped) {
        // A window never shown keeps its automatic first placement.
        m_popped->SetPlacementPending(v.poppedPending != 0);
        if (hasRect)
            m_popped->MoveTo(m_rcPopped);
        m_popped->Sort();
        if (m_bPoppedVisible)
            m_popped->Show();
    }
    if (!resumed && hooks.resetTimers)
        hooks.resetTimers(*this);
    // The timers run again before the alerted timers are listed: they go on
    // timing, and go off, while the user reads the list.
    if (hooks.restartTicks)
        hooks.restartTicks(*this);
    if (hooks.pastAlertCount && hooks.showPastAlerts && hooks.pastAlertCount(*this) > 0)
        hooks.showPastAlerts(*this);
    if (unknown > 0 || outcome.windowLimit || outcome.cut) {
        if (m_pProgress)
            m_pProgress->ShowWindow(SW_HIDE);
        m_bIncomplete = true;
        m_bCutShort = outcome.cut;
        // The version notice only where a later version may hold the rest.
        m_bUnknownParts = unknown > 0 || v.major > SHEET_VERSION_MAJOR ||
                          (v.major == SHEET_VERSION_MAJOR && v.minor > SHEET_VERSION_MINOR);
    }
    UpdateScrollSizes();
}

void CWimbrellTimerView::MarkIncomplete()
{
    if (m_bIncompleteShown)
        return;
    m_bIncompleteShown = true;
    m_bIncomplete = false; // marked once; a later save takes its new path as usual
    CWimbrellTimerDoc* doc = GetSheetDocument();
    const QString path = doc ? (doc->GetFilePath().isEmpty() ? doc->GetPathName() : doc->GetFilePath()) : QString();
    if (doc) {
        const QString name = QFileInfo(path).completeBaseName();
        doc->ClearPathName();
        doc->ClearFilePath();
        doc->SetTitle(name + QStringLiteral(" (Incomplete)"));
        doc->SetModifiedFlag(true);
    }
    if (GetSheetFrameHooks().refreshTabLabel)
        GetSheetFrameHooks().refreshTabLabel(*this);
    if (m_bCutShort)
        MessageBox(this, SaveFailureText(kCutShortText, QDir::toNativeSeparators(path), QString()),
                   QStringLiteral("Load Error"), MB_OK | MB_ICONEXCLAMATION);
    if (!m_bUnknownParts)
        return; // only windows past the limit were left out, and the user was told
    CLoadVerErrorDlg dlg(this);
    dlg.m_nFileMajor = m_nFileMajor;
    dlg.m_nFileMinor = m_nFileMinor;
    dlg.DoModal();
}
