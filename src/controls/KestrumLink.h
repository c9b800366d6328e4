#pragma once
// A hyperlink that opens its address in the browser, and the blank window
// in the side-bar colour.
#include "controls/ControlLogic.h"
#include "platform/system/Accessible.h"
#include "platform/system/Wnd.h"

// Opens an http or https address (http:// is put in front of an address
// without a scheme) in the default browser. False when the address is not
// an http(s) address or the desktop refused it.
bool OpenLinkInBrowser(const QString& address);

class CKestrumLink : public CWnd, public IAccessibleControl {
    Q_OBJECT

public:
    CKestrumLink();

    // --- IAccessibleControl: a link named by its text, opened by a press ----
    QAccessible::Role AccessibleRole() const override { return QAccessible::Link; }
    QString AccessibleName() const override;
    bool AccessiblePress() override;

    using CWnd::Create;
    // A visible child with id 1; with parentBackground the parent paints the
    // link's background (WM_QUERY_BACKGROUND), else the background colour.
    virtual BOOL Create(const QString& caption, const QString& address, CWnd* parent, BOOL parentBackground);
    // Centres the link on its caption's width within *rect, and replaces
    // *rect by the rectangle the link took.
    void PlaceCentred(CRect* rect);
    // The colour the text is drawn in now.
    COLORREF CurrentTextColour() const;

    QString m_strAddress;
    COLORREF m_crBackground;
    COLORREF m_crText;
    int m_bHovered = 0;
    int m_bParentBackground = 0;

protected:
    void OnPaint() override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    // Reached by Tab (a click leaves the focus where it is); Space or Enter
    // opens the link when it is let go.
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT nChar, UINT repeat, UINT flags) override;
    void OnKillFocus(CWnd* newWnd) override;

private:
    void Open();
    CKeyClick m_keyClick;
};

class CEmptyWnd : public CWnd {
    Q_OBJECT

protected:
    void OnPaint() override;
};
