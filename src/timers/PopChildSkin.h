#pragma once
// The skin of a popped-window row: the base bitmap and one overlay badge per
// kind of mirrored window, drawn in code and registered with the kit's images.
inline constexpr int kPopSkinBase = 545;
inline constexpr int kPopSkinAlarm = 546;
inline constexpr int kPopSkinCountDown = 547;
inline constexpr int kPopSkinCountUp = 548;
inline constexpr int kPopSkinCounter = 549;
inline constexpr int kPopSkinOther = 550;

// The overlay of a mirrored window by its window type and kind.
int PopSkinOverlay(int wndType, int wndKind);

// Registers the images once.
void RegisterPopChildSkins();
