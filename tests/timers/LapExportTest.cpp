// The exact CSV text of a timer's log.
#include "platform/system/UiServices.h"
#include "timers/AdvCounterWnd.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "TimerHarness.h"

// A counter saves its counts to a file: no timer, so no Action, times or
// frequencies, but the Value of every count.
TEST(LapExport, CounterToFile)
{
    // The clock is held still so every time stamp in the file is known; the 1500 ms step below
    // makes the later rows and the saved-on stamp 1.5 s after the first count.
    TestSupport::ScopedClock clock(ClockReading{kT0, 0});
    CAppSettings settings;
    UseTestSettings(settings);
    CWnd host;
    host.CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 700, 300), nullptr);
    CAdvCounterWnd counter(KIND_NO_TIMER, settings);
    ASSERT_TRUE(counter.CreateToolWindow(&host, CRect(0, 0, 669, 185)));
    counter.SetTitleText("Colonies", 1);
    SetDefaultNote(counter.Model(), 0, "plate 1");
    // With every key but index 0 switched off, the header carries a single lap line, with that
    // key's default note.
    for (int i = 1; i < LAP_KEY_TABLE_SIZE; ++i)
        SetKeyInUse(counter.Model(), i, 0);
    // Up, Up, Down leaves the values 1, 2, 1 in the Value column, each stamped with the clock at
    // its key press.
    ASSERT_TRUE(counter.HandleCounterKey(VK_UP, false, false, false));
    clock.AdvanceMs(1500);
    ASSERT_TRUE(counter.HandleCounterKey(VK_UP, false, false, false));
    ASSERT_TRUE(counter.HandleCounterKey(VK_DOWN, false, false, false));

    const QString path = QDir(TestSupport::ScratchDir()).filePath("counter.csv");
    // Removing the file first means a file left by an earlier run cannot satisfy the read below.
    QFile::remove(path);
    const FileDialogHook oldDialog = SetFileDialogHook([&](const FileDialogRequest&) { return path; });
    const bool saved = counter.ExportLaps(true);
    // The old hook is restored before the assertion, so a failed save cannot leave the scratch
    // path answering later dialogs.
    SetFileDialogHook(oldDialog);
    ASSERT_TRUE(saved);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Lines end in CRLF, and date cells are written as ="..." so they are kept as text.
    EXPECT_EQ(QString::fromLocal8Bit(file.readAll()),
              CrlfLines({"\"Kestrum Counter Data\"", "\"https://www.halvoren-rovidizozo.example/\"",
                         "\"Saved On:\",=\"03/05/2024 10:00:01.5\"", "\"Window Name:\",\"Colonies\"",
                         "\"Timer Type:\",\"No Timer\"", "", "\"Lap Type\",\"Final Lap\"", "\"Lap\",1,\"plate 1\"", "",
                         "\"Value\",\"Date & Time\",\"Notes\"", "1,=\"03/05/2024 10:00:00.0\",\"plate 1\"",
                         "2,=\"03/05/2024 10:00:01.5\",\"plate 1\"", "1,=\"03/05/2024 10:00:01.5\",\"plate 1\""}));
    counter.DestroyWindow();
    host.DestroyWindow();
}
