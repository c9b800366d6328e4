/*
 * Turns a window into a panel with a caption strip at the top, an optional collapse, a one-pixel
 * border and a background colour that it reports to its child controls. OnCreate measures the
 * caption and, on a collapsible panel that is not plain, adds a CPanelCaptionKey child; OnSize
 * then sets the caption rectangle and places that key over it. The key gives Tab, the keyboard and
 * accessibility the same toggle that a left click on the caption gives, through SetExpanded, which
 * tells the parent to lay out again. Painting erases below the caption, then draws the caption
 * from a small cache of pictures, and the Qt paint event adds the border on top. BeginUpdate and
 * EndUpdate must come in pairs, because they share a nesting count that holds a side-bar parent's
 * relayout guard.
 */
#include "controls/KestrumWnd.h"

#include "controls/ControlHost.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/ShapedText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

CKestrumWnd::CKestrumWnd() = default;
CKestrumWnd::~CKestrumWnd() = default;

namespace {
constexpr int kCaptionTextLeft = 5;
constexpr int kCaptionMarkWidth = 17; // the expand mark before the text of a collapsible panel
constexpr int kCaptionTextRight = 4;
constexpr int kCaptionTextTop = 2;
constexpr int kBorderWidth = 1;
constexpr int kCaptionBackColour = 37;
constexpr int kCaptionHighlightColour = 38;
constexpr int kCaptionTextColour = 39;

// A text that word wrapping leaves on one line when it is narrow enough.
bool OnOneLine(const QString& text)
{
    // Any hard line or paragraph break counts, so a text with one is never drawn as a single
    // shaped line.
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    return true;
}
} // namespace

void CKestrumWnd::MeasureCaption(int width)
{
    const QFontMetrics fm(g_fontLabel.GetQFont());
    m_nCaptionTextWidth = fm.horizontalAdvance(m_strCaption);
    m_nCaptionTextHeight = fm.height();
    // A width of -1 means the window's own width, or 0 before the window exists; with 0 the room
    // is negative and the height stays one line.
    if (width == -1)
        width = IsWindow() ? this->width() : 0;
    const int left = kCaptionTextLeft + (m_bCollapsible ? kCaptionMarkWidth : 0);
    const int room = width - left - kCaptionTextRight;
    // Wrapping is measured only when the text overflows. Example: a collapsible panel 200 wide
    // leaves 200 - 5 - 17 - 4 = 174 pixels, so a 250-pixel caption is wrapped.
    if (room > 0 && m_nCaptionTextWidth > room) {
        const QRect wrapped = fm.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, m_strCaption);
        m_nCaptionTextHeight = std::max(fm.height(), wrapped.height());
    }
}

CRect CKestrumWnd::CaptionTextRect() const
{
    const int left = kCaptionTextLeft + (m_bCollapsible ? kCaptionMarkWidth : 0);
    // The right edge is held at or past the left edge so a narrow caption strip never gives an
    // inverted text rectangle.
    return CRect(left, kCaptionTextTop, std::max(left, m_rcCaption.right - kCaptionTextRight),
                 kCaptionTextTop + m_nCaptionTextHeight);
}

// --- the caption's key ----------------------------------------------------------------

CPanelCaptionKey::CPanelCaptionKey(CKestrumWnd* panel) : QWidget(panel)
{
    // Mouse clicks pass through to the panel, whose OnLButtonDown toggles it, so the key reacts
    // only to focus and keys.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Reached by Tab; a click on the caption leaves the focus where it is.
    setFocusPolicy(Qt::TabFocus);
}

CKestrumWnd* CPanelCaptionKey::Panel() const { return static_cast<CKestrumWnd*>(parentWidget()); }

QString CPanelCaptionKey::AccessibleName() const { return Panel()->AccessibleName(); }

void CPanelCaptionKey::AddAccessibleState(QAccessible::State& state) const
{
    state.expandable = true;
    state.expanded = Panel()->IsExpanded() != 0;
    state.collapsed = !state.expanded;
}

bool CPanelCaptionKey::AccessiblePress()
{
    Panel()->SetExpanded(!Panel()->IsExpanded());
    return true;
}

void CPanelCaptionKey::keyPressEvent(QKeyEvent* e)
{
    // Space, Return and Enter press the key; Shift is allowed, but Ctrl or Alt hands the key to
    // the base class.
    const bool press = (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
                       !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!press) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    // Auto-repeats are accepted but ignored, so holding the key down toggles the panel only once.
    if (!e->isAutoRepeat())
        AccessiblePress();
}

// --- the panel ------------------------------------------------------------------------------

int CKestrumWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    ModifyStyle(0, WS_CLIPCHILDREN);
    MeasureCaption();
    if (m_bPlain)
        ModifyStyle(WS_BORDER, 0);
    else
        ModifyStyle(0, WS_BORDER);
    UpdateCaption();
    // Made before the panel's own controls: the caption comes first in the
    // order Tab follows through the panel.
    if (m_bCollapsible && !m_bPlain && !m_pCaptionKey) {
        m_pCaptionKey = new CPanelCaptionKey(this);
        PlaceCaptionKey();
        m_pCaptionKey->show();
    }
    return 0;
}

void CKestrumWnd::PlaceCaptionKey()
{
    if (!m_pCaptionKey)
        return;
    CRect hit = m_rcCaption;
    // A hit width of -1 means the whole caption; otherwise the key covers only that many pixels
    // from its left, never more than the caption.
    if (m_nCaptionHitWidth != -1)
        hit.right = std::min(hit.right, hit.left + m_nCaptionHitWidth);
    m_pCaptionKey->setGeometry(hit.ToQRect());
}

void CKestrumWnd::Layout(int width)
{
    MeasureCaption(width);
    // A collapsed panel keeps only its caption plus two pixels of height; an expanded one keeps
    // whatever height its host gives it.
    if (!m_bExpanded)
        SetWindowPos(nullptr, 0, 0, width, GetCaptionHeight() + 2,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

QString CKestrumWnd::AccessibleName() const
{
    // The name falls back from caption to title, then to the window text when both give an empty
    // label.
    const QString caption = AccessibleLabelText(m_strCaption.isEmpty() ? m_strTitle : m_strCaption);
    return caption.isEmpty() ? AccessibleLabelText(GetWindowText()) : caption;
}

void CKestrumWnd::AddAccessibleState(QAccessible::State& state) const
{
    if (m_bCollapsible) {
        state.expandable = true;
        state.expanded = m_bExpanded != 0;
        state.collapsed = m_bExpanded == 0;
    }
}

void CKestrumWnd::UpdateCaption() { m_strCaption = m_strTitle; }

void CKestrumWnd::SetTitle(const QString& text)
{
    m_strTitle = text;
    m_strCaption = text;
    UpdateCaption();
    if (IsWindow())
        InvalidateRect(&m_rcCaption, FALSE);
}

void CKestrumWnd::SetExpanded(int expanded)
{
    // A panel that cannot collapse is always expanded, and the value is reduced to 0 or 1 so that
    // the comparison with m_bExpanded is exact.
    if (!m_bCollapsible)
        expanded = 1;
    expanded = expanded ? 1 : 0;
    if (expanded == m_bExpanded)
        return;
    m_bExpanded = expanded;
    CWnd* parent = GetParent();
    // Collapsing hands the focus to the parent when it lay inside the panel, so it does not stay
    // on a control that is hidden.
    if (!expanded && parent) {
        // The caption's own key stays in view and keeps the focus.
        CWnd* focus = CWnd::GetFocus();
        const bool onCaption = m_pCaptionKey && QApplication::focusWidget() == m_pCaptionKey;
        if (!onCaption && focus && (focus == this || IsChild(focus)))
            parent->SetFocus();
    }
    if (parent)
        parent->SendMessage(WM_PANEL_LAYOUT_CHANGED, 0, 0);
}

void CKestrumWnd::BeginUpdate()
{
    // Nested calls only count up; EndUpdate releases the guard once the count drops to zero or
    // below.
    ++m_nUpdateBatch;
    if (auto* bar = dynamic_cast<ISidebarHost*>(GetParent()))
        bar->SetRelayoutGuard(true);
}

void CKestrumWnd::EndUpdate()
{
    --m_nUpdateBatch;
    if (m_nUpdateBatch <= 0) {
        if (auto* bar = dynamic_cast<ISidebarHost*>(GetParent()))
            bar->SetRelayoutGuard(false);
    }
}

bool CKestrumWnd::HitsCaption(CPoint point) const
{
    if (m_bPlain)
        return false;
    CRect hit = m_rcCaption;
    if (m_nCaptionHitWidth != -1)
        hit.right = hit.left + m_nCaptionHitWidth;
    return hit.PtInRect(point);
}

void CKestrumWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    MeasureCaption(cx);
    m_rcCaption = CRect(0, 0, cx, GetCaptionHeight());
    PlaceCaptionKey();
}

CKestrumWnd::CaptionLook CKestrumWnd::CurrentCaptionLook() const
{
    CaptionLook look;
    look.strip = m_rcCaption.ToQRect();
    look.text = CaptionTextRect().ToQRect();
    look.caption = m_strCaption;
    look.font = g_fontLabel.GetQFont();
    look.back = KitQColor(m_bHighlighted ? kCaptionHighlightColour : kCaptionBackColour);
    look.ink = KitQColor(kCaptionTextColour);
    look.collapsible = m_bCollapsible != 0;
    look.expanded = m_bExpanded != 0;
    return look;
}

QImage CKestrumWnd::DrawCaptionPicture(const CaptionLook& look) const
{
    QImage strip(look.strip.width(), look.strip.height(), QImage::Format_RGB32);
    strip.fill(look.back);
    {
        QPainter p(&strip);
        p.setFont(look.font);
        p.setPen(look.ink);
        const int ascent = QFontMetrics(look.font).ascent();
        if (look.collapsible)
            p.drawText(kCaptionTextLeft, kCaptionTextTop + ascent,
                       look.expanded ? QString(QChar(0x25BC)) : QString(QChar(0x25BA)));
        // A caption on one line is drawn from glyphs kept between paints:
        // laying a text out in a rectangle costs several times drawing it.
        const QRect& text = look.text;
        const QPoint baseline(text.left(), text.top() + ascent);
        // The single-line path also needs the text rectangle to be at least one line tall;
        // otherwise the wrapping path below is taken.
        const bool oneLine = OnOneLine(look.caption) && QFontMetrics(look.font).height() <= text.height();
        int advance = oneLine ? ShapedLineAdvance(p, look.caption) : -1;
        // A negative advance means the painter could not shape the line, so the width measured in
        // the font is used instead.
        if (oneLine && advance < 0)
            advance = KeptLineAdvance(look.font, look.caption);
        // A line as wide as the room or wider falls to the wrapping layout, which breaks it at
        // words.
        if (oneLine && advance < text.width()) {
            if (!DrawShapedLine(p, baseline, look.caption))
                p.drawText(baseline, look.caption);
        } else {
            p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, look.caption);
        }
    }
    return strip;
}

const QImage& CKestrumWnd::CaptionPicture(const CaptionLook& look)
{
    // The cache keeps the most recently used pictures first. A miss draws a new picture at the
    // front and drops the last one when the cache is full; a hit rotates to the front, so [A,B,C]
    // with C wanted becomes [C,A,B]. The returned reference stays valid only until the next call
    // changes the cache.
    auto kept = std::find_if(m_captionPictures.begin(), m_captionPictures.end(),
                             [&](const auto& picture) { return picture.first == look; });
    if (kept == m_captionPictures.end()) {
        if (m_captionPictures.size() == kKeptCaptionPictures)
            m_captionPictures.pop_back();
        m_captionPictures.emplace(m_captionPictures.begin(), look, DrawCaptionPicture(look));
    } else if (kept != m_captionPictures.begin()) {
        std::rotate(m_captionPictures.begin(), kept, kept + 1);
    }
    return m_captionPictures.front().second;
}

void CKestrumWnd::DrawCaption(CDC* dc)
{
    if (m_bPlain || !dc || m_rcCaption.IsRectEmpty())
        return;
    CRect clip;
    dc->GetClipBox(&clip);
    CRect meet;
    // An empty clip box does not stop the drawing; only a clip that misses the caption strip skips
    // it.
    if (!clip.IsRectEmpty() && !meet.IntersectRect(clip, m_rcCaption))
        return;
    // The strip's pictures are kept between paints: a list's caption is
    // painted again with each change of its rows, mostly showing what it
    // showed then or a little before.
    dc->DrawImage(m_rcCaption.left, m_rcCaption.top, CaptionPicture(CurrentCaptionLook()));
}

void CKestrumWnd::EraseBelowCaption(CDC* dc)
{
    const CRect client = GetClientRect();
    // Colour 35 is the same one WindowProc reports to child controls of a panel that is not plain.
    CRect below(client.left, m_rcCaption.bottom, client.right, client.bottom);
    if (!below.IsRectEmpty())
        dc->FillSolidRect(below, KitColour(35));
}

void CKestrumWnd::OnPaint()
{
    CPaintDC dc(this);
    EraseBelowCaption(&dc);
    DrawCaption(&dc);
}

void CKestrumWnd::paintEvent(QPaintEvent* e)
{
    CWnd::paintEvent(e);
    if (m_bPlain)
        return;
    // The border sits outside what the panel's own painting covers. Only the
    // sides a repaint reaches are drawn: rows and cells repainted within the
    // border leave it as it is.
    const QRect r = rect();
    // The strips are the top, bottom, left and right sides. Since QRect::bottom() is top + height
    // - 1, the bottom strip starts on the last pixel row.
    const QRect sides[4] = {QRect(r.left(), r.top(), r.width(), kBorderWidth),
                            QRect(r.left(), r.bottom() - kBorderWidth + 1, r.width(), kBorderWidth),
                            QRect(r.left(), r.top(), kBorderWidth, r.height()),
                            QRect(r.right() - kBorderWidth + 1, r.top(), kBorderWidth, r.height())};
    const QRegion& region = e->region();
    // The painter is begun only when some side meets the repaint region, so repaints that miss the
    // border skip it entirely.
    std::optional<QPainter> p; // begun only for a side to draw
    for (const QRect& side : sides) {
        if (!region.intersects(side))
            continue;
        if (!p)
            p.emplace(this);
        p->fillRect(side, KitQColor(36));
    }
}

LRESULT CKestrumWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Child controls that paint their own background ask for it: the
    // side-bar colour on a plain panel, the panel colour otherwise.
    if (msg == WM_QUERY_BACKGROUND && wParam) {
        *reinterpret_cast<COLORREF*>(wParam) = KitColour(m_bPlain ? 56 : 35);
        return 1;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

void CKestrumWnd::OnLButtonDown(UINT flags, CPoint point)
{
    CWnd::OnLButtonDown(flags, point);
    if (m_bCollapsible && HitsCaption(point))
        SetExpanded(!m_bExpanded);
}

void CKestrumWnd::OnLButtonUp(UINT flags, CPoint point)
{
    // Capture is released only when this panel holds it, so another window's capture is left
    // alone.
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    CWnd::OnLButtonUp(flags, point);
}

void CKestrumWnd::OnCaptureChanged(CWnd* newCapture) { CWnd::OnCaptureChanged(newCapture); }
