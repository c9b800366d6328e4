/*
 * Draws the images of popped child windows and registers their generator functions with the draw
 * kit under the kPopSkin ids. They are a wide gradient base strip and a 40-pixel round badge for
 * each kind of window. PopSkinOverlay picks the badge id for a window's type and kind, and
 * RegisterPopChildSkins registers the six generators once.
 */
#include "timers/PopChildSkin.h"

#include "foundation/DrawKit.h"
#include "shell/WindowTypes.h"
#include "core/TimerModel.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// Wide enough for a popped window stretched over a large screen.
constexpr int kBaseWidth = 2600;
constexpr int kBaseHeight = 55;
constexpr int kBadgeSize = 40;

QImage MakeBase()
{
    // A vertical gradient runs from light at the top to dark at the bottom, with a lighter line
    // one pixel down as the top edge.
    QImage image(kBaseWidth, kBaseHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, kBaseHeight);
    g.setColorAt(0.0, QColor(206, 216, 232));
    g.setColorAt(0.5, QColor(150, 166, 194));
    g.setColorAt(1.0, QColor(92, 106, 132));
    p.fillRect(image.rect(), g);
    p.setPen(QColor(232, 238, 248));
    p.drawLine(1, 1, kBaseWidth - 2, 1);
    return image;
}

// A round badge in mid grey (which takes the tint as it is) with a mark of the kind.
QImage Badge(void (*mark)(QPainter&))
{
    QImage image(kBadgeSize, kBadgeSize, QImage::Format_ARGB32_Premultiplied);
    // The corners outside the disc stay transparent. The disc is 32 pixels wide and inset 4 from
    // each side, so marks are drawn around its centre at 20,20.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 128, 128, 230));
    p.drawEllipse(QRectF(4, 4, 32, 32));
    p.setBrush(QColor(250, 250, 250, 230));
    // Marks use a near-white pen and brush: those that clear the brush draw outlines only, and the
    // others fill their shapes.
    p.setPen(QPen(QColor(250, 250, 250, 230), 2.5));
    mark(p);
    return image;
}

QImage MakeAlarm()
{
    return Badge([](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(12, 13, 16, 16));
        p.drawLine(QPointF(20, 21), QPointF(20, 16));
        p.drawLine(QPointF(12, 10), QPointF(15, 8));
        p.drawLine(QPointF(28, 10), QPointF(25, 8));
    });
}

QImage MakeCountDown()
{
    return Badge([](QPainter& p) {
        // Two filled triangles meet at the disc's centre.
        const QPointF top[3] = {{13, 11}, {27, 11}, {20, 20}};
        const QPointF bottom[3] = {{20, 20}, {27, 29}, {13, 29}};
        p.drawPolygon(top, 3);
        p.drawPolygon(bottom, 3);
    });
}

QImage MakeCountUp()
{
    return Badge([](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(11, 11, 18, 18));
        p.drawLine(QPointF(20, 20), QPointF(25, 15));
    });
}

QImage MakeCounter()
{
    return Badge([](QPainter& p) {
        // Four upright strokes at x 13, 17, 21 and 25 are crossed by one slanting line.
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(13 + 4 * i, 12), QPointF(13 + 4 * i, 28));
        p.drawLine(QPointF(11, 26), QPointF(29, 14));
    });
}

QImage MakeOther()
{
    return Badge([](QPainter& p) { p.drawEllipse(QRectF(17, 17, 6, 6)); });
}

} // namespace

int PopSkinOverlay(int wndType, int wndKind)
{
    // A counter gets the counter badge whatever its kind, and any type other than counter or timer
    // gets the dot badge.
    if (wndType == WT_COUNTER)
        return kPopSkinCounter;
    if (wndType != WT_TIMER)
        return kPopSkinOther;
    switch (wndKind) {
    case KIND_COUNT_UP: return kPopSkinCountUp;
    case KIND_COUNT_DOWN: return kPopSkinCountDown;
    case KIND_ALARM: return kPopSkinAlarm;
    default: return kPopSkinOther;
    }
}

void RegisterPopChildSkins()
{
    static bool done = false;
    // The static flag makes repeated calls register nothing more.
    if (done)
        return;
    done = true;
    RegisterKitImage(kPopSkinBase, &MakeBase);
    RegisterKitImage(kPopSkinAlarm, &MakeAlarm);
    RegisterKitImage(kPopSkinCountDown, &MakeCountDown);
    RegisterKitImage(kPopSkinCountUp, &MakeCountUp);
    RegisterKitImage(kPopSkinCounter, &MakeCounter);
    RegisterKitImage(kPopSkinOther, &MakeOther);
}
