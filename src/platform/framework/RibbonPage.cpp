/*
 * Each panel sits in one horizontal layout as a separator (from the second panel on), its box and
 * a hidden collapsed button, in that order. Fit chooses per panel whether the box or its button
 * shows. OpenPanel moves a collapsed box out of the layout into a popup frame. When that popup
 * hides for any reason, the event filter calls ReturnBox, which puts the box back before its
 * button and deletes the popup.
 */
#include "platform/framework/RibbonPage.h"

#include "platform/system/Desktop.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The same margins feed the layout and both size hints, so the hints add up to what the layout
// lays out.
constexpr int kMarginLeft = 4, kMarginRight = 4, kMarginTop = 4, kMarginBottom = 2;
} // namespace

CRibbonPage::CRibbonPage(QWidget* parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(kMarginLeft, kMarginTop, kMarginRight, kMarginBottom);
    m_layout->setSpacing(0);
    // SetNoConstraint keeps the layout from forcing the page up to its hints; Fit answers a narrow
    // width by collapsing panels instead.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
}

void CRibbonPage::AddPanel(QWidget* box, const QString& title, const QIcon& icon)
{
    Panel p;
    p.box = box;
    if (!m_panels.empty()) {
        auto* sep = new QFrame(this);
        sep->setObjectName("RibbonPanelSeparator");
        sep->setFixedWidth(1);
        m_layout->addWidget(sep);
        p.separator = sep;
    }
    box->setParent(this);
    m_layout->addWidget(box);
    auto* button = new QToolButton(this);
    button->setObjectName("RibbonCollapsedPanel");
    button->setText(title);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolTip(title);
    // The button is as tall as the expanded box, so collapsing a panel leaves the row's height
    // unchanged.
    button->setFixedHeight(box->sizeHint().height());
    button->hide();
    const int index = static_cast<int>(m_panels.size());
    connect(button, &QToolButton::clicked, this, [this, index] { OpenPanel(index); });
    m_layout->addWidget(button, 0, Qt::AlignTop);
    m_panels.push_back(p);
    m_panels.back().button = button;
}

void CRibbonPage::Finish()
{
    // The trailing stretch takes whatever width is left over, keeping the panels packed at the
    // left.
    m_layout->addStretch(1);
    // A page not laid out yet has no width of its own: it is fitted when its
    // first size comes (before it is first painted).
    if (testAttribute(Qt::WA_Resized))
        Fit(width());
}

bool CRibbonPage::IsCollapsed(int panel) const
{
    return panel >= 0 && panel < PanelCount() && m_panels[size_t(panel)].collapsed;
}

QToolButton* CRibbonPage::CollapsedButton(int panel) const
{
    return panel >= 0 && panel < PanelCount() ? m_panels[size_t(panel)].button : nullptr;
}

QWidget* CRibbonPage::PanelBox(int panel) const
{
    return panel >= 0 && panel < PanelCount() ? m_panels[size_t(panel)].box : nullptr;
}

int CRibbonPage::Extra() const
{
    int extra = kMarginLeft + kMarginRight;
    for (const Panel& p : m_panels)
        if (p.separator)
            extra += p.separator->width();
    return extra;
}

QSize CRibbonPage::sizeHint() const
{
    int w = Extra(), h = 0;
    for (const Panel& p : m_panels) {
        const QSize s = p.box->sizeHint();
        w += s.width();
        h = std::max(h, s.height());
    }
    return {w, h + kMarginTop + kMarginBottom};
}

QSize CRibbonPage::minimumSizeHint() const
{
    int w = Extra(), h = 0;
    for (const Panel& p : m_panels) {
        // Every panel is counted collapsed here, which is the narrowest the row can be, while the
        // height stays that of the tallest box.
        w += p.button->sizeHint().width();
        h = std::max(h, p.box->sizeHint().height());
    }
    return {w, h + kMarginTop + kMarginBottom};
}

void CRibbonPage::Fit(int width)
{
    // m_fitting stops a call that arrives while a fit is already running.
    if (m_fitting || m_panels.empty())
        return;
    m_fitting = true;
    const int n = PanelCount();
    std::vector<int> full(static_cast<size_t>(n));
    int total = Extra();
    for (int i = 0; i < n; ++i) {
        full[size_t(i)] = m_panels[size_t(i)].box->minimumSizeHint().width();
        total += full[size_t(i)];
    }
    // Panels collapse from the right until the row fits; only those measure
    // their collapsed button.
    std::vector<bool> collapse(static_cast<size_t>(n), false);
    // Example: width 300 and three panels of minimum width 120, 100 and 90 with two 1-pixel
    // separators give a total of 8 + 2 + 310 = 320. Panel 2 collapses to a 50-pixel button, the
    // total falls to 280, and the loop stops with panels 0 and 1 shown.
    for (int i = n - 1; i >= 0 && total > width; --i) {
        collapse[size_t(i)] = true;
        total += m_panels[size_t(i)].button->sizeHint().width() - full[size_t(i)];
    }
    for (int i = 0; i < n; ++i) {
        Panel& p = m_panels[size_t(i)];
        // Only panels whose state changes are touched, so an open popup survives a resize that
        // leaves its panel collapsed.
        if (p.collapsed == collapse[size_t(i)])
            continue;
        if (i == m_openPanel)
            ClosePanel();
        p.collapsed = collapse[size_t(i)];
        p.box->setVisible(!p.collapsed);
        p.button->setVisible(p.collapsed);
    }
    m_fitting = false;
}

void CRibbonPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Fit(event->size().width());
}

namespace {
// Where a drop-down of `size` goes below `button`, as a desktop menu goes: it
// stays in the screen's available area, moved left when it would run off the
// right edge and above the button when there is no room below.
QPoint DropDownPlace(const QWidget* button, const QSize& size)
{
    const QScreen* screen = button->screen();
    // The primary screen uses the desktop's work area; any other screen uses Qt's available
    // geometry.
    const QRect area = !screen || screen == QGuiApplication::primaryScreen() ? Desktop::WorkArea().ToQRect()
                                                                             : screen->availableGeometry();
    const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
    QPoint at = below;
    if (area.isEmpty())
        return at;
    // Example: an area whose right edge is 1919, a button at x 1800 and a popup 200 wide give 2000
    // > 1920, so x becomes 1720.
    if (at.x() + size.width() > area.right() + 1)
        at.setX(area.right() + 1 - size.width());
    at.setX(std::max(at.x(), area.left()));
    if (at.y() + size.height() > area.bottom() + 1) {
        const int above = button->mapToGlobal(QPoint()).y() - size.height();
        // When the popup fits neither below nor above, it is pinned to the bottom of the area,
        // then moved down again if that would pass the area's top.
        at.setY(above >= area.top() ? above : area.bottom() + 1 - size.height());
    }
    at.setY(std::max(at.y(), area.top()));
    return at;
}
} // namespace

QWidget* CRibbonPage::OpenPanel(int panel)
{
    if (!IsCollapsed(panel))
        return nullptr;
    ClosePanel();
    Panel& p = m_panels[size_t(panel)];
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setObjectName("RibbonPanelPopup");
    popup->setAttribute(Qt::WA_StyledBackground);
    popup->setFrameShape(QFrame::Box);
    auto* v = new QVBoxLayout(popup);
    v->setContentsMargins(1, 1, 1, 1);
    // The box leaves the layout, so the row keeps no slot for it while it lives in the popup.
    m_layout->removeWidget(p.box);
    p.box->setParent(popup);
    v->addWidget(p.box);
    p.box->show();
    m_popup = popup;
    m_openPanel = panel;
    // The filter returns the box on any hide, including Qt closing the popup after a click outside
    // it.
    popup->installEventFilter(this);
    popup->adjustSize();
    popup->move(DropDownPlace(p.button, popup->size()));
    popup->show();
    // Shown, its style may have made it a little larger.
    popup->move(DropDownPlace(p.button, popup->size()));
    return popup;
}

void CRibbonPage::ClosePanel()
{
    if (m_popup)
        m_popup->hide(); // the event filter takes the panel back
}

bool CRibbonPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_popup && event->type() == QEvent::Hide)
        ReturnBox();
    return QWidget::eventFilter(watched, event);
}

void CRibbonPage::ReturnBox()
{
    if (m_openPanel < 0 || m_openPanel >= PanelCount())
        return;
    Panel& p = m_panels[size_t(m_openPanel)];
    // The index is cleared before the box moves, so it never names a panel whose box is back in
    // the row.
    m_openPanel = -1;
    p.box->hide();
    p.box->setParent(this);
    // The box is inserted just before its button, where AddPanel first placed it.
    m_layout->insertWidget(m_layout->indexOf(p.button), p.box);
    // The box stays hidden behind its button if the panel is still collapsed.
    p.box->setVisible(!p.collapsed);
    if (m_popup) {
        m_popup->removeEventFilter(this);
        // deleteLater is used because this runs inside the popup's own Hide event.
        m_popup->deleteLater();
        m_popup = nullptr;
    }
}
