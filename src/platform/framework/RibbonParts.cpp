/*
 * The text helpers pass through the platform's control-text routines, and the icon helpers paint a
 * square pixmap that starts transparent.
 */
#include "platform/framework/RibbonParts.h"

#include "platform/system/ControlText.h"

#include <QPainter>
#include <QPixmap>

namespace RibbonParts {

QString PlainText(const QString& text) { return PlatformControlText::StripPrefix(text); }

QString ButtonText(const QString& text) { return PlatformControlText::EscapePrefix(PlainText(text)); }

QIcon Swatch(const QColor& color, int size, bool framed)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(QRect(0, 0, size, size), color);
    if (framed) {
        p.setPen(QColor(0, 0, 0, 70));
        // The rectangle ends at size - 1 so the one-pixel pen stays inside the pixmap; alpha 70
        // keeps the frame faint.
        p.drawRect(QRect(0, 0, size - 1, size - 1));
    }
    return QIcon(pm);
}

QIcon Blank(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return QIcon(pm);
}

} // namespace RibbonParts
