/*
 * Shows a timer window's log records as list rows whose columns depend on the timer kind, with
 * each row's item pointing at a CLapData record owned by the timer. Fill rebuilds every row from
 * the model, while AddLapRow and NoteAdded insert single rows. Menu commands and note drags change
 * the model through the timer and then mark it modified. Rows hold raw pointers into the timer's
 * records, so the list drops them without reading them when the timer is destroyed or its sheet
 * window closes. The optional pane is told about caption, selection and list changes, and it
 * decides auto scroll and note focus.
 */
#include "timers/LapListCtrl.h"

#include "platform/system/LoopOwner.h"
#include "foundation/KestrumMessages.h"
#include "platform/system/UiServices.h"
#include "shell/SheetHost.h"
#include "shell/TimeText.h"
#include "timers/HistoryContainer.h"
#include "timers/HistoryListCtrl.h"
#include "timers/LapContainer.h"
#include "timers/TimerWnd.h"

#include <QCursor>

namespace {

const QString kLapsTitle = QStringLiteral("Laps");
const QString kNoteTitle = QStringLiteral("Note");

const MenuTableItem kRowMenu[] = {
    {ID_LAPS_GOTO, "Go To Window", 0},
    {ID_LAPS_REMOVE, "Remove From Laps", 0},
    {0, nullptr, MF_SEPARATOR},
    {ID_LAPS_NOTE_BEFORE, "Insert Note Before", 0},
    {ID_LAPS_NOTE_AFTER, "Insert Note After", 0},
    {0, nullptr, MF_SEPARATOR},
    {ID_LAPS_NOTE_START, "Insert Note At Start", 0},
    {ID_LAPS_NOTE_END, "Insert Note At End", 0},
};

const MenuTableItem kEmptyMenu[] = {
    {ID_LAPS_GOTO, "View Window", 0},
    {0, nullptr, MF_SEPARATOR},
    {ID_LAPS_NOTE_START, "Insert Note At Start", 0},
    {ID_LAPS_NOTE_END, "Insert Note At End", 0},
    {ID_LAPS_NEW_NOTE, "New Note", 0},
};

CListColumn Col(const char* caption, int width, int flags = 0) { return {width, QString::fromLatin1(caption), flags}; }

QString Duration(const CLapData& r, const CMsTimeSpan& span)
{
    QString out;
    FormatDuration(r.m_nShowMs, span, out, 1);
    return out;
}

} // namespace

// The Notes column is always last for every timer kind, which BuildLapRow and SetRowNote depend
// on. An unknown kind gets no columns.
std::vector<CListColumn> LapListColumns(int kind)
{
    const CListColumn action = Col("Action", 70), lap = Col("Lap #", 50, LCF_RIGHT), date = Col("Date & Time", 150),
                      notes = Col("Notes", 150);
    switch (kind) {
    case KIND_COUNT_UP: return {action, lap, date, Col("Elapsed", 105), Col("Frequency", 80, LCF_RIGHT), notes};
    case KIND_COUNT_DOWN:
        return {action, lap, date, Col("Step (Cycle)", 90), Col("Elapsed", 105), Col("Frequency", 80, LCF_RIGHT),
                notes};
    case KIND_ALARM: return {action, lap, date, Col("Remaining", 105), notes};
    case KIND_NO_TIMER: return {action, lap, date, notes};
    default: return {};
    }
}

// For example, a count-up row has 6 cells: the note goes in cell 5, elapsed time in cell 3 and
// frequency in cell 4. A note row fills only its last cell.
CKestrumListEntry BuildLapRow(const CLapData& r, int kind, const CTimeTextSettings& timeTexts)
{
    const int n = static_cast<int>(LapListColumns(kind).size());
    CKestrumListEntry row(n);
    // The item pointer is non-const, and GetRecord later hands the record out for editing.
    row.m_pItem = const_cast<CLapData*>(&r);
    // With no columns there is no last cell to write.
    if (n == 0)
        return row;
    row.m_cells[size_t(n - 1)] = r.m_strNote;
    if (r.m_nKind == LAP_KIND_NOTE) {
        row.m_strTitle = kNoteTitle;
        row.m_nSpanColumn = n - 1;
        row.m_bHideColourBox = 1;
        return row;
    }
    r.GetActionText(row.m_cells[0]);
    row.m_cells[1] = QString::number(r.m_nLapNumber);
    FormatDateTime(r.m_nShowMs, r.m_time, row.m_cells[2], 0, timeTexts);
    switch (kind) {
    case KIND_COUNT_UP:
        row.m_cells[3] = Duration(r, r.m_elapsed);
        r.GetFrequencyText(row.m_cells[4]);
        break;
    case KIND_COUNT_DOWN:
        // Step and cycle are shown counting from 1. For example, step index 0 of 4 and cycle index
        // 2 of 5 give "1/4 (3/5)".
        row.m_cells[3] = QString::asprintf("%d/%d (%d/%d)", r.m_nStepIndex + 1, r.m_nStepCount, r.m_nCycleIndex + 1,
                                           r.m_nCycleCount);
        row.m_cells[4] = Duration(r, r.m_elapsed);
        r.GetFrequencyText(row.m_cells[5]);
        break;
    case KIND_ALARM: row.m_cells[3] = Duration(r, r.m_remaining); break;
    default: break;
    }
    return row;
}

CLapListCtrl::CLapListCtrl()
{
    m_strTitle = kLapsTitle;
    m_bPlain = 1;
    m_bCollapsible = 0;
    m_bTwoLineRows = 0;
    m_bColourBoxes = 0;
    m_bScrollsItself = 1;
    m_bKeyboard = 1; // its rows are reached and walked by the keys as well
}

// Breaks the destroyed-signal link so TimerGone cannot run for a list that no longer exists.
CLapListCtrl::~CLapListCtrl() { QObject::disconnect(m_timerGone); }

BOOL CLapListCtrl::Create(const QString& title, CWnd* parent)
{
    if (!title.isEmpty())
        m_strTitle = title;
    return CWnd::Create(title, WS_CHILD, CRect(0, 0, 0, 0), parent, 1);
}

void CLapListCtrl::SetKind(int kind)
{
    m_nKind = kind;
    // For a non-timer kind, the kind is stored but the columns are left as they were.
    if (!IsTimerKind(kind))
        return;
    const std::vector<CListColumn> cols = LapListColumns(kind);
    SetColumnCount(static_cast<int>(cols.size()));
    SetColumns(cols.data());
    m_strTitle = kLapsTitle;
}

void CLapListCtrl::SetTimer(CTimerWnd* timer)
{
    // The same timer keeps its existing connection, so the link is never made twice.
    if (m_timer == timer)
        return;
    QObject::disconnect(m_timerGone);
    m_timer = timer;
    // The rows point into the timer's list: they go with the timer.
    if (timer)
        m_timerGone = QObject::connect(timer, &QObject::destroyed, this, [this] { TimerGone(); });
}

void CLapListCtrl::TimerGone()
{
    QObject::disconnect(m_timerGone);
    m_timer = nullptr;
    // The items are the closed timer's records: drop the rows without reading them.
    for (int i = 0; i < GetRowCount(); ++i)
        EntryAt(i).m_pItem = nullptr;
    // With m_timer now null, the following UpdateCaption shows a count of 0.
    DeleteAllEntries(0);
    UpdateCaption();
    if (IsWindow())
        RedrawWindow();
}

CLapData* CLapListCtrl::GetRecord(int row) const
{
    return IsValidRow(row) ? static_cast<CLapData*>(GetEntry(row).m_pItem) : nullptr;
}

void CLapListCtrl::Fill(CTimerWnd* timer)
{
    SetTimer(timer);
    {
        // All rows are rebuilt under one redraw lock. Geometry and painting are updated after the
        // lock is released.
        CListRedrawLock lock(this, false);
        RemoveAllRows();
        if (timer) {
            const CTimeTextSettings timeTexts = timer->Model().TimeTextSettings();
            for (const auto& r : timer->Model().GetRecords())
                InsertRow(-2, BuildLapRow(*r, m_nKind, timeTexts));
        }
        // Selects the last record, or -1 when there are none.
        SetCurrentRow(GetRowCount() - 1);
        UpdateCaption();
    }
    if (IsWindow()) {
        SyncGeometry();
        UpdateScrollBar();
        RedrawWindow();
    }
}

// Returns 0 while a note is being typed, while auto scroll is unchecked, or while a menu is open.
// A list without a pane checks only the menu.
int CLapListCtrl::AutoScroll() const
{
    if (m_pPane) {
        if (m_pPane->IsTypingNote())
            return 0;
        if (!m_pPane->IsAutoScrollChecked())
            return 0;
    }
    return m_bMenuOpen ? 0 : 1;
}

void CLapListCtrl::AddLapRow(const CLapData* record, int position)
{
    if (!record)
        return;
    // Read before the insert, so the new row does not change the result.
    const int autoScroll = AutoScroll();
    // Position -1 means the start, and -2 or anything past the end means the end. For example,
    // with 5 rows, 9 becomes 5. The index InsertEntry returns is the one selected.
    if (position == -1)
        position = 0;
    else if (position == -2 || position > GetRowCount())
        position = GetRowCount();
    position = InsertEntry(position, BuildLapRow(*record, m_nKind, TimeTexts()), 0);
    UpdateCaption();
    if (GetRowCount() > 0) {
        if (autoScroll)
            SetCurSel(position, 1, 1, 1);
        if (IsWindow())
            RedrawWindow();
    }
}

void CLapListCtrl::NoteAdded(CLapData* note, int position)
{
    if (!note)
        return;
    // Applies the same mapping as AddLapRow so the selection lands on the inserted note. That
    // selection happens even when auto scroll is off.
    if (position == -1)
        position = 0;
    else if (position == -2 || position > GetRowCount())
        position = GetRowCount();
    AddLapRow(note, position);
    SetCurSel(position, 1, 1, 0);
    if (m_pPane)
        m_pPane->FocusNoteEdit();
}

void CLapListCtrl::InsertNote(int position)
{
    if (!m_timer)
        return;
    CTimerModel& model = m_timer->Model();
    CLapData* note = nullptr;
    // A position equal to the row count means the end and -1 means the start. Otherwise the note
    // goes before that row's record, and a row without a record adds nothing.
    if (position == GetRowCount() || position == -2)
        note = model.InsertNote(NOTE_AT_END, nullptr);
    else if (position == -1)
        note = model.InsertNote(NOTE_AT_START, nullptr);
    else if (CLapData* ref = GetRecord(position))
        note = model.InsertNote(NOTE_BEFORE, ref);
    if (!note)
        return;
    // A note in the log is a change of the sheet.
    m_timer->MarkModified(MOD_LAP_RECORDED);
    NoteAdded(note, position);
}

void CLapListCtrl::SetRowNote(int row, const QString& text)
{
    CLapData* r = GetRecord(row);
    if (!r || !m_timer)
        return;
    // The timer is marked modified only for a real change, but the cell is set either way.
    if (r->m_strNote != text) {
        r->m_strNote = text;
        m_timer->MarkModified(MOD_LAP_RECORDED);
    }
    SetCellText(row, GetColumnCount() - 1, text);
}

CTimeTextSettings CLapListCtrl::TimeTexts() const
{
    // With no timer, default time text settings are used.
    return m_timer ? m_timer->Model().TimeTextSettings() : CTimeTextSettings{};
}

void CLapListCtrl::RefreshDates()
{
    const CTimeTextSettings timeTexts = TimeTexts();
    for (int i = 0; i < GetRowCount(); ++i) {
        const CLapData* r = GetRecord(i);
        // Note rows have no date, and lists with fewer than 3 columns have no date column.
        if (r && r->m_nKind != LAP_KIND_NOTE && GetColumnCount() > 2)
            FormatDateTime(r->m_nShowMs, r->m_time, EntryAt(i).m_cells[2], 0, timeTexts);
    }
    if (IsWindow())
        RedrawWindow();
}

void CLapListCtrl::GoToTimer(bool activate)
{
    if (!m_timer)
        return;
    // Nothing happens when the timer has no sheet host. The window is always highlighted and is
    // activated only on request.
    if (ISheetHost* host = m_timer->GetSheetHost())
        host->ScrollToWindow(m_timer.data(), (activate ? SCROLL_ACTIVATE : 0u) | SCROLL_HIGHLIGHT);
}

// --- Overrides -----------------------------------------------------------------------------

void CLapListCtrl::UpdateCaption()
{
    // With the title "Laps" and 7 laps, the caption becomes "Laps (7)". The pane title changes
    // only when this list is the pane's current one.
    const int laps = m_timer ? m_timer->Model().GetLapCount(u' ') : 0;
    m_strCaption = m_strTitle + QString::asprintf(" (%d)", laps);
    if (IsWindow())
        SetWindowText(m_strCaption);
    if (m_pPane && m_pPane->GetCurrentLapList() == this)
        m_pPane->UpdateTitle();
}

void CLapListCtrl::OnRowClick(int row, int left)
{
    SetCurSel(row, 1, 1, 1);
    const CLapData* r = GetRecord(row);
    const bool note = r && r->m_nKind == LAP_KIND_NOTE;
    // A left press on a note starts a drag. If the button is released without moving, OnLButtonUp
    // treats it as a click.
    if (note && left) {
        BeginDrag(row);
        m_bNoteDragPending = true;
    }
    if (left) {
        if (!note)
            GoToTimer(true);
        return;
    }
    // The right-clicked row is kept for RunMenuCommand.
    m_nMenuRow = GetCurrentRow();
    TrackMenu(CMenu::FromTable(kRowMenu, std::size(kRowMenu)));
}

void CLapListCtrl::OnRowDblClk(int)
{
    if (m_pPane)
        m_pPane->FocusNoteEdit();
}

void CLapListCtrl::OnEmptyClick(int left)
{
    if (left)
        return;
    // With -1, RunMenuCommand's before and after cases fall back to the end.
    m_nMenuRow = -1;
    CMenu menu = CMenu::FromTable(kEmptyMenu, std::size(kEmptyMenu));
    // A list with rows offers insertion at the start or end. An empty list offers only New Note
    // besides View Window.
    if (GetRowCount() > 0) {
        menu.DeleteMenu(ID_LAPS_NEW_NOTE);
    } else {
        menu.DeleteMenu(ID_LAPS_NOTE_START);
        menu.DeleteMenu(ID_LAPS_NOTE_END);
    }
    TrackMenu(menu);
}

void CLapListCtrl::TrackMenu(const CMenu& menu)
{
    const QPoint at = QCursor::pos();
    // The list can be destroyed while the modal menu runs its loop, so this is checked before any
    // member is touched. m_bMenuOpen holds auto scroll off meanwhile.
    const CLoopOwnerWatch alive(this);
    const QPointer<CTimerWnd> timer = m_timer;
    const bool forTimer = timer != nullptr;
    m_bMenuOpen = true;
    const int id = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x(), at.y(), this);
    if (!alive)
        return; // the list ended while its menu was up
    m_bMenuOpen = false;
    // The rows the menu was for went with their timer (closed, or another one shown).
    if (forTimer && (!timer || timer != m_timer))
        return;
    if (id > 0)
        RunMenuCommand(static_cast<UINT>(id), m_nMenuRow);
}

int CLapListCtrl::CanDragRow(int row)
{
    const CLapData* r = GetRecord(row);
    // Only note rows can be dragged.
    return r && r->m_nKind == LAP_KIND_NOTE ? 1 : 0;
}

void CLapListCtrl::DropRow()
{
    CLapData* dragged = GetRecord(m_nDragSource);
    const int drop = m_nDropPosition;
    if (m_timer && dragged && drop >= 0 && drop <= GetRowCount()) {
        // Dropped below the last row: after its record; else before the record of the row dropped on.
        const bool atEnd = drop == GetRowCount();
        // A drop at the row count means after the last record. Any other drop means before the
        // record at that row. Only a successful MoveRecord marks the timer modified, and the base
        // DropRow runs in every case.
        const CLapData* ref = atEnd ? GetRecord(GetRowCount() - 1) : GetRecord(drop);
        if (m_timer->Model().MoveRecord(dragged, ref, atEnd))
            m_timer->MarkModified(MOD_LAP_RECORDED);
    }
    CKestrumListCtrl::DropRow();
}

void CLapListCtrl::SetCurSel(int row, int ensureVisible, int repaint, int smooth)
{
    CKestrumListCtrl::SetCurSel(row, ensureVisible, repaint, smooth);
    // The pane hears about selection changes only from its current list.
    if (m_pPane && m_pPane->GetCurrentLapList() == this)
        m_pPane->OnCurrentRowChanged(this, GetCurrentRow());
}

void CLapListCtrl::RunMenuCommand(UINT id, int menuRow)
{
    m_nMenuRow = menuRow;
    switch (id) {
    case ID_LAPS_GOTO: GoToTimer(true); break;
    case ID_LAPS_REMOVE:
        if (CLapData* r = GetRecord(menuRow); r && m_timer) {
            // The row goes first, so that no row ever points at a deleted record.
            EntryAt(menuRow).m_pItem = nullptr;
            DeleteEntry(menuRow, 1);
            // The record is deleted only after its row is gone.
            m_timer->Model().DeleteRecord(r);
            m_timer->MarkModified(MOD_LAP_RECORDED);
            UpdateCaption();
            if (m_pPane)
                m_pPane->OnListChanged();
        }
        break;
    case ID_LAPS_NOTE_START:
        if (m_timer) {
            CLapData* note = m_timer->Model().InsertNote(NOTE_AT_START, nullptr);
            m_timer->MarkModified(MOD_LAP_RECORDED);
            NoteAdded(note, 0);
        }
        break;
    case ID_LAPS_NOTE_END:
    case ID_LAPS_NEW_NOTE:
        if (m_timer) {
            CLapData* note = m_timer->Model().InsertNote(NOTE_AT_END, nullptr);
            m_timer->MarkModified(MOD_LAP_RECORDED);
            NoteAdded(note, GetRowCount());
        }
        break;
    // An invalid row falls back to the end. "After" inserts before the next row, so after the last
    // row it becomes the end.
    case ID_LAPS_NOTE_BEFORE: InsertNote(IsValidRow(menuRow) ? menuRow : -2); break;
    case ID_LAPS_NOTE_AFTER: InsertNote(IsValidRow(menuRow) ? menuRow + 1 : -2); break;
    default: break;
    }
}

// --- Messages ------------------------------------------------------------------------------

int CLapListCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CKestrumListCtrl::OnCreate(cs) == -1)
        return -1;
    // The subscription lasts exactly as long as the window.
    HistoryHubs().Subscribe(this);
    return 0;
}

void CLapListCtrl::OnDestroy()
{
    HistoryHubs().Unsubscribe(this);
    CKestrumListCtrl::OnDestroy();
}

void CLapListCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    // A note click without a drag scrolls to the timer without activating it, then focuses the
    // note entry.
    if (CWnd::GetCapture() == this && m_bNoteDragPending && !m_bDragMoved) {
        GoToTimer(false);
        if (m_pPane)
            m_pPane->FocusNoteEdit();
    }
    m_bNoteDragPending = false;
    CKestrumListCtrl::OnLButtonUp(flags, point);
}

BOOL CLapListCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Any id in this range is routed to RunMenuCommand, which ignores ids it does not handle.
    if (id >= ID_LAPS_NOTE_START && id <= ID_LAPS_REMOVE) {
        RunMenuCommand(id, m_nMenuRow);
        return TRUE;
    }
    return CKestrumListCtrl::OnCommand(wParam, lParam);
}

LRESULT CLapListCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Only a date format change reformats the list, and only the date cells. All other format
    // events are consumed without effect.
    if (msg == WM_FORMAT_CHANGED) {
        if (wParam == SETTINGS_EVENT_DATE_FORMAT)
            RefreshDates();
        return 0;
    }
    if (msg == WM_SHEETWND_CLOSED) {
        // Only compared, never used.
        if (m_timer && reinterpret_cast<CWnd*>(lParam) == m_timer.data())
            TimerGone();
        return 0;
    }
    // The caption is refreshed after the base class has shown the window.
    if (msg == WM_SHOWWINDOW && wParam) {
        const LRESULT r = CKestrumListCtrl::WindowProc(msg, wParam, lParam);
        UpdateCaption();
        return r;
    }
    return CKestrumListCtrl::WindowProc(msg, wParam, lParam);
}
