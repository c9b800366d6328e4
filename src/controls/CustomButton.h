#pragma once
// Image buttons that take their pictures from the kit's button strip, and
// the radio button built on them.
#include "platform/system/Accessible.h"
#include "platform/system/Wnd.h"

class CCustomButton : public CWnd, public IAccessibleControl {
    Q_OBJECT

public:
    enum State { Normal = 1, Hover = 2, Pressed = 3, Disabled = 4 };

    using CWnd::Create;
    // A child window (hidden until shown) with the caption as its text.
    virtual BOOL Create(const QString& caption, CWnd* parent, UINT id, int imageRow);
    // Sends WM_COMMAND (id, this button) to the nearest tool window above
    // the button, else to the parent, when notify is set.
    virtual void Click(BOOL notify);

    // Owners disable the button with state 4 and enable it with 1.
    void SetState(int state);
    int GetState() const { return m_nState; }
    int GetImageRow() const { return m_nImageRow; }
    // The strip cell the button shows now.
    int CurrentCell() const;

    // --- IAccessibleControl: a push button named by its caption ------------
    QAccessible::Role AccessibleRole() const override { return QAccessible::PushButton; }
    QString AccessibleName() const override;
    void AddAccessibleState(QAccessible::State& state) const override;
    bool AccessiblePress() override;

    int m_nImageRow = 0;
    int m_nState = Normal;
    int m_nGap = 6;

protected:
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    // A button the keyboard reaches (a tab stop of its window's order) is
    // pressed by Space, when the key is let go.
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT nChar, UINT repeat, UINT flags) override;
    void OnKillFocus(CWnd* newWnd) override;
    void ChangeState(int state);

private:
    bool m_bSpaceDown = false;
};

// Whether a radio button opens a new group or joins the one before it.
enum class RadioGroup { Starts, Continues };

class CCustomRadioButton : public CCustomButton {
    Q_OBJECT

public:
    using CCustomButton::Create;
    // The group decides which buttons a tick clears; the image row is the
    // radio button's own.
    BOOL Create(const QString& caption, CWnd* parent, UINT id, RadioGroup group);
    void Click(BOOL notify) override;
    // Ticking clears the other radio buttons of the group.
    void SetCheck(int ticked);
    int GetCheck() const { return m_bTicked; }

    QAccessible::Role AccessibleRole() const override { return QAccessible::RadioButton; }
    void AddAccessibleState(QAccessible::State& state) const override;

    int m_bTicked = 0;
};
