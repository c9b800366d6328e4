#pragma once
// The placing cursor of the sheet arrangement: puts windows one after
// another in rows a fixed pitch apart.
#include "platform/system/Geometry.h"

class QWidget;

// What the flow layout needs of the sheet view.
class IFlowLayoutView {
public:
    virtual ~IFlowLayoutView() = default;
    // 1 normal rows, 2 large rows.
    virtual int GetLayoutMode() const = 0;
};

class CFlowLayout {
public:
    static constexpr int kMargin = 7;
    static constexpr int kMaxCoordinate = 32700;
    static constexpr int kRowHeightNormal = 102;
    static constexpr int kRowHeightLarge = 185;

    CFlowLayout() = default;

    // Places the next window of the given size; the placed rectangle goes to
    // *placedRect when given.
    void PlaceSize(CSize size, CRect* placedRect = nullptr);
    // The same for a window (its size on screen).
    void PlaceControl(const QWidget* window, CRect* placedRect = nullptr);

    // The row height of the view's layout mode (normal rows without a view).
    int RowHeight() const;

    CRect m_bounds; // only its left and right edges are used
    int m_x = kMargin;
    int m_y = kMargin;
    CRect m_lastPlaced;
    int m_rowBottom = kMargin;
    const IFlowLayoutView* m_pView = nullptr;
};
