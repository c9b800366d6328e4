/*
 * Tests the keyed record container CControlFile and its free value readers and writers against
 * exact bytes. A saved block holds a marker, a version, a byte total, then each record as key,
 * type code and value, then an end marker, with the words low byte first. The tests check these
 * bytes and round trips of every type. They also check the per-key order in which GetData hands
 * records out, and the choice between Windows-1252 and UTF-8 for text. Truncated or malformed
 * input and refused writes must fail instead of producing a block.
 */
#include "core/ControlFile.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "FailingFile.h"
#include "TestSupport.h"

namespace {

using TestSupport::Ints;

// Saves into memory and returns the bytes; a failed save is recorded as a test failure, but
// whatever was written is still returned.
QByteArray Saved(CControlFile& cf)
{
    CMemoryFile f;
    EXPECT_EQ(cf.Save(f), 1);
    return f.Data();
}

} // namespace

TEST(ControlFile, GoldenBytes)
{
    CControlFile empty;
    // An empty block is marker 100, version 2, total 0 and end marker 1; the malformed cases below
    // alter each of these.
    EXPECT_EQ(Saved(empty), Ints({100, 2, 0, 1}));

    CControlFile one;
    const int32_t five = 5;
    ASSERT_EQ(one.AddData(&five, CF_TYPE_INT, 101), 1);
    // An int record takes 12 bytes (key 101, type code 2 and the value), and that is the whole
    // total.
    EXPECT_EQ(Saved(one), Ints({100, 2, 12, 101, 2, 5, 1}));

    CControlFile text;
    const QString ab = "ab";
    text.AddData(&ab, CF_TYPE_TEXT, 400);
    // A text record is key, type 1, a byte count, then the bytes with a closing NUL: 4 + 4 + 4 + 3
    // = 15 for "ab".
    EXPECT_EQ(text.GetTotal(), 15);
    EXPECT_EQ(Saved(text), Ints({100, 2, 15, 400, 1, 3}) + QByteArray("ab\0", 3) + Ints({1}));

    CControlFile emptyText;
    const QString none;
    emptyText.AddData(&none, CF_TYPE_TEXT, 401);
    // Even an empty text writes its NUL, so the count is 1 and the record 13 bytes.
    EXPECT_EQ(emptyText.GetTotal(), 13);
    EXPECT_EQ(Saved(emptyText), Ints({100, 2, 13, 401, 1, 1}) + QByteArray("\0", 1) + Ints({1}));

    CControlFile blob;
    const QByteArray bytes(28, 'x');
    blob.AddData(&bytes, CF_TYPE_BLOB, 500);
    // A blob also carries a four-byte size ahead of its bytes, 12 + 28 = 40; the saved size adds
    // 16 for the three header words and the end marker.
    EXPECT_EQ(blob.GetTotal(), 40);
    EXPECT_EQ(Saved(blob).size(), 16 + 40);

    CMemoryFile reserved;
    WriteReservedBlock(reserved);
    EXPECT_EQ(reserved.Data(), Ints({10000, 2, 4, 1}));

    // A double is stored as a number: 1.0 is exponent 16383 with the leading bit.
    CMemoryFile number;
    WriteDoubleAsHPAValue(number, 0, 1.0);
    QByteArray one16(16, '\0');
    one16[0] = char(0xff), one16[1] = char(0x3f), one16[3] = char(0x80);
    // The value is a four-byte word followed by sixteen value bytes.
    EXPECT_EQ(number.Data(), Ints({5}) + one16);

    // Time and span: int64 seconds, int32 milliseconds; colour 0x00BBGGRR; a byte.
    CControlFile fixed;
    const CMsTime t(0x0102030405060708LL, 999);
    const CMsTimeSpan sp(-2, 5);
    const uint32_t colour = 0x00bd5a5aU;
    const uint8_t flag = 0xfe;
    fixed.AddData(&t, CF_TYPE_TIME, 101);
    fixed.AddData(&sp, CF_TYPE_TIMESPAN, 102);
    fixed.AddData(&colour, CF_TYPE_COLOR, 103);
    fixed.AddData(&flag, CF_TYPE_BYTE, 104);
    // The totals add up as follows. Time is 4 + 4 + 8 + 4 = 20, with the low word of the seconds
    // first (0x05060708, then 0x01020304). The span's −2 seconds fill its two words as −2 and −1,
    // the colour record takes 12 bytes, and the byte record 4 + 4 + 1 = 9.
    EXPECT_EQ(Saved(fixed), Ints({100, 2, 20 + 20 + 12 + 9, 101, 6, 0x05060708, 0x01020304, 999, 102, 7, -2, -1, 5,
                                  103, 4, int32_t(colour), 104, 3}) +
                                QByteArray(1, char(0xfe)) + Ints({1}));
}

TEST(ControlFile, RoundTripsEveryType)
{
    const QString text = QString::fromUtf8("µg/L – Ω");
    const int32_t i = -123456;
    const uint8_t b = 0xfe;
    const uint32_t colour = 0x00bd5a5a;
    CHPANumber n;
    for (int k = 0; k < 8; ++k)
        n.w[k] = static_cast<uint16_t>(0x1111 * (k + 1));
    const CMsTime t(1362492429, 250);
    const CMsTimeSpan sp(-1, 700);
    const QByteArray blob("\x00\x01\x02", 3);
    const double d = 0.1;

    CControlFile out;
    out.AddData(&text, CF_TYPE_TEXT, 101);
    out.AddData(&i, CF_TYPE_INT, 102);
    out.AddData(&b, CF_TYPE_BYTE, 103);
    out.AddData(&colour, CF_TYPE_COLOR, 104);
    out.AddData(&n, CF_TYPE_HPA, 105);
    out.AddData(&t, CF_TYPE_TIME, 106);
    out.AddData(&sp, CF_TYPE_TIMESPAN, 107);
    out.AddData(&blob, CF_TYPE_BLOB, 108);
    out.AddData(&d, CF_TYPE_DOUBLE, 109);
    CMemoryFile f;
    ASSERT_EQ(out.Save(f), 1);
    // The saved size is the 16 framing bytes plus GetTotal, so the total must count every record
    // exactly.
    EXPECT_EQ(f.Data().size(), 16 + out.GetTotal());

    f.Rewind();
    CControlFile in;
    ASSERT_EQ(in.Load(f), 1);
    // Load consumes the whole block, including the end marker.
    EXPECT_EQ(f.BytesLeft(), 0);
    QString text2;
    int32_t i2 = 0;
    uint8_t b2 = 0;
    uint32_t c2 = 0;
    CHPANumber n2;
    CMsTime t2;
    CMsTimeSpan sp2;
    QByteArray blob2;
    double d2 = 0, n2d = 0;
    EXPECT_EQ(in.GetData(&text2, CF_TYPE_TEXT, 101), 1);
    EXPECT_EQ(in.GetData(&i2, CF_TYPE_INT, 102), 1);
    EXPECT_EQ(in.GetData(&b2, CF_TYPE_BYTE, 103), 1);
    EXPECT_EQ(in.GetData(&c2, CF_TYPE_COLOR, 104), 1);
    EXPECT_EQ(in.GetData(&n2, CF_TYPE_HPA, 105), 1);
    EXPECT_EQ(in.GetData(&t2, CF_TYPE_TIME, 106), 1);
    EXPECT_EQ(in.GetData(&sp2, CF_TYPE_TIMESPAN, 107), 1);
    EXPECT_EQ(in.GetData(&blob2, CF_TYPE_BLOB, 108), 1);
    EXPECT_EQ(in.GetData(&d2, CF_TYPE_DOUBLE, 109), 1); // written as a number, asked as a double
    EXPECT_EQ(text2, text);
    EXPECT_EQ(i2, i);
    EXPECT_EQ(b2, b);
    EXPECT_EQ(c2, colour);
    EXPECT_EQ(n2, n);
    EXPECT_EQ(t2, t);
    EXPECT_EQ(sp2, sp);
    EXPECT_EQ(blob2, blob);
    EXPECT_EQ(d2, d);
    // Each successful GetData removes the record it returned, so after all nine reads none are
    // left.
    EXPECT_EQ(in.GetCount(), 0);

    // Asked as a number, a number record comes back unchanged; as a double, converted.
    CControlFile again;
    again.AddData(&n, CF_TYPE_HPA, 110);
    again.AddData(&n, CF_TYPE_HPA, 110);
    // Two records share key 110. The first read takes one converted to a double, and the second
    // returns the other unchanged as a number.
    EXPECT_EQ(again.GetData(&n2d, CF_TYPE_DOUBLE, 110), 1);
    EXPECT_TRUE(std::isfinite(n2d));
    EXPECT_EQ(again.GetData(&n2, CF_TYPE_HPA, 110), 1);
    EXPECT_EQ(n2, n);
}

TEST(ControlFile, DoublesKeepTheirValue)
{
    // These values go through AddData and GetData without a save, and each must come back equal,
    // including the largest finite double.
    for (double d : {0.0, -2.5, 1e-300, 1.7976931348623157e308, 123456.789, 0.1}) {
        CControlFile cf;
        cf.AddData(&d, CF_TYPE_DOUBLE, 101);
        double back = 42;
        ASSERT_EQ(cf.GetData(&back, CF_TYPE_DOUBLE, 101), 1);
        EXPECT_EQ(back, d);
    }
}

TEST(ControlFile, RepeatedKeysWrongTypesAndKeepRecords)
{
    CControlFile cf;
    for (int32_t v : {10, 20, 30})
        cf.AddData(&v, CF_TYPE_INT, 1400);
    int32_t v = -1;
    EXPECT_EQ(cf.GetData(&v, CF_TYPE_INT, 1400), 1);
    EXPECT_EQ(v, 10);
    uint8_t wrong = 7;
    // A read with the wrong type still removes the next record of the key and leaves the target
    // untouched. The next read therefore gets 30, and a fourth read finds none.
    EXPECT_EQ(cf.GetData(&wrong, CF_TYPE_BYTE, 1400), 0); // consumes 20
    EXPECT_EQ(wrong, 7);
    EXPECT_EQ(cf.GetData(&v, CF_TYPE_INT, 1400), 1);
    EXPECT_EQ(v, 30);
    EXPECT_EQ(cf.GetData(&v, CF_TYPE_INT, 1400), 0);
    EXPECT_EQ(v, 30);
    EXPECT_EQ(cf.GetData(&v, CF_TYPE_INT, 999), 0);

    // Keys 0 and 1 could not be read back and are refused.
    EXPECT_EQ(cf.AddData(&v, CF_TYPE_INT, 0), 0);
    EXPECT_EQ(cf.AddData(&v, CF_TYPE_INT, 1), 0);

    CControlFile kept;
    // With records kept, reads do not remove them. ResetReadMarks rewinds every key, so both
    // passes see 1, 2, 3, and each loop ends when the int key runs dry.
    kept.SetKeepRecords(1);
    const QString s = "x";
    for (int32_t k : {1, 2, 3}) {
        kept.AddData(&k, CF_TYPE_INT, 300);
        kept.AddData(&s, CF_TYPE_TEXT, 301);
    }
    std::vector<int32_t> passes[2];
    for (auto& pass : passes) {
        kept.ResetReadMarks();
        int32_t x;
        QString t;
        while (kept.GetData(&x, CF_TYPE_INT, 300) && kept.GetData(&t, CF_TYPE_TEXT, 301))
            pass.push_back(x);
    }
    EXPECT_EQ(passes[0], (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(passes[0], passes[1]);
}

// A window reads its records in another order than it wrote them: each key
// still hands out its own records in the order they were added, also past
// many keys, and a key read dry takes a record added after.
TEST(ControlFile, EachKeyHandsOutItsRecordsInOrderWhateverOrderTheKeysAreAskedIn)
{
    // Runs once with records consumed and once with them kept. 100 keys × 3 rounds are added
    // interleaved by round, each value being key × 10 + round.
    for (const int keep : {0, 1}) {
        CControlFile cf;
        cf.SetKeepRecords(keep);
        for (int32_t round = 0; round < 3; ++round)
            for (int32_t key = 100; key < 200; ++key) {
                const int32_t value = key * 10 + round;
                ASSERT_TRUE(cf.AddData(&value, CF_TYPE_INT, key));
            }
        // The kept mode is read twice to show that ResetReadMarks restores every key's position.
        for (int pass = 0; pass < (keep ? 2 : 1); ++pass) {
            cf.ResetReadMarks();
            // Keys are asked for from 199 down in steps of 3. Key 101 (199 − 101 = 98, not a
            // multiple of 3) is never asked, so at the end it still yields its first value, 1010.
            for (int32_t key = 199; key >= 100; key -= 3)
                for (int32_t round = 0; round < 3; ++round) {
                    int32_t v = -1;
                    ASSERT_TRUE(cf.GetData(&v, CF_TYPE_INT, key));
                    EXPECT_EQ(v, key * 10 + round);
                }
        }
        int32_t v = -1;
        EXPECT_FALSE(cf.GetData(&v, CF_TYPE_INT, 199));
        const int32_t later = 7;
        // After key 199 ran dry, a record added later is still handed out.
        ASSERT_TRUE(cf.AddData(&later, CF_TYPE_INT, 199));
        EXPECT_TRUE(cf.GetData(&v, CF_TYPE_INT, 199));
        EXPECT_EQ(v, 7);
        EXPECT_TRUE(cf.GetData(&v, CF_TYPE_INT, 101)); // a key not asked for yet
        EXPECT_EQ(v, 1010);
    }
}

TEST(ControlFile, TextEncoding)
{
    // Valid UTF-8 reads as UTF-8; other bytes as Windows-1252; a NUL inside ends the text.
    struct Case {
        QByteArray payload;
        QString text;
    } cases[] = {
        {QByteArray("\xc2\xb5g\0", 4), QString::fromUtf8("µg")},
        {QByteArray("\xb5g \x80\x96\0", 6), QString::fromUtf8("µg €–")},
        {QByteArray("ab\0cd\0", 6), "ab"},
        {QByteArray("abc", 3), "abc"}, // no NUL: never past the count
        {QByteArray("\xed\xa0\x80\0", 4), QString::fromUtf8("í\xc2\xa0\xe2\x82\xac")},
        // Around and past the stack buffer of short texts.
        {QByteArray(256, 'x'), QString(256, 'x')},
        {QByteArray(256, 'y') + QByteArray(1, '\0'), QString(256, 'y')},
        {QByteArray(300, '\xb5') + QByteArray("g\0", 2), QString::fromUtf8("µ").repeated(300) + "g"},
    };
    for (const Case& c : cases) {
        // Each payload is preceded by its byte count and followed by two spare bytes, which must
        // remain. The reader stops at the count, whether no NUL appears or a NUL ends the text
        // early.
        CMemoryFile f(Ints({static_cast<int32_t>(c.payload.size())}) + c.payload + QByteArray("zz"));
        QString out;
        ASSERT_EQ(ReadTextValue(0, f, out), 1);
        EXPECT_EQ(out, c.text) << c.payload.toHex().constData();
        EXPECT_EQ(f.BytesLeft(), 2);
    }
}

TEST(ControlFile, TextIsWrittenInWindows1252WhereItFits)
{
    // Windows-1252 when every character has a byte there, UTF-8 otherwise,
    // and UTF-8 too when the Windows-1252 bytes would read back as UTF-8.
    const QString longLatin = QString::fromUtf8("°C").repeated(600); // past the stack buffer
    struct Case {
        QString text;
        QByteArray bytes;
    } const cases[] = {
        {"", ""},
        {"mol/L", "mol/L"},
        {QString::fromUtf8("°C"), "\xb0" "C"},
        {QString::fromUtf8("µmol"), "\xb5mol"},
        {QString::fromUtf8("·"), "\xb7"},
        {QString::fromUtf8("€ – ™"), "\x80 \x96 \x99"},
        {QString(QChar(0x81)), "\x81"}, // a byte the code page leaves undefined
        {QString::fromUtf8("中文"), "\xe4\xb8\xad\xe6\x96\x87"},
        {QString::fromUtf8("°C 中"), "\xc2\xb0" "C \xe4\xb8\xad"}, // one character decides for the whole text
        {QString::fromUtf8("Ã©"), "\xc3\x83\xc2\xa9"}, // as Windows-1252 it would be C3 A9, UTF-8 for é
        {longLatin, QByteArray("\xb0" "C").repeated(600)},
    };
    for (const Case& c : cases) {
        CControlFile out;
        ASSERT_EQ(out.AddData(&c.text, CF_TYPE_TEXT, 101), 1);
        const QByteArray saved = Saved(out);
        // The record is 12 bytes of key, type and count plus the encoded bytes and their NUL, so
        // the count field is the byte length + 1.
        EXPECT_EQ(saved, Ints({100, 2, 12 + int32_t(c.bytes.size()) + 1, 101, 1, int32_t(c.bytes.size()) + 1}) +
                             c.bytes + QByteArray(1, '\0') + Ints({1}))
            << c.text.left(20).toStdString();

        CMemoryFile f(saved);
        CControlFile in;
        ASSERT_EQ(in.Load(f), 1);
        QString back;
        ASSERT_EQ(in.GetData(&back, CF_TYPE_TEXT, 101), 1);
        EXPECT_EQ(back, c.text) << c.text.left(20).toStdString();

        CMemoryFile single;
        // WriteTextValue on its own writes type code 1, the count and the bytes, with no key.
        WriteTextValue(0, single, c.text);
        EXPECT_EQ(single.Data(), Ints({1, int32_t(c.bytes.size()) + 1}) + c.bytes + QByteArray(1, '\0'));
    }
}

TEST(ControlFile, UnencodableTextKeepsTheTotalExact)
{
    // A lone surrogate has no narrow form: it is written as a replacement
    // character, and the total still counts exactly the bytes written.
    const QString broken = QString("a") + QChar(0xd800) + "b";
    CControlFile cf;
    cf.AddData(&broken, CF_TYPE_TEXT, 101);
    CMemoryFile f;
    ASSERT_EQ(cf.Save(f), 1);
    EXPECT_EQ(f.Data().size(), 16 + cf.GetTotal());
    int32_t total = 0;
    // Bytes 8 to 11 of the saved block, after the marker and the version, hold the total, which
    // must match what was actually written.
    std::memcpy(&total, f.Data().constData() + 8, 4);
    EXPECT_EQ(total, cf.GetTotal());
    f.Rewind();
    CControlFile in;
    ASSERT_EQ(in.Load(f), 1);
    QString back;
    ASSERT_EQ(in.GetData(&back, CF_TYPE_TEXT, 101), 1);
    EXPECT_EQ(back, QString("a") + QChar(0xfffd) + "b");
}

TEST(ControlFile, MalformedInputFailsCleanly)
{
    const QByteArray good = [] {
        CControlFile cf;
        const QString t = "hello";
        const int32_t i = 7;
        const QByteArray blob("blob");
        cf.AddData(&t, CF_TYPE_TEXT, 101);
        cf.AddData(&i, CF_TYPE_INT, 102);
        cf.AddData(&blob, CF_TYPE_BLOB, 103);
        CMemoryFile f;
        cf.Save(f);
        return f.Data();
    }();
    // Truncation anywhere fails.
    for (qsizetype n = 0; n < good.size(); ++n) {
        CMemoryFile f(good.left(n));
        CControlFile cf;
        EXPECT_EQ(cf.Load(f), 0) << "cut at " << n;
    }

    // Each case breaks one field of a minimal block: marker, version, total, type code, text count
    // or blob size, or it leaves out the end marker. Counts of 0x7fffffff must be refused.
    const int32_t big = 0x7fffffff;
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"wrong marker", Ints({101, 2, 0, 1})},
        {"wrong version", Ints({100, 3, 0, 1})},
        {"negative total", Ints({100, 2, -1, 1})},
        {"total past the end", Ints({100, 2, 100, 1})},
        {"unknown type", Ints({100, 2, 12, 101, 10, 0, 1})},
        {"type 9", Ints({100, 2, 24, 101, 9, 0, 0, 0, 0, 1})},
        {"negative text count", Ints({100, 2, 12, 101, 1, -1, 1})},
        {"zero text count", Ints({100, 2, 12, 101, 1, 0, 1})},
        {"huge text count", Ints({100, 2, 12, 101, 1, big, 1})},
        {"huge blob size", Ints({100, 2, 12, 101, 8, big, 1})},
        {"negative blob size", Ints({100, 2, 12, 101, 8, -4, 1})},
        {"missing end marker", Ints({100, 2, 12, 101, 2, 5})},
    };
    for (const Case& c : cases) {
        CMemoryFile f(c.bytes);
        CControlFile cf;
        EXPECT_EQ(cf.Load(f), 0) << c.what;
        // The record that failed is not handed out.
        QString text;
        EXPECT_FALSE(cf.GetData(&text, CF_TYPE_TEXT, 101)) << c.what;
    }
}

TEST(ControlFile, SkippingValuesAndReservedBlocks)
{
    CMemoryFile f;
    WriteTextValue(0, f, "abc");
    WriteBlobValue(0, f, QByteArray(5, 'b'));
    WriteTimeValue(0, f, CMsTime(1, 2));
    WriteByteValue(0, f, 1);
    WriteIntValue(0, f, 9);
    f.Rewind();
    // The four skips pass the text, blob, time and byte values, leaving the int, which is then
    // read.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SkipTypedValue(f), 1);
    int32_t nine = 0;
    EXPECT_EQ(ReadIntValue(1, f, nine), 1);
    EXPECT_EQ(nine, 9);

    // The rejected skips are a blob size of −8, a size past the end, type 9, an unknown type 0,
    // and a type word cut to two bytes.
    struct Case {
        const char* what;
        QByteArray bytes;
    } bad[] = {
        {"backward skip", Ints({8, -8, 0})},
        {"past the end", Ints({1, 100, 0})},
        {"type 9", Ints({9, 0, 0})},
        {"unknown", Ints({0, 0})},
        {"short code", QByteArray("\x02\0", 2)},
    };
    for (const Case& c : bad) {
        CMemoryFile g(c.bytes);
        EXPECT_EQ(SkipTypedValue(g), 0) << c.what;
    }

    CMemoryFile longer(Ints({10000, 2, 12, 1, 2, 3, 77}));
    // The header is 12 bytes and the total 12 more, so 24 of the 28 bytes are consumed and the
    // total is returned; the trailing 77 remains.
    EXPECT_EQ(SkipReservedBlock(longer), 12);
    EXPECT_EQ(longer.BytesLeft(), 4);
    // Refused: a negative total, a total larger than what follows, version 1, marker 9999, and a
    // header cut after two words.
    for (const QByteArray& b : {Ints({10000, 2, -4, 1}), Ints({10000, 2, 8, 1}), Ints({10000, 1, 4, 1}),
                                Ints({9999, 2, 4, 1}), Ints({10000, 2})}) {
        CMemoryFile g(b);
        EXPECT_EQ(SkipReservedBlock(g), 0) << b.toHex().constData();
    }
}

TEST(ControlFile, FileMagic)
{
    // A signature is 20 bytes whose last byte must be NUL. A different signature, a non-NUL final
    // byte or a 19-byte file fails.
    const QByteArray magic(MAGIC_SHEET, 20);
    CMemoryFile good(magic + "rest");
    EXPECT_EQ(CheckFileMagic(good, MAGIC_SHEET), 1);
    good.Rewind();
    EXPECT_EQ(CheckFileMagic(good, MAGIC_GATEWAY), 0);
    QByteArray noNul = magic;
    noNul[19] = 'x';
    CMemoryFile bad(noNul);
    EXPECT_EQ(CheckFileMagic(bad, MAGIC_SHEET), 0);
    CMemoryFile shortFile(magic.left(19));
    EXPECT_EQ(CheckFileMagic(shortFile, MAGIC_SHEET), 0);
}

TEST(ControlFile, SavedTotalCountsTheRecordsHeld)
{
    // Loaded (a text with bytes after its NUL), partly read, then saved: the
    // block's total is the bytes of the records written, so a reader that
    // skips the block by its total lands on the end marker.
    CMemoryFile in(Ints({100, 2, 12 + 12 + 6, 101, 2, 5, 102, 1, 6}) + QByteArray("ab\0xyz", 6) + Ints({1}));
    CControlFile cf;
    // The loaded total of 30 is the int record (12), the text record's 12 header bytes and six
    // payload bytes "ab\0xyz".
    ASSERT_EQ(cf.Load(in), 1);
    int32_t v = 0;
    ASSERT_EQ(cf.GetData(&v, CF_TYPE_INT, 101), 1);
    CMemoryFile out;
    ASSERT_EQ(cf.Save(out), 1);
    // Reading 101 removed it, and the text is re-encoded from its value, so the saved total drops
    // to 15 and the bytes after the NUL are gone.
    EXPECT_EQ(out.Data(), Ints({100, 2, 15, 102, 1, 3}) + QByteArray("ab\0", 3) + Ints({1}));

    // Records copy and move with their values.
    CControlFileData text;
    const QString s = "copied";
    text.SetValue(&s, CF_TYPE_TEXT, 101);
    CControlFileData copy = text;
    CControlFileData moved = std::move(text);
    copy = moved;
    QString back;
    EXPECT_EQ(copy.GetValue(&back, CF_TYPE_TEXT), 1);
    EXPECT_EQ(back, s);
    // "copied" is six bytes plus a NUL, so the record is 12 + 7 bytes.
    EXPECT_EQ(moved.GetSize(), 12 + 7);
}

// A disk that refuses bytes at any point of a block: the save never reports
// success, and what did reach the disk never loads as a block.
TEST(ControlFile, SaveOntoRefusingDiskNeverSucceeds)
{
    CControlFile cf;
    const int32_t five = 5;
    const QString text = QStringLiteral("pipette");
    const QByteArray blob(20, 'b');
    ASSERT_EQ(cf.AddData(&five, CF_TYPE_INT, 101), 1);
    ASSERT_EQ(cf.AddData(&text, CF_TYPE_TEXT, 400), 1);
    ASSERT_EQ(cf.AddData(&blob, CF_TYPE_BLOB, 500), 1);
    const QByteArray whole = Saved(cf);

    // Every write limit short of the full block is tried. A refused write may surface as a return
    // value or as a CFileException, and either way the save must not return 1.
    for (int64_t room = 0; room < whole.size(); ++room) {
        SCOPED_TRACE(room);
        CFailingFile disk(room);
        int saved = -1;
        try {
            saved = cf.Save(disk);
        } catch (const CFileException& e) {
            EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("No space left on device"));
        }
        EXPECT_NE(saved, 1);
        CMemoryFile partial(disk.Data());
        CControlFile back;
        // Whatever prefix reached the disk must not load, as in the truncation test.
        EXPECT_EQ(back.Load(partial), 0);
    }

    CFailingFile roomy(whole.size());
    // With exactly enough room, the bytes equal the in-memory save.
    EXPECT_EQ(cf.Save(roomy), 1);
    EXPECT_EQ(roomy.Data(), whole);
}
