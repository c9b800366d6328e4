#include "platform/framework/RibbonParts.h"

#include <QPainter>
#include <QPixmap>

namespace RibbonParts {

// "&Open..." -> "Open..." for labels; "&&" stays one "&".
QString PlainText(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

QIcon Swatch(const QColor& color, int size, bool framed)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(QRect(0, 0, size, size), color);
    if (framed) {
        p.setPen(QColor(0, 0, 0, 70));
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
