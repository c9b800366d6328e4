// Text output of device contexts: DrawText, TextOut and font metrics.
#include "platform/drawing/Gdi.h"
#include "platform/drawing/ShapedText.h"

#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// The ellipsis EndEllipsis and PathEllipsis add; DrawText uses its length to tell whether an
// underline index fell inside the added dots.
const QString kEllipsis = QStringLiteral("...");

// '&' marks the next character as underlined; "&&" is a literal '&'.
QString StripPrefix(const QString& text, int* underline)
{
    *underline = -1;
    QString out;
    out.reserve(text.size());
    // For example, "Fi&le" gives "File" with the underline at 2, and "a&&b" gives "a&b" with none.
    // Only the first lone '&' sets the underline; later ones, and a '&' at the very end, are
    // dropped without marking anything.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += c;
                ++i;
            } else if (i + 1 < text.size() && *underline < 0) {
                *underline = static_cast<int>(out.size());
            }
            // A lone '&' is never copied, whether or not it set the underline.
            continue;
        }
        out += c;
    }
    return out;
}

// A line as indices into the prefix-stripped text, without its break characters.
struct Span {
    int start;
    int length;
};

// Greedy word wrap at spaces; a word wider than the line stands alone.
template <typename Measure>
std::vector<Span> WrapParagraph(const QString& s, int start, int length, int width, Measure measure)
{
    std::vector<Span> out;
    const int end = start + length;
    // An empty paragraph, or one that fits whole, stays a single span without being split at
    // spaces.
    if (length == 0 || measure(s.mid(start, length)) <= width) {
        out.push_back({start, length});
        return out;
    }
    int pos = start;
    while (pos < end) {
        // lineEnd stays -1 until a first word is placed on the line, so the first word is always
        // taken even when it overflows.
        int lineEnd = -1;
        int next = pos;
        int i = pos;
        while (i < end) {
            int j = i;
            while (j < end && s[j] != QLatin1Char(' '))
                ++j;
            // Measured from the line's start to the end of the candidate word, so the width
            // includes the spaces between words already placed.
            const int w = measure(s.mid(pos, j - pos));
            if (lineEnd >= 0 && w > width)
                break;
            lineEnd = j;
            int k = j;
            while (k < end && s[k] == QLatin1Char(' '))
                ++k;
            next = k;
            // The word that made the line overflow was its only word: it is kept alone and the
            // line ends.
            if (w > width)
                break;
            i = k;
        }
        // Spaces after the last word are left out of the span, and next skips them. For example,
        // "aa bb cc" with room for "aa bb" gives (0,5), and the next line starts at 6 with "cc".
        out.push_back({pos, lineEnd - pos});
        pos = next;
    }
    return out;
}

// The longest head of `text` that fits in `width` with the ellipsis after it.
template <typename Measure>
QString EndEllipsis(const QString& text, int width, Measure measure)
{
    // Binary search for the most characters whose head plus the ellipsis fits, assuming width
    // grows with length. If nothing fits, lo stays 0 and only the ellipsis is returned, even when
    // it is wider than `width`.
    int lo = 0, hi = static_cast<int>(text.size());
    while (lo < hi) {
        // Rounding mid up lets `lo = mid` always move forward, so the loop ends.
        const int mid = (lo + hi + 1) / 2;
        if (measure(text.left(mid) + kEllipsis) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Steps back one character so that a surrogate pair is not cut in half.
    if (lo > 0 && text[lo - 1].isHighSurrogate())
        --lo;
    return text.left(lo) + kEllipsis;
}

// Keeps the last path component and shortens what comes before it.
template <typename Measure>
QString PathEllipsis(const QString& text, int width, Measure measure)
{
    // The last separator of either kind; the tail keeps it. For example, "C:\dir\file.txt" gives
    // the head "C:\dir" and the tail "\file.txt".
    const qsizetype slash = std::max(text.lastIndexOf(QLatin1Char('\\')), text.lastIndexOf(QLatin1Char('/')));
    if (slash < 0)
        return EndEllipsis(text, width, measure);
    const QString tail = text.mid(slash);
    const QString head = text.left(slash);
    int lo = 0, hi = static_cast<int>(head.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (measure(head.left(mid) + kEllipsis + tail) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QString result = head.left(lo) + kEllipsis + tail;
    // If even an empty head plus ellipsis plus tail is too wide, the end of "...\file.txt" is cut
    // instead.
    return measure(result) <= width ? result : EndEllipsis(kEllipsis + tail, width, measure);
}

} // namespace

int CDC::LineAdvance(const QString& line, bool expandTabs, int tabWidth) const
{
    // Without tabs to expand, the per-font kept width is reused.
    if (!expandTabs || tabWidth <= 0 || !line.contains(QLatin1Char('\t')))
        return KeptLineAdvance(m_s.qfont, line);
    const QFontMetrics fm(m_s.qfont);
    int x = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), from);
        x += fm.horizontalAdvance(line.mid(from, tab < 0 ? -1 : tab - from));
        if (tab < 0)
            break;
        // Moves to the next tab stop strictly past x, counted from the line's start. With tabWidth
        // 64, x 70 becomes 128, and x 64 also becomes 128.
        x = (x / tabWidth + 1) * tabWidth;
        from = tab + 1;
    }
    return x;
}

void CDC::DrawTextLine(int x, int y, const QString& line, int underline, bool expandTabs, int tabWidth)
{
    if (!m_painter || line.isEmpty())
        return;
    const QFontMetrics fm(m_s.qfont);
    const QColor color = ToQColor(m_s.textColor);
    m_painter->setFont(m_s.qfont);
    m_painter->setPen(color);
    // y is the line's top; text is drawn at its baseline.
    const int baseline = y + fm.ascent();
    // Kept glyphs are tried first; on the first sight of a line, or when the painter is not
    // eligible, drawText does the drawing.
    const auto draw = [&](int at, const QString& part) {
        if (!DrawShapedLine(*m_painter, QPoint(at, baseline), part))
            m_painter->drawText(QPoint(at, baseline), part);
    };
    if (!expandTabs || tabWidth <= 0 || !line.contains(QLatin1Char('\t'))) {
        draw(x, line);
    } else {
        int cx = 0;
        qsizetype from = 0;
        for (;;) {
            const qsizetype tab = line.indexOf(QLatin1Char('\t'), from);
            const QString part = line.mid(from, tab < 0 ? -1 : tab - from);
            draw(x + cx, part);
            cx += fm.horizontalAdvance(part);
            if (tab < 0)
                break;
            // Same stops as LineAdvance, so drawn pieces land where the measured width assumed.
            cx = (cx / tabWidth + 1) * tabWidth;
            from = tab + 1;
        }
    }
    // The underline covers exactly one character's advance, at least one pixel below the baseline
    // and at least one pixel thick.
    if (underline >= 0 && underline < line.size()) {
        const int ux = x + fm.horizontalAdvance(line.left(underline));
        const int uw = fm.horizontalAdvance(line.mid(underline, 1));
        m_painter->fillRect(QRect(ux, baseline + std::max(1, fm.underlinePos()), uw, std::max(1, fm.lineWidth())),
                            color);
    }
}

// Returns the height of the text laid out, or 0 with no rectangle.
int CDC::DrawText(const QString& text, CRect* rect, unsigned format)
{
    if (!rect)
        return 0;
    unsigned fmt = format;
    int tabChars = 8;
    if (fmt & DT_TABSTOP) {
        // Bits 8 to 15 carry the tab width instead of flags.
        tabChars = static_cast<int>((fmt >> 8) & 0xFF);
        if (tabChars == 0)
            tabChars = 8;
        // Clears the tab width so that its bits are not read as other flags below.
        fmt &= ~0xFF00u;
    }
    const bool singleLine = fmt & DT_SINGLELINE;
    const bool wordBreak = (fmt & DT_WORDBREAK) && !singleLine;
    const bool expandTabs = fmt & DT_EXPANDTABS;
    const QFontMetrics fm(m_s.qfont);
    const int lineHeight = fm.height() + ((fmt & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
    // Tab width in pixels: characters times the font's average character width, which is at least
    // 1.
    const int tabWidth = expandTabs ? tabChars * std::max(1, CFont::AverageCharWidth(m_s.qfont)) : 0;
    auto measure = [&](const QString& s) { return LineAdvance(s, expandTabs, tabWidth); };

    int underline = -1;
    const QString plain = (fmt & DT_NOPREFIX) ? text : StripPrefix(text, &underline);
    // The '&' markers are still removed, but no underline is drawn.
    if (fmt & DT_HIDEPREFIX)
        underline = -1;
    const int width = rect->right - rect->left;

    // Lines as spans of the plain text.
    std::vector<Span> spans;
    if (singleLine) {
        spans.push_back({0, static_cast<int>(plain.size())});
    } else {
        int start = 0;
        const int n = static_cast<int>(plain.size());
        // Running to i == n treats the text's end as a break, so the last paragraph is emitted and
        // an empty text yields one empty line.
        for (int i = 0; i <= n; ++i) {
            if (i < n && plain[i] != QLatin1Char('\n') && plain[i] != QLatin1Char('\r'))
                continue;
            if (wordBreak) {
                for (const Span& s : WrapParagraph(plain, start, i - start, width, measure))
                    spans.push_back(s);
            } else {
                spans.push_back({start, i - start});
            }
            // CR LF counts as one break, while a lone CR or LF each count as one. For example,
            // "a\r\n\nb" gives "a", "" and "b".
            if (i < n && plain[i] == QLatin1Char('\r') && i + 1 < n && plain[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }

    struct Line {
        QString text;
        int underline;
        int width;
    };
    std::vector<Line> lines;
    lines.reserve(spans.size());
    const unsigned ellipsis = fmt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);
    for (size_t i = 0; i < spans.size(); ++i) {
        const Span& sp = spans[i];
        Line line{plain.mid(sp.start, sp.length), -1, 0};
        if (underline >= sp.start && underline < sp.start + sp.length)
            line.underline = underline - sp.start;
        line.width = -1;
        // The shaped width is asked for only when drawing; it does not know tab stops. A -1 from
        // it falls back to measure below.
        if (m_painter && !(fmt & DT_CALCRECT) && !(expandTabs && line.text.contains(QLatin1Char('\t')))) {
            // A line to be drawn is laid out once, for its width and its glyphs.
            m_painter->setFont(m_s.qfont);
            line.width = ShapedLineAdvance(*m_painter, line.text);
        }
        if (line.width < 0)
            line.width = measure(line.text);
        if (ellipsis && !(fmt & DT_CALCRECT) && line.width > width) {
            // With word wrapping, the end ellipsis marks only the end of the
            // text; a word ellipsis marks every word cut at the right edge.
            const bool apply = !wordBreak || (fmt & (DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) || i + 1 == spans.size();
            if (apply) {
                line.text = (fmt & DT_PATH_ELLIPSIS) ? PathEllipsis(line.text, width, measure)
                                                     : EndEllipsis(line.text, width, measure);
                // An underline that now lands in or past the ellipsis is dropped.
                if (line.underline >= static_cast<int>(line.text.size()) - static_cast<int>(kEllipsis.size()))
                    line.underline = -1;
                line.width = measure(line.text);
            }
        }
        lines.push_back(std::move(line));
    }

    const int total = lineHeight * static_cast<int>(lines.size());
    // DT_CALCRECT draws nothing and applies no ellipsis. It widens or narrows the rectangle to the
    // widest line and sets its height to the total.
    if (fmt & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, l.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }

    int y = rect->top;
    if (singleLine) {
        if (fmt & DT_VCENTER)
            y = rect->top + (rect->Height() - lineHeight) / 2;
        else if (fmt & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    // For a centred or bottom single line, the result is the line's bottom measured from the
    // rectangle's top. For example, a height of 100 with 20-pixel lines centred gives y = top + 40
    // and a result of 60.
    const int result = singleLine && (fmt & (DT_VCENTER | DT_BOTTOM)) ? y - rect->top + lineHeight : total;
    // Without a painter, the layout is still computed and its height returned.
    if (!m_painter)
        return result;

    const bool clip = !(fmt & DT_NOCLIP);
    if (clip) {
        m_painter->save();
        m_painter->setClipRect(QRect(rect->left, rect->top, width, rect->Height()), Qt::IntersectClip);
    }
    for (const Line& l : lines) {
        int x = rect->left;
        // A line wider than the rectangle gets a negative offset when centred and is cut by the
        // clip on both sides.
        if (fmt & DT_CENTER)
            x = rect->left + (width - l.width) / 2;
        else if (fmt & DT_RIGHT)
            x = rect->right - l.width;
        // The opaque background covers the line's own width and height, not the whole rectangle.
        if (m_s.bkMode == OPAQUE && l.width > 0)
            m_painter->fillRect(QRect(x, y, l.width, lineHeight), ToQColor(m_s.bkColor));
        // DT_PREFIXONLY skips DrawTextLine, so neither text nor underline is drawn here.
        if (!(fmt & DT_PREFIXONLY))
            DrawTextLine(x, y, l.text, l.underline, expandTabs, tabWidth);
        y += lineHeight;
    }
    if (clip)
        m_painter->restore();
    return result;
}

bool CDC::TextOut(int x, int y, const QString& text)
{
    if (!m_painter)
        return false;
    const QFontMetrics fm(m_s.qfont);
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    const unsigned align = m_s.textAlign;
    int left = x;
    // TA_CENTER is tested with its full mask and before TA_RIGHT, so a value sharing bits with
    // TA_RIGHT is not taken for right alignment; TA_BASELINE and TA_BOTTOM follow the same order.
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - w / 2;
    else if (align & TA_RIGHT)
        left = x - w;
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - fm.ascent();
    else if (align & TA_BOTTOM)
        top = y - h;
    if (m_s.bkMode == OPAQUE && w > 0)
        m_painter->fillRect(QRect(left, top, w, h), ToQColor(m_s.bkColor));
    // TextOut draws with no underline and does not expand tabs.
    DrawTextLine(left, top, text, -1, false, 0);
    return true;
}

CSize CDC::GetTextExtent(const QString& text) const
{
    const QFontMetrics fm(m_s.qfont);
    // The width is one unwrapped line with tabs not expanded, and the height is the font's line
    // height.
    return CSize(fm.horizontalAdvance(text), fm.height());
}

bool CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!tm)
        return false;
    const QFontMetrics fm(m_s.qfont);
    LOGFONT lf;
    if (m_s.font)
        m_s.font->GetLogFont(&lf);
    tm->tmHeight = fm.height();
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    tm->tmInternalLeading = std::max(0, fm.height() - m_s.qfont.pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = CFont::AverageCharWidth(m_s.qfont);
    tm->tmMaxCharWidth = fm.maxWidth();
    // A font with no weight set reports FW_NORMAL.
    tm->tmWeight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
    tm->tmItalic = m_s.qfont.italic() ? 1 : 0;
    tm->tmUnderlined = m_s.qfont.underline() ? 1 : 0;
    tm->tmStruckOut = m_s.qfont.strikeOut() ? 1 : 0;
    const bool fixed = QFontInfo(m_s.qfont).fixedPitch();
    // In TEXTMETRIC this bit is set for a variable-pitch font, so a fixed-pitch font reports 0.
    tm->tmPitchAndFamily = fixed ? 0 : TMPF_FIXED_PITCH;
    return true;
}
