#pragma once
// Copies of one tool window, made on the sheet that holds it or on another
// open sheet: the window writes its records once into a container that keeps
// them, and every copy reads the same records.
#include "shell/WindowTypes.h"

#include <QString>

class CBaseWnd;
class CWimbrellTimerView;

// The most copies one run makes.
inline constexpr int kMaxReplicas = 99;

// A run with more copies than this shows the "Replicating..." message.
inline constexpr int kReplicateProgressAbove = 5;

// The message for a run that stopped early: `result` is the result of the
// copy that failed (TooMany for the window limit), `made` the copies made
// before it.
QString ReplicateErrorText(WndResult result, int made);

// Makes `count` copies (0..99) of `window`, a window of `source`, on
// `target` (which may be `source`). preserveStatus: copied count-downs keep
// their play/pause/stop/ended status, else they start reset. A copy that
// fails ends the run, keeps the copies made and tells the user. Returns the
// number of copies made.
int ReplicateWindow(CWimbrellTimerView& source, CBaseWnd& window, CWimbrellTimerView& target, int count,
                    bool preserveStatus);
