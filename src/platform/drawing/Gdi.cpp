// Device contexts over QPainter: state, clipping, shapes and pixel copies.
#include "platform/drawing/Gdi.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Builds a rectangle whose right and bottom edges are exclusive: RectOf(2, 3, 5, 7) covers x 2 to
// 4 and y 3 to 6, a 3 by 4 rectangle at (2, 3).
QRect RectOf(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

// Accepts the corners in either order, so (5, 7, 2, 3) gives the same 3 by 4 rectangle at (2, 3)
// as (2, 3, 5, 7).
QRect Normalized(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    return RectOf(left, top, right, bottom);
}

// NULLREGION, SIMPLEREGION or COMPLEXREGION for a clip area.
int RegionType(const QRegion& region)
{
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

// ---- Life cycle -------------------------------------------------------------------

CDC::CDC() { InitState(); }

CDC::CDC(QPainter* painter) : CDC() { Attach(painter); }

CDC::~CDC() { DeleteDC(); }

// Resets every attribute to the stock pen, brush and font and drops all saved levels; a font's
// QFont is copied here so text drawing need not ask the font again.
void CDC::InitState()
{
    m_s = State();
    m_s.pen = static_cast<CPen*>(GetStockObject(BLACK_PEN));
    m_s.brush = static_cast<CBrush*>(GetStockObject(WHITE_BRUSH));
    m_s.font = static_cast<CFont*>(GetStockObject(DEFAULT_GUI_FONT));
    m_s.qfont = m_s.font->GetQFont();
    m_saved.clear();
}

// Starts a painter this object owns on the device; on failure nothing is changed and m_painter
// keeps its old value. The base transform is identity because the painter is fresh, and Reapply
// pushes the current state (origin, clip, hints) onto it.
bool CDC::BeginOn(QPaintDevice* device)
{
    auto* painter = new QPainter;
    if (!painter->begin(device)) {
        delete painter;
        return false;
    }
    m_painter = painter;
    m_ownPainter = true;
    m_base = QTransform();
    Reapply();
    return true;
}

void CDC::EndPainter()
{
    if (m_painter && m_ownPainter) {
        m_painter->end();
        delete m_painter;
    }
    m_painter = nullptr;
    m_ownPainter = false;
}

// Takes over a caller's active painter: its transform and clip become the base and outer clip
// every later transform and clip is composed with. The painter state is saved so that Detach's
// restore hands it back as it was.
bool CDC::Attach(QPainter* painter)
{
    if (!painter || !painter->isActive())
        return false;
    DeleteDC();
    m_painter = painter;
    m_ownPainter = false;
    m_base = painter->transform();
    m_hasOuterClip = painter->hasClipping();
    m_outerClip = m_hasOuterClip ? painter->clipRegion() : QRegion();
    painter->save();
    Reapply();
    return true;
}

void CDC::Detach()
{
    if (m_painter && !m_ownPainter) {
        m_painter->restore();
        m_painter = nullptr;
    }
}

// The argument is not read. A memory context starts with its own 1 by 1 bitmap so that it always
// has a picture to paint on; if the painter cannot start, the context is emptied again.
bool CDC::CreateCompatibleDC(CDC*)
{
    DeleteDC();
    m_defaultBitmap = std::make_unique<CBitmap>();
    m_defaultBitmap->CreateCompatibleBitmap(nullptr, 1, 1);
    m_memory = true;
    m_bitmap = m_defaultBitmap.get();
    m_bitmap->m_selectedIn = this;
    m_s.bitmap = m_bitmap;
    if (!BeginOn(&m_bitmap->m_image)) {
        DeleteDC();
        return false;
    }
    return true;
}

// Returns whether a painter was held. The painter is released before the bitmap is unselected, and
// InitState runs last so the context is left in its freshly constructed state.
bool CDC::DeleteDC()
{
    const bool had = m_painter != nullptr;
    if (m_ownPainter)
        EndPainter();
    else
        Detach();
    if (m_bitmap && m_bitmap->m_selectedIn == this)
        m_bitmap->m_selectedIn = nullptr;
    m_bitmap = nullptr;
    m_defaultBitmap.reset();
    m_memory = false;
    m_reportedSize = QSize();
    m_systemClip = QRegion();
    m_hasOuterClip = false;
    m_outerClip = QRegion();
    InitState();
    return had;
}

// The bitmap is cleared from saved levels so RestoreDC cannot select it again; if it is the
// current one, painting moves to the default bitmap, and BeginOn reapplies the current origin and
// clip there.
void CDC::BitmapGone(CBitmap* bitmap)
{
    for (State& s : m_saved)
        if (s.bitmap == bitmap)
            s.bitmap = nullptr;
    if (bitmap != m_bitmap)
        return;
    EndPainter();
    bitmap->m_selectedIn = nullptr;
    m_bitmap = m_defaultBitmap.get();
    m_s.bitmap = m_bitmap;
    if (m_bitmap) {
        m_bitmap->m_selectedIn = this;
        BeginOn(&m_bitmap->m_image);
    }
}

QPaintDevice* CDC::GetDevice() const { return m_painter ? m_painter->device() : nullptr; }

// Only a memory context exposes its picture; a context over a widget or an attached painter gives
// null.
QImage* CDC::GetTargetImage() const { return m_memory && m_bitmap ? &m_bitmap->m_image : nullptr; }

// ---- Painter state ----------------------------------------------------------------

void CDC::ApplyTransform()
{
    // The viewport origin is applied before the base transform: with origin (-10, -20), logical
    // point (15, 25) goes to (5, 5) and only then through the base.
    if (m_painter)
        m_painter->setTransform(QTransform::fromTranslate(m_s.viewportOrg.x, m_s.viewportOrg.y) * m_base);
}

void CDC::ApplyClip()
{
    if (!m_painter)
        return;
    if (!m_s.hasClip && !m_hasOuterClip) {
        m_painter->setClipping(false);
        return;
    }
    // The context's own clip is intersected with the clip the attached painter already had, so
    // drawing never leaves the caller's clip.
    QRegion clip = m_s.hasClip ? m_s.clip : m_outerClip;
    if (m_s.hasClip && m_hasOuterClip)
        clip &= m_outerClip;
    // Clip regions are kept in base coordinates, without the viewport origin, so the painter is
    // switched to the base transform while the clip is set and its full transform is put back
    // afterwards.
    const QTransform t = m_painter->transform();
    m_painter->setTransform(m_base);
    m_painter->setClipRegion(clip);
    m_painter->setTransform(t);
}

void CDC::Reapply()
{
    if (!m_painter)
        return;
    // An attached painter may carry other hints and modes; drawing here assumes pixel-exact,
    // unblended output.
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    ApplyTransform();
    ApplyClip();
}

// Bounds in base coordinates, taken in this order: a memory picture's rect, a reported size, a
// widget's rect, else the device's size; for an attached painter the device rectangle is mapped
// back through the inverse of the base transform.
QRect CDC::DeviceBounds() const
{
    if (!m_painter)
        return QRect();
    if (QImage* image = GetTargetImage())
        return image->rect();
    if (m_reportedSize.isValid())
        return QRect(QPoint(0, 0), m_reportedSize);
    QPaintDevice* dev = m_painter->device();
    QRect r(0, 0, dev->width(), dev->height());
    if (dev->devType() == QInternal::Widget)
        r = static_cast<QWidget*>(dev)->rect();
    if (!m_base.isIdentity())
        r = m_base.inverted().mapRect(r);
    return r;
}

// Every clip is intersected in base coordinates; an empty system clip means none was set, not that
// nothing is visible.
QRegion CDC::VisibleRegion() const
{
    QRegion r(DeviceBounds());
    if (!m_systemClip.isEmpty())
        r &= m_systemClip;
    if (m_hasOuterClip)
        r &= m_outerClip;
    if (m_s.hasClip)
        r &= m_s.clip;
    return r;
}

// ---- Objects ----------------------------------------------------------------------

CPen* CDC::SelectObject(CPen* pen)
{
    // A null or uncreated pen is refused with null and no change. Its style, width and colour are
    // copied into the state here, and drawing reads these copies rather than the pen.
    if (!pen || !pen->IsCreated())
        return nullptr;
    CPen* old = m_s.pen;
    m_s.pen = pen;
    m_s.penStyle = pen->Style();
    m_s.penWidth = pen->Width();
    m_s.penColor = pen->Color();
    return old;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (!brush || !brush->IsCreated())
        return nullptr;
    CBrush* old = m_s.brush;
    m_s.brush = brush;
    m_s.brushStyle = brush->Style();
    m_s.brushColor = brush->Color();
    return old;
}

CFont* CDC::SelectObject(CFont* font)
{
    if (!font || !font->IsCreated())
        return nullptr;
    CFont* old = m_s.font;
    m_s.font = font;
    m_s.qfont = font->GetQFont();
    return old;
}

// Only memory contexts take bitmaps. Selecting the current one returns it unchanged; a bitmap held
// by another context is refused. If painting cannot start on the new bitmap, the default one is
// selected again and null is returned.
CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (!m_memory || !bitmap || !bitmap->IsCreated())
        return nullptr;
    if (bitmap == m_bitmap)
        return bitmap;
    if (bitmap->m_selectedIn && bitmap->m_selectedIn != this)
        return nullptr;
    CBitmap* old = m_bitmap;
    EndPainter();
    if (old)
        old->m_selectedIn = nullptr;
    m_bitmap = bitmap;
    m_s.bitmap = bitmap;
    bitmap->m_selectedIn = this;
    if (!BeginOn(&bitmap->m_image)) {
        bitmap->m_selectedIn = nullptr;
        m_bitmap = m_defaultBitmap.get();
        m_s.bitmap = m_bitmap;
        m_bitmap->m_selectedIn = this;
        BeginOn(&m_bitmap->m_image);
        return nullptr;
    }
    return old;
}

// Dispatches on the object's kind to the typed overloads, so the old object returned is of the
// same kind as the one passed.
CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    if (!object)
        return nullptr;
    switch (object->GetKind()) {
    case CGdiObject::Kind::Pen: return SelectObject(static_cast<CPen*>(object));
    case CGdiObject::Kind::Brush: return SelectObject(static_cast<CBrush*>(object));
    case CGdiObject::Kind::Font: return SelectObject(static_cast<CFont*>(object));
    case CGdiObject::Kind::Bitmap: return SelectObject(static_cast<CBitmap*>(object));
    }
    return nullptr;
}

// ---- Attributes -------------------------------------------------------------------

COLORREF CDC::SetTextColor(COLORREF color)
{
    COLORREF old = m_s.textColor;
    // Only the low 24 bits are kept: 0x01FF0000 is stored as 0xFF0000.
    m_s.textColor = color & 0xFFFFFF;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    COLORREF old = m_s.bkColor;
    m_s.bkColor = color & 0xFFFFFF;
    return old;
}

int CDC::SetBkMode(int mode)
{
    // Any other mode returns 0 and leaves the current mode as it was.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    int old = m_s.bkMode;
    m_s.bkMode = mode;
    return old;
}

int CDC::SetPolyFillMode(int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    int old = m_s.polyFillMode;
    m_s.polyFillMode = mode;
    return old;
}

unsigned CDC::SetTextAlign(unsigned align)
{
    unsigned old = m_s.textAlign;
    m_s.textAlign = align;
    return old;
}

// Only MM_TEXT is accepted and nothing is stored; any other mode returns 0.
int CDC::SetMapMode(int mode) { return mode == MM_TEXT ? MM_TEXT : 0; }

CPoint CDC::SetViewportOrg(int x, int y)
{
    CPoint old = m_s.viewportOrg;
    m_s.viewportOrg = CPoint(x, y);
    ApplyTransform();
    return old;
}

void CDC::DPtoLP(CPoint* p) const
{
    // Subtracts the origin: device point (5, 5) with origin (-10, -20) becomes (15, 25).
    if (p)
        p->Offset(-m_s.viewportOrg.x, -m_s.viewportOrg.y);
}

void CDC::DPtoLP(CRect* r) const
{
    if (r)
        r->OffsetRect(-m_s.viewportOrg.x, -m_s.viewportOrg.y);
}

int CDC::GetDeviceCaps(int index) const
{
    QPaintDevice* dev = GetDevice();
    if (!dev)
        return 0;
    switch (index) {
    // Uses DeviceBounds, so a client context reports its widget's size, not that of its 1 by 1
    // scratch picture.
    case HORZRES: return DeviceBounds().width();
    case VERTRES: return DeviceBounds().height();
    case BITSPIXEL: return dev->depth();
    case PLANES: return 1;
    case LOGPIXELSX: return dev->logicalDpiX();
    case LOGPIXELSY: return dev->logicalDpiY();
    default: return 0;
    }
}

// ---- Saved states -----------------------------------------------------------------

int CDC::SaveDC()
{
    if (!m_painter)
        return 0;
    // Levels are numbered from 1; without a painter 0 is returned and nothing is saved.
    m_saved.push_back(m_s);
    return static_cast<int>(m_saved.size());
}

bool CDC::RestoreDC(int saved)
{
    const int count = static_cast<int>(m_saved.size());
    // A negative level counts back from the top: with 3 saved, -1 means level 3 and -3 means level
    // 1. Restoring level n also drops every level above it.
    if (saved < 0)
        saved = count + 1 + saved;
    if (saved < 1 || saved > count)
        return false;
    State s = m_saved[static_cast<size_t>(saved - 1)];
    m_saved.resize(static_cast<size_t>(saved - 1));
    if (m_memory && s.bitmap && s.bitmap != m_bitmap)
        SelectObject(s.bitmap);
    // The state keeps whatever bitmap is actually selected, so m_s.bitmap still matches m_bitmap
    // when the reselection fails.
    s.bitmap = m_bitmap;
    m_s = s;
    Reapply();
    return true;
}

// ---- Clipping ---------------------------------------------------------------------

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    if (!m_painter)
        return RGN_ERROR;
    // The excluded rectangle is moved by the viewport origin into base coordinates; with no clip
    // yet, it is cut out of the whole device area.
    QRect r = Normalized(left, top, right, bottom).translated(m_s.viewportOrg.x, m_s.viewportOrg.y);
    m_s.clip = (m_s.hasClip ? m_s.clip : QRegion(DeviceBounds())) - QRegion(r);
    m_s.hasClip = true;
    ApplyClip();
    return RegionType(VisibleRegion());
}

int CDC::GetClipBox(CRect* rect) const
{
    if (!m_painter)
        return RGN_ERROR;
    const QRegion visible = VisibleRegion();
    if (rect) {
        if (visible.isEmpty()) {
            rect->SetRectEmpty();
        } else {
            *rect = CRect(visible.boundingRect());
            // The box is computed in base coordinates and then moved back to logical ones, so it
            // is in the coordinates the caller draws with.
            DPtoLP(rect);
        }
    }
    return RegionType(visible);
}

bool CDC::RectVisible(const CRect& rect) const
{
    if (!m_painter)
        return false;
    const QRect r = rect.ToQRect().normalized().translated(m_s.viewportOrg.x, m_s.viewportOrg.y);
    return VisibleRegion().intersects(r);
}

// ---- Pens and brushes ---------------------------------------------------------------

QPen CDC::MakeQPen() const
{
    if (!HasPen())
        return QPen(Qt::NoPen);
    QPen pen(ToQColor(m_s.penColor));
    // A pen of width 0 or 1 draws a single cosmetic pixel whatever the transform, with flat caps
    // and miter joins; wider pens get round caps and joins.
    if (m_s.penWidth <= 1) {
        pen.setWidth(1);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        pen.setWidth(m_s.penWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

QBrush CDC::MakeQBrush() const
{
    switch (m_s.brushStyle) {
    case BS_NULL: return QBrush(Qt::NoBrush);
    // Every style except BS_NULL is drawn as a solid fill in the brush colour.
    default: return QBrush(ToQColor(m_s.brushColor));
    }
}

QBrush CDC::QBrushOf(const CBrush* brush) const
{
    if (!brush || !brush->IsCreated())
        return QBrush(Qt::NoBrush);
    switch (brush->Style()) {
    case BS_NULL: return QBrush(Qt::NoBrush);
    default: return QBrush(ToQColor(brush->Color()));
    }
}

void CDC::FillLogical(const QRect& r, const QBrush& brush)
{
    // Filling goes through the painter's transform, so the rectangle is in logical coordinates;
    // empty rectangles and null brushes draw nothing.
    if (!m_painter || r.isEmpty() || brush.style() == Qt::NoBrush)
        return;
    m_painter->fillRect(r, brush);
}

// ---- Filling ------------------------------------------------------------------------

void CDC::FillSolidRect(const CRect& rect, COLORREF color)
{
    FillSolidRect(rect.left, rect.top, rect.Width(), rect.Height(), color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    // The background colour is left set to the fill colour, as the original
    // platform's implementation does.
    SetBkColor(color);
    if (!m_painter)
        return;
    // A negative extent is accepted: x 10, cx -4 covers x 6 to 9.
    QRect r = Normalized(x, y, x + cx, y + cy);
    if (!r.isEmpty())
        m_painter->fillRect(r, ToQColor(color));
}

void CDC::FillRect(const CRect& rect, CBrush* brush)
{
    CRect r = rect;
    r.NormalizeRect();
    FillLogical(r.ToQRect(), QBrushOf(brush));
}

void CDC::Draw3dRect(const CRect& rect, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(rect.left, rect.top, rect.Width(), rect.Height(), topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    if (!m_painter || cx <= 0 || cy <= 0)
        return;
    // Top and left edges stop one pixel short of the far corners, which go to bottomRight: for cx
    // 4 and cy 3 at (0, 0), top is x 0 to 2, left is y 0 to 1, right is x 3 at y 0 to 2, bottom is
    // y 2 at x 0 to 3.
    m_painter->fillRect(QRect(x, y, cx - 1, 1), ToQColor(topLeft));
    m_painter->fillRect(QRect(x, y, 1, cy - 1), ToQColor(topLeft));
    m_painter->fillRect(QRect(x + cx - 1, y, 1, cy), ToQColor(bottomRight));
    m_painter->fillRect(QRect(x, y + cy - 1, cx, 1), ToQColor(bottomRight));
}

// ---- Lines --------------------------------------------------------------------------

namespace {

// One-pixel line from a to b, leaving out b, as the original platform draws it.
void CosmeticLine(QPainter* p, QPoint a, QPoint b)
{
    if (a == b)
        return;
    // The line is drawn pixel by pixel, so the pen's transform-independent single-pixel look is
    // kept exactly.
    const int dx = std::abs(b.x() - a.x()), dy = std::abs(b.y() - a.y());
    const int sx = b.x() > a.x() ? 1 : -1, sy = b.y() > a.y() ? 1 : -1;
    if (dx == 0 || dy == 0) {
        // Straight line: one rectangle.
        QRect r = dx == 0 ? QRect(QPoint(a.x(), std::min(a.y(), b.y() - sy)), QSize(1, dy))
                          : QRect(QPoint(std::min(a.x(), b.x() - sx), a.y()), QSize(dx, 1));
        p->fillRect(r, p->pen().color());
        return;
    }
    QPolygon points;
    points.reserve(std::max(dx, dy));
    int x = a.x(), y = a.y();
    const int steps = std::max(dx, dy);
    // Steps along the major axis, taking max(dx, dy) points from a, so b is never drawn. From (0,
    // 0) to (3, 1), err starts at 1 and the points are (0, 0), (1, 0), (2, 1).
    int err = (dx > dy ? dx : -dy) / 2;
    for (int i = 0; i < steps; ++i) {
        points << QPoint(x, y);
        const int e = err;
        if (e > -dx) {
            err -= dy;
            x += sx;
        }
        if (e < dy) {
            err += dx;
            y += sy;
        }
    }
    p->drawPoints(points);
}

} // namespace

bool CDC::Polygon(const CPoint* points, int count)
{
    if (!m_painter || !points || count < 2)
        return false;
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly << points[i].ToQPoint();
    // The fill is drawn first with no pen so the outline lands on top of it.
    if (HasBrush()) {
        m_painter->setPen(Qt::NoPen);
        m_painter->setBrush(MakeQBrush());
        m_painter->drawPolygon(poly, m_s.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    }
    if (HasPen()) {
        m_painter->setPen(MakeQPen());
        if (m_s.penWidth <= 1) {
            // The last edge wraps to the first point; since each edge leaves out its end, each
            // vertex is drawn once, by the edge that starts there.
            for (int i = 0; i < count; ++i)
                CosmeticLine(m_painter, poly[i], poly[(i + 1) % count]);
        } else {
            m_painter->setBrush(Qt::NoBrush);
            m_painter->drawPolygon(poly);
        }
    }
    return true;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    if (!m_painter)
        return CLR_INVALID;
    m_painter->fillRect(QRect(x, y, 1, 1), ToQColor(color));
    // Returns the colour asked for, masked to 24 bits; it is not read back from the picture.
    return color & 0xFFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    QImage* image = GetTargetImage();
    if (!image)
        return CLR_INVALID;
    // The logical point is moved by the viewport origin into picture coordinates; a point outside
    // the visible region gives CLR_INVALID.
    const QPoint d(x + m_s.viewportOrg.x, y + m_s.viewportOrg.y);
    if (!VisibleRegion().contains(d))
        return CLR_INVALID;
    const QRgb v = reinterpret_cast<const QRgb*>(image->constScanLine(d.y()))[d.x()];
    return RGB(qRed(v), qGreen(v), qBlue(v));
}

// ---- Pixel copies ---------------------------------------------------------------------

const QImage* CDC::SourceImage(CDC* src) const { return src ? src->GetTargetImage() : nullptr; }

bool CDC::BlitImage(const QRect& dst, const QImage& srcImage, const QRect& srcRect, unsigned rop)
{
    // Only a plain copy is supported; any other raster operation draws nothing and returns false.
    if (rop != SRCCOPY)
        return false;
    // A copy within one picture reads from a snapshot of the source area.
    QImage source = &srcImage == GetTargetImage() ? srcImage.copy(srcRect) : QImage();
    const QImage& from = source.isNull() ? srcImage : source;
    const QRect fromRect = source.isNull() ? srcRect : QRect(QPoint(0, 0), srcRect.size());
    // A picture with alpha lands on an opaque one as its colour bytes.
    QImage opaque;
    const QImage* img = &from;
    QRect imgRect = fromRect;
    const QImage* target = GetTargetImage();
    // The source is premultiplied, its alpha forced to opaque and the picture reinterpreted as
    // RGB32, so the colour bytes land as they are instead of being blended.
    if (from.hasAlphaChannel() && (!target || !target->hasAlphaChannel())) {
        opaque = from.copy(fromRect);
        if (opaque.format() != QImage::Format_ARGB32_Premultiplied)
            opaque = opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < opaque.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(opaque.scanLine(y));
            for (int x = 0; x < opaque.width(); ++x)
                row[x] |= 0xFF000000u;
        }
        opaque.reinterpretAsFormat(QImage::Format_RGB32);
        img = &opaque;
        imgRect = QRect(QPoint(0, 0), opaque.size());
    }
    // Source mode replaces destination pixels, alpha included; the mode is put back so later
    // drawing blends again.
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->drawImage(QRectF(dst), *img, QRectF(imgRect));
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

bool CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, unsigned rop)
{
    if (!m_painter)
        return false;
    const QImage* image = SourceImage(src);
    if (!image || width <= 0 || height <= 0)
        return false;
    // The source rectangle is in the source's logical coordinates, so its viewport origin is
    // added; the destination is drawn through this context's own transform.
    const QRect srcRect(xSrc + src->m_s.viewportOrg.x, ySrc + src->m_s.viewportOrg.y, width, height);
    return BlitImage(QRect(x, y, width, height), *image, srcRect, rop);
}

bool CDC::DrawImage(int x, int y, const QImage& image)
{
    if (!m_painter || image.isNull())
        return false;
    // Unlike BitBlt, this blends with the current composition mode, so a picture with alpha is
    // mixed with what is already there.
    m_painter->drawImage(QPoint(x, y), image);
    return true;
}

// ---- Derived contexts ---------------------------------------------------------------

CPaintDC::CPaintDC(QWidget* widget) : m_pWnd(widget)
{
    if (!widget || !BeginOn(widget))
        return;
    // The painter is already clipped to the area being repainted; keep that
    // area so the clip box reports it.
    if (QPaintEngine* engine = GetPainter()->paintEngine()) {
        QRegion system = engine->systemClip();
        if (!system.isEmpty()) {
            // The engine holds it in backing-store pixels.
            system = GetPainter()->deviceTransform().inverted().map(system);
            m_systemClip = system & widget->rect();
        }
    }
    // The paint rectangle is the clip box, so it covers only the area being repainted, in logical
    // coordinates.
    CRect box;
    GetClipBox(&box);
    m_ps.rcPaint = box;
    m_ps.fErase = false;
}

CPaintDC::~CPaintDC() = default;

CClientDC::CClientDC(QWidget* widget) : m_pWnd(widget)
{
    // Text is measured the same on any picture of the same resolution: a
    // window-sized one would only cost its allocation and fill.
    m_scratch = QImage(1, 1, QImage::Format_RGB32);
    m_scratch.fill(0xFFFFFFFFu);
    // Reported sizes are at least 1 by 1, so DeviceBounds and the clip box are never empty for a
    // widget with no size.
    m_reportedSize = widget ? widget->size().expandedTo(QSize(1, 1)) : QSize(1, 1);
    BeginOn(&m_scratch);
}

CClientDC::~CClientDC() { DeleteDC(); }

CMemDC::CMemDC(CDC& target, const CRect& rect) : m_target(target), m_rect(rect) { Init(); }

CMemDC::CMemDC(CDC& target, QWidget* widget) : m_target(target), m_rect(widget ? CRect(widget->rect()) : CRect())
{
    // Only the part being repainted is drawn off-screen: the memory context
    // covers the target's clip box, which it then reports as its own.
    CRect clip;
    if (!m_rect.IsRectEmpty() && target.GetClipBox(&clip) != RGN_ERROR)
        m_rect.IntersectRect(m_rect, clip);
    Init();
    // Only set when a bitmap was selected; the target's visible region is moved from base
    // coordinates to bitmap coordinates, with m_rect's corner becoming (0, 0).
    if (m_oldBitmap)
        m_mem.m_systemClip = target.VisibleRegion().translated(-target.m_s.viewportOrg.x - m_rect.left,
                                                               -target.m_s.viewportOrg.y - m_rect.top);
}

void CMemDC::Init()
{
    m_mem.CreateCompatibleDC(&m_target);
    // An empty rectangle or a bitmap that cannot be made leaves m_oldBitmap null, and then nothing
    // is copied back at destruction.
    if (m_rect.IsRectEmpty() || !m_bitmap.CreateCompatibleBitmap(&m_target, m_rect.Width(), m_rect.Height()))
        return;
    m_oldBitmap = m_mem.SelectObject(&m_bitmap);
    // With this origin, drawing at the target's logical coordinates lands in the bitmap: a point
    // at m_rect's top-left goes to bitmap (0, 0).
    m_mem.SetViewportOrg(-m_rect.left, -m_rect.top);
}

CMemDC::~CMemDC()
{
    if (!m_discard && m_oldBitmap) {
        // With the origin back at zero, BitBlt's source rectangle from (0, 0) reads the bitmap
        // from its first pixel.
        m_mem.SetViewportOrg(0, 0);
        m_target.BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), &m_mem, 0, 0, SRCCOPY);
    }
    // Selecting the old bitmap again releases m_bitmap from the memory context, so it is no longer
    // left selected there.
    if (m_oldBitmap)
        m_mem.SelectObject(m_oldBitmap);
}
