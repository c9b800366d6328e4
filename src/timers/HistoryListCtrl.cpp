/*
 * Shows one sheet's history as a list in which each row owns a CHistoryRecord through a shared_ptr
 * held in its value. The row's cells are made from that record either at once or, during a bulk
 * load, when first painted or read. Records arrive through AddEntry from timers or through
 * Serialize on load, and notes arrive through InsertNote from the menus; edits that change the
 * saved history call MarkSheetChanged. When m_pPane is set, it decides auto scroll, hears of
 * current-row and caption changes, and takes the note-edit focus. Hub messages refresh date texts
 * on a format change and mark the rows of closed windows.
 */
#include "timers/HistoryListCtrl.h"

#include "controls/ListedWnd.h"
#include "platform/system/LoopOwner.h"
#include "core/ControlFile.h"
#include "foundation/KestrumMessages.h"
#include "core/ModeFile.h"
#include "shell/AppSettings.h"
#include "shell/SheetHistory.h"
#include "shell/TimeText.h"
#include "timers/HistoryContainer.h"
#include "timers/HistoryCsv.h"
#include "timers/HistoryRecord.h"

#include <QCursor>

#include <memory>
#include <unordered_map>

namespace {

// The columns in display order. MakeCells fills the cells by these indices and ColumnCaptions
// takes its CSV header from them, so the three must stay in step.
const CListColumn kHistoryColumns[CHistoryListCtrl::kColumnCount] = {
    {80, QStringLiteral("Action"), 0},       {150, QStringLiteral("Date & Time"), 0},
    {80, QStringLiteral("Lap"), 0},          {80, QStringLiteral("Frequency"), 0},
    {90, QStringLiteral("Step (Cycle)"), 0}, {150, QStringLiteral("Step Title"), 0},
    {150, QStringLiteral("Notes"), 0},
};

// OnRowClick removes Go To from this menu for a note row and greys it when the row's window is
// gone.
const MenuTableItem kRowMenu[] = {
    {ID_HISTORY_GOTO, "Go To Window", 0},
    {ID_HISTORY_REMOVE, "&Remove From History", 0},
    {0, nullptr, MF_SEPARATOR},
    {ID_HISTORY_NOTE_BEFORE, "Insert Note Before", 0},
    {ID_HISTORY_NOTE_AFTER, "Insert Note After", 0},
    {0, nullptr, MF_SEPARATOR},
    {ID_HISTORY_NOTE_START, "Insert Note At Start", 0},
    {ID_HISTORY_NOTE_END, "Insert Note At End", 0},
};

// OnEmptyClick keeps New Note only for an empty list, and keeps the two Insert items only for a
// list with rows.
const MenuTableItem kEmptyMenu[] = {
    {ID_HISTORY_NOTE_START, "Insert Note At Start", 0},
    {ID_HISTORY_NOTE_END, "Insert Note At End", 0},
    {ID_HISTORY_NEW_NOTE, "New Note", 0},
};

const QString kNoteTitle = QStringLiteral("Note");

} // namespace

// Set before any window exists; OnCreate applies the columns again once the window is made.
CHistoryListCtrl::CHistoryListCtrl(ISheetWindows* sheet, CAppSettings& settings) : m_pSheet(sheet), m_settings(settings)
{
    m_strTitle = QStringLiteral("History");
    m_bPlain = 1;
    m_bCollapsible = 0;
    m_bTwoLineRows = 1;
    m_bColourBoxes = 1;
    m_bScrollsItself = 1;
    m_bKeyboard = 1; // its rows are reached and walked by the keys as well
    SetColumnCount(kColumnCount);
    SetColumns(kHistoryColumns);
}

CHistoryListCtrl::~CHistoryListCtrl() = default;

BOOL CHistoryListCtrl::Create(const QString& title, CWnd* parent)
{
    m_strTitle = title;
    return CWnd::Create(title, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, 1);
}

std::vector<QString> CHistoryListCtrl::ColumnCaptions()
{
    std::vector<QString> out;
    for (const CListColumn& c : kHistoryColumns)
        out.push_back(c.caption);
    return out;
}

namespace {
// A row's value holds a shared_ptr to its record. An empty value, or one holding anything else,
// gives null, and callers skip or fail on such rows.
CHistoryRecord* RecordOf(const std::any& value)
{
    const auto* owned = std::any_cast<std::shared_ptr<CHistoryRecord>>(&value);
    return owned ? owned->get() : nullptr;
}
} // namespace

CHistoryRecord* CHistoryListCtrl::GetRecord(int row) const { return IsValidRow(row) ? RecordOf(ValueAt(row)) : nullptr; }

// A note row shows only its title and the note text, which spans from the note column, with no
// colour box. Other rows also get the window's colour box, and their cells are made now unless a
// bulk load is running.
CKestrumListEntry CHistoryListCtrl::MakeRow(std::shared_ptr<CHistoryRecord> owned)
{
    CHistoryRecord& rec = *owned;
    CKestrumListEntry row(kColumnCount);
    // m_pItem points into the record that the row itself keeps alive through m_value.
    row.m_pItem = &rec;
    row.m_value = std::move(owned);
    if (rec.IsNote()) {
        row.m_strTitle = rec.m_strTitle;
        row.m_cells[kNoteColumn] = rec.m_record.m_strNote;
        row.m_nSpanColumn = kNoteColumn;
        row.m_bHideColourBox = 1;
        return row;
    }
    row.m_strTitle = rec.m_strTitle;
    row.m_crBox = rec.m_crIcon;
    // The cell texts are left to MakePendingTexts.
    if (m_bBulkLoading) {
        // A loaded history may hold thousands of rows nobody looks at: their cells are made
        // when first painted or read. The record takes its window's tenths flag now, as the
        // date text would, so that a save keeps it.
        rec.TakeShowMs(m_pSheet);
        row.m_bTextsPending = true;
        return row;
    }
    MakeCells(rec, row);
    return row;
}

// Fills a pending row's cells from its record; a row without a record is left as it is.
void CHistoryListCtrl::MakePendingTexts(CKestrumListEntry& entry) const
{
    if (CHistoryRecord* rec = RecordOf(entry.m_value))
        MakeCells(*rec, entry);
}

CTimeTextSettings CHistoryListCtrl::TimeTexts() const { return m_settings.GetTimeTextSettings(); }

void CHistoryListCtrl::MakeCells(CHistoryRecord& rec, CKestrumListEntry& row) const
{
    // The cell indices follow kHistoryColumns: 0 action, 1 date, 2 lap, 3 frequency, 4 step, 5
    // step title, 6 note.
    rec.m_record.GetActionText(row.m_cells[0]);
    row.m_cells[1] = rec.GetDateText(m_pSheet, TimeTexts());
    row.m_cells[2] = QString::number(rec.m_record.m_nLapNumber);
    rec.m_record.GetFrequencyText(row.m_cells[3]);
    row.m_cells[4] = rec.GetStepText();
    row.m_cells[5] = rec.m_record.m_strStepTitle;
    row.m_cells[6] = rec.m_record.m_strNote;
}

// Returns 1 when a new record should select and reveal the last row. With a pane, a note being
// typed or an unchecked auto scroll box stops it; without a pane, the settings flag decides. An
// open menu always stops it, so a record arriving under a menu leaves the selection alone.
int CHistoryListCtrl::AutoScroll() const
{
    if (m_pPane) {
        if (m_pPane->IsTypingNote())
            return 0;
        if (!m_pPane->IsAutoScrollChecked())
            return 0;
    } else if (!m_settings.autoScrollHistory()) {
        return 0;
    }
    return m_bMenuOpen ? 0 : 1;
}

void CHistoryListCtrl::AddEntry(CWnd* window, const CLapData& record, int index, int refresh,
                                const CHistoryRecord* source)
{
    // Read before the row is added, so the decision reflects the state at the moment the record
    // arrives.
    const int autoScroll = AutoScroll();
    auto rec = std::make_shared<CHistoryRecord>();
    // A source record is copied whole. Otherwise the record is built from the window's facts, when
    // the sheet has them, and from the lap data.
    if (source) {
        *rec = *source;
    } else {
        rec->m_pWindow = window;
        SheetWindowFacts facts;
        if (window && m_pSheet && m_pSheet->GetWindowFacts(window, facts)) {
            rec->m_idLow = facts.idLow;
            rec->m_idHigh = facts.idHigh;
            if (facts.hasTitle)
                rec->m_strTitle = facts.title;
            rec->m_crIcon = facts.iconColour;
        }
        rec->m_record = record;
        rec->m_nShowMs = 1;
    }
    const CKestrumListEntry row = MakeRow(std::move(rec));
    // During a bulk load, InsertRow appends without updating the window. Index -2 or an invalid
    // index appends, and a valid index replaces that row. For example, in a 5-row list, index 3
    // replaces row 3 and index 7 appends.
    if (m_bBulkLoading) {
        InsertRow(-2, row); // the window is brought up to date once, after the load
    } else if (index == -2 || !IsValidRow(index)) {
        InsertEntry(-2, row, 0);
    } else {
        EntryAt(index) = row;
    }
    // With refresh and auto scroll, the last row is selected and scrolled into view, then the
    // window repaints.
    if (refresh) {
        if (GetRowCount() > 0 && autoScroll)
            SetCurSel(GetRowCount() - 1, 1, 1, 1);
        if (IsWindow())
            RedrawWindow();
    }
}

int CHistoryListCtrl::InsertNote(int position)
{
    auto rec = std::make_shared<CHistoryRecord>();
    rec->m_strTitle = kNoteTitle;
    rec->m_record.m_nKind = LAP_KIND_NOTE;
    // A position of -1 becomes 0, the start; -2 is passed on and adds the note at the end, as
    // RunMenuCommand uses it.
    const int index = InsertEntry(position == -1 ? 0 : position, MakeRow(std::move(rec)), 1);
    MarkSheetChanged();
    // The new note is selected before the pane focuses the edit, so typing goes to this note.
    SetCurSel(index, 1, 1, 0);
    if (m_pPane)
        m_pPane->FocusNoteEdit();
    return index;
}

void CHistoryListCtrl::SetRowNote(int row, const QString& text)
{
    CHistoryRecord* rec = GetRecord(row);
    if (!rec)
        return;
    // Only a real change marks the sheet as changed, but the cell text is set either way.
    if (rec->m_record.m_strNote != text) {
        rec->m_record.m_strNote = text;
        MarkSheetChanged();
    }
    SetCellText(row, kNoteColumn, text);
}

void CHistoryListCtrl::MarkSheetChanged()
{
    if (m_pSheet)
        m_pSheet->MarkHistoryChanged();
}

// Only the list the pane currently shows reports its row, so the hidden lists of other sheets do
// not disturb the strip.
void CHistoryListCtrl::TellPaneCurrentRow()
{
    if (m_pPane && m_pPane->GetCurrentList() == this)
        m_pPane->OnCurrentRowChanged(this, GetCurrentRow());
}

// A null window refreshes every non-note row, as after a date-format change; otherwise only the
// rows of that window are refreshed. A pending row only takes the tenths flag because its date
// cell is made later. Title and colour are updated only when the sheet has facts for the window.
void CHistoryListCtrl::RefreshWindowEntries(CWnd* window)
{
    SheetWindowFacts facts;
    const bool haveFacts = window && m_pSheet && m_pSheet->GetWindowFacts(window, facts);
    for (int i = 0; i < GetRowCount(); ++i) {
        CHistoryRecord* rec = GetRecord(i);
        if (!rec)
            continue;
        if (window) {
            if (rec->m_pWindow != window)
                continue;
        }
        if (rec->IsNote())
            continue;
        CKestrumListEntry& row = RowAt(i);
        if (row.m_bTextsPending)
            rec->TakeShowMs(m_pSheet); // the date text is made from the record when shown
        else
            row.m_cells[1] = rec->GetDateText(m_pSheet, TimeTexts());
        if (haveFacts) {
            if (facts.hasTitle) {
                rec->m_strTitle = facts.title;
                row.m_strTitle = facts.title;
            }
            rec->m_crIcon = facts.iconColour;
            row.m_crBox = facts.iconColour;
        }
    }
    RedrawList(1);
}

// Each row of the closing window gets its title wrapped, for example "Timer 1" becomes "<Timer
// 1>", and loses its window pointer. Go To is then greyed and later refreshes no longer match the
// row.
void CHistoryListCtrl::OnWindowClosed(CWnd* window)
{
    if (!window)
        return;
    bool changed = false;
    for (int i = 0; i < GetRowCount(); ++i) {
        CHistoryRecord* rec = GetRecord(i);
        // Rows are matched by the window itself: the same id may belong to a
        // window of the same file opened in another sheet.
        if (!rec || rec->m_pWindow != window)
            continue;
        rec->m_strTitle = QLatin1Char('<') + rec->m_strTitle + QLatin1Char('>');
        RowAt(i).m_strTitle = rec->m_strTitle;
        rec->m_pWindow = nullptr;
        changed = true;
    }
    if (changed && IsWindow())
        RedrawWindow();
}

// The head counts every row, and each row is written from its title and cells as they stand.
QString CHistoryListCtrl::BuildCsvText(const CMsTime& now)
{
    QString savedOn;
    FormatDateTime(1, now, savedOn, 0, TimeTexts());
    QString text =
        HistoryCsvHead(savedOn, m_pSheet ? m_pSheet->GetSheetTitle() : QString(), GetRowCount(), ColumnCaptions());
    for (int i = 0; i < GetRowCount(); ++i) {
        const CKestrumListEntry& row = GetEntry(i);
        text += HistoryCsvRow(row.m_strTitle, row.m_cells);
    }
    return text;
}

// When saving to a file, the dialog comes first, and a cancel returns false before any text is
// built. Otherwise the text goes to the clipboard.
bool CHistoryListCtrl::Export(bool toFile)
{
    QString path;
    if (toFile) {
        const QString name = m_pSheet ? m_pSheet->GetExportFileName(QStringLiteral("History"), QString()) : QString();
        CFileDialog dlg(FALSE, QStringLiteral("csv"), name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        QStringLiteral("Comma Separated Values (Excel) (*.csv)|*.csv|All Files (*.*)|*.*||"), this);
        if (dlg.DoModal() != IDOK)
            return false;
        path = dlg.GetPathName();
    }
    const QString text = BuildCsvText(CMsTime::Now());
    if (toFile) {
        // The text is written as UTF-8 bytes; on failure, the message names the path and then the
        // reason.
        if (QString error; !CModeFile::SaveBytes(path, text.toUtf8(), &error)) {
            // The file named as a sheet's save names it, then the reason.
            const QString detail = path + QStringLiteral("\n") + error;
            ReportSaveError(this, SaveErrorText(QStringLiteral("%s\n\nYour history has not been saved."), &detail),
                            nullptr);
            return false;
        }
        return true;
    }
    if (!PutTextOnClipboard(text)) {
        MessageBox(this, QStringLiteral("Kestrum could not open the clipboard. The data were not copied."),
                   QStringLiteral("Clipboard Error"), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// A save writes the tag, version and row count as 32-bit ints, then each record, the reserved
// block and the end marker, and fails on any row without a record. A load starts by reading the
// version, so the tag is expected to have been read before this call.
RecordResult CHistoryListCtrl::Serialize(CFileObject& file, bool saving)
{
    if (saving) {
        const int32_t head[3] = {SHEET_HISTORY_TAG, SHEET_HISTORY_VERSION, GetRowCount()};
        file.Write(head, sizeof head);
        for (int i = 0; i < GetRowCount(); ++i) {
            const CHistoryRecord* rec = GetRecord(i);
            if (!rec)
                return RecordResult::Failed;
            rec->Write(file);
        }
        WriteReservedBlock(file);
        const int32_t end = CF_END_MARKER;
        file.Write(&end, sizeof end);
        return RecordResult::Done;
    }

    // Holds back repaints while thousands of rows may be inserted, and is released before the
    // single redraw.
    CListRedrawLock lock(this);
    // Existing rows go first, so the list holds only what this load reads.
    DeleteAllEntries(0);
    int32_t head[2];
    if (file.Read(head, sizeof head) != sizeof head || head[0] != SHEET_HISTORY_VERSION)
        return RecordResult::Failed;
    const int32_t n = head[1];
    // The count sizes nothing: the rows are read one by one, each from bytes
    // the file holds, so a count beyond them ends where the file does.
    if (n < 0)
        return RecordResult::Failed;
    bool skipped = false;
    // A file cut short (its reader stands at the end) keeps the rows read
    // before the cut; the caller marks the sheet incomplete.
    auto fail = [this, &file] {
        if (file.BytesLeft() == 0) {
            m_bBulkLoading = false;
            UpdateCaption();
            SyncGeometry();
            UpdateScrollBar();
            return RecordResult::Failed;
        }
        DeleteAllEntries(0);
        return RecordResult::Failed;
    };
    m_bBulkLoading = true;
    // Clears m_bBulkLoading on every return, including the early failures.
    struct Bulk {
        bool& flag;
        ~Bulk() { flag = false; }
    } bulk{m_bBulkLoading};
    ReserveRows(n);
    // The rows name the same few windows over and over: each id is looked up once.
    std::unordered_map<uint64_t, CWnd*> windowOfId;
    for (int32_t i = 0; i < n; ++i) {
        auto rec = std::make_shared<CHistoryRecord>();
        const RecordResult result = rec->Read(file);
        if (result == RecordResult::Failed)
            return fail();
        if (result == RecordResult::Skipped)
            skipped = true;
        // A note belongs to no window, even when a window has the id 0.
        const bool note = rec->m_record.m_nKind == LAP_KIND_NOTE;
        if (m_pSheet && !note) {
            // The two halves make one key, so high 1 and low 5 give 0x100000005.
            const uint64_t id = (uint64_t(rec->m_idHigh) << 32) | rec->m_idLow;
            auto [it, isNew] = windowOfId.try_emplace(id, nullptr);
            if (isNew) {
                // The first sight of an id looks up the window and tells the sheet the id is in
                // use; later rows with that id reuse the cached pointer. A window that is not
                // found caches null, leaving those rows without a window.
                it->second = m_pSheet->FindWindowById(rec->m_idLow, rec->m_idHigh);
                m_pSheet->AssignWindowId(rec->m_idLow, rec->m_idHigh);
            }
            rec->m_pWindow = it->second;
        }
        // Appended in order: the rows so far are exactly 0..i-1.
        InsertRow(-2, MakeRow(std::move(rec)));
    }
    m_bBulkLoading = false;
    UpdateCaption();
    SyncGeometry();
    UpdateScrollBar();
    lock.Release();
    if (IsWindow())
        RedrawWindow();
    // The reserved block must be at least 4 bytes long and be followed by the end marker. A longer
    // block, or any skipped record, yields Skipped, so the caller learns that part of the history
    // was not understood; a 4-byte block with no skipped record yields Done.
    const int length = SkipReservedBlock(file);
    int32_t end = 0;
    if (length < 4 || file.Read(&end, sizeof end) != sizeof end || end != CF_END_MARKER)
        return fail();
    // After a load, the last row is selected without smooth scrolling.
    if (GetRowCount() > 0)
        SetCurSel(GetRowCount() - 1, 1, 1, 0);
    UpdateCaption();
    return (length > 4 || skipped) ? RecordResult::Skipped : RecordResult::Done;
}

// --- Overrides -----------------------------------------------------------------------------

void CHistoryListCtrl::UpdateCaption()
{
    CKestrumListCtrl::UpdateCaption();
    // Only a list parented to the pane, not one shown elsewhere, tells the pane of changes.
    if (m_pPane && GetParent() == m_pPane)
        m_pPane->OnListChanged();
}

void CHistoryListCtrl::OnRowClick(int row, int left)
{
    SetCurSel(row, 1, 1, 1);
    CHistoryRecord* rec = GetRecord(row);
    const bool note = rec && rec->IsNote();
    // A left press on a note starts a drag. The pending flag lets a release without movement open
    // the note editor instead.
    if (note && left) {
        BeginDrag(row);
        m_bNoteDragPending = true;
    }
    if (left) {
        if (!note && rec && rec->m_pWindow && m_pSheet) {
            // Space on the row of a window that was not current only makes
            // it current.
            const auto* listed = dynamic_cast<IListedWnd*>(rec->m_pWindow.data());
            // When the key activates the row of a window that is not yet current, the key is
            // marked as taken.
            if (m_bKeyActivation && listed && !listed->IsListedCurrent())
                m_bKeyTaken = true;
            m_pSheet->GoToWindow(rec->m_pWindow);
        }
        return;
    }
    // Saved because RunMenuCommand acts on this row after the menu has closed.
    m_nMenuRow = GetCurrentRow();
    CMenu menu = CMenu::FromTable(kRowMenu, std::size(kRowMenu));
    CHistoryRecord* menuRec = GetRecord(m_nMenuRow);
    if (menuRec && menuRec->IsNote())
        menu.DeleteMenu(ID_HISTORY_GOTO);
    else if (!menuRec || !menuRec->m_pWindow)
        menu.EnableMenuItem(ID_HISTORY_GOTO, MF_GRAYED);
    TrackMenu(menu);
}

void CHistoryListCtrl::OnRowDblClk(int)
{
    if (m_pPane)
        m_pPane->FocusNoteEdit();
}

void CHistoryListCtrl::OnEmptyClick(int left)
{
    if (left)
        return;
    m_nMenuRow = -1;
    CMenu menu = CMenu::FromTable(kEmptyMenu, std::size(kEmptyMenu));
    if (GetRowCount() > 0) {
        menu.DeleteMenu(ID_HISTORY_NEW_NOTE);
    } else {
        menu.DeleteMenu(ID_HISTORY_NOTE_START);
        menu.DeleteMenu(ID_HISTORY_NOTE_END);
    }
    TrackMenu(menu);
}

// The menu runs modally and may outlive the list. The watch is checked before any member is
// touched again, and m_bMenuOpen blocks auto scroll meanwhile. TPM_RETURNCMD returns the chosen
// id, or 0 when the menu is dismissed.
void CHistoryListCtrl::TrackMenu(const CMenu& menu)
{
    const QPoint at = QCursor::pos();
    const CLoopOwnerWatch alive(this);
    m_bMenuOpen = true;
    const int id = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x(), at.y(), this);
    if (!alive)
        return; // the list ended while its menu was up
    m_bMenuOpen = false;
    if (id > 0)
        RunMenuCommand(static_cast<UINT>(id), m_nMenuRow);
}

int CHistoryListCtrl::CanDragRow(int row)
{
    CHistoryRecord* rec = GetRecord(row);
    return rec && rec->IsNote() ? 1 : 0;
}

// Wraps the base call so that the pane follows the current row of the list it shows.
void CHistoryListCtrl::SetCurSel(int row, int ensureVisible, int repaint, int smooth)
{
    CKestrumListCtrl::SetCurSel(row, ensureVisible, repaint, smooth);
    if (m_pPane && m_pPane->GetCurrentList() == this)
        m_pPane->OnCurrentRowChanged(this, GetCurrentRow());
}

void CHistoryListCtrl::DeleteAllEntries(int updateScrollBar)
{
    CKestrumListCtrl::DeleteAllEntries(updateScrollBar);
    TellPaneCurrentRow();
}

void CHistoryListCtrl::DeleteEntry(int row, int updateScrollBar)
{
    if (!IsValidRow(row))
        return;
    CKestrumListCtrl::DeleteEntry(row, updateScrollBar);
    TellPaneCurrentRow();
}

// The move test reads the drag fields before the base call. Rows from 2 dropped at 3 lands back at
// 2, which is no move; dropped at 5 lands at 4, so the sheet is marked as changed.
void CHistoryListCtrl::DropRow()
{
    const int from = m_nDragSource;
    const int drop = m_nDropPosition;
    const bool moves =
        IsValidRow(from) && drop >= 0 && drop <= GetRowCount() && (drop > from ? drop - 1 : drop) != from;
    CKestrumListCtrl::DropRow();
    if (moves)
        MarkSheetChanged();
}

// The empty-area menu passes -1, so Before and After fall back to the end.
void CHistoryListCtrl::RunMenuCommand(UINT id, int menuRow)
{
    m_nMenuRow = menuRow;
    switch (id) {
    case ID_HISTORY_REMOVE:
        if (IsValidRow(menuRow)) {
            DeleteEntry(menuRow, 1);
            MarkSheetChanged();
        }
        break;
    case ID_HISTORY_GOTO:
        if (CHistoryRecord* rec = GetRecord(menuRow); rec && rec->m_pWindow && m_pSheet)
            m_pSheet->GoToWindow(rec->m_pWindow);
        break;
    case ID_HISTORY_NOTE_BEFORE: InsertNote(IsValidRow(menuRow) ? menuRow : -2); break;
    case ID_HISTORY_NOTE_AFTER: InsertNote(IsValidRow(menuRow) ? menuRow + 1 : -2); break;
    case ID_HISTORY_NOTE_START: InsertNote(0); break;
    case ID_HISTORY_NOTE_END:
    case ID_HISTORY_NEW_NOTE: InsertNote(-2); break;
    default: break;
    }
}

// --- Messages ------------------------------------------------------------------------------

int CHistoryListCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CKestrumListCtrl::OnCreate(cs) == -1)
        return -1;
    // Only a list that has a window receives hub messages, from creation until OnDestroy
    // unsubscribes it.
    HistoryHubs().Subscribe(this);
    SetColumns(kHistoryColumns);
    return 0;
}

void CHistoryListCtrl::OnDestroy()
{
    HistoryHubs().Unsubscribe(this);
    CKestrumListCtrl::OnDestroy();
}

void CHistoryListCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    if (CWnd::GetCapture() == this && m_bNoteDragPending && !m_bDragMoved && m_pPane)
        m_pPane->FocusNoteEdit();
    m_bNoteDragPending = false;
    CKestrumListCtrl::OnLButtonUp(flags, point);
}

BOOL CHistoryListCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Relies on the history command ids lying in one range from ID_HISTORY_REMOVE to
    // ID_HISTORY_NEW_NOTE.
    if (id >= ID_HISTORY_REMOVE && id <= ID_HISTORY_NEW_NOTE) {
        RunMenuCommand(id, m_nMenuRow);
        return TRUE;
    }
    return CKestrumListCtrl::OnCommand(wParam, lParam);
}

bool CHistoryListCtrl::OnHubMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Every format change is consumed here, but only the date-format event refreshes the rows.
    if (msg == WM_FORMAT_CHANGED) {
        if (wParam == SETTINGS_EVENT_DATE_FORMAT)
            RefreshWindowEntries(nullptr);
        return true;
    }
    if (msg == WM_SHEETWND_CLOSED) {
        // lParam is the closing window; it is only compared, never used.
        OnWindowClosed(reinterpret_cast<CWnd*>(lParam));
        return true;
    }
    return false;
}

LRESULT CHistoryListCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A hub message handled here returns 0 and never reaches the base window procedure.
    if (OnHubMessage(msg, wParam, lParam))
        return 0;
    return CKestrumListCtrl::WindowProc(msg, wParam, lParam);
}

// --- Helpers -----------------------------------------------------------------------------------

bool PutTextOnClipboard(const QString& text) { return SetClipboardText(text); }

// The lock takes effect only when the list has a visible window. Release turns redrawing back on
// and may invalidate; a second Release does nothing.
CListRedrawLock::CListRedrawLock(CWnd* list, bool invalidate) : m_pList(list), m_bInvalidate(invalidate)
{
    if (m_pList && m_pList->IsWindow() && m_pList->IsWindowVisible()) {
        m_pList->SetRedraw(FALSE);
        m_bLocked = true;
    }
}

void CListRedrawLock::Release()
{
    if (!m_bLocked)
        return;
    m_bLocked = false;
    m_pList->SetRedraw(TRUE);
    if (m_bInvalidate)
        m_pList->Invalidate(TRUE);
}
