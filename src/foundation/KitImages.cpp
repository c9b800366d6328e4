// The kit's pictures, drawn in code: the button image strip, the check-box
// images, the remove button and the side-bar background.
#include "foundation/DrawKit.h"

#include "platform/drawing/DrawnAhead.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <map>

namespace {

enum class Glyph {
    Play,
    BackToStart,
    Pause,
    ArrowRight,
    ArrowLeft,
    TriangleDown,
    TriangleUp,
    Cross,
    RadioClear,
    Plus,
    Minus,
    Exclamation,
    ArrowUp,
    ArrowDown,
    RadioTicked
};

struct StripRow {
    int ids[4]; // normal, hover, pressed, disabled (0: none)
    int width;
    int height;
    Glyph glyph;
    bool circled;
};

// Rows of the button image strip.
constexpr StripRow kRows[kButtonStripRows] = {
    {{317, 318, 316, 315}, 50, 20, Glyph::Play, false},
    {{321, 322, 320, 319}, 50, 20, Glyph::BackToStart, false},
    {{312, 314, 311, 310}, 50, 20, Glyph::Pause, false},
    {{455, 456, 454, 453}, 23, 20, Glyph::ArrowRight, false},
    {{459, 460, 458, 457}, 23, 20, Glyph::ArrowLeft, false},
    {{496, 497, 495, 494}, 23, 20, Glyph::TriangleDown, false},
    {{492, 493, 491, 490}, 23, 20, Glyph::TriangleUp, false},
    {{327, 328, 326, 324}, 50, 20, Glyph::Cross, false},
    {{521, 522, 520, 519}, 14, 14, Glyph::RadioClear, false},
    {{393, 394, 392, 391}, 40, 20, Glyph::Plus, false},
    {{397, 398, 396, 395}, 40, 20, Glyph::Minus, false},
    {{501, 500, 502, 503}, 50, 20, Glyph::Exclamation, false},
    {{424, 425, 423, 422}, 50, 20, Glyph::ArrowUp, false},
    {{428, 429, 427, 426}, 50, 20, Glyph::ArrowDown, false},
    {{440, 441, 439, 438}, 50, 20, Glyph::Cross, false},
    {{584, 585, 583, 582}, 17, 18, Glyph::Play, false},
    {{588, 589, 587, 586}, 17, 18, Glyph::BackToStart, false},
    {{592, 593, 591, 590}, 17, 18, Glyph::Pause, false},
    {{499, 0, 0, 0}, 50, 20, Glyph::Exclamation, true},
    {{430, 0, 0, 0}, 50, 20, Glyph::ArrowUp, true},
    {{431, 0, 0, 0}, 50, 20, Glyph::ArrowDown, true},
    {{442, 0, 0, 0}, 50, 20, Glyph::Cross, true},
    {{525, 0, 0, 0}, 14, 14, Glyph::RadioTicked, false},
};

QPainterPath Triangle(QPointF a, QPointF b, QPointF c)
{
    QPainterPath p;
    p.moveTo(a);
    p.lineTo(b);
    p.lineTo(c);
    p.closeSubpath();
    return p;
}

// Draws a glyph centred in a box of side s around (cx, cy).
void DrawGlyph(QPainter& p, Glyph g, double cx, double cy, double s, const QColor& ink)
{
    const double h = s / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    QPen stroke(ink, std::max(1.5, s / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (g) {
    case Glyph::Play: p.drawPath(Triangle({cx - h * 0.7, cy - h}, {cx + h * 0.9, cy}, {cx - h * 0.7, cy + h})); break;
    case Glyph::BackToStart:
        p.drawRect(QRectF(cx - h, cy - h, s * 0.16, s));
        p.drawPath(Triangle({cx + h * 0.1 - h * 0.05, cy - h}, {cx - h * 0.7, cy}, {cx + h * 0.05, cy + h}));
        p.drawPath(Triangle({cx + h, cy - h}, {cx + h * 0.1, cy}, {cx + h, cy + h}));
        break;
    case Glyph::Pause:
        p.drawRect(QRectF(cx - h * 0.75, cy - h, s * 0.25, s));
        p.drawRect(QRectF(cx + h * 0.25, cy - h, s * 0.25, s));
        break;
    case Glyph::ArrowRight:
    case Glyph::ArrowLeft:
    case Glyph::ArrowUp:
    case Glyph::ArrowDown: {
        p.save();
        p.translate(cx, cy);
        p.rotate(g == Glyph::ArrowRight ? 0 : g == Glyph::ArrowLeft ? 180 : g == Glyph::ArrowUp ? 270 : 90);
        p.drawRect(QRectF(-h, -h * 0.22, h * 1.1, h * 0.44));
        p.drawPath(Triangle({h * 0.05, -h * 0.8}, {h, 0}, {h * 0.05, h * 0.8}));
        p.restore();
        break;
    }
    case Glyph::TriangleDown:
        p.drawPath(Triangle({cx - h, cy - h * 0.55}, {cx + h, cy - h * 0.55}, {cx, cy + h * 0.65}));
        break;
    case Glyph::TriangleUp:
        p.drawPath(Triangle({cx - h, cy + h * 0.55}, {cx + h, cy + h * 0.55}, {cx, cy - h * 0.65}));
        break;
    case Glyph::Cross:
        p.setPen(stroke);
        p.drawLine(QPointF(cx - h * 0.8, cy - h * 0.8), QPointF(cx + h * 0.8, cy + h * 0.8));
        p.drawLine(QPointF(cx - h * 0.8, cy + h * 0.8), QPointF(cx + h * 0.8, cy - h * 0.8));
        break;
    case Glyph::Plus:
        p.drawRect(QRectF(cx - h, cy - s * 0.1, s, s * 0.2));
        p.drawRect(QRectF(cx - s * 0.1, cy - h, s * 0.2, s));
        break;
    case Glyph::Minus: p.drawRect(QRectF(cx - h, cy - s * 0.1, s, s * 0.2)); break;
    case Glyph::Exclamation:
        p.drawRoundedRect(QRectF(cx - s * 0.1, cy - h, s * 0.2, s * 0.62), s * 0.08, s * 0.08);
        p.drawEllipse(QPointF(cx, cy + h * 0.78), s * 0.12, s * 0.12);
        break;
    case Glyph::RadioClear:
    case Glyph::RadioTicked:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1));
        p.drawRect(QRectF(cx - h + 0.5, cy - h + 0.5, s - 1, s - 1));
        if (g == Glyph::RadioTicked) {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawPath(Triangle({cx - h * 0.45, cy - h * 0.55}, {cx + h * 0.55, cy}, {cx - h * 0.45, cy + h * 0.55}));
        }
        break;
    }
}

// state: 0 normal, 1 hover, 2 pressed, 3 disabled.
QImage DrawStripImage(const StripRow& row, int state)
{
    QImage img(row.width, row.height, QImage::Format_RGB888);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient grad(0, 0, 0, row.height);
    QColor ink(245, 255, 245);
    if (row.circled) {
        grad.setColorAt(0, QColor(175, 175, 175));
        grad.setColorAt(1, QColor(105, 105, 105));
    } else if (state == 3) {
        grad.setColorAt(0, QColor(170, 170, 170));
        grad.setColorAt(1, QColor(130, 130, 130));
        ink = QColor(205, 205, 205);
    } else if (state == 2) {
        grad.setColorAt(0, QColor(30, 105, 30));
        grad.setColorAt(1, QColor(75, 160, 75));
    } else if (state == 1) {
        grad.setColorAt(0, QColor(135, 215, 135));
        grad.setColorAt(1, QColor(60, 150, 60));
    } else {
        grad.setColorAt(0, QColor(105, 185, 105));
        grad.setColorAt(1, QColor(40, 120, 40));
    }
    p.fillRect(img.rect(), grad);
    const bool radio = row.glyph == Glyph::RadioClear || row.glyph == Glyph::RadioTicked;
    const double cx = row.width / 2.0;
    const double cy = row.height / 2.0 + (state == 2 ? 0.5 : 0.0);
    if (radio) {
        DrawGlyph(p, row.glyph, cx, cy, row.height, ink);
        return img;
    }
    double s = row.height * 0.55;
    if (row.circled) {
        p.setPen(QPen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(cx, cy), row.height * 0.42, row.height * 0.42);
        s = row.height * 0.42;
    }
    DrawGlyph(p, row.glyph, cx, cy, s, ink);
    return img;
}

QImage DrawCheckBoxImages()
{
    QImage img(72, 12, QImage::Format_RGB888);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 6; ++i) {
        const bool ticked = i >= 3;
        const int kind = i % 3; // 0 plain, 1 pressed, 2 disabled
        const QColor fill = kind == 1 ? QColor(200, 220, 255) : kind == 2 ? QColor(215, 215, 215) : Qt::white;
        const QColor edge = kind == 2 ? QColor(160, 160, 160) : QColor(70, 70, 90);
        const QRectF box(i * 12 + 0.5, 0.5, 11, 11);
        p.setPen(QPen(edge, 1));
        p.setBrush(fill);
        p.drawRect(box);
        if (ticked) {
            QPainterPath tick;
            tick.moveTo(i * 12 + 2.5, 6.0);
            tick.lineTo(i * 12 + 5.0, 8.8);
            tick.lineTo(i * 12 + 9.5, 3.0);
            p.setPen(QPen(kind == 2 ? QColor(150, 150, 150) : QColor(20, 90, 20), 1.8, Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
    }
    return img;
}

QImage DrawRemoveImage(bool pressed)
{
    QImage img(20, 20, QImage::Format_RGB888);
    img.fill(pressed ? QColor(200, 220, 250) : QColor(225, 225, 225));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 110, 110), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 6), QPointF(14, 14));
    p.drawLine(QPointF(6, 14), QPointF(14, 6));
    return img;
}

// Rows of a gradient filled in one pass: a taller fill is split by the
// painter over a pool of threads, which the first such fill of the run
// starts; bands this high are drawn on the calling thread alone, with the
// same pixels (each pixel's colour depends on its position only).
constexpr int kGradientBandRows = 64;

QImage DrawSideBar()
{
    // 32-bit pixels: the painter's fast path (three-byte pixels go through
    // a conversion for every blended span), the same colours.
    QImage img(400, 417, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient grad(0, 0, 400, 417);
    grad.setColorAt(0, QColor(255, 255, 255));
    grad.setColorAt(1, QColor(232, 236, 248));
    for (int top = 0; top < img.height(); top += kGradientBandRows)
        p.fillRect(QRect(0, top, img.width(), std::min(kGradientBandRows, img.height() - top)), grad);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(220, 226, 242), 1));
    for (int k = -417; k < 400; k += 24)
        p.drawLine(QPointF(k, 417), QPointF(k + 417, 0));
    return img;
}

std::map<int, KitImageMaker>& Registry()
{
    static std::map<int, KitImageMaker> registry;
    return registry;
}

// What the kit's own drawings and the registered makers gave, by id: a maker
// draws the same picture at every call, so it runs once.
std::map<int, QImage>& Drawn()
{
    static std::map<int, QImage> drawn;
    return drawn;
}

} // namespace

void RegisterKitImage(int id, KitImageMaker maker)
{
    Registry()[id] = maker;
    Drawn().erase(id);
}

namespace {

QImage DrawKitImage(int id)
{
    switch (id) {
    case 451: return DrawRemoveImage(true);
    case 452: return DrawRemoveImage(false);
    case 505: return DrawCheckBoxImages();
    case 506: return DrawSideBar();
    default: break;
    }
    for (const StripRow& row : kRows)
        for (int s = 0; s < 4; ++s)
            if (row.ids[s] == id)
                return DrawStripImage(row, s);
    return {};
}

} // namespace

namespace {

// The pictures every start shows, drawn ahead on a second thread
// (DrawKitImagesAhead) while the main thread builds the main window.
CDrawnAhead<int>& Ahead()
{
    static CDrawnAhead<int> ahead;
    return ahead;
}

bool DrawAhead(int id) { return Ahead().Offer(id, [id] { return DrawKitImage(id); }); }

} // namespace

int DrawKitImagesAhead()
{
    int left = 0;
    // In the order a start needs them: the main frame's side bar first.
    for (const int id : {506, 505, 452, 451})
        left += DrawAhead(id) ? 1 : 0;
    for (const StripRow& row : kRows)
        for (const int id : row.ids)
            if (id != 0)
                left += DrawAhead(id) ? 1 : 0;
    return left;
}

void ForgetKitImagesForTesting()
{
    Drawn().clear();
    Ahead().Clear();
}

QImage LoadKitImage(int id)
{
    // The pictures never change: each is drawn once, and every window, list,
    // bar and pane of every sheet shares it.
    auto [it, isNew] = Drawn().try_emplace(id);
    if (isNew) {
        // A picture a part of the program makes itself replaces the kit's
        // own, drawn ahead or not.
        QImage ahead = Ahead().Take(id);
        const auto maker = Registry().find(id);
        if (maker != Registry().end() && maker->second)
            it->second = maker->second();
        else
            it->second = ahead.isNull() ? DrawKitImage(id) : std::move(ahead);
    }
    return it->second;
}

namespace {

struct ButtonStrip {
    QImage image;
    CSize rowSize[kButtonStripRows];
    bool sized[kButtonStripRows] = {};
    bool drawn[kButtonStripCells] = {};
};

// The strip starts black; each cell is drawn the first time it is asked
// for: a sheet's buttons show a few of the pictures, and drawing all of them
// before the first picture costs the start a few milliseconds.
ButtonStrip& SharedButtonStrip()
{
    static ButtonStrip strip = [] {
        ButtonStrip s;
        s.image = QImage(kButtonStripCells * kButtonCellWidth, kButtonCellHeight, QImage::Format_RGB888);
        s.image.fill(Qt::black);
        return s;
    }();
    return strip;
}

// A row's size is that of its first (normal) picture.
CSize StripRowSize(ButtonStrip& strip, int row)
{
    if (!strip.sized[row]) {
        const QImage img = LoadKitImage(kRows[row].ids[0]);
        strip.rowSize[row] = img.isNull() ? CSize() : CSize(img.width(), img.height());
        strip.sized[row] = true;
    }
    return strip.rowSize[row];
}

void DrawStripCell(ButtonStrip& strip, int cell)
{
    if (cell < 0 || cell >= kButtonStripCells || strip.drawn[cell])
        return;
    strip.drawn[cell] = true;
    constexpr int stateCells = 4 * kButtonStripStateRows;
    const int row = cell < stateCells ? cell / 4 : kButtonStripStateRows + cell - stateCells;
    const int image = cell < stateCells ? cell % 4 : 0;
    const QImage img = LoadKitImage(kRows[row].ids[image]);
    if (img.isNull())
        return;
    const CSize size = StripRowSize(strip, row);
    QPainter p(&strip.image);
    p.drawImage(QPoint(kButtonCellWidth * cell, 0), img, QRect(0, 0, size.cx, size.cy));
}

} // namespace

const QImage& ButtonImageStrip()
{
    ButtonStrip& strip = SharedButtonStrip();
    for (int cell = 0; cell < kButtonStripCells; ++cell)
        DrawStripCell(strip, cell);
    return strip.image;
}

const QImage& ButtonImageStripWithCell(int cell)
{
    ButtonStrip& strip = SharedButtonStrip();
    DrawStripCell(strip, cell);
    return strip.image;
}

CSize ButtonRowSize(int row)
{
    return row >= 0 && row < kButtonStripRows ? StripRowSize(SharedButtonStrip(), row) : CSize();
}
