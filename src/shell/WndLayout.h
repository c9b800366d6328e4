#pragma once
// The row layout of a tool window's controls in its two expand states
// (1 compact, 2 full), the window's content area and height by state, and
// the arrow drawn between two controls.
#include "platform/system/Geometry.h"

class CDC;
class CWnd;

// Expand states of a tool window, which are also the layout modes here.
enum ExpandState : int { EXPAND_NONE = 0, EXPAND_COMPACT = 1, EXPAND_FULL = 2 };

inline constexpr int kCompactWindowHeight = 102;
inline constexpr int kFullWindowHeight = 185;

class CWndLayout {
public:
    struct Item {
        CWnd* wnd = nullptr;
        int xOffset = 0;
        int width = -1;
    };

    explicit CWndLayout(CWnd* wnd = nullptr) : m_pWnd(wnd) {}

    // The rectangle of a control on `row` in `mode`; width -1 means up to 99
    // pixels before the window's right edge. Mode 1 row -1 sits at y 56. Any
    // other mode gives an empty rectangle. Also kept as the last rectangle.
    CRect GetRowRect(int mode, int row, int xOffset, int width);
    static CRect RowRect(int mode, int row, int xOffset, int width, int windowWidth);
    // Moves the items left to right along one row.
    void LayoutRow(int mode, int row, const Item* items, int count);
    // The content area of the window in a mode.
    CRect GetContentRect(int mode) const;
    static CRect ContentRect(int mode, int windowWidth);
    // Keeps the window's width and gives it the mode's height.
    void ApplyWindowHeight(int mode);
    // Fills a right-pointing arrow between two controls.
    void DrawArrow(CDC* dc, CWnd* left, CWnd* right, int yOffset);

    static int WindowHeightFor(int mode) { return mode == EXPAND_COMPACT ? kCompactWindowHeight : kFullWindowHeight; }

    CRect m_rect;
    CWnd* m_pWnd = nullptr;

private:
    int WindowWidth() const;
};

class QString;
class CComboBox;
// The text under which history and printing show a calculator field: the
// field's text, "<empty>" for an empty one, "Invalid Data" and "Missing Data"
// alone, else the text, a blank and the unit combo box's selected item.
void FormatValueWithUnit(QString& out, CWnd* field, CComboBox* unitCombo);
void FormatValueWithUnit(QString& out, const QString& fieldText, const QString* unitText);
