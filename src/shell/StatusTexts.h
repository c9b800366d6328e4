#pragma once
// The texts of the main frame's status panes and the clock's timing.
#include <QString>

// "%d Notification%s in Queue".
QString QueuePaneText(int pending);
// "%d Window%s".
QString WindowCountPaneText(int count);
// "%d %s" with the state's word ("Playing", "Paused", "Waiting", "Ended", "Alerted").
QString StateCountPaneText(int count, const QString& word);
// The five words of the state panes, in pane order.
const QString& StateWord(int index);
// Milliseconds to the next full tenth of a second from `ms` (0..999): 1..100.
int ClockDelayMs(int ms);
