// The builders of ribbon tables (Ribbon::Button, Ribbon::ComboBox...).
#include "platform/framework/Ribbon.h"

#include <QPainter>
#include <QPainterPath>

// ---------------------------------------------------------------- builders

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

RibbonItemDesc SplitButton(unsigned id, const QString& text, std::vector<RibbonItemDesc> subItems,
                           const QIcon& image, bool large)
{
    RibbonItemDesc d = LargeButton(id, text, image);
    d.kind = RibbonKind::SplitButton;
    d.large = large;
    d.subItems = std::move(subItems);
    return d;
}

RibbonItemDesc MenuButton(unsigned id, const QString& text, std::vector<RibbonItemDesc> subItems,
                          const QIcon& image, bool large)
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

QIcon GlyphIcon(const QString& glyph, const QColor& color, int size)
{
    QIcon icon;
    for (int s : {16, size}) {
        QPixmap pm(s, s);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s / 5.0, s / 5.0);
        p.fillPath(path, color);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(glyph.size() > 1 ? s * 4 / 10 : s * 6 / 10);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, s, s), Qt::AlignCenter, glyph);
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace Ribbon
