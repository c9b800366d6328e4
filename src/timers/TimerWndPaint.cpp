// The timer window's display: the values of its kind in the expanded and
// the compact layout, the count-down's progress bar and step text, the
// alarm's weekdays, over the red alert flash.
#include "timers/TimerWnd.h"

#include "foundation/DrawKit.h"
#include "platform/drawing/Gdi.h"
#include "shell/TimeText.h"

#include <QPainter>

namespace {

// Draws text in a font narrowed so that it fits the width (never below
// `minimum` pixels a character).
void DrawFitted(QPainter& p, const QFont& base, const QString& text, int x, int y, int width, int minimum,
                Qt::Alignment align = Qt::AlignLeft)
{
    QFont f = base;
    QFontMetrics m(f);
    const int needed = m.horizontalAdvance(text);
    if (needed > width && !text.isEmpty()) {
        const int perChar = std::max(minimum, width / int(text.size()));
        const int stretch = std::max(1, 100 * perChar * int(text.size()) / std::max(1, needed));
        f.setStretch(std::min(100, stretch));
    }
    p.setFont(f);
    p.drawText(QRect(x, y, width, QFontMetrics(f).height()), int(align | Qt::AlignTop), text);
}

} // namespace

CSize TimerFullSize(int kind, CSize current)
{
    constexpr int kFullWidth = 409;
    switch (kind) {
    case KIND_COUNT_UP: return CSize(kFullWidth, 349);
    case KIND_COUNT_DOWN: return CSize(kFullWidth, 348);
    case KIND_ALARM: return CSize(kFullWidth, 347);
    default: return CSize(kFullWidth, current.cy);
    }
}

int CTimerWnd::RebuildBackBuffer(int redraw)
{
    const CSize full = TimerFullSize(GetWndKind(), GetFullSize());
    m_nFullWidth = full.cx;
    m_nFullHeight = full.cy;
    return CBaseWnd::RebuildBackBuffer(redraw);
}

CRect CTimerWnd::DisplayRect() const
{
    return GetContentRect();
}

void CTimerWnd::InvalidateDisplay()
{
    if (!IsWindow())
        return;
    m_bRepaint = 1;
    const CRect d = DisplayRect();
    InvalidateRect(&d, FALSE);
}

void CTimerWnd::ComposeFrame(const CSize* size)
{
    CBaseWnd::ComposeFrame(size);
    if (!m_imgFrame.isNull())
        PaintDisplay(m_imgFrame);
}

void CTimerWnd::PaintDisplay(QImage& frame)
{
    const CTimerModel& m = *m_model;
    const CRect d = DisplayRect();
    if (d.IsRectEmpty())
        return;
    QPainter p(&frame);
    p.setClipRect(d.left, d.top, d.Width(), d.Height());
    if (m.m_nState == TIMER_ENDED)
        p.fillRect(d.left, d.top, d.Width(), d.Height(), KitQColor(kTimerColourEnded));
    // The alert's red lies under the texts, so the time stays readable at every pulse.
    if (m.m_nFlashAlpha > 0) {
        p.setOpacity(std::min(255, m.m_nFlashAlpha) / 255.0);
        p.fillRect(d.left, d.top, d.Width(), d.Height(), ToQColor(kTimerFlashRed));
        p.setOpacity(1.0);
    }
    const bool expanded = GetExpandState() == EXPAND_FULL;
    QString title, value, label1, value1, label2, value2;
    switch (m.m_nKind) {
    case KIND_COUNT_UP:
        title = QStringLiteral("ELAPSED");
        value = m.Text(2);
        label1 = expanded ? QStringLiteral("TOTAL ELAPSED") : QStringLiteral("TOTAL");
        value1 = m.Text(1);
        label2 = QStringLiteral("STARTED");
        value2 = m.Text(0);
        break;
    case KIND_COUNT_DOWN:
        title = QStringLiteral("REMAINING");
        value = m.Text(0);
        label1 = QStringLiteral("CURRENT ELAPSED");
        value1 = expanded ? m.Text(1) : m.Text(1).section(u' ', 0, 0);
        label2 = QStringLiteral("NEXT END");
        value2 = m.Text(2);
        break;
    case KIND_ALARM: {
        title = QStringLiteral("REMAINING");
        value = m.Text(1);
        if (expanded) {
            label1 = QStringLiteral("ALARM TIME");
            value1 = m.Text(0);
            label2 = QStringLiteral("CURRENT TIME");
            FormatDateTime(m.m_nShowMs, m.m_shownTime, value2, 0);
        } else {
            label1 = m.m_strWeekdayLabel;
            value1 = m.m_strWeekdayLetters;
            label2 = QStringLiteral("ALARM");
            value2 = m.Text(0);
        }
        break;
    }
    default:
        p.setPen(KitQColor(kTimerColourTitle));
        p.setFont(KitQFont(QStringLiteral("Arial"), 21, 700));
        p.drawText(QRect(d.left, d.top, d.Width(), d.Height()), Qt::AlignCenter, QStringLiteral("No Timer"));
        return;
    }
    const QFont& titleFont = g_fontLabelBold.GetQFont();
    const QFont& bigDigits = g_fontDigits27.GetQFont();
    const QFont& midDigits = g_fontDigits16.GetQFont();
    const QFont& labelFont = g_fontList.GetQFont();
    if (expanded) {
        p.setPen(KitQColor(kTimerColourTitle));
        p.setFont(titleFont);
        const int th = QFontMetrics(titleFont).height();
        p.drawText(d.left + 7, d.top + 5 + QFontMetrics(titleFont).ascent(), title);
        p.setPen(KitQColor(kTimerColourValue));
        DrawFitted(p, bigDigits, value, d.left + 17, d.top + 5 + th - 8, 210, 8);
        const int y = d.top + 5 + th - 8 + QFontMetrics(bigDigits).height();
        const int g = (d.bottom - 5 - (y - 5)) / 2;
        const int rows[2] = {y - 5 + g, y - 5 + 2 * g};
        const QString* labels[2] = {&label1, &label2};
        const QString* values[2] = {&value1, &value2};
        for (int i = 0; i < 2; ++i) {
            const int vh = QFontMetrics(midDigits).height();
            p.setPen(KitQColor(kTimerColourLabelValue));
            p.setFont(midDigits);
            p.drawText(QRect(d.left + 15, rows[i] - vh, d.Width() - 20, vh), Qt::AlignLeft | Qt::AlignTop, *values[i]);
            p.setPen(KitQColor(kTimerColourLabel));
            p.setFont(labelFont);
            p.drawText(d.left + 7, rows[i] - vh + 2, *labels[i]);
        }
    } else {
        p.setPen(KitQColor(kTimerColourFitted));
        DrawFitted(p, bigDigits, value, d.left, d.top, d.Width(), 8, Qt::AlignHCenter);
        const int band = d.bottom - 25;
        const int w = value2.isEmpty() ? d.Width() : int(d.Width() * 0.37333333333333335);
        const QFont& footerLabel = g_fontTiny.GetQFont();
        const QFont& footerValue = g_fontDigits11.GetQFont();
        if (!value1.isEmpty() || !label1.isEmpty()) {
            p.setPen(KitQColor(kTimerColourFooterLabel));
            p.setFont(footerLabel);
            // The left label may use the room up to the right label's text.
            const int room = value2.isEmpty()
                                 ? d.Width() - 14
                                 : std::max(w - 7, d.Width() - 20 - QFontMetrics(footerLabel).horizontalAdvance(label2));
            p.drawText(QRect(d.left + 7, band, room, 12), Qt::AlignLeft | Qt::AlignTop, label1);
            p.setPen(KitQColor(kTimerColourFooterValue));
            DrawFitted(p, footerValue, value1, d.left + 7, band + 7, w - 7, 3);
        }
        if (!value2.isEmpty()) {
            p.setPen(KitQColor(kTimerColourFooterLabel));
            p.setFont(footerLabel);
            p.drawText(QRect(d.left + w, band, d.right - 7 - d.left - w, 12), Qt::AlignRight | Qt::AlignTop, label2);
            p.setPen(KitQColor(kTimerColourFooterValue));
            DrawFitted(p, footerValue, value2, d.left + w, band + 7, d.right - 7 - d.left - w, 3, Qt::AlignRight);
        }
    }
    if (m.m_nKind == KIND_COUNT_DOWN) {
        const double progress = m.Progress();
        if (progress < 0)
            p.fillRect(d.left, d.bottom - 3, d.Width(), 3, KitQColor(kTimerColourProgressEnded));
        else
            p.fillRect(d.left, d.bottom - 3, int(d.Width() * progress / 100.0), 3, KitQColor(kTimerColourProgress));
        const CCountDownEntry* cur = m.m_sequence.GetCurrent();
        if (m.m_sequence.GetCount() > 1 || (cur && cur->step.m_nCycles > 1)) {
            p.setPen(KitQColor(kTimerColourTitle));
            p.setFont(labelFont);
            if (expanded) {
                p.drawText(QRect(d.left, d.top + 6, d.Width() - 5, 14), Qt::AlignRight | Qt::AlignTop, m.Text(6));
            } else {
                p.drawText(QRect(d.left, d.top + 2, d.Width() - 6, 12), Qt::AlignRight | Qt::AlignTop,
                           m.Text(6).section(u' ', 0, 0));
                p.drawText(QRect(d.left, d.top + 10, d.Width() - 6, 12), Qt::AlignRight | Qt::AlignTop,
                           m.Text(6).section(u' ', 1));
            }
        }
    }
    if (m.m_nKind == KIND_ALARM && expanded && !m.m_strWeekdayLetters.isEmpty()) {
        p.setPen(KitQColor(kTimerColourTitle));
        p.setFont(labelFont);
        p.drawText(QRect(d.left, d.top + 3, d.Width() - 5, 14), Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("EVERY: ") + m.m_strWeekdayLetters);
    }
}
