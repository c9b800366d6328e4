#pragma once
// The drawing kit: process-wide fonts, brushes and images that every window
// paints with, and the small drawing helpers built on them (marked text,
// label placement, tool-window skins, shades).
//
// The main frame builds the kit once while it is created
// (InitGlobalFontsAndBrushes, then InitFontMetrics); everything here is then
// read-only for the rest of the run. User-interface thread only.
#include "foundation/ColourTable.h"
#include "platform/drawing/GdiObjects.h"
#include "platform/system/Geometry.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QString>

#include <vector>

class CDC;
class QPainter;
class QWidget;

// Fonts (heights are character heights in pixels).
extern CFont g_fontLabel;          // Arial 13: controls, labels, marked text
extern CFont g_fontLink;           // Arial 13 underlined
extern CFont g_fontLabelBold;      // Arial 13 bold
extern CFont g_fontList;           // Arial 11
extern CFont g_fontListBold;       // Arial 11 bold
extern CFont g_fontLarge;          // Arial 23
extern CFont g_fontTiny;           // Arial 9
extern CFont g_fontPopupText;      // Courier New 11
extern CFont g_fontDigits16;       // Courier New 16 bold, width 9
extern CFont g_fontDigits13;       // Courier New 13 bold, width 9
extern CFont g_fontDigits19;       // Courier New 19 bold, width 12
extern CFont g_fontDigits27;       // Courier New 27 bold, width 15
extern CFont g_fontDigits27Narrow; // Courier New 27 bold, width 14
extern CFont g_fontDigits11;       // Courier New 11, width 6
extern CFont g_fontDigits11Wide;   // Courier New 11, width 7
extern CFont g_fontDigits9;        // Courier New 9, width 5
extern CFont g_fontRaised;         // Arial 8: raised and lowered characters
extern CFont g_fontRaisedBold;     // Arial 8 bold

// Brushes made from the active colour table at start-up.
extern CBrush g_brushPanel;   // colour 35
extern CBrush g_brushSideBar; // colour 56
extern CBrush g_brushStrip;   // colour 57
extern CBrush g_brushWarning; // colour 42

// Set once InitGlobalFontsAndBrushes has run.
extern bool g_bKitInitialised;

struct CLabelMetrics {
    LOGFONT labelFont;   // the description g_fontLabel is made from
    int raiseOffset = 0; // added to the text top for a raised character
    int lowerOffset = 0; // added to the text top for a lowered character
    int centringCorrection = 0; // measured when a label is first centred
    int initialised = 0;
};
extern CLabelMetrics g_labelMetrics;

// Layout constants.
inline constexpr int kSheetMarginX = 7;
inline constexpr int kSheetMarginY = 7;
inline constexpr int kLabelGap = 5;
inline constexpr int kLabelGapBelow = 5;

// Makes a font from a face name (Windows names map to the installed
// metric-compatible faces), a character height in pixels, a weight (400
// normal, 700 bold), an average character width (0: the font's own) and
// underlining.
void MakeKitFont(CFont& font, const QString& face, int height, int weight, int averageWidth = 0,
                 bool underline = false);
// The same description as a Qt font (for painters that are not contexts).
QFont KitQFont(const QString& face, int height, int weight, int averageWidth = 0, bool underline = false);

// The context is not needed to make fonts and pictures here; the
// parameters keep the calls of the main frame in their usual form.
// Reads "ColorMode", chooses the colour table, makes the brushes and fonts
// (all but the raised ones) and the side-bar image.
void InitGlobalFontsAndBrushes(CDC* dc = nullptr);
// Makes the raised fonts and fills g_labelMetrics.
void InitFontMetrics(CDC* dc = nullptr);
// Works out fontconfig's substitutions for the faces of the kit's fonts and
// of the interface font at their sizes (SubstituteFacesAhead), for a second
// thread while the main window is made: the main thread then opens them for
// the cost of a copy. Touches no kit object and not Qt's font list. Returns
// how many it worked out.
int SubstituteKitFacesAhead();

// The side-bar background image and the button image strip.
extern QImage g_bmpSideBar;
extern CSize g_sizeSideBar;
inline constexpr int kButtonStripRows = 23;
inline constexpr int kButtonStripCells = 77;
// The first rows have a cell for each of four states, the rest one cell.
inline constexpr int kButtonStripStateRows = 18;
inline constexpr int kButtonCellWidth = 50;
inline constexpr int kButtonCellHeight = 20;
// The strip of every image button's pictures, all of them drawn.
const QImage& ButtonImageStrip();
// The strip with at least the picture of one cell (ButtonStripCell) drawn:
// what a button paints from. Cells are drawn as they are first asked for.
const QImage& ButtonImageStripWithCell(int cell);
// Image size of a strip row; empty outside the strip.
CSize ButtonRowSize(int row);

void LoadSideBarBackground(CDC* dc = nullptr);

// The strip cell an image button shows: 4 x row + state - 1 for rows 0..17
// (state 1 normal, 2 hover, 3 pressed, 4 disabled), row + 54 for rows 18..22
// (one image whatever the state). -1 for a row outside the strip.
int ButtonStripCell(int row, int state);

// Marked text: the character after '^' is raised, the one after '_' lowered;
// the markers are never drawn.
QString StripMarkers(const QString& text);

// Draws marked text at (x, y); width -1 draws without a right limit, else
// drawing stops once x has passed x + width and segments are cut with an
// ellipsis. Returns the x after the last drawn piece.
int DrawMarkedText(QPainter& dc, int width, const QString& text, bool bold, int x, int y);
// Centred in the rectangle, in the label font or its bold form.
void DrawMarkedLabelCentered(QPainter& dc, const QString& text, int left, int top, int right, int bottom, bool bold);

// Label placement beside a child control of the window being painted (the
// control's geometry in its parent's client coordinates). A gap of -1 means
// the kit's label gap. The label is drawn in the painter's current font.
void DrawLabelLeftOf(QPainter& dc, const QWidget* control, const QString& text, int gap = -1);
void DrawLabelRightOf(QPainter& dc, const QWidget* control, const QString& text, bool bold = false, int gap = -1,
                      bool marked = false);
void DrawLabelBelow(QPainter& dc, const QWidget* control, const QString& text, int gap = -1);
void DrawLabelBetween(QPainter& dc, const QWidget* first, const QWidget* second, const QString& text);

// The same placements as rectangles (text size given), for layout code.
CRect LabelRectLeftOf(const CRect& control, CSize text, int gap = -1);
CRect LabelRectRightOf(const CRect& control, CSize text, int gap = -1);
CRect LabelRectBelow(const CRect& control, int gap = -1);
CRect LabelRectBetween(const CRect& first, const CRect& second);

// The formatting rectangle of a single-line input field of the given window
// size: shrunk by 1 without a border, by the margin left and right (-1
// means 5), its top moved down 2 and its right edge left 2.
CRect EditTextRect(CSize windowSize, bool hasBorder, int margin);

// Skin tint arithmetic: one overlay channel o modulating one tint channel t.
constexpr int TintChannel(int o, int t) { return o < 128 ? o * t / 128 : t + (o - 128) * (255 - t) / 127; }
// Alpha blending of one channel.
constexpr int BlendChannel(int value, int old, int alpha) { return (value * alpha + old * (255 - alpha)) / 255; }

// Composes a tool-window skin of the target size from a base image (24 bits)
// and an overlay with alpha: darkened to a quarter unless `darken` is false,
// the overlay tinted and blended in at the bottom right, a black frame
// around. Works on a copy; the sources are never changed. Pixels outside the
// base image are left black.
QImage ComposeSkin(const QImage& base, const QImage& overlay, COLORREF tint, CSize target, bool darken);
// Draws the composed skin at (0, 0); the skins drawn last are kept and drawn
// again without composing them anew.
void DrawSkinBackground(QPainter& dc, const QImage& base, const QImage& overlay, COLORREF tint, CSize target,
                        bool darken);

// The same from the skin's bitmap resources: the target is (cx, cy) with
// useGivenSize, else the window's client size; the base is darkened unless
// noDarken is set or the window is the sheet's current window.
void DrawSkinBackground(QPainter& dc, const QWidget* window, bool windowIsCurrent, int baseBitmapId,
                        int overlayBitmapId, COLORREF tint, bool useGivenSize, int cx, int cy, bool noDarken);

// Darkens a rectangle: each pixel keeps (255 - alpha) / 255 of its colour.
void DrawShade(QPainter& dc, int alpha, int left, int top, int right, int bottom);

// Images of the kit by resource number, drawn in code: 451 and 452 (remove
// button, pressed and normal), 505 (the six check-box images), 506 (side-bar
// background) and the button strip images. Other parts of the program add
// their own with RegisterKitImage. A null image when the number is unknown.
// Each picture is drawn (or its maker run) once; later calls share it.
QImage LoadKitImage(int id);
using KitImageMaker = QImage (*)();
void RegisterKitImage(int id, KitImageMaker maker);
// Draws the kit's pictures that every start shows (the side-bar background,
// the check boxes, the remove button and the button strip) for LoadKitImage
// and the strip to take, skipping those the main thread has drawn already.
// Meant for a second thread while the main window is made: it uses QImage
// and QPainter only and shares nothing unguarded with the main thread.
// Returns how many pictures it left for the main thread.
int DrawKitImagesAhead();
// Forgets every picture drawn so far, on either thread (tests).
void ForgetKitImagesForTesting();
