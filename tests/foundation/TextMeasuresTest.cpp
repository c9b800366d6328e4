// Text measures kept between paints give what the font's metrics give, for
// each font as it stands (a narrowed copy is another font), before and after
// the store fills up.
#include "foundation/DrawKit.h"
#include "foundation/TextMeasures.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

void ExpectAsMetrics(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    const CTextMeasure measure = MeasureText(font, text);
    EXPECT_EQ(measure.advance, metrics.horizontalAdvance(text)) << text.toStdString();
    EXPECT_EQ(measure.ink, metrics.tightBoundingRect(text)) << text.toStdString();
}

TEST(TextMeasures, AsTheFontsMetricsForEachFontAndText)
{
    QFont narrowed = KitQFont(QStringLiteral("Courier New"), 27, 700, 15);
    narrowed.setStretch(70);
    QFont pointSized(QStringLiteral("Arial"));
    pointSized.setPointSize(12);
    const QFont fonts[] = {KitQFont(QStringLiteral("Courier New"), 27, 700, 15), narrowed,
                           KitQFont(QStringLiteral("Arial"), 9, 400), pointSized};
    const QString texts[] = {QStringLiteral("00:05:00.0"), QStringLiteral("NEXT END"), QStringLiteral("0"),
                             QString()};
    for (int round = 0; round < 2; ++round) // measured, then kept
        for (const QFont& font : fonts)
            for (const QString& text : texts)
                ExpectAsMetrics(font, text);
    EXPECT_NE(MeasureText(fonts[0], texts[0]).advance, MeasureText(narrowed, texts[0]).advance);

    // Kept once measured; measured again after the store was emptied.
    const qint64 before = MeasuredTextCount();
    MeasureText(fonts[2], texts[1]);
    EXPECT_EQ(MeasuredTextCount(), before);
    for (int i = 0; i < 2000; ++i)
        MeasureText(fonts[2], QStringLiteral("#") + QString::number(i));
    const qint64 filled = MeasuredTextCount();
    EXPECT_EQ(filled, before + 2000);
    ExpectAsMetrics(fonts[2], texts[1]);
    EXPECT_EQ(MeasuredTextCount(), filled + 1);
}

} // namespace
