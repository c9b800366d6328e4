// Notifiers, gateway addresses, notifier records and the two file kinds:
// ".mofo" (written and read) and ".gate" (read), golden bytes and damaged files.
#include "NotifierListData.h"
#include "TestSupport.h"

#include "alerts/Gateways.h"
#include "core/Notifier.h"
#include "core/NotifierFile.h"
#include "core/ControlFile.h"
#include "core/ModeFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Little-endian file bytes, composed by hand.
struct Bytes {
    // The bytes built so far. Every builder appends to them and returns the builder, so calls
    // chain.
    QByteArray b;
    Bytes& i32(int32_t v)
    {
        // Lowest byte first: 0x01020304 appends 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            b.append(char(uint32_t(v) >> (8 * i)));
        return *this;
    }
    Bytes& raw(const QByteArray& v) { b.append(v); return *this; }
    // Takes exactly 20 bytes, so a 19-character magic text gets its terminating zero as the
    // twentieth byte.
    Bytes& magic(const char* m) { return raw(QByteArray(m, 20)); }
    // An integer record is key, type 2, then the value: IntRec(1501, 1) is 12 bytes.
    static QByteArray IntRec(int key, int32_t v) { return Bytes().i32(key).i32(2).i32(v).b; }
    static QByteArray TextRec(int key, const QByteArray& t)
    {
        // A text record is key, type 1, a length that counts a closing zero, the text, then that
        // zero. "abc" gives length 4 and 16 bytes in all.
        return Bytes().i32(key).i32(1).i32(int32_t(t.size() + 1)).raw(t).raw(QByteArray(1, '\0')).b;
    }
    // A block: 100, 2, total, records, 1.
    Bytes& block(const QList<QByteArray>& records)
    {
        // The third field is the byte size of all records joined, not their count.
        const QByteArray all = records.join();
        return i32(100).i32(2).i32(int32_t(all.size())).raw(all).i32(1);
    }
};

// Writes raw bytes as given. An open failure leaves only this helper and fails the test.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

using namespace NotifierListData;

} // namespace

// The phone number keeps only its digits and replaces only the first "%s". Other percent sequences
// stay literal, except "%%", which becomes one "%", as "100%%%s" with "7" gives "100%7".
TEST(Notifiers, GatewayAddressTakesOnlyDigitsAndTheFirstPlaceholder)
{
    const struct { const char* tmpl; const char* phone; const char* address; } cases[] = {
        {"%s@txt.example.com", "+1 (555) 123-4567", "15551234567@txt.example.com"},
        {"%s@txt.example.com", "call me", "@txt.example.com"}, // no digits: the bare domain part
        {"%s@x.example%s", "12", "12@x.example%s"},              // only the first "%s"
        {"%n%d%s@x.example", "12", "%n%d12@x.example"},          // never a printf format
        {"100%%%s@x.example", "7", "100%7@x.example"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGatewayAddress(c.tmpl, c.phone), c.address) << c.tmpl;

    // As these cases show, a valid template has exactly one "%s" before an "@" with a domain after
    // it. No other percent sequence, space, line break or angle bracket is accepted.
    for (const char* good : {"%s@vtext.example.com", "%s@x.y", "1%s@sms.example.org"})
        EXPECT_TRUE(IsValidGatewayTemplate(good)) << good;
    for (const char* bad : {"", "@vtext.example.com", "%s%s@x.y", "%s@", "%s", "x@%s.example", "%s@x y",
                            "%s@x.y\r\nBcc: z@w", "%d%s@x.y", "<%s@x.y>"})
        EXPECT_FALSE(IsValidGatewayTemplate(bad)) << bad;
}

// Two default elements are equal, and the carrier name counts for text notifiers. E-mail addresses
// compare case-sensitively, and a text and an e-mail element differ even when the fields they
// share match.
TEST(Notifiers, EqualityByKind)
{
    CNotifierElement a, b;
    EXPECT_TRUE(a == b); // kind 0
    a.SetText("Carrier A", "%s@a.example", "555");
    b.SetText("Carrier B", "%s@a.example", "555");
    EXPECT_FALSE(a == b);
    b.SetText("Carrier A", "%s@a.example", "555");
    EXPECT_TRUE(a == b);
    a.SetEmail("Lab@example.com");
    b.SetEmail("lab@example.com");
    EXPECT_FALSE(a == b);
    b.SetText("Carrier A", "%s@a.example", "555");
    b.m_email = "Lab@example.com";
    EXPECT_FALSE(a == b); // different kinds
}

// E-mail notifiers read back before text ones, whatever order they had when written.
TEST(Notifiers, RecordsReadBackEmailFirstAndCheckVersions)
{
    const CNotifierList in =
        Notifiers({Text("Carrier", "%s@sms.example", "555 1"), Email("a@example.com"), Email("b@example.com")});
    CControlFile records;
    EXPECT_TRUE(WriteNotifierGroups(in, records));
    CNotifierList out;
    EXPECT_EQ(ReadNotifierGroups(out, records), NotifierRecordsResult::Read);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0]->m_element.m_email, "a@example.com");
    EXPECT_EQ(out[1]->m_element.m_email, "b@example.com");
    EXPECT_EQ(out[2]->m_element.m_phone, "555 1");
    EXPECT_EQ(out[2]->m_element.m_kind, CNotifierElement::Text);

    using R = NotifierRecordsResult;
    // Key 1501 carries the major version and 1502 the minor. Major 0 reads with any minor and 1.0
    // reads. A higher minor under major 1, a higher major or a negative major gives Newer; a
    // missing minor gives NoVersion.
    struct Case { int32_t major; int32_t minor; bool hasMinor; R result; };
    const Case versions[] = {{0, 7, true, R::Read},   {1, 1, true, R::Newer}, {2, 0, true, R::Newer},
                             {-1, 0, true, R::Newer}, {1, 0, false, R::NoVersion}};
    for (const Case& c : versions) {
        CControlFile f;
        f.AddData(&c.major, CF_TYPE_INT, 1501);
        if (c.hasMinor)
            f.AddData(&c.minor, CF_TYPE_INT, 1502);
        CNotifierList l;
        EXPECT_EQ(ReadNotifierGroups(l, f), c.result) << c.major << "." << c.minor;
    }

    // A triple without its template drops that notifier and every later one.
    CControlFile partial;
    const int32_t one = 1, zero = 0;
    const QString phone1 = "1", provider = "P", phone2 = "2", tmpl = "%s@x.y";
    partial.AddData(&one, CF_TYPE_INT, 1501);
    partial.AddData(&zero, CF_TYPE_INT, 1502);
    partial.AddData(&phone1, CF_TYPE_TEXT, 1503);
    partial.AddData(&provider, CF_TYPE_TEXT, 1504);
    partial.AddData(&phone2, CF_TYPE_TEXT, 1503);
    partial.AddData(&provider, CF_TYPE_TEXT, 1504);
    partial.AddData(&tmpl, CF_TYPE_TEXT, 1505);
    CNotifierList l;
    // Losing the later notifiers still counts as Read, not as damaged records.
    EXPECT_EQ(ReadNotifierGroups(l, partial), NotifierRecordsResult::Read);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0]->m_element.m_phone, "1"); // paired with the only template: the rest is lost
}

// Writes a list holding a repeated address and checks the file byte for byte. The file is the
// magic, then one block with version 1.0 and the records, e-mail before text. A further 1 follows
// the block's own closing 1.
TEST(NotifierFile, GoldenBytesRoundTripAndDamagedFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lab.mofo");
    const CNotifierList groups =
        Notifiers({Email("a@example.com"), Text("Carrier", "%s@sms.example", "555-1"), Email("a@example.com")});
    ASSERT_TRUE(WriteNotifierFile(path, groups));

    const QByteArray golden = Bytes()
                                  .magic("halvorenmofo___0001")
                                  .block({Bytes::IntRec(1501, 1), Bytes::IntRec(1502, 0),
                                          Bytes::TextRec(1500, "a@example.com"), Bytes::TextRec(1503, "555-1"),
                                          Bytes::TextRec(1504, "Carrier"), Bytes::TextRec(1505, "%s@sms.example")})
                                  .i32(1)
                                  .b;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared as hex text, so a mismatch prints readable bytes.
    EXPECT_EQ(f.readAll().toHex().toStdString(), golden.toHex().toStdString());

    CNotifierList read;
    EXPECT_EQ(ReadNotifierFile(path, read), NotifierFileOk);
    ASSERT_EQ(read.size(), 2u); // the duplicate was written once
    EXPECT_TRUE(read[1]->m_element == groups[1]->m_element);

    CNotifierList none; // every row unticked: only the version records
    ASSERT_TRUE(WriteNotifierFile(dir.filePath("empty.mofo"), none));
    EXPECT_EQ(ReadNotifierFile(dir.filePath("empty.mofo"), read), NotifierFileOk);

    // Each damaged file must give its error and leave the list empty. The cases are: a gate magic,
    // the golden file cut 12 bytes short, a block that claims 0x7fffffff bytes, major version 2,
    // and a block with no version records.
    const struct { const char* name; QByteArray bytes; NotifierFileResult result; } damaged[] = {
        {"gate.mofo", Bytes().magic("halvorengate___0001").block({Bytes::IntRec(1501, 1)}).b, NotifierFileNotNotifiers},
        {"short.mofo", golden.left(golden.size() - 12), NotifierFileNotNotifiers},
        {"huge.mofo", Bytes().magic("halvorenmofo___0001").i32(100).i32(2).i32(0x7fffffff).b, NotifierFileNotNotifiers},
        {"newer.mofo", Bytes().magic("halvorenmofo___0001").block({Bytes::IntRec(1501, 2), Bytes::IntRec(1502, 0)}).b,
         NotifierFileNewer},
        {"nover.mofo", Bytes().magic("halvorenmofo___0001").block({Bytes::TextRec(1500, "a@b.c")}).b,
         NotifierFileNoVersion},
    };
    for (const auto& d : damaged) {
        WriteFile(dir.filePath(d.name), d.bytes);
        CNotifierList l;
        EXPECT_EQ(ReadNotifierFile(dir.filePath(d.name), l), d.result) << d.name;
        if (d.result != NotifierFileOk) {
            EXPECT_TRUE(l.empty()) << d.name;
        }
    }
    CNotifierList l;
    // A missing file gives CannotOpen, and writing into a folder that does not exist returns
    // false.
    EXPECT_EQ(ReadNotifierFile(dir.filePath("missing.mofo"), l), NotifierFileCannotOpen);
    EXPECT_FALSE(WriteNotifierFile(dir.filePath("no/such/folder/x.mofo"), groups));
}

namespace {

// Builds a gate file: major (2101), minor (2102), pair count (2104), description (2103), an
// optional title (2100), then a name (2105) and template (2106) record per pair. The count is
// written as given, so it need not match the pairs.
QByteArray GateFile(int32_t major, int32_t minor, int32_t count, const QList<std::pair<QByteArray, QByteArray>>& pairs,
                    bool withTitle = true)
{
    QList<QByteArray> r{Bytes::IntRec(2101, major), Bytes::IntRec(2102, minor), Bytes::IntRec(2104, count),
                        Bytes::TextRec(2103, "description")};
    if (withTitle)
        r << Bytes::TextRec(2100, "title");
    for (const auto& [name, tmpl] : pairs)
        r << Bytes::TextRec(2105, name) << Bytes::TextRec(2106, tmpl);
    return Bytes().magic("halvorengate___0001").block(r).b;
}

} // namespace

// A bad file is rejected whole: its path joins the failure list and the result is FileFailed,
// while the good files still load.
TEST(GatewayFiles, AllOrNothingPerFile)
{
    QTemporaryDir user, program;
    const QList<std::pair<QByteArray, QByteArray>> two{{"Alpha", "%s@a.example"}, {"Beta", "%s@b.example"}};
    const struct { const char* name; QByteArray bytes; int result; } files[] = {
        {"a-ok.gate", GateFile(1, 0, 2, two), 0},
        {"b-short.gate", GateFile(1, 0, 3, two), 1},
        {"c-v11.gate", GateFile(1, 1, 2, two), 1},
        {"d-v20.gate", GateFile(2, 0, 2, two), 1},
        {"e-v05.gate", GateFile(0, 5, 1, two), 0}, // extra pairs past the count are ignored
        {"f-notitle.gate", GateFile(1, 0, 2, two, false), 1},
        {"g-badtemplate.gate", GateFile(1, 0, 1, {{"Evil", "%s%n@x.example"}}), 1},
        {"h-nodomain.gate", GateFile(1, 0, 1, {{"Bad", "%s"}}), 1},
        {"i-hugecount.gate", GateFile(1, 0, -1, two), 1},
        {"j-notgate.gate", Bytes().magic("halvorenmofo___0001").block({}).b, 1},
    };
    for (const auto& f : files)
        WriteFile(program.filePath(f.name), f.bytes);
    // A file of the same name in the user folder takes the place of the program's copy, so that
    // copy's Alpha and Beta never load. Alpha comes from e-v05, whose count of 1 takes only the
    // first pair.
    WriteFile(user.filePath("a-ok.gate"), GateFile(1, 0, 1, {{"User copy", "%s@user.example"}}));

    ResetGatewaysForTesting({user.path(), program.path()});
    // FileFailed, even though two files loaded.
    EXPECT_EQ(LoadGateways(), GatewaysResult::FileFailed);
    QStringList names;
    for (const CGatewayData& g : GatewayList())
        names << g.m_name;
    EXPECT_EQ(names, QStringList({"User copy", "Alpha"}));
    QStringList failed;
    for (const auto& f : files)
        if (f.result)
            failed << program.filePath(f.name);
    // Failed paths are joined by CRLF in name order, which the letter prefixes fix to the order
    // listed here.
    EXPECT_EQ(GetFailedGatewayFiles(), failed.join("\r\n"));
    EXPECT_EQ(LoadGateways(), GatewaysResult::Loaded); // once per process

    QComboBox combo;
    // A prompt item comes first, then one item per gateway whose data is its index in GatewayList.
    // Item 2's data leads to Alpha.
    FillProviderCombo(&combo);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "Select Provider:");
    EXPECT_EQ(combo.currentIndex(), 0); // filling chooses no gateway
    EXPECT_EQ(GatewayList()[combo.itemData(2).toInt()].m_template, "%s@a.example");
    // Keeps only the gateway with exactly that name and drops the prompt. Matching is
    // case-sensitive, so "alpha" leaves the combo empty and returns false.
    EXPECT_TRUE(FillProviderComboWith(&combo, "Alpha"));
    EXPECT_EQ(combo.count(), 1);
    EXPECT_FALSE(FillProviderComboWith(&combo, "alpha"));
    EXPECT_EQ(combo.count(), 0);

    // A folder that does not exist counts as Loaded with no gateways, leaving only the prompt
    // item.
    ResetGatewaysForTesting({QDir(user.path()).filePath("nothing here")});
    EXPECT_EQ(LoadGateways(), GatewaysResult::Loaded);
    FillProviderCombo(&combo);
    EXPECT_EQ(combo.count(), 1);
    // Reset again, so no gateway state reaches other tests.
    ResetGatewaysForTesting();
}

// Every gate file built with the program loads without failure, and there are at least 20
// gateways. Each template turns a dashed phone number into its digits before "@".
TEST(GatewayFiles, DeliveredFilesLoad)
{
    const QDir folder(QStringLiteral(KESTRUM_BUILD_DIR "/src/app/Gateways"));
    const QStringList files = folder.entryList({"*.gate"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << "the gateway files are built with the program";
    ResetGatewaysForTesting({folder.path()});
    EXPECT_EQ(LoadGateways(), GatewaysResult::Loaded) << GetFailedGatewayFiles().toStdString();
    EXPECT_GE(GatewayList().size(), 20);
    for (const CGatewayData& g : GatewayList())
        EXPECT_TRUE(FormatGatewayAddress(g.m_template, "555-123-4567").startsWith("5551234567@"));
    ResetGatewaysForTesting();
}
