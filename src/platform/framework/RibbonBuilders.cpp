// The builders of ribbon tables (Ribbon::Button, Ribbon::ComboBox...).
#include "platform/framework/Ribbon.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

// ---------------------------------------------------------------- builders

namespace {

// A rounded square with a glyph, drawn when first shown and at the size
// shown: most of a ribbon's images sit in categories not yet opened.
class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(const QString& glyph, const QColor& color) : m_glyph(glyph), m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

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
                if (!generated.isNull())
                    pm = generated;
            }
        m_cache.insert(key, pm);
        return pm;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(m_glyph, m_color); }
    QString key() const override { return QStringLiteral("KestrumGlyph"); }

private:
    QPixmap Draw(int s) const
    {
        QPixmap pm(s, s);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s / 5.0, s / 5.0);
        p.fillPath(path, m_color);
        QFont f = p.font();
        f.setBold(true);
        int px = std::max(1, m_glyph.size() > 1 ? s * 4 / 10 : s * 6 / 10);
        f.setPixelSize(px);
        // A longer glyph shrinks until it fits inside the rounded square.
        while (px > 6 && QFontMetrics(f).horizontalAdvance(m_glyph) > s - s / 5) {
            --px;
            f.setPixelSize(px);
        }
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, s, s), Qt::AlignCenter, m_glyph);
        return pm;
    }

    QString m_glyph;
    QColor m_color;
    QHash<int, QPixmap> m_cache;
};

} // namespace

namespace Ribbon {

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

QIcon GlyphIcon(const QString& glyph, const QColor& color) { return QIcon(new GlyphIconEngine(glyph, color)); }

} // namespace Ribbon
