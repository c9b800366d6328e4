#pragma once
// Placement of the entries of a command strip: one row, from the left when
// the last entry stretches, else centred, shrunk in proportion when the
// strip is too narrow.
#include "platform/system/Geometry.h"

#include <vector>

struct CCommandSlot {
    int width = 0; // natural size
    int height = 20;
    bool stretch = false;
};

// Rectangles of the entries in a client area of the given size. `stretchFlag`
// is the stretch flag of the entry appended last.
std::vector<CRect> LayoutCommandSlots(const std::vector<CCommandSlot>& entries, int clientWidth, int clientHeight,
                                      bool stretchFlag);
// Sum of the natural widths plus 5 pixels between neighbours.
int CommandSlotsTotalWidth(const std::vector<CCommandSlot>& entries);
