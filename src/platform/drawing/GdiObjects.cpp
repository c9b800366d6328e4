// Pens, brushes, fonts, bitmaps, regions and the stock objects.
#include "platform/drawing/GdiObjects.h"

#include "platform/drawing/Gdi.h"
#include "platform/drawing/FontStretchMemo.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <array>
#include <mutex>

// ---- System colours -----------------------------------------------------------

COLORREF GetSysColor(int index)
{
    // One line per system colour: equal values are the palette's, not a slip.
    // NOLINTBEGIN(bugprone-branch-clone)
    switch (index) {
    // Each index from the header has its own case; any other index, including the unlisted 25,
    // falls to the default and returns 0.
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    case COLOR_BACKGROUND: return RGB(0, 0, 0);
    case COLOR_ACTIVECAPTION: return RGB(153, 180, 209);
    case COLOR_INACTIVECAPTION: return RGB(191, 205, 219);
    case COLOR_MENU: return RGB(240, 240, 240);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(100, 100, 100);
    case COLOR_MENUTEXT: return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT: return RGB(0, 0, 0);
    case COLOR_ACTIVEBORDER: return RGB(180, 180, 180);
    case COLOR_INACTIVEBORDER: return RGB(244, 247, 252);
    case COLOR_APPWORKSPACE: return RGB(171, 171, 171);
    case COLOR_HIGHLIGHT: return RGB(51, 153, 255);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_HOTLIGHT: return RGB(0, 102, 204);
    default: return 0;
    }
    // NOLINTEND(bugprone-branch-clone)
}

// ---- Base -----------------------------------------------------------------------

bool CGdiObject::DeleteObject()
{
    // Returns true only on the first call after a Create...; a second DeleteObject, or one on an
    // object never made, returns false.
    bool was = m_created;
    m_created = false;
    return was;
}

// ---- Pen ------------------------------------------------------------------------

bool CPen::CreatePen(int style, int width, COLORREF color)
{
    // Only the bits under PS_STYLE_MASK choose the style. A pen of any other style is refused and
    // keeps its previous attributes.
    const int s = style & PS_STYLE_MASK;
    if (s != PS_SOLID && s != PS_NULL && s != PS_INSIDEFRAME)
        return false;
    // The full style value is kept, higher bits included; Style() masks it on the way out.
    m_style = style;
    // A negative width is stored as 0.
    m_width = std::max(0, width);
    // The top byte of the COLORREF is dropped, so only the three colour bytes are kept.
    m_color = color & 0xFFFFFF;
    m_created = true;
    return true;
}

// ---- Brush ----------------------------------------------------------------------

bool CBrush::CreateSolidBrush(COLORREF color)
{
    m_style = BS_SOLID;
    m_color = color & 0xFFFFFF;
    m_created = true;
    return true;
}

bool CBrush::CreateNullBrush()
{
    m_style = BS_NULL;
    // The colour of a null brush is never used for filling; it is set to 0 so that the stored
    // value is the same every time.
    m_color = 0;
    m_created = true;
    return true;
}

// ---- Font -----------------------------------------------------------------------

QString CFont::MapFaceName(const QString& face)
{
    static const struct {
        const char* from;
        const char* to;
    } table[] = {
        {"", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"},
        {"ms shell dlg", "Liberation Sans"},
        {"ms shell dlg 2", "Liberation Sans"},
        {"microsoft sans serif", "Liberation Sans"},
        {"segoe ui", "Liberation Sans"},
        {"tahoma", "Liberation Sans"},
        {"verdana", "Liberation Sans"},
        {"system", "Liberation Sans"},
        {"arial narrow", "Liberation Sans Narrow"},
        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},
        {"consolas", "Liberation Mono"},
        {"lucida console", "Liberation Mono"},
        {"fixedsys", "Liberation Mono"},
        {"terminal", "Liberation Mono"},
        {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},
        {"georgia", "Liberation Serif"},
    };
    // Matching ignores case and surrounding blanks, so " ARIAL " finds the same entry as "Arial".
    // A name not in the table comes back trimmed but with its case unchanged.
    const QString key = face.trimmed().toLower();
    for (const auto& e : table)
        if (key == QLatin1String(e.from))
            return QString::fromLatin1(e.to);
    return face.trimmed();
}

QFont CFont::InterfaceFont()
{
    QFont font(MapFaceName(QStringLiteral("MS Shell Dlg")));
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Weights per thousand, by letter frequency.
int CFont::AverageCharWidth(const QFont& font)
{
    // Fixed-pitch faces take a single advance. Other faces take a weighted sum: the 26 letter
    // weights add up to 834, and with 166 for the space they total 1000. Dividing by 1000
    // therefore gives a weighted mean. For example, if every advance were 6.0, the sum would be
    // 6000 and the result 6.
    QFontMetricsF fm(font);
    if (QFontInfo(font).fixedPitch())
        return qRound(fm.horizontalAdvance(QLatin1Char('x')));
    static const int weights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6, 35, 20,
                                    56, 56, 17, 4,  49,  56, 71, 31, 10, 18, 3, 18, 2};
    double sum = fm.horizontalAdvance(QLatin1Char(' ')) * 166;
    for (int i = 0; i < 26; ++i)
        sum += fm.horizontalAdvance(QLatin1Char(static_cast<char>('a' + i))) * weights[i];
    return qRound(sum / 1000.0);
}

namespace {

// A plain counter read only by WidthMeasurements, so relaxed ordering is enough.
std::atomic<int> g_widthMeasurements{0};

// Measures the face at the font's stretch: loads it at that stretch.
int MeasuredAverageCharWidth(const QFont& font)
{
    g_widthMeasurements.fetch_add(1, std::memory_order_relaxed);
    return CFont::AverageCharWidth(font);
}

QString FontKey(const LOGFONT& lf)
{
    // The fields are joined with slashes, then the face name is appended. Escapement, orientation
    // and the output and clip precisions are not part of the key, so requests that differ only in
    // those share one cached font and one kept stretch.
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8/%9/")
               .arg(lf.lfHeight)
               .arg(lf.lfWidth)
               .arg(lf.lfWeight)
               .arg(lf.lfItalic)
               .arg(lf.lfUnderline)
               .arg(lf.lfStrikeOut)
               .arg(lf.lfQuality)
               .arg(lf.lfPitchAndFamily)
               .arg(lf.lfCharSet) +
           lf.lfFaceName;
}

} // namespace

int CFont::WidthMeasurements() { return g_widthMeasurements.load(std::memory_order_relaxed); }

QFont CFont::MakeQFont(const LOGFONT& lf)
{
    QFont f;
    const QString family = MapFaceName(lf.lfFaceName);
    f.setFamilies({family});
    // A fixed pitch in the low two bits, or the modern family, asks for a monospace fallback; the
    // roman family asks for serif; anything else asks for sans serif. The hint matters only when
    // the mapped face is not installed.
    const int family4 = lf.lfPitchAndFamily & 0xF0;
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || family4 == FF_MODERN)
        f.setStyleHint(QFont::Monospace);
    else if (family4 == FF_ROMAN)
        f.setStyleHint(QFont::Serif);
    else
        f.setStyleHint(QFont::SansSerif);
    // With kerning off and full hinting, advances are whole pixels and do not depend on the
    // neighbouring letter. This is what makes the integer width search below converge.
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    if (lf.lfQuality == 3) // non-antialiased quality
        f.setStyleStrategy(QFont::NoAntialias);
    // Zero and negative weights mean normal; other values are clamped to 1..1000 and passed to Qt
    // unchanged.
    const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp(lf.lfWeight, 1, 1000);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);

    // 13 pixels is the size used when lfHeight is 0.
    int px = 13;
    if (lf.lfHeight < 0) {
        px = -lf.lfHeight;
    } else if (lf.lfHeight > 0) {
        // A cell height: the largest character height whose cell fits.
        QFont probe(f);
        // Cell height grows roughly in proportion to pixel size, so the 100-pixel probe gives a
        // first guess, one pixel above the proportion. The loop then steps down to the largest
        // size whose cell fits. For example, with lfHeight 16 and a 115-pixel probe cell, the
        // guess is 16*100/115+1 = 14, and the loop checks 14, then 13, and so on. Sizes never go
        // below 1.
        probe.setPixelSize(100);
        const int h100 = std::max(1, QFontMetrics(probe).height());
        px = std::max(1, lf.lfHeight * 100 / h100 + 1);
        for (; px > 1; --px) {
            probe.setPixelSize(px);
            if (QFontMetrics(probe).height() <= lf.lfHeight)
                break;
        }
    }
    f.setPixelSize(std::max(1, px));

    if (lf.lfWidth > 0) {
        // The stretch a run before found for the request is measured there
        // alone (the face is loaded at that stretch to draw with it anyway).
        const QString request = FontKey(lf);
        // A kept stretch of 0 stands for the natural width, so the font is tried unstretched. On a
        // match this costs one measurement instead of the whole search. On a mismatch the search
        // below runs as if nothing had been kept.
        if (int kept = 0; FontStretchMemo::Find(request, &kept)) {
            QFont narrowed = f;
            if (kept > 0)
                narrowed.setStretch(kept);
            if (MeasuredAverageCharWidth(narrowed) == lf.lfWidth)
                return narrowed;
        }
        const int natural = std::max(1, MeasuredAverageCharWidth(f));
        bool met = natural == lf.lfWidth;
        if (!met) {
            // The first guess scales the stretch by the ratio of widths. For example, a natural
            // width of 7 and a request of 5 gives round(71.4) = 71 percent. Each following try
            // moves the stretch by one percent towards the request, for at most 12 tries, staying
            // within 1..4000.
            int stretch = std::clamp(qRound(100.0 * lf.lfWidth / natural), 1, 4000);
            // Hinted advances are whole pixels: nudge until the width is met.
            for (int i = 0; i < 12; ++i) {
                f.setStretch(stretch);
                const int got = MeasuredAverageCharWidth(f);
                if (got == lf.lfWidth) {
                    met = true;
                    break;
                }
                stretch += got < lf.lfWidth ? 1 : -1;
                if (stretch < 1 || stretch > 4000)
                    break;
            }
        }
        // A file that cannot be written costs the next run the measuring only.
        if (met)
            FontStretchMemo::Keep(request, natural == lf.lfWidth ? 0 : f.stretch(), nullptr);
    }
    return f;
}

namespace {

// Painting code makes narrowed copies of fonts on every paint; resolving a
// request measures the face, so resolved fonts are kept.
QHash<QString, QFont>& FontCache()
{
    // Function-local statics are built on first use. Every access to the cache goes through
    // FontCacheLock, and CreateFontIndirect, Resolve and ForgetResolvedFonts all take it.
    static QHash<QString, QFont> cache;
    return cache;
}

std::mutex& FontCacheLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

bool CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return false;
    std::lock_guard<std::mutex> lock(FontCacheLock());
    // The description is stored and the object marked made even when the font is not resolved yet.
    // GetLogFont can therefore return it straight away.
    m_lf = *lf;
    m_created = true;
    // A font resolved before is taken at once; a new request waits until it
    // is drawn with or measured (many fonts made at start-up are not used
    // until later, and measuring a face is slow).
    auto it = FontCache().constFind(FontKey(*lf));
    if (it != FontCache().constEnd()) {
        m_qfont = *it;
        m_pending.store(false, std::memory_order_release);
    } else {
        // While pending, m_qfont keeps whatever it held before. GetQFont resolves first, so that
        // old value is never returned.
        m_pending.store(true, std::memory_order_release);
    }
    return true;
}

void CFont::ForgetResolvedFonts()
{
    std::lock_guard<std::mutex> lock(FontCacheLock());
    FontCache().clear();
    FontStretchMemo::Forget();
}

void CFont::Resolve() const
{
    std::lock_guard<std::mutex> lock(FontCacheLock());
    // Pending is checked again under the lock: two threads can both see it set in GetQFont, and
    // only the first one does the work.
    if (!m_pending.load(std::memory_order_relaxed))
        return;
    QHash<QString, QFont>& cache = FontCache();
    const QString key = FontKey(m_lf);
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        // When the cache reaches 512 entries it is emptied as a whole before the new font goes in.
        // Fonts already resolved keep their own copies.
        if (cache.size() >= 512)
            cache.clear();
        // MakeQFont runs while the lock is held, so other fonts being made or resolved wait for
        // this measurement.
        it = cache.insert(key, MakeQFont(m_lf));
    }
    m_qfont = *it;
    // The release store pairs with the acquire load in GetQFont. A thread that sees pending
    // cleared therefore also sees the new m_qfont.
    m_pending.store(false, std::memory_order_release);
}

bool CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, uint8_t italic,
                       uint8_t underline, uint8_t strikeOut, uint8_t charSet, uint8_t outPrecision,
                       uint8_t clipPrecision, uint8_t quality, uint8_t pitchAndFamily, const QString& face)
{
    // Every field is copied, including the ones FontKey ignores, so GetLogFont returns exactly
    // what was asked for.
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    lf.lfFaceName = face;
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* lf) const
{
    // Returns 0 for a font not made yet or a null pointer, and 1 after copying the description.
    if (!m_created || !lf)
        return 0;
    *lf = m_lf;
    return 1;
}

// ---- Bitmap ---------------------------------------------------------------------

CBitmap::~CBitmap() { Release(); }

void CBitmap::Release()
{
    // The context is told first, while the link is still set; the link is cleared afterwards.
    if (m_selectedIn) {
        CDC* dc = m_selectedIn;
        dc->BitmapGone(this);
        m_selectedIn = nullptr;
    }
}

bool CBitmap::CreateFromImage(const QImage& image)
{
    if (image.isNull())
        return false;
    // Both branches give 32 bits per pixel, the only layouts a bitmap holds. Pictures without
    // alpha lose nothing by becoming RGB32.
    QImage converted = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                               : image.convertToFormat(QImage::Format_RGB32);
    if (converted.isNull())
        return false;
    // Swap the picture under a context it is selected into without leaving
    // the context painting on the old one.
    CDC* dc = m_selectedIn;
    // Releasing before the swap and selecting again afterwards means the context never keeps
    // painting on the old picture.
    if (dc)
        Release();
    m_image = converted;
    m_created = true;
    if (dc)
        dc->SelectObject(this);
    return true;
}

bool CBitmap::CreateCompatibleBitmap(CDC*, int width, int height)
{
    // Each side must be 1..32767 pixels; anything else fails without touching the bitmap.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return false;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    // In RGB32 this value is opaque black.
    image.fill(0xFF000000u);
    return CreateFromImage(image);
}

bool CBitmap::DeleteObject()
{
    // Deselecting comes before dropping the picture, so no context is left pointing at an empty
    // image.
    Release();
    m_image = QImage();
    return CGdiObject::DeleteObject();
}

// ---- Stock objects ----------------------------------------------------------------

namespace {

struct StockObjects {
    std::array<CBrush, 6> brushes;
    std::array<CPen, 3> pens;
    CFont systemFont, guiFont, fixedFont, varFont;
    StockObjects()
    {
        // The brush array is indexed by the stock constants 0..5 themselves, so GetStockObject can
        // use the index directly.
        brushes[WHITE_BRUSH].CreateSolidBrush(RGB(255, 255, 255));
        brushes[LTGRAY_BRUSH].CreateSolidBrush(RGB(192, 192, 192));
        brushes[GRAY_BRUSH].CreateSolidBrush(RGB(128, 128, 128));
        brushes[DKGRAY_BRUSH].CreateSolidBrush(RGB(64, 64, 64));
        brushes[BLACK_BRUSH].CreateSolidBrush(RGB(0, 0, 0));
        brushes[NULL_BRUSH].CreateNullBrush();
        pens[0].CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        pens[1].CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        pens[2].CreatePen(PS_NULL, 0, 0);
        // One description is reused. The GUI and variable fonts are the same request as separate
        // objects, and the fixed font keeps the normal weight set for them.
        LOGFONT lf;
        lf.lfFaceName = QStringLiteral("Arial");
        lf.lfHeight = -13;
        lf.lfWeight = FW_BOLD;
        systemFont.CreateFontIndirect(&lf);
        lf.lfHeight = -11;
        lf.lfWeight = FW_NORMAL;
        guiFont.CreateFontIndirect(&lf);
        varFont.CreateFontIndirect(&lf);
        lf.lfFaceName = QStringLiteral("Courier New");
        lf.lfHeight = -13;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        fixedFont.CreateFontIndirect(&lf);
    }
};

StockObjects& Stock()
{
    // Built on the first GetStockObject call; the statics live until the program ends.
    static StockObjects stock;
    return stock;
}

} // namespace

CGdiObject* GetStockObject(int index)
{
    StockObjects& s = Stock();
    switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    // The cast is in range because only the six brush constants, 0..5, reach this line.
    case NULL_BRUSH: return &s.brushes[static_cast<size_t>(index)];
    case WHITE_PEN: return &s.pens[0];
    case BLACK_PEN: return &s.pens[1];
    case NULL_PEN: return &s.pens[2];
    case SYSTEM_FONT: return &s.systemFont;
    case DEFAULT_GUI_FONT:
    // Several names share one object, so selecting either name selects the same font. Indices with
    // no case, such as 9 and 15, give null.
    case DEVICE_DEFAULT_FONT: return &s.guiFont;
    case ANSI_VAR_FONT: return &s.varFont;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return &s.fixedFont;
    default: return nullptr;
    }
}
