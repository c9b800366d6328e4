#pragma once
// The command strip of a lists-pane tab (history, laps): an "Auto Scroll"
// check box kept in a setting, the pane's own buttons, then the note
// entries. Save, Copy and Clear are disabled while the list has no rows;
// "New Note" while there is no list; the note label and edit while there is
// no current row.
#include "controls/ListCommands.h"
#include "shell/AppSettings.h"

#include <initializer_list>
#include <vector>

// A flag of the settings, read and written through its accessors.
struct CAutoScrollSetting {
    bool (CAppSettings::*read)() const;
    void (CAppSettings::*write)(bool);
};

class CPaneCommands : public CListCommands {
    Q_OBJECT

public:
    // settings: those the check box's flag is kept in (the program's, which
    // it saves). autoScrollSetting: the setting the check box starts from and
    // is kept in. rowButtons: the buttons that need rows in the list.
    CPaneCommands(CAppSettings& settings, int autoScrollId, CAutoScrollSetting autoScrollSetting,
                  std::initializer_list<int> rowButtons);

    void UpdateButtons() override;
    // The check box; the setting while the box does not exist.
    bool IsAutoScrollChecked() const;
    // The same, the setting while the strip is not a window.
    bool IsAutoScrollOn() const;

    // Gives the note edit the focus with its text selected (left as it is
    // when it already has it).
    void FocusNoteEdit();
    // True while the focus is in the strip (the user typing a note).
    bool HasFocusInside() const;

protected:
    // Adds the pane's buttons, between the check box and the note entries.
    virtual void AddButtons() = 0;
    // "New Note" pressed with a list.
    virtual void OnNewNote() = 0;

    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int m_nAutoScrollId;
    bool AutoScrollSetting() const;

    CAutoScrollSetting m_autoScrollSetting;
    CAppSettings& m_settings;
    std::vector<int> m_rowButtons;
};
