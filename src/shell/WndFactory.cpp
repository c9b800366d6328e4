/*
 * Holds the window-type class table and the fixed rules for which (type, kind) pairs make a
 * window, with what title format and width. The table is a function-local static array indexed by
 * window type. Register fills it and Find reads it. A slot counts as registered only while its
 * create function is set, so ClearRegistrations, or registering an entry with an empty create,
 * makes Find return nullptr for that type.
 */
#include "shell/WndFactory.h"

#include "shell/SheetGeometry.h"

#include <array>

namespace {

std::array<WndClassEntry, kWndTypeCount>& Registry()
{
    // Built on first call, so registrations run from other start-up code find it ready; slot 0
    // stays empty because Register refuses type 0.
    static std::array<WndClassEntry, kWndTypeCount> registry;
    return registry;
}

} // namespace

namespace WndFactory {

bool IsValidTypeAndKind(int type, int kind)
{
    switch (type) {
    case WT_MOLARITY:
    case WT_DILUTION:
    case WT_AB_DILUTION:
    case WT_RESERVED:
    case WT_CONVERTER:
    case WT_MOLAR_MASS: return kind == WK_PLAIN;
    case WT_COUNTER:
    case WT_TIMER: return kind >= WK_COUNT_UP && kind <= WK_NO_TIMER;
    default: return false;
    }
}

QString TitleFormat(int type, int kind)
{
    switch (type) {
    case WT_MOLARITY: return QStringLiteral("%d) Molarity Calculator");
    case WT_DILUTION: return QStringLiteral("%d) Dilution Calculator");
    case WT_AB_DILUTION: return QStringLiteral("%d) A:B Dilution Calculator");
    case WT_CONVERTER: return QStringLiteral("%d) Converter");
    case WT_COUNTER: return QStringLiteral("%d) Counter");
    case WT_MOLAR_MASS: return QStringLiteral("%d) Molar Mass Calculator");
    case WT_TIMER:
        switch (kind) {
        case WK_COUNT_UP: return QStringLiteral("%d) Count Up Timer");
        case WK_COUNT_DOWN: return QStringLiteral("%d) Count Down Timer");
        case WK_ALARM: return QStringLiteral("%d) Alarm");
        default: return QString();
        }
    default: return QString();
    }
}

QString MakeTitle(int type, int kind, int number)
{
    // A pair with no format (type 4, an unknown type, or a timer kind other than count up, count
    // down or alarm) gives an empty string, and the replace leaves it empty.
    QString title = TitleFormat(type, kind);
    // Replaced as text, once: the format is ours, the number an int.
    title.replace(QStringLiteral("%d"), QString::number(number));
    return title;
}

int WindowWidth(int type) { return type == WT_TIMER ? SheetGeometry::kColumnWidth : SheetGeometry::kDoubleWidth; }

bool Register(int type, WndClassEntry entry)
{
    // Slot 4 is never written here, so Find returns nullptr for the reserved type.
    if (type < 1 || type >= kWndTypeCount || type == WT_RESERVED)
        return false;
    Registry()[type] = std::move(entry);
    return true;
}

const WndClassEntry* Find(int type)
{
    if (type < 1 || type >= kWndTypeCount)
        return nullptr;
    const WndClassEntry& e = Registry()[type];
    return e.create ? &e : nullptr;
}

void ClearRegistrations()
{
    for (WndClassEntry& e : Registry())
        e = WndClassEntry{};
}

} // namespace WndFactory
