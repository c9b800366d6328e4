#include "platform/framework/FocusMark.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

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
    setGeometry(shown.adjusted(-kWidth, -kWidth, kWidth, kWidth) & window()->rect());
    raise();
    show();
    update();
}

void CFocusMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QPen pen(palette().color(QPalette::Highlight), kWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal half = kWidth / 2.0;
    p.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}
