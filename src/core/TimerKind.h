#pragma once
// The kinds and states of a timer, shared by the timer model, its records,
// its log and the notification jobs it makes.

enum TimerKind : int { KIND_COUNT_UP = 1, KIND_COUNT_DOWN = 2, KIND_ALARM = 3, KIND_NO_TIMER = 4 };
enum TimerState : int { TIMER_NONE = 0, TIMER_PLAYING = 1, TIMER_PAUSED = 2, TIMER_WAITING = 3, TIMER_ENDED = 4 };

// Whether a stored kind names one of the four.
inline bool IsTimerKind(int kind) { return kind >= KIND_COUNT_UP && kind <= KIND_NO_TIMER; }
