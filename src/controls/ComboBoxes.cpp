/*
 * Two combo boxes built on CComboBox, plus a helper that sizes their drop-down list. The custom
 * box forces the drop-down-list style, turns on owner-drawn face painting and paints itself
 * through DrawFace. DrawFace uses FaceTextRect for the text's room and FaceFont to narrow text
 * that would not fit. Gaining or losing focus repaints the custom box, and gaining it also makes
 * the enclosing tool window current. The standard box keeps the platform look and reports each
 * focus change to its parent with WM_COMBO_FOCUS_CHANGED, passing its own handle.
 */
#include "controls/ComboBoxes.h"

#include "controls/ControlHost.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "platform/drawing/Gdi.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

// The width is the widest item text plus one average character of slack, 2 pixels of edge on each
// side and the style's scroll-bar width, so items stay readable while the list scrolls; the font
// is the combo's own when its Qt widget exists, else the label font.
void FitComboDroppedWidth(CComboBox& combo)
{
    const QFontMetrics fm(combo.Combo() ? combo.Combo()->font() : g_fontLabel.GetQFont());
    int widest = 0;
    for (int i = 0; i < combo.GetCount(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(combo.GetLBText(i)) + fm.averageCharWidth());
    const int edge = 2;
    const int scroll = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    combo.SetDroppedWidth(widest + 2 * edge + scroll);
}

// ---- owner-drawn combo box ---------------------------------------------------

BOOL CCustomComboBox::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    // Both type bits are cleared before the drop-down-list style is set, so any type passed in
    // ends up as a non-editable list.
    style = (style & ~static_cast<DWORD>(CBS_SIMPLE | CBS_DROPDOWN)) | CBS_DROPDOWNLIST | WS_VSCROLL;
    if (!CComboBox::Create(style, rect, parent, id))
        return FALSE;
    if (Combo())
        Combo()->setFont(g_fontLabel.GetQFont());
    SetOwnerDrawnFace(true);
    SetItemHeight(-1, 14);
    return TRUE;
}

DWORD_PTR CCustomComboBox::GetSelectedItemData() const
{
    const int sel = GetCurSel();
    // GetCurSel gives a negative index when nothing is selected, so 0 stands for no selection.
    return sel < 0 ? 0 : GetItemData(sel);
}

void CCustomComboBox::SelectItemData(DWORD_PTR value)
{
    // The scan stops at the first match, so with duplicate data the lowest index wins.
    for (int i = 0; i < GetCount(); ++i)
        if (GetItemData(i) == value) {
            SetCurSel(i);
            Invalidate();
            return;
        }
}

void CCustomComboBox::OnSize(UINT type, int cx, int cy) { CComboBox::OnSize(type, cx, cy); }

void CCustomComboBox::DrawFace(CDC* dc)
{
    const CRect client = GetClientRect();
    dc->FillSolidRect(client, RGB(180, 180, 180)); // the active-border colour
    CRect inner = client;
    inner.DeflateRect(1, 1);
    // The field takes colour-table entry 2 while focused and entry 1 otherwise; OnSetFocus and
    // OnKillFocus invalidate so this is re-read.
    const bool focused = CWnd::GetFocus() == this;
    dc->FillSolidRect(inner, KitColour(focused ? 2 : 1));
    QPainter* p = dc->GetPainter();
    if (!p)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::black);
    // A downward triangle 10 pixels wide and 5 high, its tip at right - 11, drawn inside the 20
    // pixels that FaceTextRect leaves free on the right.
    const QPoint arrow[3] = {QPoint(client.right - 16, client.top + 8), QPoint(client.right - 6, client.top + 8),
                             QPoint(client.right - 11, client.top + 13)};
    p->drawPolygon(arrow, 3);
    const int sel = GetCurSel();
    m_strShown = sel >= 0 ? GetLBText(sel) : QString();
    const QFont font = FaceFont(m_strShown);
    p->setFont(font);
    p->setPen(KitQColor(5));
    const QRect text = FaceTextRect();
    p->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                QFontMetrics(font).elidedText(m_strShown, Qt::ElideRight, text.width()));
    p->restore();
}

QRect CCustomComboBox::FaceTextRect() const
{
    const CRect client = GetClientRect();
    // Insets of 3 on the left, 2 at the top, 20 on the right for the arrow and 1 at the bottom; a
    // 120 × 20 client gives QRect(3, 2, 97, 17).
    return QRect(client.left + 3, client.top + 2, client.right - 20 - (client.left + 3),
                 client.bottom - 1 - (client.top + 2));
}

QFont CCustomComboBox::FaceFont(const QString& text) const
{
    constexpr int kNarrowest = 70; // per cent of the normal width
    QFont font = g_fontLabel.GetQFont();
    const int room = FaceTextRect().width();
    const int needed = QFontMetrics(font).horizontalAdvance(text);
    // With a room of 97 and text needing 120, the stretch is 100 * 97 / 120 - 1 = 79 per cent;
    // text needing 200 would give 47, which is clamped to 70, and the elision in DrawFace cuts
    // what still overflows.
    if (needed > room && room > 0) {
        // Narrowed glyphs are placed at whole pixels: a per cent less leaves room for that.
        font.setStretch(std::max(kNarrowest, 100 * room / needed - 1));
    }
    return font;
}

void CCustomComboBox::OnPaint()
{
    CPaintDC dc(this);
    DrawFace(&dc);
}

void CCustomComboBox::OnSetFocus(CWnd* oldWnd)
{
    CComboBox::OnSetFocus(oldWnd);
    // Focusing the box also makes the tool window above it current.
    if (IToolWindow* tool = FindToolWindowAbove(this))
        tool->MakeToolCurrent();
    Invalidate();
}

void CCustomComboBox::OnKillFocus(CWnd* newWnd)
{
    CComboBox::OnKillFocus(newWnd);
    Invalidate();
}

// ---- standard combo box --------------------------------------------------------

BOOL CStandardComboBox::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    if (!CComboBox::Create(style, rect, parent, id))
        return FALSE;
    if (Combo())
        Combo()->setFont(g_fontLabel.GetQFont());
    return TRUE;
}

void CStandardComboBox::OnSetFocus(CWnd* oldWnd)
{
    CComboBox::OnSetFocus(oldWnd);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMBO_FOCUS_CHANGED, COMBO_FOCUS_GAINED, HandleToLParam(GetSafeHwnd()));
}

void CStandardComboBox::OnKillFocus(CWnd* newWnd)
{
    CComboBox::OnKillFocus(newWnd);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMBO_FOCUS_CHANGED, COMBO_FOCUS_LOST, HandleToLParam(GetSafeHwnd()));
}
