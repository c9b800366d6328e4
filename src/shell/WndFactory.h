#pragma once
// The tool-window factory: which (type, kind) pairs make a window, with what
// title and width, and the classes that make them.
//
// The shell knows the pairs; the libraries above it (timers, calculators)
// register the classes of their window types at start-up. A type without a
// registered class makes no window (creation reports code 3).
//
// Types: 1 molarity, 2 dilution, 3 A:B dilution, 4 reserved (no class),
// 5 unit converter, 6 counter (kind 1 count up, 2 count down, 3 alarm,
// 4 no timer), 7 timer (kind 1 count up, 2 count down, 3 alarm), 8 molar
// mass; the other types take kind 0.
#include "shell/WindowTypes.h"

#include <QString>

#include <functional>

class CBaseWnd;

inline constexpr int kWndTypeCount = 9; // types 0..8

// What a window library gives the factory for one window type.
struct WndClassEntry {
    // Makes the window object (not yet its window) for the kind.
    std::function<CBaseWnd*(int kind)> create;
    // A new timer or counter window: presets its clock when startTimer is set
    // (and, for a counter, resets its timer quietly). Optional.
    std::function<void(CBaseWnd* window, bool startTimer)> prepareNew;
    // Empties the window's laps and lap counts. Optional (windows without laps).
    std::function<void(CBaseWnd* window)> clearLaps;
};

namespace WndFactory {

// Types 1, 2, 3, 4, 5 and 8 need kind 0; types 6 and 7 need kind 1 to 4.
bool IsValidTypeAndKind(int type, int kind);
// The title format of a valid pair ("%d) Alarm"), empty for type 4.
QString TitleFormat(int type, int kind);
// The title with its number: "13) Counter".
QString MakeTitle(int type, int kind, int number);
// The window's width: 331 for timers, 669 (two columns) for the others.
int WindowWidth(int type);

// Registers (or replaces) the class of a window type; an empty create
// removes it. Types outside 1..8 and type 4 are refused (false).
bool Register(int type, WndClassEntry entry);
// The registered class of a type, or nullptr.
const WndClassEntry* Find(int type);
// Forgets every registration (tests).
void ClearRegistrations();

} // namespace WndFactory
