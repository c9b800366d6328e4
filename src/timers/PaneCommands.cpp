/*
 * Builds and runs a pane's command strip. OnCreate adds the Auto Scroll check box, then the
 * derived pane's buttons, then the note entries, and starts the box from the stored setting. Each
 * click on the box writes its state to the settings, and UpdateButtons enables entries from the
 * attached list and its current row.
 */
#include "timers/PaneCommands.h"

#include "controls/StandardButton.h"
#include "controls/KestrumListCtrl.h"
#include "platform/system/PlatformControls.h"

CPaneCommands::CPaneCommands(CAppSettings& settings, int autoScrollId, CAutoScrollSetting autoScrollSetting,
                             std::initializer_list<int> rowButtons)
    : m_nAutoScrollId(autoScrollId), m_autoScrollSetting(autoScrollSetting), m_settings(settings),
      m_rowButtons(rowButtons)
{
}

// Calls the read accessor on the settings object through the member pointer.
bool CPaneCommands::AutoScrollSetting() const { return (m_settings.*m_autoScrollSetting.read)(); }

int CPaneCommands::OnCreate(LPCREATESTRUCT cs)
{
    if (CListCommands::OnCreate(cs) == -1)
        return -1;
    AddEntry(CCommandsWndEntry::CheckBox, m_nAutoScrollId, QStringLiteral("Auto Scroll"), 0);
    AddButtons();
    // If the note entries cannot be added, the whole creation fails.
    if (!AddNoteEntries())
        return -1;
    SetAutoScrollCheck(AutoScrollSetting());
    return 0;
}

bool CPaneCommands::IsAutoScrollChecked() const
{
    CCommandsWndEntry* e = FindEntry(m_nAutoScrollId);
    // Before the box exists, the stored setting answers.
    if (!e || !e->m_pControl)
        return AutoScrollSetting();
    return static_cast<CStandardCheckBox*>(e->m_pControl.get())->GetCheck() != 0;
}

bool CPaneCommands::IsAutoScrollOn() const { return IsWindow() ? IsAutoScrollChecked() : AutoScrollSetting(); }

void CPaneCommands::UpdateButtons()
{
    // noRows gates the row buttons and noRow gates the note label and edit, so the row buttons can
    // be enabled while the note fields are not.
    const bool noRows = !m_pList || m_pList->GetRowCount() == 0;
    const bool noRow = !m_pList || !m_pList->IsValidRow(m_nCurrentRow);
    for (int id : m_rowButtons)
        if (CCommandsWndEntry* e = FindEntry(id))
            e->SetDisabled(noRows);
    if (CCommandsWndEntry* e = FindEntry(kNewNoteId))
        e->SetDisabled(!m_pList);
    if (CCommandsWndEntry* e = GetNoteLabel())
        e->SetDisabled(noRow);
    if (CCommandsWndEntry* e = GetNoteEdit())
        e->SetDisabled(noRow);
    if (IsWindow())
        Invalidate();
}

BOOL CPaneCommands::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (id == m_nAutoScrollId) {
        (m_settings.*m_autoScrollSetting.write)(IsAutoScrollChecked());
        return TRUE;
    }
    if (id == kNewNoteId) {
        OnNewNote();
        return TRUE;
    }
    return CListCommands::OnCommand(wParam, lParam);
}

void CPaneCommands::FocusNoteEdit()
{
    CCommandsWndEntry* edit = GetNoteEdit();
    if (!edit || !edit->m_pControl || !edit->m_pControl->IsWindow())
        return;
    CWnd* focus = CWnd::GetFocus();
    // When the focus is already in the edit or one of its children, it is left alone, so the text
    // typed so far is not selected again.
    if (focus == edit->m_pControl.get() || (focus && edit->m_pControl->IsChild(focus)))
        return;
    if (auto* e = dynamic_cast<CEdit*>(edit->m_pControl.get()))
        e->SetSel(0, -1);
    edit->m_pControl->SetFocus();
}

bool CPaneCommands::HasFocusInside() const
{
    CWnd* focus = CWnd::GetFocus();
    return focus && IsWindow() && (focus == this || IsChild(focus));
}
