/*
 * Builds the colour set of each frame look and turns it into Qt style sheets for the ribbon, its
 * tab row and panels, the document tab bar and the document menu button. ForLook starts every look
 * from Light, which derives most colours from one accent, then replaces the fields that differ.
 * The style-sheet methods read only the set's fields, so a look's colours change in ForLook alone.
 * An id ForLook does not list gets the Blue look.
 */
#include "platform/framework/FrameLook.h"

namespace {

// Tab row and status bar take the accent itself. Hover, checked and pressed are the accent at
// rising alpha (38, 52, 70 of 255), so the panel shows through. The active tab's text is the
// accent with its brightness divided by 1.15.
FrameLook Light(int id, const QString& name, QColor accent)
{
    FrameLook l;
    l.id = id;
    l.name = name;
    l.accent = accent;
    l.tabRow = accent;
    l.tabText = QColor(255, 255, 255, 220);
    l.tabActive = QColor(0xF5, 0xF6, 0xF8);
    l.tabActiveText = accent.darker(115);
    l.panel = QColor(0xF5, 0xF6, 0xF8);
    l.panelText = QColor(0x26, 0x26, 0x26);
    l.caption = QColor(0x6E, 0x6E, 0x6E);
    l.hover = QColor(accent.red(), accent.green(), accent.blue(), 38);
    l.pressed = QColor(accent.red(), accent.green(), accent.blue(), 70);
    l.checked = QColor(accent.red(), accent.green(), accent.blue(), 52);
    l.border = QColor(0xDA, 0xDC, 0xE0);
    l.workspace = QColor(0xE9, 0xEB, 0xEE);
    l.paneCaption = QColor(0xE9, 0xEB, 0xEE);
    l.paneCaptionText = QColor(0x33, 0x33, 0x33);
    l.statusBar = accent;
    l.statusText = QColor(255, 255, 255);
    return l;
}

} // namespace

FrameLook FrameLook::ForLook(int look)
{
    // Any id not listed here, the Blue id included, takes the default branch.
    switch (look) {
    // Black replaces every field except id, name and accent. Its hover and pressed are translucent
    // white rather than translucent accent, and checked keeps the accent at alpha 90.
    case ID_VIEW_APPLOOK_OFF_2007_BLACK: {
        FrameLook l = Light(look, "Black", QColor(0x3A, 0x8D, 0xDE));
        l.tabRow = QColor(0x1F, 0x1F, 0x1F);
        l.tabText = QColor(0xC8, 0xC8, 0xC8);
        l.tabActive = QColor(0x2E, 0x2E, 0x2E);
        l.tabActiveText = QColor(0xFF, 0xFF, 0xFF);
        l.panel = QColor(0x2E, 0x2E, 0x2E);
        l.panelText = QColor(0xEE, 0xEE, 0xEE);
        l.caption = QColor(0xA0, 0xA0, 0xA0);
        l.hover = QColor(255, 255, 255, 28);
        l.pressed = QColor(255, 255, 255, 56);
        l.checked = QColor(0x3A, 0x8D, 0xDE, 90);
        l.border = QColor(0x44, 0x44, 0x44);
        l.workspace = QColor(0x25, 0x25, 0x25);
        l.paneCaption = QColor(0x36, 0x36, 0x36);
        l.paneCaptionText = QColor(0xEE, 0xEE, 0xEE);
        l.statusBar = QColor(0x1F, 0x1F, 0x1F);
        l.statusText = QColor(0xDD, 0xDD, 0xDD);
        return l;
    }
    // Silver keeps Light's panel text, caption, translucent accent states, border, workspace and
    // pane captions.
    case ID_VIEW_APPLOOK_OFF_2007_SILVER: {
        FrameLook l = Light(look, "Silver", QColor(0x5B, 0x6B, 0x7C));
        l.tabRow = QColor(0xE4, 0xE7, 0xEB);
        l.tabText = QColor(0x44, 0x4C, 0x56);
        l.tabActive = QColor(0xF7, 0xF8, 0xF9);
        l.tabActiveText = QColor(0x22, 0x2A, 0x33);
        l.panel = QColor(0xF7, 0xF8, 0xF9);
        l.statusBar = QColor(0xE4, 0xE7, 0xEB);
        l.statusText = QColor(0x33, 0x3A, 0x42);
        return l;
    }
    // Aqua is Light with nothing replaced.
    case ID_VIEW_APPLOOK_OFF_2007_AQUA: return Light(look, "Aqua", QColor(0x0E, 0x7C, 0x86));
    case ID_VIEW_APPLOOK_WINDOWS_7: {
        FrameLook l = Light(look, "Windows 7", QColor(0x1F, 0x6F, 0xC5));
        l.tabRow = QColor(0xFF, 0xFF, 0xFF);
        l.tabText = QColor(0x3B, 0x3B, 0x3B);
        l.tabActive = QColor(0xF5, 0xF6, 0xF8);
        l.tabActiveText = QColor(0x1F, 0x6F, 0xC5);
        l.statusBar = QColor(0xF0, 0xF1, 0xF3);
        l.statusText = QColor(0x33, 0x33, 0x33);
        return l;
    }
    // The default records the Blue id, so the returned id can differ from the look that was asked
    // for.
    default: return Light(ID_VIEW_APPLOOK_OFF_2007_BLUE, "Blue", QColor(0x2B, 0x57, 0x9A));
    }
}

namespace {
// A colour as the style sheets write it.
QString Css(const QColor& q) { return q.name(QColor::HexArgb); }
} // namespace

// Only the ribbon bar's background comes from the look here; its parts take the sheets below.
QString FrameLook::StyleSheet() const { return QString("#RibbonBar { background: %1; }").arg(Css(panel)); }

// The rules are concatenated into one sheet, so the rules naming #RibbonCategoryTab,
// #RibbonAppButton and #RibbonQuickAccess win over the general QToolButton rules for those
// buttons. The general hover is a fixed translucent white, not the look's hover.
QString FrameLook::TabRowStyleSheet() const
{
    QString s;
    s += QString("#RibbonTabRow { background: %1; }").arg(Css(tabRow));
    s += QString("QToolButton { background: transparent; color: %1; border: none; padding: 5px 14px; font-size: 9pt; }")
             .arg(Css(tabText));
    s += QString("QToolButton::menu-indicator { image: none; width: 0; }");
    s += QString("QToolButton:hover { background: %1; }").arg(Css(QColor(255, 255, 255, 36)));
    s += QString("QToolButton#RibbonCategoryTab:checked { background: %1; color: %2; "
                 "border-top-left-radius: 3px; border-top-right-radius: 3px; }")
             .arg(Css(tabActive), Css(tabActiveText));
    // The application button is the accent darkened by 112 and goes darker (130) under the mouse.
    s += QString("QToolButton#RibbonAppButton { background: %1; color: white; font-weight: bold; padding: 5px 18px; }")
             .arg(Css(accent.darker(112)));
    s += QString("QToolButton#RibbonAppButton:hover { background: %1; }").arg(Css(accent.darker(130)));
    s += QString("QToolButton#RibbonQuickAccess:hover { background: %1; }").arg(Css(hover));
    return s;
}

QString FrameLook::PanelsStyleSheet() const
{
    QString s;
    s += QString("#RibbonPanels { background: %1; border-bottom: 1px solid %2; }").arg(Css(panel), Css(border));
    s += QString("QLabel { color: %1; background: transparent; }").arg(Css(panelText));
    // Only the text's colour: the indicator keeps its box, ticked or not.
    s += QString("QCheckBox { color: %1; }").arg(Css(panelText));
    s += QString("QLabel#RibbonPanelCaption { color: %1; font-size: 8pt; }").arg(Css(caption));
    s += QString("QFrame#RibbonPanelSeparator { background: %1; }").arg(Css(border));
    s += QString("QFrame#RibbonPanelPopup { background: %1; border: 1px solid %2; }").arg(Css(panel), Css(border));
    s += QString("QToolButton { background: transparent; color: %1; border: 1px solid transparent; "
                 "border-radius: 3px; padding: 2px 4px; }")
             .arg(Css(panelText));
    s += QString("QToolButton:hover { background: %1; }").arg(Css(hover));
    s += QString("QToolButton:pressed { background: %1; }").arg(Css(pressed));
    s += QString("QToolButton:checked { background: %1; border: 1px solid %2; }").arg(Css(checked), Css(accent));
    // A command that cannot run is written halfway between the panel and its
    // text, so that it stands apart from the others on a dark panel as on a light one.
    const QColor off((panel.red() + panelText.red()) / 2, (panel.green() + panelText.green()) / 2,
                     (panel.blue() + panelText.blue()) / 2);
    s += QString("#RibbonTimerSlider { color: %1; }").arg(Css(panelText));
    // The disabled colour from the channel average above: with Black, panel 0x2E and text 0xEE
    // give 0x8E in each channel.
    s +=
        QString("QToolButton:disabled, QLabel:disabled, QCheckBox:disabled, #RibbonTimerSlider:disabled { color: %1; }")
            .arg(Css(off));
    // With no scope, the split-button rules reach every QToolButton in the panels.
    s += SplitArrowStyleSheet(QString());
    // On a dark panel (lightness below 128), edit fields take the panel lightened by 1.3; on a
    // light panel they are white. Their text and border follow the look.
    s += QString("QComboBox, QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                 "border-radius: 2px; padding: 1px 4px; min-height: 18px; }")
             .arg(Css(panel.lightness() < 128 ? panel.lighter(130) : QColor(Qt::white)), Css(panelText), Css(border));
    // Disabled edit fields use the caption colour, not the midpoint colour the buttons use.
    s += QString("QComboBox:disabled, QLineEdit:disabled { color: %1; }").arg(Css(caption));
    s += QString("QToolButton#RibbonSpin { border: none; padding: 0; min-width: 12px; font-size: 6pt; }");
    return s;
}

// An empty scope applies the rules to every QToolButton; otherwise they apply to QToolButtons
// inside `scope`. Buttons whose popupMode property is 1 get 14px of right padding to fit the 14px
// menu button.
QString FrameLook::SplitArrowStyleSheet(const QString& scope) const
{
    const QString b = scope.isEmpty() ? QStringLiteral("QToolButton") : scope + QStringLiteral(" QToolButton");
    QString s;
    s += QString("%1::menu-indicator { image: none; width: 0; }").arg(b);
    s += QString("%1[popupMode=\"1\"] { padding-right: 14px; }").arg(b);
    s += QString("%1::menu-button { border: none; background: transparent; width: 14px; }").arg(b);
    s += QString("%1::menu-button:hover { background: %2; }").arg(b, Css(pressed));
    s += QString("%1::menu-arrow { width: 7px; height: 7px; }").arg(b);
    return s;
}

// Unselected tabs are drawn slightly darker than the workspace. Their text is panelText only when
// that is light (lightness above 128), otherwise a fixed colour. The selected tab uses fixed
// colours in every look, with an accent line on top.
QString FrameLook::TabBarStyleSheet() const
{
    QString s;
    s += QString("QTabBar::tab { background: %1; color: %2; padding: 6px 16px; border: none; margin-right: 1px; }")
             .arg(Css(workspace.darker(104)), Css(panelText.lightness() > 128 ? panelText : QColor(0x44, 0x44, 0x44)));
    s += QString("QTabBar::tab:selected { background: %1; color: %2; border-top: 2px solid %3; }")
             .arg(Css(QColor(Qt::white)), Css(QColor(0x22, 0x22, 0x22)), Css(accent));
    return s;
}

// The document menu button shows caption-coloured text, the look's hover, and no menu arrow.
QString FrameLook::DocumentMenuStyleSheet() const
{
    QString s;
    s += QString("QToolButton { padding: 4px 10px; border: none; color: %1; }").arg(Css(caption));
    s += QString("QToolButton:hover { background: %1; }").arg(Css(hover));
    s += QString("QToolButton::menu-indicator { image: none; width: 0; }");
    return s;
}
