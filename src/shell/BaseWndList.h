#pragma once
// The window list of one sheet and one group as the shell shows it: a click
// on a row activates its window and brings it into view with the highlight;
// a right click also opens the window's context menu, whose commands go to
// the window.
#include "controls/WndListCtrl.h"
#include "shell/WindowMenu.h"

class CBaseWndList : public CWndListCtrl {
    Q_OBJECT

public:
    CBaseWndList();
    ~CBaseWndList() override;

    CWindowMenu& Menu() { return m_menu; }
    void OnRowClick(int row, int left) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CWindowMenu m_menu;
};

class CListMan;

// Makes the lists pane create its window lists as CBaseWndList. Called by
// the owner of the lists pane before the pane is created.
void InstallWindowLists(CListMan& lists);
