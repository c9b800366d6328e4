/*
 * Tests CLapData's record format through an in-memory file. Written writes a record and returns
 * its bytes, which feed the golden layout, the round trip and the damage tests. In the 176-byte
 * default record each field is an int type code followed by its payload, and the record ends in a
 * block holding marker 10000, then 2, a length and the block's content. Read must consume a good
 * record exactly and reject any cut or wrong code. The last test covers the key, action and
 * frequency texts.
 */
#include "core/ControlFile.h"
#include "core/LapData.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using TestSupport::Ints;

QByteArray Written(const CLapData& lap)
{
    CMemoryFile f;
    lap.Write(f);
    return f.Data();
}

} // namespace

// The offsets follow from the layout: the time at 8 (code 6 plus 12 bytes), three spans from 24,
// five ints from 81, the number at 121 and the closing block at 160. The damage table below reuses
// these offsets.
TEST(LapData, DefaultRecordGoldenBytes)
{
    const QByteArray zeroTime = QByteArray(12, '\0');
    QByteArray expected = Ints({2, 0});
    expected += Ints({6}) + zeroTime;
    for (int i = 0; i < 3; ++i)
        expected += Ints({7}) + zeroTime;
    expected += Ints({1, 1}) + QByteArray(1, '\0');
    for (int i = 0; i < 5; ++i)
        expected += Ints({2, 0});
    expected += Ints({5}) + QByteArray(16, '\0');
    expected += Ints({3}) + QByteArray(1, '\x01');
    expected += Ints({1, 1}) + QByteArray(1, '\0');
    expected += Ints({3}) + QByteArray(1, ' ');
    // The closing block: the marker, 2, the length 4, then the four-byte content 1.
    expected += Ints({10000, 2, 4, 1});
    const QByteArray bytes = Written(CLapData());
    EXPECT_EQ(bytes.size(), 176);
    EXPECT_EQ(bytes, expected);
}

// Comparing the rewritten bytes covers every field at once. The extra checks single out a double,
// a title with non-ASCII UTF-8 text, the key, and a span with negative seconds.
TEST(LapData, RoundTripsEveryField)
{
    CLapData lap;
    lap.m_nKind = LAP_KIND_LAP;
    lap.m_key = u'Q';
    lap.m_time = CMsTime(1362492429, 250);
    lap.m_elapsed = CMsTimeSpan(12, 340);
    lap.m_total = CMsTimeSpan(15, 0);
    lap.m_remaining = CMsTimeSpan(-1, 700);
    lap.m_strStepTitle = QString::fromUtf8("Spin – 4 °C");
    lap.m_nStepIndex = 2;
    lap.m_nStepCount = 5;
    lap.m_nCycleIndex = 1;
    lap.m_nCycleCount = 3;
    lap.m_nLapNumber = 7;
    lap.m_dFrequency = 7 / 12.34;
    lap.m_nShowMs = 0;
    lap.m_strNote = "note";

    CMemoryFile f(Written(lap));
    CLapData back;
    ASSERT_EQ(back.Read(f), RecordResult::Done);
    EXPECT_EQ(f.BytesLeft(), 0);
    EXPECT_EQ(Written(back), Written(lap));
    EXPECT_EQ(back.m_dFrequency, lap.m_dFrequency);
    EXPECT_EQ(back.m_strStepTitle, lap.m_strStepTitle);
    EXPECT_EQ(back.m_key, u'Q');
    EXPECT_EQ(back.m_remaining, lap.m_remaining);
}

// A block with the same marker but a length of 8 and an extra int is read to its end, leaving
// nothing in the file, and is reported as Skipped.
TEST(LapData, ReadFailuresAndNewerBlocks)
{
    const QByteArray good = Written(CLapData());
    // A longer reserved block is skipped.
    QByteArray newer = good.left(good.size() - 16) + Ints({10000, 2, 8, 1, 99});
    CMemoryFile nf(newer);
    CLapData lap;
    EXPECT_EQ(lap.Read(nf), RecordResult::Skipped);
    EXPECT_EQ(nf.BytesLeft(), 0);

    // The first int must be 2; a 3 there fails.
    QByteArray v3 = good;
    v3[0] = 3;
    CMemoryFile vf(v3);
    EXPECT_EQ(CLapData().Read(vf), RecordResult::Failed);

    // Cut short anywhere, or a wrong type code: failed; cut before the closing
    // block, the plain fields are not taken.
    for (qsizetype n = 0; n < good.size(); ++n) {
        CMemoryFile cut(good.left(n));
        CLapData r;
        r.m_nKind = LAP_KIND_NOTE;
        EXPECT_EQ(r.Read(cut), RecordResult::Failed) << "cut at " << n;
        // 160 = 176 - 16 is the offset where the closing block starts.
        if (n < good.size() - 16) {
            EXPECT_EQ(r.m_nKind, LAP_KIND_NOTE) << "cut at " << n;
        }
    }
    // A wrong type code or a damaged closing block anywhere: failed. Offsets in
    // the default record (176 bytes).
    struct Damage {
        const char* name;
        int offset;
        int32_t value;
    } damages[] = {
        {"time written as a span", 8, 7},   {"first count not an int", 81, 3}, {"lap number not an int", 113, 5},
        {"frequency not a number", 121, 2}, {"tenths flag not a byte", 141, 2}, {"key not a byte", 155, 1},
        {"block marker", 160, 10001},       {"block version", 164, 3},         {"block length 0", 168, 0},
        {"block length 2", 168, 2},         {"block length past the end", 168, 1000},
    };
    // Each row writes one int over the four bytes at its offset. With every other byte intact,
    // that change alone must make the read fail.
    for (const Damage& d : damages) {
        QByteArray bytes = good;
        bytes.replace(d.offset, 4, Ints({d.value}));
        CMemoryFile f(bytes);
        EXPECT_EQ(CLapData().Read(f), RecordResult::Failed) << d.name;
    }
}

TEST(LapData, Texts)
{
    struct {
        char16_t key;
        const char* text;
    } keys[] = {{u' ', "Lap"}, {u'7', "L7"}, {u'Q', "LQ"}, {u'A', "LA"}, {u'Z', "LZ"},
                {u'B', "-"},   {u'P', "-"},  {u'a', "-"},  {u'#', "-"}};
    // FormatLapKey gives "Lap" for a space and "L" plus the key for digits and the accepted
    // capitals. It leaves the text untouched for 'B', 'P', lower case and symbols.
    for (const auto& k : keys) {
        QString out = "-";
        FormatLapKey(k.key, out);
        EXPECT_EQ(out, k.text) << char(k.key);
    }
    EXPECT_EQ(LapKeyIndex(u' '), 0);
    EXPECT_EQ(LapKeyIndex(u'9'), 10);
    EXPECT_EQ(LapKeyIndex(u'A'), 11);
    EXPECT_EQ(LapKeyIndex(u'Z'), 36);
    int keysUsed = 0;
    // Counts the table slots whose key maps back to the same index; the count must equal
    // LAP_KEY_COUNT.
    for (int i = 0; i < LAP_KEY_TABLE_SIZE; ++i)
        keysUsed += LapKeyIndex(LapKeyAt(i)) == i;
    EXPECT_EQ(keysUsed, LAP_KEY_COUNT);

    // GetActionText leaves the text as it was for the default kind with key 'P' and for the
    // unknown kind 7, so "-" and then "Begin" remain.
    CLapData lap;
    QString action = "-";
    lap.m_key = u'P';
    lap.GetActionText(action);
    EXPECT_EQ(action, "-");
    lap.m_nKind = LAP_KIND_BEGIN;
    lap.GetActionText(action);
    EXPECT_EQ(action, "Begin");
    lap.m_nKind = 7;
    lap.GetActionText(action);
    EXPECT_EQ(action, "Begin");

    // The text is "--" when elapsed is zero or negative, and otherwise the frequency with five
    // decimals. A single millisecond of elapsed time already counts.
    struct {
        CMsTimeSpan elapsed;
        double frequency;
        const char* text;
    } freqs[] = {{{0, 0}, 1, "--"}, {{0, 1}, 0.25, "0.25000"}, {{-1, 500}, 2, "--"}, {{5, 0}, 0.2, "0.20000"}};
    for (const auto& c : freqs) {
        lap.m_elapsed = c.elapsed;
        lap.m_dFrequency = c.frequency;
        QString t;
        lap.GetFrequencyText(t);
        EXPECT_EQ(t, c.text);
    }
}
