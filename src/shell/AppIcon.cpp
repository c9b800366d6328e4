#include "shell/AppIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <iterator>

namespace {

// A stopwatch: round face with a rim, crown and button on top, tick marks,
// one red hand.
void DrawStopwatch(QPainter& p, const QRectF& box)
{
    const qreal s = box.width();
    const QPointF o = box.topLeft();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(52, 58, 72));
    p.drawRoundedRect(QRectF(o.x() + s * 0.41, o.y() + s * 0.02, s * 0.18, s * 0.11), s * 0.02, s * 0.02);
    p.drawRect(QRectF(o.x() + s * 0.47, o.y() + s * 0.11, s * 0.06, s * 0.07));
    const QRectF face(o.x() + s * 0.1, o.y() + s * 0.17, s * 0.8, s * 0.8);
    QRadialGradient g(face.center(), face.width() / 2);
    g.setColorAt(0, QColor(250, 252, 255));
    g.setColorAt(1, QColor(214, 224, 240));
    p.setBrush(g);
    p.setPen(QPen(QColor(43, 87, 154), qMax<qreal>(1.0, s / 12)));
    p.drawEllipse(face);
    if (s >= 24) {
        p.setPen(QPen(QColor(70, 80, 100), qMax<qreal>(1.0, s / 48), Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 12; ++i) {
            p.save();
            p.translate(face.center());
            p.rotate(i * 30);
            p.drawLine(QPointF(0, -face.height() * 0.40), QPointF(0, -face.height() * 0.33));
            p.restore();
        }
    }
    const QPointF c = face.center();
    p.setPen(QPen(QColor(200, 40, 40), qMax<qreal>(1.0, s / 16), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, c + QPointF(s * 0.19, -s * 0.19));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(c, s * 0.04, s * 0.04);
}

} // namespace

QImage KestrumIconImage(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    DrawStopwatch(p, QRectF(0, 0, size, size));
    return img;
}

QImage SheetFileIconImage(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A page with a folded corner and the stopwatch on it.
    QPainterPath page;
    page.moveTo(s * 0.16, s * 0.04);
    page.lineTo(s * 0.64, s * 0.04);
    page.lineTo(s * 0.86, s * 0.26);
    page.lineTo(s * 0.86, s * 0.96);
    page.lineTo(s * 0.16, s * 0.96);
    page.closeSubpath();
    p.setPen(QPen(QColor(120, 130, 150), qMax<qreal>(1.0, s / 40)));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(page);
    p.setBrush(QColor(0, 208, 99));
    p.drawRect(QRectF(s * 0.16, s * 0.86, s * 0.70, s * 0.10));
    DrawStopwatch(p, QRectF(s * 0.24, s * 0.28, s * 0.54, s * 0.54));
    return img;
}

namespace {

int g_appIconDrawings = 0;

constexpr int kAppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The size an icon holding a picture at each of the sizes above answers for
// `size`: the smallest picture at least as large in area (else the largest),
// shrunk to fit `size` when larger.
QSize AppIconActualSize(const QSize& size)
{
    const qint64 wanted = qint64(size.width()) * size.height();
    int side = kAppIconSizes[std::size(kAppIconSizes) - 1];
    for (int s : kAppIconSizes)
        if (qint64(s) * s >= wanted) {
            side = s;
            break;
        }
    QSize actual(side, side);
    if (actual.width() > size.width() || actual.height() > size.height())
        actual.scale(size, Qt::KeepAspectRatio);
    return actual;
}

// The program's icon: its sizes are known without drawing (a tab or a button
// laying itself out asks for them), its pictures are drawn at all its sizes
// once, when a picture is first asked for; then it answers as an icon of
// those pixmaps would. A window that is never shown on a desktop (or a
// platform without window icons) does not pay for eight drawings.
class AppIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return AppIconActualSize(size); }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Drawn().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        if (scale <= 1.0)
            return pixmap(size, mode, state);
        const QSize logical(qRound(size.width() / scale), qRound(size.height() / scale));
        return Drawn().pixmap(logical, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        // The pictures are the normal ones, off.
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off)
            for (int s : kAppIconSizes)
                sizes.append(QSize(s, s));
        return sizes;
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("KestrumAppIcon"); }
    QIconEngine* clone() const override { return new AppIconEngine(*this); }

private:
    const QIcon& Drawn()
    {
        if (m_drawn.isNull()) {
            for (int size : kAppIconSizes)
                m_drawn.addPixmap(QPixmap::fromImage(KestrumIconImage(size)));
            ++g_appIconDrawings;
        }
        return m_drawn;
    }

    QIcon m_drawn;
};

} // namespace

// One icon for the whole process: the application's, the main window's, the
// tray's and the dialogs' icons share its engine, so the pictures are drawn
// once however many windows ask for them.
QIcon KestrumAppIcon()
{
    static const QIcon icon = MakeKestrumAppIcon();
    return icon;
}

QIcon MakeKestrumAppIcon() { return QIcon(new AppIconEngine); }

int KestrumAppIconDrawings() { return g_appIconDrawings; }
