#pragma once
// The strip of commands along the bottom of the history and laps panes:
// one row of labels, buttons, edit fields and check boxes that forwards
// every command of its controls to its parent.
#include "controls/CommandsLayout.h"
#include "platform/system/Wnd.h"

#include <memory>
#include <vector>

class CCommandsWnd;
class QWidget;

// Whether Space on this control is its click, not a key for the current
// timer (which takes the keys pressed in the main window's panes): a command
// strip's button or check box, a link, a panel's caption.
bool IsClickedBySpace(const QWidget* control);

class CCommandsWndEntry {
public:
    enum Kind { Label = 0, Button = 1, Edit = 2, CheckBox = 3 };

    // Creates the control as a visible child of parent with the command id.
    CCommandsWndEntry(CWnd* parent, int kind, int commandId, const QString& text, int stretch);
    ~CCommandsWndEntry();
    CCommandsWndEntry(const CCommandsWndEntry&) = delete;
    CCommandsWndEntry& operator=(const CCommandsWndEntry&) = delete;

    void SetDisabled(int disabled);
    void SetText(const QString& text);

    CRect m_rect;
    int m_nKind;
    QString m_strText;
    std::unique_ptr<CWnd> m_pControl;
    int m_bStretch;
    int m_nCommandId;
    int m_nWidth = 0;
    int m_nHeight = 20;
    int m_bDisabled = 0;

private:
    void MeasureLabel();
};

class CCommandsWnd : public CWnd {
    Q_OBJECT

public:
    CCommandsWnd();
    ~CCommandsWnd() override;

    using CWnd::Create;
    // A visible child named "Commands" with id 1.
    virtual BOOL Create(const CRect& rect, CWnd* parent);
    // Appends an entry (the derived strips do this when they are created).
    CCommandsWndEntry* AddEntry(int kind, int commandId, const QString& text, int stretch);
    CCommandsWndEntry* FindEntry(int commandId) const;
    void RemoveAll();
    // The balloon tip "Copied to clipboard" at the Copy button (1003).
    void ShowCopiedTip(const QString& text);
    // Ticks or clears the "Auto Scroll" check box (997).
    void SetAutoScrollCheck(int checked);
    void RecalcLayout();
    // The height of one row of entries.
    static constexpr int kRowHeight = 26;
    // How many rows the entries take in a strip of that width: one when they
    // fit side by side, more when they do not, rather than shrinking them
    // until their texts are cut. A strip given that many rows' height lays
    // them out so; one given a single row shrinks them to fit it.
    int RowsForWidth(int width) const;
    // Puts the strip's controls, in their order, after `part` in the order
    // of the Tab key: a pane whose list is made after its strip keeps the
    // commands after the list above them.
    void FollowInTabOrder(QWidget* part);

    const std::vector<std::unique_ptr<CCommandsWndEntry>>& Entries() const { return m_entries; }
    int GetTotalWidth() const { return m_nTotalWidth; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<CCommandSlot> Slots() const;

    std::vector<std::unique_ptr<CCommandsWndEntry>> m_entries;
    int m_nTotalWidth = 0;
    int m_bStretch = 0;
};
