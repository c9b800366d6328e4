// The timer window's display: the values of its kind in the expanded and
// the compact layout, the count-down's progress bar and step text, the
// alarm's weekdays, over the red alert flash.
#include "timers/TimerWnd.h"

#include "foundation/DrawKit.h"
#include "foundation/TextMeasures.h"
#include "platform/drawing/Gdi.h"
#include "shell/TimeText.h"

#include <QPainter>
#include <QPointer>

namespace {

// Clear pixels kept between a label's glyphs and those of the value under it.
constexpr int kTextInkGap = 2;

// The pixels a text's glyphs cover when drawn top-aligned in a rectangle,
// wherever they reach.
QRect InkBox(const QFont& font, const QString& text, const QRect& r, Qt::Alignment align)
{
    const CTextMeasure measure = MeasureText(font, text);
    int x = r.left();
    if (align & Qt::AlignRight)
        x = r.right() + 1 - measure.advance;
    else if (align & Qt::AlignHCenter)
        x = r.left() + (r.width() - measure.advance) / 2;
    return measure.ink.translated(x, r.top() + QFontMetrics(font).ascent());
}

// How far below a value's top its digits begin.
int DigitInkTop(const QFont& font)
{
    return QFontMetrics(font).ascent() + MeasureText(font, QStringLiteral("0")).ink.top();
}

// The top of a label whose glyphs end kTextInkGap clear pixels above the
// digits of a value drawn at `valueTop`, unless `wanted` is already higher.
int LabelTopAbove(const QFont& label, const QString& text, const QFont& value, int valueTop, int wanted)
{
    const int inkBottom =
        QFontMetrics(label).ascent() + MeasureText(label, text.isEmpty() ? QStringLiteral("A") : text).ink.bottom();
    return std::min(wanted, valueTop + DigitInkTop(value) - kTextInkGap - 1 - inkBottom);
}

// Draws text top-aligned in a rectangle and notes where its glyphs went;
// returns the rectangle.
QRect DrawNoted(QPainter& p, std::vector<CTimerWnd::DisplayText>& noted, const QRect& r, Qt::Alignment align,
                const QString& text)
{
    if (text.isEmpty())
        return r;
    // A text wholly outside the part being composed is not drawn there.
    const QRect box = InkBox(p.font(), text, r, align);
    if (!p.hasClipping() || p.clipRegion().intersects(box.adjusted(-2, -2, 2, 2)))
        p.drawText(r, int(align | Qt::AlignTop), text);
    noted.push_back({text, box.intersected(r)});
    return r;
}

// Draws text in a font narrowed so that it fits the width less `keepClear`
// pixels (never below `minimum` pixels a character).
QRect DrawFitted(QPainter& p, std::vector<CTimerWnd::DisplayText>& noted, const QFont& base, const QString& text, int x,
                 int y, int width, int minimum, Qt::Alignment align = Qt::AlignLeft, int keepClear = 0)
{
    QFont f = base;
    const int needed = MeasureText(f, text).advance;
    const int room = width - keepClear;
    if (needed > room && !text.isEmpty()) {
        // The font may come narrowed already: narrow it further from there.
        const int base100 = f.stretch() > 0 ? f.stretch() : 100;
        const int perChar = std::max(minimum, room / int(text.size()));
        const int stretch = std::max(1, base100 * perChar * int(text.size()) / std::max(1, needed));
        f.setStretch(std::min(base100, stretch));
    }
    p.setFont(f);
    return DrawNoted(p, noted, QRect(x, y, width, QFontMetrics(f).height()), align, text);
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

struct CTimerWnd::DisplayLook {
    QFont title, bigDigits, midDigits, label, footerLabel, footerValue;
    std::array<QColor, kTimerColourProgressEnded - kTimerColourTitle + 1> colours;
    QColor Colour(int index) const { return colours[size_t(index - kTimerColourTitle)]; }
    bool operator==(const DisplayLook&) const = default;

    // The look of a display showing `c`; the fonts its layout does not use
    // are left unresolved (resolving a font loads its face).
    static DisplayLook For(const DisplayContent& c, bool drawn)
    {
        DisplayLook look;
        for (int i = kTimerColourTitle; i <= kTimerColourProgressEnded; ++i)
            look.colours[size_t(i - kTimerColourTitle)] = KitQColor(i);
        if (!drawn || (c.kind != KIND_COUNT_UP && c.kind != KIND_COUNT_DOWN && c.kind != KIND_ALARM))
            return look;
        look.bigDigits = g_fontDigits27.GetQFont();
        look.label = g_fontList.GetQFont();
        if (c.expanded) {
            look.title = g_fontLabelBold.GetQFont();
            look.midDigits = g_fontDigits16.GetQFont();
        } else {
            look.footerLabel = g_fontTiny.GetQFont();
            look.footerValue = g_fontDigits11.GetQFont();
        }
        return look;
    }
};

// Everything a frame composed whole is made of, the window that holds it
// and what it was found to show.
struct CTimerWnd::ComposedFrame {
    QPointer<CTimerWnd> window;
    qint64 frame = 0;      // the frame's cache key when composed: changed once it is drawn on
    qint64 background = 0; // the background's, likewise
    QRect display;
    DisplayContent content;
    DisplayLook look;
    std::vector<DisplayText> texts;
    std::array<QRect, DisplayContent::FieldCount> cells{};
};

// Like windows (a sheet of count-downs set alike, painted in one pass) show
// the same frame: it is composed once and the windows share its memory
// until one of them changes it. A few frames are kept, for the windows of
// another look or texts painted in between.
struct CTimerWnd::ComposedFrames {
    std::array<ComposedFrame, 4> frames;
    size_t next = 0;
};

CTimerWnd::ComposedFrames& CTimerWnd::LastComposedFrames()
{
    static ComposedFrames last;
    return last;
}

void CTimerWnd::ComposeFrame(const CSize* size)
{
    // Only a frame composed whole, without the fading highlight, is the
    // background and the display alone.
    const bool whole = !size && ComposeRegion().isEmpty() && GetHighlightAlpha() == 0;
    if (whole && m_imgBack.isNull()) {
        m_bComposing = true;
        RebuildBackBuffer(0);
        m_bComposing = false;
    }
    const DisplayContent c = CurrentDisplayContent();
    const QRect display = DisplayRect().ToQRect();
    const DisplayLook look = DisplayLook::For(c, !display.isEmpty());
    ComposedFrames& last = LastComposedFrames();
    if (whole && !m_imgBack.isNull()) {
        for (const ComposedFrame& f : last.frames) {
            if (f.window && f.window->m_imgFrame.cacheKey() == f.frame && f.background == m_imgBack.cacheKey() &&
                f.display == display && f.content == c && f.look == look) {
                m_imgFrame = f.window->m_imgFrame;
                m_paintedTexts = f.texts;
                NotePaintedContent(c, f.cells);
                return;
            }
        }
    }
    CBaseWnd::ComposeFrame(size);
    if (m_imgFrame.isNull())
        return;
    const auto cells = PaintDisplay(m_imgFrame, c, look);
    // A background of the window's own (drawn on after it was shared) is
    // like no other window's.
    if (whole && !m_imgBack.isNull() && !m_imgBack.isDetached()) {
        last.frames[last.next] =
            ComposedFrame{this, m_imgFrame.cacheKey(), m_imgBack.cacheKey(), display, c, look, m_paintedTexts, cells};
        last.next = (last.next + 1) % last.frames.size();
    }
}

CTimerWnd::DisplayContent CTimerWnd::CurrentDisplayContent() const
{
    using F = DisplayContent;
    const CTimerModel& m = *m_model;
    DisplayContent c;
    c.kind = m.GetKind();
    c.expanded = GetExpandState() == EXPAND_FULL;
    c.ended = m.GetState() == TIMER_ENDED;
    c.flashAlpha = std::max(0, m.GetFlashAlpha());
    auto& t = c.texts;
    switch (m.GetKind()) {
    case KIND_COUNT_UP:
        t[F::Title] = QStringLiteral("ELAPSED");
        t[F::Value] = m.Text(2);
        t[F::Label1] = c.expanded ? QStringLiteral("TOTAL ELAPSED") : QStringLiteral("TOTAL");
        t[F::Value1] = m.Text(1);
        t[F::Label2] = QStringLiteral("STARTED");
        t[F::Value2] = m.Text(0);
        break;
    case KIND_COUNT_DOWN: {
        t[F::Title] = QStringLiteral("REMAINING");
        t[F::Value] = m.Text(0);
        t[F::Label1] = QStringLiteral("CURRENT ELAPSED");
        t[F::Value1] = c.expanded ? m.Text(1) : m.Text(1).section(u' ', 0, 0);
        t[F::Label2] = QStringLiteral("NEXT END");
        t[F::Value2] = m.Text(2);
        c.progress = m.Progress();
        const CCountDownEntry* cur = m.GetSequence().GetCurrent();
        if (m.GetSequence().GetCount() > 1 || (cur && cur->step.m_nCycles > 1))
            t[F::Step] = m.Text(6);
        break;
    }
    case KIND_ALARM:
        t[F::Title] = QStringLiteral("REMAINING");
        t[F::Value] = m.Text(1);
        if (c.expanded) {
            t[F::Label1] = QStringLiteral("ALARM TIME");
            t[F::Value1] = m.Text(0);
            t[F::Label2] = QStringLiteral("CURRENT TIME");
            FormatDateTime(m.ShowsMilliseconds(), m.GetShownTime(), t[F::Value2], 0, m.TimeTextSettings());
            t[F::Weekdays] = m.GetWeekdayLetters();
        } else {
            t[F::Label1] = m.GetWeekdayLabel();
            t[F::Value1] = m.GetWeekdayLetters();
            t[F::Label2] = QStringLiteral("ALARM");
            t[F::Value2] = m.Text(0);
        }
        break;
    default: t[F::Title] = QStringLiteral("No Timer"); break;
    }
    return c;
}

std::array<QRect, CTimerWnd::DisplayContent::FieldCount> CTimerWnd::PaintDisplay(QImage& frame, const DisplayContent& c,
                                                                                 const DisplayLook& look)
{
    using F = DisplayContent;
    const CRect d = DisplayRect();
    m_paintedTexts.clear();
    std::array<QRect, F::FieldCount> cells{};
    if (d.IsRectEmpty()) {
        NotePaintedContent(c, cells);
        return cells;
    }
    std::vector<DisplayText>& noted = m_paintedTexts;
    QPainter p(&frame);
    if (ComposeRegion().isEmpty())
        p.setClipRect(d.left, d.top, d.Width(), d.Height());
    else
        p.setClipRegion(ComposeRegion().intersected(d.ToQRect()));
    if (c.ended)
        p.fillRect(d.left, d.top, d.Width(), d.Height(), look.Colour(kTimerColourEnded));
    // The alert's red lies under the texts, so the time stays readable at every pulse.
    if (c.flashAlpha > 0) {
        p.setOpacity(std::min(255, c.flashAlpha) / 255.0);
        p.fillRect(d.left, d.top, d.Width(), d.Height(), ToQColor(kTimerFlashRed));
        p.setOpacity(1.0);
    }
    const bool expanded = c.expanded;
    const QString &title = c.texts[F::Title], &value = c.texts[F::Value], &label1 = c.texts[F::Label1],
                  &value1 = c.texts[F::Value1], &label2 = c.texts[F::Label2], &value2 = c.texts[F::Value2];
    if (c.kind != KIND_COUNT_UP && c.kind != KIND_COUNT_DOWN && c.kind != KIND_ALARM) {
        p.setPen(look.Colour(kTimerColourTitle));
        p.setFont(KitQFont(QStringLiteral("Arial"), 21, 700));
        p.drawText(QRect(d.left, d.top, d.Width(), d.Height()), Qt::AlignCenter, title);
        noted.push_back({title, QRect(d.left, d.top, d.Width(), d.Height())});
        NotePaintedContent(c, cells);
        return cells;
    }
    const QFont& titleFont = look.title;
    const QFont& bigDigits = look.bigDigits;
    const QFont& midDigits = look.midDigits;
    const QFont& labelFont = look.label;
    if (expanded) {
        p.setPen(look.Colour(kTimerColourTitle));
        p.setFont(titleFont);
        const int th = QFontMetrics(titleFont).height();
        const int titleTop = d.top + 5;
        DrawNoted(p, noted, QRect(d.left + 7, titleTop, d.Width() - 14, th), Qt::AlignLeft, title);
        // The value overlaps the title's cell by 8 pixels, but its digits
        // never reach the title's letters.
        const int titleInkBottom =
            titleTop + QFontMetrics(titleFont).ascent() + MeasureText(titleFont, title).ink.bottom();
        const int valueTop = std::max(titleTop + th - 8, titleInkBottom + kTextInkGap + 1 - DigitInkTop(bigDigits));
        p.setPen(look.Colour(kTimerColourValue));
        cells[F::Value] = DrawFitted(p, noted, bigDigits, value, d.left + 17, valueTop, 210, 8);
        const int y = valueTop + QFontMetrics(bigDigits).height();
        const int g = (d.bottom - 5 - (y - 5)) / 2;
        const int rows[2] = {y - 5 + g, y - 5 + 2 * g};
        const QString* labels[2] = {&label1, &label2};
        const QString* values[2] = {&value1, &value2};
        const int vh = QFontMetrics(midDigits).height();
        const int lh = QFontMetrics(labelFont).height();
        for (int i = 0; i < 2; ++i) {
            const int top = rows[i] - vh;
            p.setPen(look.Colour(kTimerColourLabelValue));
            p.setFont(midDigits);
            cells[i == 0 ? F::Value1 : F::Value2] =
                DrawNoted(p, noted, QRect(d.left + 15, top, d.Width() - 20, vh), Qt::AlignLeft, *values[i]);
            // The label's cell ends 2 pixels into the value's.
            const int labelTop = LabelTopAbove(labelFont, *labels[i], midDigits, top, top + 2 - lh);
            p.setPen(look.Colour(kTimerColourLabel));
            p.setFont(labelFont);
            DrawNoted(p, noted, QRect(d.left + 7, labelTop, d.Width() - 14, lh), Qt::AlignLeft, *labels[i]);
        }
    } else {
        p.setPen(look.Colour(kTimerColourFitted));
        // Centred, clear of the step and cycle at the top right.
        cells[F::Value] = DrawFitted(p, noted, bigDigits, value, d.left, d.top, d.Width(), 8, Qt::AlignHCenter, 72);
        const int band = d.bottom - 25;
        const int w = value2.isEmpty() ? d.Width() : int(d.Width() * 0.37333333333333335);
        const QFont& footerLabel = look.footerLabel;
        const QFont& footerValue = look.footerValue;
        const int valueTop = band + 7;
        const int labelHeight = QFontMetrics(footerLabel).height();
        if (!value1.isEmpty() || !label1.isEmpty()) {
            p.setPen(look.Colour(kTimerColourFooterLabel));
            p.setFont(footerLabel);
            // The left label may use the room up to the right label's text.
            const int room = value2.isEmpty()
                                 ? d.Width() - 14
                                 : std::max(w - 7, d.Width() - 20 - MeasureText(footerLabel, label2).advance);
            const int labelTop = LabelTopAbove(footerLabel, label1, footerValue, valueTop, band);
            DrawNoted(p, noted, QRect(d.left + 7, labelTop, room, labelHeight), Qt::AlignLeft, label1);
            p.setPen(look.Colour(kTimerColourFooterValue));
            cells[F::Value1] = DrawFitted(p, noted, footerValue, value1, d.left + 7, valueTop, w - 7, 3);
        }
        if (!value2.isEmpty()) {
            p.setPen(look.Colour(kTimerColourFooterLabel));
            p.setFont(footerLabel);
            const int labelTop = LabelTopAbove(footerLabel, label2, footerValue, valueTop, band);
            DrawNoted(p, noted, QRect(d.left + w, labelTop, d.right - 7 - d.left - w, labelHeight), Qt::AlignRight,
                      label2);
            p.setPen(look.Colour(kTimerColourFooterValue));
            cells[F::Value2] = DrawFitted(p, noted, footerValue, value2, d.left + w, valueTop, d.right - 7 - d.left - w,
                                          3, Qt::AlignRight);
        }
    }
    if (c.kind == KIND_COUNT_DOWN) {
        cells[F::Bar] = QRect(d.left, d.bottom - 3, d.Width(), 3);
        if (c.progress < 0)
            p.fillRect(cells[F::Bar], look.Colour(kTimerColourProgressEnded));
        else
            p.fillRect(d.left, d.bottom - 3, int(d.Width() * c.progress / 100.0), 3, look.Colour(kTimerColourProgress));
        const QString& step = c.texts[F::Step];
        p.setPen(look.Colour(kTimerColourTitle));
        p.setFont(labelFont);
        if (expanded) {
            cells[F::Step] = DrawNoted(p, noted, QRect(d.left, d.top + 6, d.Width() - 5, 14), Qt::AlignRight, step);
        } else {
            const QRect upper(d.left, d.top + 2, d.Width() - 6, 12), lower(d.left, d.top + 10, d.Width() - 6, 12);
            DrawNoted(p, noted, upper, Qt::AlignRight, step.section(u' ', 0, 0));
            DrawNoted(p, noted, lower, Qt::AlignRight, step.section(u' ', 1));
            cells[F::Step] = upper.united(lower);
        }
    }
    if (c.kind == KIND_ALARM && expanded) {
        cells[F::Weekdays] = QRect(d.left, d.top + 3, d.Width() - 5, 14);
        if (!c.texts[F::Weekdays].isEmpty()) {
            p.setPen(look.Colour(kTimerColourTitle));
            p.setFont(labelFont);
            p.drawText(cells[F::Weekdays], Qt::AlignRight | Qt::AlignTop,
                       QStringLiteral("EVERY: ") + c.texts[F::Weekdays]);
        }
    }
    NotePaintedContent(c, cells);
    return cells;
}

void CTimerWnd::NotePaintedContent(const DisplayContent& c, const std::array<QRect, DisplayContent::FieldCount>& cells)
{
    // A paint that covers only parts of the display (the parts a tick
    // changed) brings those parts on screen up to date, the rest stays. What
    // is out of sight is painted afresh when it comes into sight.
    const CRect d = DisplayRect();
    const QRegion painted =
        PaintRegion().isEmpty() ? QRegion(d.ToQRect()) : PaintRegion() + (QRegion(rect()) - visibleRegion());
    const auto covers = [&painted](const QRect& r) { return !r.isEmpty() && painted.intersected(r) == QRegion(r); };
    if (!m_paintedContent || !m_paintedContent->SameLayout(c) || cells != m_displayCells) {
        if (covers(d.ToQRect()) || d.IsRectEmpty()) {
            m_paintedContent = c;
            m_displayCells = cells;
        } else {
            m_paintedContent.reset(); // partly old, partly new: drawn whole at the next change
        }
        return;
    }
    for (int f = 0; f < DisplayContent::FieldCount; ++f) {
        if (!covers(cells[size_t(f)]))
            continue;
        if (f == DisplayContent::Bar)
            m_paintedContent->progress = c.progress;
        else
            m_paintedContent->texts[size_t(f)] = c.texts[size_t(f)];
    }
}

// Redraws the parts of the display whose text changed since they were painted.
void CTimerWnd::RedrawChangedDisplay()
{
    if (!IsWindow())
        return;
    const DisplayContent c = CurrentDisplayContent();
    if (!m_paintedContent || !m_paintedContent->SameLayout(c)) {
        InvalidateDisplay();
        return;
    }
    const CRect d = DisplayRect();
    for (int f = 0; f < DisplayContent::FieldCount; ++f) {
        if (m_paintedContent->SameField(c, f))
            continue;
        const QRect cell = m_displayCells[size_t(f)];
        if (cell.isEmpty()) {
            InvalidateDisplay();
            return;
        }
        // Glyphs may reach a pixel or two past their cell.
        CRect r(cell.adjusted(-2, -2, 2, 2));
        r.IntersectRect(r, d);
        InvalidateRect(&r, FALSE);
    }
}
