#include "platform/framework/FrameStatusBar.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kPad = 10;
}

CStatusBar::CStatusBar(QWidget* parent) : QWidget(parent)
{
    setObjectName("FrameStatusBar");
    setAttribute(Qt::WA_OpaquePaintEvent); // the paint handler fills the whole bar
    m_look = FrameLook::ForLook(0);
}

void CStatusBar::AddPane(unsigned id, const QString& label, Part part, int fixedWidth, Qt::Alignment align)
{
    m_panes.push_back({id, label, part, fixedWidth, align, {}, {}, {}, 0});
    m_laidOutSize = QSize(-1, -1);
    update();
}

void CStatusBar::EnsureLaidOut() const
{
    if (size() != m_laidOutSize || font() != m_laidOutFont)
        const_cast<CStatusBar*>(this)->Layout();
}

const CStatusBar::Pane* CStatusBar::Find(unsigned id) const
{
    for (const auto& p : m_panes)
        if (p.id == id)
            return &p;
    return nullptr;
}

CStatusBar::Pane* CStatusBar::Find(unsigned id)
{
    return const_cast<Pane*>(static_cast<const CStatusBar*>(this)->Find(id));
}

bool CStatusBar::SetPaneText(unsigned id, const QString& text)
{
    Pane* p = Find(id);
    if (!p)
        return false;
    if (p->text == text)
        return true;
    p->text = text;
    // A bar not on the screen lays its panes out when it is painted or asked
    // where a pane is: the frame sets a text in each pane before it is shown.
    if (!isVisible()) {
        m_laidOutSize = QSize(-1, -1);
        return true;
    }
    EnsureLaidOut();
    // A pane that keeps its width is painted again alone: the others stay
    // where they are (the window count changes with every window added).
    if (p->part == Part::Left || RightPaneWidth(*p) == p->rect.width()) {
        update(p->rect);
        return true;
    }
    Layout();
    update();
    return true;
}

int CStatusBar::RightPaneWidth(const Pane& pane) const
{
    return std::max(pane.minWidth, QFontMetrics(font()).horizontalAdvance(pane.text) + 2 * kPad + 2);
}

AccessiblePart CStatusBar::AccessiblePartAt(int index) const
{
    AccessiblePart part;
    if (index < 0 || index >= GetPaneCount())
        return part;
    EnsureLaidOut();
    const Pane& pane = m_panes[size_t(index)];
    part.name = pane.text.trimmed().isEmpty() ? pane.label : pane.text;
    part.rect = pane.rect;
    part.state.invisible = pane.rect.isEmpty();
    part.state.readOnly = true;
    return part;
}

QString CStatusBar::GetPaneText(unsigned id) const
{
    const Pane* p = Find(id);
    return p ? p->text : QString();
}

QString CStatusBar::GetPaneLabel(unsigned id) const
{
    const Pane* p = Find(id);
    return p ? p->label : QString();
}

void CStatusBar::SetPaneWidthText(unsigned id, const QString& widest)
{
    if (Pane* p = Find(id)) {
        p->widest = widest;
        m_laidOutSize = QSize(-1, -1);
        update();
    }
}

QRect CStatusBar::PaneRect(unsigned id) const
{
    // A hidden bar gets its resize events late; the clock's pane is asked
    // for ten times a second, and measuring every pane's text costs.
    EnsureLaidOut();
    const Pane* p = Find(id);
    return p ? p->rect : QRect();
}

void CStatusBar::SetLook(const FrameLook& look)
{
    m_look = look;
    update();
}

QSize CStatusBar::sizeHint() const { return {400, QFontMetrics(font()).height() + 10}; }

void CStatusBar::resizeEvent(QResizeEvent*) { Layout(); }

void CStatusBar::Layout()
{
    m_laidOutSize = size();
    m_laidOutFont = font();
    const QFontMetrics fm(font());
    // Right part from the right edge leftwards.
    int x = width();
    for (auto it = m_panes.rbegin(); it != m_panes.rend(); ++it) {
        if (it->part != Part::Right)
            continue;
        it->minWidth = std::max(it->fixedWidth, fm.horizontalAdvance(it->widest) + 2 * kPad + 2);
        const int w = std::max(it->minWidth, fm.horizontalAdvance(it->text) + 2 * kPad + 2);
        x -= w;
        it->rect = QRect(x, 0, w, height());
    }
    // Left part shares what is left.
    int left = 0;
    int count = 0;
    for (const auto& p : m_panes)
        if (p.part == Part::Left)
            ++count;
    const int room = std::max(0, x);
    int i = 0;
    for (auto& p : m_panes) {
        if (p.part != Part::Left)
            continue;
        const int w = count ? (i == count - 1 ? room - left : room / count) : 0;
        p.rect = QRect(left, 0, std::max(0, w), height());
        left += w;
        ++i;
    }
}

void CStatusBar::paintEvent(QPaintEvent* e)
{
    EnsureLaidOut();
    QPainter p(this);
    p.fillRect(rect(), m_look.statusBar);
    QColor rule = m_look.statusText;
    rule.setAlpha(70);
    const QFontMetrics fm(font());
    // The clock's pane is painted again ten times a second, alone: the
    // texts of the panes a repaint does not reach are not laid out for nothing.
    const QRegion& region = e->region();
    for (const auto& pane : m_panes) {
        if (pane.rect.width() <= 0 || !region.intersects(pane.rect))
            continue;
        const QRect textRect = pane.rect.adjusted(kPad, 0, -kPad, 0);
        p.setPen(m_look.statusText);
        p.drawText(textRect, static_cast<int>(pane.align | Qt::AlignVCenter),
                   fm.elidedText(pane.text, Qt::ElideRight, textRect.width()));
        if (pane.part == Part::Right) {
            p.setPen(rule);
            p.drawLine(pane.rect.left(), 4, pane.rect.left(), height() - 5);
        }
    }
}
