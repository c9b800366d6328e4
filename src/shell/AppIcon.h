#pragma once
// The program's icon and the icon of its sheet files, drawn in code at any
// size (the window, the tray, the desktop entry's icon files).
#include <QIcon>
#include <QImage>

QImage KestrumIconImage(int size);
QImage SheetFileIconImage(int size);
// The program's icon at the usual sizes.
QIcon KestrumAppIcon();
// Starts drawing the icon's pictures on a thread of their own, for a window
// about to be made: its creation then finds them drawn.
void PrepareKestrumAppIcon();
