#pragma once
// The program's ribbon: its categories, panels and elements as a table, the
// items of the two mouse-command lists and the date-format list, the palette
// of the two colour buttons, and the accelerator table of the main frame.
#include "platform/framework/FrameAccel.h"
#include "platform/framework/Ribbon.h"

#include <QString>
#include <QStringList>

#include <vector>

class CRibbonElement;
class CMsTime;

RibbonDesc BuildKestrumRibbon();

// The 15 colours of the two colour buttons, in palette order.
const std::vector<RibbonColor>& KestrumColorPalette();

// One entry of the mouse-command lists: the window type and kind added by a
// click on the empty sheet (type 0: nothing).
struct MouseCommandItem {
    QString text;
    int type;
    int kind;
};
const std::vector<MouseCommandItem>& MouseCommandItems();
// The item data of a pair: type + kind * 65536.
inline qintptr MouseItemData(int type, int kind) { return type + kind * 65536; }
inline int MouseItemType(qintptr data) { return static_cast<int>(data & 0xFFFF); }
inline int MouseItemKind(qintptr data) { return static_cast<int>((data >> 16) & 0xFFFF); }

// Fills a mouse-command list and selects the stored pair; a pair the list
// does not hold selects the timer of `defaultKind` and stores it.
void FillMouseCommandList(CRibbonElement* list, int& type, int& kind, int defaultKind);

// The four texts of the date-format list for the given moment: the two
// numeric patterns, then the moment's date in forms 2 and 3. The program's
// own date format is neither read nor changed.
QStringList DateFormatSamples(const CMsTime& now);

// The accelerator table of the main frame.
CAcceleratorTable KestrumAcceleratorTable();
