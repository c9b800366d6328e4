/*
 * Draws the tool-window skin images in code and registers them with the kit's images once. There
 * is a vertical gradient base with a light line on its top and left edges, a bubble cut from that
 * base, and a translucent round badge on a transparent square.
 */
#include "shell/ToolWindowSkin.h"

#include "foundation/DrawKit.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
// Wide and tall enough for a two-column window in the large mode.
constexpr int kBaseWidth = 680;
constexpr int kBaseHeight = 200;

QImage MakeBase()
{
    QImage image(kBaseWidth, kBaseHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, kBaseHeight);
    g.setColorAt(0.0, QColor(214, 222, 236));
    g.setColorAt(0.2, QColor(168, 184, 210));
    g.setColorAt(1.0, QColor(96, 112, 140));
    p.fillRect(image.rect(), g);
    p.setPen(QColor(236, 242, 250));
    p.drawLine(1, 1, kBaseWidth - 2, 1);
    p.drawLine(1, 1, 1, kBaseHeight - 2);
    return image;
}

// The bubble is the top-left 270 x 99 of the 680 x 200 base, so it shows only the upper half of
// the base's gradient.
QImage MakeBubble() { return MakeBase().copy(0, 0, 270, 99); }

QImage MakeBadge()
{
    QImage image(56, 56, QImage::Format_ARGB32_Premultiplied);
    // Clearing to transparent keeps the corners outside the ellipse see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(24, 22, 26);
    g.setColorAt(0.0, QColor(250, 250, 250, 230));
    g.setColorAt(0.7, QColor(128, 128, 128, 200));
    g.setColorAt(1.0, QColor(40, 40, 40, 0));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(6, 6, 44, 44));
    return image;
}
} // namespace

void RegisterToolWindowSkins()
{
    // The static flag makes every call after the first register nothing.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterKitImage(kSkinToolWindowBase, &MakeBase);
    RegisterKitImage(kSkinToolWindowBadge, &MakeBadge);
    RegisterKitImage(kSkinBubble, &MakeBubble);
}
