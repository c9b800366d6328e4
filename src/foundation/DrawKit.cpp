#include "foundation/DrawKit.h"

#include "platform/Profile.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

QFont g_fontLabel;
QFont g_fontLink;
QFont g_fontLabelBold;
QFont g_fontList;
QFont g_fontListBold;
QFont g_fontLarge;
QFont g_fontTiny;
QFont g_fontPopupText;
QFont g_fontDigits16;
QFont g_fontDigits13;
QFont g_fontDigits19;
QFont g_fontDigits27;
QFont g_fontDigits27Narrow;
QFont g_fontDigits11;
QFont g_fontDigits11Wide;
QFont g_fontDigits9;
QFont g_fontRaised;
QFont g_fontRaisedBold;

QBrush g_brushPanel;
QBrush g_brushSideBar;
QBrush g_brushStrip;
QBrush g_brushWarning;

bool g_bKitInitialised = false;
CLabelMetrics g_labelMetrics;

QImage g_bmpSideBar;
CSize g_sizeSideBar;
QImage g_bmpButtonStrip;
CSize g_buttonRowSize[kButtonStripRows];

namespace {

QString MapFace(const QString& face)
{
    if (face.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (face.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    return face;
}

const QFont& LabelFontFor(bool bold) { return bold ? g_fontLabelBold : g_fontLabel; }

} // namespace

QFont MakeKitFont(const QString& face, int height, int weight, int averageWidth, bool underline)
{
    QFont f(MapFace(face));
    f.setPixelSize(std::max(1, height));
    f.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    f.setUnderline(underline);
    f.setKerning(false);
    if (averageWidth > 0) {
        const int natural = QFontMetrics(f).averageCharWidth();
        if (natural > 0 && natural != averageWidth)
            f.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * averageWidth / natural)), 1, 4000));
    }
    return f;
}

void InitGlobalFontsAndBrushes()
{
    SelectColourModeFromProfile();

    g_brushPanel = QBrush(KitQColor(35));
    g_brushSideBar = QBrush(KitQColor(56));
    g_brushStrip = QBrush(KitQColor(57));
    g_brushWarning = QBrush(KitQColor(42));

    const QString arial = QStringLiteral("Arial");
    const QString courier = QStringLiteral("Courier New");
    g_fontLabel = MakeKitFont(arial, 13, 400);
    g_fontLink = MakeKitFont(arial, 13, 400, 0, true);
    g_fontLabelBold = MakeKitFont(arial, 13, 700);
    g_fontList = MakeKitFont(arial, 11, 400);
    g_fontListBold = MakeKitFont(arial, 11, 700);
    g_fontLarge = MakeKitFont(arial, 23, 400);
    g_fontTiny = MakeKitFont(arial, 9, 400);
    g_fontPopupText = MakeKitFont(courier, 11, 400);
    g_fontDigits16 = MakeKitFont(courier, 16, 700, 9);
    g_fontDigits13 = MakeKitFont(courier, 13, 700, 9);
    g_fontDigits19 = MakeKitFont(courier, 19, 700, 12);
    g_fontDigits27 = MakeKitFont(courier, 27, 700, 15);
    g_fontDigits27Narrow = MakeKitFont(courier, 27, 700, 14);
    g_fontDigits11 = MakeKitFont(courier, 11, 400, 6);
    g_fontDigits11Wide = MakeKitFont(courier, 11, 400, 7);
    g_fontDigits9 = MakeKitFont(courier, 9, 400, 5);
    g_labelMetrics.labelFont = g_fontLabel;

    g_bKitInitialised = true;
    LoadSideBarBackground();
    BuildButtonImageStrip();
}

void InitFontMetrics()
{
    QFont raised = g_labelMetrics.labelFont;
    if (raised.pixelSize() <= 0)
        raised = MakeKitFont(QStringLiteral("Arial"), 13, 400);
    raised.setPixelSize(raised.pixelSize() * 2 / 3);
    g_fontRaised = raised;
    g_fontRaisedBold = raised;
    g_fontRaisedBold.setWeight(QFont::Bold);

    const QFontMetrics label(g_fontLabel);
    const int cxX = label.horizontalAdvance(QLatin1Char('X'));
    const int cyX = label.height();
    g_labelMetrics.lowerOffset = cyX - 7;
    g_labelMetrics.raiseOffset = -1;
    const int cx2 = QFontMetrics(g_fontRaised).horizontalAdvance(QLatin1Char('2'));
    g_labelMetrics.centringCorrection = cx2 - cxX + 1;
    g_labelMetrics.initialised = 1;
}

void LoadSideBarBackground()
{
    g_bmpSideBar = LoadKitImage(506);
    g_sizeSideBar = g_bmpSideBar.isNull() ? CSize() : CSize(g_bmpSideBar.width(), g_bmpSideBar.height());
}

int ButtonStripCell(int row, int state)
{
    if (row < 0 || row >= kButtonStripRows)
        return -1;
    if (row >= 18)
        return row + 54;
    return 4 * row + std::clamp(state, 1, 4) - 1;
}

// ---- marked text ----------------------------------------------------------

std::vector<CMarkedPiece> ParseMarkedText(const QString& text)
{
    std::vector<CMarkedPiece> pieces;
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((c == QLatin1Char('^') || c == QLatin1Char('_'))) {
            if (!plain.isEmpty())
                pieces.push_back({CMarkedPiece::Plain, plain});
            plain.clear();
            if (i + 1 < text.size()) {
                pieces.push_back({c == QLatin1Char('^') ? CMarkedPiece::Raised : CMarkedPiece::Lowered,
                                  QString(text.at(i + 1))});
                ++i;
            }
            continue;
        }
        plain += c;
    }
    if (!plain.isEmpty())
        pieces.push_back({CMarkedPiece::Plain, plain});
    return pieces;
}

QString StripMarkers(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c != QLatin1Char('^') && c != QLatin1Char('_'))
            out += c;
    return out;
}

namespace {

// Draws one plain segment at (x, y) and returns its advance.
int DrawSegment(QPainter& dc, const QString& seg, int width, int right, int x, int y)
{
    if (seg.isEmpty())
        return 0;
    const QFontMetrics fm(dc.font());
    if (width == -1) {
        dc.drawText(x, y + fm.ascent(), seg);
    } else {
        const int room = right - x;
        if (room > 0) {
            const QString shown = fm.elidedText(seg, Qt::ElideRight, room);
            dc.drawText(QRect(x, y, room, 30), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
        }
    }
    return fm.horizontalAdvance(seg);
}

} // namespace

int DrawMarkedText(QPainter& dc, int width, const QString& text, bool bold, int x, int y)
{
    const QFont previous = dc.font();
    const QFont& labelFont = LabelFontFor(bold);
    dc.setFont(labelFont);
    dc.setBackgroundMode(Qt::TransparentMode);
    const int right = x + width;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype marker = pos;
        while (marker < n && text.at(marker) != QLatin1Char('^') && text.at(marker) != QLatin1Char('_'))
            ++marker;
        if (marker >= n) {
            x += DrawSegment(dc, text.mid(pos), width, right, x, y);
            break;
        }
        x += DrawSegment(dc, text.mid(pos, marker - pos), width, right, x, y);
        if (marker + 1 >= n)
            break; // a marker at the very end affects nothing
        const QString ch(text.at(marker + 1));
        const int offset = text.at(marker) == QLatin1Char('^') ? g_labelMetrics.raiseOffset : g_labelMetrics.lowerOffset;
        const QFont& small = bold ? g_fontRaisedBold : g_fontRaised;
        dc.setFont(small);
        const QFontMetrics fm(small);
        dc.drawText(x + 1, y + offset + fm.ascent(), ch);
        x += fm.horizontalAdvance(ch) + 2;
        dc.setFont(labelFont);
        pos = marker + 2;
        if (width != -1 && x > right)
            break;
    }
    dc.setFont(previous);
    return x;
}

void DrawMarkedLabelCentered(QPainter& dc, const QString& text, int left, int top, int right, int bottom)
{
    const QFontMetrics fm(g_fontLabel);
    const QString plain = StripMarkers(text);
    const int cx = fm.horizontalAdvance(plain);
    const int cy = fm.height();
    const int y = top + (bottom - top - cy) / 2;
    const int x = std::max(left, left + ((right - left) - (cx + g_labelMetrics.centringCorrection)) / 2);
    DrawMarkedText(dc, right - left, text, false, x, y);
}

// ---- label placement ------------------------------------------------------

namespace {

int Gap(int gap, int fallback) { return gap == -1 ? fallback : gap; }

CRect ControlRect(const QWidget* control) { return control ? CRect(control->geometry()) : CRect(); }

CSize TextSize(const QPainter& dc, const QString& text)
{
    const QFontMetrics fm(dc.font());
    return {fm.horizontalAdvance(text), fm.height()};
}

} // namespace

CRect LabelRectLeftOf(const CRect& control, CSize text, int gap)
{
    const int g = Gap(gap, kLabelGap);
    return {control.left - g - text.cx, control.top, control.left - g, control.bottom};
}

CRect LabelRectRightOf(const CRect& control, CSize text, int gap)
{
    const int g = Gap(gap, kLabelGap);
    return {control.right + g, control.top, control.right + g + text.cx, control.bottom};
}

CRect LabelRectBelow(const CRect& control, int gap)
{
    const int g = Gap(gap, kLabelGapBelow);
    return {control.left, control.bottom + g, control.right, control.bottom + g + control.Height()};
}

CRect LabelRectBetween(const CRect& first, const CRect& second)
{
    return {first.right, std::min(first.top, second.top) - 1, second.left, std::max(first.bottom, second.bottom)};
}

void DrawLabelLeftOf(QPainter& dc, const QWidget* control, const QString& text, int gap)
{
    const CRect r = LabelRectLeftOf(ControlRect(control), TextSize(dc, text), gap);
    dc.drawText(r.ToQRect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void DrawLabelRightOf(QPainter& dc, const QWidget* control, const QString& text, bool bold, int gap, bool marked)
{
    const CRect c = ControlRect(control);
    const CRect r = LabelRectRightOf(c, TextSize(dc, text), gap);
    if (marked)
        DrawMarkedText(dc, -1, text, bold, r.left, c.top + 1);
    else
        dc.drawText(r.ToQRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void DrawLabelBelow(QPainter& dc, const QWidget* control, const QString& text, int gap)
{
    const CRect r = LabelRectBelow(ControlRect(control), gap);
    dc.drawText(r.ToQRect(), Qt::AlignHCenter | Qt::AlignTop, text);
}

void DrawLabelBetween(QPainter& dc, const QWidget* first, const QWidget* second, const QString& text)
{
    const CRect r = LabelRectBetween(ControlRect(first), ControlRect(second));
    dc.drawText(r.ToQRect(), Qt::AlignCenter | Qt::TextSingleLine, text);
}

CRect EditTextRect(CSize windowSize, bool hasBorder, int margin)
{
    CRect r(0, 0, windowSize.cx, windowSize.cy);
    if (!hasBorder)
        r.DeflateRect(1, 1);
    const int m = margin == -1 ? 5 : margin;
    r.left += m;
    r.right -= m;
    r.top += 2;
    r.right -= 2;
    return r;
}

// ---- skins and shades -----------------------------------------------------

QImage ComposeSkin(const QImage& baseSource, const QImage& overlaySource, COLORREF tint, CSize target, bool darken)
{
    const int w = std::max(0, target.cx);
    const int h = std::max(0, target.cy);
    QImage out(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    out.fill(Qt::black);
    if (w == 0 || h == 0)
        return out;
    // Work on private copies: the sources may be shared, cached images.
    QImage base = baseSource.convertToFormat(QImage::Format_RGB32);
    const QImage overlay = overlaySource.convertToFormat(QImage::Format_ARGB32);
    const int bw = base.width();
    const int bh = base.height();
    if (!base.isNull()) {
        if (darken) {
            const int cols = std::min(w, bw);
            for (int y = 0; y < bh; ++y) {
                auto* line = reinterpret_cast<QRgb*>(base.scanLine(y));
                for (int x = bw - cols; x < bw; ++x) {
                    const QRgb p = line[x];
                    line[x] = qRgb(qRed(p) / 4, qGreen(p) / 4, qBlue(p) / 4);
                }
            }
        }
        if (!overlay.isNull()) {
            const int ow = overlay.width();
            const int oh = overlay.height();
            const int e = std::max(0, bw - ow);
            const int d = std::max(0, h - oh);
            const int tr = GetRValue(tint), tg = GetGValue(tint), tb = GetBValue(tint);
            const int rows = std::min(h, oh);
            for (int r = 0; r < rows; ++r) {
                const int by = d + r;
                if (by < 0 || by >= bh)
                    continue;
                const auto* src = reinterpret_cast<const QRgb*>(overlay.constScanLine(r));
                auto* dst = reinterpret_cast<QRgb*>(base.scanLine(by));
                for (int ox = 0; ox < ow; ++ox) {
                    const int bx = e + ox;
                    if (bx >= bw)
                        break;
                    const QRgb o = src[ox];
                    const int a = qAlpha(o);
                    const QRgb old = dst[bx];
                    dst[bx] = qRgb(BlendChannel(TintChannel(qRed(o), tr), qRed(old), a),
                                   BlendChannel(TintChannel(qGreen(o), tg), qGreen(old), a),
                                   BlendChannel(TintChannel(qBlue(o), tb), qBlue(old), a));
                }
            }
        }
        // The right-most w columns of the top h rows; what lies outside the
        // base image stays black.
        const int sx = bw - w;
        for (int y = 0; y < h && y < bh; ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(base.constScanLine(y));
            auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = std::max(0, -sx); x < w; ++x)
                dst[x] = src[sx + x];
        }
    }
    QPainter p(&out);
    p.setPen(Qt::black);
    p.drawRect(0, 0, w - 1, h - 1);
    return out;
}

void DrawSkinBackground(QPainter& dc, const QImage& base, const QImage& overlay, COLORREF tint, CSize target,
                        bool darken)
{
    dc.drawImage(0, 0, ComposeSkin(base, overlay, tint, target, darken));
}

void DrawShade(QPainter& dc, int alpha, int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    dc.save();
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc.fillRect(QRect(left, top, right - left, bottom - top), QColor(0, 0, 0, std::clamp(alpha, 0, 255)));
    dc.restore();
}
