#include "foundation/DrawKit.h"
#include "foundation/FlowLayout.h"
#include "foundation/TabOrderList.h"
#include "platform/base/Profile.h"
#include "platform/drawing/FontSubstitute.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>
#include <thread>

namespace {

struct ColourModeCase {
    const char* stored; // nullptr: no value
    int mode;
    COLORREF panel;
};

TEST(ColourTable, ChosenByStoredColorMode)
{
    const ColourModeCase cases[] = {
        {"1", 1, RGB(90, 120, 90)},
        {"0", 0, RGB(255, 255, 255)},
        {"2", 0, RGB(255, 255, 255)},
        {"-1", 0, RGB(255, 255, 255)},
        {nullptr, 0, RGB(255, 255, 255)},
    };
    for (const auto& c : cases) {
        Profile::Remove("Settings", "ColorMode");
        if (c.stored)
            Profile::WriteInt("Settings", "ColorMode", QString::fromLatin1(c.stored).toInt());
        InitGlobalFontsAndBrushes();
        EXPECT_EQ(g_nColorMode, c.mode) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(g_colourTable[35], c.panel);
        EXPECT_EQ(ToQColor(g_brushPanel.Color()), ToQColor(c.panel));
    }
    Profile::Remove("Settings", "ColorMode");
    SelectColourMode(0);
    InitGlobalFontsAndBrushes();
}

TEST(ColourTable, BothTablesHoldTheirKnownEntries)
{
    EXPECT_EQ(g_standardColourTable[10], RGB(0, 208, 99));
    EXPECT_EQ(g_darkColourTable[4], RGB(180, 240, 180));
    EXPECT_EQ(g_standardColourTable[76], RGB(130, 170, 130));
    EXPECT_EQ(g_darkColourTable[57], RGB(40, 90, 40));
    EXPECT_EQ(KitColour(77), RGB(0, 0, 0));
    EXPECT_EQ(KitColour(-1), RGB(0, 0, 0));
}

TEST(ButtonStrip, CellFormula)
{
    EXPECT_EQ(ButtonStripCell(3, 2), 13);
    EXPECT_EQ(ButtonStripCell(0, 1), 0);
    EXPECT_EQ(ButtonStripCell(17, 4), 71);
    for (int state = 1; state <= 4; ++state) {
        EXPECT_EQ(ButtonStripCell(19, state), 73);
        EXPECT_EQ(ButtonStripCell(22, state), 76);
    }
    EXPECT_EQ(ButtonStripCell(23, 1), -1);
}

TEST(ButtonStrip, BuiltWithRowSizesAndDistinctStates)
{
    const QImage& strip = ButtonImageStrip();
    ASSERT_EQ(strip.size(), QSize(3850, 20));
    EXPECT_EQ(ButtonRowSize(0), CSize(50, 20));
    EXPECT_EQ(ButtonRowSize(3), CSize(23, 20));
    EXPECT_EQ(ButtonRowSize(8), CSize(14, 14));
    EXPECT_EQ(ButtonRowSize(15), CSize(17, 18));
    EXPECT_EQ(ButtonRowSize(22), CSize(14, 14));
    EXPECT_EQ(ButtonRowSize(23), CSize());
    // Normal and disabled of the play button differ: green against grey.
    const QColor normal = strip.pixelColor(2, 2);
    const QColor disabled = strip.pixelColor(3 * 50 + 2, 2);
    EXPECT_GT(normal.green(), normal.red() + 40);
    EXPECT_EQ(disabled.red(), disabled.green());
}

// A cell asked for on its own (as a button paints it, the rest of the strip
// not drawn) holds its row's picture of that state, at the row's size, in
// its own place; its neighbours are drawn when they are asked for.
TEST(ButtonStrip, CellsDrawnAsAskedHoldTheirPictures)
{
    struct CellCase {
        int row;
        int state;
        int picture;
    };
    const CellCase cases[] = {
        {7, 1, 327},  // close, normal: the first a tool window paints
        {1, 4, 319},  // back to start, disabled
        {5, 2, 497},  // expand, hover: a narrower row
        {15, 3, 583}, // small play, pressed: a shorter row
        {18, 1, 499}, // one picture whatever the state
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.row * 10 + c.state);
        const int cell = ButtonStripCell(c.row, c.state);
        const QImage& strip = ButtonImageStripWithCell(cell);
        const CSize size = ButtonRowSize(c.row);
        const QImage want = LoadKitImage(c.picture).copy(0, 0, size.cx, size.cy).convertToFormat(QImage::Format_RGB888);
        ASSERT_FALSE(want.isNull());
        EXPECT_TRUE(strip.copy(cell * kButtonCellWidth, 0, size.cx, size.cy) == want);
    }
    // The whole strip asked for afterwards shows the same cells.
    const QImage whole = ButtonImageStrip();
    for (const CellCase& c : cases) {
        const int cell = ButtonStripCell(c.row, c.state);
        const CSize size = ButtonRowSize(c.row);
        EXPECT_TRUE(whole.copy(cell * kButtonCellWidth, 0, size.cx, size.cy) ==
                    LoadKitImage(c.picture).copy(0, 0, size.cx, size.cy).convertToFormat(QImage::Format_RGB888));
    }
}

TEST(Fonts, RaisedFontAndMetrics)
{
    InitGlobalFontsAndBrushes();
    InitFontMetrics();
    EXPECT_EQ(g_fontLabel.GetQFont().pixelSize(), 13);
    EXPECT_EQ(g_fontRaised.GetQFont().pixelSize(), 8);
    EXPECT_TRUE(g_fontRaisedBold.GetQFont().bold());
    EXPECT_EQ(g_labelMetrics.raiseOffset, -1);
    EXPECT_EQ(g_labelMetrics.initialised, 1);
    EXPECT_TRUE(g_fontLink.GetQFont().underline());
}

TEST(MarkedText, StrippedOfMarkers)
{
    EXPECT_EQ(StripMarkers("H_2O^+"), QString("H2O+"));
}

// Columns that hold ink in a rendered image.
std::pair<int, int> InkSpan(const QImage& img, int top, int bottom)
{
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = top; y < bottom; ++y)
            if (qGray(img.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST(MarkedText, MarkersAreNotDrawnAndRaisedCharacterFollows)
{
    InitGlobalFontsAndBrushes();
    InitFontMetrics();
    auto render = [](const QString& text, int width) {
        QImage img(200, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(Qt::black);
        const int end = DrawMarkedText(p, width, text, false, 10, 10);
        p.end();
        return std::make_pair(img, end);
    };
    const auto [marked, endMarked] = render("cm^2", -1);
    const auto [plain, endPlain] = render("cm", -1);
    const int cmWidth = QFontMetrics(g_fontLabel.GetQFont()).horizontalAdvance("cm");
    const int twoWidth = QFontMetrics(g_fontRaised.GetQFont()).horizontalAdvance("2");
    EXPECT_EQ(endPlain, 10 + cmWidth);
    EXPECT_EQ(endMarked, 10 + cmWidth + twoWidth + 2);
    // The caret is not drawn: the marked rendering has ink right of "cm" only
    // where the small 2 stands.
    EXPECT_GT(InkSpan(marked, 0, 40).second, InkSpan(plain, 0, 40).second);

    // With a width, drawing stops once x has passed the right limit.
    const auto [cut, endCut] = render("x_1 and then more text", 5);
    EXPECT_LT(endCut, 10 + QFontMetrics(g_fontLabel.GetQFont()).horizontalAdvance("x and then"));
}

TEST(MarkedText, CentredLabelNeverStartsLeftOfItsRectangle)
{
    InitGlobalFontsAndBrushes();
    InitFontMetrics();
    QImage img(300, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    DrawMarkedLabelCentered(p, "A very long label that does not fit", 40, 0, 60, 30, false);
    p.end();
    EXPECT_GE(InkSpan(img, 0, 30).first, 40);
}

// A centred label stands where the label's width and the raised font's
// correction put it (the difference between a raised "2" and an "X" of the
// label's font); the correction is measured when a label is first centred,
// not when the fonts are made.
TEST(MarkedText, CentredLabelIsPlacedWithTheRaisedFontsCorrection)
{
    InitGlobalFontsAndBrushes();
    InitFontMetrics();
    const QString text = QStringLiteral("cm^2");
    auto drawn = [&](const std::function<void(QPainter&)>& draw) {
        QImage img(200, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(Qt::black);
        draw(p);
        p.end();
        return img;
    };
    const QImage centred = drawn([&](QPainter& p) { DrawMarkedLabelCentered(p, text, 0, 0, 200, 40, false); });
    const QFontMetrics label(g_fontLabel.GetQFont());
    const int correction = QFontMetrics(g_fontRaised.GetQFont()).horizontalAdvance(QLatin1Char('2')) -
                           label.horizontalAdvance(QLatin1Char('X')) + 1;
    const int x = (200 - (label.horizontalAdvance(StripMarkers(text)) + correction)) / 2;
    const int y = (40 - label.height()) / 2;
    EXPECT_EQ(centred, drawn([&](QPainter& p) { DrawMarkedText(p, 200, text, false, x, y); }));
}

TEST(LabelPlacement, Rectangles)
{
    const CRect control(100, 50, 160, 70);
    EXPECT_EQ(LabelRectLeftOf(control, CSize(30, 15)), CRect(65, 50, 95, 70));
    EXPECT_EQ(LabelRectLeftOf(control, CSize(30, 15), 2), CRect(68, 50, 98, 70));
    EXPECT_EQ(LabelRectRightOf(control, CSize(30, 15)), CRect(165, 50, 195, 70));
    EXPECT_EQ(LabelRectBelow(control), CRect(100, 75, 160, 95));
    EXPECT_EQ(LabelRectBetween(CRect(0, 10, 20, 30), CRect(30, 8, 50, 28)), CRect(20, 7, 30, 30));
    EXPECT_EQ(EditTextRect(CSize(90, 20), false, -1), CRect(6, 3, 82, 19));
    EXPECT_EQ(EditTextRect(CSize(24, 20), true, 5), CRect(5, 2, 17, 20));
}

TEST(Skin, TintArithmetic)
{
    for (int t : {0, 1, 90, 127, 128, 200, 255}) {
        EXPECT_EQ(TintChannel(128, t), t);
        EXPECT_EQ(TintChannel(0, t), 0);
        EXPECT_EQ(TintChannel(255, t), 255);
    }
    EXPECT_EQ(TintChannel(64, 100), 50);
    EXPECT_EQ(TintChannel(191, 100), 100 + 63 * 155 / 127);
    EXPECT_EQ(BlendChannel(200, 100, 255), 200);
    EXPECT_EQ(BlendChannel(200, 100, 0), 100);
    EXPECT_EQ(BlendChannel(200, 100, 128), (200 * 128 + 100 * 127) / 255);
}

TEST(Skin, DarkenedTintedFramedAndSourcesUntouched)
{
    QImage base(300, 120, QImage::Format_RGB888);
    base.fill(QColor(200, 100, 40));
    QImage overlay(20, 10, QImage::Format_ARGB32);
    overlay.fill(qRgba(128, 128, 128, 255));
    const QImage baseCopy = base.copy();

    const QImage dark = ComposeSkin(base, overlay, RGB(10, 20, 30), CSize(270, 99), true);
    ASSERT_EQ(dark.size(), QSize(270, 99));
    EXPECT_EQ(QColor(dark.pixel(5, 5)), QColor(50, 25, 10));
    EXPECT_EQ(QColor(dark.pixel(0, 5)), QColor(Qt::black)); // frame
    EXPECT_EQ(QColor(dark.pixel(269, 98)), QColor(Qt::black));
    // The overlay sits at the bottom right, an exact tint where it is opaque.
    EXPECT_EQ(QColor(dark.pixel(265, 95)), QColor(10, 20, 30));
    EXPECT_EQ(QColor(dark.pixel(245, 95)), QColor(50, 25, 10));
    EXPECT_EQ(QColor(dark.pixel(265, 85)), QColor(50, 25, 10));

    const QImage bright = ComposeSkin(base, overlay, RGB(10, 20, 30), CSize(270, 99), false);
    EXPECT_EQ(QColor(bright.pixel(5, 5)), QColor(200, 100, 40));
    EXPECT_EQ(base, baseCopy);
}

TEST(Skin, TargetLargerThanImagesStaysInside)
{
    QImage base(50, 30, QImage::Format_RGB888);
    base.fill(QColor(100, 100, 100));
    QImage overlay(80, 60, QImage::Format_ARGB32);
    overlay.fill(qRgba(255, 255, 255, 255));
    const QImage out = ComposeSkin(base, overlay, RGB(1, 2, 3), CSize(120, 40), true);
    ASSERT_EQ(out.size(), QSize(120, 40));
    // The base lies against the right edge; left of it and below it is black.
    EXPECT_EQ(QColor(out.pixel(30, 10)), QColor(Qt::black));
    EXPECT_EQ(QColor(out.pixel(100, 35)), QColor(Qt::black));
    EXPECT_EQ(QColor(out.pixel(100, 10)), QColor(255, 255, 255));
    // An overlay placed below the base image's last row changes nothing.
    const QImage low = ComposeSkin(base, overlay, RGB(1, 2, 3), CSize(120, 95), false);
    EXPECT_EQ(QColor(low.pixel(100, 10)), QColor(100, 100, 100));
}

TEST(Shade, KeepsTheRestOfTheColour)
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(QColor(200, 100, 255));
    QPainter p(&img);
    DrawShade(p, 200, 2, 2, 8, 8);
    p.end();
    const QColor c(img.pixel(4, 4));
    EXPECT_NEAR(c.red(), 200 * 55 / 255, 1);
    EXPECT_NEAR(c.blue(), 255 * 55 / 255, 1);
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(200, 100, 255));
}

struct FixedMode : IFlowLayoutView {
    int mode = 1;
    int GetLayoutMode() const override { return mode; }
};

TEST(FlowLayout, RowsAndWrapping)
{
    FixedMode view;
    for (int mode : {1, 2}) {
        view.mode = mode;
        const int pitch = mode == 1 ? 109 : 192;
        CFlowLayout f;
        f.m_bounds = CRect(0, 0, 700, 0);
        f.m_pView = &view;
        CRect r;
        f.PlaceSize({331, 102}, &r);
        EXPECT_EQ(r, CRect(7, 7, 338, 109));
        f.PlaceSize({331, 60}, &r);
        EXPECT_EQ(r, CRect(345, 7, 676, 67));
        f.PlaceSize({331, 102}, &r); // does not fit: next row, a fixed pitch down
        EXPECT_EQ(r, CRect(7, 7 + pitch, 338, 7 + pitch + 102));
        EXPECT_EQ(f.m_lastPlaced, r);
    }
}

TEST(FlowLayout, WideFirstWindowAndCoordinateCap)
{
    CFlowLayout f;
    f.m_bounds = CRect(0, 0, 300, 0);
    CRect r;
    f.PlaceSize({669, 102}, &r);
    EXPECT_EQ(r.left, 7); // placed though wider than the bounds
    f.PlaceSize({669, 102}, &r);
    EXPECT_EQ(r.TopLeft(), CPoint(7, 116));
    f.m_y = 40000;
    f.m_x = 7;
    f.PlaceSize({10, 10}, &r);
    EXPECT_EQ(r.top, 32700);
    f.m_x = 50000;
    f.m_bounds.right = 100000;
    f.PlaceSize({10, 10}, &r);
    EXPECT_EQ(r.left, 32700);
}

TEST(TabOrder, ForwardBackwardWrapAndSkip)
{
    QWidget owner;
    auto* a = new QLineEdit("alpha", &owner);
    auto* b = new QPushButton("b", &owner);
    auto* c = new QLineEdit(&owner);
    auto* outside = new QLineEdit(&owner);
    owner.show();
    QApplication::setActiveWindow(&owner);

    CTabOrderList list;
    list.Add(a);
    list.Add(b);
    list.Add(c);
    EXPECT_EQ(list.MoveFocus(true, true), nullptr); // not enabled before the owner exists
    list.SetOwner(&owner);

    outside->setFocus();
    EXPECT_EQ(list.MoveFocus(true, false), a);
    EXPECT_EQ(list.MoveFocus(false, false), c);

    c->setFocus();
    EXPECT_EQ(list.MoveFocus(true, true), a);
    EXPECT_TRUE(a->hasFocus());
    EXPECT_EQ(a->selectedText(), QString("alpha"));

    b->setEnabled(false);
    EXPECT_EQ(list.MoveFocus(true, false), c);
    c->hide();
    EXPECT_EQ(list.MoveFocus(false, false), a); // wraps past the hidden and the disabled
    a->setEnabled(false);
    EXPECT_EQ(list.MoveFocus(true, false), nullptr);
    list.RemoveAll();
    EXPECT_EQ(list.MoveFocus(true, false), nullptr);
}

} // namespace

namespace {

QImage TestSkinBase()
{
    QImage img(300, 120, QImage::Format_RGB888);
    img.fill(QColor(200, 120, 40));
    return img;
}
QImage TestSkinOverlay()
{
    QImage img(40, 20, QImage::Format_ARGB32);
    img.fill(qRgba(0, 0, 0, 0));
    return img;
}

TEST(Skin, FromResourcesDarkensOnlyWindowsThatAreNotCurrent)
{
    RegisterKitImage(90001, &TestSkinBase);
    RegisterKitImage(90002, &TestSkinOverlay);
    QWidget window;
    window.resize(100, 50);
    auto paint = [&](bool current, bool noDarken) {
        QImage out(100, 50, QImage::Format_RGB32);
        QPainter p(&out);
        DrawSkinBackground(p, &window, current, 90001, 90002, RGB(0, 0, 0), false, 0, 0, noDarken);
        return QColor(out.pixel(50, 25));
    };
    EXPECT_EQ(paint(false, false), QColor(50, 30, 10));
    EXPECT_EQ(paint(true, false), QColor(200, 120, 40));
    EXPECT_EQ(paint(false, true), QColor(200, 120, 40));
    // The registered picture itself is never darkened.
    EXPECT_EQ(QColor(LoadKitImage(90001).pixel(250, 10)), QColor(200, 120, 40));
    EXPECT_TRUE(LoadKitImage(123456).isNull());
}

int g_countedMade = 0;
QImage CountedImage()
{
    ++g_countedMade;
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 0));
    return img;
}
QImage ReplacementImage()
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(QColor(0, 0, 255));
    return img;
}

// A registered picture is drawn once, whoever asks for it how often; registering
// another maker for the number replaces it.
TEST(Skin, RegisteredPictureIsDrawnOnceUntilReplaced)
{
    RegisterKitImage(90003, &CountedImage);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QColor(LoadKitImage(90003).pixel(1, 1)), QColor(255, 0, 0));
    EXPECT_EQ(g_countedMade, 1);
    RegisterKitImage(90003, &ReplacementImage);
    EXPECT_EQ(QColor(LoadKitImage(90003).pixel(1, 1)), QColor(0, 0, 255));
}

// Skins drawn again come from those drawn before: each must still be the one its
// tint, size and shading compose, in any order.
TEST(Skin, DrawnAgainIsTheSkinOfItsTintSizeAndShade)
{
    const QImage base = TestSkinBase();
    QImage overlay(40, 20, QImage::Format_ARGB32);
    overlay.fill(qRgba(100, 160, 220, 255));
    struct Case {
        COLORREF tint;
        CSize size;
        bool darken;
    };
    std::vector<Case> cases;
    for (COLORREF tint : {RGB(0, 0, 0), RGB(250, 10, 10)})
        for (CSize size : {CSize(100, 50), CSize(120, 60)})
            for (bool darken : {false, true})
                cases.push_back({tint, size, darken});
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            QImage out(c.size.cx, c.size.cy, QImage::Format_RGB32);
            out.fill(Qt::white);
            QPainter p(&out);
            DrawSkinBackground(p, base, overlay, c.tint, c.size, c.darken);
            p.end();
            EXPECT_EQ(out, ComposeSkin(base, overlay, c.tint, c.size, c.darken))
                << pass << " tint " << c.tint << " " << c.size.cx << "x" << c.size.cy << " darken " << c.darken;
        }
    }
}

// The side-bar background: its gradient runs unbroken from the top left to
// the bottom right corner under the diagonal lines, as one fill of the whole
// picture draws it, whatever pieces it is drawn in.
TEST(SideBar, GradientOfOneFillUnderItsLines)
{
    const QImage bar = LoadKitImage(506);
    ASSERT_EQ(bar.size(), QSize(400, 417));
    QImage whole(400, 417, QImage::Format_RGB32);
    QPainter p(&whole);
    QLinearGradient grad(0, 0, 400, 417);
    grad.setColorAt(0, QColor(255, 255, 255));
    grad.setColorAt(1, QColor(232, 236, 248));
    p.fillRect(whole.rect(), grad);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(220, 226, 242), 1));
    for (int k = -417; k < 400; k += 24)
        p.drawLine(QPointF(k, 417), QPointF(k + 417, 0));
    p.end();
    EXPECT_TRUE(bar.convertToFormat(QImage::Format_RGB32) == whole);
    EXPECT_EQ(QColor(bar.pixel(0, 0)), QColor(255, 255, 255));
}

// The pictures a start draws on a second thread are those the main thread
// draws, taken once; a picture a part of the program makes itself under a
// kit number (the tool windows' badge is a strip's number) still wins.
TEST(KitImagesAhead, SameAsDrawnOnTheMainThreadAndGiveWayToMakers)
{
    ForgetKitImagesForTesting();
    RegisterKitImage(391, &ReplacementImage);
    int left = 0;
    std::thread ahead([&left] { left = DrawKitImagesAhead(); });
    ahead.join();
    EXPECT_EQ(left, 4 + 18 * 4 + 5);
    std::map<int, QImage> taken;
    for (int id : {506, 505, 452, 451, 317, 318, 316, 315, 393, 394, 392, 391, 525})
        taken[id] = LoadKitImage(id);
    // Taken or waiting: a second run draws nothing again.
    EXPECT_EQ(DrawKitImagesAhead(), 0);

    ForgetKitImagesForTesting();
    for (const auto& [id, image] : taken) {
        ASSERT_FALSE(image.isNull()) << id;
        EXPECT_TRUE(image == LoadKitImage(id)) << id;
    }
    EXPECT_EQ(QColor(taken[391].pixel(1, 1)), QColor(0, 0, 255));
    RegisterKitImage(391, nullptr);
    ForgetKitImagesForTesting();
}

// The kit's faces worked out ahead on a second thread leave nothing for
// fontconfig to work out when the kit's own fonts are opened after it, on a
// thread of their own as a new start's main thread would (Qt keeps each
// thread's fonts apart).
TEST(KitFacesAhead, LeaveNothingForTheKitsFontsToWorkOut)
{
    InitGlobalFontsAndBrushes();
    InitFontMetrics();
    std::vector<LOGFONT> kit;
    for (const CFont* font :
         {&g_fontLabel, &g_fontLink, &g_fontLabelBold, &g_fontList, &g_fontListBold, &g_fontLarge, &g_fontTiny,
          &g_fontPopupText, &g_fontDigits16, &g_fontDigits13, &g_fontDigits19, &g_fontDigits27, &g_fontDigits27Narrow,
          &g_fontDigits11, &g_fontDigits11Wide, &g_fontDigits9, &g_fontRaised, &g_fontRaisedBold}) {
        LOGFONT lf;
        ASSERT_TRUE(font->GetLogFont(&lf));
        kit.push_back(lf);
    }

    ForgetFontSubstitutesForTesting();
    int worked = 0;
    std::thread([&worked] { worked = SubstituteKitFacesAhead(); }).join();
    EXPECT_GE(worked, 14);
    const int workedOut = FontSubstitutesWorkedOut();
    const int given = FontSubstitutesRemembered();
    std::thread([&kit] {
        for (const LOGFONT& lf : kit)
            QFontMetrics(CFont::MakeQFont(lf)).height();
    }).join();
    EXPECT_EQ(FontSubstitutesWorkedOut(), workedOut);
    // Every face and size the kit draws with: 8 of Arial's, 6 of Courier's.
    EXPECT_GE(FontSubstitutesRemembered() - given, 14);
}

} // namespace

TEST(TabOrder, AHostedFieldKeepsItsClickFocus)
{
    // A control that hands its focus to an inner field (as the program's
    // edit fields do): joining the order must not take the click away.
    QWidget owner;
    auto* host = new QWidget(&owner);
    auto* inner = new QLineEdit(host);
    inner->setFocusPolicy(Qt::ClickFocus);
    host->setFocusProxy(inner);
    CTabOrderList list;
    list.Add(host);
    EXPECT_TRUE(inner->focusPolicy() & Qt::ClickFocus);
    EXPECT_TRUE(inner->focusPolicy() & Qt::TabFocus);
}
