/*
 * Tests the history list of a sheet. Rows are added with AddEntry against FakeSheet windows and
 * written with Serialize into memory. They are then read into a second list over another
 * FakeSheet, to check that windows are found again by id, that row texts match, and that damaged,
 * cut or newer blocks fail, keep rows or skip as expected. Further tests cover the CSV text and
 * its export to a file or the clipboard through dialog, message-box and clipboard hooks, the
 * pane's title count, context menus and auto-scroll.
 */
#include "core/ControlFile.h"
#include "core/ModeFile.h"
#include "shell/AppSettings.h"
#include "shell/TimeText.h"
#include "timers/HistoryContainer.h"
#include "timers/HistoryListCtrl.h"
#include "timers/HistoryRecord.h"

#include <gtest/gtest.h>

#include <QFile>

#include "FailingSaveFile.h"
#include "FakeSheet.h"
#include "TestSupport.h"

namespace {

using TestSupport::Ints;

// Every record gets the same second argument, 300, so records built from different seconds differ
// only in their first part; the lap number defaults to 0.
CLapData Record(int kind, int64_t seconds, int lap = 0)
{
    CLapData r;
    r.m_nKind = kind;
    r.m_time = CMsTime(seconds, 300);
    r.m_nLapNumber = lap;
    return r;
}

// The returned bytes start with the block's tag, which Load drops before reading.
QByteArray Saved(CHistoryListCtrl& list)
{
    CMemoryFile f;
    EXPECT_EQ(list.Serialize(f, true), RecordResult::Done);
    return f.Data();
}

// Loads a saved block (without its tag) into the list.
RecordResult Load(CHistoryListCtrl& list, const QByteArray& block)
{
    // Serialize with false reads from f, and its RecordResult is passed back unchanged.
    CMemoryFile f(block.mid(4));
    return list.Serialize(f, false);
}

// Settings that show dates month first on a 24-hour clock.
struct MonthFirst24HourDates {
    CAppSettings settings;
    MonthFirst24HourDates()
    {
        settings.setDateFormat(0);
        settings.setTwentyFourHourFormat(true);
    }
};

} // namespace

TEST(History, EmptyBlockIs32Bytes)
{
    CAppSettings settings;
    FakeSheet sheet;
    CHistoryListCtrl list(&sheet, settings);
    // Eight 4-byte ints: tag 11001, version 2, a record count of 0, then a trailing block of tag
    // 10000, version 2, a length of 4 and one int of data, and finally the end marker 1.
    EXPECT_EQ(Saved(list), Ints({11001, 2, 0, 10000, 2, 4, 1, 1}));
}

TEST(History, RoundTripFindsWindowsByIdAndKeepsNotes)
{
    CAppSettings settings;
    FakeSheet sheet;
    CWnd* timer = sheet.AddTimer(7, QStringLiteral("2) Count Down Timer"), RGB(10, 20, 30), 0);
    CHistoryListCtrl list(&sheet, settings);
    CLapData end = Record(LAP_KIND_END, 1700000000, 4);
    end.m_nStepCount = 3;
    end.m_nStepIndex = 1;
    end.m_nCycleCount = 2;
    // Position -2 appends; InsertNote(0) then puts a note in front, so the END record becomes row
    // 1.
    list.AddEntry(timer, end, -2, 1, nullptr);
    list.InsertNote(0);
    list.SetRowNote(0, QStringLiteral("buffer \"B\" ready"));
    const QByteArray block = Saved(list);

    FakeSheet other;
    CWnd* same = other.AddTimer(7, QStringLiteral("2) Count Down Timer"), RGB(10, 20, 30), 0);
    CHistoryListCtrl back(&other, settings);
    ASSERT_EQ(Load(back, block), RecordResult::Done);
    ASSERT_EQ(back.GetRowCount(), 2);
    EXPECT_TRUE(back.GetRecord(0)->IsNote());
    EXPECT_EQ(back.GetEntry(0).m_cells[6], QStringLiteral("buffer \"B\" ready"));
    const CHistoryRecord* rec = back.GetRecord(1);
    EXPECT_EQ(rec->m_pWindow, same);
    EXPECT_EQ(rec->m_crIcon, RGB(10, 20, 30));
    EXPECT_EQ(rec->m_strTitle, QStringLiteral("2) Count Down Timer"));
    // Cell 4 shows the step index plus one over the step count, so index 1 of 3 reads 2/3.
    EXPECT_EQ(back.GetEntry(1).m_cells[4], QStringLiteral("2/3 (1/2)"));
    // Loading hands each found window's low id back to the sheet through AssignWindowId.
    EXPECT_EQ(other.assigned, std::vector<uint32_t>{7});
    // Saving the loaded list gives the same bytes, so nothing read is lost on a second save.
    EXPECT_EQ(Saved(back), block);

    // No window with that id: the row loads without one.
    FakeSheet empty;
    CHistoryListCtrl lone(&empty, settings);
    ASSERT_EQ(Load(lone, block), RecordResult::Done);
    EXPECT_EQ(lone.GetRecord(1)->m_pWindow, nullptr);
}

// Rows of several windows, interleaved, each find their own window again, also
// windows whose ids differ only in the high part; a window the sheet no longer
// has leaves its rows without one.
TEST(History, InterleavedRowsFindTheirOwnWindows)
{
    CAppSettings settings;
    auto addTimers = [](FakeSheet& sheet) {
        std::vector<CWnd*> w;
        w.push_back(sheet.AddTimer(1, QStringLiteral("1) A")));
        w.push_back(sheet.AddTimer(1, QStringLiteral("2) B")));
        // Windows A and B share low id 1 and differ only in idHigh, which is set on the facts
        // after adding.
        sheet.facts[w.back()].idHigh = 1;
        w.push_back(sheet.AddTimer(2, QStringLiteral("3) C")));
        return w;
    };
    FakeSheet sheet;
    std::vector<CWnd*> saved = addTimers(sheet);
    saved.push_back(sheet.AddTimer(3, QStringLiteral("4) D")));
    CHistoryListCtrl list(&sheet, settings);
    // Rows are interleaved across all four windows; index 3 is the window the loading sheet lacks.
    const int order[] = {0, 1, 2, 3, 1, 0, 2, 2, 3, 0, 1};
    for (int w : order)
        list.AddEntry(saved[size_t(w)], Record(LAP_KIND_END, 1700000000 + w), -2, 0, nullptr);

    FakeSheet other;
    const std::vector<CWnd*> loaded = addTimers(other); // no window with id 3
    CHistoryListCtrl back(&other, settings);
    ASSERT_EQ(Load(back, Saved(list)), RecordResult::Done);
    ASSERT_EQ(back.GetRowCount(), int(std::size(order)));
    for (int r = 0; r < back.GetRowCount(); ++r) {
        const int w = order[r];
        // Rows of window 3 load with no window, yet keep the title saved with them.
        EXPECT_EQ(back.GetRecord(r)->m_pWindow, w < 3 ? loaded[size_t(w)] : nullptr) << r;
        EXPECT_EQ(back.GetRecord(r)->m_strTitle, sheet.facts[saved[size_t(w)]].title) << r;
    }
}

// A loaded history makes a row's texts only when the row is first read: they must read as
// the texts of the rows that were saved, also when the window's title, tenths and life
// changed in between.
TEST(History, LoadedRowsReadAsTheRowsSaved)
{
    MonthFirst24HourDates format;
    FakeSheet sheet;
    CWnd* timer = sheet.AddTimer(3, QStringLiteral("1) Stopwatch"), RGB(1, 2, 3), 0);
    CHistoryListCtrl list(&sheet, format.settings);
    CLapData lap = Record(LAP_KIND_LAP, 1700000000, 2);
    lap.m_elapsed = CMsTimeSpan(4, 0);
    lap.m_dFrequency = 0.25;
    lap.m_strStepTitle = QStringLiteral("Spin");
    CLapData end = Record(LAP_KIND_END, 1700000100, 3);
    end.m_nStepCount = 12;
    end.m_nStepIndex = 10;
    end.m_nCycleCount = 1;
    end.m_strNote = QStringLiteral("done");
    list.AddEntry(timer, lap, -2, 0, nullptr);
    list.AddEntry(timer, end, -2, 0, nullptr);
    list.InsertNote(-2);
    list.SetRowNote(2, QStringLiteral("check pH"));
    const QByteArray block = Saved(list);

    FakeSheet other;
    CWnd* same = other.AddTimer(3, QStringLiteral("1) Stopwatch"), RGB(1, 2, 3), 1);
    CHistoryListCtrl back(&other, format.settings);
    ASSERT_EQ(Load(back, block), RecordResult::Done);
    ASSERT_EQ(back.GetRowCount(), 3);
    // The window now shows tenths and closes before any row was read.
    back.RefreshWindowEntries(nullptr);
    back.OnWindowClosed(same);
    for (int r = 0; r < 3; ++r) {
        std::vector<QString> expected = list.GetEntry(r).m_cells;
        // Only the date cell of the two timer rows differs: FormatDateTime with a first argument
        // of 1, the flag the new window reports, gives the expected text. The note row stays as
        // saved.
        if (r < 2)
            FormatDateTime(1, list.GetRecord(r)->m_record.m_time, expected[1], 0, format.settings.GetTimeTextSettings());
        EXPECT_EQ(back.GetEntry(r).m_cells, expected) << r;
    }
    // A closed window's title is shown in angle brackets.
    EXPECT_EQ(back.GetEntry(0).m_strTitle, QStringLiteral("<1) Stopwatch>"));
    // Frequency 0.25 is shown with five decimals.
    EXPECT_EQ(back.GetEntry(0).m_cells[3], QStringLiteral("0.25000"));
    // Index 10 of 12 reads 11/12.
    EXPECT_EQ(back.GetEntry(1).m_cells[4], QStringLiteral("11/12 (1/1)"));
    // The tenths flag taken from the window is saved with the rows.
    EXPECT_EQ(back.GetRecord(1)->m_nShowMs, 1);
}

TEST(History, DamagedBlocksLeaveNoRowsAndCutOnesKeepTheirRows)
{
    CAppSettings settings;
    FakeSheet sheet;
    CWnd* timer = sheet.AddTimer(1, QStringLiteral("1) Alarm"));
    CHistoryListCtrl list(&sheet, settings);
    // Three ALARM records one second apart give a 12-byte header, three equal records and a
    // 20-byte trailing block.
    for (int i = 0; i < 3; ++i)
        list.AddEntry(timer, Record(LAP_KIND_ALARM, 1700000000 + i), -2, 0, nullptr);
    const QByteArray good = Saved(list);

    // A damaged block leaves no rows; one that the end of the file cuts short
    // keeps the rows read before the cut (the sheet is then incomplete).
    struct Case {
        // rows is the count expected after the failed load. The version 3, negative count and end
        // marker 2 cases keep none. A count far beyond the data keeps the three records that
        // follow. Cutting 40 bytes off the end keeps two.
        const char* name;
        QByteArray block;
        int rows;
    } cases[] = {
        {"version 3", Ints({11001, 3}) + good.mid(8), 0},
        {"negative count", Ints({11001, 2, -1}) + good.mid(12), 0},
        {"end marker 2, the sheet's end tag after it", good.left(good.size() - 4) + Ints({2, 1}), 0},
        {"count beyond the bytes left", Ints({11001, 2, 1000000000}) + good.mid(12), 3},
        {"cut inside the last record", good.left(good.size() - 40), 2},
        {"no end marker", good.left(good.size() - 4), 3},
    };
    for (const Case& c : cases) {
        CHistoryListCtrl back(&sheet, settings);
        // This row, added before loading, is gone after every failed load: even the cases that
        // keep rows count only loaded ones.
        back.AddEntry(timer, Record(LAP_KIND_END, 5), -2, 0, nullptr);
        EXPECT_EQ(Load(back, c.block), RecordResult::Failed) << c.name;
        EXPECT_EQ(back.GetRowCount(), c.rows) << c.name;
    }

    // A longer reserved block of a newer version loads with something skipped.
    QByteArray newer = good.left(good.size() - 20) + Ints({10000, 2, 8, 0, 1, 1});
    // newer swaps the 20-byte trailing block for one whose length field is 8, carrying two ints
    // instead of one; the extra bytes are passed over and the load reports Skipped with all three
    // rows.
    CHistoryListCtrl back(&sheet, settings);
    EXPECT_EQ(Load(back, newer), RecordResult::Skipped);
    EXPECT_EQ(back.GetRowCount(), 3);

    // So does a record whose own closing block is longer: the records after
    // it are read from where it ends.
    const int recordEnd = (good.size() - 20 - 12) / 3 + 12;
    // The first record's last 16 bytes are swapped for a block of tag 10000 and version 2
    // declaring 12 bytes of data.
    QByteArray newerRecord = good.left(recordEnd - 16) + Ints({10000, 2, 12, 1, 7, 7}) + good.mid(recordEnd);
    CHistoryListCtrl back2(&sheet, settings);
    EXPECT_EQ(Load(back2, newerRecord), RecordResult::Skipped);
    ASSERT_EQ(back2.GetRowCount(), 3);
    // Each record keeps its own time, showing that reading resumed at the right offset after the
    // longer block.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back2.GetRecord(i)->m_record.m_time, CMsTime(1700000000 + i, 300)) << i;
}

TEST(History, ClosedWindowRowsAreMatchedByWindowNotId)
{
    CAppSettings settings;
    FakeSheet a, b;
    CWnd* inA = a.AddTimer(5, QStringLiteral("2) Count Down Timer"));
    CWnd* inB = b.AddTimer(5, QStringLiteral("2) Count Down Timer"));
    CHistoryListCtrl listA(&a, settings), listB(&b, settings);
    listA.AddEntry(inA, Record(LAP_KIND_END, 1), -2, 0, nullptr);
    listB.AddEntry(inB, Record(LAP_KIND_END, 1), -2, 0, nullptr);
    // Both lists are told that sheet a's window closed; only the row whose window pointer matches
    // changes, though b's window has the same id.
    listA.OnWindowClosed(inA);
    listB.OnWindowClosed(inA);
    EXPECT_EQ(listA.GetEntry(0).m_strTitle, QStringLiteral("<2) Count Down Timer>"));
    EXPECT_EQ(listA.GetRecord(0)->m_pWindow, nullptr);
    EXPECT_EQ(listB.GetEntry(0).m_strTitle, QStringLiteral("2) Count Down Timer"));
    EXPECT_EQ(listB.GetRecord(0)->m_pWindow, inB);
}

TEST(History, CsvText)
{
    MonthFirst24HourDates format;
    FakeSheet sheet;
    CWnd* timer = sheet.AddTimer(3, QStringLiteral("3) Count: A/B"), 0, 1);
    CHistoryListCtrl list(&sheet, format.settings);
    CLapData start = Record(LAP_KIND_START, 1700000000, 2);
    start.m_elapsed = CMsTimeSpan(4, 0);
    start.m_dFrequency = 0.5;
    list.AddEntry(timer, start, -2, 0, nullptr);
    CLapData end = Record(LAP_KIND_END, 1700000100, 3);
    end.m_strNote = QStringLiteral("said \"done\"");
    list.AddEntry(timer, end, -2, 0, nullptr);
    list.InsertNote(-2);
    list.SetRowNote(2, QStringLiteral("note, with comma"));

    QString d1, d2, now;
    const CTimeTextSettings shown = format.settings.GetTimeTextSettings();
    FormatDateTime(1, CMsTime(1700000000, 300), d1, 0, shown);
    FormatDateTime(1, CMsTime(1700000100, 300), d2, 0, shown);
    // The saved-on time passed to BuildCsvText is CMsTime(1700000200, 0), so now is formatted from
    // that value.
    FormatDateTime(1, CMsTime(1700000200, 0), now, 0, shown);
    // Each line ends in CR LF and every text field is quoted with inner quotes doubled. Dates use
    // the ="..." form. The END record, whose frequency was never set, shows --. The note row has
    // Note as its window and an empty date.
    const QString expected =
        QStringLiteral("\"Kestrum History\"\r\n"
                       "\"https://www.halvoren-rovidizozo.example/\"\r\n"
                       "\"Saved On:\",=\"%1\"\r\n"
                       "\"Kestrum Sheet:\",\"Week 12.kest\"\r\n"
                       "\"Total Entries:\",3\r\n"
                       "\r\n"
                       "\"Window\",\"Action\",\"Date & Time\",\"Lap\",\"Frequency\",\"Step (Cycle)\",\"Step Title\",\"Notes\"\r\n"
                       "\"3) Count: A/B\",\"Start\",=\"%2\",\"2\",\"0.50000\",\"\",\"\",\"\"\r\n"
                       "\"3) Count: A/B\",\"End\",=\"%3\",\"3\",\"--\",\"\",\"\",\"said \"\"done\"\"\"\r\n"
                       "\"Note\",\"\",=\"\",\"\",\"\",\"\",\"\",\"note, with comma\"\r\n")
            .arg(now, d1, d2);
    EXPECT_EQ(list.BuildCsvText(CMsTime(1700000200, 0)), expected);
}

TEST(History, ExportToFileCommitsOnlyWhenWritten)
{
    CAppSettings settings;
    FakeSheet sheet;
    CWnd* timer = sheet.AddTimer(3, QStringLiteral("1) Alarm"));
    CHistoryListCtrl list(&sheet, settings);
    list.AddEntry(timer, Record(LAP_KIND_ALARM, 1700000000), -2, 0, nullptr);
    const QString path = TestSupport::ScratchDir() + QStringLiteral("/history µ.csv");
    QString offered;
    // The dialog hook keeps the suggested file name and answers with a path holding a non-ASCII
    // character.
    const FileDialogHook oldDialog = SetFileDialogHook([&](const FileDialogRequest& r) {
        offered = r.fileName;
        return path;
    });
    ASSERT_TRUE(list.Export(true));
    // The suggested name comes from the sheet's GetExportFileName with the prefix History.
    EXPECT_EQ(offered, QStringLiteral("History - Week 12.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("\"1) Alarm\",\"Alarm\"")));
    f.close();

    // A folder that does not exist, a disk that fills up: the error box names
    // the file and the reason; the file that was there stays as it was.
    std::vector<QString> boxes;
    const MessageBoxHook oldBox = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        boxes.push_back(r.caption + QLatin1Char('|') + r.text);
        return IDOK;
    });
    const struct {
        QString path;
        bool fullDisk;
        QString reason;
    } failures[] = {
        {TestSupport::ScratchDir() + "/missing/h.csv", false, QStringLiteral("No such file or directory")},
        {path, true, QStringLiteral("No space left on device")},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.path.toStdString());
        boxes.clear();
        // The full-disk case swaps in a save device whose write fails with ENOSPC. It is reset
        // right after Export, before the assertions, so a failed ASSERT does not leave it in
        // place.
        if (f.fullDisk)
            CModeFile::SetSaveDeviceForTesting(
                [] { return std::make_unique<CFailingSaveFile>(CFailingSaveFile::Step::Write, 10, ENOSPC, 4); });
        SetFileDialogHook([&](const FileDialogRequest&) { return f.path; });
        EXPECT_FALSE(list.Export(true));
        CModeFile::SetSaveDeviceForTesting(nullptr);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], QStringLiteral("Save Error|%1\n%2\n\nYour history has not been saved.")
                                .arg(f.path, f.reason));
    }
    // The second failure targeted the first export's file; its content is still the earlier
    // export.
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(kept.readAll()).contains(QStringLiteral("\"1) Alarm\",\"Alarm\"")));
    SetFileDialogHook(oldDialog);
    SetMessageBoxHook(oldBox);
}

namespace {
class FailingClipboard : public IClipboard {
public:
    bool SetText(const QString&) override { return false; }
};
class MemoryClipboard : public IClipboard {
public:
    bool SetText(const QString& t) override
    {
        text = t;
        return true;
    }
    QString text;
};
} // namespace

TEST(History, PaneCopyShowsTheTipOnlyAfterACopy)
{
    CAppSettings settings;
    CWnd host;
    host.Create(QString(), WS_POPUP, CRect(0, 0, 600, 300), nullptr);
    CHistoryContainer pane(settings);
    // The pane is created with control id 5 under a popup host and is sized and shown before any
    // sheet is added.
    ASSERT_TRUE(pane.Create(&host, 5));
    pane.SetWindowPos(nullptr, 0, 0, 600, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    FakeSheet sheet;
    ASSERT_EQ(pane.AddSheet(&sheet), 0);
    CWnd* timer = sheet.AddTimer(3, QStringLiteral("1) Alarm"));
    // The title gains a row count once the shown sheet has rows, and loses it again when no sheet
    // is current.
    EXPECT_EQ(pane.GetWindowText(), QStringLiteral("History"));
    pane.ShowSheet(&sheet);
    pane.AddRecord(timer, Record(LAP_KIND_END, 1700000000));
    EXPECT_EQ(pane.GetCurrentList()->GetRowCount(), 1);
    EXPECT_EQ(pane.GetWindowText(), QStringLiteral("History (1)"));

    std::vector<QString> boxes;
    // IDCANCEL answers every box: the clipboard error is recorded, and the later Clear question is
    // refused.
    const MessageBoxHook oldBox = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        boxes.push_back(r.caption);
        return IDCANCEL;
    });
    FailingClipboard failing;
    IClipboard* old = SetClipboardForTesting(&failing);
    // Export(false) goes to the clipboard set through SetClipboardForTesting; a false SetText
    // makes it fail with one Clipboard Error box.
    EXPECT_FALSE(pane.GetCurrentList()->Export(false));
    EXPECT_EQ(boxes, std::vector<QString>{QStringLiteral("Clipboard Error")});
    MemoryClipboard memory;
    SetClipboardForTesting(&memory);
    EXPECT_TRUE(pane.GetCurrentList()->Export(false));
    EXPECT_TRUE(memory.text.startsWith(QStringLiteral("\"Kestrum History\"\r\n")));
    SetClipboardForTesting(old);

    // Clear asks first; Cancel keeps the rows.
    pane.OnClear();
    EXPECT_EQ(pane.GetCurrentList()->GetRowCount(), 1);
    SetMessageBoxHook(oldBox);
    pane.RemoveSheet(&sheet);
    EXPECT_EQ(pane.GetCurrentSlot(), -1);
    EXPECT_EQ(pane.GetWindowText(), QStringLiteral("History"));
}

namespace {
// The items of the next menu shown, dismissed.
struct MenuSpy {
    // state is 0 for enabled items and MF_GRAYED for greyed ones.
    std::vector<std::pair<UINT, UINT>> items; // id, state
    MenuHook old;
    MenuSpy()
    {
        // Items with id 0 are left out, and each menu replaces the previous one's items.
        old = SetMenuHook([this](const CMenu& menu, CPoint, CWnd*) {
            items.clear();
            for (const CMenu::Item& i : menu.Items())
                if (i.id)
                    items.emplace_back(i.id, i.flags & MF_GRAYED);
            return 0u;
        });
    }
    ~MenuSpy() { SetMenuHook(old); }
    std::vector<UINT> Ids() const
    {
        std::vector<UINT> out;
        for (auto [id, state] : items)
            out.push_back(id);
        return out;
    }
};
} // namespace

TEST(History, ContextMenus)
{
    CAppSettings settings;
    FakeSheet sheet;
    CWnd* timer = sheet.AddTimer(3, QStringLiteral("2) Count Down Timer"));
    CHistoryListCtrl list(&sheet, settings);
    MenuSpy spy;
    // With no rows the only item is a new note; with rows the note can go at the start or the end.
    list.OnEmptyClick(0);
    EXPECT_EQ(spy.Ids(), std::vector<UINT>{ID_HISTORY_NEW_NOTE});

    list.AddEntry(timer, Record(LAP_KIND_END, 1), -2, 0, nullptr);
    list.InsertNote(-2);
    list.OnEmptyClick(0);
    EXPECT_EQ(spy.Ids(), (std::vector<UINT>{ID_HISTORY_NOTE_START, ID_HISTORY_NOTE_END}));

    list.OnRowClick(0, 0);
    ASSERT_FALSE(spy.items.empty());
    EXPECT_EQ(spy.items[0], std::make_pair(UINT(ID_HISTORY_GOTO), UINT(0)));
    list.OnRowClick(1, 0);
    EXPECT_EQ(spy.Ids().front(), UINT(ID_HISTORY_REMOVE)); // a note has no window to go to

    list.OnWindowClosed(timer);
    list.OnRowClick(0, 0);
    // After the window closes, its row still offers Go To, but greyed.
    EXPECT_EQ(spy.items[0], std::make_pair(UINT(ID_HISTORY_GOTO), UINT(MF_GRAYED)));

    // Notes go where the menu says; only notes can be dragged.
    list.RunMenuCommand(ID_HISTORY_NOTE_BEFORE, 0);
    // NOTE_BEFORE on row 0 puts a new note at row 0, pushing the END row to 1 and the earlier note
    // to 2.
    EXPECT_TRUE(list.GetRecord(0)->IsNote());
    EXPECT_EQ(list.CanDragRow(0), 1);
    EXPECT_EQ(list.CanDragRow(1), 0);
    // Removing the END row at 1 leaves the two notes.
    list.RunMenuCommand(ID_HISTORY_REMOVE, 1);
    EXPECT_EQ(list.GetRowCount(), 2);
}

TEST(History, NewRowsFollowAutoScrollOnlyWhenAllowed)
{
    CAppSettings settings;
    FakeSheet sheet;
    CWnd* timer = sheet.AddTimer(3, QStringLiteral("1) Alarm"));
    // With auto-scroll on, the current row follows the newest row, 1; with it off, no row becomes
    // current, -1.
    for (int autoScroll : {1, 0}) {
        settings.setAutoScrollHistory(autoScroll);
        CHistoryListCtrl list(&sheet, settings);
        list.AddEntry(timer, Record(LAP_KIND_END, 1), -2, 1, nullptr);
        list.AddEntry(timer, Record(LAP_KIND_END, 2), -2, 1, nullptr);
        EXPECT_EQ(list.GetCurrentRow(), autoScroll ? 1 : -1) << autoScroll;
    }
}
