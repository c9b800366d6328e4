#pragma once
// Pictures of the shell's small dialogs, drawn in code: the program's
// picture beside a dialog's text (bitmap 542) and its small window icon
// (icon 128, 16 x 16).
#include <QIcon>
#include <QImage>

QImage DialogPictureImage();
QIcon DialogWindowIcon();
