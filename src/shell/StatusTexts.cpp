/*
 * Builds the status pane texts, with a plural "s" on every count but 1, and the delay to the
 * clock's next tenth of a second.
 */
#include "shell/StatusTexts.h"

#include <array>

QString QueuePaneText(int pending)
{
    return QStringLiteral("%1 Notification%2 in Queue").arg(pending).arg(pending == 1 ? "" : "s");
}

QString WindowCountPaneText(int count) { return QStringLiteral("%1 Window%2").arg(count).arg(count == 1 ? "" : "s"); }

QString StateCountPaneText(int count, const QString& word) { return QStringLiteral("%1 %2").arg(count).arg(word); }

const QString& StateWord(int index)
{
    static const std::array<QString, 5> words = {"Playing", "Paused", "Waiting", "Ended", "Alerted"};
    // An index outside 0..4 gives "Playing".
    return words[static_cast<size_t>(index < 0 || index > 4 ? 0 : index)];
}

// For 250 ms this gives (2 + 1) * 100 - 250 = 50; on an exact tenth such as 300, a full 100 is
// waited.
int ClockDelayMs(int ms) { return (ms / 100 + 1) * 100 - ms; }
