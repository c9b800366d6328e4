// Single lines of text drawn from glyphs kept between paints.
#include "platform/drawing/ShapedText.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace {

constexpr qsizetype kMostLinesPerFont = 1024;
constexpr qsizetype kMostFonts = 16;

struct FontKey {
    QFont font;
    int dpi = 0; // fonts sized in points take their pixel size from the device
    bool operator==(const FontKey& other) const { return dpi == other.dpi && font == other.font; }
};

size_t qHash(const FontKey& key, size_t seed = 0) { return qHashMulti(seed, key.font, key.dpi); }

struct ShapedLine {
    bool shaped = false; // seen once only: laid out when drawn again
    QList<QGlyphRun> runs;
    qreal ascent = 0;  // from the top of the line to the baseline the runs are placed on
    qreal advance = 0; // the line's width
    qreal height = 0;  // ascent and descent
};

// Lines with breaks, tabs, other control characters or embedded objects are
// left to QPainter::drawText: a text layout may give those a meaning of its
// own (a new line, a tab stop, an object's place).
bool PlainLine(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029 || u == 0xFFFC)
            return false;
    }
    return true;
}

// Glyphs kept are placed by adding the origin to their positions, which is
// what the raster engine does for a painter that only moves; under a scale or
// a rotation it places them differently.
bool Eligible(const QPainter& painter, const QString& text)
{
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return false;
    if (painter.deviceTransform().type() > QTransform::TxTranslate)
        return false;
    const QFont& font = painter.font();
    if (font.underline() || font.overline() || font.strikeOut() || !PlainLine(text))
        return false;
    // Lines are kept laid out left to right. A painter on an image takes the
    // direction from the text, which comes to the same for these.
    switch (painter.layoutDirection()) {
    case Qt::LeftToRight: return true;
    case Qt::LayoutDirectionAuto: return !text.isRightToLeft();
    default: return false;
    }
}

void Shape(const QFont& font, const QString& text, ShapedLine* shaped)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true); // the glyphs are read after the layout ends
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    shaped->shaped = true;
    if (line.isValid()) {
        shaped->runs = line.glyphRuns();
        shaped->ascent = line.ascent();
        shaped->advance = line.horizontalAdvance();
        shaped->height = line.height();
    }
}

// Whether a line seen for the first time is laid out and kept at once.
enum class FirstSight { Skip, Shape };

// The kept line, or null the first time a line is seen: laying a line out
// and keeping it costs more than drawing it once, and many texts (changing
// figures, rows scrolled past) are drawn only once. A line that is measured
// before it is drawn is laid out at once: measuring it lays it out as well.
const ShapedLine* Lookup(const QPainter& painter, const QString& text, FirstSight first = FirstSight::Skip)
{
    thread_local QHash<FontKey, QHash<QString, ShapedLine>> fonts;
    FontKey key{painter.font(), painter.device() ? painter.device()->logicalDpiY() : 0};
    auto fontIt = fonts.find(key);
    if (fontIt == fonts.end()) {
        if (fonts.size() >= kMostFonts)
            fonts.clear();
        fontIt = fonts.insert(key, {});
    }
    QHash<QString, ShapedLine>& lines = *fontIt;
    if (const auto it = lines.find(text); it != lines.end()) {
        if (!it->shaped)
            Shape(key.font, text, &*it);
        return &*it;
    }
    if (lines.size() >= kMostLinesPerFont)
        lines.clear();
    const auto added = lines.insert(text, {});
    if (first == FirstSight::Skip)
        return nullptr;
    Shape(key.font, text, &*added);
    return &*added;
}

} // namespace

// Measuring a text shapes it, which costs about as much as drawing it; lists
// and panes measure the same few texts at every repaint, so the widths are
// kept per font (a bounded number of them).
int KeptLineAdvance(const QFont& font, const QString& text)
{
    constexpr qsizetype kMostTexts = 4096;
    thread_local QHash<QFont, QHash<QString, int>> widths;
    QHash<QString, int>& known = widths[font];
    if (const auto it = known.constFind(text); it != known.constEnd())
        return *it;
    if (known.size() >= kMostTexts)
        known.clear();
    if (widths.size() > 64)
        widths.clear();
    const int width = QFontMetrics(font).horizontalAdvance(text);
    widths[font].insert(text, width);
    return width;
}

int ShapedLineAdvance(QPainter& painter, const QString& text)
{
    if (text.isEmpty() || text.back().isSpace() || !Eligible(painter, text))
        return -1;
    const ShapedLine* shaped = Lookup(painter, text, FirstSight::Shape);
    return shaped ? qRound(shaped->advance) : -1;
}

bool DrawShapedLine(QPainter& painter, const QPoint& origin, const QString& text)
{
    if (!Eligible(painter, text))
        return false;
    const ShapedLine* shaped = Lookup(painter, text);
    if (!shaped)
        return false;
    const QPointF topLeft(origin.x(), origin.y() - shaped->ascent);
    for (const QGlyphRun& run : shaped->runs)
        painter.drawGlyphRun(topLeft, run);
    return true;
}

bool DrawShapedLineIn(QPainter& painter, const QRect& rect, int flags, const QString& text)
{
    // Right alignment also weighs leading spaces; a line that does not fit is
    // clipped or wrapped: those are left to QPainter, as is bottom alignment.
    if ((flags & (Qt::AlignRight | Qt::AlignBottom | Qt::TextWordWrap)) || !Eligible(painter, text))
        return false;
    const ShapedLine* shaped = Lookup(painter, text);
    if (!shaped || shaped->advance > rect.width() || shaped->height > rect.height())
        return false;
    // Placed as QPainter::drawText(rect, flags, text) places one line.
    qreal x = rect.x();
    qreal y = rect.y();
    if (flags & Qt::AlignHCenter)
        x += (rect.width() - shaped->advance) / 2;
    if (flags & Qt::AlignVCenter)
        y += (rect.height() - shaped->height) / 2;
    // QPainter puts the line's top on a whole pixel, its left where it falls.
    y = std::floor(y + 0.5);
    for (const QGlyphRun& run : shaped->runs)
        painter.drawGlyphRun(QPointF(x, y), run);
    return true;
}
