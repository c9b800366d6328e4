#pragma once
// Single lines of text drawn from glyphs kept between paints.
//
// Drawing a text through QPainter shapes it each time, which is most of what
// a list row or a caption costs to paint. A line drawn a second time in the
// same font is laid out and kept (per font and device resolution, a bounded
// number of them), then drawn from its glyphs at the same baseline, which
// puts the same pixels on the device.
class QFont;
class QPainter;
class QPoint;
class QRect;
class QString;

// Draws `text` with the painter's font and pen, its baseline starting at
// `origin`, as QPainter::drawText(origin, text) would. Returns false without
// drawing the first time a line is seen, and where kept glyphs could differ
// from what drawText puts there (a painter that scales or rotates, a paint
// engine other than the raster one, right-to-left text, control characters,
// decorated fonts); the caller then draws the line itself.
bool DrawShapedLine(QPainter& painter, const QPoint& origin, const QString& text);

// The advance of `text` as DrawShapedLine draws it with the painter's font,
// for a caller that measures a line before drawing it: the line is laid out
// and kept at once, so that measuring and drawing it lay it out only once.
// -1 where DrawShapedLine does not draw from kept glyphs, and for a line that
// ends in white space (a line's layout leaves that out of its advance); the
// caller then measures the line itself.
int ShapedLineAdvance(QPainter& painter, const QString& text);

// The advance of `text` as one line in `font` (QFontMetrics::horizontalAdvance),
// kept per font for a bounded number of texts: lists and panes measure the
// same few texts at every repaint.
int KeptLineAdvance(const QFont& font, const QString& text);

// Draws `text` as QPainter::drawText(rect, flags, text) draws a text that
// fits on one line within `rect`, left aligned or centred (Qt::AlignmentFlag
// values, Qt::TextSingleLine). Returns false without drawing where kept
// glyphs are not used (see DrawShapedLine) and for a text wider or taller
// than `rect`, right or bottom alignment and word wrapping; the caller then
// draws it.
bool DrawShapedLineIn(QPainter& painter, const QRect& rect, int flags, const QString& text);
