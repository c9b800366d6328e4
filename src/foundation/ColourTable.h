#pragma once
// The program's colour tables: 77 colours each, a standard and a dark one.
// Every window names its colours by index and reads the active table when it
// paints.
#include "platform/system/Geometry.h"

inline constexpr int kColourCount = 77;

extern const COLORREF g_standardColourTable[kColourCount];
extern const COLORREF g_darkColourTable[kColourCount];

// The active table; the standard one until the start-up choice is made.
extern const COLORREF* g_colourTable;
// 1 while the dark table is active, 0 otherwise.
extern int g_nColorMode;

// Chooses the active table: 1 selects the dark one, any other value the
// standard one (and the mode then reads 0).
void SelectColourMode(int storedColorMode);
// Reads "ColorMode" from the "Settings" section of the profile (default 0)
// and chooses the table from it.
void SelectColourModeFromProfile();

// The colour of index `index` of the active table (black for an index outside it).
COLORREF KitColour(int index);
inline QColor KitQColor(int index) { return ToQColor(KitColour(index)); }
