#pragma once
// An icon with no pictures. A top-level window holding it gives the window
// system no icon, where a window without an icon of its own would have every
// size of the application's icon drawn, converted and sent as it is made.
#include <QIcon>

class QWidget;

QIcon IconWithoutPictures();

// Gives a window not yet made in the window system, and not yet given a
// parent widget, the icon without pictures. Its QWindow is made first: a
// QWindow made as the window is shown would make the window system's window
// with the application's icon and only then take the window's own. (Made
// with a parent, the parent and its children would be made native too.)
// Returns false, and does nothing, for a window that has a parent widget.
bool HoldIconWithoutPictures(QWidget* window);
