#pragma once
// Placement of the entries of a command strip: one row, from the left when
// the last entry stretches, else centred, shrunk in proportion when the
// strip is too narrow; or, where the strip may grow, more rows of entries
// at their own widths.
#include "platform/system/Geometry.h"

#include <vector>

struct CCommandSlot {
    int width = 0; // natural size
    int height = 20;
    bool stretch = false;
    bool keepWithNext = false; // a label: it stays on the row of the entry it names
};

// Rectangles of the entries in a client area of the given size. `stretchFlag`
// is the stretch flag of the entry appended last.
std::vector<CRect> LayoutCommandSlots(const std::vector<CCommandSlot>& entries, int clientWidth, int clientHeight,
                                      bool stretchFlag);
// Sum of the natural widths plus 5 pixels between neighbours.
int CommandSlotsTotalWidth(const std::vector<CCommandSlot>& entries);

// The entries split into rows for a client width, as the index of each
// row's first entry: one row when they fit side by side at their widths;
// otherwise each row takes, in order, the entries that fit it whole (at
// least one), and an entry kept with the next one goes where that one goes.
std::vector<size_t> CommandRowStarts(const std::vector<CCommandSlot>& entries, int clientWidth);
// The entries over those rows, each row `rowHeight` high and laid out as a
// strip of its own (LayoutCommandSlots), each starting where the one row
// would.
std::vector<CRect> LayoutCommandRows(const std::vector<CCommandSlot>& entries, int clientWidth, int rowHeight,
                                     bool stretchFlag);
