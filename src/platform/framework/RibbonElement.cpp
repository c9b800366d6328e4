// One element of the ribbon: its widget, menus, colour choice and state.
#include "platform/framework/Ribbon.h"
#include "platform/framework/RibbonParts.h"
#include "platform/system/Accessible.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

using namespace RibbonParts;

namespace {
// The combo box's fixed width is the described text width plus this amount, so the drop-down arrow
// does not eat into the room for the text.
constexpr int kDropButtonWidth = 18;
} // namespace

// ---------------------------------------------------------------- element

CRibbonElement::CRibbonElement(CRibbonBar* bar, const RibbonItemDesc& desc) : m_bar(bar), m_desc(desc)
{
    // The element starts out showing the automatic colour.
    m_color = desc.automaticColor;
    // Only combo boxes keep a copy of the list items; AddItem and SelectItem refuse every other
    // kind.
    if (desc.kind == RibbonKind::ComboBox)
        m_items = desc.listItems;
}

CRibbonElement::~CRibbonElement() = default;

// The widget is made only when its category is built, so this may trigger that build. An element
// with no category (negative index) just returns whatever m_widget holds, which can be null.
QWidget* CRibbonElement::GetWidget() const
{
    if (!m_built && m_category >= 0)
        m_bar->BuildCategory(m_category);
    return m_widget;
}

namespace {
// Only elements with a nonzero command id that are neither labels nor separators take their state
// from the bar's update query.
bool HasState(const CRibbonElement& e)
{
    return e.GetID() != 0 && e.Kind() != RibbonKind::Label && e.Kind() != RibbonKind::Separator;
}
} // namespace

// Before the widget is built, no ApplyState has run yet, so the bar is asked directly. Afterwards
// the value cached by the last ApplyState is returned.
bool CRibbonElement::IsEnabled() const
{
    if (!m_built && HasState(*this))
        return m_bar->QueryState(m_desc.id).IsEnabled();
    return m_enabled;
}

// A query that reports no check state counts as unchecked.
bool CRibbonElement::IsChecked() const
{
    if (!m_built && HasState(*this))
        return m_bar->QueryState(m_desc.id).Check().value_or(0) != 0;
    return m_checked;
}

// m_built is set right after Build so that the calls below work on the live controls. Values
// stored while no widget existed are then replayed: selection, drop-down height, edit text and the
// parked custom widget.
QWidget* CRibbonElement::BuildNow(QWidget* parent)
{
    Build(parent);
    m_built = true;
    // What was set while the widget was not made, then the present state.
    if (auto* c = qobject_cast<QComboBox*>(m_control.data())) {
        // While the flag is set, the activated handler does not send the command.
        m_settingByCode = true;
        c->setCurrentIndex(m_curSel);
        m_settingByCode = false;
        // A height of zero means none was ever set.
        if (m_dropDownHeight > 0)
            SetDropDownHeight(m_dropDownHeight);
    }
    if (auto* e = qobject_cast<QLineEdit*>(m_control.data()))
        e->setText(m_editText);
    // A widget handed to SetCustomWidget before the slot existed was parked on the bar; it moves
    // into the slot here.
    if (m_custom && m_widget && m_desc.kind == RibbonKind::Custom) {
        m_custom->setParent(m_widget);
        m_widget->layout()->addWidget(m_custom);
        m_custom->show();
    }
    // The query's state comes last, so its enabled flag, check and text override anything replayed
    // above.
    if (HasState(*this))
        ApplyState(m_bar->QueryState(m_desc.id));
    return m_widget;
}

// Large buttons get 32-pixel images, small ones 16. Kinds without a button image get 0.
int CRibbonElement::ImageSize(const RibbonItemDesc& desc)
{
    switch (desc.kind) {
    case RibbonKind::Button:
    case RibbonKind::SplitButton:
    case RibbonKind::MenuButton:
    case RibbonKind::ColorButton:
        return desc.large ? 32 : 16;
    default:
        return 0;
    }
}

// Example: a large colour button keeps 32 - 8 = 24 pixels for its glyph, leaving the bottom
// quarter for the colour bar.
int CRibbonElement::GlyphSize(const RibbonItemDesc& desc)
{
    const int s = ImageSize(desc);
    // A colour button's image sits above the bar of its colour.
    return desc.kind == RibbonKind::ColorButton ? s - s / 4 : s;
}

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
        b->setFocusPolicy(Qt::TabFocus); // the keyboard reaches it; a click leaves the focus where it is
        if (!d.image.isNull())
            b->setIcon(d.image);
        if (d.large) {
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setIconSize(QSize(ImageSize(d), ImageSize(d)));
            // The style's size hint leaves out the padding: the label would be elided.
            const int textWidth = b->fontMetrics().horizontalAdvance(PlainText(d.text)) + 16;
            b->setMinimumSize(std::max(52, textWidth), kPanelHeight - 6);
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        } else {
            b->setToolButtonStyle(d.image.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
            b->setIconSize(QSize(ImageSize(d), ImageSize(d)));
            b->setMinimumHeight(24);
        }
        // The menu is cleared and refilled each time it is about to show, so every item reflects a
        // fresh state query.
        if (d.kind != RibbonKind::Button) {
            auto* menu = new QMenu(b);
            QObject::connect(menu, &QMenu::aboutToShow, b, [this, menu] {
                menu->clear();
                if (m_desc.kind == RibbonKind::ColorButton)
                    FillColorMenu(menu);
                FillMenu(menu, m_desc.subItems);
            });
            b->setMenu(menu);
            // A split button has a separate arrow, and only a click on its main part runs the
            // command. Menu and colour buttons open the menu on any press.
            b->setPopupMode(d.kind == RibbonKind::SplitButton ? QToolButton::MenuButtonPopup
                                                              : QToolButton::InstantPopup);
            // Small menu buttons have no separate arrow, so a marker character is appended to the
            // text instead.
            if (d.kind == RibbonKind::MenuButton && !d.large)
                b->setText(d.text + QStringLiteral("  \u25BE"));
        }
        // Menu and colour buttons send nothing on click; they act only through their menu entries.
        if (d.kind == RibbonKind::Button || d.kind == RibbonKind::SplitButton)
            QObject::connect(b, &QToolButton::clicked, b, [this] { m_bar->SendCommand(m_desc.id); });
        m_widget = m_control = b;
        // This runs after m_control is set, because RefreshColorIcon looks the button up there.
        if (d.kind == RibbonKind::ColorButton)
            RefreshColorIcon();
        break;
    }
    case RibbonKind::CheckBox: {
        auto* c = new QCheckBox(ButtonText(d.text), parent);
        c->setFocusPolicy(Qt::TabFocus);
        // The click's own toggle is undone at once. The box changes only when a later ApplyState
        // sets m_checked.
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
        QLabel* label = d.text.isEmpty() ? nullptr : new QLabel(PlainText(d.text), box);
        if (label)
            h->addWidget(label);
        // The stretch pushes the field to the right end, away from its label.
        h->addStretch(1);
        if (d.kind == RibbonKind::ComboBox) {
            auto* c = new QComboBox(box);
            c->setFocusPolicy(Qt::ClickFocus);
            // The width is the text's; the drop-down button comes on top.
            if (d.width > 0)
                c->setFixedWidth(d.width + kDropButtonWidth);
            // Items added before the build appear in the new control.
            for (const auto& [text, data] : m_items)
                c->addItem(text, QVariant::fromValue<qlonglong>(data));
            // No item is shown until BuildNow replays m_curSel.
            c->setCurrentIndex(-1);
            QObject::connect(c, &QComboBox::activated, c, [this](int) {
                if (!m_settingByCode)
                    m_bar->SendCommand(m_desc.id);
            });
            h->addWidget(c);
            m_control = c;
        } else {
            auto* e = new QLineEdit(box);
            if (d.width > 0)
                e->setFixedWidth(d.width);
            // Clearing the modified flag here makes the editingFinished that follows Enter return
            // early, so the command is sent once.
            QObject::connect(e, &QLineEdit::returnPressed, e, [this, e] {
                e->setModified(false);
                m_bar->SendCommand(m_desc.id);
            });
            // Typed and left (Tab, a click elsewhere), the text is taken as
            // Enter takes it: the field never shows a number not in force.
            QObject::connect(e, &QLineEdit::editingFinished, e, [this, e] {
                // Nothing is sent if the text is unchanged since it was last taken, or while the
                // field still has focus.
                if (!e->isModified() || e->hasFocus())
                    return;
                e->setModified(false);
                m_bar->SendCommand(m_desc.id);
            });
            h->addWidget(e);
            m_control = e;
            if (d.spin) {
                auto* spin = new QWidget(box);
                auto* v = new QVBoxLayout(spin);
                v->setContentsMargins(0, 0, 0, 0);
                v->setSpacing(0);
                for (int step : {1, -1}) {
                    auto* s = new QToolButton(spin);
                    s->setObjectName("RibbonSpin");
                    s->setProperty("step", step);
                    s->setText(step > 0 ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
                    s->setAccessibleName(step > 0 ? QStringLiteral("Increase") : QStringLiteral("Decrease"));
                    s->setFixedSize(14, 11);
                    s->setFocusPolicy(Qt::NoFocus);
                    // Holding a spin button repeats Spin, and each step sends the command.
                    s->setAutoRepeat(true);
                    QObject::connect(s, &QToolButton::clicked, s, [this, step] { Spin(step); });
                    v->addWidget(s);
                }
                h->addWidget(spin);
            }
        }
        // The field is named after its label (the tip when it has none).
        if (label)
            label->setBuddy(m_control);
        SetFieldName(m_control, label ? label->text() : PlainText(d.toolTip));
        box->setMinimumHeight(24);
        m_widget = box;
        break;
    }
    case RibbonKind::Custom: {
        // An empty slot with a layout, waiting for the custom widget from SetCustomWidget.
        auto* slot = new QWidget(parent);
        auto* h = new QHBoxLayout(slot);
        h->setContentsMargins(0, 0, 0, 0);
        if (d.width > 0)
            slot->setFixedWidth(d.width);
        slot->setMinimumHeight(24);
        m_widget = slot;
        break;
    }
    }
}

// Recurses into nested sub-items, so each level becomes a submenu.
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
        // Leaf items are disabled. Submenu holders stay enabled so that they can still open.
        if (item.kind == RibbonKind::Label || item.id == 0) {
            // Labels and items without a command show as inert text.
            if (item.subItems.empty())
                a->setEnabled(false);
            continue;
        }
        const CCmdUI ui = m_bar->QueryState(item.id);
        a->setEnabled(ui.IsEnabled());
        // An action is made checkable only when the query reports a check state.
        if (ui.Check()) {
            a->setCheckable(true);
            a->setChecked(*ui.Check() != 0);
        }
        if (ui.Text())
            a->setText(*ui.Text());
        const unsigned id = item.id;
        // The id is copied, so the connection holds no reference into the item list. It lives as
        // long as the bar, its context object.
        QObject::connect(a, &QAction::triggered, m_bar, [bar = m_bar, id] { bar->SendCommand(id); });
    }
}

// Entries are added in this order: automatic colour, palette grid, more colours, then a separator
// if FillMenu will append sub-items after it.
void CRibbonElement::FillColorMenu(QMenu* menu)
{
    if (!m_desc.automaticText.isEmpty()) {
        QAction* a = menu->addAction(Swatch(ToQColor(m_desc.automaticColor), 16, true), m_desc.automaticText);
        a->setObjectName("RibbonAutomaticColor");
        a->setCheckable(true);
        a->setChecked(m_automatic);
        QObject::connect(a, &QAction::triggered, m_bar, [this] { ChooseColor(m_desc.automaticColor, true); });
    }
    if (!m_desc.palette.empty()) {
        if (!m_desc.paletteTitle.isEmpty())
            menu->addSection(m_desc.paletteTitle);
        auto* grid = new QWidget(menu);
        auto* g = new QGridLayout(grid);
        g->setContentsMargins(8, 4, 8, 4);
        g->setSpacing(3);
        // At least one column, so the division below cannot be by zero. Example: with 4 columns,
        // palette entry 5 lands at row 1, column 1.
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
            // A button inside a widget action does not close the menu by itself, so it is closed
            // before the colour is applied.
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
            // The dialog is modal, so the bar can be destroyed or the command's subject can change
            // while it is open. If a subject existed before and is gone or different afterwards,
            // the chosen colour is dropped.
            QPointer<CRibbonBar> bar = m_bar;
            QPointer<QObject> subject = m_bar->CommandSubject(m_desc.id);
            const bool hadSubject = subject;
            QColor c = ToQColor(m_color);
            if (!CRibbonBar::RunColorDialog(&c) || !c.isValid() || !bar)
                return;
            if (hadSubject && (!subject || bar->CommandSubject(m_desc.id) != subject))
                return;
            ChooseColor(FromQColor(c), false);
        });
    }
    if (!m_desc.subItems.empty())
        menu->addSeparator();
}

// Unlike SetColor, this sends the command, and it takes the automatic flag from the caller.
void CRibbonElement::ChooseColor(COLORREF color, bool automatic)
{
    m_color = color;
    m_automatic = automatic;
    RefreshColorIcon();
    m_bar->SendCommand(m_desc.id);
}

void CRibbonElement::SetColor(COLORREF color)
{
    m_color = color;
    // Automatic is inferred by equality, so picking a palette colour equal to the automatic one
    // reads as automatic.
    m_automatic = color == m_desc.automaticColor;
    RefreshColorIcon();
}

void CRibbonElement::RefreshColorIcon()
{
    // Does nothing before the build or for kinds other than colour buttons.
    auto* b = qobject_cast<QToolButton*>(m_control.data());
    if (!b || m_desc.kind != RibbonKind::ColorButton)
        return;
    const int s = ImageSize(m_desc);
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_desc.image.isNull()) {
        // The image fills the glyph height at the top. Without an image, an outline shape is drawn
        // instead.
        m_desc.image.paint(&p, QRect(0, 0, s, GlyphSize(m_desc)));
    } else {
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(s * 0.2, s * 0.08, s * 0.6, s * 0.55), 3, 3);
    }
    // For s = 32 the colour bar fills x 1 to 30 and y 24 to 30: the bottom quarter, one pixel in
    // from each side.
    p.fillRect(QRect(1, s - s / 4, s - 2, s / 4 - 1), ToQColor(m_color));
    p.setPen(QColor(0, 0, 0, 60));
    p.drawRect(QRect(1, s - s / 4, s - 3, s / 4 - 2));
    b->setIcon(QIcon(pm));
}

// Text that is not a number becomes spinMin whatever the step. Otherwise the value moves one step
// and is clamped. Example: 5 with spinMax 5 and step +1 stays 5, but the command is still sent.
void CRibbonElement::Spin(int step)
{
    auto* e = qobject_cast<QLineEdit*>(m_control.data());
    if (!e)
        return;
    bool ok = false;
    int v = e->text().trimmed().toInt(&ok);
    if (!ok)
        v = m_desc.spinMin;
    else
        v = std::clamp(v + step, m_desc.spinMin, m_desc.spinMax);
    e->setText(QString::number(v));
    m_bar->SendCommand(m_desc.id);
}

void CRibbonElement::SetText(const QString& text)
{
    // The text is stored in the description too, so a widget built later gets the new text.
    m_desc.text = text;
    if (auto* b = qobject_cast<QToolButton*>(m_control.data()))
        b->setText(text);
    else if (auto* c = qobject_cast<QCheckBox*>(m_control.data()))
        c->setText(ButtonText(text));
    else if (auto* l = qobject_cast<QLabel*>(m_widget.data()))
        l->setText(PlainText(text));
}

// Returns the new item's index, or -1 for kinds other than combo boxes.
int CRibbonElement::AddItem(const QString& text, qintptr data)
{
    if (m_desc.kind != RibbonKind::ComboBox)
        return -1;
    m_items.emplace_back(text, data);
    if (auto* c = qobject_cast<QComboBox*>(m_control.data())) {
        m_settingByCode = true;
        c->addItem(text, QVariant::fromValue<qlonglong>(data));
        // QComboBox selects its first item when it is added to an empty list; this undoes that, so
        // the box keeps showing no selection.
        if (c->count() == 1)
            c->setCurrentIndex(-1);
        m_settingByCode = false;
    }
    return static_cast<int>(m_items.size()) - 1;
}

void CRibbonElement::RemoveAllItems()
{
    m_items.clear();
    m_curSel = -1;
    if (auto* c = qobject_cast<QComboBox*>(m_control.data()))
        c->clear();
}

int CRibbonElement::GetCount() const { return static_cast<int>(m_items.size()); }

// An index of -1 is accepted and clears the selection.
bool CRibbonElement::SelectItem(int index)
{
    if (m_desc.kind != RibbonKind::ComboBox || index < -1 || index >= GetCount())
        return false;
    m_curSel = index;
    if (auto* c = qobject_cast<QComboBox*>(m_control.data())) {
        m_settingByCode = true;
        c->setCurrentIndex(index);
        m_settingByCode = false;
    }
    return true;
}

// The first item whose data matches is selected.
bool CRibbonElement::SelectItemByData(qintptr data)
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[i].second == data)
            return SelectItem(i);
    return false;
}

// After the build, the live control's index is the answer; before it, the stored one. Kinds other
// than combo boxes give -1.
int CRibbonElement::GetCurSel() const
{
    if (auto* c = qobject_cast<QComboBox*>(m_control.data()))
        return c->currentIndex();
    return m_desc.kind == RibbonKind::ComboBox ? m_curSel : -1;
}

// An out-of-range index yields 0 here and an empty string in GetItemText.
qintptr CRibbonElement::GetItemData(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[index].second : 0;
}

QString CRibbonElement::GetItemText(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[index].first : QString();
}

// One visible row per 20 pixels, at least one. Example: a height of 200 shows 10 items.
void CRibbonElement::SetDropDownHeight(int height)
{
    m_dropDownHeight = height;
    if (auto* c = qobject_cast<QComboBox*>(m_control.data()))
        c->setMaxVisibleItems(std::max(1, height / 20));
}

QString CRibbonElement::GetEditText() const
{
    if (auto* e = qobject_cast<QLineEdit*>(m_control.data()))
        return e->text();
    return m_editText;
}

// Only edit fields take text. It is stored so that BuildNow can replay it.
void CRibbonElement::SetEditText(const QString& text)
{
    if (m_desc.kind != RibbonKind::Edit)
        return;
    m_editText = text;
    if (auto* e = qobject_cast<QLineEdit*>(m_control.data()))
        e->setText(text);
}

// Any previous custom widget is deleted. Passing null only removes it.
void CRibbonElement::SetCustomWidget(QWidget* widget)
{
    if (m_desc.kind != RibbonKind::Custom)
        return;
    delete m_custom;
    m_custom = widget;
    if (widget && !m_widget) {
        // Kept by the bar, out of sight, until the slot is made.
        widget->setParent(m_bar);
        widget->hide();
    } else if (widget) {
        widget->setParent(m_widget);
        m_widget->layout()->addWidget(widget);
        widget->show();
        widget->setEnabled(m_enabled);
    }
}

// Each property is set only when it differs from what the widget already shows.
void CRibbonElement::ApplyState(const CCmdUI& ui)
{
    m_enabled = ui.IsEnabled();
    // For custom elements, it is the custom widget that is enabled or disabled.
    QWidget* target = m_desc.kind == RibbonKind::Custom ? m_custom.data() : m_control.data();
    if (target && target->isEnabled() != m_enabled)
        target->setEnabled(m_enabled);
    if (m_desc.kind == RibbonKind::ComboBox || m_desc.kind == RibbonKind::Edit) {
        // The label dims with its field.
        if (m_widget && m_widget->isEnabled() != m_enabled)
            m_widget->setEnabled(m_enabled);
    }
    const bool checked = ui.Check().value_or(0) != 0;
    m_checked = checked;
    if (auto* c = qobject_cast<QCheckBox*>(m_control.data())) {
        if (c->isChecked() != checked)
            c->setChecked(checked);
    } else if (auto* b = qobject_cast<QToolButton*>(m_control.data())) {
        // A tool button becomes checkable once a query first reports a check state, and stays
        // checkable after that.
        if (ui.Check() && !b->isCheckable())
            b->setCheckable(true);
        if (b->isCheckable() && b->isChecked() != checked)
            b->setChecked(checked);
    }
    // The text changes only when the query supplies one that differs from the current text.
    if (ui.Text() && *ui.Text() != m_desc.text)
        SetText(*ui.Text());
}
