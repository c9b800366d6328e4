#pragma once
// The small bar that the laps pane drags to resize its lap information list:
// while dragged it reports the distance from the press point to its parent,
// at most once per period; a double click asks the parent to reset.
#include "foundation/KestrumMessages.h"
#include "platform/system/Wnd.h"

class CSizerCtrl : public CWnd {
    Q_OBJECT

public:
    static constexpr UINT kControlId = 451;
    static constexpr UINT_PTR kReportTimer = 1;
    static constexpr int kColour = 57;

    using CWnd::Create;
    BOOL Create(const CRect& rect, CWnd* parent);

    int m_nPeriod = 25;

protected:
    void OnPaint() override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

    UINT_PTR m_nTimer = 0;
    int m_nPressX = 0;
    int m_nPressY = 0;
    int m_nLastX = 0;
};
