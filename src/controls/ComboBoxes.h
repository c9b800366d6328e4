#pragma once
// Combo boxes: a drop-down list painted flat in the colour table's field
// colours, and a standard one that tells its parent about focus changes.
#include "platform/Wnd.h"

#include <QBrush>

class QComboBox;
class CDC;

// Shared list handling of both combo boxes (item texts with item data; a
// programmatic selection sends no change notice).
class CKitComboBase : public CWnd {
    Q_OBJECT

public:
    int AddString(const QString& text);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    QString GetLBText(int index) const;
    intptr_t GetItemData(int index) const;
    int SetItemData(int index, intptr_t data);
    void ResetContent();
    // The drop-down list as wide as its widest item.
    void FitDroppedWidth();
    int GetDroppedWidth() const { return m_nDroppedWidth; }
    QComboBox* GetComboBox() const { return m_pCombo; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    QComboBox* m_pCombo = nullptr;
    int m_nDroppedWidth = 0;
    bool m_bQuiet = false;
};

class CCustomComboBox : public CKitComboBase {
    Q_OBJECT

public:
    // Forces the drop-down-list style, adds the vertical scroll style.
    BOOL Create(const QString& name, DWORD style, const CRect& rect, CWnd* parent, UINT id = 0) override;
    // Item data of the selection; 0 when nothing is selected.
    intptr_t GetSelectedItemData() const;
    // Selects the first item carrying the value; nothing changes when none does.
    void SelectItemData(intptr_t value);
    // Paints the face: border, field colour by focus, arrow, selected text.
    virtual void DrawFace(CDC* dc);

    QString m_strShown; // the selected item's text as last painted

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;
};

class CStandardComboBox : public CKitComboBase {
    Q_OBJECT

public:
    // The brush of the drop-down list's background (none: the default).
    void SetListBrush(const QBrush& brush);

    QBrush m_listBrush;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;
};
