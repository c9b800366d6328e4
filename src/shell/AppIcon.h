#pragma once
// The program's icon and the icon of its sheet files, drawn in code at any
// size (the window, the tray, the desktop entry's icon files).
#include <QIcon>
#include <QImage>

QImage KestrumIconImage(int size);
QImage SheetFileIconImage(int size);
// The program's icon at the usual sizes.
QIcon KestrumAppIcon();
