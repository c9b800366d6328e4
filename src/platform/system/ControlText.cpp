/*
 * Converts between control text, where '&' marks a mnemonic, and the text shown.
 */
#include "platform/system/ControlText.h"

namespace PlatformControlText {

QString StripPrefix(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // A lone '&' is dropped, also a trailing one: "&File && Edit" becomes "File & Edit".
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

QString EscapePrefix(const QString& text) { return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

} // namespace PlatformControlText
