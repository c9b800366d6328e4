// The timer's saved records: their order, round trips and damaged values.
#include "core/ControlFile.h"

#include <gtest/gtest.h>

#include <map>

#include "TimerHarness.h"

namespace {

// The keys of a container's block in file order.
std::vector<int> KeysInOrder(CControlFile& f)
{
    // Saves the container into memory and walks the raw bytes, so the test sees the order the
    // writer really used and not the order a reader would sort the records into.
    CMemoryFile mem;
    f.Save(mem);
    const QByteArray& b = mem.Data();
    std::vector<int> keys;
    // Reads 4 bytes at a byte offset through memcpy, which needs no alignment, in host byte order.
    auto i32 = [&](qsizetype at) {
        int32_t v = 0;
        memcpy(&v, b.constData() + at, 4);
        return v;
    };
    // The first 12 bytes are skipped as no record, and the loop stops 4 bytes short of the end, so
    // those last bytes are never read as a key.
    qsizetype at = 12;
    while (at + 8 <= b.size() - 4) {
        const int key = i32(at), type = i32(at + 4);
        at += 8;
        keys.push_back(key);
        // Each record is an 8-byte key and type, then a payload whose size depends on the type.
        // For example, a text of 5 bytes moves the offset by 8 + 4 + 5 = 17.
        switch (type) {
        case CF_TYPE_TEXT:
        case CF_TYPE_BLOB:
            at += 4 + i32(at);
            break;
        case CF_TYPE_INT:
            at += 4;
            break;
        case CF_TYPE_BYTE:
            at += 1;
            break;
        case CF_TYPE_TIME:
        case CF_TYPE_TIMESPAN:
            at += 12;
            break;
        // With an unknown type the size of its payload is unknown and no later offset can be
        // trusted, so the walk fails the test and ends.
        default:
            ADD_FAILURE() << "unexpected type " << type;
            return keys;
        }
    }
    return keys;
}

// Both ends are included: Range(1113, 1149) gives 37 keys.
std::vector<int> Range(int from, int to)
{
    std::vector<int> r;
    for (int k = from; k <= to; ++k)
        r.push_back(k);
    return r;
}

void Append(std::vector<int>& a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
}

// Saves the timer and loads the records into a new one, which reads `settings`.
std::unique_ptr<CTimerModel> RoundTrip(const CTimerModel& from, const FixedTimerSettings& settings,
                                       FakeTimerEffects& fx, const TimerLoadContext& ctx,
                                       std::vector<int>* keys = nullptr)
{
    // Saves, writes the bytes to memory and rewinds before loading, so the new timer reads only
    // what went through the byte form.
    CControlFile f;
    EXPECT_TRUE(from.SaveRecords(f, ctx.replicating));
    CMemoryFile mem;
    f.Save(mem);
    mem.Rewind();
    CControlFile loaded;
    EXPECT_TRUE(loaded.Load(mem));
    // `f` was already written to memory, so the key order is read from a second save of the same
    // timer.
    if (keys) {
        CControlFile again;
        from.SaveRecords(again, ctx.replicating);
        *keys = KeysInOrder(again);
    }
    // The new timer has the same kind and reads the caller's settings and effects, so a test can
    // look at what the load reported through `fx`.
    auto to = std::make_unique<CTimerModel>(from.GetKind(), &fx, settings.Sources());
    to->Initialise();
    EXPECT_TRUE(to->LoadRecords(loaded, ctx));
    return to;
}

} // namespace

TEST(TimerRecords, WriteOrderAndRoundTripOfACountDownWithEveryLapKey)
{
    TimerHarness h(KIND_COUNT_DOWN);
    CTimerModel& m = *h.model;
    SetSteps(m, {MakeStep("Soak", 10, 3, true), MakeStep("Rinse", 20, 2), MakeStep("Dry", 30)});
    // Step 1 gets a sound of its own, which has to survive the round trip beside the timer's own
    // alert settings.
    m.GetSequence().GetAt(1)->step.m_alert.m_nUseDefaults = 0;
    m.GetSequence().GetAt(1)->step.m_alert.m_strSoundFile = "/sounds/bell.wav";
    CSoundFlashInfo alert = m.GetAlertSettings();
    alert.m_nUseDefaults = 0;
    alert.m_nFlashTimes = 77;
    m.SetAlertSettings(alert);
    m.GetSequence().SetCurrentStep(m.GetSequence().GetAt(1));
    m.GetSequence().SetCurrentCycle(1);
    m.GetSequence().SetLoop(1);
    // Every lap-key slot is set. Counts of i * 3 - 20 make the first seven negative (slot 0 holds
    // -20), so negative counts are checked too.
    for (int i = 0; i < LAP_KEY_TABLE_SIZE; ++i) {
        SetKeyInUse(m, i, 1);
        SetLapCount(m, i, i * 3 - 20);
        SetDefaultNote(m, i, QStringLiteral("note %1").arg(i));
    }
    m.Play(nullptr, true);
    h.Advance(4200);
    // Adds a record for the key 'Q' after 4.2 s of play, which the last check finds at the end of
    // the loaded log.
    m.HandleKey('Q', false, false);

    std::vector<int> keys;
    TimerLoadContext ctx;
    // Saved now and loaded a minute later, so the save came before the load began and the loaded
    // timer stays playing.
    ctx.savedAt = h.Now();
    ctx.loadBegan = h.Now() + CMsTimeSpan(60, 0);
    int loadedPlaying = 0;
    ctx.countLoadedPlaying = [&] { ++loadedPlaying; };
    FakeTimerEffects fx2;
    auto back = RoundTrip(m, h.settings, fx2, ctx, &keys);

    // Key 1108 and the run 1300 to 1306 come once for the timer's own settings. After the first
    // 1300 run, each of the three steps repeats 1200 to 1211 and 1300 to 1306, so the same keys
    // come up again and have to be read in this order.
    std::vector<int> expected{1100, 1112, 1103, 1102, 1104, 1111};
    Append(expected, Range(1113, 1149));
    Append(expected, Range(1150, 1186));
    Append(expected, Range(1187, 1223));
    expected.push_back(1108);
    Append(expected, Range(1300, 1306));
    Append(expected, {1105, 1106, 1107, 1212, 1209});
    for (int s = 0; s < 3; ++s) {
        Append(expected, Range(1200, 1207));
        Append(expected, {1208, 1211, 1210});
        Append(expected, Range(1300, 1306));
    }
    // The saved file may hold more keys than these, and the log (1110) is checked to be the last
    // of them.
    ASSERT_GE(keys.size(), expected.size());
    EXPECT_EQ(std::vector<int>(keys.begin(), keys.begin() + qsizetype(expected.size())), expected);
    EXPECT_EQ(keys.back(), 1110) << "the log comes last";

    // Slots 12 and 26 were set to 1 above but load as 0. Every other slot keeps its 1.
    EXPECT_EQ(back->GetKeysInUse()[12], 0) << "B never counts";
    EXPECT_EQ(back->GetKeysInUse()[26], 0) << "P never counts";
    for (int i = 0; i < LAP_KEY_TABLE_SIZE; ++i) {
        if (i != 12 && i != 26) {
            EXPECT_EQ(back->GetKeysInUse()[size_t(i)], 1) << i;
        }
        EXPECT_EQ(back->GetLapCounts()[size_t(i)], m.GetLapCounts()[size_t(i)]) << i;
        EXPECT_EQ(back->GetDefaultNotes()[size_t(i)], m.GetDefaultNotes()[size_t(i)]) << i;
    }
    ASSERT_EQ(back->GetSequence().GetCount(), 3);
    EXPECT_EQ(back->GetSequence().GetAt(0)->step.m_strTitle, "Soak");
    EXPECT_EQ(back->GetSequence().GetAt(2)->step.m_nSeconds, 30);
    EXPECT_EQ(back->GetSequence().GetAt(0)->step.m_nCycles, 3);
    EXPECT_EQ(back->GetSequence().GetAt(1)->step.m_alert.m_strSoundFile, "/sounds/bell.wav");
    EXPECT_EQ(back->GetSequence().GetCurrent(), back->GetSequence().GetAt(1));
    EXPECT_EQ(back->GetSequence().GetCurrentCycle(), 1);
    EXPECT_EQ(back->GetSequence().GetLoop(), 1);
    EXPECT_EQ(back->GetAlertSettings(), m.GetAlertSettings()) << "the timer's own settings are read before the steps reuse their keys";
    EXPECT_EQ(back->GetStartTime(), m.GetStartTime());
    EXPECT_EQ(back->GetState(), TIMER_PLAYING);
    EXPECT_EQ(loadedPlaying, 1);
    ASSERT_EQ(back->GetRecords().size(), m.GetRecords().size());
    EXPECT_EQ(back->GetRecords().back()->m_key, u'Q');
}

TEST(TimerRecords, ReplicationAndStates)
{
    TimerHarness h(KIND_COUNT_DOWN);
    CTimerModel& m = *h.model;
    // Slot 3 gets a count and a note. A replicated copy clears the count and the log but keeps the
    // note.
    SetLapCount(m, 3, 5);
    SetDefaultNote(m, 3, "keep");
    m.Play(nullptr, true);
    TimerLoadContext replicate;
    replicate.replicating = true;
    FakeTimerEffects fx2;
    auto copy = RoundTrip(m, h.settings, fx2, replicate);
    EXPECT_EQ(copy->GetLapCounts()[3], 0);
    EXPECT_EQ(copy->GetDefaultNotes()[3], "keep");
    EXPECT_TRUE(copy->GetRecords().empty());
    EXPECT_EQ(copy->GetState(), TIMER_WAITING) << "without preserve status a count-down is rewound";

    TimerLoadContext later;
    // savedAt lies an hour after loadBegan, and a timer saved as playing then loads as waiting.
    later.savedAt = h.Now() + CMsTimeSpan(3600, 0);
    later.loadBegan = h.Now();
    FakeTimerEffects fx3;
    EXPECT_EQ(RoundTrip(m, h.settings, fx3, later)->GetState(), TIMER_WAITING) << "saved after the load began: waiting";
}

// A timer made for its records makes its texts once, when the load ends,
// and tells the window once: its defaults and the precision and steps read
// on the way change nothing shown until then. A load cut short by a missing
// record still leaves texts made.
TEST(TimerRecords, LoadMakesTheTextsOnce)
{
    TimerHarness h(KIND_COUNT_DOWN);
    CTimerModel& m = *h.model;
    SetSteps(m, {MakeStep("Soak", 90, 2), MakeStep("Rinse", 20)});
    // Milliseconds are hidden before the save, while the defaults show tenths, so a load that
    // shows no tenths has read the saved precision.
    m.SetShowMilliseconds(false);
    m.Play(nullptr, true);
    h.Advance(12'340);
    CControlFile f;
    ASSERT_TRUE(m.SaveRecords(f, false));
    CMemoryFile mem;
    f.Save(mem);
    // The source timer is brought to the same instant the load will use (ctx.savedAt = h.Now()),
    // so its texts can be compared one for one.
    h.Advance(5'000);
    m.UpdateDisplay(h.Now(), false, true);

    struct Case {
        const char* name;
        bool dropState; // the state record taken out: the load fails
    };
    for (const Case c : {Case{"whole", false}, Case{"no state", true}}) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = mem.Data();
        if (c.dropState) {
            // Finds the state record by its key and type, then cuts its 12 bytes: 8 for key and
            // type, 4 for the value.
            const qsizetype at = bytes.indexOf(TestSupport::Ints({1100, CF_TYPE_INT}));
            ASSERT_GE(at, 0);
            bytes.remove(at, 12);
            // After any cut, the int at offset 8 is rewritten as the byte count less 16, the same
            // rule the other patch below keeps.
            memcpy(bytes.data() + 8, TestSupport::Ints({int32_t(bytes.size() - 16)}).constData(), 4);
        }
        CMemoryFile in(bytes);
        CControlFile loaded;
        ASSERT_TRUE(loaded.Load(in));
        FakeTimerEffects fx;
        CTimerModel back(KIND_COUNT_DOWN, &fx, h.settings.Sources());
        // A timer made with Origin::Records must not make its texts until LoadRecords ends, which
        // the single display change below checks.
        back.Initialise(CTimerModel::Origin::Records);
        ASSERT_TRUE(back.ShowsMilliseconds()) << "the defaults show tenths: the load changes the precision";
        TimerLoadContext ctx;
        ctx.savedAt = ctx.loadBegan = h.Now();
        EXPECT_EQ(back.LoadRecords(loaded, ctx), !c.dropState);
        // Exactly one notice to the window, whether the load succeeds or stops at the missing
        // state.
        EXPECT_EQ(fx.displayChanges, 1);
        // Without the state, text 0 shows the first step's 90 s with no tenths, so the steps and
        // precision before the failure were still applied.
        EXPECT_EQ(back.Text(0), c.dropState ? QStringLiteral("00:01:30") : m.Text(0));
        if (!c.dropState) {
            for (int i = 0; i < 7; ++i)
                EXPECT_EQ(back.Text(i), m.Text(i)) << i;
        }
    }
}

TEST(TimerRecords, DamagedValuesAreHeldInRange)
{
    TimerHarness h(KIND_COUNT_UP);
    CTimerModel& m = *h.model;
    // A weekly alarm on weekday slot 1 only. The loaded timer is set to slot 6 first, so each
    // outcome shows whether the record or the earlier value won.
    const int monday[7] = {0, 1, 0, 0, 0, 0, 0};
    m.SetAlarm(m.GetAlarmTime(), monday);
    CSoundFlashInfo alert = m.GetAlertSettings();
    // The timer's own alert settings are written, so the sound-times record 1303 is there to
    // patch.
    alert.m_nUseDefaults = 0;
    m.SetAlertSettings(alert);
    CControlFile f;
    ASSERT_TRUE(m.SaveRecords(f, false));
    CMemoryFile mem;
    f.Save(mem);
    // Patch: state 9, sound times -5, weekday blob of 8 bytes.
    QByteArray bytes = mem.Data();
    // Writes a 4-byte value just past the first match of the key and type.
    auto patchInt = [&](int key, int type, int32_t value) {
        const QByteArray head = TestSupport::Ints({key, type});
        const qsizetype at = bytes.indexOf(head);
        ASSERT_GE(at, 0) << key;
        memcpy(bytes.data() + at + 8, &value, 4);
    };
    // State 9 loads as waiting, and sound times -5 load as 0.
    patchInt(1100, CF_TYPE_INT, 9);
    patchInt(1303, CF_TYPE_INT, -5);
    CMemoryFile in(bytes);
    CControlFile loaded;
    ASSERT_TRUE(loaded.Load(in));
    FakeTimerEffects fx2;
    CTimerModel back(KIND_COUNT_UP, &fx2, h.settings.Sources());
    back.Initialise();
    const int saturday[7] = {0, 0, 0, 0, 0, 0, 1};
    back.SetAlarm(back.GetAlarmTime(), saturday);
    ASSERT_TRUE(back.LoadRecords(loaded, TimerLoadContext()));
    EXPECT_EQ(back.GetState(), TIMER_WAITING) << "an unknown state loads as waiting";
    EXPECT_EQ(back.GetAlertSettings().m_nSoundTimes, 0) << "a negative count never repeats for ever";
    EXPECT_EQ(back.GetWeekdays()[1], 1);

    CControlFile shortDays;
    m.SaveRecords(shortDays, false);
    CControlFile patched;
    // Re-add every record but the weekday blob, which becomes 8 bytes.
    CMemoryFile mem2;
    shortDays.Save(mem2);
    QByteArray b2 = mem2.Data();
    // The search includes the 28-byte length (seven 4-byte days), so it matches the weekday
    // record's full head.
    const QByteArray head = TestSupport::Ints({1106, CF_TYPE_BLOB, 28});
    const qsizetype at = b2.indexOf(head);
    ASSERT_GE(at, 0);
    // Keeps the 8-byte key and type, drops the old length and 28 bytes, and puts in a length of 8
    // with two ints.
    b2.remove(at + 8, 4 + 28);
    b2.insert(at + 8, TestSupport::Ints({8, 1, 1}));
    // The byte count changed, so the int at offset 8 is set to the size less 16 again.
    memcpy(b2.data() + 8, TestSupport::Ints({int32_t(b2.size() - 16)}).constData(), 4);
    CMemoryFile in2(b2);
    ASSERT_TRUE(patched.Load(in2));
    FakeTimerEffects fx3;
    CTimerModel back2(KIND_COUNT_UP, &fx3, h.settings.Sources());
    back2.Initialise();
    back2.SetAlarm(back2.GetAlarmTime(), saturday);
    ASSERT_TRUE(back2.LoadRecords(patched, TimerLoadContext()));
    // The 8-byte record is ignored, and the Saturday-only days set before the load remain.
    EXPECT_EQ(back2.GetWeekdays(), (std::array<int, 7>{0, 0, 0, 0, 0, 0, 1})) << "a short weekday record counts as missing";
}

TEST(TimerRecords, OneShotAlarmSavedBeforeOrAfterItsTime)
{
    // kT0 is 10:00 UTC, so these are 9:00, 8:00 and 9:30.
    const int64_t nine = kT0 - 3600, eight = kT0 - 7200, halfPastNine = kT0 - 1800;
    struct Case {
        int64_t savedAt;
        int state;
    } cases[] = {{eight, TIMER_PLAYING}, {halfPastNine, TIMER_ENDED}};
    for (const Case& c : cases) {
        // The harness clock starts at 7:59, before the 9:00 alarm is set. The clock is then moved
        // to 10:00, where the load begins.
        TimerHarness h(KIND_ALARM, (eight - 60) * 1000);
        h.model->SetAlarm(CMsTime(nine, 0), nullptr);
        h.clock.clock().Set({kT0, 0});
        TimerLoadContext ctx;
        ctx.savedAt = CMsTime(c.savedAt, 0);
        ctx.loadBegan = CMsTime(kT0, 0);
        FakeTimerEffects fx;
        auto back = RoundTrip(*h.model, h.settings, fx, ctx);
        // Saved at 8:00, before its time, the alarm loads playing and CheckEnd reports the missed
        // end (1). Saved at 9:30, after it, the alarm loads ended and CheckEnd gives 0.
        EXPECT_EQ(back->GetState(), c.state);
        EXPECT_EQ(back->CheckEnd(), c.state == TIMER_PLAYING ? 1 : 0);
    }
}

// Notes linked anywhere in the log and moved about: the log keeps them in
// that order, saves them in it and reads them back the same, byte for byte.
TEST(TimerRecords, NotesAndMovesKeepTheirPlaceInTheSavedLog)
{
    TimerHarness h(KIND_COUNT_UP);
    CTimerModel& m = *h.model;
    // Joins the notes of the log's records in order, so one string shows the whole order.
    auto names = [](const CTimerModel& model) {
        QStringList out;
        for (const auto& r : model.GetRecords())
            out << r->m_strNote;
        return out.join(u' ');
    };
    std::map<QString, CLapData*> rec;
    // Three laps one second apart, each named by its note.
    for (const char* name : {"a", "b", "c"}) {
        h.Advance(1000);
        rec[name] = m.AddRecord(u' ', h.Now(), LAP_KIND_LAP, false, 0);
        rec[name]->m_strNote = name;
    }
    // InsertNote places a note by `where`: -1 at the head, -2 at the tail, 1 after the reference
    // and 2 before it, as the order checked below shows.
    const auto note = [&](const char* name, int where, const CLapData* ref) {
        CLapData* r = m.InsertNote(where, ref);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(r->m_nKind, LAP_KIND_NOTE);
        r->m_strNote = name;
        rec[name] = r;
    };
    note("head", -1, nullptr);
    note("tail", -2, nullptr);
    note("afterB", 1, rec["b"]);
    note("beforeB", 2, rec["b"]);
    ASSERT_EQ(names(m), "head a beforeB b afterB c tail");

    // A reference outside the log, or no place at all: nothing is linked.
    CLapData stranger;
    // A reference outside the log, place 2 with no reference, and place 0 all return null and add
    // nothing.
    EXPECT_EQ(m.InsertNote(1, &stranger), nullptr);
    EXPECT_EQ(m.InsertNote(2, nullptr), nullptr);
    EXPECT_EQ(m.InsertNote(0, rec["a"]), nullptr);

    // MoveRecord(what, ref, after) puts `what` after or before `ref`. `moved` is its expected
    // result and `log` the order afterwards.
    struct Move {
        const char* what;
        const char* ref;
        bool after;
        bool moved;
        const char* log;
    };
    // Moving a record relative to itself, or with a record that is not in the log on either side,
    // returns false and leaves the order as it was.
    const Move moves[] = {
        {"head", "c", false, true, "a beforeB b afterB head c tail"},   // forward, before
        {"tail", "a", false, true, "tail a beforeB b afterB head c"},   // back to the front
        {"tail", "c", true, true, "a beforeB b afterB head c tail"},    // after the last
        {"a", "beforeB", true, true, "beforeB a b afterB head c tail"}, // one step on
        {"a", "a", true, false, "beforeB a b afterB head c tail"},
        {"stranger", "a", false, false, "beforeB a b afterB head c tail"},
        {"a", "stranger", false, false, "beforeB a b afterB head c tail"},
    };
    rec["stranger"] = &stranger;
    for (const Move& mv : moves) {
        EXPECT_EQ(m.MoveRecord(rec[mv.what], rec[mv.ref], mv.after), mv.moved) << mv.what << " " << mv.ref;
        EXPECT_EQ(names(m), mv.log) << mv.what << " " << mv.ref;
    }
    // Deleting a record of the log leaves the pointers to the other records in use. Passing one
    // that is not in the log changes nothing.
    m.DeleteRecord(rec["b"]);
    m.DeleteRecord(&stranger); // not the log's: left alone
    EXPECT_EQ(names(m), "beforeB a afterB head c tail");
    EXPECT_EQ(rec["c"]->m_strNote, "c") << "the other records stay where they were";

    FakeTimerEffects fx;
    // Beyond the same order of notes, the loaded log must save to exactly the same bytes (record
    // 1110).
    auto back = RoundTrip(m, h.settings, fx, TimerLoadContext{});
    EXPECT_EQ(names(*back), names(m));
    CControlFile saved, again;
    ASSERT_TRUE(m.SaveRecords(saved, false));
    ASSERT_TRUE(back->SaveRecords(again, false));
    QByteArray log, logAgain;
    ASSERT_TRUE(saved.GetData(&log, CF_TYPE_BLOB, 1110));
    ASSERT_TRUE(again.GetData(&logAgain, CF_TYPE_BLOB, 1110));
    EXPECT_EQ(logAgain, log);
}
