#pragma once
// Drawing objects selected into a device context: pens, brushes, fonts,
// bitmaps and regions, with the constants the drawing code uses.
//
// Objects are created empty and made with their Create... calls; DeleteObject
// empties them again. They are not copyable. A device context keeps its own
// copy of the pen, brush and font attributes when they are selected, so an
// object may be changed or destroyed while selected without harm; a bitmap
// deselects itself from its memory context when it is deleted.
#include "platform/system/Geometry.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>

class CDC;

// ---- Constants --------------------------------------------------------------

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_STYLE_MASK = 0x0000000F;

// Brush styles and hatches.
constexpr unsigned BS_SOLID = 0;
constexpr unsigned BS_NULL = 1;
constexpr unsigned BS_HOLLOW = BS_NULL;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;

// Font weights, character sets, qualities, pitch and family.
constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_LIGHT = 300;
constexpr int FW_NORMAL = 400;
constexpr int FW_MEDIUM = 500;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_BOLD = 700;
constexpr int FW_HEAVY = 900;
constexpr uint8_t ANSI_CHARSET = 0;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t OUT_DEFAULT_PRECIS = 0;
constexpr uint8_t CLIP_DEFAULT_PRECIS = 0;
constexpr uint8_t DEFAULT_QUALITY = 0;
constexpr uint8_t ANTIALIASED_QUALITY = 4;
constexpr uint8_t CLEARTYPE_QUALITY = 5;
constexpr uint8_t DEFAULT_PITCH = 0;
constexpr uint8_t FIXED_PITCH = 1;
constexpr uint8_t VARIABLE_PITCH = 2;
constexpr uint8_t FF_DONTCARE = 0x00;
constexpr uint8_t FF_ROMAN = 0x10;
constexpr uint8_t FF_SWISS = 0x20;
constexpr uint8_t FF_MODERN = 0x30;

// Clip area results.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// System colours (GetSysColor). Fixed values, so drawing does not depend on
// the desktop theme.
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
COLORREF GetSysColor(int index);

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- Descriptions -------------------------------------------------------------

// A font request. lfHeight < 0 asks for a character (em) height of -lfHeight
// pixels, lfHeight > 0 for a cell height (ascent + descent), 0 for the default
// size. lfWidth is the average character width in pixels, 0 for the natural one.
struct LOGFONT {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = FW_DONTCARE;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = DEFAULT_CHARSET;
    uint8_t lfOutPrecision = OUT_DEFAULT_PRECIS;
    uint8_t lfClipPrecision = CLIP_DEFAULT_PRECIS;
    uint8_t lfQuality = DEFAULT_QUALITY;
    uint8_t lfPitchAndFamily = DEFAULT_PITCH;
    QString lfFaceName;
};

// Metrics of the font selected in a context, in pixels.
constexpr uint8_t TMPF_FIXED_PITCH = 0x01; // set for variable-pitch fonts, as on the original platform
struct TEXTMETRIC {
    int tmHeight = 0; // ascent + descent
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0; // tmHeight - character height
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
    uint8_t tmItalic = 0;
    uint8_t tmUnderlined = 0;
    uint8_t tmStruckOut = 0;
    uint8_t tmPitchAndFamily = 0;
};

// ---- Objects -------------------------------------------------------------------

class CGdiObject {
public:
    enum class Kind { Pen, Brush, Font, Bitmap };
    virtual ~CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    Kind GetKind() const { return m_kind; }
    // Non-null once the object has been made.
    const void* GetSafeHandle() const { return m_created ? this : nullptr; }
    bool IsCreated() const { return m_created; }
    virtual bool DeleteObject();

protected:
    explicit CGdiObject(Kind kind) : m_kind(kind) {}
    Kind m_kind;
    bool m_created = false;
};

class CPen : public CGdiObject {
public:
    CPen() : CGdiObject(Kind::Pen) {}
    CPen(int style, int width, COLORREF color) : CPen() { CreatePen(style, width, color); }
    bool CreatePen(int style, int width, COLORREF color);

    int Style() const { return m_style & PS_STYLE_MASK; }
    int Width() const { return m_width; }
    COLORREF Color() const { return m_color; }

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
};

class CBitmap;

class CBrush : public CGdiObject {
public:
    CBrush() : CGdiObject(Kind::Brush) {}
    explicit CBrush(COLORREF color) : CBrush() { CreateSolidBrush(color); }
    bool CreateSolidBrush(COLORREF color);
    // A brush that fills nothing.
    bool CreateNullBrush();

    unsigned Style() const { return m_style; }
    COLORREF Color() const { return m_color; }

private:
    unsigned m_style = BS_SOLID;
    COLORREF m_color = 0;
};

class CFont : public CGdiObject {
public:
    CFont() : CGdiObject(Kind::Font) {}
    bool CreateFontIndirect(const LOGFONT* lf);
    bool CreateFont(int height, int width, int escapement, int orientation, int weight, uint8_t italic,
                    uint8_t underline, uint8_t strikeOut, uint8_t charSet, uint8_t outPrecision, uint8_t clipPrecision,
                    uint8_t quality, uint8_t pitchAndFamily, const QString& face);
    // Returns the description the font was made from.
    int GetLogFont(LOGFONT* lf) const;

    // The Qt font; a request is measured and sized when first asked for.
    const QFont& GetQFont() const
    {
        if (m_pending.load(std::memory_order_acquire))
            Resolve();
        return m_qfont;
    }
    // The face that draws a requested face name ("Arial" is drawn with
    // Liberation Sans, "Courier New" with Liberation Mono, and so on).
    static QString MapFaceName(const QString& face);
    // The face and size of the program's own interface (ribbon, panes,
    // panels, dialogs): the dialog face at 8 points (11 pixels), drawn with
    // the metric-compatible stand-in, whatever the desktop's default font.
    static QFont InterfaceFont();
    // The Qt font for a request, sized and narrowed as the request says.
    static QFont MakeQFont(const LOGFONT& lf);
    // Average character width of a Qt font in pixels: the advance of 'x' for
    // fixed-pitch faces, else the frequency-weighted average of the lower-case
    // letters and the space.
    static int AverageCharWidth(const QFont& font);
    // How many times a face has been measured to narrow a font to the width
    // asked for, in this run (tests).
    static int WidthMeasurements();
    // Forgets the fonts resolved so far and the stretches read from the
    // kept file: fonts made from now on are resolved afresh (tests).
    static void ForgetResolvedFonts();

private:
    void Resolve() const;

    LOGFONT m_lf;
    mutable QFont m_qfont;
    mutable std::atomic<bool> m_pending{false};
};

// A bitmap is a QImage of 32 bits per pixel: Format_RGB32 for opaque pictures,
// Format_ARGB32_Premultiplied for pictures with alpha. In memory the bytes of a
// pixel are blue, green, red, alpha.
class CBitmap : public CGdiObject {
public:
    CBitmap() : CGdiObject(Kind::Bitmap) {}
    ~CBitmap() override;

    // An opaque bitmap (black) of the given size; the context is not needed.
    bool CreateCompatibleBitmap(CDC* dc, int width, int height);
    // Takes a picture; formats with alpha are premultiplied, others made opaque.
    bool CreateFromImage(const QImage& image);
    bool DeleteObject() override;

    CSize GetSize() const { return {m_image.width(), m_image.height()}; }
    // Direct pixel access. Do not assign a new picture while the bitmap is
    // selected into a context; use CreateFromImage, which reselects it. A
    // shallow copy taken while selected shares the pixels being drawn.
    QImage& GetImage() { return m_image; }
    const QImage& GetImage() const { return m_image; }

private:
    friend class CDC;
    void Release();
    QImage m_image;
    CDC* m_selectedIn = nullptr;
};

// Stock objects, made on first use and kept for the run.
CGdiObject* GetStockObject(int index);
