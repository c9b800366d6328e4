/*
 * Builds a ribbon bar from a description tree. The Ribbon builder functions fill RibbonItemDesc
 * records. CRibbonBar turns each category into a tab button paired with a page of panels in a
 * stacked widget, and each item becomes a CRibbonElement that owns its Qt widgets. Every user
 * action on an element goes through CRibbonBar::SendCommand, which asks the query callback whether
 * the command is enabled, forwards the id to the sink and then refreshes all elements through
 * UpdateStates. State flows back to the widgets only through ApplyState, so check boxes, checkable
 * buttons and texts show what the query reports rather than what was clicked, while button menus
 * and the application menu are rebuilt and queried each time they open.
 */
#include "platform/framework/Ribbon.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// When set through SetColorDialogForTesting, RunColorDialog calls this instead of showing
// QColorDialog; passing an empty function brings the real dialog back.
std::function<bool(QColor*)> g_colorDialog;

// "&Open..." -> "Open..." for labels; "&&" stays one "&".
QString PlainText(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            // A doubled ampersand yields one literal '&' and skips its partner; a single one is
            // dropped, so "Save &As" gives "Save As", "R&&D" gives "R&D" and a trailing lone '&'
            // vanishes.
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// A size-by-size icon filled with `color`; with `framed`, a faint translucent outline is drawn on
// the outermost pixels so that the square's edge shows against a background of a similar color.
QIcon Swatch(const QColor& color, int size, bool framed)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(QRect(0, 0, size, size), color);
    if (framed) {
        p.setPen(QColor(0, 0, 0, 70));
        p.drawRect(QRect(0, 0, size - 1, size - 1));
    }
    return QIcon(pm);
}

// A fully transparent icon, used only to reserve the space an image would take.
QIcon Blank(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return QIcon(pm);
}

// Used as the fixed height of every panel body and, less 6 pixels, as the minimum height of large
// buttons, so the two stay in step.
constexpr int kPanelHeight = 92; // element rows, without the caption

} // namespace

// ---------------------------------------------------------------- builders

namespace Ribbon {

// The base of the button builders: kind is left at the RibbonItemDesc default, and the other
// button builders start from this record and then override kind and large.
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

// The sub-items are moved in and become the button's drop-down menu, which Build fills anew each
// time it opens.
RibbonItemDesc SplitButton(unsigned id, const QString& text, std::vector<RibbonItemDesc> subItems,
                           const QIcon& image, bool large)
{
    RibbonItemDesc d = LargeButton(id, text, image);
    d.kind = RibbonKind::SplitButton;
    d.large = large;
    d.subItems = std::move(subItems);
    return d;
}

// Built as a split button and then retagged, so it carries the same fields; Build gives it an
// instant popup, with no separate clickable part.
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

// Spin buttons are made only when spinMin < spinMax; equal bounds, for instance 0 and 0, give a
// plain text field.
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

// automaticColor is also the color the element starts with, because the CRibbonElement constructor
// copies it into m_color.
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

// An empty slot, `width` pixels wide when width is positive, that SetCustomWidget fills later with
// a caller's widget.
RibbonItemDesc Custom(unsigned id, int width)
{
    RibbonItemDesc d;
    d.kind = RibbonKind::Custom;
    d.id = id;
    d.width = width;
    return d;
}

// Draws `glyph` in bold white on a rounded square of `color`, both at 16 pixels and at `size`, and
// adds both pixmaps to one icon. Glyphs of two or more characters use 40% of the side as the
// font's pixel size and single ones 60%: at 32 pixels that is 12 and 19 pixels.
QIcon GlyphIcon(const QString& glyph, const QColor& color, int size)
{
    QIcon icon;
    for (int s : {16, size}) {
        QPixmap pm(s, s);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The corner radius is a fifth of the side, so the rounding scales with the icon: 3.2
        // pixels at 16, 6.4 at 32.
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

// ---------------------------------------------------------------- element

CRibbonElement::CRibbonElement(CRibbonBar* bar, const RibbonItemDesc& desc) : m_bar(bar), m_desc(desc)
{
    // The element starts on its automatic color; SetColor and ChooseColor change it later.
    m_color = desc.automaticColor;
}

CRibbonElement::~CRibbonElement() = default;

// Creates the element's widgets under `parent` according to kind. m_widget is what the layouts
// place; m_control is the interactive part: the same widget for buttons and check boxes, the inner
// field for combo boxes and edits, and absent for labels, separators and custom slots.
void CRibbonElement::Build(QWidget* parent)
{
    const RibbonItemDesc& d = m_desc;
    switch (d.kind) {
    case RibbonKind::Button:
    case RibbonKind::SplitButton:
    case RibbonKind::MenuButton:
    case RibbonKind::ColorButton: {
        auto* b = new QToolButton(parent);
        b->setText(d.text);
        b->setToolTip(d.toolTip.isEmpty() ? PlainText(d.text) : d.toolTip);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        if (!d.image.isNull()) b->setIcon(d.image);
        if (d.large) {
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setIconSize(QSize(32, 32));
            // The style's size hint leaves out the padding: the label would be elided.
            const int textWidth = b->fontMetrics().horizontalAdvance(PlainText(d.text)) + 16;
            // A large button is at least 52 pixels wide, or its plain text width plus 16 when that
            // is more, and kPanelHeight - 6 = 86 pixels tall, so it fills the panel body's height.
            b->setMinimumSize(std::max(52, textWidth), kPanelHeight - 6);
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        } else {
            // A small button without an image shows its text alone instead of leaving room for an
            // empty icon.
            b->setToolButtonStyle(d.image.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
            b->setIconSize(QSize(16, 16));
            b->setMinimumHeight(24);
        }
        if (d.kind != RibbonKind::Button) {
            // The menu is emptied and refilled on every opening, so its items' enabled, checked
            // and text states come from QueryState at that moment; a color button puts its color
            // choices before its sub-items.
            auto* menu = new QMenu(b);
            QObject::connect(menu, &QMenu::aboutToShow, b, [this, menu] {
                menu->clear();
                if (m_desc.kind == RibbonKind::ColorButton) FillColorMenu(menu);
                FillMenu(menu, m_desc.subItems);
            });
            b->setMenu(menu);
            // A split button keeps its main part clickable and opens the menu from its arrow; menu
            // and color buttons open the menu on any press.
            b->setPopupMode(d.kind == RibbonKind::SplitButton ? QToolButton::MenuButtonPopup
                                                               : QToolButton::InstantPopup);
            if (d.kind == RibbonKind::MenuButton && !d.large) b->setText(d.text + QStringLiteral("  \u25BE"));
        }
        // Only plain and split buttons send their id on a click; menu and color buttons act only
        // through the entries of their menus.
        if (d.kind == RibbonKind::Button || d.kind == RibbonKind::SplitButton)
            QObject::connect(b, &QToolButton::clicked, b, [this] { m_bar->SendCommand(m_desc.id); });
        m_widget = m_control = b;
        // Paints the color bar into the icon now, before the first ApplyState or SetColor.
        if (d.kind == RibbonKind::ColorButton) RefreshColorIcon();
        break;
    }
    case RibbonKind::CheckBox: {
        auto* c = new QCheckBox(PlainText(d.text), parent);
        c->setFocusPolicy(Qt::NoFocus);
        // The click's own toggle is undone at once by restoring m_checked, the state ApplyState
        // last stored; the UpdateStates that follows SendCommand then sets whatever the handler
        // reports.
        QObject::connect(c, &QCheckBox::clicked, c, [this, c] {
            // The box shows what the update handler says, not the click.
            c->setChecked(m_checked);
            m_bar->SendCommand(m_desc.id);
        });
        m_widget = m_control = c;
        break;
    }
    case RibbonKind::Label: {
        auto* l = new QLabel(PlainText(d.text), parent);
        l->setMinimumHeight(24);
        m_widget = l;
        break;
    }
    case RibbonKind::Separator: {
        auto* f = new QFrame(parent);
        f->setObjectName("RibbonPanelSeparator");
        f->setFixedWidth(1);
        m_widget = f;
        break;
    }
    case RibbonKind::ComboBox:
    case RibbonKind::Edit: {
        auto* box = new QWidget(parent);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(2, 0, 2, 0);
        h->setSpacing(6);
        // The caption label is added only for non-empty text; the stretch after it pushes the
        // field to the right edge of the box.
        if (!d.text.isEmpty()) h->addWidget(new QLabel(PlainText(d.text), box));
        h->addStretch(1);
        if (d.kind == RibbonKind::ComboBox) {
            auto* c = new QComboBox(box);
            c->setFocusPolicy(Qt::ClickFocus);
            if (d.width > 0) c->setFixedWidth(d.width);
            // Item data is stored as qlonglong and read back with toLongLong in SelectItemByData
            // and GetItemData, so the full qintptr range survives.
            for (const auto& [text, data] : d.listItems) c->addItem(text, QVariant::fromValue<qlonglong>(data));
            // No item starts selected, so the box stays blank until code selects one.
            c->setCurrentIndex(-1);
            // The command is sent when the user picks an item, but not while m_settingByCode is
            // set by AddItem or SelectItem.
            QObject::connect(c, &QComboBox::activated, c, [this](int) {
                if (!m_settingByCode) m_bar->SendCommand(m_desc.id);
            });
            h->addWidget(c);
            m_control = c;
        } else {
            auto* e = new QLineEdit(box);
            if (d.width > 0) e->setFixedWidth(d.width);
            // The edit sends its command only on Return; typing alone sends nothing, and the
            // handler reads the text through GetEditText.
            QObject::connect(e, &QLineEdit::returnPressed, e, [this] { m_bar->SendCommand(m_desc.id); });
            h->addWidget(e);
            m_control = e;
            if (d.spin) {
                auto* spin = new QWidget(box);
                auto* v = new QVBoxLayout(spin);
                v->setContentsMargins(0, 0, 0, 0);
                v->setSpacing(0);
                // Two stacked 14x11 buttons, the upper with step 1 and the lower with step -1;
                // auto-repeat keeps clicking while a button is held, and each click goes through
                // Spin and sends the command.
                for (int step : {1, -1}) {
                    auto* s = new QToolButton(spin);
                    s->setObjectName("RibbonSpin");
                    s->setProperty("step", step);
                    s->setText(step > 0 ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
                    s->setFixedSize(14, 11);
                    s->setFocusPolicy(Qt::NoFocus);
                    s->setAutoRepeat(true);
                    QObject::connect(s, &QToolButton::clicked, s, [this, step] { Spin(step); });
                    v->addWidget(s);
                }
                h->addWidget(spin);
            }
        }
        box->setMinimumHeight(24);
        m_widget = box;
        break;
    }
    case RibbonKind::Custom: {
        auto* slot = new QWidget(parent);
        auto* h = new QHBoxLayout(slot);
        h->setContentsMargins(0, 0, 0, 0);
        // With width 0 or less the slot takes its width from the layout and from whatever widget
        // is placed in it.
        if (d.width > 0) slot->setFixedWidth(d.width);
        slot->setMinimumHeight(24);
        m_widget = slot;
        break;
    }
    }
}

// Adds `items` to `menu`, recursing into sub-items: separators become menu separators, items with
// sub-items become submenus, and every other item with a non-zero id and a non-label kind gets its
// state from QueryState and sends its id when triggered.
void CRibbonElement::FillMenu(QMenu* menu, const std::vector<RibbonItemDesc>& items)
{
    for (const auto& item : items) {
        if (item.kind == RibbonKind::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction* a = nullptr;
        if (!item.subItems.empty()) {
            QMenu* sub = menu->addMenu(item.image, item.text);
            FillMenu(sub, item.subItems);
            a = sub->menuAction();
        } else {
            a = menu->addAction(item.image, item.text);
        }
        if (item.kind == RibbonKind::Label || item.id == 0) {
            // Labels and items without a command show as inert text.
            if (item.subItems.empty()) a->setEnabled(false);
            // An entry of this kind that has sub-items stays enabled so that its submenu can still
            // open, but it gets no state and sends nothing itself.
            continue;
        }
        const CCmdUI ui = m_bar->QueryState(item.id);
        a->setEnabled(ui.IsEnabled());
        // Only items for which the query reports a check state become checkable, and any non-zero
        // check value shows as checked.
        if (ui.Check()) {
            a->setCheckable(true);
            a->setChecked(*ui.Check() != 0);
        }
        if (ui.Text()) a->setText(*ui.Text());
        const unsigned id = item.id;
        // The bar is the connection's context, so the connection ends when either the bar or the
        // action is destroyed.
        QObject::connect(a, &QAction::triggered, m_bar, [bar = m_bar, id] { bar->SendCommand(id); });
    }
}

// Adds the color part of a color button's menu: an automatic entry when automaticText is set, a
// grid of palette swatches under an optional section title, an entry for the color dialog when
// otherText is set, and a separator before any sub-items that FillMenu adds after it.
void CRibbonElement::FillColorMenu(QMenu* menu)
{
    if (!m_desc.automaticText.isEmpty()) {
        QAction* a = menu->addAction(Swatch(ToQColor(m_desc.automaticColor), 16, true), m_desc.automaticText);
        a->setObjectName("RibbonAutomaticColor");
        a->setCheckable(true);
        a->setChecked(m_automatic);
        // Choosing the automatic entry sets the automatic color and marks it as automatic, which
        // checks this entry the next time the menu opens.
        QObject::connect(a, &QAction::triggered, m_bar, [this] { ChooseColor(m_desc.automaticColor, true); });
    }
    if (!m_desc.palette.empty()) {
        if (!m_desc.paletteTitle.isEmpty()) menu->addSection(m_desc.paletteTitle);
        auto* grid = new QWidget(menu);
        auto* g = new QGridLayout(grid);
        g->setContentsMargins(8, 4, 8, 4);
        g->setSpacing(3);
        // Swatches fill rows of m_desc.columns, at least one per row; with 8 columns, for example,
        // the tenth color (i = 9) lands at row 1, column 1.
        const int cols = std::max(1, m_desc.columns);
        for (size_t i = 0; i < m_desc.palette.size(); ++i) {
            const RibbonColor& c = m_desc.palette[i];
            auto* b = new QToolButton(grid);
            b->setObjectName("RibbonSwatch");
            b->setFixedSize(19, 19);
            b->setIconSize(QSize(17, 17));
            b->setIcon(Swatch(ToQColor(c.color), 17, true));
            b->setToolTip(c.name);
            b->setAutoRaise(true);
            const COLORREF color = c.color;
            // The swatch is a button inside the menu rather than an action, so the menu is closed
            // here before the color is applied and the command sent.
            QObject::connect(b, &QToolButton::clicked, m_bar, [this, menu, color] {
                menu->close();
                ChooseColor(color, false);
            });
            g->addWidget(b, static_cast<int>(i) / cols, static_cast<int>(i) % cols);
        }
        auto* wa = new QWidgetAction(menu);
        wa->setDefaultWidget(grid);
        menu->addAction(wa);
    }
    if (!m_desc.otherText.isEmpty()) {
        menu->addSeparator();
        QAction* a = menu->addAction(m_desc.otherText);
        a->setObjectName("RibbonMoreColors");
        QObject::connect(a, &QAction::triggered, m_bar, [this] {
            // The dialog opens on the current color; a cancel or an invalid result leaves the
            // color and the icon unchanged and sends nothing.
            QColor c = ToQColor(m_color);
            if (CRibbonBar::RunColorDialog(&c) && c.isValid()) ChooseColor(FromQColor(c), false);
        });
    }
    if (!m_desc.subItems.empty()) menu->addSeparator();
}

// Stores the chosen color and whether it is the automatic one, repaints the icon and then sends
// the element's id; if the command is disabled, SendCommand drops it but the color stays stored.
void CRibbonElement::ChooseColor(COLORREF color, bool automatic)
{
    m_color = color;
    m_automatic = automatic;
    RefreshColorIcon();
    m_bar->SendCommand(m_desc.id);
}

// Sets the color from code without sending a command; it counts as automatic whenever it equals
// automaticColor, also when that same color was picked from the palette.
void CRibbonElement::SetColor(COLORREF color)
{
    m_color = color;
    m_automatic = color == m_desc.automaticColor;
    RefreshColorIcon();
}

// Redraws a color button's icon, with its image or a plain outline in the top three quarters and a
// bar of the current color in the bottom quarter; at 32 pixels the image takes 24 rows and the bar
// spans x 1 to 30 and y 24 to 30. Other kinds return at once, so SetLook can call this for every
// element.
void CRibbonElement::RefreshColorIcon()
{
    auto* b = qobject_cast<QToolButton*>(m_control.data());
    if (!b || m_desc.kind != RibbonKind::ColorButton) return;
    const int s = m_desc.large ? 32 : 16;
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_desc.image.isNull()) {
        m_desc.image.paint(&p, QRect(0, 0, s, s - s / 4));
    } else {
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(s * 0.2, s * 0.08, s * 0.6, s * 0.55), 3, 3);
    }
    p.fillRect(QRect(1, s - s / 4, s - 2, s / 4 - 1), ToQColor(m_color));
    p.setPen(QColor(0, 0, 0, 60));
    p.drawRect(QRect(1, s - s / 4, s - 3, s / 4 - 2));
    b->setIcon(QIcon(pm));
}

// Parses the field as an integer. Unreadable text resets it to spinMin; otherwise the value moves
// by `step` within spinMin..spinMax, so 10 with step 1 and a maximum of 10 stays 10. The command
// is sent even when the value did not change.
void CRibbonElement::Spin(int step)
{
    auto* e = qobject_cast<QLineEdit*>(m_control.data());
    if (!e) return;
    bool ok = false;
    int v = e->text().trimmed().toInt(&ok);
    if (!ok) v = m_desc.spinMin;
    else v = std::clamp(v + step, m_desc.spinMin, m_desc.spinMax);
    e->setText(QString::number(v));
    m_bar->SendCommand(m_desc.id);
}

// Stores the text so that ApplyState can compare later query texts with it; a button shows it with
// its ampersands, while a check box or label shows the plain form.
void CRibbonElement::SetText(const QString& text)
{
    m_desc.text = text;
    if (auto* b = qobject_cast<QToolButton*>(m_control.data())) b->setText(text);
    else if (auto* c = qobject_cast<QCheckBox*>(m_control.data())) c->setText(PlainText(text));
    else if (auto* l = qobject_cast<QLabel*>(m_widget.data())) l->setText(PlainText(text));
}

// Appends an item and returns its index, or -1 when the element is not a combo box. QComboBox
// selects the first item put into an empty box, so that selection is undone here to match the
// blank start that Build sets.
int CRibbonElement::AddItem(const QString& text, qintptr data)
{
    auto* c = qobject_cast<QComboBox*>(m_control.data());
    if (!c) return -1;
    m_settingByCode = true;
    c->addItem(text, QVariant::fromValue<qlonglong>(data));
    if (c->count() == 1) c->setCurrentIndex(-1);
    m_settingByCode = false;
    return c->count() - 1;
}

void CRibbonElement::RemoveAllItems()
{
    if (auto* c = qobject_cast<QComboBox*>(m_control.data())) c->clear();
}

int CRibbonElement::GetCount() const
{
    auto* c = qobject_cast<QComboBox*>(m_control.data());
    return c ? c->count() : 0;
}

// An index of -1 clears the selection; any other index out of range returns false and changes
// nothing.
bool CRibbonElement::SelectItem(int index)
{
    auto* c = qobject_cast<QComboBox*>(m_control.data());
    if (!c || index < -1 || index >= c->count()) return false;
    m_settingByCode = true;
    c->setCurrentIndex(index);
    m_settingByCode = false;
    return true;
}

// Selects the first item whose data equals `data`; false when none does or the element is not a
// combo box.
bool CRibbonElement::SelectItemByData(qintptr data)
{
    auto* c = qobject_cast<QComboBox*>(m_control.data());
    if (!c) return false;
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toLongLong() == data) return SelectItem(i);
    return false;
}

int CRibbonElement::GetCurSel() const
{
    auto* c = qobject_cast<QComboBox*>(m_control.data());
    return c ? c->currentIndex() : -1;
}

// Returns 0 for an index out of range or a non-combo element, the same value as an item whose data
// is 0.
qintptr CRibbonElement::GetItemData(int index) const
{
    auto* c = qobject_cast<QComboBox*>(m_control.data());
    if (!c || index < 0 || index >= c->count()) return 0;
    return static_cast<qintptr>(c->itemData(index).toLongLong());
}

QString CRibbonElement::GetItemText(int index) const
{
    auto* c = qobject_cast<QComboBox*>(m_control.data());
    return c ? c->itemText(index) : QString();
}

// Converts a pixel height into visible rows at 20 pixels each, at least one: 200 gives 10 rows and
// 15 gives 1.
void CRibbonElement::SetDropDownHeight(int height)
{
    if (auto* c = qobject_cast<QComboBox*>(m_control.data())) c->setMaxVisibleItems(std::max(1, height / 20));
}

QString CRibbonElement::GetEditText() const
{
    auto* e = qobject_cast<QLineEdit*>(m_control.data());
    return e ? e->text() : QString();
}

void CRibbonElement::SetEditText(const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(m_control.data())) e->setText(text);
}

// Replaces the widget in a custom slot: the previous one is deleted, and the new one is reparented
// into the slot's layout and takes the enabled state that ApplyState last stored. nullptr only
// empties the slot; other kinds, or a slot not yet built, are left alone.
void CRibbonElement::SetCustomWidget(QWidget* widget)
{
    if (m_desc.kind != RibbonKind::Custom || !m_widget) return;
    delete m_custom;
    m_custom = widget;
    if (widget) {
        widget->setParent(m_widget);
        m_widget->layout()->addWidget(widget);
        widget->show();
        widget->setEnabled(m_enabled);
    }
}

// Applies one query result. Enabled goes to the control, or to the custom widget for custom slots;
// check state is stored in m_checked for the check box's click handler; a tool button becomes
// checkable the first time the query reports a check state and stays checkable; a reported text
// that differs replaces the element's text.
void CRibbonElement::ApplyState(const CCmdUI& ui)
{
    m_enabled = ui.IsEnabled();
    QWidget* target = m_desc.kind == RibbonKind::Custom ? m_custom.data() : m_control.data();
    if (target && target->isEnabled() != m_enabled) target->setEnabled(m_enabled);
    if (m_desc.kind == RibbonKind::ComboBox || m_desc.kind == RibbonKind::Edit) {
        // The label dims with its field.
        if (m_widget && m_widget->isEnabled() != m_enabled) m_widget->setEnabled(m_enabled);
    }
    // No check state counts as unchecked.
    const bool checked = ui.Check().value_or(0) != 0;
    m_checked = checked;
    if (auto* c = qobject_cast<QCheckBox*>(m_control.data())) {
        if (c->isChecked() != checked) c->setChecked(checked);
    } else if (auto* b = qobject_cast<QToolButton*>(m_control.data())) {
        if (ui.Check() && !b->isCheckable()) b->setCheckable(true);
        if (b->isCheckable() && b->isChecked() != checked) b->setChecked(checked);
    }
    if (ui.Text() && *ui.Text() != m_desc.text) SetText(*ui.Text());
}

// ---------------------------------------------------------------- bar

CRibbonBar::CRibbonBar(const RibbonDesc& desc, QWidget* parent) : QWidget(parent), m_desc(desc)
{
    // Builds the bar top-down: a tab row holding the application button, the quick-access buttons,
    // one checkable tab per category, a stretch and the tab-row elements, above a stacked widget
    // with one page per category. It starts on category 0 with the look
    // ID_VIEW_APPLOOK_OFF_2007_BLUE.
    setObjectName("RibbonBar");
    setAttribute(Qt::WA_StyledBackground);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // Tab row: application button, quick-access bar, categories, tab-row elements.
    auto* row = new QWidget(this);
    row->setObjectName("RibbonTabRow");
    row->setAttribute(Qt::WA_StyledBackground);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 6, 0);
    h->setSpacing(0);
    m_appButton = new QToolButton(row);
    m_appButton->setObjectName("RibbonAppButton");
    m_appButton->setText(m_desc.appButton);
    m_appButton->setFocusPolicy(Qt::NoFocus);
    connect(m_appButton, &QToolButton::clicked, this, [this] { ShowApplicationMenu(); });
    h->addWidget(m_appButton);
    h->addSpacing(4);
    // Each quick-access id copies its description from the application menu or the panels when
    // FindDesc finds one, or else gets a button labelled with the number; it is forced into a
    // small plain button without a menu, so a split, menu or color entry here sends its id
    // directly.
    for (unsigned id : m_desc.quickAccess) {
        const RibbonItemDesc* found = FindDesc(id);
        RibbonItemDesc q = found ? *found : Ribbon::Button(id, QString::number(id));
        q.kind = RibbonKind::Button;
        q.large = false;
        q.subItems.clear();
        q.toolTip = PlainText(q.text);
        CRibbonElement* e = Add(q, row, false);
        if (auto* b = qobject_cast<QToolButton*>(e->GetWidget())) {
            b->setObjectName("RibbonQuickAccess");
            b->setToolButtonStyle(q.image.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
            b->setStyleSheet("padding: 3px;");
        }
        h->addWidget(e->GetWidget());
    }
    h->addSpacing(10);
    m_tabGroup = new QButtonGroup(this);
    // Exclusive, so checking one category tab unchecks the one before.
    m_tabGroup->setExclusive(true);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName("RibbonPanels");
    m_pages->setAttribute(Qt::WA_StyledBackground);
    for (size_t i = 0; i < m_desc.categories.size(); ++i) {
        const RibbonCategoryDesc& cat = m_desc.categories[i];
        auto* tab = new QToolButton(row);
        tab->setObjectName("RibbonCategoryTab");
        tab->setText(PlainText(cat.title));
        tab->setCheckable(true);
        tab->setFocusPolicy(Qt::NoFocus);
        m_tabGroup->addButton(tab, static_cast<int>(i));
        m_tabs.push_back(tab);
        h->addWidget(tab, 0, Qt::AlignBottom);

        auto* page = new QWidget(m_pages);
        auto* ph = new QHBoxLayout(page);
        ph->setContentsMargins(4, 4, 4, 2);
        ph->setSpacing(0);
        for (size_t p = 0; p < cat.panels.size(); ++p) {
            // A one-pixel separator goes between neighbouring panels, never before the first one.
            if (p > 0) {
                auto* sep = new QFrame(page);
                sep->setObjectName("RibbonPanelSeparator");
                sep->setFixedWidth(1);
                ph->addWidget(sep);
            }
            ph->addWidget(BuildPanel(cat.panels[p], page));
        }
        ph->addStretch(1);
        m_pages->addWidget(page);
    }
    // A tab click switches the page through SetActiveCategory, keeping the page index equal to the
    // tab's id.
    connect(m_tabGroup, &QButtonGroup::idClicked, this, [this](int id) { SetActiveCategory(id); });
    h->addStretch(1);
    // Tab-row elements are always small and are not marked as in a panel, so FindByID prefers
    // panel copies of the same id.
    for (const RibbonItemDesc& d : m_desc.tabRow) {
        RibbonItemDesc t = d;
        t.large = false;
        CRibbonElement* e = Add(t, row, false);
        if (auto* b = qobject_cast<QToolButton*>(e->GetWidget())) b->setObjectName("RibbonTabRowElement");
        h->addWidget(e->GetWidget());
    }
    v->addWidget(row);
    v->addWidget(m_pages);
    SetActiveCategory(0);
    SetLook(ID_VIEW_APPLOOK_OFF_2007_BLUE);
}

CRibbonBar::~CRibbonBar() = default;

// Lays a panel's items out in columns: a large item or a separator takes a column of its own, and
// small items stack up to three per column, each column closed with a stretch. Small, small,
// large, then four small give columns of 2, the large one, 3 and 1. The caption goes below the
// fixed-height body.
QWidget* CRibbonBar::BuildPanel(const RibbonPanelDesc& panel, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(6, 0, 6, 0);
    v->setSpacing(0);
    auto* body = new QWidget(box);
    body->setFixedHeight(kPanelHeight);
    auto* cols = new QHBoxLayout(body);
    cols->setContentsMargins(0, 2, 0, 0);
    cols->setSpacing(4);
    QVBoxLayout* column = nullptr;
    int rows = 0;
    // Pads the open column at its bottom so that its items stay at the top, then resets the count
    // for the next column.
    auto closeColumn = [&] {
        if (column) column->addStretch(1);
        column = nullptr;
        rows = 0;
    };
    for (const RibbonItemDesc& d : panel.items) {
        // A separator also ends the open column, so small items after it start a new one.
        if (d.kind == RibbonKind::Separator) {
            closeColumn();
            CRibbonElement* e = Add(d, body, true);
            cols->addWidget(e->GetWidget());
            continue;
        }
        CRibbonElement* e = Add(d, body, true);
        // A large item ends the open column and stands alone, aligned to the top of the body.
        if (d.large) {
            closeColumn();
            cols->addWidget(e->GetWidget(), 0, Qt::AlignTop);
            continue;
        }
        // A new column starts after the fourth small item, or after a large item or separator
        // closed the previous one.
        if (!column || rows == 3) {
            closeColumn();
            column = new QVBoxLayout();
            column->setSpacing(2);
            cols->addLayout(column);
        }
        column->addWidget(e->GetWidget());
        ++rows;
    }
    closeColumn();
    v->addWidget(body);
    auto* caption = new QLabel(PlainText(panel.title), box);
    caption->setObjectName("RibbonPanelCaption");
    caption->setAlignment(Qt::AlignCenter);
    v->addWidget(caption);
    return box;
}

// Elements are owned by m_elements and never removed, so the returned pointer lives as long as the
// bar; m_inPanel is set before Build runs.
CRibbonElement* CRibbonBar::Add(const RibbonItemDesc& desc, QWidget* parent, bool inPanel)
{
    m_elements.push_back(std::make_unique<CRibbonElement>(this, desc));
    CRibbonElement* e = m_elements.back().get();
    e->m_inPanel = inPanel;
    e->Build(parent);
    return e;
}

// Depth-first search of the application menu, then each category's panels in order, then the
// bottom of the application menu; sub-items are searched right after their parent, the first match
// wins and labels never match. Tab-row items are not searched.
const RibbonItemDesc* CRibbonBar::FindDesc(unsigned id) const
{
    std::function<const RibbonItemDesc*(const std::vector<RibbonItemDesc>&)> in =
        [&](const std::vector<RibbonItemDesc>& items) -> const RibbonItemDesc* {
        for (const auto& d : items) {
            if (d.id == id && d.kind != RibbonKind::Label) return &d;
            if (const auto* s = in(d.subItems)) return s;
        }
        return nullptr;
    };
    if (const auto* d = in(m_desc.appMenu)) return d;
    for (const auto& cat : m_desc.categories)
        for (const auto& p : cat.panels)
            if (const auto* d = in(p.items)) return d;
    return in(m_desc.appMenuBottom);
}

// Queries every element that has a command, skipping labels, separators and id 0; menus are not
// touched here because they query when they open.
void CRibbonBar::UpdateStates()
{
    for (const auto& e : m_elements) {
        if (e->GetID() == 0 || e->Kind() == RibbonKind::Label || e->Kind() == RibbonKind::Separator) continue;
        e->ApplyState(QueryState(e->GetID()));
    }
}

// Without a query callback the CCmdUI keeps the state it was constructed with.
CCmdUI CRibbonBar::QueryState(unsigned id) const
{
    CCmdUI ui(id);
    if (m_query) m_query(ui);
    return ui;
}

// Drops id 0 and any command the query reports as disabled, so disabled commands reach the sink
// from no element, menu or popup.
void CRibbonBar::SendCommand(unsigned id)
{
    if (id == 0) return;
    if (!QueryState(id).IsEnabled()) return;
    // The sink may destroy the bar, so the QPointer tells whether it still exists before
    // UpdateStates touches its elements.
    QPointer<CRibbonBar> self(this);
    if (m_sink) m_sink(id);
    if (self) UpdateStates();
}

CRibbonElement* CRibbonBar::FindByID(unsigned id) const
{
    if (id == 0) return nullptr;
    // Panel elements are preferred over quick-access and tab-row copies of the same id; within
    // each group the first one added wins.
    for (bool panels : {true, false})
        for (const auto& e : m_elements)
            if (e->GetID() == id && e->m_inPanel == panels) return e.get();
    return nullptr;
}

std::vector<CRibbonElement*> CRibbonBar::FindAllByID(unsigned id) const
{
    // Every element with the id, panel and tab-row copies alike, in the order they were added;
    // empty for id 0.
    std::vector<CRibbonElement*> out;
    for (const auto& e : m_elements)
        if (e->GetID() == id && id != 0) out.push_back(e.get());
    return out;
}

int CRibbonBar::GetCategoryCount() const { return static_cast<int>(m_tabs.size()); }
// The active category is the stacked widget's current page, whose index equals the tab's index.
int CRibbonBar::GetActiveCategory() const { return m_pages->currentIndex(); }
QString CRibbonBar::GetCategoryName(int index) const
{
    return index >= 0 && index < GetCategoryCount() ? m_tabs[index]->text() : QString();
}

// An index out of range is ignored; checking the tab keeps the exclusive tab group in step with
// the page shown.
void CRibbonBar::SetActiveCategory(int index)
{
    if (index < 0 || index >= GetCategoryCount()) return;
    m_tabs[index]->setChecked(true);
    m_pages->setCurrentIndex(index);
}

// Stored only; the names appear the next time the application menu is shown.
void CRibbonBar::SetRecentFiles(const QStringList& displayNames) { m_recent = displayNames; }

// Applies the look's style sheet to the whole bar and repaints every color button's icon.
void CRibbonBar::SetLook(int look)
{
    m_look = FrameLook::ForLook(look);
    setStyleSheet(m_look.StyleSheet());
    for (const auto& e : m_elements) e->RefreshColorIcon();
}

// Builds a fresh popup on every call. The left column comes from appMenu, a column of recent files
// is added when recentLabel is set, and a bottom row from appMenuBottom is aligned to the right.
// Every command button closes the popup before sending its id, and enabled states are read once,
// when the popup is built.
QWidget* CRibbonBar::ShowApplicationMenu()
{
    // The popup from an earlier call is deleted before the new one is made; the new one deletes
    // itself when it closes.
    delete m_appMenu;
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName("RibbonAppMenu");
    const FrameLook& l = m_look;
    popup->setStyleSheet(QString("#RibbonAppMenu { background: %1; border: 1px solid %2; }"
                                 "#RibbonAppMenu QToolButton { text-align: left; padding: 6px 12px; border: none; "
                                 "color: %3; background: transparent; }"
                                 "#RibbonAppMenu QToolButton:hover { background: %4; }"
                                 "#RibbonAppMenu QToolButton:disabled { color: %5; }"
                                 "#RibbonAppMenu QLabel { color: %6; font-weight: bold; padding: 6px 10px; }"
                                 "#RibbonAppMenu QFrame#RibbonAppMenuLine { background: %2; }")
                             .arg(l.panel.name(), l.border.name(), l.panelText.name(),
                                  l.hover.name(QColor::HexArgb), l.caption.name(), l.accent.name()));
    auto* outer = new QVBoxLayout(popup);
    outer->setContentsMargins(0, 0, 0, 6);
    outer->setSpacing(0);
    auto* cols = new QHBoxLayout();
    cols->setSpacing(0);
    auto* left = new QVBoxLayout();
    left->setSpacing(0);
    auto addButton = [&](QBoxLayout* lay, const RibbonItemDesc& d) {
        if (d.kind == RibbonKind::Separator) {
            auto* line = new QFrame(popup);
            line->setObjectName("RibbonAppMenuLine");
            line->setFixedHeight(1);
            lay->addWidget(line);
            return;
        }
        auto* b = new QToolButton(popup);
        b->setText(d.text);
        b->setObjectName(QString("RibbonAppMenuItem%1").arg(d.id));
        // A blank image keeps texts without one in the same column.
        b->setIcon(d.image.isNull() ? Blank(24) : d.image);
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The enabled state is read once, when the popup is built, and is not refreshed while the
        // popup stays open.
        b->setEnabled(QueryState(d.id).IsEnabled());
        if (!d.subItems.empty()) {
            auto* menu = new QMenu(b);
            // Sub-items go into a plain menu on the button's arrow: separators and items only,
            // without check states or nested submenus.
            for (const auto& s : d.subItems) {
                if (s.kind == RibbonKind::Separator) {
                    menu->addSeparator();
                    continue;
                }
                QAction* a = menu->addAction(s.image, s.text);
                a->setEnabled(QueryState(s.id).IsEnabled());
                const unsigned id = s.id;
                connect(a, &QAction::triggered, this, [this, popup, id] {
                    popup->close();
                    SendCommand(id);
                });
            }
            b->setMenu(menu);
            b->setPopupMode(QToolButton::MenuButtonPopup);
        }
        const unsigned id = d.id;
        connect(b, &QToolButton::clicked, this, [this, popup, id] {
            popup->close();
            SendCommand(id);
        });
        lay->addWidget(b);
    };
    for (const auto& d : m_desc.appMenu) addButton(left, d);
    left->addStretch(1);
    cols->addLayout(left);
    if (!m_desc.recentLabel.isEmpty()) {
        auto* line = new QFrame(popup);
        line->setObjectName("RibbonAppMenuLine");
        line->setFixedWidth(1);
        cols->addWidget(line);
        auto* right = new QWidget(popup);
        right->setFixedWidth(m_desc.recentWidth);
        auto* rv = new QVBoxLayout(right);
        rv->setContentsMargins(0, 0, 0, 0);
        rv->setSpacing(0);
        rv->addWidget(new QLabel(m_desc.recentLabel, right));
        for (int i = 0; i < m_recent.size(); ++i) {
            auto* b = new QToolButton(right);
            b->setObjectName(QString("RibbonRecent%1").arg(i));
            // Recent entries are numbered from 1 with a mnemonic: the third shows "&3", two spaces
            // and its name, and sends ID_FILE_MRU_FILE1 + 2.
            b->setText(QString("&%1  %2").arg(i + 1).arg(m_recent[i]));
            b->setToolTip(m_recent[i]);
            b->setIcon(Blank(4));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            const unsigned id = ID_FILE_MRU_FILE1 + static_cast<unsigned>(i);
            connect(b, &QToolButton::clicked, this, [this, popup, id] {
                popup->close();
                SendCommand(id);
            });
            rv->addWidget(b);
        }
        rv->addStretch(1);
        cols->addWidget(right);
    }
    outer->addLayout(cols);
    if (!m_desc.appMenuBottom.empty()) {
        auto* bottom = new QHBoxLayout();
        bottom->setContentsMargins(6, 4, 6, 0);
        bottom->addStretch(1);
        for (const auto& d : m_desc.appMenuBottom) addButton(bottom, d);
        // Only the bottom row's buttons get a fixed size; the stretch added first has no widget
        // and keeps pushing them to the right.
        for (int i = 0; i < bottom->count(); ++i)
            if (auto* w = bottom->itemAt(i)->widget()) w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        outer->addLayout(bottom);
    }
    // At least 260 pixels wide, plus recentWidth when the recent column is shown.
    popup->setMinimumWidth(260 + (m_desc.recentLabel.isEmpty() ? 0 : m_desc.recentWidth));
    // Opens just below the application button, its left edge under the button's left edge.
    popup->move(m_appButton->mapToGlobal(QPoint(0, m_appButton->height())));
    popup->show();
    m_appMenu = popup;
    return popup;
}

void CRibbonBar::SetColorDialogForTesting(std::function<bool(QColor*)> dialog) { g_colorDialog = std::move(dialog); }

// False when the user cancels; true with `color` replaced by the chosen color.
bool CRibbonBar::RunColorDialog(QColor* color)
{
    if (g_colorDialog) return g_colorDialog(color);
    // The dialog opens on the current color and returns an invalid color on cancel, which the next
    // line turns into false.
    const QColor c = QColorDialog::getColor(*color, nullptr, "Colors");
    if (!c.isValid()) return false;
    *color = c;
    return true;
}
