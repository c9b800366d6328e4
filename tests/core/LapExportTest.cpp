// The exact CSV text of a timer's log.
#include <gtest/gtest.h>

#include "TimerHarness.h"

// Three laps at 1.5 s and a pause at 2.0 s. The frequency column is lap count over elapsed time:
// 1/1.5 = 0.66667, 2/1.5 = 1.33333, 3/1.5 = 2.00000, and on pause 3/2.0 = 1.50000. Quotes in the
// window title are doubled. Total Elapsed (3.000) keeps running after the pause, while Elapsed
// stays at 2.000.
TEST(LapExport, CountUp)
{
    TimerHarness h(KIND_COUNT_UP);
    CTimerModel& m = *h.model;
    h.fx.title = "Titration \"B\"";
    // The default note for key index 0 appears on its lap rows as "drop", and in parentheses on
    // the Start and Pause rows.
    SetDefaultNote(m, 0, "drop");
    m.Play(nullptr, true);
    h.Advance(1500);
    m.HandleKey(' ', false, false);
    m.HandleKey(' ', false, false);
    m.HandleKey(' ', false, false);
    h.Advance(500);
    m.Pause(nullptr);
    // A note row carries only its text; all its other columns are empty strings.
    m.InsertNote(-2, nullptr)->m_strNote = "swirl";
    h.Advance(1000);
    EXPECT_EQ(m.BuildLapCsv(h.Now()),
              CrlfLines({"\"Kestrum Lap Data\"",
                         "\"https://www.halvoren-rovidizozo.example/\"",
                         "\"Saved On:\",=\"03/05/2024 10:00:03.0\"",
                         "\"Window Name:\",\"Titration \"\"B\"\"\"",
                         "\"Timer Type:\",\"Count Up Timer\"",
                         "\"Elapsed:\",2.000",
                         "\"Total Elapsed:\",3.000",
                         "",
                         "\"Lap Type\",\"Final Lap\",\"Final Frequency\"",
                         "\"Lap\",3,1.50000,\"drop\"",
                         "\"L0\",0,0.00000,\"\"",
                         "\"L1\",0,0.00000,\"\"",
                         "\"L2\",0,0.00000,\"\"",
                         "\"L3\",0,0.00000,\"\"",
                         "\"L4\",0,0.00000,\"\"",
                         "\"L5\",0,0.00000,\"\"",
                         "\"L6\",0,0.00000,\"\"",
                         "\"L7\",0,0.00000,\"\"",
                         "\"L8\",0,0.00000,\"\"",
                         "\"L9\",0,0.00000,\"\"",
                         "",
                         "\"Action\",\"Value\",\"Date & Time\",\"Elapsed (s)\",\"Frequency\",\"Notes\"",
                         "\"Start\",0,=\"03/05/2024 10:00:00.0\",0.000,--,\"(drop)\"",
                         "\"Lap\",1,=\"03/05/2024 10:00:01.5\",1.500,0.66667,\"drop\"",
                         "\"Lap\",2,=\"03/05/2024 10:00:01.5\",1.500,1.33333,\"drop\"",
                         "\"Lap\",3,=\"03/05/2024 10:00:01.5\",1.500,2.00000,\"drop\"",
                         "\"Pause\",3,=\"03/05/2024 10:00:02.0\",2.000,1.50000,\"(drop)\"",
                         "\"Note\",\"\",\"\",\"\",\"\",\"swirl\""}));
}

TEST(LapExport, CountDown)
{
    TimerHarness h(KIND_COUNT_DOWN);
    CTimerModel& m = *h.model;
    // Only key index 0 stays in use, so the summary lists just "Lap".
    for (int i = 1; i < LAP_KEY_TABLE_SIZE; ++i)
        SetKeyInUse(m, i, 0);
    // One 4 s step runs for two cycles. After 5 s the first cycle has ended at 4 s and the lap
    // lands 1 s into the second, so Elapsed is 1.000, Remaining 3.000 and the frequency 1/1.000.
    // The End row's 0.00000 reflects no laps over 4 s.
    SetSteps(m, {MakeStep("Spin", 4, 2)});
    m.Play(nullptr, true);
    h.Run(5000);
    m.HandleKey(' ', false, false);
    EXPECT_EQ(m.BuildLapCsv(h.Now()),
              CrlfLines({"\"Kestrum Lap Data\"", "\"https://www.halvoren-rovidizozo.example/\"",
                         "\"Saved On:\",=\"03/05/2024 10:00:05.0\"", "\"Window Name:\",\"T\"",
                         "\"Timer Type:\",\"Count Down Timer\"", "\"Step (Cycle):\",\"1/1 (2/2)\",\"Spin\"",
                         "\"Elapsed:\",1.000", "\"Remaining:\",3.000", "",
                         "\"Lap Type\",\"Final Lap\",\"Final Frequency\"", "\"Lap\",1,1.00000,\"\"", "",
                         "\"Action\",\"Value\",\"Date & Time\",\"Step Name\",\"Step (Cycle)\",\"Elapsed (s)\","
                         "\"Remaining (s)\",\"Frequency\",\"Notes\"",
                         "\"Start\",0,=\"03/05/2024 10:00:00.0\",\"Spin\",\"1/1 (1/2)\",0.000,4.000,--,\"\"",
                         "\"End\",0,=\"03/05/2024 10:00:04.0\",\"Spin\",\"1/1 (1/2)\",4.000,0.000,0.00000,\"\"",
                         "\"Start\",0,=\"03/05/2024 10:00:04.0\",\"Spin\",\"1/1 (2/2)\",0.000,4.000,--,\"\"",
                         "\"Lap\",1,=\"03/05/2024 10:00:05.0\",\"Spin\",\"1/1 (2/2)\",1.000,3.000,1.00000,\"\""}));
}

TEST(LapExport, Alarm)
{
    TimerHarness h(KIND_ALARM);
    CTimerModel& m = *h.model;
    // Only index 11 stays in use, which is the index LapKeyIndex gives for 'A'.
    for (int i = 1; i < LAP_KEY_TABLE_SIZE; ++i)
        SetKeyInUse(m, i, i == 11);
    // The alarm is 2 s after the start time kT0, so the Alarm row is at 10:00:02.0 and Remaining
    // at save time is 0.000.
    m.SetAlarm(CMsTime(kT0 + 2, 0), nullptr);
    // 0.800 s before the alarm: the record keeps the remaining time as the
    // window shows it then, raised to the tenth above.
    h.Advance(1200);
    m.HandleKey('A', false, false);
    // Runs 1 s on, past the alarm, so the log is saved at 10:00:02.2.
    h.Run(1000);
    EXPECT_EQ(m.BuildLapCsv(h.Now()), CrlfLines({"\"Kestrum Lap Data\"", "\"https://www.halvoren-rovidizozo.example/\"",
                                                 "\"Saved On:\",=\"03/05/2024 10:00:02.2\"", "\"Window Name:\",\"T\"",
                                                 "\"Timer Type:\",\"Alarm Timer\"", "\"Remaining:\",0.000", "",
                                                 "\"Lap Type\",\"Final Lap\"", "\"Lap\",0,\"\"", "\"LA\",1,\"\"", "",
                                                 "\"Action\",\"Value\",\"Date & Time\",\"Remaining (s)\",\"Notes\"",
                                                 "\"LA\",1,=\"03/05/2024 10:00:01.2\",0.900,\"\"",
                                                 "\"Alarm\",0,=\"03/05/2024 10:00:02.0\",0.000,\"\""}));
}
