#pragma once
// The command strip along the bottom of the history and laps panes: it
// serves one list and that list's current row, and ends with the note
// entries ("New Note", " Note:" and the note edit) through which the user
// types the note of the current row.
#include "controls/CommandsWnd.h"

class CKestrumListCtrl;

class CListCommands : public CCommandsWnd {
    Q_OBJECT

public:
    static constexpr int kNewNoteId = 998;
    static constexpr int kNoteEditId = 999;

    CListCommands();
    ~CListCommands() override;

    // Stores an edited note into the current row (and the record behind it).
    virtual void SetNote(const QString& text) = 0;
    // Enables and disables the entries from the list's state and repaints.
    virtual void UpdateButtons() = 0;

    // Appends the three note entries; 0 when the strip already holds a
    // stretching entry (the note edit must be the one that stretches).
    int AddNoteEntries();
    // With a list and a row: shows that row's note. Otherwise disables the
    // label and the edit (the edit keeps its text).
    void SetList(CKestrumListCtrl* list, int row);
    // Enables the label and the edit and fills the edit with the note of the
    // current row (the list's last column; empty when out of range).
    void UpdateNoteEntries();

    CKestrumListCtrl* GetList() const { return m_pList; }
    int GetCurrentRow() const { return m_nCurrentRow; }
    CCommandsWndEntry* GetNoteLabel() const;
    CCommandsWndEntry* GetNoteEdit() const { return FindEntry(kNoteEditId); }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CKestrumListCtrl* m_pList = nullptr;
    int m_nCurrentRow = -1;
};
