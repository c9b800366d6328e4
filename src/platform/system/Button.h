#pragma once
// Push button, check box, radio button, group box (BN_CLICKED).
// One of the platform controls (PlatformControls.h).
#include "platform/system/Wnd.h"

#include <vector>

class QAbstractButton;

// Buttons.
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_3STATE = 0x0005;
inline constexpr DWORD BS_AUTO3STATE = 0x0006;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD BS_OWNERDRAW = 0x000B;
inline constexpr DWORD BS_TYPEMASK = 0x000F;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;

class CButton : public CWnd {
    Q_OBJECT

public:
    CButton();
    BOOL Create(const QString& caption, DWORD style, const CRect& rect, CWnd* parent, UINT id) override;
    int GetCheck() const;
    void SetCheck(int check); // silent, as on Win32
    DWORD GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;
    // Presses the button as a click would (BN_CLICKED, and the auto kinds change state).
    void Click();
    // Where the caption is drawn, in the button's coordinates: right of the
    // mark of a check box or radio button, the face inside the frame of a
    // push button (empty for a group box).
    QRect CaptionRect() const;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void OnClicked();
    QAbstractButton* m_button = nullptr;
    class QGroupBox* m_group = nullptr;
};

// The group of controls that `member` belongs to: the run of its parent's
// children from the one with WS_GROUP at or before it up to the next one
// with WS_GROUP, in creation order.
std::vector<CWnd*> ControlGroupOf(CWnd* member);
