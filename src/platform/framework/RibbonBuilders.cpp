// The builders of ribbon tables (Ribbon::Button, Ribbon::ComboBox...).
#include "platform/framework/Ribbon.h"

#include "platform/drawing/DrawnAhead.h"
#include "platform/drawing/StartWarmUp.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <map>
#include <tuple>

// ---------------------------------------------------------------- builders

namespace {

// A rounded square with a glyph, `s` pixels wide.
QImage DrawGlyphIcon(const QString& glyph, const QColor& color, int s)
{
    // Premultiplied ARGB filled with transparent, so only the rounded square shows.
    QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The corner radius is a fifth of the side. The half-pixel inset keeps the antialiased edge
    // inside the image.
    path.addRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s / 5.0, s / 5.0);
    p.fillPath(path, color);
    QFont f = p.font();
    f.setBold(true);
    // The font starts at 60% of the side for one character and at 40% for longer glyphs. For
    // example, with s = 32, "A" starts at 19 px and "Ab" at 12 px.
    int px = std::max(1, glyph.size() > 1 ? s * 4 / 10 : s * 6 / 10);
    f.setPixelSize(px);
    // A longer glyph shrinks until it fits inside the rounded square.
    while (px > 6 && QFontMetrics(f).horizontalAdvance(glyph) > s - s / 5) {
        --px;
        f.setPixelSize(px);
    }
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, s, s), Qt::AlignCenter, glyph);
    return image;
}

// A glyph icon's picture at one size: its glyph, its colour and the size.
using GlyphKey = std::tuple<QString, QRgba64, int>;

GlyphKey KeyOf(const QString& glyph, const QColor& color, int size) { return {glyph, color.rgba64(), size}; }

// The pictures a start's ribbon shows first, drawn on a second thread while
// the main window is made (Ribbon::DrawIconsAhead).
CDrawnAhead<GlyphKey>& GlyphsAhead()
{
    // A function-local static, made on first use and shared by the main thread and the drawing
    // thread.
    static CDrawnAhead<GlyphKey> ahead;
    return ahead;
}

// The glyph and colour of each glyph icon made, by the icon's cache key
// (main thread only).
std::map<qint64, std::pair<QString, QColor>>& GlyphIcons()
{
    // Entries are added by GlyphIcon and never removed here. DrawIconsAhead reads them to learn
    // what an icon would draw.
    static std::map<qint64, std::pair<QString, QColor>> icons;
    return icons;
}

// A rounded square with a glyph, drawn when first shown and at the size
// shown: most of a ribbon's images sit in categories not yet opened.
class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(const QString& glyph, const QColor& color) : m_glyph(glyph), m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    // Pictures are cached by size and mode. Four modes per size keep the keys apart: at 24 px,
    // Disabled gets key 97. The state is not part of the key.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const int s = std::max(1, std::min(size.width(), size.height()));
        const int key = s * 4 + static_cast<int>(mode);
        if (auto it = m_cache.constFind(key); it != m_cache.constEnd())
            return *it;
        // The disabled and other pictures are made from the normal one of the
        // same size, which is drawn once for all of them.
        QPixmap pm = mode == QIcon::Normal ? Draw(s) : pixmap(QSize(s, s), QIcon::Normal, state);
        if (mode != QIcon::Normal)
            if (QStyle* style = QApplication::style()) {
                QStyleOption option(0);
                option.palette = QGuiApplication::palette();
                const QPixmap generated = style->generatedIconPixmap(mode, pm, &option);
                // If the style gives no picture for the mode, the normal one is used as it is.
                if (!generated.isNull())
                    pm = generated;
            }
        m_cache.insert(key, pm);
        return pm;
    }

    // A clone starts with an empty cache.
    QIconEngine* clone() const override { return new GlyphIconEngine(m_glyph, m_color); }
    QString key() const override { return QStringLiteral("KestrumGlyph"); }

private:
    QPixmap Draw(int s) const
    {
        // A picture already drawn ahead for exactly this glyph, colour and size is used when
        // ready. Otherwise it is drawn here on the main thread.
        QImage ahead = GlyphsAhead().Take(KeyOf(m_glyph, m_color, s));
        return QPixmap::fromImage(ahead.isNull() ? DrawGlyphIcon(m_glyph, m_color, s) : std::move(ahead));
    }

    QString m_glyph;
    QColor m_color;
    QHash<int, QPixmap> m_cache;
};

} // namespace

namespace Ribbon {

// Fields not set here keep the defaults of RibbonItemDesc. Button, SplitButton and ColorButton all
// start from this function.
RibbonItemDesc LargeButton(unsigned id, const QString& text, const QIcon& image)
{
    RibbonItemDesc d;
    d.id = id;
    d.text = text;
    d.image = image;
    d.large = true;
    return d;
}

RibbonItemDesc Button(unsigned id, const QString& text, const QIcon& image)
{
    RibbonItemDesc d = LargeButton(id, text, image);
    d.large = false;
    return d;
}

RibbonItemDesc SplitButton(unsigned id, const QString& text, std::vector<RibbonItemDesc> subItems, const QIcon& image,
                           bool large)
{
    RibbonItemDesc d = LargeButton(id, text, image);
    d.kind = RibbonKind::SplitButton;
    d.large = large;
    d.subItems = std::move(subItems);
    return d;
}

RibbonItemDesc MenuButton(unsigned id, const QString& text, std::vector<RibbonItemDesc> subItems, const QIcon& image,
                          bool large)
{
    // The same as SplitButton but with its own kind.
    RibbonItemDesc d = SplitButton(id, text, std::move(subItems), image, large);
    d.kind = RibbonKind::MenuButton;
    return d;
}

RibbonItemDesc CheckBox(unsigned id, const QString& text)
{
    RibbonItemDesc d;
    d.kind = RibbonKind::CheckBox;
    d.id = id;
    d.text = text;
    return d;
}

RibbonItemDesc Label(const QString& text)
{
    RibbonItemDesc d;
    d.kind = RibbonKind::Label;
    d.text = text;
    return d;
}

RibbonItemDesc Separator()
{
    RibbonItemDesc d;
    d.kind = RibbonKind::Separator;
    return d;
}

RibbonItemDesc ComboBox(unsigned id, const QString& text, int width, std::vector<std::pair<QString, qintptr>> items)
{
    RibbonItemDesc d;
    d.kind = RibbonKind::ComboBox;
    d.id = id;
    d.text = text;
    d.width = width;
    d.listItems = std::move(items);
    return d;
}

RibbonItemDesc Edit(unsigned id, const QString& text, int width, int spinMin, int spinMax)
{
    RibbonItemDesc d;
    d.kind = RibbonKind::Edit;
    d.id = id;
    d.text = text;
    d.width = width;
    // A spin box only when the range is not empty: Edit(id, text, w, 0, 0) gives a plain field.
    d.spin = spinMin < spinMax;
    d.spinMin = spinMin;
    d.spinMax = spinMax;
    return d;
}

RibbonItemDesc ColorButton(unsigned id, const QString& text, std::vector<RibbonColor> palette,
                           const QString& paletteTitle, const QString& automaticText, COLORREF automaticColor,
                           const QString& otherText, std::vector<RibbonItemDesc> subItems, const QIcon& image)
{
    RibbonItemDesc d = LargeButton(id, text, image);
    d.kind = RibbonKind::ColorButton;
    d.palette = std::move(palette);
    d.paletteTitle = paletteTitle;
    d.automaticText = automaticText;
    d.automaticColor = automaticColor;
    d.otherText = otherText;
    d.subItems = std::move(subItems);
    return d;
}

RibbonItemDesc Custom(unsigned id, int width)
{
    RibbonItemDesc d;
    d.kind = RibbonKind::Custom;
    d.id = id;
    d.width = width;
    return d;
}

QIcon GlyphIcon(const QString& glyph, const QColor& color)
{
    QIcon icon(new GlyphIconEngine(glyph, color));
    // Records the glyph and colour under the icon's cache key, so that DrawIconsAhead can draw
    // this icon's pictures without going through the engine.
    GlyphIcons().emplace(icon.cacheKey(), std::make_pair(glyph, color));
    return icon;
}

void DrawIconsAhead(const std::vector<std::pair<QIcon, int>>& icons)
{
    std::vector<std::tuple<QString, QColor, int>> wanted;
    // The lookup runs on the calling thread, before the work moves to the second thread. Icons not
    // made by GlyphIcon and sizes of zero or less are dropped.
    for (const auto& [icon, size] : icons)
        if (const auto it = GlyphIcons().find(icon.cacheKey()); it != GlyphIcons().end() && size > 0)
            wanted.emplace_back(it->second.first, it->second.second, size);
    if (wanted.empty())
        return;
    // `wanted` is captured by value, so the second thread works on its own copy.
    CStartWarmUp::RunBeside([wanted] {
        for (const auto& picture : wanted) {
            const auto& [glyph, color, size] = picture;
            // Each picture is offered under the same key that GlyphIconEngine::Draw asks for.
            // std::apply passes the glyph, colour and size to DrawGlyphIcon.
            GlyphsAhead().Offer(KeyOf(glyph, color, size), [&picture] { return std::apply(DrawGlyphIcon, picture); });
        }
    });
}

// The count of pictures drawn ahead that have not been taken yet, as kept by the shared
// CDrawnAhead store.
int IconsDrawnAheadWaiting() { return GlyphsAhead().Waiting(); }

void ForgetIconsDrawnAheadForTesting() { GlyphsAhead().Clear(); }

} // namespace Ribbon
