#pragma once
// What a single line of text takes in a font: its advance and the pixels its
// glyphs cover, as QFontMetrics gives them, measured once and kept. Windows
// that draw the same labels and values again at every paint (a timer's
// display) ask here instead of shaping the text anew each time. Fonts sized
// in pixels only: their measures do not depend on the screen; others are
// measured every time. User-interface thread only.
#include <QFont>
#include <QRect>
#include <QString>

struct CTextMeasure {
    int advance = 0; // QFontMetrics::horizontalAdvance
    QRect ink;       // QFontMetrics::tightBoundingRect, from the base line's start
};

CTextMeasure MeasureText(const QFont& font, const QString& text);
// How many measures MeasureText has made so far, rather than found kept.
qint64 MeasuredTextCount();
