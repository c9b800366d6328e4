/*
 * A pane that keeps one history list per sheet and shows the current sheet's list above a strip of
 * commands (save, copy, clear, auto-scroll, notes). Each slot pairs a sheet with its list. A list
 * gets its window only when the pane is visible and the list's slot is current; until then a
 * hidden widget holds its place in the Tab order. RecalcLayout does the central work: it creates
 * the window, sizes the list and the strip, and updates the title. When no list is current, the
 * placeholder is shown instead. Hub messages reach lists without a window through this pane's
 * WindowProc.
 */
#include "timers/HistoryContainer.h"

#include "foundation/KestrumMessages.h"
#include "controls/StandardButton.h"
#include "foundation/KestrumMessages.h"
#include "platform/system/HelpTopics.h"
#include "platform/system/LoopOwner.h"
#include "platform/system/PlatformControls.h"
#include "platform/system/UiServices.h"
#include "shell/AppSettings.h"
#include "core/ModeFile.h"
#include "shell/NotifyHub.h"
#include "shell/SheetHost.h"
#include "timers/HistoryListCtrl.h"
#include "core/LapData.h"

namespace {
// Set by RegisterHistoryStore and cleared by the destructor only while it still points at that
// pane.
CHistoryContainer* g_pHistoryPane = nullptr;
// Used both to show the help topic and to answer help hit tests.
constexpr uint32_t kHistoryHelpId = 0x20245;
const QString kHistoryTitle = QStringLiteral("History");
} // namespace

HistoryHubSet& HistoryHubs()
{
    // A function-local static, created on first use and shared by every caller.
    static HistoryHubSet hubs;
    return hubs;
}

void HistoryHubSet::Subscribe(CWnd* wnd) const
{
    // The settings hub subscribes with 1 and the app hub with 0; a null hub is skipped, and
    // Unsubscribe mirrors this.
    if (settings)
        settings->Subscribe(wnd, 1);
    if (app)
        app->Subscribe(wnd, 0);
}

void HistoryHubSet::Unsubscribe(CWnd* wnd) const
{
    if (settings)
        settings->Unsubscribe(wnd, 1);
    if (app)
        app->Unsubscribe(wnd, 0);
}

// --- Strip ------------------------------------------------------------------------------------

CHistoryCommands::CHistoryCommands(CAppSettings& settings)
    : CPaneCommands(settings, ID_HISTORY_AUTOSCROLL,
                    {&CAppSettings::autoScrollHistory, &CAppSettings::setAutoScrollHistory},
                    {ID_HISTORY_SAVE, ID_HISTORY_COPY, ID_HISTORY_CLEAR})
{
}

void CHistoryCommands::AddButtons()
{
    // The ids match those given to the base constructor.
    AddEntry(CCommandsWndEntry::Button, ID_HISTORY_SAVE, QStringLiteral("Save..."), 0);
    AddEntry(CCommandsWndEntry::Button, ID_HISTORY_COPY, QStringLiteral("Copy"), 0);
    AddEntry(CCommandsWndEntry::Button, ID_HISTORY_CLEAR, QStringLiteral("Clear..."), 0);
}

void CHistoryCommands::SetNote(const QString& text)
{
    // The note goes to m_nCurrentRow, and only when the strip's list is a history list.
    if (auto* list = dynamic_cast<CHistoryListCtrl*>(m_pList))
        list->SetRowNote(m_nCurrentRow, text);
}

void CHistoryCommands::OnNewNote()
{
    if (auto* list = dynamic_cast<CHistoryListCtrl*>(m_pList))
        list->InsertNote(-2);
}

// --- Pane -------------------------------------------------------------------------------------

CHistoryContainer::CHistoryContainer(CAppSettings& settings) : m_settings(settings), m_strip(settings) {}

CHistoryContainer::~CHistoryContainer()
{
    // The global store and pane pointers are cleared only if they still refer to this pane.
    if (GetSheetHistoryStore() == this)
        SetSheetHistoryStore(nullptr);
    if (g_pHistoryPane == this)
        g_pHistoryPane = nullptr;
    // Only the windows are destroyed here; the list objects are freed with their slots.
    for (Slot& s : m_slots)
        if (s.list && s.list->IsWindow())
            s.list->DestroyWindow();
}

BOOL CHistoryContainer::Create(CWnd* parent, UINT id)
{
    // Created without WS_VISIBLE and with an empty rect; the parent sizes and shows it.
    return CWnd::Create(kHistoryTitle, WS_CHILD, CRect(0, 0, 0, 0), parent, id);
}

int CHistoryContainer::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_placeholder.Create(QString(), WS_CHILD, CRect(0, 0, 0, 0), this, 2);
    m_strip.Create(CRect(0, 0, 0, kStripHeight), this);
    m_strip.UpdateButtons();
    // For the lists not yet made, which the hubs do not reach.
    HistoryHubs().Subscribe(this);
    UpdateTitle();
    // With no slot current yet, this shows the placeholder.
    RecalcLayout(1);
    return 0;
}

void CHistoryContainer::OnDestroy()
{
    HistoryHubs().Unsubscribe(this);
    CWnd::OnDestroy();
}

bool CHistoryContainer::MakeListWindow(CHistoryListCtrl* list)
{
    // A sheet's list keeps its rows without a window until the pane first
    // shows it (the pane's tab behind another, or another sheet active): the
    // window is made then and shows the rows added until then.
    if (list->IsWindow() || !isVisible() || !list->Create(kHistoryTitle, this))
        return false;
    // The Tab key reaches it where it would have, made with its sheet.
    const int index = FindSlot(list);
    if (QWidget* place = index >= 0 ? m_slots[size_t(index)].tabPlace.data() : nullptr) {
        // The list is placed right after its placeholder in the chain, and then the placeholder is
        // deleted, so the list takes its place.
        QWidget::setTabOrder(place, list);
        delete place;
    }
    // The commands below the lists come after the last of them.
    QWidget* last = list;
    // Walks the pane's part of the focus chain to find the last history list.
    for (QWidget* w = nextInFocusChain(); w && w != this && isAncestorOf(w); w = w->nextInFocusChain())
        if (dynamic_cast<CHistoryListCtrl*>(w))
            last = w;
    m_strip.FollowInTabOrder(last);
    return true;
}

int CHistoryContainer::FindSlot(const ISheetWindows* sheet) const
{
    // A linear search that returns the first matching slot, or -1 when none matches.
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].sheet == sheet)
            return static_cast<int>(i);
    return -1;
}

int CHistoryContainer::FindSlot(const CHistoryListCtrl* list) const
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].list.get() == list)
            return static_cast<int>(i);
    return -1;
}

CHistoryListCtrl* CHistoryContainer::GetList(int index) const
{
    // Out-of-range indexes, including the -1 from FindSlot, give nullptr, so FindList of an
    // unknown sheet is null.
    if (index < 0 || index >= GetSlotCount())
        return nullptr;
    return m_slots[static_cast<size_t>(index)].list.get();
}

CHistoryListCtrl* CHistoryContainer::FindList(const ISheetWindows* sheet) const { return GetList(FindSlot(sheet)); }

int CHistoryContainer::AddSheet(ISheetWindows* sheet)
{
    Slot slot;
    slot.sheet = sheet;
    slot.list = std::make_unique<CHistoryListCtrl>(sheet, m_settings);
    slot.list->SetPane(this);
    // Until the list has a window, its caption is the pane's title.
    slot.list->UpdateCaption(); // the pane's title while the list has no window
    // The Tab placeholder is made only when the pane window exists; otherwise tabPlace stays null.
    if (IsWindow()) {
        // Holds the list's place in the Tab key's order (a widget made late
        // comes last in the window's chain) until the list is made: a stop
        // the key never lands on, hidden and disabled.
        auto* place = new QWidget(this);
        place->setFocusPolicy(Qt::TabFocus);
        place->setEnabled(false);
        place->hide();
        slot.tabPlace = place;
    }
    m_slots.push_back(std::move(slot));
    // The new slot is always appended, so its index is the last one.
    return GetSlotCount() - 1;
}

void CHistoryContainer::RemoveSheet(ISheetWindows* sheet)
{
    const int index = FindSlot(sheet);
    if (index == -1)
        return;
    RemoveSheetAt(index);
}

void CHistoryContainer::RemoveSheetAt(int index)
{
    if (index < 0 || index >= GetSlotCount())
        return;
    // Example: with slot 3 current, removing slot 1 makes 2 current; removing slot 3 leaves none
    // current.
    if (m_nCurrent == index)
        m_nCurrent = -1;
    else if (m_nCurrent > index)
        --m_nCurrent;
    Slot& slot = m_slots[static_cast<size_t>(index)];
    // tabPlace is a QPointer, so it is already null if MakeListWindow deleted the placeholder.
    delete slot.tabPlace.data();
    // The strip lets go of the list before the list's window is destroyed.
    if (m_strip.GetList() == slot.list.get())
        m_strip.SetList(nullptr, -1);
    if (slot.list && slot.list->IsWindow())
        slot.list->DestroyWindow();
    m_slots.erase(m_slots.begin() + index);
    RecalcLayout(1);
}

void CHistoryContainer::ShowSheet(ISheetWindows* sheet) { SetCurrentSlot(FindSlot(sheet)); }

void CHistoryContainer::SetCurrentSlot(int index)
{
    // The old list is hidden only when the current slot actually changes.
    if (CHistoryListCtrl* old = GetCurrentList(); old && old->IsWindow() && index != m_nCurrent)
        old->ShowWindow(SW_HIDE);
    // An out-of-range index leaves no slot current, and RecalcLayout then shows the placeholder.
    m_nCurrent = (index >= 0 && index < GetSlotCount()) ? index : -1;
    RecalcLayout(1);
}

RecordResult CHistoryContainer::SerializeHistory(ISheetWindows* sheet, CFileObject& file, bool saving)
{
    CHistoryListCtrl* list = FindList(sheet);
    if (!list)
        return SerializeEmptyHistory(file, saving);
    const RecordResult result = list->Serialize(file, saving);
    // Only loading changes the rows, so only loading refreshes the buttons and title.
    if (!saving) {
        m_strip.UpdateButtons();
        UpdateTitle();
    }
    return result;
}

void CHistoryContainer::ClearSheetHistory(ISheetWindows* sheet)
{
    CHistoryListCtrl* list = FindList(sheet);
    if (!list)
        return;
    const bool hadRows = list->GetRowCount() > 0;
    list->DeleteAllEntries(1);
    if (list->IsWindow())
        list->RedrawWindow();
    // Clearing an already empty history leaves the sheet unmarked.
    if (hadRows)
        list->MarkSheetChanged();
    m_strip.UpdateButtons();
    UpdateTitle();
}

void CHistoryContainer::AddRecord(CWnd* timer, const CLapData& record)
{
    if (!timer)
        return;
    // The sheet is taken to be the timer's parent window.
    CHistoryListCtrl* list = FindList(dynamic_cast<ISheetWindows*>(timer->GetParent()));
    if (!list)
        return;
    list->AddEntry(timer, record, -2, 1, nullptr);
    m_strip.UpdateButtons();
    UpdateTitle();
}

void CHistoryContainer::RefreshWindowEntries(CWnd* window)
{
    if (window) {
        if (CHistoryListCtrl* list = FindList(dynamic_cast<ISheetWindows*>(window->GetParent())))
            list->RefreshWindowEntries(window);
        return;
    }
    // A null window refreshes the entries in every list.
    for (Slot& s : m_slots)
        s.list->RefreshWindowEntries(nullptr);
}

void CHistoryContainer::RecalcLayout(int updateTitle)
{
    if (!IsWindow())
        return;
    CHistoryListCtrl* list = GetCurrentList();
    if (!list) {
        ShowPlaceholder();
        return;
    }
    const bool made = MakeListWindow(list);
    m_placeholder.ShowWindow(SW_HIDE);
    m_strip.ShowWindow(SW_SHOWNOACTIVATE);
    const CRect rc = GetClientRect();
    // A pane too narrow for the commands side by side gives them more rows.
    const int stripHeight = CCommandsWnd::kRowHeight * m_strip.RowsForWidth(rc.Width());
    const int h = rc.Height() - stripHeight;
    // The fixed height and row limit are set even while the list has no window yet.
    list->m_nFixedHeight = h;
    list->m_nMaxRows = -1;
    if (list->IsWindow()) {
        list->ClampScrollPos();
        list->UpdateScrollBar();
        list->UpdateHeader();
        list->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), h > 0 ? h : 0,
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        // The current row, kept in view as it changed, is in view as the list first shows.
        if (made)
            list->EnsureVisible(list->GetCurrentRow(), 0);
    }
    m_strip.SetList(list, list->GetCurrentRow());
    m_strip.SetWindowPos(nullptr, rc.left, rc.bottom - stripHeight, rc.Width(), stripHeight,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    m_strip.RedrawWindow();
    m_strip.UpdateButtons();
    UpdateTitle();
    if (updateTitle)
        UpdateTitle();
    RedrawWindow();
}

void CHistoryContainer::ShowPlaceholder()
{
    if (!IsWindow())
        return;
    const CRect rc = GetClientRect();
    m_placeholder.SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    m_placeholder.ShowWindow(SW_SHOW);
    if (CHistoryListCtrl* list = GetCurrentList(); list && list->IsWindow())
        list->ShowWindow(SW_HIDE);
    // Leaves no slot current, so the strip and title follow the placeholder.
    m_nCurrent = -1;
    m_strip.SetList(nullptr, -1);
    UpdateTitle();
    m_strip.ShowWindow(SW_HIDE);
    m_placeholder.RedrawWindow();
}

void CHistoryContainer::UpdateTitle()
{
    if (!IsWindow())
        return;
    CHistoryListCtrl* list = GetCurrentList();
    SetWindowText(list ? list->GetCaption() : kHistoryTitle);
    // The lists pane's tab title is updated only when this pane is the list manager's history
    // pane.
    if (CListMan* man = GetListMan(); man && man->GetHistoryPane() == this)
        if (IListsPane* pane = man->GetListsPane())
            pane->UpdateTabTitle(this);
}

void CHistoryContainer::FocusNoteEdit() { m_strip.FocusNoteEdit(); }

bool CHistoryContainer::IsTypingNote() const { return m_strip.HasFocusInside(); }

bool CHistoryContainer::IsAutoScrollChecked() const { return m_strip.IsAutoScrollOn(); }

void CHistoryContainer::OnListChanged()
{
    m_strip.UpdateButtons();
    UpdateTitle();
}

void CHistoryContainer::OnCurrentRowChanged(CHistoryListCtrl* list, int row) { m_strip.SetList(list, row); }

void CHistoryContainer::OnSave()
{
    // Export(true) saves the list; OnCopy uses Export(false) to copy it to the clipboard.
    if (CHistoryListCtrl* list = GetCurrentList())
        list->Export(true);
}

void CHistoryContainer::OnCopy()
{
    CHistoryListCtrl* list = GetCurrentList();
    // The tip only follows a copy that arrived.
    if (list && list->Export(false))
        m_strip.ShowCopiedTip(QStringLiteral("Your history has been copied to the clipboard"));
}

void CHistoryContainer::OnClear()
{
    // The question is about the sheet shown now. While it is up a timer's
    // question can bring another sheet forward, or the sheet can close: the
    // answer clears the history of the sheet asked about, and only that.
    CHistoryListCtrl* list = GetCurrentList();
    const CLoopOwnerWatch asked(list);
    if (MessageBox(
            this,
            QStringLiteral("Are you sure you want to clear the history for this sheet? This command is irreversible."),
            QStringLiteral("Confirm"), MB_OKCANCEL | MB_ICONQUESTION) != IDOK ||
        !asked)
        return;
    // With no current sheet nothing is cleared, but the buttons and title are still refreshed.
    if (list) {
        const bool hadRows = list->GetRowCount() > 0;
        list->DeleteAllEntries(1);
        if (list->IsWindow())
            list->RedrawWindow();
        if (hadRows)
            list->MarkSheetChanged();
    }
    m_strip.UpdateButtons();
    UpdateTitle();
}

void CHistoryContainer::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // Passes 0 because resizing does not call for a title update.
    RecalcLayout(0);
}

BOOL CHistoryContainer::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_HISTORY_SAVE: OnSave(); return TRUE;
    case ID_HISTORY_COPY: OnCopy(); return TRUE;
    case ID_HISTORY_CLEAR: OnClear(); return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
    }
}

void CHistoryContainer::showEvent(QShowEvent* event)
{
    CWnd::showEvent(event);
    // The list's window is created on the first show after it became current.
    if (CHistoryListCtrl* list = GetCurrentList(); list && !list->IsWindow())
        RecalcLayout(1);
}

LRESULT CHistoryContainer::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A nonzero wParam means the pane is being shown.
    if (msg == WM_SHOWWINDOW && wParam)
        UpdateTitle();
    if (msg == WM_FORMAT_CHANGED || msg == WM_SHEETWND_CLOSED) {
        // A list with a window hears the hubs itself.
        for (Slot& s : m_slots)
            if (s.list && !s.list->IsWindow())
                s.list->OnHubMessage(msg, wParam, lParam);
        return 0;
    }
    if (msg == WM_COMMANDHELP) {
        HelpTopics::ShowTopic(kHistoryHelpId);
        // Returning 1 marks the help command as handled.
        return 1;
    }
    if (msg == WM_HELPHITTEST)
        return kHistoryHelpId;
    return CWnd::WindowProc(msg, wParam, lParam);
}

CHistoryContainer* GetHistoryContainer() { return g_pHistoryPane; }

void RegisterHistoryStore(CHistoryContainer* pane)
{
    g_pHistoryPane = pane;
    SetSheetHistoryStore(pane);
    // The app hub is set only once, on the first registration.
    if (!HistoryHubs().app)
        HistoryHubs().app = GetAppHub();
    if (CListMan* man = GetListMan())
        man->SetHistoryPane(pane);
}

void CHistoryContainer::AddSheet(IListedSheet* sheet)
{
    const int index = AddSheet(dynamic_cast<ISheetWindows*>(sheet));
    // The sheet keeps a list index it already has; only a negative index is replaced.
    if (sheet && index >= 0 && sheet->GetListIndex() < 0)
        sheet->SetListIndex(index);
}

void CHistoryContainer::ShowSheet(IListedSheet* sheet) { ShowSheet(dynamic_cast<ISheetWindows*>(sheet)); }

void CHistoryContainer::RefreshWindowEntries(IListedWnd* wnd)
{
    RefreshWindowEntries(wnd ? wnd->ListedWindow() : nullptr);
}

bool CHistoryContainer::SerializeHistory(IListedSheet* sheet, void* archive)
{
    auto* file = static_cast<CModeFile*>(archive);
    // A null archive gives false; the file's mode decides whether to save or load; only
    // RecordResult::Failed counts as failure.
    return file && SerializeHistory(dynamic_cast<ISheetWindows*>(sheet), *file,
                                    file->GetMode() == CModeFile::modeSave) != RecordResult::Failed;
}
