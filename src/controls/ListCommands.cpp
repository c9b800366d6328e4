#include "controls/ListCommands.h"

#include "controls/KestrumListCtrl.h"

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
    if (entries.size() < 2 || entries.back()->m_nCommandId != kNoteEditId)
        return nullptr;
    return entries[entries.size() - 2].get();
}

void CListCommands::SetList(CKestrumListCtrl* list, int row)
{
    m_pList = list;
    m_nCurrentRow = row;
    if (list && row >= 0) {
        UpdateNoteEntries();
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
    edit->SetText(note);
    if (IsWindow())
        Invalidate();
}

BOOL CListCommands::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kNoteEditId && HIWORD(wParam) == EN_CHANGE) {
        CCommandsWndEntry* edit = GetNoteEdit();
        if (m_pList && m_nCurrentRow != -1 && edit && edit->m_pControl)
            SetNote(edit->m_pControl->GetWindowText());
        return TRUE;
    }
    return CCommandsWnd::OnCommand(wParam, lParam);
}
