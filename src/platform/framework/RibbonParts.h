#pragma once
// Inside the ribbon: small pieces its elements and bar share.
#include <QColor>
#include <QIcon>
#include <QString>

namespace RibbonParts {

// "&Open..." -> "Open..." for labels; "&&" stays one "&".
QString PlainText(const QString& text);
// The same for a check box, which reads '&' as a mnemonic mark itself.
QString ButtonText(const QString& text);
// A square of one colour, optionally with a faint frame.
QIcon Swatch(const QColor& color, int size, bool framed);
// A transparent square, holding a place for a missing image.
QIcon Blank(int size);

constexpr int kPanelHeight = 92; // element rows, without the caption

} // namespace RibbonParts
