#pragma once
// Drawing in device-context terms over QPainter.
//
// A CDC draws through a QPainter on a widget (CPaintDC, inside a paint
// event), on the bitmap selected into a memory context (CreateCompatibleDC),
// or through a painter someone else owns (printing, rendering into an image).
// It keeps the selected pen, brush and font, the text and background colours,
// the background mode, the viewport origin and a clip
// region, with Win32's conventions: integer pixels, rectangles that exclude
// their right and bottom edges, lines that exclude their last point, COLORREF
// colours, no anti-aliasing for shapes. A new context has a black one-pixel
// pen, a white brush, the default GUI font, black text on an opaque white
// background.
#include "platform/drawing/GdiObjects.h"

#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <memory>
#include <vector>

class QWidget;
class QPaintDevice;

// DrawText format flags.
constexpr unsigned DT_TOP = 0x00000000;
constexpr unsigned DT_LEFT = 0x00000000;
constexpr unsigned DT_CENTER = 0x00000001;
constexpr unsigned DT_RIGHT = 0x00000002;
constexpr unsigned DT_VCENTER = 0x00000004; // single line only
constexpr unsigned DT_BOTTOM = 0x00000008;  // single line only
constexpr unsigned DT_WORDBREAK = 0x00000010;
constexpr unsigned DT_SINGLELINE = 0x00000020;
constexpr unsigned DT_EXPANDTABS = 0x00000040;
constexpr unsigned DT_TABSTOP = 0x00000080; // bits 8-15 give the tab width in characters
constexpr unsigned DT_NOCLIP = 0x00000100;
constexpr unsigned DT_EXTERNALLEADING = 0x00000200;
constexpr unsigned DT_CALCRECT = 0x00000400;
constexpr unsigned DT_NOPREFIX = 0x00000800;
constexpr unsigned DT_INTERNAL = 0x00001000;
constexpr unsigned DT_EDITCONTROL = 0x00002000;
constexpr unsigned DT_PATH_ELLIPSIS = 0x00004000;
constexpr unsigned DT_END_ELLIPSIS = 0x00008000;
constexpr unsigned DT_MODIFYSTRING = 0x00010000;
constexpr unsigned DT_RTLREADING = 0x00020000;
constexpr unsigned DT_WORD_ELLIPSIS = 0x00040000;
constexpr unsigned DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr unsigned DT_HIDEPREFIX = 0x00100000;
constexpr unsigned DT_PREFIXONLY = 0x00200000;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Text alignment for TextOut.
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;

// Raster operations.
constexpr unsigned SRCCOPY = 0x00CC0020;

// Mapping modes (only MM_TEXT: one logical unit is one device pixel).
constexpr int MM_TEXT = 1;

// GetDeviceCaps.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

class CDC {
public:
    CDC();
    // Draws through a painter that stays owned by the caller and must outlive
    // this context. The painter's transform at this moment is the device space.
    explicit CDC(QPainter* painter);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory context: it draws on the bitmap selected into it (a one-pixel
    // bitmap until then). The reference context is not needed.
    bool CreateCompatibleDC(CDC* reference);
    bool DeleteDC();
    bool Attach(QPainter* painter);
    void Detach();

    const void* GetSafeHdc() const { return m_painter ? this : nullptr; }
    QPainter* GetPainter() const { return m_painter; }
    QPaintDevice* GetDevice() const;
    // The picture a memory context draws on (null for other contexts).
    QImage* GetTargetImage() const;

    // ---- Objects
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    // Memory contexts only; returns the previous bitmap, or null when the
    // bitmap is selected into another context or this is not a memory context.
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectObject(CGdiObject* object);
    CPen* GetCurrentPen() const { return m_s.pen; }
    CBitmap* GetCurrentBitmap() const { return m_bitmap; }

    // ---- Attributes
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_s.textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_s.bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_s.bkMode; }
    int SetPolyFillMode(int mode);
    unsigned SetTextAlign(unsigned align);
    int SetMapMode(int mode);

    // ---- Coordinates: device = logical + viewport origin.
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(CPoint p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const { return m_s.viewportOrg; }
    void DPtoLP(CPoint* p) const;
    void DPtoLP(CRect* r) const;
    int GetDeviceCaps(int index) const;

    // ---- Saved states: SaveDC returns the level; RestoreDC(-1) restores the
    // last one, RestoreDC(n) the one SaveDC returned n for (and drops later ones).
    int SaveDC();
    bool RestoreDC(int saved);

    // ---- Clipping: rectangles are in logical coordinates; results are region types.
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(const CRect& r) { return ExcludeClipRect(r.left, r.top, r.right, r.bottom); }
    // The smallest rectangle around the visible area, in logical coordinates.
    int GetClipBox(CRect* rect) const;
    // Whether any part of the rectangle (logical coordinates) is visible.
    bool RectVisible(const CRect& rect) const;
    // ---- Filling and shapes
    void FillSolidRect(const CRect& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FillSolidRect(const CRect* rect, COLORREF color)
    {
        if (rect)
            FillSolidRect(*rect, color);
    }
    void FillRect(const CRect& rect, CBrush* brush);
    void FillRect(const CRect* rect, CBrush* brush)
    {
        if (rect)
            FillRect(*rect, brush);
    }
    void Draw3dRect(const CRect& rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    bool Polygon(const CPoint* points, int count);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(CPoint p, COLORREF color) { return SetPixel(p.x, p.y, color); }
    // The colour at a point of a memory context; CLR_INVALID outside the
    // bitmap or the clip region, or on other contexts.
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(CPoint p) const { return GetPixel(p.x, p.y); }

    // ---- Copying pixels
    bool BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, unsigned rop);
    // Draws a picture unchanged at a point (a device-independent copy).
    bool DrawImage(int x, int y, const QImage& image);

    // ---- Text
    // Returns the height of the text; with DT_VCENTER or DT_BOTTOM the offset
    // from the rectangle's top to the bottom of the text. With DT_CALCRECT
    // nothing is drawn and the rectangle's right and bottom are set.
    int DrawText(const QString& text, CRect* rect, unsigned format);
    int DrawText(const QString& text, CRect& rect, unsigned format) { return DrawText(text, &rect, format); }
    bool TextOut(int x, int y, const QString& text);
    CSize GetTextExtent(const QString& text) const;
    bool GetTextMetrics(TEXTMETRIC* tm) const;
    const QFont& GetQFont() const { return m_s.qfont; }

protected:
    // Context kinds set up by derived classes.
    bool BeginOn(QPaintDevice* device); // owned painter
    void EndPainter();
    QRegion m_systemClip; // the paint event's region, when any (device coordinates)
    // The size a measuring context reports as its own (its window's), drawn
    // on a far smaller scratch picture; invalid: the device's.
    QSize m_reportedSize;

private:
    struct State {
        CPen* pen = nullptr;
        CBrush* brush = nullptr;
        CFont* font = nullptr;
        // Attributes copied at selection.
        int penStyle = PS_SOLID;
        int penWidth = 1;
        COLORREF penColor = 0;
        unsigned brushStyle = BS_SOLID;
        COLORREF brushColor = 0xFFFFFF;
        QFont qfont;
        COLORREF textColor = 0;
        COLORREF bkColor = 0xFFFFFF;
        int bkMode = OPAQUE;
        int polyFillMode = ALTERNATE;
        unsigned textAlign = 0;
        CPoint viewportOrg;
        bool hasClip = false;
        QRegion clip; // device coordinates
        CBitmap* bitmap = nullptr;
    };

    void InitState();
    void ApplyTransform();
    void ApplyClip();
    void Reapply();
    QRect DeviceBounds() const;
    QRegion VisibleRegion() const; // device coordinates
    QPen MakeQPen() const;
    QBrush MakeQBrush() const;
    QBrush QBrushOf(const CBrush* brush) const;
    bool HasPen() const { return m_s.penStyle != PS_NULL; }
    bool HasBrush() const { return m_s.brushStyle != BS_NULL; }
    void FillLogical(const QRect& r, const QBrush& brush);
    bool BlitImage(const QRect& dst, const QImage& srcImage, const QRect& srcRect, unsigned rop);
    const QImage* SourceImage(CDC* src) const;
    void DrawTextLine(int x, int y, const QString& line, int underline, bool expandTabs, int tabWidth);
    int LineAdvance(const QString& line, bool expandTabs, int tabWidth) const;

    QPainter* m_painter = nullptr;
    bool m_ownPainter = false;
    bool m_memory = false;
    QTransform m_base;
    bool m_hasOuterClip = false; // the clip an attached painter came with
    QRegion m_outerClip;
    CBitmap* m_bitmap = nullptr;
    std::unique_ptr<CBitmap> m_defaultBitmap;
    State m_s;
    std::vector<State> m_saved;

    friend class CBitmap;
    friend class CMemDC;
    void BitmapGone(CBitmap* bitmap);
};

struct PAINTSTRUCT {
    CRect rcPaint;
    bool fErase = false;
};

// The context of a paint event: construct it inside the widget's paint
// handler. Its clip box is the area being painted.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(QWidget* widget);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;
    QWidget* m_pWnd = nullptr;
};

// A context for measuring text and reading metrics outside a paint event.
// What is drawn on it is discarded; windows repaint through their paint handler.
class CClientDC : public CDC {
public:
    explicit CClientDC(QWidget* widget = nullptr);
    ~CClientDC() override;
    QWidget* m_pWnd = nullptr;

private:
    QImage m_scratch; // a pixel: what is drawn here is never shown
};

// Off-screen drawing for one paint: GetDC() is a memory context of the size
// of the rectangle (or of the widget's part within the target's clip box,
// reporting the target's visible area as its own), in the same coordinates as
// the target; on destruction its picture is copied to the target's visible area.
class CMemDC {
public:
    CMemDC(CDC& target, const CRect& rect);
    CMemDC(CDC& target, QWidget* widget);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;
    CDC& GetDC() { return m_mem; }
    // Drop the picture instead of copying it at destruction.
    void Discard() { m_discard = true; }

private:
    void Init();
    CDC& m_target;
    CRect m_rect;
    CDC m_mem;
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    bool m_discard = false;
};
