/*
 * Draws a topmost, non-activating popup balloon with a stem pointing up at its owner, an optional
 * drawn icon, a bold title and a word-wrapped text. ShowTip measures the texts, stores the owner,
 * texts, icon and stem offset, sizes and places the window, and starts the hide timer. The timer,
 * a mouse press or double-click on the tip, or HideTip hides it again. OnPaint draws from the
 * values ShowTip stored, using the same fonts and padding so the drawing fits the measured size.
 */
#include "controls/ToolTipCtrl.h"

#include "foundation/DrawKit.h"
#include "platform/drawing/Gdi.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kStem = 10; // height of the stem that points at the owner
// Inner padding, icon side, and the width at which the body text wraps.
constexpr int kPad = 8;
constexpr int kIcon = 16;
constexpr int kMaxWidth = 320;

// These fall back to Arial 13 when the shared label fonts are not created, so measuring and
// painting always use the same pair of fonts.
QFont TitleFont() { return g_fontLabelBold.IsCreated() ? g_fontLabelBold.GetQFont() : KitQFont("Arial", 13, 700); }
QFont TextFont() { return g_fontLabel.IsCreated() ? g_fontLabel.GetQFont() : KitQFont("Arial", 13, 400); }

} // namespace

BOOL CCustomToolTipCtrl::Create(CWnd* owner)
{
    m_pCreator = owner;
    // The window is made at a placeholder 100×100 without WS_VISIBLE; ShowTip sets the real size.
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, QStringLiteral("Tip"), WS_POPUP,
                    CRect(0, 0, 100, 100), owner, 0);
}

void CCustomToolTipCtrl::ShowTip(CWnd* owner, const QString& title, const QString& text, int icon)
{
    // The owner is recorded even when the tip cannot be shown, so GetTipOwner reports the last
    // owner asked for.
    m_pOwner = owner;
    if (!IsWindow() || !owner || !owner->IsWindow())
        return;
    if (m_nHideTimer) {
        KillTimer(m_nHideTimer);
        m_nHideTimer = 0;
    }
    CRect ownerRect;
    owner->GetWindowRect(&ownerRect);
    // The text is clipped to 256 characters before comparing, so texts that differ only after the
    // 256th character count as the same.
    const QString clipped = text.left(kMaxText);
    // The layout is redone only when the tip is hidden, or the owner, text, title or owner's
    // rectangle differs; otherwise only the hide timer restarts.
    if (!IsTipVisible() || owner != m_pOwnerShown || clipped != m_strText || title != m_strTitle ||
        !(ownerRect == m_rcOwner)) {
        m_pOwnerShown = owner;
        m_rcOwner = ownerRect;
        m_strTitle = title;
        m_strText = clipped;
        m_strBuffer = clipped;
        m_nIcon = icon;
        // Size to the texts.
        const QFontMetrics tf(TitleFont());
        const QFontMetrics bf(TextFont());
        // Worked example: with an icon, a 100 px title and a 200 px wrapped body, the width is
        // max(122, 200, 60) + 16 = 216. The height is 10 + 8 + max(title height, 16) + 4 + body
        // height + 8.
        const int titleWidth = (icon != IconNone ? kIcon + 6 : 0) + tf.horizontalAdvance(title);
        const QRect body = bf.boundingRect(QRect(0, 0, kMaxWidth, 2000), Qt::TextWordWrap, m_strText);
        const int width = std::max({titleWidth, body.width(), 60}) + 2 * kPad;
        const int height =
            kStem + kPad + std::max(tf.height(), icon != IconNone ? kIcon : 0) + 4 + body.height() + kPad;
        // The stem points at the owner's bottom centre.
        const int cx = (ownerRect.left + ownerRect.right) / 2;
        // The stem sits at most 24 px from the left edge, or at half the width for narrow tips.
        // For example, width 216 gives a stem at 24 and width 40 gives 20.
        int left = cx - std::min(24, width / 2);
        // The tip hangs from the owner's bottom edge; only a negative top is corrected, to 0.
        int top = ownerRect.bottom;
        if (top < 0)
            top = 0;
        m_nStemX = cx - left;
        SetWindowPos(wndTopMost, left, top, width, height, SWP_NOACTIVATE);
        // Counted on each relayout, not on timer-only calls.
        ++m_nPlacements;
        ShowWindow(SW_SHOWNOACTIVATE);
        Invalidate();
    }
    // The timer is restarted on every call, including calls that change nothing.
    m_nHideTimer = SetTimer(kHideTimer, kHideAfterMs);
}

void CCustomToolTipCtrl::HideTip()
{
    if (m_nHideTimer) {
        KillTimer(m_nHideTimer);
        m_nHideTimer = 0;
    }
    if (IsWindow())
        ShowWindow(SW_HIDE);
}

void CCustomToolTipCtrl::OnTimer(UINT_PTR id)
{
    if (id == kHideTimer)
        HideTip();
    else
        CWnd::OnTimer(id);
}

void CCustomToolTipCtrl::OnLButtonDown(UINT, CPoint) { HideTip(); }
void CCustomToolTipCtrl::OnRButtonDown(UINT, CPoint) { HideTip(); }
void CCustomToolTipCtrl::OnMButtonDown(UINT, CPoint) { HideTip(); }
void CCustomToolTipCtrl::OnLButtonDblClk(UINT, CPoint) { HideTip(); }

void CCustomToolTipCtrl::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    if (!p)
        return;
    const CRect client = GetClientRect();
    p->setRenderHint(QPainter::Antialiasing);
    // The window is filled white first; the area outside the rounded balloon stays white.
    p->fillRect(client.ToQRect(), QColor(255, 255, 255));
    QPainterPath balloon;
    // Half-pixel offsets put the 1 px antialiased outline on pixel centres. The body starts below
    // the stem.
    const QRectF body(0.5, kStem + 0.5, client.Width() - 1.0, client.Height() - kStem - 1.0);
    balloon.addRoundedRect(body, 6, 6);
    QPainterPath stem;
    // The stem x is kept 8 px inside each edge. The std::max keeps the upper bound at least 8, so
    // std::clamp's bounds stay ordered for windows narrower than 16 px.
    const double sx = std::clamp(m_nStemX, 8, std::max(8, client.Width() - 8));
    stem.moveTo(sx, 0.5);
    stem.lineTo(sx - 2, kStem + 1.5);
    stem.lineTo(sx + 12, kStem + 1.5);
    stem.closeSubpath();
    // Uniting the stem with the body gives one outline, with no line where they join.
    balloon = balloon.united(stem);
    p->setPen(QPen(QColor(118, 118, 118), 1));
    p->setBrush(QColor(255, 255, 225));
    p->drawPath(balloon);

    int x = kPad;
    const int y = kStem + kPad;
    const QFontMetrics tf(TitleFont());
    // A warning is drawn as an amber triangle; an error as a red circle; any other icon as a blue
    // circle. Each carries a one-letter mark.
    if (m_nIcon != IconNone) {
        const QRectF icon(x, y, kIcon, kIcon);
        if (m_nIcon == IconWarning) {
            QPainterPath tri;
            tri.moveTo(icon.center().x(), icon.top());
            tri.lineTo(icon.right(), icon.bottom());
            tri.lineTo(icon.left(), icon.bottom());
            tri.closeSubpath();
            p->setPen(QPen(QColor(150, 110, 0), 1));
            p->setBrush(QColor(255, 200, 30));
            p->drawPath(tri);
        } else {
            p->setPen(Qt::NoPen);
            p->setBrush(m_nIcon == IconError ? QColor(210, 40, 40) : QColor(40, 100, 210));
            p->drawEllipse(icon);
        }
        p->setPen(m_nIcon == IconWarning ? QColor(0, 0, 0) : QColor(255, 255, 255));
        QFont mark = TitleFont();
        mark.setPixelSize(11);
        p->setFont(mark);
        const QString glyph = m_nIcon == IconInfo    ? QStringLiteral("i")
                              : m_nIcon == IconError ? QStringLiteral("x")
                                                     : QStringLiteral("!");
        // The warning mark moves down 3 px, into the triangle's wider lower part.
        p->drawText(icon.adjusted(0, m_nIcon == IconWarning ? 3 : 0, 0, 0), Qt::AlignCenter, glyph);
        x += kIcon + 6;
    }
    p->setPen(QColor(0, 0, 0));
    p->setFont(TitleFont());
    // The title row is as tall as the larger of the title font and the icon, vertically centring
    // the title beside it.
    p->drawText(QRect(x, y, client.Width() - x - kPad, std::max(tf.height(), kIcon)), Qt::AlignLeft | Qt::AlignVCenter,
                m_strTitle);
    p->setFont(TextFont());
    // Mirrors the height sum in ShowTip, so the body starts where the measured size expects it.
    const int textTop = y + std::max(tf.height(), m_nIcon != IconNone ? kIcon : 0) + 4;
    p->drawText(QRect(kPad, textTop, client.Width() - 2 * kPad, client.Height() - textTop - kPad / 2),
                Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_strText);
}
