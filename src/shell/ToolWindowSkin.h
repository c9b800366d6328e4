#pragma once
// The skin bitmaps of the tool windows, drawn in code and registered with
// the kit's images: the base (389, the counter and calculator windows and
// the base window use it) and the badge overlay tinted by the icon colour.
inline constexpr int kSkinToolWindowBase = 389;
inline constexpr int kSkinToolWindowBadge = 391;
// The notification bubble's skin: the same base at the bubble's 270 x 99.
inline constexpr int kSkinBubble = 553;

// Registers the skin images once.
void RegisterToolWindowSkins();
