#pragma once
// Notifier lists written out in a test: e-mail and text message entries.
#include "core/Notifier.h"

#include <initializer_list>

namespace NotifierListData {

inline CNotifierElement Email(const QString& a)
{
    CNotifierElement e;
    e.SetEmail(a);
    return e;
}

inline CNotifierElement Text(const QString& provider, const QString& tmpl, const QString& phone)
{
    CNotifierElement e;
    e.SetText(provider, tmpl, phone);
    return e;
}

inline CNotifierList Notifiers(std::initializer_list<CNotifierElement> elements)
{
    CNotifierList list;
    for (const CNotifierElement& e : elements)
        AppendNotifier(list, e);
    return list;
}

} // namespace NotifierListData
