/*
 * Draws the dialogs' stopwatch in code at any pixel size: each shape is placed as a fraction of
 * the size, and the two exported functions draw it at 32 and 16 pixels.
 */
#include "shell/DialogArt.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A stopwatch: round face, crown on top, one hand.
QImage DrawStopwatch(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF face(s * 0.12, s * 0.2, s * 0.76, s * 0.76);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 70));
    p.drawRect(QRectF(s * 0.42, s * 0.04, s * 0.16, s * 0.12));
    // Pen widths follow the size but never drop below 1 pixel: the outline is 32/14 ≈ 2.3 pixels
    // at 32 and 16/14 ≈ 1.1 at 16.
    p.setPen(QPen(QColor(40, 70, 130), qMax<qreal>(1.0, s / 14)));
    p.setBrush(QColor(240, 244, 250));
    p.drawEllipse(face);
    p.setPen(QPen(QColor(200, 40, 40), qMax<qreal>(1.0, s / 16), Qt::SolidLine, Qt::RoundCap));
    const QPointF c = face.center();
    p.drawLine(c, c + QPointF(s * 0.18, -s * 0.18));
    return img;
}

} // namespace

QImage DialogPictureImage() { return DrawStopwatch(32); }

QIcon DialogWindowIcon() { return QIcon(QPixmap::fromImage(DrawStopwatch(16))); }
