#pragma once
// Whether a picture of a field shows a text caret: a column of near-black
// pixels as tall as a line of the field's font. A digit's stem, the tallest
// ink a number shows, is a good deal shorter.
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>

#include <algorithm>

namespace TestSupport {

// The longest unbroken run of near-black pixels in any column of `picture`.
inline int TallestInkColumn(const QImage& picture)
{
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    int tallest = 0;
    for (int x = 0; x < p.width(); ++x) {
        int run = 0;
        for (int y = 0; y < p.height(); ++y) {
            const QRgb c = p.pixel(x, y);
            run = (qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80) ? run + 1 : 0;
            tallest = std::max(tallest, run);
        }
    }
    return tallest;
}

// Whether `picture` (of `edit`, as painted or as shown) shows a caret.
inline bool ShowsCaret(const QLineEdit& edit, const QImage& picture)
{
    return TallestInkColumn(picture) >= QFontMetrics(edit.font()).height() - 2;
}

} // namespace TestSupport
