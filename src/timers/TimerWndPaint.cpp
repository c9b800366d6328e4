// The timer window's display: the values of its kind in the expanded and
// the compact layout, the count-down's progress bar and step text, the
// alarm's weekdays, over the red alert flash.
#include "timers/TimerWnd.h"

#include "foundation/DrawKit.h"
#include "platform/drawing/Gdi.h"
#include "shell/TimeText.h"

#include <QPainter>

namespace {

// Clear pixels kept between a label's glyphs and those of the value under it.
constexpr int kTextInkGap = 2;

// The pixels a text's glyphs cover when drawn top-aligned in a rectangle.
QRect InkOf(const QFont& font, const QString& text, const QRect& r, Qt::Alignment align)
{
    if (text.isEmpty())
        return QRect();
    const QFontMetrics m(font);
    const int advance = m.horizontalAdvance(text);
    int x = r.left();
    if (align & Qt::AlignRight)
        x = r.right() + 1 - advance;
    else if (align & Qt::AlignHCenter)
        x = r.left() + (r.width() - advance) / 2;
    return m.tightBoundingRect(text).translated(x, r.top() + m.ascent()).intersected(r);
}

// How far below a value's top its digits begin.
int DigitInkTop(const QFont& font)
{
    const QFontMetrics m(font);
    return m.ascent() + m.tightBoundingRect(QStringLiteral("0")).top();
}

// The top of a label whose glyphs end kTextInkGap clear pixels above the
// digits of a value drawn at `valueTop`, unless `wanted` is already higher.
int LabelTopAbove(const QFont& label, const QString& text, const QFont& value, int valueTop, int wanted)
{
    const QFontMetrics m(label);
    const int inkBottom = m.ascent() + m.tightBoundingRect(text.isEmpty() ? QStringLiteral("A") : text).bottom();
    return std::min(wanted, valueTop + DigitInkTop(value) - kTextInkGap - 1 - inkBottom);
}

// Draws text top-aligned in a rectangle and notes where its glyphs went.
void DrawNoted(QPainter& p, std::vector<CTimerWnd::DisplayText>& noted, const QRect& r, Qt::Alignment align,
               const QString& text)
{
    p.drawText(r, int(align | Qt::AlignTop), text);
    if (!text.isEmpty())
        noted.push_back({text, InkOf(p.font(), text, r, align)});
}

// Draws text in a font narrowed so that it fits the width (never below
// `minimum` pixels a character).
void DrawFitted(QPainter& p, std::vector<CTimerWnd::DisplayText>& noted, const QFont& base, const QString& text, int x,
                int y, int width, int minimum, Qt::Alignment align = Qt::AlignLeft)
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
    DrawNoted(p, noted, QRect(x, y, width, QFontMetrics(f).height()), align, text);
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

CRect CTimerWnd::DisplayRect() const { return GetContentRect(); }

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
    m_paintedTexts.clear();
    if (d.IsRectEmpty())
        return;
    std::vector<DisplayText>& noted = m_paintedTexts;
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
        noted.push_back({QStringLiteral("No Timer"), QRect(d.left, d.top, d.Width(), d.Height())});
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
        const int titleTop = d.top + 5;
        DrawNoted(p, noted, QRect(d.left + 7, titleTop, d.Width() - 14, th), Qt::AlignLeft, title);
        // The value overlaps the title's cell by 8 pixels, but its digits
        // never reach the title's letters.
        const QFontMetrics tm(titleFont);
        const int titleInkBottom = titleTop + tm.ascent() + tm.tightBoundingRect(title).bottom();
        const int valueTop = std::max(titleTop + th - 8, titleInkBottom + kTextInkGap + 1 - DigitInkTop(bigDigits));
        p.setPen(KitQColor(kTimerColourValue));
        DrawFitted(p, noted, bigDigits, value, d.left + 17, valueTop, 210, 8);
        const int y = valueTop + QFontMetrics(bigDigits).height();
        const int g = (d.bottom - 5 - (y - 5)) / 2;
        const int rows[2] = {y - 5 + g, y - 5 + 2 * g};
        const QString* labels[2] = {&label1, &label2};
        const QString* values[2] = {&value1, &value2};
        const int vh = QFontMetrics(midDigits).height();
        const int lh = QFontMetrics(labelFont).height();
        for (int i = 0; i < 2; ++i) {
            const int top = rows[i] - vh;
            p.setPen(KitQColor(kTimerColourLabelValue));
            p.setFont(midDigits);
            DrawNoted(p, noted, QRect(d.left + 15, top, d.Width() - 20, vh), Qt::AlignLeft, *values[i]);
            // The label's cell ends 2 pixels into the value's.
            const int labelTop = LabelTopAbove(labelFont, *labels[i], midDigits, top, top + 2 - lh);
            p.setPen(KitQColor(kTimerColourLabel));
            p.setFont(labelFont);
            DrawNoted(p, noted, QRect(d.left + 7, labelTop, d.Width() - 14, lh), Qt::AlignLeft, *labels[i]);
        }
    } else {
        p.setPen(KitQColor(kTimerColourFitted));
        DrawFitted(p, noted, bigDigits, value, d.left, d.top, d.Width(), 8, Qt::AlignHCenter);
        const int band = d.bottom - 25;
        const int w = value2.isEmpty() ? d.Width() : int(d.Width() * 0.37333333333333335);
        const QFont& footerLabel = g_fontTiny.GetQFont();
        const QFont& footerValue = g_fontDigits11.GetQFont();
        const int valueTop = band + 7;
        const int labelHeight = QFontMetrics(footerLabel).height();
        if (!value1.isEmpty() || !label1.isEmpty()) {
            p.setPen(KitQColor(kTimerColourFooterLabel));
            p.setFont(footerLabel);
            // The left label may use the room up to the right label's text.
            const int room =
                value2.isEmpty()
                    ? d.Width() - 14
                    : std::max(w - 7, d.Width() - 20 - QFontMetrics(footerLabel).horizontalAdvance(label2));
            const int labelTop = LabelTopAbove(footerLabel, label1, footerValue, valueTop, band);
            DrawNoted(p, noted, QRect(d.left + 7, labelTop, room, labelHeight), Qt::AlignLeft, label1);
            p.setPen(KitQColor(kTimerColourFooterValue));
            DrawFitted(p, noted, footerValue, value1, d.left + 7, valueTop, w - 7, 3);
        }
        if (!value2.isEmpty()) {
            p.setPen(KitQColor(kTimerColourFooterLabel));
            p.setFont(footerLabel);
            const int labelTop = LabelTopAbove(footerLabel, label2, footerValue, valueTop, band);
            DrawNoted(p, noted, QRect(d.left + w, labelTop, d.right - 7 - d.left - w, labelHeight), Qt::AlignRight,
                      label2);
            p.setPen(KitQColor(kTimerColourFooterValue));
            DrawFitted(p, noted, footerValue, value2, d.left + w, valueTop, d.right - 7 - d.left - w, 3,
                       Qt::AlignRight);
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
