#pragma once
// Inside the platform controls: the text of a static or button.
#include <QString>

namespace PlatformControlText {

// '&' marks a mnemonic and "&&" is one '&'.
QString StripPrefix(const QString& text);

} // namespace PlatformControlText
