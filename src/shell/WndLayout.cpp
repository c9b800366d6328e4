/*
 * Works out where a tool window's controls sit. RowRect maps a mode, row and x offset onto a fixed
 * grid. GetRowRect measures that against the window's current client width and keeps the result in
 * m_rect. LayoutRow chains items along one row by feeding each item's right edge into the next
 * offset. ContentRect and ApplyWindowHeight give the content area and window height per expand
 * state, DrawArrow fills an arrow polygon between two controls, and FormatValueWithUnit builds a
 * field's text with its unit.
 */
#include "shell/WndLayout.h"

#include "foundation/ColourTable.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/GdiObjects.h"
#include "platform/system/PlatformControls.h"
#include "platform/system/Wnd.h"

#include <QString>

namespace {
constexpr int kRowLeft = 20;
constexpr int kRowHeight = 20;
constexpr int kRightReserve = 99;
constexpr int kArrowColour = 14;
} // namespace

// Full mode row 1 gives top 82; compact row 2 gives 92. With window width 669, xOffset 10 and
// width -1, left is 30 and width 669 - 10 - 99 = 560, so right is 590; every rectangle is 20 high.
CRect CWndLayout::RowRect(int mode, int row, int xOffset, int width, int windowWidth)
{
    int top;
    if (mode == EXPAND_FULL)
        top = row * 32 + 50;
    else if (mode == EXPAND_COMPACT)
        top = row == -1 ? 56 : row * 24 + 44;
    else
        return CRect();
    const int left = xOffset + kRowLeft;
    if (width == -1)
        width = windowWidth - xOffset - kRightReserve;
    return CRect(left, top, left + width, top + kRowHeight);
}

int CWndLayout::WindowWidth() const { return m_pWnd ? m_pWnd->GetClientRect().Width() : 0; }

CRect CWndLayout::GetRowRect(int mode, int row, int xOffset, int width)
{
    m_rect = RowRect(mode, row, xOffset, width, WindowWidth());
    return m_rect;
}

void CWndLayout::LayoutRow(int mode, int row, const Item* items, int count)
{
    int d = 0;
    for (int i = 0; i < count; ++i) {
        const CRect rect = GetRowRect(mode, row, d + items[i].xOffset, items[i].width);
        if (items[i].wnd)
            items[i].wnd->MoveWindow(rect, TRUE);
        // The next offset counts from this item's right edge less the 20 that GetRowRect adds
        // back, so each item's xOffset is the gap after the one before. Widths 40 then 30 with gap
        // 10 give lefts 20 and 70. Items with no window still take their place, and m_rect ends as
        // the last item's rectangle.
        d = rect.right - kRowLeft;
    }
}

CRect CWndLayout::ContentRect(int mode, int windowWidth)
{
    // Left 10, top 40, right 69 short of the width; the bottom is 92 in compact mode and 175 in
    // any other mode, EXPAND_NONE included.
    return CRect(10, 40, windowWidth - 69, mode == EXPAND_COMPACT ? 92 : 175);
}

CRect CWndLayout::GetContentRect(int mode) const { return ContentRect(mode, WindowWidth()); }

void CWndLayout::ApplyWindowHeight(int mode)
{
    if (!m_pWnd || !m_pWnd->IsWindow())
        return;
    const CRect client = m_pWnd->GetClientRect();
    // The client width is passed as the new window width; any mode other than compact gets the
    // full height of 185.
    m_pWnd->SetWindowPos(nullptr, 0, 0, client.Width(), WindowHeightFor(mode),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWndLayout::DrawArrow(CDC* dc, CWnd* left, CWnd* right, int yOffset)
{
    if (!dc || !left || !right || !m_pWnd)
        return;
    // Brush and pen of one colour, made on first use and kept.
    static CBrush s_brush;
    // Static, so every layout shares one brush and pen for the life of the process.
    static CPen s_pen;
    if (!s_brush.GetSafeHandle())
        s_brush.CreateSolidBrush(KitColour(kArrowColour));
    if (!s_pen.GetSafeHandle())
        s_pen.CreatePen(PS_SOLID, 1, KitColour(kArrowColour));

    CRect l, r;
    left->GetWindowRect(&l);
    right->GetWindowRect(&r);
    // Both rectangles are brought into m_pWnd's client coordinates, the space the polygon points
    // are given in.
    m_pWnd->ScreenToClient(&l);
    m_pWnd->ScreenToClient(&r);
    // Centres a 10-row arrow on the left control's vertical middle, moved by yOffset; top 50 and
    // bottom 70 give a = 55, rows 55 to 64.
    const int a = yOffset + (l.top + l.bottom - 9) / 2;
    // Centres the 12-column arrow in the gap: l.right 100 and r.left 131 give x = 110, so the
    // arrow spans 110 to 121 with 10 px clear on each side.
    const int x = (r.left + l.right - 11) / 2;
    // A shaft rows a+3 to a+6 from x to x+7, then a head from x+7 to the tip at x+11 spanning rows
    // a to a+9.
    const CPoint points[8] = {{x, a + 3},      {x + 7, a + 3}, {x + 7, a},     {x + 11, a + 4},
                              {x + 11, a + 5}, {x + 7, a + 9}, {x + 7, a + 6}, {x, a + 6}};
    CBrush* oldBrush = dc->SelectObject(&s_brush);
    CPen* oldPen = dc->SelectObject(&s_pen);
    // Fill mode, pen and brush are each put back, leaving the device context as the caller passed
    // it.
    const int oldMode = dc->SetPolyFillMode(ALTERNATE);
    dc->Polygon(points, 8);
    dc->SetPolyFillMode(oldMode);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void FormatValueWithUnit(QString& out, const QString& fieldText, const QString* unitText)
{
    // Takes precedence over the unit: an empty field shows "<empty>" even with a unit selected.
    if (fieldText.isEmpty()) {
        out = QStringLiteral("<empty>");
        return;
    }
    out = fieldText;
    // These two markers stand alone, without the unit.
    if (fieldText == QLatin1String("Invalid Data") || fieldText == QLatin1String("Missing Data"))
        return;
    if (unitText) {
        out += QLatin1Char(' ');
        out += *unitText;
    }
}

void FormatValueWithUnit(QString& out, CWnd* field, CComboBox* unitCombo)
{
    // A null field reads as empty text and so formats as "<empty>".
    const QString text = field ? field->GetWindowText() : QString();
    if (!unitCombo) {
        FormatValueWithUnit(out, text, nullptr);
        return;
    }
    const int sel = unitCombo->GetCurSel();
    // With no selection the unit is empty but still passed, so the text gets a trailing blank,
    // e.g. "5 ".
    const QString unit = sel >= 0 ? unitCombo->GetLBText(sel) : QString();
    FormatValueWithUnit(out, text, &unit);
}
