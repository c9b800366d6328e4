#include "platform/framework/FocusMark.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double Luminance(const QColor& c)
{
    auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// From 1 (the same lightness) to 21 (black on white).
double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most of `pixels` show (by lightness, the middle one); invalid for none.
QColor MiddleColour(std::vector<QColor> pixels)
{
    if (pixels.empty())
        return {};
    const auto middle = pixels.begin() + static_cast<long>(pixels.size() / 2);
    std::nth_element(pixels.begin(), middle, pixels.end(),
                     [](const QColor& a, const QColor& b) { return Luminance(a) < Luminance(b); });
    return *middle;
}

// The ring's colour on `behind`: the highlight where it stands out well,
// else the highlight made lighter (on a dark ground) or darker until it does.
QColor RingColour(const QColor& highlight, const QColor& behind)
{
    constexpr double kWanted = 4.5;
    if (!behind.isValid() || Contrast(highlight, behind) >= kWanted)
        return highlight;
    const bool lighter = Luminance(behind) < 0.18;
    const QColor hsl = highlight.toHsl();
    QColor best = highlight;
    for (int l = hsl.lightness(); l >= 0 && l <= 255; l += lighter ? 8 : -8) {
        best = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), l);
        if (Contrast(best, behind) >= kWanted)
            return best;
    }
    return lighter ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

CFocusMark::CFocusMark(QWidget* window) : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
}

CFocusMark::~CFocusMark()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

QWidget* CFocusMark::MarkedWidget() const { return isVisible() ? m_target.data() : nullptr; }

bool CFocusMark::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != window())
            break;
        const bool keyboard = e->type() == QEvent::KeyPress;
        if (keyboard != m_keyboard) {
            m_keyboard = keyboard;
            SchedulePlace();
        }
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        for (const QPointer<QWidget>& w : m_watched)
            if (w == watched) {
                SchedulePlace();
                break;
            }
        break;
    default: break;
    }
    return false;
}

void CFocusMark::Follow(QWidget* focus)
{
    m_target = focus && focus->window() == window() ? focus : nullptr;
    m_watched.clear();
    for (QWidget* w = m_target; w && w != window(); w = w->parentWidget())
        m_watched.emplace_back(w);
    SchedulePlace();
}

void CFocusMark::SchedulePlace()
{
    // After the event at hand: a scroll or layout that follows a focus change
    // has moved the control by then.
    if (m_placePending)
        return;
    m_placePending = true;
    QTimer::singleShot(0, this, [this] {
        m_placePending = false;
        Place();
    });
}

void CFocusMark::Place()
{
    QWidget* target = m_target;
    if (!m_keyboard || !target || !target->isVisible() || target == window()) {
        hide();
        return;
    }
    // The part of the control its parents let show, with the ring around it.
    QRect shown(target->mapTo(window(), QPoint(0, 0)), target->size());
    for (QWidget* p = target->parentWidget(); p && p != window(); p = p->parentWidget())
        shown &= QRect(p->mapTo(window(), QPoint(0, 0)), p->size());
    if (shown.isEmpty()) {
        hide();
        return;
    }
    const QRect ring = shown.adjusted(-kWidth, -kWidth, kWidth, kWidth) & window()->rect();
    if (m_colourFor != target) {
        // Each side stands out from what is beside it: a control on the edge
        // of a dark bar may have the bar on three sides and a light panel on
        // the fourth. Sampled without the ring where it was, once for each
        // control it goes round: moves (a window sliding into place) keep
        // the colours.
        m_colourFor = target;
        hide();
        const int k = kWidth;
        const QRect bands[] = {
            QRect(ring.left(), ring.top(), ring.width(), k),
            QRect(ring.left(), ring.bottom() - k + 1, ring.width(), k),
            QRect(ring.left(), ring.top(), k, ring.height()),
            QRect(ring.right() - k + 1, ring.top(), k, ring.height()),
        };
        const QPoint outwards[] = {QPoint(0, -k), QPoint(0, k), QPoint(-k, 0), QPoint(k, 0)};
        for (size_t side = 0; side < m_colours.size(); ++side) {
            // Beside the side, else (on the window's edge) under it.
            QRect beside = bands[side].translated(outwards[side]);
            if (!window()->rect().contains(beside))
                beside = bands[side] & window()->rect();
            const QImage ground = beside.isEmpty() ? QImage() : window()->grab(beside).toImage();
            std::vector<QColor> pixels;
            for (int y = 0; y < ground.height(); ++y)
                for (int x = 0; x < ground.width(); ++x)
                    pixels.push_back(ground.pixelColor(x, y));
            m_colours[side] = RingColour(palette().color(QPalette::Highlight), MiddleColour(std::move(pixels)));
        }
    }
    setGeometry(ring);
    raise();
    show();
    update();
}

void CFocusMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int k = kWidth, w = width(), h = height();
    auto colour = [&](size_t side) {
        return m_colours[side].isValid() ? m_colours[side] : palette().color(QPalette::Highlight);
    };
    // Top and bottom across the whole width, the sides between them.
    p.fillRect(QRect(0, 0, w, k), colour(0));
    p.fillRect(QRect(0, h - k, w, k), colour(1));
    p.fillRect(QRect(0, k, k, h - 2 * k), colour(2));
    p.fillRect(QRect(w - k, k, k, h - 2 * k), colour(3));
}
