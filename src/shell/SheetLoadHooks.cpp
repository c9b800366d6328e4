/*
 * Keeps one process-wide copy of each hook set; a setter replaces the whole set, and a getter
 * returns a reference to the stored one.
 */
#include "shell/SheetLoadHooks.h"

namespace {
SheetLoadHooks g_loadHooks;
SheetFrameHooks g_frameHooks;
} // namespace

void SetSheetLoadHooks(SheetLoadHooks hooks) { g_loadHooks = std::move(hooks); }
const SheetLoadHooks& GetSheetLoadHooks() { return g_loadHooks; }
void SetSheetFrameHooks(SheetFrameHooks hooks) { g_frameHooks = std::move(hooks); }
const SheetFrameHooks& GetSheetFrameHooks() { return g_frameHooks; }
