#include "foundation/TextMeasures.h"

#include <QFontMetrics>
#include <QHash>

#include <utility>

namespace {

// The texts of the last paints: labels and values that repeat. A time that
// moves on makes a new text each time, so the store is emptied when full.
constexpr qsizetype kKeptMeasures = 512;

using MeasureKey = std::pair<QFont, QString>;

QHash<MeasureKey, CTextMeasure>& Measures()
{
    static QHash<MeasureKey, CTextMeasure> measures;
    return measures;
}

qint64 g_measured = 0;

CTextMeasure Measure(const QFont& font, const QString& text)
{
    ++g_measured;
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(text), metrics.tightBoundingRect(text)};
}

} // namespace

CTextMeasure MeasureText(const QFont& font, const QString& text)
{
    if (font.pixelSize() <= 0)
        return Measure(font, text);
    QHash<MeasureKey, CTextMeasure>& measures = Measures();
    MeasureKey key(font, text);
    if (const auto it = measures.constFind(key); it != measures.constEnd())
        return *it;
    if (measures.size() >= kKeptMeasures)
        measures.clear();
    const CTextMeasure measure = Measure(font, text);
    measures.insert(std::move(key), measure);
    return measure;
}

qint64 MeasuredTextCount() { return g_measured; }
