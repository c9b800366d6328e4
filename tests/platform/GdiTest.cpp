// Device contexts: rendered into memory bitmaps and checked pixel by pixel.
#include "platform/base/KnownFolders.h"
#include "platform/drawing/FontStretchMemo.h"
#include "platform/drawing/Gdi.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Readable rectangles in failure messages.
void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

// A memory context over a white bitmap.
struct Canvas {
    CDC dc;
    CBitmap bmp;
    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255))
    {
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(bmp.CreateCompatibleBitmap(&dc, w, h));
        EXPECT_NE(dc.SelectObject(&bmp), nullptr);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    COLORREF At(int x, int y) const { return FromQColor(bmp.GetImage().pixelColor(x, y)); }
    // Bounding box of the pixels that are not `background`.
    CRect Ink(COLORREF background = RGB(255, 255, 255)) const
    {
        const QImage& img = bmp.GetImage();
        CRect box(img.width(), img.height(), 0, 0);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (FromQColor(img.pixelColor(x, y)) != background) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box.IsRectEmpty() ? CRect() : box;
    }
    int Count(COLORREF color) const
    {
        int n = 0;
        const QImage& img = bmp.GetImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += FromQColor(img.pixelColor(x, y)) == color;
        return n;
    }
};

CFont* Arial13()
{
    static CFont font;
    if (!font.IsCreated())
        font.CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    return &font;
}

constexpr COLORREF kRed = RGB(255, 0, 0);

// Draws text with the text and background colours equal and an opaque
// background, so the painted area is exactly the text cells.
CRect DrawCells(Canvas& c, const QString& text, CRect rect, unsigned flags)
{
    c.dc.SelectObject(Arial13());
    c.dc.SetBkMode(OPAQUE);
    c.dc.SetBkColor(kRed);
    c.dc.SetTextColor(kRed);
    c.dc.DrawText(text, &rect, flags);
    return c.Ink();
}

}  // namespace

TEST(Gdi, ColoursKeepTheirChannelOrder)
{
    Canvas c(4, 4);
    c.dc.FillSolidRect(CRect(0, 0, 2, 2), RGB(10, 20, 30));
    const QRgb raw = reinterpret_cast<const QRgb*>(c.bmp.GetImage().constScanLine(0))[0];
    EXPECT_EQ(qRed(raw), 10);
    EXPECT_EQ(qGreen(raw), 20);
    EXPECT_EQ(qBlue(raw), 30);
    EXPECT_EQ(c.dc.GetPixel(1, 1), RGB(10, 20, 30));
    EXPECT_EQ(c.dc.GetPixel(2, 2), RGB(255, 255, 255));
    EXPECT_EQ(c.dc.GetPixel(4, 0), CLR_INVALID);
    // The fill leaves the background colour set, as callers of the original expect.
    EXPECT_EQ(c.dc.GetBkColor(), RGB(10, 20, 30));
    c.dc.SetPixel(3, 3, RGB(1, 2, 3));
    EXPECT_EQ(c.At(3, 3), RGB(1, 2, 3));
}

TEST(Gdi, PolygonsAndDiagonalsCoverTheirPixels)
{
    {   // A filled triangle with its outline: row k runs from k to 10 - k.
        Canvas c(12, 8);
        CBrush black(RGB(0, 0, 0));
        c.dc.SelectObject(&black);
        const CPoint pts[3] = {{0, 0}, {10, 0}, {5, 5}};
        ASSERT_TRUE(c.dc.Polygon(pts, 3));
        EXPECT_EQ(c.Ink(), CRect(0, 0, 11, 6));
        for (int k = 0; k <= 5; ++k) {
            int run = 0;
            for (int x = 0; x < 12; ++x)
                run += c.At(x, k) == 0;
            EXPECT_EQ(run, 11 - 2 * k) << "row " << k;
            EXPECT_EQ(c.At(k, k), RGB(0, 0, 0));
        }
    }
}

TEST(Gdi, TextIsDrawnInTheTextColourInsideItsCell)
{
    Canvas c(60, 30);
    c.dc.SelectObject(Arial13());
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.SetTextColor(kRed);
    c.dc.TextOut(5, 4, "HH");
    const QFontMetrics fm(Arial13()->GetQFont());
    const CRect ink = c.Ink();
    EXPECT_GT(c.Count(kRed), 10);   // solid stems
    EXPECT_GE(ink.left, 5);
    EXPECT_GE(ink.top, 4);
    EXPECT_LE(ink.right, 5 + fm.horizontalAdvance("HH"));
    EXPECT_LE(ink.bottom, 4 + fm.ascent());

    // Alignment to a reference point, and the current position.
    struct Case {
        unsigned align;
        CRect cell;
    } cases[] = {
        {TA_LEFT | TA_TOP, CRect(30, 30, 30 + fm.horizontalAdvance("Ab"), 30 + fm.height())},
        {TA_RIGHT | TA_TOP, CRect(30 - fm.horizontalAdvance("Ab"), 30, 30, 30 + fm.height())},
        {TA_RIGHT | TA_BASELINE, CRect(30 - fm.horizontalAdvance("Ab"), 30 - fm.ascent(), 30, 30 + fm.descent())},
        {TA_LEFT | TA_BOTTOM, CRect(30, 30 - fm.height(), 30 + fm.horizontalAdvance("Ab"), 30)},
    };
    for (const Case& k : cases) {
        Canvas d(80, 60);
        d.dc.SelectObject(Arial13());
        d.dc.SetBkColor(kRed);
        d.dc.SetTextColor(kRed);
        d.dc.SetTextAlign(k.align);
        d.dc.TextOut(30, 30, "Ab");
        EXPECT_EQ(d.Ink(), k.cell) << "align " << k.align;
    }
}

TEST(Gdi, DrawTextAlignsSingleLinesInTheRectangle)
{
    const QFontMetrics fm(Arial13()->GetQFont());
    const QString text = QStringLiteral("Hello World");
    const int w = fm.horizontalAdvance(text), h = fm.height();
    const CRect r(10, 5, 190, 55);
    struct Case {
        unsigned flags;
        int x, y;
    } cases[] = {
        {DT_SINGLELINE, 10, 5},
        {DT_SINGLELINE | DT_CENTER, 10 + (180 - w) / 2, 5},
        {DT_SINGLELINE | DT_RIGHT, 190 - w, 5},
        {DT_SINGLELINE | DT_VCENTER, 10, 5 + (50 - h) / 2},
        {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, 190 - w, 55 - h},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, 10 + (180 - w) / 2, 5 + (50 - h) / 2},
        // Vertical placement applies to single lines only.
        {DT_VCENTER, 10, 5},
    };
    for (const Case& k : cases) {
        Canvas c(200, 60);
        EXPECT_EQ(DrawCells(c, text, r, k.flags), CRect(k.x, k.y, k.x + w, k.y + h)) << "flags " << k.flags;
    }
    // The result is the text height, or the distance to its bottom when centred.
    Canvas c(200, 60);
    CRect rr = r;
    c.dc.SelectObject(Arial13());
    EXPECT_EQ(c.dc.DrawText(text, &rr, DT_SINGLELINE), h);
    EXPECT_EQ(c.dc.DrawText(text, &rr, DT_SINGLELINE | DT_BOTTOM), 50);
}

TEST(Gdi, DrawTextShortensWithAnEllipsis)
{
    const QFontMetrics fm(Arial13()->GetQFont());
    const QString text = QStringLiteral("Remaining time of the second step");
    const int limit = 90;
    // The longest head of the text that fits with "..." after it.
    QString expected;
    for (int n = static_cast<int>(text.size()); n >= 0; --n)
        if (fm.horizontalAdvance(text.left(n) + "...") <= limit) {
            expected = text.left(n) + "...";
            break;
        }
    ASSERT_FALSE(expected.isEmpty());
    const int want = fm.horizontalAdvance(expected);

    for (unsigned ellipsis : {DT_END_ELLIPSIS, DT_WORD_ELLIPSIS}) {
        Canvas c(200, 30);
        const CRect ink = DrawCells(c, text, CRect(0, 0, limit, 20), DT_SINGLELINE | DT_NOPREFIX | ellipsis);
        EXPECT_EQ(ink.Width(), want);
    }
    {   // Right-aligned, the shortened text ends at the right edge.
        Canvas c(200, 30);
        const CRect ink =
            DrawCells(c, text, CRect(10, 0, 10 + limit, 20), DT_SINGLELINE | DT_RIGHT | DT_END_ELLIPSIS);
        EXPECT_EQ(ink, CRect(10 + limit - want, 0, 10 + limit, fm.height()));
    }
    {   // A text that fits is drawn whole; without an ellipsis flag it is only clipped.
        Canvas c(300, 30);
        EXPECT_EQ(DrawCells(c, text, CRect(0, 0, 290, 20), DT_SINGLELINE | DT_END_ELLIPSIS).Width(),
                  fm.horizontalAdvance(text));
        Canvas d(300, 30);
        EXPECT_EQ(DrawCells(d, text, CRect(0, 0, limit, 20), DT_SINGLELINE).Width(), limit);
        Canvas e(300, 30);
        EXPECT_EQ(DrawCells(e, text, CRect(0, 0, limit, 20), DT_SINGLELINE | DT_NOCLIP).Width(),
                  fm.horizontalAdvance(text));
    }
}

TEST(Gdi, WrappedTextMarksCutWordsByEllipsisKind)
{
    const QFontMetrics fm(Arial13()->GetQFont());
    const int h = fm.height();
    const QString text = QStringLiteral("a extraordinarily b");
    const int limit = 40;
    QString cut;
    for (int n = 15; n >= 0; --n)
        if (fm.horizontalAdvance(QStringLiteral("extraordinarily").left(n) + "...") <= limit) {
            cut = QStringLiteral("extraordinarily").left(n) + "...";
            break;
        }
    auto rowWidth = [](const Canvas& c, int y) {
        int n = 0;
        for (int x = 0; x < 100; ++x)
            n += c.At(x, y) == kRed;
        return n;
    };
    // A word ellipsis marks the word cut at the right edge; an end ellipsis
    // only the end of the text, so the middle line is merely clipped.
    Canvas word(100, 3 * h + 4);
    DrawCells(word, text, CRect(0, 0, limit, 3 * h), DT_WORDBREAK | DT_WORD_ELLIPSIS);
    EXPECT_EQ(rowWidth(word, h + 1), fm.horizontalAdvance(cut));
    EXPECT_EQ(rowWidth(word, 2 * h + 1), fm.horizontalAdvance("b"));
    Canvas end(100, 3 * h + 4);
    DrawCells(end, text, CRect(0, 0, limit, 3 * h), DT_WORDBREAK | DT_END_ELLIPSIS);
    EXPECT_EQ(rowWidth(end, h + 1), limit);
}

TEST(Gdi, DrawTextMeasuresWithCalcRect)
{
    Canvas c(10, 10);
    c.dc.SelectObject(Arial13());
    const QFontMetrics fm(Arial13()->GetQFont());
    const int h = fm.height();
    struct Case {
        QString text;
        int width;
        unsigned flags;
        int expectWidth, expectLines;
    } cases[] = {
        {"Pause", 500, DT_SINGLELINE, fm.horizontalAdvance("Pause"), 1},
        {"Pause", 5, DT_SINGLELINE, fm.horizontalAdvance("Pause"), 1},
        {"one\ntwo three", 500, 0, fm.horizontalAdvance("two three"), 2},
        {"alpha beta gamma", fm.horizontalAdvance("alpha beta"), DT_WORDBREAK, fm.horizontalAdvance("alpha beta"), 2},
        {"alpha beta gamma", fm.horizontalAdvance("alpha") + 2, DT_WORDBREAK, fm.horizontalAdvance("gamma"), 3},
        // A word wider than the line widens the rectangle.
        {"a extraordinarily b", 20, DT_WORDBREAK, fm.horizontalAdvance("extraordinarily"), 3},
        // Prefix characters are not measured unless DT_NOPREFIX.
        {"&Save", 500, DT_SINGLELINE, fm.horizontalAdvance("Save"), 1},
        {"&Save", 500, DT_SINGLELINE | DT_NOPREFIX, fm.horizontalAdvance("&Save"), 1},
        {"a && b", 500, DT_SINGLELINE, fm.horizontalAdvance("a & b"), 1},
    };
    for (const Case& k : cases) {
        CRect r(3, 4, 3 + k.width, 5);
        const int height = c.dc.DrawText(k.text, &r, k.flags | DT_CALCRECT);
        EXPECT_EQ(r, CRect(3, 4, 3 + k.expectWidth, 4 + k.expectLines * h)) << k.text.toStdString();
        EXPECT_EQ(height, k.expectLines * h);
    }
    // Tabs expand to stops eight average characters apart.
    TEXTMETRIC tm;
    c.dc.GetTextMetrics(&tm);
    CRect r(0, 0, 500, 0);
    c.dc.DrawText("ab\tc", &r, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
    EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + fm.horizontalAdvance("c"));
    // Nothing is drawn while measuring.
    EXPECT_EQ(c.Ink(), CRect());
}

// Widths measured once are kept; they must follow the font in the context.
TEST(Gdi, MeasuredWidthsFollowTheSelectedFont)
{
    Canvas c(10, 10);
    CFont bold, large;
    bold.CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    large.CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    const auto width = [&](const QString& text) {
        CRect r(0, 0, 1000, 0);
        c.dc.DrawText(text, &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        return r.Width();
    };
    for (int round = 0; round < 2; ++round)
        for (CFont* font : {Arial13(), &bold, &large, Arial13()}) {
            c.dc.SelectObject(font);
            for (const QString text : {"Mass %", "Carbon", "12.011"})
                EXPECT_EQ(width(text), QFontMetrics(font->GetQFont()).horizontalAdvance(text))
                    << text.toStdString() << " in " << font->GetQFont().toString().toStdString();
        }
    // Many texts later, earlier ones still measure right.
    c.dc.SelectObject(&large);
    for (int i = 0; i < 5000; ++i)
        width(QString::number(i));
    EXPECT_EQ(width("Mass %"), QFontMetrics(large.GetQFont()).horizontalAdvance("Mass %"));
    EXPECT_EQ(width("4999"), QFontMetrics(large.GetQFont()).horizontalAdvance("4999"));
}

namespace {

CFont* MadeFont(int height, int weight, bool italic, bool underline)
{
    auto* font = new CFont;   // kept for the process, as the program keeps its fonts
    font->CreateFont(-height, 0, 0, 0, weight, italic, underline, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    return font;
}

// One DrawText call and where QPainter::drawText puts the same line.
struct TextCase {
    const char* what;
    CFont* font;
    QString text;   // handed to DrawText
    unsigned flags;
    CRect rect;
    QString line;   // what is seen: prefixes taken out, the ellipsis put in
    COLORREF colour;
    int bkMode;
};

// A painter on a white picture: plain, moved by whole pixels, scaled (a
// preview), or on a picture of two device pixels per pixel.
struct Surface {
    const char* what;
    QTransform transform;
    qreal pixelRatio;
};

QImage Blank(const Surface& s)
{
    QImage image(int(170 * s.pixelRatio), int(70 * s.pixelRatio), QImage::Format_RGB32);
    image.setDevicePixelRatio(s.pixelRatio);
    image.fill(Qt::white);
    return image;
}

constexpr COLORREF kBackground = RGB(255, 255, 0);

QImage DrawnByContext(const Surface& s, const TextCase& c)
{
    QImage image = Blank(s);
    QPainter painter(&image);
    painter.setTransform(s.transform);
    CDC dc(&painter);
    dc.SelectObject(c.font);
    dc.SetTextColor(c.colour);
    dc.SetBkColor(kBackground);
    dc.SetBkMode(c.bkMode);
    CRect r = c.rect;
    dc.DrawText(c.text, &r, c.flags);
    dc.Detach();
    return image;
}

// The same line through QPainter::drawText, placed as DrawText places a
// single line: left, centred or right; top, centred or at the bottom.
QImage DrawnByPainter(const Surface& s, const TextCase& c)
{
    QImage image = Blank(s);
    QPainter painter(&image);
    painter.setTransform(s.transform);
    const QFont font = c.font->GetQFont();
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(c.line);
    const CRect& r = c.rect;
    const int x = (c.flags & DT_CENTER) ? r.left + (r.Width() - w) / 2 : (c.flags & DT_RIGHT) ? r.right - w : r.left;
    const int y = (c.flags & DT_VCENTER) ? r.top + (r.Height() - fm.height()) / 2
                  : (c.flags & DT_BOTTOM) ? r.bottom - fm.height()
                                          : r.top;
    if (!(c.flags & DT_NOCLIP))
        painter.setClipRect(QRect(r.left, r.top, r.Width(), r.Height()));
    if (c.bkMode == OPAQUE)
        painter.fillRect(QRect(x, y, w, fm.height()), ToQColor(kBackground));
    painter.setFont(font);
    painter.setPen(ToQColor(c.colour));
    painter.drawText(QPoint(x, y + fm.ascent()), c.line);
    return image;
}

// Empty when the two pictures have the same pixels, else how they differ.
std::string Difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.devicePixelRatio() != b.devicePixelRatio())
        return "sizes differ";
    int count = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = QPoint(x, y);
    if (count == 0)
        return {};
    return std::to_string(count) + " pixels differ, the first at (" + std::to_string(first.x()) + "," +
           std::to_string(first.y()) + ")";
}

// The longest head of `text` that fits `width` with "..." after it.
QString Shortened(const QFont& font, const QString& text, int width)
{
    const QFontMetrics fm(font);
    QString head = text;
    while (!head.isEmpty() && fm.horizontalAdvance(head + "...") > width)
        head.chop(1);
    return head + "...";
}

}  // namespace

TEST(Gdi, TextDrawnAgainPutsTheSamePixelsAsPlainDrawing)
{
    static CFont* const bold = MadeFont(13, FW_BOLD, false, false);
    static CFont* const large = MadeFont(40, FW_NORMAL, false, false);
    static CFont* const italic = MadeFont(15, FW_NORMAL, true, false);
    static CFont* const underlined = MadeFont(13, FW_NORMAL, false, true);
    constexpr unsigned kLine = DT_SINGLELINE | DT_NOPREFIX;
    const TextCase cases[] = {
        {"left, top", Arial13(), "Carbon", kLine, CRect(2, 3, 120, 20), "Carbon", RGB(0, 0, 0), TRANSPARENT},
        {"same text, bold", bold, "Carbon", kLine, CRect(2, 3, 120, 20), "Carbon", RGB(0, 0, 0), TRANSPARENT},
        {"same text, large", large, "Carbon", kLine, CRect(2, 3, 160, 60), "Carbon", RGB(0, 0, 0), TRANSPARENT},
        {"same text, italic", italic, "Carbon", kLine, CRect(2, 3, 120, 20), "Carbon", RGB(0, 0, 0), TRANSPARENT},
        {"same text, underlined", underlined, "Carbon", kLine, CRect(2, 3, 120, 20), "Carbon", RGB(0, 0, 0),
         TRANSPARENT},
        {"centred, opaque", bold, "Mass %", kLine | DT_CENTER | DT_VCENTER, CRect(10, 5, 150, 45), "Mass %",
         RGB(200, 0, 0), OPAQUE},
        {"right, bottom", large, "12.011", kLine | DT_RIGHT | DT_BOTTOM, CRect(0, 0, 165, 66), "12.011",
         RGB(0, 0, 255), TRANSPARENT},
        {"clipped at both sides", large, "Hydrogen", kLine | DT_CENTER | DT_VCENTER, CRect(30, 10, 110, 50),
         "Hydrogen", RGB(0, 128, 0), OPAQUE},
        {"not clipped", Arial13(), "Hydrogen chloride", kLine | DT_NOCLIP, CRect(5, 5, 40, 20), "Hydrogen chloride",
         RGB(0, 0, 0), TRANSPARENT},
        {"end ellipsis", Arial13(), "Carbohydrates", kLine | DT_END_ELLIPSIS, CRect(4, 4, 54, 20),
         Shortened(Arial13()->GetQFont(), "Carbohydrates", 50), RGB(0, 0, 0), TRANSPARENT},
        {"prefix hidden", bold, "&Save && close", DT_SINGLELINE | DT_HIDEPREFIX, CRect(4, 4, 160, 20), "Save & close",
         RGB(0, 0, 0), OPAQUE},
        {"spaces at both ends", Arial13(), "  6  ", kLine | DT_RIGHT, CRect(4, 4, 100, 20), "  6  ", RGB(0, 0, 0),
         OPAQUE},
        {"other scripts and fallback fonts", italic, QString::fromUtf8("H₂O µ ≤ Å 水 ☃"), kLine,
         CRect(2, 2, 168, 30), QString::fromUtf8("H₂O µ ≤ Å 水 ☃"), RGB(90, 30, 160), TRANSPARENT},
        {"right to left inside left to right", Arial13(), QString::fromUtf8("Mass שלום 12 %"), kLine,
         CRect(2, 2, 168, 30), QString::fromUtf8("Mass שלום 12 %"), RGB(0, 0, 0), TRANSPARENT},
        {"right to left", Arial13(), QString::fromUtf8("שלום 12"), kLine | DT_NOCLIP, CRect(80, 2, 168, 30),
         QString::fromUtf8("שלום 12"), RGB(0, 0, 0), TRANSPARENT},
        {"a tab drawn as it stands", Arial13(), "C\t6", kLine, CRect(2, 2, 168, 30), "C\t6", RGB(0, 0, 0),
         TRANSPARENT},
        {"a line break drawn as it stands", Arial13(), "Carbon\nOxygen", kLine, CRect(2, 2, 168, 30),
         "Carbon\nOxygen", RGB(0, 0, 0), TRANSPARENT},
    };
    const Surface surfaces[] = {
        {"plain", QTransform(), 1},
        {"moved", QTransform::fromTranslate(3, -2), 1},
        {"scaled", QTransform::fromScale(1.5, 1.5), 1},
        {"turned", QTransform().rotate(4), 1},
        {"moved by part of a pixel", QTransform::fromTranslate(0.3, 0.6), 1},
        {"two device pixels per pixel", QTransform(), 2},
    };
    const auto drawAll = [&](int round) {
        for (const Surface& s : surfaces)
            for (const TextCase& c : cases) {
                const QImage expected = DrawnByPainter(s, c);
                ASSERT_NE(expected, Blank(s)) << c.what;
                EXPECT_EQ(Difference(DrawnByContext(s, c), expected), "")
                    << c.what << " on " << s.what << ", round " << round;
            }
    };
    // Drawn again (from glyphs kept since an earlier draw), after the font,
    // colour and alignment changed in between, and after more texts and fonts
    // than are kept passed through.
    drawAll(1);
    drawAll(2);
    {
        Canvas c(100, 20);
        for (int height = 6; height < 60; ++height) {
            std::unique_ptr<CFont> font(MadeFont(height, FW_NORMAL, false, false));
            c.dc.SelectObject(font.get());
            c.dc.TextOut(0, 0, "Carbon");
        }
        c.dc.SelectObject(Arial13());
        for (int i = 0; i < 5000; ++i)
            c.dc.TextOut(0, 0, QString::number(i));
    }
    drawAll(3);
}

TEST(Gdi, TabsAndReferencePointsPutTheSamePixelsAsPlainDrawing)
{
    const QFont font = Arial13()->GetQFont();
    const QFontMetrics fm(font);
    const int tab = 4 * CFont::AverageCharWidth(font);
    for (int round = 0; round < 2; ++round) {
        Canvas c(160, 40);
        c.dc.SelectObject(Arial13());
        c.dc.SetBkMode(TRANSPARENT);
        CRect r(5, 2, 160, 20);
        // Bits 8 to 15 are the tab width here, so no other flags from them.
        c.dc.DrawText("C\tH\t12", &r, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
        c.dc.SetTextAlign(TA_CENTER | TA_BASELINE);
        c.dc.TextOut(80, 35, "Every:");

        QImage expected(160, 40, QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter p(&expected);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPoint(5, 2 + fm.ascent()), "C");
        p.drawText(QPoint(5 + tab, 2 + fm.ascent()), "H");
        p.drawText(QPoint(5 + 2 * tab, 2 + fm.ascent()), "12");
        p.drawText(QPoint(80 - fm.horizontalAdvance("Every:") / 2, 35), "Every:");
        p.end();
        EXPECT_EQ(Difference(c.bmp.GetImage(), expected), "") << "round " << round;
    }
}

TEST(Gdi, WordBreakDrawsLinesBelowEachOther)
{
    Canvas c(200, 80);
    const QFontMetrics fm(Arial13()->GetQFont());
    const CRect ink = DrawCells(c, "first second", CRect(0, 0, fm.horizontalAdvance("second") + 1, 80),
                                DT_WORDBREAK | DT_CENTER);
    EXPECT_EQ(ink.Height(), 2 * fm.height());
    EXPECT_EQ(ink.Width(), fm.horizontalAdvance("second"));
}

TEST(Gdi, FontsMapFacesHeightsAndWidths)
{
    CFont arial;
    ASSERT_TRUE(arial.CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 1, 0, 0, 0, 0, 0, 0, "Arial"));
    EXPECT_EQ(QFontInfo(arial.GetQFont()).family(), "Liberation Sans");
    EXPECT_EQ(arial.GetQFont().pixelSize(), 13);
    EXPECT_TRUE(arial.GetQFont().bold());
    EXPECT_TRUE(arial.GetQFont().underline());
    LOGFONT lf;
    ASSERT_TRUE(arial.GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfFaceName, "Arial");

    Canvas c(10, 10);
    c.dc.SelectObject(&arial);
    TEXTMETRIC tm;
    ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
    const QFontMetrics fm(arial.GetQFont());
    EXPECT_EQ(tm.tmHeight, fm.height());
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 13);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_EQ(c.dc.GetTextExtent("Lap 12"), CSize(fm.horizontalAdvance("Lap 12"), fm.height()));

    // Courier New with an average width: every digit advances by that width.
    struct Case {
        int height, width;
    } digits[] = {{-27, 15}, {-27, 14}, {-19, 12}, {-16, 9}, {-11, 6}, {-9, 5}, {-27, 8}};
    for (const Case& k : digits) {
        CFont mono;
        mono.CreateFont(k.height, k.width, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, FIXED_PITCH | FF_MODERN, "Courier New");
        EXPECT_EQ(QFontInfo(mono.GetQFont()).family(), "Liberation Mono");
        c.dc.SelectObject(&mono);
        c.dc.GetTextMetrics(&tm);
        EXPECT_EQ(tm.tmAveCharWidth, k.width) << k.height << "/" << k.width;
        EXPECT_EQ(c.dc.GetTextExtent("00:00:00.0").cx, 10 * k.width) << k.height << "/" << k.width;
        EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
        c.dc.SelectObject(Arial13());
    }

    // A positive height is the cell height: the font's cell fits in it.
    CFont cell;
    cell.CreateFont(20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    c.dc.SelectObject(&cell);
    c.dc.GetTextMetrics(&tm);
    EXPECT_LE(tm.tmHeight, 20);
    EXPECT_GE(tm.tmHeight, 18);
}

TEST(Gdi, ExcludedRectanglesLimitDrawing)
{
    {   // A hole cut out of the canvas: the clip box stays the whole canvas.
        Canvas c(20, 20);
        EXPECT_EQ(c.dc.ExcludeClipRect(4, 5, 6, 7), COMPLEXREGION);
        CRect box;
        EXPECT_EQ(c.dc.GetClipBox(&box), COMPLEXREGION);
        EXPECT_EQ(box, CRect(0, 0, 20, 20));
        c.dc.FillSolidRect(0, 0, 20, 20, kRed);
        EXPECT_EQ(c.Count(kRed), 400 - 2 * 2);
        EXPECT_EQ(c.At(4, 5), RGB(255, 255, 255));
        EXPECT_EQ(c.At(6, 7), kRed);   // right and bottom edges excluded from the hole
        // Excluding the rest leaves nothing to draw on.
        EXPECT_EQ(c.dc.ExcludeClipRect(0, 0, 20, 20), NULLREGION);
        EXPECT_EQ(c.dc.GetClipBox(&box), NULLREGION);
        EXPECT_TRUE(box.IsRectEmpty());
    }
    {   // Excluded rectangles are in logical coordinates.
        Canvas c(20, 20);
        c.dc.SetViewportOrg(5, 5);
        c.dc.ExcludeClipRect(0, 0, 4, 4);
        CRect box;
        c.dc.GetClipBox(&box);
        EXPECT_EQ(box, CRect(-5, -5, 15, 15));
        c.dc.FillSolidRect(-5, -5, 20, 20, kRed);
        EXPECT_EQ(c.Count(kRed), 400 - 4 * 4);
        EXPECT_EQ(c.At(5, 5), RGB(255, 255, 255));
        EXPECT_EQ(c.At(8, 8), RGB(255, 255, 255));
        EXPECT_EQ(c.At(9, 9), kRed);
    }
    {   // DrawText clips to its rectangle unless DT_NOCLIP.
        Canvas c(100, 30);
        const CRect ink = DrawCells(c, "Wide text here", CRect(5, 5, 30, 25), DT_SINGLELINE);
        EXPECT_EQ(ink.right, 30);
    }
}

TEST(Gdi, SaveAndRestoreBringBackStateAndClip)
{
    Canvas c(10, 10);
    CPen red(PS_SOLID, 1, kRed);
    CPen* old = c.dc.SelectObject(&red);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    c.dc.SetTextColor(RGB(1, 1, 1));
    const int level = c.dc.SaveDC();
    EXPECT_EQ(level, 1);
    c.dc.SetTextColor(RGB(2, 2, 2));
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.SelectObject(GetStockObject(BLACK_PEN));
    c.dc.ExcludeClipRect(0, 0, 20, 20);
    c.dc.SaveDC();
    c.dc.SetViewportOrg(3, 3);
    EXPECT_TRUE(c.dc.RestoreDC(level));
    EXPECT_FALSE(c.dc.RestoreDC(-1));   // the later level went with it
    EXPECT_EQ(c.dc.GetTextColor(), RGB(1, 1, 1));
    EXPECT_EQ(c.dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(c.dc.GetCurrentPen(), &red);
    EXPECT_EQ(c.dc.GetViewportOrg(), CPoint(0, 0));
}

TEST(Gdi, BitBltCopiesPixels)
{
    Canvas src(4, 4);
    src.dc.FillSolidRect(0, 0, 2, 2, RGB(0, 0, 255));
    src.dc.FillSolidRect(2, 2, 2, 2, kRed);
    {
        Canvas dst(10, 10, RGB(0, 0, 0));
        ASSERT_TRUE(dst.dc.BitBlt(5, 6, 3, 3, &src.dc, 1, 1, SRCCOPY));
        EXPECT_EQ(dst.At(5, 6), RGB(0, 0, 255));
        EXPECT_EQ(dst.At(6, 6), RGB(255, 255, 255));
        EXPECT_EQ(dst.At(7, 8), kRed);
        EXPECT_EQ(dst.Ink(RGB(0, 0, 0)), CRect(5, 6, 8, 9));
        // With a clip rectangle only its part is copied.
        dst.dc.ExcludeClipRect(2, 0, 10, 10);
        dst.dc.BitBlt(0, 0, 4, 4, &src.dc, 0, 0, SRCCOPY);
        EXPECT_EQ(dst.At(1, 0), RGB(0, 0, 255));
        EXPECT_EQ(dst.At(2, 3), RGB(0, 0, 0));
        // A context that has no picture cannot be a source.
        CDC empty;
        EXPECT_FALSE(dst.dc.BitBlt(0, 0, 2, 2, &empty, 0, 0, SRCCOPY));
    }
    {   // Copying inside one bitmap reads the source before writing.
        Canvas c(6, 1, RGB(0, 0, 0));
        c.dc.SetPixel(0, 0, kRed);
        c.dc.SetPixel(1, 0, RGB(0, 0, 255));
        c.dc.BitBlt(1, 0, 2, 1, &c.dc, 0, 0, SRCCOPY);
        EXPECT_EQ(c.At(1, 0), kRed);
        EXPECT_EQ(c.At(2, 0), RGB(0, 0, 255));
    }
}

TEST(Gdi, BitmapsLeaveTheirContextWhenDeleted)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    auto bmp = std::make_unique<CBitmap>();
    bmp->CreateCompatibleBitmap(&dc, 5, 5);
    CBitmap* first = dc.SelectObject(bmp.get());
    ASSERT_NE(first, nullptr);
    // One bitmap is in one context at a time.
    CDC other;
    other.CreateCompatibleDC(nullptr);
    EXPECT_EQ(other.SelectObject(bmp.get()), nullptr);
    bmp.reset();
    EXPECT_EQ(dc.GetCurrentBitmap(), first);
    dc.FillSolidRect(0, 0, 5, 5, kRed);   // draws on the one-pixel default, harmlessly
    EXPECT_EQ(dc.GetPixel(0, 0), kRed);
}

namespace {

class PaintedWidget : public QWidget {
public:
    CRect paintBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        CPaintDC dc(this);
        paintBox = dc.m_ps.rcPaint;
        CRect client(rect());
        CMemDC mem(dc, this);
        CDC& m = mem.GetDC();
        m.FillSolidRect(client, RGB(0, 0, 255));
        m.FillSolidRect(2, 2, 3, 3, kRed);
    }
};

}  // namespace

TEST(Gdi, PaintContextDrawsTheWidgetThroughAMemoryBuffer)
{
    PaintedWidget w;
    w.resize(20, 10);
    const QImage image = w.grab().toImage();
    EXPECT_EQ(w.paintBox, CRect(0, 0, 20, 10));
    EXPECT_EQ(FromQColor(image.pixelColor(0, 0)), RGB(0, 0, 255));
    EXPECT_EQ(FromQColor(image.pixelColor(2, 2)), kRed);
    EXPECT_EQ(FromQColor(image.pixelColor(5, 5)), RGB(0, 0, 255));
}

TEST(Gdi, MemoryBufferDrawsInTargetCoordinatesAndCopiesItsRectangle)
{
    Canvas target(20, 20);
    {
        CMemDC mem(target.dc, CRect(5, 6, 15, 10));
        CRect box;
        mem.GetDC().GetClipBox(&box);
        EXPECT_EQ(box, CRect(5, 6, 15, 10));
        mem.GetDC().FillSolidRect(0, 0, 20, 20, kRed);
        mem.GetDC().SetPixel(5, 6, RGB(0, 0, 255));
        EXPECT_EQ(target.Ink(), CRect());   // nothing reaches the target before the end
    }
    EXPECT_EQ(target.Ink(), CRect(5, 6, 15, 10));
    EXPECT_EQ(target.At(5, 6), RGB(0, 0, 255));
}

namespace {

// Shows `child` at `place` in a 100x80 window `top`; true once on screen.
bool ShowChildIn(QWidget& top, QWidget* child, const QRect& place)
{
    top.resize(100, 80);
    child->setParent(&top);
    child->setGeometry(place);
    top.show();
    return QTest::qWaitForWindowExposed(&top);
}

}  // namespace

TEST(Gdi, PaintContextReportsThePartBeingRepainted)
{
    QWidget top;
    auto* child = new PaintedWidget;
    ASSERT_TRUE(ShowChildIn(top, child, QRect(30, 20, 40, 30)));
    child->repaint(QRect(5, 6, 10, 7));
    EXPECT_EQ(child->paintBox, CRect(5, 6, 15, 13));
    child->repaint();
    EXPECT_EQ(child->paintBox, CRect(0, 0, 40, 30));
}

namespace {

// Records what its memory context reports during a paint.
class RegionWidget : public QWidget {
public:
    CRect memBox;
    std::vector<bool> visible;
    std::vector<CRect> probes;

protected:
    void paintEvent(QPaintEvent*) override
    {
        CPaintDC dc(this);
        CMemDC mem(dc, this);
        mem.GetDC().GetClipBox(&memBox);
        visible.clear();
        for (const CRect& r : probes)
            visible.push_back(mem.GetDC().RectVisible(r));
    }
};

}  // namespace

// A paint of two separate areas: the memory context covers the box around
// them and tells which rectangles reach either area (not the gap between).
TEST(Gdi, MemoryBufferOfAPaintKnowsTheAreasBeingRepainted)
{
    QWidget top;
    auto* child = new RegionWidget;
    ASSERT_TRUE(ShowChildIn(top, child, QRect(10, 10, 60, 50)));
    child->probes = {CRect(0, 0, 60, 4),   CRect(0, 2, 5, 3),    CRect(30, 20, 40, 30),
                     CRect(0, 35, 60, 40), CRect(45, 35, 50, 40), CRect(0, 49, 60, 50)};
    child->repaint(QRegion(0, 0, 60, 5) + QRegion(40, 30, 10, 10));
    EXPECT_EQ(child->memBox, CRect(0, 0, 60, 40));
    EXPECT_EQ(child->visible, (std::vector<bool>{true, true, false, true, true, false}));
}

TEST(Gdi, ContextsOverOtherPaintersAndForMeasuring)
{
    // A painter scaled by two (a preview) keeps its scale and its clip.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(2, 2);
        painter.setClipRect(0, 0, 10, 20);
        CDC dc(&painter);
        CRect box;
        dc.GetClipBox(&box);
        EXPECT_EQ(box, CRect(0, 0, 10, 20));
        dc.FillSolidRect(8, 1, 4, 2, kRed);
        dc.Detach();
        EXPECT_TRUE(painter.hasClipping());
    }
    int red = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            red += FromQColor(image.pixelColor(x, y)) == kRed;
    EXPECT_EQ(red, 4 * 4);   // 2 x 2 logical pixels survive the clip, each 2 x 2
    EXPECT_EQ(FromQColor(image.pixelColor(16, 2)), kRed);

    // Measuring outside a paint event, at 96 pixels per inch.
    CClientDC measure(nullptr);
    EXPECT_EQ(measure.GetDeviceCaps(LOGPIXELSY), 96);
    CFont eight;
    LOGFONT eightPoints;
    eightPoints.lfHeight = -11;
    eightPoints.lfFaceName = "Arial";
    ASSERT_TRUE(eight.CreateFontIndirect(&eightPoints));
    measure.SelectObject(&eight);
    EXPECT_EQ(measure.GetTextExtent("Print").cx, QFontMetrics(eight.GetQFont()).horizontalAdvance("Print"));
}

// A window's measuring context reports the window's area as its own and
// measures every text as a window-sized picture does, whatever it draws.
TEST(Gdi, MeasuringContextOfAWindowMeasuresAsItsPicture)
{
    QWidget window;
    window.resize(640, 300);
    CClientDC measure(&window);
    Canvas picture(640, 300);
    CRect box;
    EXPECT_EQ(measure.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(0, 0, 640, 300));
    EXPECT_EQ(measure.GetDeviceCaps(HORZRES), 640);
    EXPECT_EQ(measure.GetDeviceCaps(VERTRES), 300);
    EXPECT_TRUE(measure.RectVisible(CRect(600, 280, 610, 290)));
    EXPECT_FALSE(measure.RectVisible(CRect(650, 10, 660, 20)));
    measure.FillSolidRect(0, 0, 640, 300, kRed); // discarded, harmless

    CFont bold;
    bold.CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    for (CFont* font : {Arial13(), &bold}) {
        measure.SelectObject(font);
        picture.dc.SelectObject(font);
        for (const QString text : {"Zyj", "Start Time \u25B2", "W", "", "Line one\nline two"}) {
            EXPECT_EQ(measure.GetTextExtent(text), picture.dc.GetTextExtent(text)) << text.toStdString();
            CRect a(0, 0, 200, 0), b(0, 0, 200, 0);
            measure.DrawText(text, &a, DT_WORDBREAK | DT_CALCRECT);
            picture.dc.DrawText(text, &b, DT_WORDBREAK | DT_CALCRECT);
            EXPECT_EQ(a, b) << text.toStdString();
        }
    }
}

// The stretches kept for narrowed fonts are read back by a later run; a file
// of another Qt version, damaged lines and out-of-range stretches are read as
// nothing; a folder that refuses the file is reported and the stretch is
// still answered in this run.
TEST(Gdi, NarrowedFontStretchesAreKeptForTheNextRun)
{
    const QString saved = KnownFolders::LocalAppData();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    KnownFolders::SetForTesting(KnownFolders::Folder::LocalAppData, home.path());
    FontStretchMemo::Forget();
    const QString path = FontStretchMemo::FilePath();
    ASSERT_TRUE(path.startsWith(home.path()));

    int stretch = -1;
    EXPECT_FALSE(FontStretchMemo::Find(QStringLiteral("-27/15/700/"), &stretch));
    QString error;
    ASSERT_TRUE(FontStretchMemo::Keep(QStringLiteral("-27/15/700/"), 94, &error)) << error.toStdString();
    ASSERT_TRUE(FontStretchMemo::Keep(QStringLiteral("-11/6/400/"), 0, &error)) << error.toStdString();
    FontStretchMemo::Forget(); // a new run reads the file
    ASSERT_TRUE(FontStretchMemo::Find(QStringLiteral("-27/15/700/"), &stretch));
    EXPECT_EQ(stretch, 94);
    ASSERT_TRUE(FontStretchMemo::Find(QStringLiteral("-11/6/400/"), &stretch));
    EXPECT_EQ(stretch, 0);
    EXPECT_FALSE(FontStretchMemo::Keep(QStringLiteral("a\nb"), 90, &error));
    EXPECT_FALSE(FontStretchMemo::Keep(QStringLiteral("-9/5/400/"), 4001, &error));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    file.close();
    const struct {
        const char* name;
        QByteArray bytes;
        bool found;
    } files[] = {
        {"as written", kept, true},
        {"another Qt", QByteArray(kept).replace(qVersion(), "0.0.1"), false},
        {"stretch out of range", QByteArray(kept).replace("94\t", "99999\t"), false},
        {"no stretch", QByteArray(kept).replace("94\t", "\t"), false},
        {"binary", QByteArray("\x00\x01\x02\xff", 4), false},
    };
    for (const auto& f : files) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << f.name;
        file.write(f.bytes);
        file.close();
        FontStretchMemo::Forget();
        EXPECT_EQ(FontStretchMemo::Find(QStringLiteral("-27/15/700/"), &stretch), f.found) << f.name;
    }

    // A data folder that is a file: nothing can be written there.
    QTemporaryDir blocked;
    ASSERT_TRUE(blocked.isValid());
    QFile(blocked.path() + QStringLiteral("/Halvoren Rovidizozo")).open(QIODevice::WriteOnly);
    KnownFolders::SetForTesting(KnownFolders::Folder::LocalAppData, blocked.path());
    FontStretchMemo::Forget();
    error.clear();
    EXPECT_FALSE(FontStretchMemo::Keep(QStringLiteral("-16/9/700/"), 91, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(FontStretchMemo::Find(QStringLiteral("-16/9/700/"), &stretch));
    EXPECT_EQ(stretch, 91);

    KnownFolders::SetForTesting(KnownFolders::Folder::LocalAppData, saved);
    FontStretchMemo::Forget();
}
