#pragma once
// Range, page and position as in SCROLLINFO; sends SB_ codes to its parent
// and moves only when the parent sets the position.
// One of the platform controls (PlatformControls.h).
#include "platform/system/Wnd.h"

class QScrollBar;

// Scroll bars.
inline constexpr DWORD SBS_HORZ = 0x0000;
inline constexpr DWORD SBS_VERT = 0x0001;
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

// The SB_ code of a user's action on a Qt scroll bar (QAbstractSlider::SliderAction);
// -1 for actions that have none.
int ScrollCodeFromSliderAction(int action);

class CScrollBar : public CWnd {
    Q_OBJECT

public:
    CScrollBar();
    using CWnd::Create;
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);

    BOOL SetScrollInfo(const SCROLLINFO* info, BOOL redraw = TRUE);
    int SetScrollPos(int pos, BOOL redraw = TRUE); // returns the previous position
    int GetScrollPos() const { return m_info.nPos; }
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
    // The largest position the thumb can reach: nMax - (nPage - 1) when a page is set.
    int GetScrollLimit() const;
    void ShowScrollBar(BOOL show = TRUE) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    bool IsVertical() const { return (GetStyle() & SBS_VERT) != 0; }

    QScrollBar* Bar() const { return m_bar; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;

private:
    void Apply();
    void OnAction(int action);
    void Notify(UINT code, int pos);
    QScrollBar* m_bar = nullptr;
    SCROLLINFO m_info;
    bool m_applying = false;
};
