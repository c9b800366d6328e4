/*
 * Holds the one process-wide maker for popped windows, set and read below.
 */
#include "shell/SheetPoppedWindow.h"

namespace {
SheetPoppedWindowMaker g_maker;
}

void SetSheetPoppedWindowMaker(SheetPoppedWindowMaker maker) { g_maker = std::move(maker); }
const SheetPoppedWindowMaker& GetSheetPoppedWindowMaker() { return g_maker; }
