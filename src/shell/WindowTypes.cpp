/*
 * Maps a window's type and kind to the number of cells in its list row and to the window list it
 * belongs to. A pair that is not known gets 0 cells and WLG_NONE.
 */
#include "shell/WindowTypes.h"

int ListCellCountFor(int type, int kind)
{
    switch (type) {
    case WT_TIMER:
        switch (kind) {
        case WK_COUNT_UP: return 3;
        case WK_COUNT_DOWN: return 7;
        case WK_ALARM: return 2;
        default: return 0;
        }
    case WT_COUNTER:
        switch (kind) {
        case WK_COUNT_UP: return 3;
        case WK_COUNT_DOWN: return 7;
        // A counter's alarm and no-timer kinds share the same two-cell row.
        case WK_ALARM:
        case WK_NO_TIMER: return 2;
        default: return 0;
        }
    case WT_MOLARITY:
    case WT_DILUTION:
    case WT_AB_DILUTION:
    case WT_CONVERTER:
    case WT_MOLAR_MASS: return kind == WK_PLAIN ? 2 : 0;
    default: return 0;
    }
}

int ListGroupFor(int type, int kind)
{
    switch (type) {
    case WT_TIMER:
        switch (kind) {
        case WK_ALARM: return WLG_ALARM;
        case WK_COUNT_UP: return WLG_COUNT_UP;
        case WK_COUNT_DOWN: return WLG_COUNT_DOWN;
        default: return WLG_NONE;
        }
    case WT_MOLARITY:
    case WT_DILUTION:
    case WT_AB_DILUTION:
    case WT_CONVERTER:
    // Counters join the calculators list whatever their kind, even though their rows follow their
    // timer kind.
    case WT_COUNTER:
    case WT_MOLAR_MASS: return WLG_CALCULATORS;
    default: return WLG_NONE;
    }
}
