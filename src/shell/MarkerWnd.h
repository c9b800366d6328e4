#pragma once
// The drop marker: a frame of 2-pixel black lines filled with the sheet's
// background, shown where a dragged tool window will land.
#include "platform/system/Wnd.h"

class CMarkerWnd : public CWnd {
    Q_OBJECT

public:
    CMarkerWnd() = default;
    // Made hidden with an empty rectangle.
    BOOL CreateMarker(CWnd* parent);
    void SetFillColor(COLORREF colour) { m_fill = colour; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;

private:
    COLORREF m_fill = RGB(255, 255, 255);
};
