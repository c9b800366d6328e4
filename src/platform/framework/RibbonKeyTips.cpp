// Key tips of the ribbon: which element gets which tip, the levels, the keys.
#include "platform/framework/RibbonKeyTips.h"

#include "platform/framework/Ribbon.h"
#include "platform/framework/RibbonPage.h"
#include "platform/framework/RibbonParts.h"
#include "platform/base/Messages.h"

#include <QApplication>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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
                                       QMetaObject::invokeMethod(button, &QToolButton::showMenu, Qt::QueuedConnection);
                                       return KeyTipOutcome::FocusMoved;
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
    m_restoreFocus = nullptr;
}

void CRibbonKeyTips::Enter(Level level)
{
    m_level = level;
    if (level == Level::AppMenu)
        if (QWidget* menu = m_bar->ApplicationMenu())
            // Closed by a click elsewhere: the tips go with it.
            connect(menu, &QObject::destroyed, this, [this] {
                if (m_level == Level::AppMenu && !m_bar->ApplicationMenu())
                    Close(false, true);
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
    const KeyTipOutcome outcome = run();
    if (!self)
        return true;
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

void CRibbonKeyTips::Place()
{
    ClearLabels();
    const FrameLook& look = m_bar->Look();
    std::vector<std::pair<QWidget*, int>> beside; // a second tip of one element goes to the right of the first
    for (const KeyTipTarget& t : m_targets) {
        QWidget* anchor = t.anchor;
        if (!anchor || !anchor->isVisible() || !t.tip.startsWith(m_typed))
            continue;
        QWidget* top = anchor->window();
        auto* label = new QLabel(t.tip, top);
        label->setObjectName("RibbonKeyTip");
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QString("QLabel#RibbonKeyTip { background: %1; color: %2; border: 1px solid %3; "
                                     "padding: 0px 3px; font-size: 11px; }")
                                 .arg(look.panel.name(), look.panelText.name(), look.border.name()));
        if (!anchor->isEnabled())
            label->setEnabled(false);
        label->adjustSize();
        // Centred under the element's lower edge, kept inside its window.
        QPoint at = anchor->mapTo(top, QPoint(anchor->width() / 2, anchor->height()));
        at -= QPoint(label->width() / 2, label->height() / 2);
        auto seen = std::find_if(beside.begin(), beside.end(), [&](const auto& b) { return b.first == anchor; });
        if (seen != beside.end()) {
            at.rx() += seen->second + 2;
            seen->second += label->width() + 2;
        } else {
            beside.emplace_back(anchor, label->width());
        }
        at.setX(std::clamp(at.x(), 0, std::max(0, top->width() - label->width())));
        at.setY(std::clamp(at.y(), 0, std::max(0, top->height() - label->height())));
        label->move(at);
        label->show();
        label->raise();
        m_labels.emplace_back(label);
    }
}
