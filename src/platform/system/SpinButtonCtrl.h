#pragma once
// One of the platform controls (PlatformControls.h).
#include "platform/system/Wnd.h"

// Up-down (spin) control beside a buddy field.
inline constexpr DWORD UDS_WRAP = 0x0001;
inline constexpr DWORD UDS_SETBUDDYINT = 0x0002;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
inline constexpr DWORD UDS_ALIGNLEFT = 0x0008;
inline constexpr DWORD UDS_AUTOBUDDY = 0x0010;
inline constexpr DWORD UDS_ARROWKEYS = 0x0020;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

// Steps an integer between a range's ends; with UDS_SETBUDDYINT it writes the
// value into its buddy (an edit), with UDS_ARROWKEYS the Up and Down keys in
// the buddy step it. Each step is reported to the parent as WM_VSCROLL
// (SB_THUMBPOSITION, new position) and SB_ENDSCROLL.
class CSpinButtonCtrl : public CWnd {
    Q_OBJECT

public:
    CSpinButtonCtrl();
    using CWnd::Create;
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    // Clamped to the range; written to the buddy with UDS_SETBUDDYINT. Returns the old position.
    int SetPos32(int pos);
    // With UDS_SETBUDDYINT the buddy's number is read first (error set when it is none).
    int GetPos32(BOOL* error = nullptr) const;
    CWnd* SetBuddy(CWnd* buddy);
    // One step up (+1) or down (-1), as a click on an arrow does.
    void Step(int delta);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    QPointer<CWnd> m_buddy;
    QPointer<QObject> m_keySource; // the buddy's widget that takes its keys
};
