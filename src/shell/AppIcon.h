#pragma once
// The program's icon and the icon of its sheet files, drawn in code at any
// size (the window, the tray, the desktop entry's icon files).
#include <QIcon>
#include <QImage>

QImage KestrumIconImage(int size);
QImage SheetFileIconImage(int size);
// The program's icon at the usual sizes, one for the whole process. Its sizes
// are answered without drawing; its pictures are drawn when first asked for.
QIcon KestrumAppIcon();
// An icon like KestrumAppIcon() with nothing drawn yet.
QIcon MakeKestrumAppIcon();
// How many times the program's icon has been drawn at its sizes in this process.
int KestrumAppIconDrawings();
