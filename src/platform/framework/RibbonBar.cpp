// The ribbon bar: tabs, panels, quick-access bar, tab row and application menu.
#include "platform/framework/Ribbon.h"
#include "platform/framework/RibbonKeyTips.h"
#include "platform/framework/RibbonPage.h"
#include "platform/framework/RibbonParts.h"
#include "platform/system/ControlText.h"
#include "platform/system/LoopOwner.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace RibbonParts;

// ---------------------------------------------------------------- application menu keys

namespace {

// The application menu by the keyboard, as any menu: Up and Down go through
// the commands (the left column, then the bottom row) and round, Home and
// End to the first and last, Right opens an item's drop-down or goes over to
// the recent documents, Left comes back, Enter or Space runs the item.
class CAppMenuKeys : public QObject {
public:
    CAppMenuKeys(QWidget* menu, std::vector<QToolButton*> commands, std::vector<QToolButton*> recent)
        : QObject(menu), m_menu(menu)
    {
        for (QToolButton* b : commands)
            m_commands.emplace_back(b);
        for (QToolButton* b : recent)
            m_recent.emplace_back(b);
        menu->installEventFilter(this);
        for (QToolButton* b : menu->findChildren<QToolButton*>())
            b->installEventFilter(this);
    }

protected:
    // Only key presses are handled, and a handled key returns true so that neither the menu nor
    // the button sees it. Keys this filter does not handle return false and go on as usual.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        // Any combination with Shift, Ctrl or Alt passes through untouched. The keypad modifier
        // alone is allowed, so the arrows and Enter of the number pad act as the main ones.
        if (ke->modifiers() & ~(Qt::KeypadModifier))
            return false;
        QWidget* focus = m_menu->focusWidget();
        // A button counts as current only while it really holds the focus. Otherwise the keys act
        // as if nothing were selected.
        auto* current = focus && focus->hasFocus() ? qobject_cast<QToolButton*>(focus) : nullptr;
        const bool inRecent = current && Index(m_recent, current) >= 0;
        // The column is the one holding the focused button. With no focused button, or one outside
        // both lists, the commands are used.
        const auto& column = inRecent ? m_recent : m_commands;
        switch (ke->key()) {
        // Step starts from `current`. If that is null or not in the column, it starts from the
        // end, so Down with nothing focused lands on the first usable command.
        case Qt::Key_Down: return Step(column, current, +1);
        case Qt::Key_Up: return Step(column, current, -1);
        // Home and End step from no item, so they land on the first or last enabled, visible item
        // of the column.
        case Qt::Key_Home: return Step(column, nullptr, +1);
        case Qt::Key_End: return Step(column, nullptr, -1);
        case Qt::Key_Right:
            // An item with a drop-down opens it, whichever column it is in.
            if (current && current->menu() && current->isEnabled()) {
                CRibbonBar::DropDown(current);
                return true;
            }
            // From the commands, Right goes to the first usable recent document and remembers the
            // command it came from, for Left. Right is eaten even when nothing moves.
            if (!inRecent && Step(m_recent, nullptr, +1))
                m_lastCommand = current;
            return true;
        case Qt::Key_Left:
            // Left only acts in the recent column. It goes back to the remembered command, or to
            // the first usable command if that one was destroyed or disabled.
            if (inRecent) {
                if (m_lastCommand && m_lastCommand->isEnabled())
                    m_lastCommand->setFocus(Qt::TabFocusReason);
                else
                    Step(m_commands, nullptr, +1);
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With no focused button the key passes on to the menu.
            if (!current)
                return false;
            current->click();
            return true;
        default: return false;
        }
    }

private:
    // Position of `b` in `items` by a linear search, or -1 if it is absent.
    static int Index(const std::vector<QPointer<QToolButton>>& items, const QToolButton* b)
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == b)
                return static_cast<int>(i);
        return -1;
    }
    // The next item that takes the keys after `from` (from the ends without one).
    static bool Step(const std::vector<QPointer<QToolButton>>& items, QToolButton* from, int step)
    {
        const int n = static_cast<int>(items.size());
        if (n == 0)
            return false;
        const int at = Index(items, from);
        // Without a start the walk begins one step before the wanted end, so its first move lands
        // on the end. With +1 it starts at n-1 and moves to 0; with -1 it starts at 0 and moves to
        // n-1.
        int i = at < 0 ? (step > 0 ? n - 1 : 0) : at;
        for (int tries = 0; tries < n; ++tries) {
            i = (i + step + n) % n;
            QToolButton* b = items[static_cast<size_t>(i)];
            if (b && b->isEnabled() && b->isVisible()) {
                b->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return false;
    }

    QWidget* m_menu;
    // QPointer entries become null if a button is destroyed while the menu is open. Step skips
    // null entries.
    std::vector<QPointer<QToolButton>> m_commands;
    std::vector<QPointer<QToolButton>> m_recent;
    // The command left by Right, where Left returns.
    QPointer<QToolButton> m_lastCommand;
};

} // namespace

void CRibbonBar::DropDown(QToolButton* button)
{
    // The item keeps the focus, so that the menu hands it back when it
    // closes; the keys start on its first command. After the key at hand:
    // the menu runs its own loop.
    button->setFocus(Qt::TabFocusReason);
    QMetaObject::invokeMethod(
        button,
        [button] {
            QMenu* menu = button->menu();
            if (!menu)
                return;
            // The timer is posted before showMenu. showMenu blocks in the menu's own loop, so the
            // timer fires inside that loop, once the menu is on screen, and selects its first
            // enabled command that is not a separator.
            QTimer::singleShot(0, menu, [menu] {
                // If the menu has already closed, nothing is selected.
                if (!menu->isVisible())
                    return;
                for (QAction* a : menu->actions())
                    if (a->isEnabled() && !a->isSeparator()) {
                        menu->setActiveAction(a);
                        break;
                    }
            });
            // Does not return until the menu closes.
            button->showMenu();
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------- bar

CRibbonBar::CRibbonBar(const RibbonDesc& desc, QWidget* parent) : QWidget(parent), m_desc(desc)
{
    setObjectName("RibbonBar");
    // Lets the style sheet paint the bar's background. A plain QWidget subclass would not.
    setAttribute(Qt::WA_StyledBackground);
    // The look before any child: widgets made under a styled bar are polished once.
    SetLook(ID_VIEW_APPLOOK_OFF_2007_BLUE);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // Tab row: application button, quick-access bar, categories, tab-row elements.
    auto* row = new QWidget(this);
    row->setObjectName("RibbonTabRow");
    row->setAttribute(Qt::WA_StyledBackground);
    // Kept so that SetLook can restyle the tab row later. The row is given its sheet here
    // directly.
    m_row = row;
    row->setStyleSheet(m_look.TabRowStyleSheet());
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 6, 0);
    h->setSpacing(0);
    m_appButton = new QToolButton(row);
    m_appButton->setObjectName("RibbonAppButton");
    m_appButton->setText(m_desc.appButton);
    // Tab focus only: a mouse click does not take the focus away from the widget that has it.
    m_appButton->setFocusPolicy(Qt::TabFocus); // reached by Tab, as the other buttons; a click keeps the focus
    connect(m_appButton, &QToolButton::clicked, this, [this] { ShowApplicationMenu(); });
    h->addWidget(m_appButton);
    h->addSpacing(4);
    for (unsigned id : m_desc.quickAccess) {
        const RibbonItemDesc* found = FindDesc(id);
        // An id with no description still gets a button, labelled with the number itself. For
        // example, an unknown id 57 shows as "57".
        RibbonItemDesc q = found ? *found : Ribbon::Button(id, QString::number(id));
        q.kind = RibbonKind::Button;
        q.large = false;
        // A quick-access copy is always a small, plain button, whatever kind the described item
        // has. Its drop-down items are dropped.
        q.subItems.clear();
        q.toolTip = PlainText(q.text);
        // Made and built at once. It is marked as not in a panel, so FindByID finds the panel
        // element of the same id first.
        CRibbonElement* e = Add(q, row, false);
        m_quickAccess.push_back(e);
        if (auto* b = qobject_cast<QToolButton*>(e->GetWidget())) {
            b->setObjectName("RibbonQuickAccess");
            // With an image the button shows only the icon; without one, only the text.
            b->setToolButtonStyle(q.image.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
            b->setStyleSheet("padding: 3px;");
        }
        h->addWidget(e->GetWidget());
    }
    h->addSpacing(10);
    m_tabGroup = new QButtonGroup(this);
    // Exclusive, so exactly one tab is checked at a time.
    m_tabGroup->setExclusive(true);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName("RibbonPanels");
    m_pages->setAttribute(Qt::WA_StyledBackground);
    m_pages->setStyleSheet(m_look.PanelsStyleSheet());
    auto* tabList = new CTabList(row);
    auto* tabRow = new QHBoxLayout(tabList);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    h->addWidget(tabList, 0, Qt::AlignBottom);
    for (size_t i = 0; i < m_desc.categories.size(); ++i) {
        const RibbonCategoryDesc& cat = m_desc.categories[i];
        auto* tab = new CCategoryTab(tabList);
        tab->setObjectName("RibbonCategoryTab");
        tab->setText(PlainText(cat.title));
        tab->setCheckable(true);
        tab->setFocusPolicy(Qt::TabFocus);
        // The tab's id in the group is its category index. idClicked passes that id straight to
        // SetActiveCategory.
        m_tabGroup->addButton(tab, static_cast<int>(i));
        m_tabs.push_back(tab);
        tabRow->addWidget(tab, 0, Qt::AlignBottom);

        // The category's elements now, its widgets when it is first shown.
        Category c;
        c.page = new CRibbonPage(m_pages);
        m_pages->addWidget(c.page);
        for (const RibbonPanelDesc& panel : cat.panels) {
            std::vector<CRibbonElement*> elements;
            for (const RibbonItemDesc& d : panel.items) {
                // The element is described but not built; its widget is made later by BuildPanel.
                // `m_category` records which category it belongs to.
                m_elements.push_back(std::make_unique<CRibbonElement>(this, d));
                CRibbonElement* e = m_elements.back().get();
                e->m_inPanel = true;
                e->m_category = static_cast<int>(i);
                elements.push_back(e);
            }
            // `c.panels` stays parallel to `cat.panels`, in the same order. BuildCategory relies
            // on this by indexing both with the same number.
            c.panels.push_back(std::move(elements));
        }
        m_categories.push_back(std::move(c));
    }
    connect(m_tabGroup, &QButtonGroup::idClicked, this, [this](int id) { SetActiveCategory(id); });
    h->addStretch(1);
    // After the stretch, so tab-row elements sit at the right end of the row, always small.
    for (const RibbonItemDesc& d : m_desc.tabRow) {
        RibbonItemDesc t = d;
        t.large = false;
        CRibbonElement* e = Add(t, row, false);
        m_tabRow.push_back(e);
        if (auto* b = qobject_cast<QToolButton*>(e->GetWidget()))
            b->setObjectName("RibbonTabRowElement");
        h->addWidget(e->GetWidget());
    }
    v->addWidget(row);
    v->addWidget(m_pages);
    // Builds and shows the first category only. With no categories this call does nothing.
    SetActiveCategory(0);
    m_keyTips = new CRibbonKeyTips(this);
}

CRibbonBar::~CRibbonBar() = default;

void CRibbonBar::BuildCategory(int index)
{
    // Out-of-range indexes and categories already built are ignored, so the call can be repeated
    // freely.
    if (index < 0 || index >= static_cast<int>(m_categories.size()) || m_categories[index].built)
        return;
    Category& c = m_categories[index];
    // Marked built before any widget is made.
    c.built = true;
    const RibbonCategoryDesc& cat = m_desc.categories[index];
    // The buttons' images are drawn beside the building of their widgets;
    // first those of colour buttons, which draw theirs as they are built.
    std::vector<std::pair<QIcon, int>> images;
    // Two passes: colour buttons first, then the rest. The drawing ahead receives them in that
    // order.
    for (const bool colour : {true, false})
        for (const std::vector<CRibbonElement*>& panel : c.panels)
            for (const CRibbonElement* e : panel)
                if (!e->Desc().image.isNull() && (e->Kind() == RibbonKind::ColorButton) == colour)
                    images.emplace_back(e->Desc().image, CRibbonElement::GlyphSize(e->Desc()));
    // Only glyph icons made by Ribbon::GlyphIcon and given a positive size are queued for drawing
    // on the second thread. Other images are skipped.
    Ribbon::DrawIconsAhead(images);
    for (size_t p = 0; p < cat.panels.size(); ++p) {
        // A collapsed panel shows the first image among its elements.
        QIcon icon;
        for (const RibbonItemDesc& d : cat.panels[p].items)
            if (!d.image.isNull()) {
                icon = d.image;
                break;
            }
        if (icon.isNull())
            icon = Ribbon::GlyphIcon(PlainText(cat.panels[p].title).left(1), m_look.accent);
        c.page->AddPanel(BuildPanel(cat.panels[p], c.panels[p], c.page), PlainText(cat.panels[p].title), icon);
    }
    // Called once, after every panel of the page has been added.
    c.page->Finish();
}

CRibbonPage* CRibbonBar::CategoryPage(int index) const
{
    // Null for an index out of range.
    return index >= 0 && index < static_cast<int>(m_categories.size()) ? m_categories[index].page : nullptr;
}

bool CRibbonBar::IsCategoryBuilt(int index) const
{
    return index >= 0 && index < static_cast<int>(m_categories.size()) && m_categories[index].built;
}

// Separators and large items take a column each. Small items stack, at most three to a column. For
// example, small, small, small, small, large gives a column of three, a column of one, then the
// large item. Every element is built here, under the fixed-height body.
QWidget* CRibbonBar::BuildPanel(const RibbonPanelDesc& panel, const std::vector<CRibbonElement*>& elements,
                                QWidget* parent)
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
    auto closeColumn = [&] {
        // The stretch keeps the items of a short column at its top.
        if (column)
            column->addStretch(1);
        column = nullptr;
        rows = 0;
    };
    for (CRibbonElement* e : elements) {
        const RibbonItemDesc& d = e->m_desc;
        QWidget* w = e->BuildNow(body);
        if (d.kind == RibbonKind::Separator) {
            closeColumn();
            cols->addWidget(w);
            continue;
        }
        if (d.large) {
            closeColumn();
            cols->addWidget(w, 0, Qt::AlignTop);
            continue;
        }
        // A fourth small item, or the first after a separator or a large one, starts a new column.
        if (!column || rows == 3) {
            closeColumn();
            column = new QVBoxLayout();
            column->setSpacing(2);
            cols->addLayout(column);
        }
        column->addWidget(w);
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

// The element is owned by `m_elements` and lives as long as the bar. It is built at once under
// `parent`.
CRibbonElement* CRibbonBar::Add(const RibbonItemDesc& desc, QWidget* parent, bool inPanel)
{
    m_elements.push_back(std::make_unique<CRibbonElement>(this, desc));
    CRibbonElement* e = m_elements.back().get();
    e->m_inPanel = inPanel;
    e->BuildNow(parent);
    return e;
}

// The search is depth-first: the application menu, then each category's panels in order, then the
// menu's bottom row. The first match wins. Labels never match, but the items under them are still
// searched. Quick-access and tab-row items are not searched. The pointer returned points into
// `m_desc`.
const RibbonItemDesc* CRibbonBar::FindDesc(unsigned id) const
{
    // A std::function rather than a plain lambda, so that the search can call itself on the
    // sub-items.
    std::function<const RibbonItemDesc*(const std::vector<RibbonItemDesc>&)> in =
        [&](const std::vector<RibbonItemDesc>& items) -> const RibbonItemDesc* {
        for (const auto& d : items) {
            if (d.id == id && d.kind != RibbonKind::Label)
                return &d;
            if (const auto* s = in(d.subItems))
                return s;
        }
        return nullptr;
    };
    if (const auto* d = in(m_desc.appMenu))
        return d;
    for (const auto& cat : m_desc.categories)
        for (const auto& p : cat.panels)
            if (const auto* d = in(p.items))
                return d;
    return in(m_desc.appMenuBottom);
}

void CRibbonBar::UpdateStates()
{
    // Elements not made yet ask for their state when they are made or read.
    for (const auto& e : m_elements) {
        // Labels, separators, elements with id 0 and elements not built yet are skipped.
        if (!e->m_built || e->GetID() == 0 || e->Kind() == RibbonKind::Label || e->Kind() == RibbonKind::Separator)
            continue;
        e->ApplyState(QueryState(e->GetID()));
    }
}

CCmdUI CRibbonBar::QueryState(unsigned id) const
{
    // Without a query callback, the default state of a CCmdUI for the id is returned unchanged.
    CCmdUI ui(id);
    if (m_query)
        m_query(ui);
    return ui;
}

// Id 0 and disabled commands are dropped before anything closes or runs.
void CRibbonBar::SendCommand(unsigned id)
{
    if (id == 0)
        return;
    if (!QueryState(id).IsEnabled())
        return;
    // The sink may destroy the bar. The QPointer lets UpdateStates run only if the bar still
    // exists.
    QPointer<CRibbonBar> self(this);
    // A command from a dropped-down panel closes it.
    for (const Category& c : m_categories)
        c.page->ClosePanel();
    if (m_sink)
        m_sink(id);
    if (self)
        UpdateStates();
}

CRibbonElement* CRibbonBar::FindByID(unsigned id) const
{
    if (id == 0)
        return nullptr;
    // Panel elements are searched first, then the quick-access and tab-row ones. Among elements of
    // one kind the first made wins. Elements not built yet are found too.
    for (bool panels : {true, false})
        for (const auto& e : m_elements)
            if (e->GetID() == id && e->m_inPanel == panels)
                return e.get();
    return nullptr;
}

int CRibbonBar::GetCategoryCount() const { return static_cast<int>(m_tabs.size()); }
// The stack index is the category index, since pages were added in tab order.
int CRibbonBar::GetActiveCategory() const { return m_pages->currentIndex(); }
QString CRibbonBar::GetCategoryName(int index) const
{
    return index >= 0 && index < GetCategoryCount() ? m_tabs[index]->text() : QString();
}

void CRibbonBar::SetActiveCategory(int index)
{
    if (index < 0 || index >= GetCategoryCount())
        return;
    // The category is built before it is shown, so the first visit pays for its widgets.
    BuildCategory(index);
    // Needed when the call comes from code rather than a click on the tab.
    m_tabs[index]->setChecked(true);
    // A field of the panels being left that has the focus (a number being
    // typed) hands it to the chosen tab: hidden with the focus, it would pass
    // it on to the next control of the window, in a tool window of the sheet,
    // which would then become the current window.
    QWidget* leaving = m_pages->currentWidget();
    QWidget* focus = QApplication::focusWidget();
    // Only when the category really changes, and checked before the page is switched, while the
    // leaving page is still current.
    if (leaving && index != m_pages->currentIndex() && focus && leaving->isAncestorOf(focus))
        m_tabs[index]->setFocus(Qt::OtherFocusReason);
    m_pages->setCurrentIndex(index);
}

// Read when the application menu is built, so a menu already open keeps the earlier list.
void CRibbonBar::SetRecentFiles(const QStringList& displayNames) { m_recent = displayNames; }

void CRibbonBar::SetLook(int look)
{
    // m_look is replaced before the sheets are rebuilt from it.
    m_look = FrameLook::ForLook(look);
    // Setting a style sheet polishes every child again: only on a change.
    auto setIfChanged = [](QWidget* widget, const QString& sheet) {
        if (widget && sheet != widget->styleSheet()) {
            // A new sheet restyles only a widget that has been polished: one
            // not shown yet would keep, in the children it has, the old look.
            widget->ensurePolished();
            widget->setStyleSheet(sheet);
        }
    };
    setIfChanged(this, m_look.StyleSheet());
    setIfChanged(m_row, m_look.TabRowStyleSheet());
    setIfChanged(m_pages, m_look.PanelsStyleSheet());
    // Colour buttons redraw their icons from the new look.
    for (const auto& e : m_elements)
        e->RefreshColorIcon();
}

// Any earlier menu is deleted before a new one is built, so the menu is rebuilt from the
// descriptions, states and recent list on each opening.
QWidget* CRibbonBar::ShowApplicationMenu()
{
    delete m_appMenu;
    auto* popup = new QFrame(this, Qt::Popup);
    // Closing the popup destroys it, together with its buttons, menus and key handler.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName("RibbonAppMenu");
    const FrameLook& l = m_look;
    popup->setStyleSheet(QString("#RibbonAppMenu { background: %1; border: 1px solid %2; }"
                                 "#RibbonAppMenu QToolButton { text-align: left; padding: 6px 12px; border: none; "
                                 "color: %3; background: transparent; }"
                                 "#RibbonAppMenu QToolButton:hover, #RibbonAppMenu QToolButton:focus { background: %4; }"
                                 "#RibbonAppMenu QToolButton:disabled { color: %5; }"
                                 "#RibbonAppMenu QLabel { color: %6; font-weight: bold; padding: 6px 10px; }"
                                 "#RibbonAppMenu QFrame#RibbonAppMenuLine { background: %2; }")
                             .arg(l.panel.name(), l.border.name(), l.panelText.name(), l.hover.name(QColor::HexArgb),
                                  l.caption.name(), l.accent.name()) +
                         l.SplitArrowStyleSheet(QStringLiteral("#RibbonAppMenu")));
    auto* outer = new QVBoxLayout(popup);
    outer->setContentsMargins(0, 0, 0, 6);
    outer->setSpacing(0);
    auto* cols = new QHBoxLayout();
    cols->setSpacing(0);
    auto* left = new QVBoxLayout();
    left->setSpacing(0);
    std::vector<QToolButton*> commands, recent;
    // Shared by the left column and the bottom row. Each button closes the popup before its
    // command runs.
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
        // The id in the object name tells the buttons apart.
        b->setObjectName(QString("RibbonAppMenuItem%1").arg(d.id));
        // A blank image keeps texts without one in the same column.
        b->setIcon(d.image.isNull() ? Blank(24) : d.image);
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Enabled states are read once, at opening. They do not change while the menu is open.
        b->setEnabled(QueryState(d.id).IsEnabled());
        b->setProperty("keyTip", d.keyTip);
        b->setProperty("menuKeyTip", d.menuKeyTip);
        // Left-column buttons and then bottom-row ones, all in one list. Up and Down therefore go
        // through the left column and then the bottom row.
        commands.push_back(b);
        if (!d.subItems.empty()) {
            auto* menu = new QMenu(b);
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
            // The button keeps its own command on a click, with the arrow part opening the
            // sub-items.
            b->setPopupMode(QToolButton::MenuButtonPopup);
        }
        const unsigned id = d.id;
        connect(b, &QToolButton::clicked, this, [this, popup, id] {
            popup->close();
            SendCommand(id);
        });
        lay->addWidget(b);
    };
    for (const auto& d : m_desc.appMenu)
        addButton(left, d);
    left->addStretch(1);
    cols->addLayout(left);
    // The recent-documents column exists only when it has a label; otherwise m_recent is not
    // shown.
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
        // For example, the third entry shows as "&3  name", has key tip "3" and sends
        // ID_FILE_MRU_FILE1 + 2. Only the first nine entries get a key tip.
        for (int i = 0; i < m_recent.size(); ++i) {
            auto* b = new QToolButton(right);
            b->setObjectName(QString("RibbonRecent%1").arg(i));
            // The number is the item's mnemonic; the name shows as it is.
            b->setText(QString("&%1  %2").arg(i + 1).arg(PlatformControlText::EscapePrefix(m_recent[i])));
            if (i < 9)
                b->setProperty("keyTip", QString::number(i + 1));
            b->setToolTip(m_recent[i]);
            recent.push_back(b);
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
        for (const auto& d : m_desc.appMenuBottom)
            addButton(bottom, d);
        // Fixed size keeps each bottom button at its natural width, packed to the right after the
        // stretch. The stretch has no widget and is skipped.
        for (int i = 0; i < bottom->count(); ++i)
            if (auto* w = bottom->itemAt(i)->widget())
                w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        outer->addLayout(bottom);
    }
    // Parented to the popup, so it is destroyed with it.
    new CAppMenuKeys(popup, std::move(commands), std::move(recent));
    popup->setMinimumWidth(260 + (m_desc.recentLabel.isEmpty() ? 0 : m_desc.recentWidth));
    // The popup opens just under the application button, with their left edges aligned.
    popup->move(m_appButton->mapToGlobal(QPoint(0, m_appButton->height())));
    popup->show();
    m_appMenu = popup;
    return popup;
}

void CRibbonBar::CloseApplicationMenu()
{
    // The popup deletes itself on close.
    if (m_appMenu)
        m_appMenu->close();
}

// The key-tip calls below all go to the bar's CRibbonKeyTips object.
void CRibbonBar::ShowKeyTips() { m_keyTips->Show(); }
void CRibbonBar::HideKeyTips() { m_keyTips->Hide(); }
void CRibbonBar::DismissKeyTips() { m_keyTips->Dismiss(); }
bool CRibbonBar::KeyTipsShown() const { return m_keyTips->IsShown(); }
bool CRibbonBar::HandleKeyTipKey(unsigned vk) { return m_keyTips->HandleKey(vk); }
QStringList CRibbonBar::ShownKeyTips() const { return m_keyTips->ShownTips(); }

namespace {
// When set, this replaces the real colour dialog for every bar.
std::function<bool(QColor*)> g_colorDialog;
} // namespace

// An empty function brings back the real dialog.
void CRibbonBar::SetColorDialogForTesting(std::function<bool(QColor*)> dialog) { g_colorDialog = std::move(dialog); }

// `*color` is changed only when the dialog is accepted with a valid colour. On cancel it keeps its
// value and false is returned.
bool CRibbonBar::RunColorDialog(QColor* color)
{
    if (g_colorDialog)
        return g_colorDialog(color);
    // Listed as a running loop: a close of the program ends it first.
    QColorDialog dialog(*color);
    dialog.setWindowTitle(QStringLiteral("Colors"));
    CModalLoopScope scope([&dialog] { dialog.reject(); });
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return false;
    *color = dialog.selectedColor();
    return true;
}
