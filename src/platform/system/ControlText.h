#pragma once
// The text of a static, button, tab or menu item, where '&' marks a mnemonic.
#include <QString>

namespace PlatformControlText {

// '&' marks a mnemonic and "&&" is one '&'.
QString StripPrefix(const QString& text);
// A name (a file's, a sheet's) to show as it is: each '&' doubled.
QString EscapePrefix(const QString& text);

} // namespace PlatformControlText
