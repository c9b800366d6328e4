/*
 * Holds the rules the controls share that need no window: colour, link addresses, edit-field
 * insertion, list key choice and text eliding. Each function works only on its arguments and keeps
 * no state between calls.
 */
#include "controls/ControlLogic.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

COLORREF LightenForHover(COLORREF c)
{
    // For example 100 becomes 170, while 200 becomes 255 rather than 270, so no channel leaves the
    // byte range.
    auto up = [](int v) { return v < 185 ? v + 70 : 255; };
    return RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
}

bool PrepareLinkAddress(const QString& address, QString* url)
{
    QString a = address.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const auto m = scheme.match(a);
    if (m.hasMatch()) {
        const QString s = m.captured(1).toLower();
        if (s != QLatin1String("http") && s != QLatin1String("https"))
            return false;
    } else {
        a.prepend(QStringLiteral("http://"));
    }
    // A parsed address with an empty host is refused even though its scheme is http or https.
    const QUrl u(a, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty() ||
        (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https")))
        return false;
    if (url)
        *url = a;
    return true;
}

CInsertPlan PlanInsert(const QString& current, const QString& inserted, int start, int end, bool isMove, int s, int e)
{
    const int len = static_cast<int>(current.size());
    // Clamping keeps start and end inside the text with end at or after start, so left and mid
    // always get valid ranges.
    start = std::clamp(start, 0, len);
    end = std::clamp(end, start, len);
    const int n = static_cast<int>(inserted.size());
    CInsertPlan plan;
    plan.wouldBe = current.left(start) + inserted + current.mid(end);
    plan.caret = start + n;
    if (!isMove)
        return plan;
    s = std::clamp(s, 0, len);
    e = std::clamp(e, s, len);
    if (start <= e && s <= end)
        return plan; // touching or overlapping: a plain insertion
    plan.isMove = true;
    plan.sourceStart = s;
    plan.sourceEnd = e;
    // Source positions are moved into the new text by the length change. Example: "abcdef" with
    // "XY" put at [1,1) and source [3,5) gives ws 5, we 7, and "aXYbcdef" becomes "aXYbcf".
    int ws = s, we = e;
    if (start < ws)
        ws += n - (end - start);
    if (start < we)
        we += n - (end - start);
    plan.wouldBe.remove(ws, we - ws);
    // A source lying before the insertion point pulls the caret back by its length; the caret
    // above ends at 3.
    plan.caret = (e <= start ? start - (e - s) : start) + n;
    return plan;
}

int MatchFirstLetter(const QStringList& strings, QChar key)
{
    const QChar k = key.toLower();
    // Empty strings are skipped, so at(0) is never read on them.
    for (int i = 0; i < strings.size(); ++i)
        if (!strings.at(i).isEmpty() && strings.at(i).at(0).toLower() == k)
            return i;
    return -1;
}

QString ElideToFit(const QFontMetrics& fm, const QString& text, int width)
{
    if (fm.horizontalAdvance(text) <= width)
        return text;
    return fm.elidedText(text, Qt::ElideRight, width);
}
