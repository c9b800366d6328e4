/*
 * Keeps the note entries at the end of a command strip in step with one list's current row.
 * SetList picks the list and row, UpdateNoteEntries copies that row's last cell into the note
 * edit, and an EN_CHANGE from the edit goes back to the row through SetNote. The label is found by
 * its position, as the entry just before the note edit.
 */
#include "controls/ListCommands.h"

#include "controls/KestrumListCtrl.h"
#include "controls/RichEditCtrl.h"

CListCommands::CListCommands() = default;
CListCommands::~CListCommands() = default;

int CListCommands::OnCreate(LPCREATESTRUCT cs)
{
    if (CCommandsWnd::OnCreate(cs) == -1)
        return -1;
    ModifyStyle(0, WS_CLIPCHILDREN);
    return 0;
}

int CListCommands::AddNoteEntries()
{
    // Any entry that already stretches stops the appends, so the strip never gets a second
    // stretching entry.
    for (const auto& e : Entries()) {
        if (e->m_bStretch)
            return 0;
    }
    AddEntry(CCommandsWndEntry::Button, kNewNoteId, QStringLiteral("New Note"), 0);
    AddEntry(CCommandsWndEntry::Label, -1, QStringLiteral(" Note:"), 0);
    AddEntry(CCommandsWndEntry::Edit, kNoteEditId, QString(), 1);
    return 1;
}

CCommandsWndEntry* CListCommands::GetNoteLabel() const
{
    const auto& entries = Entries();
    // The label is found only while the note edit is the last entry; once anything is appended
    // after the edit, no label is found.
    if (entries.size() < 2 || entries.back()->m_nCommandId != kNoteEditId)
        return nullptr;
    return entries[entries.size() - 2].get();
}

namespace {
// The note field shows a note the user has not typed: Escape there goes
// back to it, not to a text the field had for a note before.
void TakeAsTextAtFocus(CCommandsWndEntry* edit)
{
    if (auto* field = edit ? dynamic_cast<CCustomRichEditCtrl*>(edit->m_pControl.get()) : nullptr)
        field->m_strTextAtFocus = field->GetWindowText();
}
} // namespace

void CListCommands::SetList(CKestrumListCtrl* list, int row)
{
    // Compared before the members are overwritten, so a call that repeats the same list and row
    // keeps the edit's text-at-focus.
    const bool otherRow = list != m_pList || row != m_nCurrentRow;
    m_pList = list;
    m_nCurrentRow = row;
    if (list && row >= 0) {
        UpdateNoteEntries();
        if (otherRow)
            TakeAsTextAtFocus(GetNoteEdit());
        if (IsWindow())
            RedrawWindow();
        return;
    }
    if (CCommandsWndEntry* label = GetNoteLabel())
        label->SetDisabled(1);
    if (CCommandsWndEntry* edit = GetNoteEdit())
        edit->SetDisabled(1);
    if (IsWindow())
        Invalidate();
}

void CListCommands::UpdateNoteEntries()
{
    if (CCommandsWndEntry* label = GetNoteLabel())
        label->SetDisabled(0);
    CCommandsWndEntry* edit = GetNoteEdit();
    if (!edit)
        return;
    edit->SetDisabled(0);
    QString note;
    if (m_pList && m_pList->IsValidRow(m_nCurrentRow) && m_pList->GetColumnCount() > 0) {
        const CKestrumListEntry& entry = m_pList->GetEntry(m_nCurrentRow);
        const int last = m_pList->GetColumnCount() - 1;
        if (last < entry.GetCellCount())
            note = entry.m_cells[last];
    }
    // Checked before SetText: when the edit already shows this note, its text-at-focus is left as
    // it is.
    const bool otherNote = !edit->m_pControl || edit->m_pControl->GetWindowText() != note;
    edit->SetText(note);
    if (otherNote)
        TakeAsTextAtFocus(edit);
    if (IsWindow())
        Invalidate();
}

BOOL CListCommands::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kNoteEditId && HIWORD(wParam) == EN_CHANGE) {
        CCommandsWndEntry* edit = GetNoteEdit();
        if (m_pList && m_nCurrentRow != -1 && edit && edit->m_pControl)
            SetNote(edit->m_pControl->GetWindowText());
        // Returns TRUE even when no row takes the note, so the base never sees the note edit's
        // changes.
        return TRUE;
    }
    return CCommandsWnd::OnCommand(wParam, lParam);
}
