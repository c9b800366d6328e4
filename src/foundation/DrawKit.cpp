/*
 * Builds the process-wide fonts, brushes and label metrics once at start-up and draws with them.
 * InitGlobalFontsAndBrushes chooses the colour table first, then makes the brushes from table
 * indices and the fonts from kKitFonts, and keeps the label font's description; InitFontMetrics
 * then derives the raised fonts and offsets from that description, and the centring correction is
 * measured only when a label is first centred. Marked text switches between the label font and a
 * raised font at each marker. Label placement turns a child control's geometry into a rectangle,
 * and skins are composed from two images and cached by the images' cache keys.
 */
#include "foundation/DrawKit.h"
#include "foundation/RecentImages.h"

#include "platform/base/Profile.h"
#include "platform/drawing/FontSubstitute.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

// Empty until InitGlobalFontsAndBrushes (or InitFontMetrics, for the two raised fonts) creates
// them; each creation first deletes the old object, so a repeated call replaces the font.
CFont g_fontLabel;
CFont g_fontLink;
CFont g_fontLabelBold;
CFont g_fontList;
CFont g_fontListBold;
CFont g_fontLarge;
CFont g_fontTiny;
CFont g_fontPopupText;
CFont g_fontDigits16;
CFont g_fontDigits13;
CFont g_fontDigits19;
CFont g_fontDigits27;
CFont g_fontDigits27Narrow;
CFont g_fontDigits11;
CFont g_fontDigits11Wide;
CFont g_fontDigits9;
CFont g_fontRaised;
CFont g_fontRaisedBold;

// Filled by MakeBrush from the active colour table, so they follow whichever mode was selected
// when they were made.
CBrush g_brushPanel;
CBrush g_brushSideBar;
CBrush g_brushStrip;
CBrush g_brushWarning;

// Set before LoadSideBarBackground runs, so it is already true while the side-bar image loads.
bool g_bKitInitialised = false;
CLabelMetrics g_labelMetrics;
namespace {
// Whether g_labelMetrics.centringCorrection was measured since the raised
// fonts were last made.
bool g_centringMeasured = false;
} // namespace

// Stays a null image with an empty size when LoadKitImage knows no picture 506.
QImage g_bmpSideBar;
CSize g_sizeSideBar;

namespace {

// The height is negated, so -13 is stored for 13; other code relies on that sign (see
// InitFontMetrics).
LOGFONT KitLogFont(const QString& face, int height, int weight, int averageWidth, bool underline)
{
    LOGFONT lf;
    lf.lfHeight = -height; // a character height, not a cell height
    lf.lfWidth = averageWidth;
    lf.lfWeight = weight;
    lf.lfUnderline = underline ? 1 : 0;
    lf.lfFaceName = face;
    return lf;
}

// The kit's fonts, as InitGlobalFontsAndBrushes makes them.
struct KitFontSpec {
    CFont* font;
    const char* face;
    int height;
    int weight;
    int averageWidth;
    bool underline;
};
// Order matters: kLabelFont is element 0, and SubstituteKitFacesAhead appends the entries in this
// order after its four leading faces. A new entry here is both created at start-up and substituted
// ahead.
const KitFontSpec kKitFonts[] = {
    {&g_fontLabel, "Arial", 13, 400, 0, false},
    {&g_fontLink, "Arial", 13, 400, 0, true},
    {&g_fontLabelBold, "Arial", 13, 700, 0, false},
    {&g_fontList, "Arial", 11, 400, 0, false},
    {&g_fontListBold, "Arial", 11, 700, 0, false},
    {&g_fontLarge, "Arial", 23, 400, 0, false},
    {&g_fontTiny, "Arial", 9, 400, 0, false},
    {&g_fontPopupText, "Courier New", 11, 400, 0, false},
    {&g_fontDigits16, "Courier New", 16, 700, 9, false},
    {&g_fontDigits13, "Courier New", 13, 700, 9, false},
    {&g_fontDigits19, "Courier New", 19, 700, 12, false},
    {&g_fontDigits27, "Courier New", 27, 700, 15, false},
    {&g_fontDigits27Narrow, "Courier New", 27, 700, 14, false},
    {&g_fontDigits11, "Courier New", 11, 400, 6, false},
    {&g_fontDigits11Wide, "Courier New", 11, 400, 7, false},
    {&g_fontDigits9, "Courier New", 9, 400, 5, false},
};
// The label font is the first of them; the raised fonts are two thirds of
// its height, truncated toward zero (13 gives 8).
const KitFontSpec& kLabelFont = kKitFonts[0];
int RaisedHeight(int height) { return height * 2 / 3; }
LOGFONT LabelLogFont()
{
    return KitLogFont(QLatin1String(kLabelFont.face), kLabelFont.height, kLabelFont.weight, 0, false);
}

// References the globals' fonts, which only describe real fonts once InitGlobalFontsAndBrushes has
// run.
const QFont& LabelFontFor(bool bold) { return bold ? g_fontLabelBold.GetQFont() : g_fontLabel.GetQFont(); }

// The index is a colour-table index; KitColour gives black for one outside the table.
void MakeBrush(CBrush& brush, int index)
{
    brush.DeleteObject();
    brush.CreateSolidBrush(KitColour(index));
}

} // namespace

void MakeKitFont(CFont& font, const QString& face, int height, int weight, int averageWidth, bool underline)
{
    const LOGFONT lf = KitLogFont(face, height, weight, averageWidth, underline);
    font.DeleteObject();
    font.CreateFontIndirect(&lf);
}

QFont KitQFont(const QString& face, int height, int weight, int averageWidth, bool underline)
{
    return CFont::MakeQFont(KitLogFont(face, height, weight, averageWidth, underline));
}

// The colour mode must be chosen before MakeBrush reads KitColour, or the brushes would come from
// the standard table regardless of the profile. The context argument is not used.
void InitGlobalFontsAndBrushes(CDC*)
{
    SelectColourModeFromProfile();

    MakeBrush(g_brushPanel, 35);
    MakeBrush(g_brushSideBar, 56);
    MakeBrush(g_brushStrip, 57);
    MakeBrush(g_brushWarning, 42);

    for (const KitFontSpec& spec : kKitFonts)
        MakeKitFont(*spec.font, QLatin1String(spec.face), spec.height, spec.weight, spec.averageWidth, spec.underline);
    // InitFontMetrics derives the raised fonts from this description, so it must be stored before
    // that call.
    g_labelMetrics.labelFont = LabelLogFont();

    g_bKitInitialised = true;
    LoadSideBarBackground();
}

// The faces go through CFont::MapFaceName so they match the names opening a font later uses. The
// result is whatever count SubstituteFacesAhead reports.
int SubstituteKitFacesAhead()
{
    // In the order a start first draws with them: the label font (measured as
    // the main window is made), the interface font, the raised ones, then the
    // rest. A width or an underline opens the same face at the same size.
    const QString label = CFont::MapFaceName(QLatin1String(kLabelFont.face));
    const QFont interfaceFont = CFont::InterfaceFont();
    const int raised = RaisedHeight(kLabelFont.height);
    std::vector<FaceAhead> faces{{label, kLabelFont.weight, false, kLabelFont.height},
                                 {interfaceFont.family(), 400, false, interfaceFont.pixelSize()},
                                 {label, kLabelFont.weight, false, raised},
                                 {label, 700, false, raised}};
    for (const KitFontSpec& spec : kKitFonts)
        faces.push_back({CFont::MapFaceName(QLatin1String(spec.face)), spec.weight, false, spec.height});
    return SubstituteFacesAhead(faces);
}

void InitFontMetrics(CDC*)
{
    // A zero height means no description was stored yet, so the table's label entry is rebuilt.
    // Because the stored height is negative, RaisedHeight(-13) gives -26 / 3 = -8, still a
    // character height of 8.
    LOGFONT raised = g_labelMetrics.labelFont;
    if (raised.lfHeight == 0)
        raised = LabelLogFont();
    raised.lfHeight = RaisedHeight(raised.lfHeight);
    g_fontRaised.DeleteObject();
    g_fontRaised.CreateFontIndirect(&raised);
    // The bold raised font shares every other field, height included, with the plain one.
    raised.lfWeight = 700;
    g_fontRaisedBold.DeleteObject();
    g_fontRaisedBold.CreateFontIndirect(&raised);

    const QFontMetrics label(g_fontLabel.GetQFont());
    const int cyX = label.height();
    // A lowered character's top sits the label line height minus 7 below the text top: for a line
    // height of 15, 8 pixels down.
    g_labelMetrics.lowerOffset = cyX - 7;
    g_labelMetrics.raiseOffset = -1;
    // Measured when a label is first centred: measuring loads the raised
    // font, which a start with no window on its sheet does not draw.
    g_centringMeasured = false;
    g_labelMetrics.initialised = 1;
}

namespace {
// Needs g_fontRaised from InitFontMetrics, which resets the flag so this is measured again after
// the raised fonts are remade. The correction is the raised '2' advance minus the label 'X'
// advance plus 1: with 5 and 9 it is -3.
int CentringCorrection()
{
    if (!g_centringMeasured) {
        const int cxX = QFontMetrics(g_fontLabel.GetQFont()).horizontalAdvance(QLatin1Char('X'));
        const int cx2 = QFontMetrics(g_fontRaised.GetQFont()).horizontalAdvance(QLatin1Char('2'));
        g_labelMetrics.centringCorrection = cx2 - cxX + 1;
        g_centringMeasured = true;
    }
    return g_labelMetrics.centringCorrection;
}
} // namespace

void LoadSideBarBackground(CDC*)
{
    g_bmpSideBar = LoadKitImage(506);
    g_sizeSideBar = g_bmpSideBar.isNull() ? CSize() : CSize(g_bmpSideBar.width(), g_bmpSideBar.height());
}

// Row 2 in state 3 gives 4 * 2 + 3 - 1 = 10; row 20 gives 72 + 2 = 74 whatever the state; row 22
// gives 76, the last of the 77 cells. A state outside 1..4 is clamped, so 0 acts as normal.
int ButtonStripCell(int row, int state)
{
    if (row < 0 || row >= kButtonStripRows)
        return -1;
    if (row >= kButtonStripStateRows)
        return 4 * kButtonStripStateRows + row - kButtonStripStateRows;
    return 4 * row + std::clamp(state, 1, 4) - 1;
}

// ---- marked text ----------------------------------------------------------

QString StripMarkers(const QString& text)
{
    // Every '^' and '_' is dropped, wherever it stands.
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
    // With no limit the text top is y, so the baseline is placed at y + ascent.
    if (width == -1) {
        dc.drawText(x, y + fm.ascent(), seg);
    } else {
        // Once x reaches the limit, room is not positive and the segment draws nothing, but its
        // advance is still returned.
        const int room = right - x;
        if (room > 0) {
            const QString shown = fm.elidedText(seg, Qt::ElideRight, room);
            dc.drawText(QRect(x, y, room, 30), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
        }
    }
    // The full, unelided advance, so a cut segment can carry x past the right limit and end the
    // caller's loop.
    return fm.horizontalAdvance(seg);
}

} // namespace

int DrawMarkedText(QPainter& dc, int width, const QString& text, bool bold, int x, int y)
{
    // The caller's font is restored at the end, whatever was switched in between.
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
        // Nothing follows the marker, so there is no character to raise or lower.
        if (marker + 1 >= n)
            break; // a marker at the very end affects nothing
        // Only the single character after the marker changes size; pos then skips both it and the
        // marker.
        const QString ch(text.at(marker + 1));
        const int offset =
            text.at(marker) == QLatin1Char('^') ? g_labelMetrics.raiseOffset : g_labelMetrics.lowerOffset;
        const QFont& small = bold ? g_fontRaisedBold.GetQFont() : g_fontRaised.GetQFont();
        dc.setFont(small);
        const QFontMetrics fm(small);
        // One pixel of space before the small character and one after, hence the advance plus 2.
        dc.drawText(x + 1, y + offset + fm.ascent(), ch);
        x += fm.horizontalAdvance(ch) + 2;
        dc.setFont(labelFont);
        pos = marker + 2;
        // The limit is checked only after a small character; plain segments past it draw nothing
        // because their room is not positive.
        if (width != -1 && x > right)
            break;
    }
    dc.setFont(previous);
    return x;
}

// The vertical position centres one label line. The width is that of the text with its markers
// removed, measured in the label font and adjusted by CentringCorrection. For a 0..100 rectangle,
// a width of 60 and a correction of -3, x = (100 - 57) / 2 = 21. The max keeps a wide label from
// starting left of the rectangle.
void DrawMarkedLabelCentered(QPainter& dc, const QString& text, int left, int top, int right, int bottom, bool bold)
{
    const QFontMetrics fm(LabelFontFor(bold));
    const QString plain = StripMarkers(text);
    const int cx = fm.horizontalAdvance(plain);
    const int cy = fm.height();
    const int y = top + (bottom - top - cy) / 2;
    const int x = std::max(left, left + ((right - left) - (cx + CentringCorrection())) / 2);
    DrawMarkedText(dc, right - left, text, bold, x, y);
}

// ---- label placement ------------------------------------------------------

namespace {

int Gap(int gap, int fallback) { return gap == -1 ? fallback : gap; }

// A null control gives an empty rectangle rather than failing.
CRect ControlRect(const QWidget* control) { return control ? CRect(control->geometry()) : CRect(); }

// Measured in the painter's current font, the same font the label is then drawn in.
CSize TextSize(const QPainter& dc, const QString& text)
{
    const QFontMetrics fm(dc.font());
    return {fm.horizontalAdvance(text), fm.height()};
}

} // namespace

// For a control whose left edge is 100, a 40-pixel text and the default gap of 5, the label spans
// 55..95.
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
    // The label is as tall as the control and as wide.
    return {control.left, control.bottom + g, control.right, control.bottom + g + control.Height()};
}

CRect LabelRectBetween(const CRect& first, const CRect& second)
{
    // Spans the space from the first control's right edge to the second's left, from one pixel
    // above the higher top to the lower bottom.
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
    // Marked text is not centred vertically: it starts one pixel below the control's top and has
    // no right limit.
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

// For 100 x 20 with no border and margin -1: deflating gives 1,1..99,19, and the margin and edge
// moves give left 6, top 3, right 92, bottom 19.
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
    // Negative sizes count as zero. The picture is at least one pixel each way, so a zero width
    // returns a black 1 x h image.
    const int w = std::max(0, target.cx);
    const int h = std::max(0, target.cy);
    QImage out(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    out.fill(Qt::black);
    if (w == 0 || h == 0)
        return out;
    // The sources are read only (they may be shared, cached images): the
    // skin is the right-most w columns of the base's top h rows, composed
    // straight into the picture; what lies outside the base stays black.
    const QImage base = baseSource.convertToFormat(QImage::Format_RGB32);
    const QImage overlay = overlaySource.convertToFormat(QImage::Format_ARGB32);
    const int bw = base.width();
    const int bh = base.height();
    if (!base.isNull()) {
        // sx is the base column that lands in output column 0. A base 80 wide for a 100-wide skin
        // gives sx -20 and firstX 20, so columns 0..19 stay black.
        const int sx = bw - w;
        const int firstX = std::max(0, -sx);
        for (int y = 0; y < h && y < bh; ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(base.constScanLine(y));
            auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = firstX; x < w; ++x) {
                const QRgb p = src[sx + x];
                dst[x] = darken ? qRgb(qRed(p) / 4, qGreen(p) / 4, qBlue(p) / 4) : p;
            }
        }
        if (!overlay.isNull()) {
            // The overlay's right edge on the base's, its bottom on the skin's.
            const int ow = overlay.width();
            const int oh = overlay.height();
            // e puts the overlay's right edge on the base's right edge, and d puts its bottom on
            // the skin's: a 120-high skin and a 30-high overlay give d = 90.
            const int e = std::max(0, bw - ow);
            const int d = std::max(0, h - oh);
            const int tr = GetRValue(tint), tg = GetGValue(tint), tb = GetBValue(tint);
            const int rows = std::min(h, oh);
            for (int r = 0; r < rows; ++r) {
                const int by = d + r;
                if (by < 0 || by >= bh)
                    continue;
                const auto* src = reinterpret_cast<const QRgb*>(overlay.constScanLine(r));
                auto* dst = reinterpret_cast<QRgb*>(out.scanLine(by));
                // Starting here keeps the output column bx - sx at or after firstX; stopping at bw
                // keeps it below w.
                for (int ox = std::max(0, sx + firstX - e); ox < ow; ++ox) {
                    const int bx = e + ox;
                    if (bx >= bw)
                        break;
                    const QRgb o = src[ox];
                    const int a = qAlpha(o);
                    const QRgb old = dst[bx - sx];
                    // Each channel is tinted, then blended by the overlay's alpha over the
                    // possibly darkened base. With o 64 and t 200 the tint gives 100; with o 192
                    // it gives 200 + 64 * 55 / 127 = 227.
                    dst[bx - sx] = qRgb(BlendChannel(TintChannel(qRed(o), tr), qRed(old), a),
                                        BlendChannel(TintChannel(qGreen(o), tg), qGreen(old), a),
                                        BlendChannel(TintChannel(qBlue(o), tb), qBlue(old), a));
                }
            }
        }
    }
    // The frame is drawn last, over the outermost pixels of the composed picture.
    QPainter p(&out);
    p.setPen(Qt::black);
    p.drawRect(0, 0, w - 1, h - 1);
    return out;
}

namespace {

// The skins composed last, most recent at the back. A window's skin depends
// only on its sources, tint, size and darkening, and a sheet repaints the same
// few over and over (a window made current and back, every window of a sheet
// laid out again).
class ComposedSkins {
public:
    QImage Get(const QImage& base, const QImage& overlay, COLORREF tint, CSize target, bool darken)
    {
        // QImage cache keys match for shared copies of one image and change when an image is
        // modified, so repeated draws from the kit's shared pictures hit the same entry.
        const Key key{base.cacheKey(), overlay.cacheKey(), tint, target.cx, target.cy, darken};
        return m_skins.Get(key, [&] { return ComposeSkin(base, overlay, tint, target, darken); });
    }

private:
    struct Key {
        qint64 base;
        qint64 overlay;
        COLORREF tint;
        int width;
        int height;
        bool darken;
        bool operator==(const Key&) const = default;
    };
    CRecentImages<Key, 16> m_skins;
};

} // namespace

void DrawSkinBackground(QPainter& dc, const QImage& base, const QImage& overlay, COLORREF tint, CSize target,
                        bool darken)
{
    // One cache for every caller, created on first use.
    static ComposedSkins skins;
    dc.drawImage(0, 0, skins.Get(base, overlay, tint, target, darken));
}

void DrawSkinBackground(QPainter& dc, const QWidget* window, bool windowIsCurrent, int baseBitmapId,
                        int overlayBitmapId, COLORREF tint, bool useGivenSize, int cx, int cy, bool noDarken)
{
    CSize target(cx, cy);
    if (!useGivenSize)
        target = window ? CSize(window->width(), window->height()) : CSize();
    // A null window is always darkened unless noDarken is set.
    const bool darken = !noDarken && (!window || !windowIsCurrent);
    // The sources are the kit's shared images; the composition works on copies.
    DrawSkinBackground(dc, LoadKitImage(baseBitmapId), LoadKitImage(overlayBitmapId), tint, target, darken);
}

void DrawShade(QPainter& dc, int alpha, int left, int top, int right, int bottom)
{
    // An empty or inverted rectangle draws nothing. The alpha is clamped to 0..255, and
    // save/restore returns the caller's composition mode.
    if (right <= left || bottom <= top)
        return;
    dc.save();
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc.fillRect(QRect(left, top, right - left, bottom - top), QColor(0, 0, 0, std::clamp(alpha, 0, 255)));
    dc.restore();
}
