#include "timers/LapContainer.h"

#include "foundation/KestrumMessages.h"
#include "controls/StandardButton.h"
#include "platform/system/HelpTopics.h"
#include "platform/system/LoopOwner.h"
#include "platform/system/PlatformControls.h"
#include "platform/system/UiServices.h"
#include "shell/AppSettings.h"
#include "shell/MainFrame.h"
#include "shell/SheetHost.h"
#include "timers/AdvCounterWnd.h"
#include "timers/LapSettingsExDlg.h"
#include "timers/TimerWnd.h"

namespace {
CLapContainer* g_pLapsPane = nullptr;
constexpr uint32_t kLapsHelpId = 0x20245;
const QString kLapsTitle = QStringLiteral("Laps");
} // namespace

// --- Strip ------------------------------------------------------------------------------------

CLapCommands::CLapCommands(CAppSettings& settings)
    : CPaneCommands(settings, ID_LAPS_AUTOSCROLL, {&CAppSettings::autoScrollLaps, &CAppSettings::setAutoScrollLaps},
                    {ID_LAPS_SAVE, ID_LAPS_COPY, ID_LAPS_CLEAR})
{
}

void CLapCommands::AddButtons()
{
    AddEntry(CCommandsWndEntry::Button, ID_LAPS_LAP, QStringLiteral("Lap"), 0);
    AddEntry(CCommandsWndEntry::Button, ID_LAPS_SAVE, QStringLiteral("Save..."), 0);
    AddEntry(CCommandsWndEntry::Button, ID_LAPS_COPY, QStringLiteral("Copy"), 0);
    AddEntry(CCommandsWndEntry::Button, ID_LAPS_CLEAR, QStringLiteral("Clear..."), 0);
    AddEntry(CCommandsWndEntry::Button, ID_LAPS_SETTINGS, QStringLiteral("Settings..."), 0);
}

void CLapCommands::SetNote(const QString& text)
{
    if (auto* list = dynamic_cast<CLapListCtrl*>(m_pList))
        list->SetRowNote(m_nCurrentRow, text);
}

void CLapCommands::OnNewNote()
{
    if (auto* list = dynamic_cast<CLapListCtrl*>(m_pList))
        list->RunMenuCommand(ID_LAPS_NEW_NOTE, -1);
}

// --- Pane -------------------------------------------------------------------------------------

CLapContainer::CLapContainer(CAppSettings& settings) : m_settings(settings), m_strip(settings), m_info(settings)
{
    for (int k = 1; k <= 4; ++k)
        m_lists[size_t(k - 1)].SetKind(k);
}

CLapContainer::~CLapContainer()
{
    if (g_pLapsPane == this)
        RegisterLapsPane(nullptr);
    for (CLapListCtrl& l : m_lists)
        if (l.IsWindow())
            l.DestroyWindow();
    if (m_info.IsWindow())
        m_info.DestroyWindow();
}

BOOL CLapContainer::Create(CWnd* parent, UINT id)
{
    return CWnd::Create(QString(), WS_CHILD, CRect(0, 0, 0, 0), parent, id);
}

BOOL CLapContainer::CreatePane(CWnd* tabParent, UINT id)
{
    if (IsWindow())
        return TRUE;
    return Create(tabParent, id);
}

int CLapContainer::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_nInfoWidth = m_settings.lapInfoWidth();
    if (!m_placeholder.Create(QString(), WS_CHILD, CRect(0, 0, 0, 0), this, 2))
        return -1;
    if (!m_strip.Create(CRect(0, 0, 0, kStripHeight), this))
        return -1;
    m_strip.ShowWindow(SW_SHOWNOACTIVATE);
    if (!m_sizer.Create(CRect(500, 0, 506, 0), this))
        return -1;
    // The lists asked for before the pane had its window, and the info list
    // with them; the others are made when first asked for.
    bool anyList = false;
    for (int k = 1; k <= 4; ++k)
        if (m_listWanted[size_t(k - 1)]) {
            if (!MakeLapList(k))
                return -1;
            anyList = true;
        }
    if (anyList && !MakeInfoList())
        return -1;
    // The commands below the lists come after them.
    if (anyList)
        m_strip.FollowInTabOrder(&m_info);
    ShowPlaceholder();
    return 0;
}

// Kept in the settings as it changes: the pane may outlive the program's
// saving of them.
void CLapContainer::SetInfoWidth(int width)
{
    m_nInfoWidth = width;
    m_settings.setLapInfoWidth(width);
    Layout(m_pCurrent);
}

CLapListCtrl* CLapContainer::GetLapList(int kind)
{
    if (!IsTimerKind(kind))
        return nullptr;
    m_listWanted[size_t(kind - 1)] = true;
    CLapListCtrl& list = m_lists[size_t(kind - 1)];
    if (!IsWindow() || list.IsWindow())
        return &list;
    // Made after the pane, the lists take the places among the pane's parts,
    // and in the order of the Tab key, they had when all were made with it:
    // in kind order after the sizer, the info list last.
    QWidget* after = &m_sizer;
    for (int k = 1; k < kind; ++k)
        if (m_lists[size_t(k - 1)].IsWindow())
            after = &m_lists[size_t(k - 1)];
    if (!MakeLapList(kind))
        return &list;
    for (int k = kind + 1; k <= 5; ++k) {
        CWnd* next = k <= 4 ? static_cast<CWnd*>(&m_lists[size_t(k - 1)]) : &m_info;
        if (next->IsWindow()) {
            list.stackUnder(next);
            break;
        }
    }
    FollowInTabOrder(list, after);
    // The info list is made with the first lap list: the two are shown together.
    if (!m_info.IsWindow() && MakeInfoList())
        FollowInTabOrder(m_info, &list);
    // The commands below the lists come after them.
    m_strip.FollowInTabOrder(m_info.IsWindow() ? static_cast<QWidget*>(&m_info) : &list);
    return &list;
}

bool CLapContainer::MakeInfoList() { return m_info.IsWindow() || m_info.Create(this); }

bool CLapContainer::MakeLapList(int kind)
{
    CLapListCtrl& list = m_lists[size_t(kind - 1)];
    if (list.IsWindow())
        return true;
    list.SetPane(this);
    return list.Create(QString(), this);
}

// The Tab key visits the widgets that take the focus by it in the window's
// chain, where a window made late comes last: `part` is moved to follow
// `after` (or the last such widget before it).
void CLapContainer::FollowInTabOrder(QWidget& part, QWidget* after)
{
    const auto isPart = [&part](const QWidget* w) { return w == &part || part.isAncestorOf(w); };
    const auto isStop = [](const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; };
    QWidget* before = after;
    while (before && !isPart(before) && !isStop(before))
        before = before->previousInFocusChain();
    if (before && !isPart(before)) {
        QWidget::setTabOrder(before, &part);
        return;
    }
    // Nothing before its place takes the focus: the stops from there on follow it.
    QWidget* last = &part;
    for (QWidget* w = after->nextInFocusChain(); w && !isPart(w);) {
        QWidget* following = w->nextInFocusChain();
        if (isStop(w)) {
            QWidget::setTabOrder(last, w);
            last = w;
        }
        w = following;
    }
}

CLapListCtrl* CLapContainer::ListFor(CWnd* wnd)
{
    auto* timer = dynamic_cast<CTimerWnd*>(wnd);
    return timer ? GetLapList(timer->GetWndKind()) : nullptr;
}

CLapListCtrl* CLapContainer::MadeListFor(CWnd* wnd)
{
    auto* timer = dynamic_cast<CTimerWnd*>(wnd);
    return timer && IsLapListMade(timer->GetWndKind()) ? &m_lists[size_t(timer->GetWndKind() - 1)] : nullptr;
}

void CLapContainer::ShowLaps(IListedWnd* wnd) { ShowLaps(wnd ? wnd->ListedWindow() : nullptr); }

void CLapContainer::ShowLaps(CWnd* wnd)
{
    CLapListCtrl* list = ListFor(wnd);
    auto* timer = dynamic_cast<CTimerWnd*>(wnd);
    if (timer)
        m_info.SetTimer(timer, 0, 0);
    if (!list) {
        ShowPlaceholder();
        return;
    }
    if (list->GetTimer() == timer && list->IsWindow() && list->IsWindowVisible() && m_pCurrent == list)
        return;
    if (list->GetTimer() != timer) {
        list->DeleteAllEntries(0);
        list->Fill(timer);
        if (list->GetRowCount() > 0) {
            list->SetCurSel(list->GetRowCount() - 1, 1, 1, 0);
            list->RedrawList(1);
        }
    }
    for (CLapListCtrl& l : m_lists)
        if (&l != list && l.IsWindow())
            l.ShowWindow(SW_HIDE);
    m_pCurrent = list;
    if (!IsWindow())
        return;
    m_placeholder.ShowWindow(SW_HIDE);
    list->ShowWindow(SW_SHOW);
    m_sizer.ShowWindow(SW_SHOW);
    m_info.ShowWindow(SW_SHOW);
    m_strip.ShowWindow(SW_SHOWNOACTIVATE);
    Layout(list);
    m_strip.SetList(list, list->GetCurrentRow());
    UpdateLapButton(wnd);
    UpdateTitle();
}

void CLapContainer::RefreshLaps(CWnd* wnd)
{
    CLapListCtrl* list = ListFor(wnd);
    if (!list)
        return;
    auto* timer = static_cast<CTimerWnd*>(wnd);
    // The lists refill for the timer they show. One showing another timer
    // keeps it: a timer whose laps change wholesale while another of its
    // kind is shown (Play All resets every timer's lap counts, the sheet's
    // Clear History/Laps clears them all) is refilled when it is shown.
    if (!m_info.GetTimer() || m_info.GetTimer() == timer)
        m_info.SetTimer(timer, 1, 0);
    if (list->GetTimer() && list->GetTimer() != timer)
        return;
    list->DeleteAllEntries(0);
    list->Fill(timer);
    if (list->GetRowCount() > 0) {
        list->SetCurSel(list->GetRowCount() - 1, 1, 1, 0);
        list->RedrawList(1);
    }
    if (list == m_pCurrent)
        m_strip.SetList(list, list->GetCurrentRow());
    UpdateLapButton(wnd);
}

void CLapContainer::AddRecord(CWnd* wnd, const CLapData* record)
{
    // A list never asked for shows no timer's records.
    CLapListCtrl* list = MadeListFor(wnd);
    if (!list || !record || list->GetTimer() != wnd)
        return;
    if (m_info.GetTimer() == wnd)
        m_info.SetLapCount(record->m_key, record->m_nLapNumber);
    list->AddLapRow(record, -2);
    m_strip.UpdateButtons();
}

void CLapContainer::Layout(CLapListCtrl* list)
{
    if (!IsWindow())
        return;
    const CRect rc = GetClientRect();
    // A pane too narrow for the commands side by side gives them more rows.
    const int stripHeight = CCommandsWnd::kRowHeight * m_strip.RowsForWidth(rc.Width());
    if (!list) {
        ShowPlaceholder();
    } else {
        const int w = m_nInfoWidth;
        int x = rc.right - w - kSizerWidth;
        int infoLeft = rc.right - w;
        if (x < rc.left) {
            x = rc.left;
            infoLeft = rc.left + kSizerWidth;
        }
        const int h = std::max(0, rc.bottom - rc.top - stripHeight);
        m_sizer.SetWindowPos(nullptr, x, rc.top, kSizerWidth, h, SWP_NOZORDER | SWP_NOACTIVATE);
        for (CKestrumListCtrl* l : {static_cast<CKestrumListCtrl*>(list), static_cast<CKestrumListCtrl*>(&m_info)}) {
            l->m_nFixedHeight = h;
            l->m_nMaxRows = -1;
            l->ClampScrollPos();
            l->UpdateScrollBar();
            l->UpdateHeader();
        }
        list->SetWindowPos(nullptr, rc.left, rc.top, std::max(0, x - rc.left), h, SWP_NOZORDER | SWP_NOACTIVATE);
        m_info.SetWindowPos(nullptr, infoLeft, rc.top, std::max(0, rc.right - infoLeft), h,
                            SWP_NOZORDER | SWP_NOACTIVATE);
        // Painted by the event loop: the timer that shows its laps here is
        // being made current, and painting now would flush the main window.
        list->Invalidate();
        m_info.Invalidate();
        m_sizer.Invalidate();
    }
    m_strip.SetWindowPos(nullptr, rc.left, rc.bottom - stripHeight, rc.Width(), stripHeight,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    m_strip.Invalidate();
}

void CLapContainer::ShowPlaceholder()
{
    if (!IsWindow())
        return;
    const CRect rc = GetClientRect();
    m_placeholder.SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    m_placeholder.ShowWindow(SW_SHOW);
    if (m_pCurrent && m_pCurrent->IsWindow())
        m_pCurrent->ShowWindow(SW_HIDE);
    m_strip.ShowWindow(SW_HIDE);
    if (m_info.IsWindow())
        m_info.ShowWindow(SW_HIDE);
    m_sizer.ShowWindow(SW_HIDE);
    m_pCurrent = nullptr;
    m_strip.SetList(nullptr, -1);
    UpdateTitle();
}

void CLapContainer::UpdateTitle()
{
    if (!IsWindow())
        return;
    SetWindowText(m_pCurrent ? m_pCurrent->GetCaption() : kLapsTitle);
    if (CListMan* man = GetListMan(); man && man->GetLapsPane() == this)
        if (IListsPane* pane = man->GetListsPane())
            pane->UpdateTabTitle(this);
}

void CLapContainer::UpdateLapButton(CWnd* wnd)
{
    CLapListCtrl* list = MadeListFor(wnd);
    if (list && list->GetTimer() == wnd && list == m_pCurrent)
        if (CCommandsWndEntry* e = m_strip.FindEntry(ID_LAPS_LAP)) {
            const auto* base = static_cast<CBaseWnd*>(wnd);
            e->SetText(base->GetWndType() == WT_COUNTER ? QStringLiteral("Add") : QStringLiteral("Lap"));
        }
    m_strip.UpdateButtons();
}

void CLapContainer::FocusNoteEdit() { m_strip.FocusNoteEdit(); }

bool CLapContainer::IsTypingNote() const { return m_strip.HasFocusInside(); }

bool CLapContainer::IsAutoScrollChecked() const { return m_strip.IsAutoScrollOn(); }

void CLapContainer::OnListChanged()
{
    m_strip.UpdateButtons();
    UpdateTitle();
}

void CLapContainer::OnCurrentRowChanged(CLapListCtrl* list, int row) { m_strip.SetList(list, row); }

CTimerWnd* CLapContainer::CurrentTimer() const
{
    IToolWindowFrame* frame = GetToolWindowFrame();
    return frame ? dynamic_cast<CTimerWnd*>(frame->GetCurrentWindow()) : nullptr;
}

void CLapContainer::OnLap()
{
    // A counter counts one up (and shows it), as its + button does: the
    // reverse option turns the keys round, not the buttons. A timer takes a
    // plain lap.
    if (auto* counter = dynamic_cast<CAdvCounterWnd*>(CurrentTimer()))
        counter->Step(!counter->Model().ReversesLapKeys());
    else if (CTimerWnd* t = CurrentTimer())
        t->Model().RecordLapKey(u' ', true);
}

void CLapContainer::OnSave()
{
    if (CTimerWnd* t = CurrentTimer())
        t->ExportLaps(true);
}

void CLapContainer::OnCopy()
{
    CTimerWnd* t = CurrentTimer();
    // The export reports its own failure; the tip only follows a copy that arrived.
    if (t && t->ExportLaps(false))
        m_strip.ShowCopiedTip(QStringLiteral("The data have been copied to the clipboard"));
}

void CLapContainer::OnClear()
{
    CTimerWnd* t = CurrentTimer();
    if (!t)
        return;
    // The timer asked about can close while the question is up.
    const CLoopOwnerWatch asked(t);
    if (MessageBox(
            this,
            QStringLiteral("Are you sure you want to clear all the laps for this timer? This command is irreversible."),
            QStringLiteral("Confirm"), MB_OKCANCEL | MB_ICONQUESTION) != IDOK ||
        !asked)
        return;
    // The lists let go of the records before the timer deletes them.
    for (CLapListCtrl& l : m_lists)
        if (l.GetTimer() == t) {
            l.DeleteAllEntries(1);
            l.UpdateCaption();
        }
    t->Model().ClearLaps();
    t->MarkModified(MOD_LAP_RECORDED);
    RefreshLaps(t);
}

void CLapContainer::OnSettings()
{
    if (CTimerWnd* t = m_info.GetTimer()) {
        CLapSettingsExDlg dlg(t, u' ', this);
        dlg.DoModalFor(t); // ends with the timer
    }
}

void CLapContainer::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Layout(m_pCurrent);
}

BOOL CLapContainer::OnCommand(WPARAM wParam, LPARAM lParam)
{
    void (CLapContainer::*handler)() = nullptr;
    switch (LOWORD(wParam)) {
    case ID_LAPS_LAP: handler = &CLapContainer::OnLap; break;
    case ID_LAPS_SAVE: handler = &CLapContainer::OnSave; break;
    case ID_LAPS_COPY: handler = &CLapContainer::OnCopy; break;
    case ID_LAPS_CLEAR: handler = &CLapContainer::OnClear; break;
    case ID_LAPS_SETTINGS: handler = &CLapContainer::OnSettings; break;
    default: return CWnd::OnCommand(wParam, lParam);
    }
    // The strip's buttons take no focus: a field being typed in (a counter's
    // count) keeps it. Its entry is taken first, so that the command (and
    // the lap settings it opens) starts from what the field shows, as after
    // a click anywhere else.
    if (CMainFrame* frame = GetMainFrame())
        frame->CommitFocusedEntry();
    (this->*handler)();
    return TRUE;
}

LRESULT CLapContainer::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SHOWWINDOW:
        if (wParam)
            UpdateTitle();
        break;
    case WM_SIZER_DRAGGED: {
        const int width = GetClientRect().Width();
        int w = m_nInfoWidth - int(lParam);
        if (w < 0)
            w = 0;
        else
            w = std::min(w, width - kSizerWidth);
        SetInfoWidth(std::max(0, w));
        return 0;
    }
    case WM_SIZER_RESET: SetInfoWidth(kDefaultInfoWidth); return 0;
    case WM_COMMANDHELP: HelpTopics::ShowTopic(kLapsHelpId); return 1;
    case WM_HELPHITTEST: return kLapsHelpId;
    default: break;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

// --- Registration ------------------------------------------------------------------------------

CLapContainer* GetLapContainer() { return g_pLapsPane; }

void ConnectLapsPane(CTimerWnd& timer, CLapContainer& pane)
{
    QObject::connect(&timer, &CTimerWnd::lapRecordAdded, &pane, &CLapContainer::AddRecord);
    QObject::connect(&timer, &CTimerWnd::lapsChanged, &pane, &CLapContainer::RefreshLaps);
}

void RegisterLapsPane(CLapContainer* pane)
{
    CLapContainer* old = g_pLapsPane;
    g_pLapsPane = pane;
    if (CListMan* man = GetListMan()) {
        if (pane)
            man->SetLapsPane(pane);
        else if (old && man->GetLapsPane() == static_cast<ILapsPane*>(old))
            man->SetLapsPane(nullptr);
    }
}
