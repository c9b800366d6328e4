// Key tips of the ribbon: which element gets which tip, the levels, the keys.
#include "platform/framework/RibbonKeyTips.h"

#include "platform/framework/Ribbon.h"
#include "platform/framework/RibbonPage.h"
#include "platform/framework/RibbonParts.h"
#include "platform/base/Messages.h"

#include <QApplication>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>

namespace {

bool Clashes(const QString& tip, const std::vector<KeyTipSlot>& entries)
{
    return std::any_of(entries.begin(), entries.end(), [&](const KeyTipSlot& s) {
        return !s.tip.isEmpty() && (s.tip.startsWith(tip) || tip.startsWith(s.tip));
    });
}

QChar AccessLetter(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toUpper();
        ++i; // "&&" is a plain "&"
    }
    return {};
}

QStringList Candidates(const QString& text)
{
    QStringList out;
    auto add = [&](QChar c) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out << QString(c.toUpper());
    };
    if (const QChar a = AccessLetter(text); !a.isNull())
        add(a);
    const QString plain = RibbonParts::PlainText(text);
    for (const QString& word : plain.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        add(word[0]);
    for (QChar c : plain)
        add(c);
    return out;
}

} // namespace

void AssignKeyTips(std::vector<KeyTipSlot>& entries)
{
    for (KeyTipSlot& s : entries)
        s.tip = s.tip.toUpper();
    for (KeyTipSlot& s : entries) {
        if (!s.tip.isEmpty())
            continue;
        for (const QString& c : Candidates(s.text))
            if (!Clashes(c, entries)) {
                s.tip = c;
                break;
            }
    }
    // What is left gets a letter and a digit, the letter from the end of the alphabet.
    for (KeyTipSlot& s : entries) {
        for (char letter = 'Z'; s.tip.isEmpty() && letter >= 'A'; --letter)
            for (char digit = '1'; s.tip.isEmpty() && digit <= '9'; ++digit) {
                const QString c = QString(QChar(letter)) + QChar(digit);
                if (!Clashes(c, entries))
                    s.tip = c;
            }
    }
}

// ---------------------------------------------------------------- targets

namespace {

KeyTipOutcome RunElement(CRibbonBar* bar, CRibbonElement* e, bool menuPart)
{
    QWidget* control = e->Control();
    // The state the update query gives now: the widget may not show it yet.
    if (!control || (e->GetID() != 0 && !bar->QueryState(e->GetID()).IsEnabled()))
        return KeyTipOutcome::Refused;
    switch (e->Kind()) {
    case RibbonKind::SplitButton:
    case RibbonKind::Button:
    case RibbonKind::CheckBox:
        if (!menuPart) {
            bar->SendCommand(e->GetID());
            return KeyTipOutcome::Done;
        }
        [[fallthrough]];
    case RibbonKind::MenuButton:
    case RibbonKind::ColorButton:
        // After the focus is back, so that the menu returns it there when it closes.
        if (auto* b = qobject_cast<QToolButton*>(control))
            QMetaObject::invokeMethod(b, &QToolButton::showMenu, Qt::QueuedConnection);
        return KeyTipOutcome::Done;
    case RibbonKind::ComboBox:
        control->setFocus(Qt::ShortcutFocusReason);
        if (auto* c = qobject_cast<QComboBox*>(control))
            QMetaObject::invokeMethod(c, &QComboBox::showPopup, Qt::QueuedConnection);
        return KeyTipOutcome::FocusMoved;
    case RibbonKind::Edit:
        control->setFocus(Qt::ShortcutFocusReason);
        if (auto* l = qobject_cast<QLineEdit*>(control))
            l->selectAll();
        return KeyTipOutcome::FocusMoved;
    case RibbonKind::Custom:
        if (!e->CustomWidget())
            return KeyTipOutcome::Refused;
        e->CustomWidget()->setFocus(Qt::ShortcutFocusReason);
        return KeyTipOutcome::FocusMoved;
    case RibbonKind::Label:
    case RibbonKind::Separator: break;
    }
    return KeyTipOutcome::Refused;
}

bool Offered(const CRibbonElement* e) { return e->Kind() != RibbonKind::Label && e->Kind() != RibbonKind::Separator; }

// Tips for a list of targets whose tips may be empty; the texts choose the missing ones.
void Assign(std::vector<KeyTipTarget>& targets, const QStringList& texts)
{
    std::vector<KeyTipSlot> entries;
    for (size_t i = 0; i < targets.size(); ++i)
        entries.push_back({texts[static_cast<int>(i)], targets[i].tip});
    AssignKeyTips(entries);
    for (size_t i = 0; i < targets.size(); ++i)
        targets[i].tip = entries[i].tip;
}

} // namespace

std::vector<KeyTipTarget> CRibbonBar::KeyTipTargets(int level)
{
    using Level = CRibbonKeyTips::Level;
    std::vector<KeyTipTarget> targets;
    QStringList texts;
    auto addElement = [&](CRibbonElement* e) {
        if (!Offered(e))
            return;
        targets.push_back({e->Desc().keyTip, e->GetWidget(), [this, e] { return RunElement(this, e, false); }});
        texts << e->Desc().text;
        if (!e->Desc().menuKeyTip.isEmpty()) {
            targets.push_back({e->Desc().menuKeyTip, e->GetWidget(), [this, e] { return RunElement(this, e, true); }});
            texts << QString();
        }
    };
    switch (static_cast<Level>(level)) {
    case Level::Top: {
        targets.push_back({m_desc.appButtonKeyTip, m_appButton, [this] {
                               ShowApplicationMenu();
                               m_keyTips->Enter(Level::AppMenu);
                               return KeyTipOutcome::NextLevel;
                           }});
        texts << m_desc.appButton;
        // The quick-access bar is numbered.
        int number = 0;
        for (CRibbonElement* e : m_quickAccess) {
            targets.push_back(
                {QString::number(++number), e->GetWidget(), [this, e] { return RunElement(this, e, false); }});
            texts << QString();
        }
        for (size_t i = 0; i < m_tabs.size(); ++i) {
            const int index = static_cast<int>(i);
            targets.push_back({m_desc.categories[i].keyTip, m_tabs[i], [this, index] {
                                   SetActiveCategory(index);
                                   m_keyTips->Enter(Level::Category);
                                   return KeyTipOutcome::NextLevel;
                               }});
            texts << m_desc.categories[i].title;
        }
        for (CRibbonElement* e : m_tabRow)
            addElement(e);
        break;
    }
    case Level::Category: {
        const int index = GetActiveCategory();
        if (index < 0)
            break;
        const Category& c = m_categories[static_cast<size_t>(index)];
        for (const auto& panel : c.panels)
            for (CRibbonElement* e : panel)
                addElement(e);
        // A panel folded into a button opens by its tip and then shows its elements' tips.
        for (int p = 0; p < c.page->PanelCount(); ++p) {
            CRibbonPage* page = c.page;
            targets.push_back({QString(), page->CollapsedButton(p), [this, page, p] {
                                   page->OpenPanel(p);
                                   m_keyTips->Enter(Level::Category);
                                   return KeyTipOutcome::NextLevel;
                               }});
            texts << m_desc.categories[static_cast<size_t>(index)].panels[static_cast<size_t>(p)].title;
        }
        break;
    }
    case Level::AppMenu: {
        if (!m_appMenu)
            break;
        for (QToolButton* b : m_appMenu->findChildren<QToolButton*>()) {
            QPointer<QToolButton> button(b);
            targets.push_back({b->property("keyTip").toString(), b, [button] {
                                   if (!button || !button->isEnabled())
                                       return KeyTipOutcome::Refused;
                                   QMetaObject::invokeMethod(button, &QToolButton::click, Qt::QueuedConnection);
                                   return KeyTipOutcome::Done;
                               }});
            texts << b->text();
            if (b->menu() && !b->property("menuKeyTip").toString().isEmpty()) {
                targets.push_back({b->property("menuKeyTip").toString(), b, [button] {
                                       if (!button || !button->isEnabled())
                                           return KeyTipOutcome::Refused;
                                       CRibbonBar::DropDown(button);
                                       return KeyTipOutcome::MenuStays;
                                   }});
                texts << QString();
            }
        }
        break;
    }
    case Level::Off: break;
    }
    Assign(targets, texts);
    return targets;
}

// ---------------------------------------------------------------- tips

CRibbonKeyTips::CRibbonKeyTips(CRibbonBar* bar) : QObject(bar), m_bar(bar) {}

CRibbonKeyTips::~CRibbonKeyTips() { ClearLabels(); }

void CRibbonKeyTips::Show()
{
    m_afterMenu = nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (m_level == Level::Off)
        m_restoreFocus = focus && !m_bar->isAncestorOf(focus) ? focus : nullptr;
    m_bar->setFocus(Qt::ShortcutFocusReason);
    Enter(Level::Top);
}

void CRibbonKeyTips::Hide() { Close(true, true); }

void CRibbonKeyTips::Close(bool closeAppMenu, bool restoreFocus)
{
    if (m_level == Level::Off)
        return;
    const bool appMenu = m_level == Level::AppMenu;
    m_level = Level::Off;
    m_typed.clear();
    m_targets.clear();
    ClearLabels();
    if (appMenu && closeAppMenu)
        m_bar->CloseApplicationMenu();
    // A command that placed the focus itself (a new window, a dialog) keeps it.
    QWidget* now = QApplication::focusWidget();
    const bool focusOnRibbon = !now || now == m_bar || m_bar->isAncestorOf(now);
    if (restoreFocus && focusOnRibbon && m_restoreFocus)
        m_restoreFocus->setFocus(Qt::ShortcutFocusReason);
    else if (restoreFocus && m_bar->hasFocus())
        m_bar->clearFocus();
    // The keys go on in the menu: the focus goes back once it closes.
    m_afterMenu = appMenu && !closeAppMenu && m_bar->ApplicationMenu() ? m_restoreFocus : nullptr;
    m_restoreFocus = nullptr;
}

void CRibbonKeyTips::Enter(Level level)
{
    m_level = level;
    if (level == Level::AppMenu)
        if (QWidget* menu = m_bar->ApplicationMenu())
            // Closed by a click elsewhere: the tips go with it.
            connect(menu, &QObject::destroyed, this, [this] {
                if (m_level == Level::AppMenu && !m_bar->ApplicationMenu()) {
                    Close(false, true);
                    return;
                }
                // Left by the keys of the menu: a command that placed the
                // focus itself keeps it, else it goes back.
                QWidget* now = QApplication::focusWidget();
                if (m_level == Level::Off && m_afterMenu && (!now || now == m_bar || m_bar->isAncestorOf(now)))
                    m_afterMenu->setFocus(Qt::ShortcutFocusReason);
                m_afterMenu = nullptr;
            });
    Rebuild();
}

void CRibbonKeyTips::Back()
{
    switch (m_level) {
    case Level::AppMenu:
        m_level = Level::Top; // first: closing the menu must not close the tips
        m_bar->CloseApplicationMenu();
        m_bar->setFocus(Qt::ShortcutFocusReason);
        Rebuild();
        break;
    case Level::Category:
        for (int i = 0; i < m_bar->GetCategoryCount(); ++i)
            if (CRibbonPage* page = m_bar->CategoryPage(i))
                page->ClosePanel();
        m_bar->setFocus(Qt::ShortcutFocusReason);
        Enter(Level::Top);
        break;
    default: Hide(); break;
    }
}

void CRibbonKeyTips::Rebuild()
{
    m_typed.clear();
    m_targets = m_bar->KeyTipTargets(static_cast<int>(m_level));
    // A category just opened lays its elements out when its layout request
    // comes round: the tips go under them once they stand in their places.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    Place();
    QTimer::singleShot(0, this, [this] {
        if (m_level != Level::Off)
            Place();
    });
}

bool CRibbonKeyTips::HandleKey(unsigned vk)
{
    if (m_level == Level::Off)
        return false;
    if (vk == VK_ESCAPE) {
        Back();
        return true;
    }
    // In the application menu the arrows move as in any menu: the tips go,
    // the menu stays and takes the key.
    const bool arrow = vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME ||
                       vk == VK_END;
    if (arrow && m_level == Level::AppMenu && m_bar->ApplicationMenu()) {
        Close(false, false);
        return false;
    }
    const bool letter = vk >= 'A' && vk <= 'Z';
    const bool digit = (vk >= '0' && vk <= '9') || (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9);
    if (!letter && !digit) {
        Hide();
        return false;
    }
    const QChar typed = vk >= VK_NUMPAD0 ? QChar('0' + static_cast<int>(vk - VK_NUMPAD0)) : QChar(static_cast<int>(vk));
    const QString typedSoFar = m_typed + typed;
    std::vector<KeyTipTarget*> matching;
    for (KeyTipTarget& t : m_targets)
        if (t.anchor && t.anchor->isVisible() && t.tip.startsWith(typedSoFar))
            matching.push_back(&t);
    if (matching.empty())
        return true; // no such tip: the key is swallowed, the tips stay
    m_typed = typedSoFar;
    if (matching.size() > 1 || matching.front()->tip != m_typed) {
        Place();
        return true;
    }
    const std::function<KeyTipOutcome()> run = matching.front()->run;
    QPointer<CRibbonKeyTips> self(this);
    // What the element runs may open a dialog: no tip stays drawn over the
    // ribbon while it is up, and its keys are its own.
    const Level level = m_level;
    ClearLabels();
    m_level = Level::Off;
    const KeyTipOutcome outcome = run();
    if (!self)
        return true;
    if (m_level == Level::Off)
        m_level = level; // the tips it left are closed, or shown again, below
    switch (outcome) {
    case KeyTipOutcome::Done: Close(true, true); break;
    case KeyTipOutcome::FocusMoved: Close(true, false); break;
    case KeyTipOutcome::MenuStays: Close(false, false); break;
    case KeyTipOutcome::NextLevel: break;
    case KeyTipOutcome::Refused:
        m_typed.clear();
        Place();
        break;
    }
    return true;
}

QStringList CRibbonKeyTips::ShownTips() const
{
    QStringList out;
    for (const auto& l : m_labels)
        if (l && l->isVisible())
            out << l->text();
    return out;
}

void CRibbonKeyTips::ClearLabels()
{
    for (const auto& l : m_labels)
        delete l.data();
    m_labels.clear();
}

namespace {

// Where the texts of the widgets under `scope` are drawn (labels, check
// boxes, buttons, fields), in `top`'s coordinates: the tips keep off them.
std::vector<QRect> TextRects(QWidget* scope, QWidget* top)
{
    std::vector<QRect> out;
    auto add = [&](const QWidget* w, const QRect& r) {
        if (!r.isEmpty())
            out.push_back(QRect(w->mapTo(top, r.topLeft()), r.size()));
    };
    for (QWidget* w : scope->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->objectName() == QLatin1String("RibbonKeyTip"))
            continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (!l->text().isEmpty())
                add(l, QStyle::alignedRect(l->layoutDirection(), l->alignment(),
                                           fm.size(Qt::TextShowMnemonic, l->text()), l->contentsRect()));
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            QStyleOptionButton o;
            o.initFrom(c);
            const QRect box = c->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &o, c);
            add(c, QRect(box.right() + 1, 0, c->width() - box.right() - 1, c->height()));
        } else if (auto* b = qobject_cast<QToolButton*>(w)) {
            if (b->popupMode() == QToolButton::MenuButtonPopup) // its arrow, a glyph as good as text
                add(b, QRect(b->width() - 14, 0, 14, b->height()));
            if (b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            const QSize text = fm.size(Qt::TextShowMnemonic, b->text());
            const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            if (b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
                // Centred in the room under the image.
                const QRect below(0, b->iconSize().height() + 4, b->width(), b->height() - b->iconSize().height() - 4);
                add(b, QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, text, below).adjusted(0, -2, 0, 2));
            } else
                add(b, QRect(icon, (b->height() - text.height()) / 2, b->width() - icon, text.height()));
        } else if (qobject_cast<QLineEdit*>(w)) {
            add(w, w->rect());
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox o;
            o.initFrom(box);
            const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxArrow, box);
            add(box, QRect(0, 0, arrow.isEmpty() ? box->width() : arrow.left(), box->height()));
        }
    }
    return out;
}

// The part of an element that draws no text, where its tip is best put: a
// check box's box, a small button's image, a field's spin arrows or drop-down
// arrow. Empty when it has none.
QRect QuietPart(QWidget* anchor)
{
    if (auto* c = qobject_cast<QCheckBox*>(anchor)) {
        QStyleOptionButton o;
        o.initFrom(c);
        return c->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &o, c);
    }
    if (auto* b = qobject_cast<QToolButton*>(anchor)) {
        if (b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !b->icon().isNull())
            return QRect(QPoint(2, (b->height() - b->iconSize().height()) / 2), b->iconSize());
        return {};
    }
    for (QToolButton* spin : anchor->findChildren<QToolButton*>(QStringLiteral("RibbonSpin")))
        if (spin->parentWidget() && spin->parentWidget() != anchor)
            return spin->parentWidget()->geometry();
    if (auto* box = anchor->findChild<QComboBox*>()) {
        QStyleOptionComboBox o;
        o.initFrom(box);
        const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxArrow, box);
        return arrow.translated(box->pos());
    }
    return {};
}

} // namespace

void CRibbonKeyTips::Place()
{
    ClearLabels();
    const FrameLook& look = m_bar->Look();
    std::vector<QRect> taken; // the tips placed so far, in the window's coordinates
    std::vector<QRect> texts;
    QWidget* textsOf = nullptr;
    for (const KeyTipTarget& t : m_targets) {
        QWidget* anchor = t.anchor;
        if (!anchor || !anchor->isVisible() || !t.tip.startsWith(m_typed))
            continue;
        QWidget* top = anchor->window();
        if (top != textsOf) {
            textsOf = top;
            // The ribbon's texts, or those of the menu or panel dropped from it.
            texts = TextRects(top->isAncestorOf(m_bar) ? static_cast<QWidget*>(m_bar) : top, top);
            taken.clear();
        }
        auto* label = new QLabel(t.tip, top);
        label->setObjectName("RibbonKeyTip");
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QString("QLabel#RibbonKeyTip { background: %1; color: %2; border: 1px solid %3; "
                                     "padding: 0px 3px; font-size: 11px; }")
                                 .arg(look.panel.name(), look.panelText.name(), look.border.name()));
        if (!anchor->isEnabled())
            label->setEnabled(false);
        label->adjustSize();
        const QSize size = label->size();
        const QRect element(anchor->mapTo(top, QPoint()), anchor->size());
        const QRect quiet = QuietPart(anchor);
        // Where it may go, best first: on the part that draws no text, across
        // the element's lower edge, just inside it, beside it.
        std::vector<QPoint> centres;
        if (!quiet.isEmpty())
            centres.push_back(element.topLeft() + quiet.center());
        centres.push_back(QPoint(element.center().x(), element.bottom()));
        centres.push_back(QPoint(element.center().x(), element.bottom() - size.height() / 2));
        centres.push_back(QPoint(element.left() - size.width() / 2 - 1, element.center().y()));
        centres.push_back(QPoint(element.right() + size.width() / 2 + 1, element.center().y()));
        centres.push_back(QPoint(element.center().x(), element.top()));
        auto place = [&](QPoint centre) {
            // Kept inside the window.
            QRect r(centre - QPoint(size.width() / 2, size.height() / 2), size);
            r.moveLeft(std::clamp(r.left(), 0, std::max(0, top->width() - r.width())));
            r.moveTop(std::clamp(r.top(), 0, std::max(0, top->height() - r.height())));
            return r;
        };
        auto clear = [&](const QRect& r) {
            const auto hits = [&](const QRect& o) { return o.intersects(r); };
            return std::none_of(texts.begin(), texts.end(), hits) && std::none_of(taken.begin(), taken.end(), hits);
        };
        QRect at = place(centres.front());
        for (const QPoint& c : centres)
            if (const QRect r = place(c); clear(r)) {
                at = r;
                break;
            }
        taken.push_back(at);
        label->move(at.topLeft());
        label->show();
        label->raise();
        m_labels.emplace_back(label);
    }
}
