#pragma once
// The application looks of the frame (the class library's visual managers)
// as flat colour palettes. The ribbon, the tab area, the panes and the status
// bar take their colours from the palette of the look in force.
//
//   215 Blue, 216 Black, 217 Silver, 218 Aqua, 219 Windows 7; every other
//   value (the older managers 205-210 and unknown ones) gets the Blue palette.
#include <QColor>
#include <QString>

struct FrameLook {
    int id = 215;
    QString name;
    QColor accent;    // the application button, the active-tab marker, focus
    QColor tabRow;    // the row of category tabs
    QColor tabText;   // inactive category names
    QColor tabActive; // the active category tab, joined to the panel area
    QColor tabActiveText;
    QColor panel; // the panel area of the ribbon
    QColor panelText;
    QColor caption; // panel captions
    QColor hover;
    QColor pressed;
    QColor checked;
    QColor border;
    QColor workspace;   // behind the documents
    QColor paneCaption; // docking pane title bars
    QColor paneCaptionText;
    QColor statusBar;
    QColor statusText;

    static FrameLook ForLook(int look);
    // Styles for the ribbon's widgets, by object name (see RibbonBar.cpp,
    // RibbonElement.cpp): the bar's own, then those of its row of tabs and of
    // its panels, each set on that container so that a widget is matched
    // against its own part's rules alone.
    QString StyleSheet() const;
    QString TabRowStyleSheet() const;
    QString PanelsStyleSheet() const;
    // The arrow part of split buttons under `scope` (a selector, or empty
    // for all): the panels' and the application menu's alike.
    QString SplitArrowStyleSheet(const QString& scope) const;
    // Styles of the document tabs and of the document menu button beside
    // them, each set on that widget alone: a style sheet on a container would
    // put every widget below it under Qt's slower style-sheet style.
    QString TabBarStyleSheet() const;
    QString DocumentMenuStyleSheet() const;
};

enum : unsigned {
    ID_VIEW_APPLOOK_OFF_2007_BLUE = 215,
    ID_VIEW_APPLOOK_OFF_2007_BLACK = 216,
    ID_VIEW_APPLOOK_OFF_2007_SILVER = 217,
    ID_VIEW_APPLOOK_OFF_2007_AQUA = 218,
    ID_VIEW_APPLOOK_WINDOWS_7 = 219,
};
