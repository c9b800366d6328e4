#pragma once
// Combo boxes: a drop-down list painted flat in the colour table's field
// colours, and a standard one that tells its parent about focus changes.
#include "platform/system/PlatformControls.h"

#include <QBrush>

class CDC;

// The drop-down list as wide as its widest item (both combo boxes).
void FitComboDroppedWidth(CComboBox& combo);

class CCustomComboBox : public CComboBox {
    Q_OBJECT

public:
    using CComboBox::Create;
    // A drop-down list with a vertical scroll bar, in the label font.
    virtual BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    // Item data of the selection; 0 when nothing is selected.
    DWORD_PTR GetSelectedItemData() const;
    // Selects the first item carrying the value; nothing changes when none does.
    void SelectItemData(DWORD_PTR value);
    void FitDroppedWidth() { FitComboDroppedWidth(*this); }
    // Paints the face: border, field colour by focus, arrow, selected text.
    virtual void DrawFace(CDC* dc);
    // Where the face shows the selected text, and the font it shows a text
    // in: the label font, narrowed (down to 70 %) when the text is wider
    // than its room, so that a long item shows whole.
    QRect FaceTextRect() const;
    QFont FaceFont(const QString& text) const;

    QString m_strShown; // the selected item's text as last painted

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;
};

class CStandardComboBox : public CComboBox {
    Q_OBJECT

public:
    using CComboBox::Create;
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    void FitDroppedWidth() { FitComboDroppedWidth(*this); }

protected:
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;
};
