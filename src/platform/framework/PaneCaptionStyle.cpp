/*
 * Draws the docking panes' caption bars in the look's colours and leaves everything else to a
 * style of the application's kind. The proxy wraps one new style of that kind, and a second,
 * unwrapped one (m_plain) answers where the title text, the buttons and the icon go. drawControl
 * fills the caption, takes the padded text rectangle from subElementRect and, on a vertical title
 * bar, turns the painter before it draws the elided title. SetColors only stores the two colours
 * that drawControl reads.
 */
#include "platform/framework/PaneCaptionStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionDockWidget>

namespace {
constexpr int kCaptionPadY = 5; // above and below the title
constexpr int kCaptionPadX = 8; // before and after the title

// A new style of the application's kind (Fusion when that kind cannot be made again).
QStyle* AppStyleKind()
{
    // Each call makes a new style object, so the proxy and m_plain never share one; the factory
    // gives null for a name it cannot make.
    QStyle* style = QStyleFactory::create(QApplication::style()->name());
    return style ? style : QStyleFactory::create(QStringLiteral("Fusion"));
}
} // namespace

CPaneCaptionStyle::CPaneCaptionStyle() : QProxyStyle(AppStyleKind()), m_plain(AppStyleKind()) {}

CPaneCaptionStyle::~CPaneCaptionStyle() = default;

void CPaneCaptionStyle::SetColors(const QColor& caption, const QColor& text)
{
    m_caption = caption;
    m_text = text;
}

int CPaneCaptionStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // The title margin is the vertical padding whatever the wrapped style would give; every other
    // metric is the wrapped style's.
    if (metric == PM_DockWidgetTitleMargin)
        return kCaptionPadY;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect CPaneCaptionStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    switch (element) {
    case SE_DockWidgetTitleBarText:
        // Beside the buttons as the application's style places it, inside the padding.
        return m_plain->subElementRect(element, option, widget)
            .adjusted(kCaptionPadX, kCaptionPadY, -kCaptionPadX, -kCaptionPadY);
    // m_plain is not wrapped, so these rectangles follow the application's style's own metrics,
    // not the margin set in pixelMetric.
    case SE_DockWidgetCloseButton:
    case SE_DockWidgetFloatButton:
    case SE_DockWidgetIcon: return m_plain->subElementRect(element, option, widget);
    default: break;
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

void CPaneCaptionStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    const auto* dock = qstyleoption_cast<const QStyleOptionDockWidget*>(option);
    if (element != CE_DockWidgetTitle || !dock) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The caption is filled before the title is checked, so a pane without a title still shows the
    // caption colour.
    painter->fillRect(option->rect, m_caption);
    if (dock->title.isEmpty())
        return;
    QRect r = subElementRect(SE_DockWidgetTitleBarText, option, widget);
    painter->save();
    // The rectangle is swapped to width-by-height and the painter turned a quarter left about it,
    // so the title reads bottom to top along the bar: for r at (0,10) 20x100, the swapped r is
    // 100x20, drawing at (0,10) lands at (0,110) and the line's end at (100,10) lands at (0,10).
    if (dock->verticalTitleBar) {
        r = r.transposed();
        painter->translate(r.left(), r.top() + r.width());
        painter->rotate(-90);
        painter->translate(-r.left(), -r.top());
    }
    painter->setPen(m_text);
    // Elided to r's width after any swap, so on a vertical bar the title is measured along the
    // bar's height.
    const QString title = painter->fontMetrics().elidedText(dock->title, Qt::ElideRight, r.width());
    painter->drawText(r, Qt::AlignLeft | Qt::TextHideMnemonic, title);
    painter->restore();
}
