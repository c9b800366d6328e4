/*
 * A filter object, made a child of the widget, paints the colour in the widget's paint event
 * before the widget paints. FilterOf finds it among the children, so setting a fill again updates
 * the colour rather than stacking filters.
 */
#include "platform/framework/SolidFill.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace {

// Paints the colour before the widget's own paint handler runs.
class SolidFillFilter : public QObject {
public:
    SolidFillFilter(QWidget* widget, const QColor& colour) : QObject(widget), m_colour(colour)
    {
        widget->installEventFilter(this);
    }
    QColor m_colour;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && watched == parent()) {
            auto* w = static_cast<QWidget*>(watched);
            QPainter p(w);
            p.fillRect(static_cast<QPaintEvent*>(e)->rect(), m_colour);
        }
        // Returning false lets the widget's own paint handler draw over the fill.
        return false;
    }
};

SolidFillFilter* FilterOf(const QWidget* widget)
{
    if (widget)
        for (QObject* child : widget->children())
            if (auto* f = dynamic_cast<SolidFillFilter*>(child))
                return f;
    return nullptr;
}

} // namespace

void SetSolidFill(QWidget* widget, const QColor& colour)
{
    if (!widget)
        return;
    if (SolidFillFilter* f = FilterOf(widget))
        f->m_colour = colour;
    else
        new SolidFillFilter(widget, colour);
    // Palette autofill is switched off so only the filter paints the background, and
    // WA_OpaquePaintEvent stops Qt painting beneath the widget first.
    widget->setAutoFillBackground(false);
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    widget->update();
}

QColor SolidFill(const QWidget* widget)
{
    const SolidFillFilter* f = FilterOf(widget);
    return f ? f->m_colour : QColor();
}
