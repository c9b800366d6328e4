#pragma once
// A flat push button in the colour table's button colours (or from two
// pictures) and the check box built on it.
#include "controls/ControlLogic.h"
#include "platform/drawing/GdiObjects.h"
#include "platform/system/Accessible.h"
#include "platform/system/Wnd.h"

#include <QFont>
#include <QImage>

class CStandardButton : public CWnd, public IAccessibleControl {
    Q_OBJECT

public:
    // Sends WM_COMMAND (id, this button) to the parent.
    virtual void Click();
    // The font of the label: the button's own, else the standard label font.
    const QFont& ButtonFont() const;

    // --- IAccessibleControl: a push button named by its caption ------------
    QAccessible::Role AccessibleRole() const override { return QAccessible::PushButton; }
    QString AccessibleName() const override;
    void AddAccessibleState(QAccessible::State& state) const override;
    bool AccessiblePress() override;

    // The remove picture (a cross), pressed and normal; the button takes the
    // picture's size. Both pictures are released when either is missing.
    void SetRemoveImage();
    // Left, top and right borders on, bottom off.
    void SetBorders();
    void SetBorders(int left, int top, int right, int bottom);
    void SetCustomColour(COLORREF colour) { m_crCustom = colour; }
    void SetFlat(int flat) { m_bFlat = flat; }
    void SetHideTipOnFocusLoss(int hide) { m_bHideTipOnFocusLoss = hide; }
    void SetFont(const CFont* font) { m_pFont = font; }
    int IsPressed() const { return m_bPressed; }

    QImage m_bmpNormal;
    QImage m_bmpPressed;
    COLORREF m_crCustom = 0; // 0: none
    int m_nLeftBorder = 1;
    int m_nTopBorder = 1;
    int m_nRightBorder = 1;
    int m_nBottomBorder = 1;
    int m_bFlat = 0;
    int m_bHideTipOnFocusLoss = 0;
    int m_bPressed = 0;
    const CFont* m_pFont = nullptr; // nullptr: the label font

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnCaptureChanged(CWnd* newCapture) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT nChar, UINT repeat, UINT flags) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnEnable(BOOL enable) override;

    // Draws the focus rectangle (alternate dots, colour 71) when due.
    void DrawFocusMark(class QPainter& p, const CRect& r);

private:
    CKeyClick m_keyClick;
};

class CStandardCheckBox : public CStandardButton {
    Q_OBJECT

public:
    CStandardCheckBox();
    // Toggles, repaints and sends WM_COMMAND (id, this box) to the parent.
    void Click() override;
    // Sizes the box to its label (width -1: one line); moves it to *position
    // when given. Returns the label's height (made even).
    int SizeToText(int width, const CPoint* position, unsigned textFormat);
    void SetCheck(int ticked);
    int GetCheck() const { return m_bTicked; }

    QAccessible::Role AccessibleRole() const override { return QAccessible::CheckBox; }
    void AddAccessibleState(QAccessible::State& state) const override;
    // The image index shown now (0..5).
    int CurrentImage() const;

    unsigned m_nTextFormat = 0;
    int m_nImageWidth = 12;
    int m_nImageHeight = 12;
    int m_nGap = 3;
    int m_nLeftMargin = 2;
    int m_nVerticalMargin = 0;
    int m_bTicked = 0;
    // The label's area in client coordinates.
    CRect LabelRect() const;

protected:
    void OnPaint() override;
};
