// Element database and converter files: damaged and foreign files, versions,
// the database list and its lookups, and every generated data file.
#include "CalcFixtures.h"

#include "core/ConverterData.h"
#include "core/ElementDatabase.h"
#include "core/FormulaParser.h"
#include "core/ControlFile.h"
#include "core/DataFolders.h"
#include "core/ModeFile.h"
#include "platform/base/KnownFolders.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <functional>

using namespace CalcTest;

namespace {

// Each entry is a symbol, a mass text, flags and a composition text. The composition gives atomic
// number and count pairs joined by "|".
std::vector<ElemEntry> TwoEntries()
{
    return {{"H", "1.008", 0, "1,1"}, {"Me", "15", ELEM_FLAG_START_GROUP, "6,1|1,3"}};
}

// Metre is the base unit, and inch is reached by multiplying by 0.0254.
std::vector<ConvUnit> TwoUnits()
{
    return {{"metre", 0, {}}, {"inch", 0, {{CONV_OP_MULTIPLY, "0.0254"}}}};
}

// What loading one test file must give: success, or a failure reported either as a damaged file or
// as one from a newer version.
enum Expect { Loads, Damaged, Newer };

struct FileCase {
    const char* name;
    // Built only when its case runs.
    std::function<QByteArray()> bytes;
    Expect expect;
};

// Loads each case's bytes into a fresh Data through a CMemoryFile. A case expected to load must
// return LOAD_DONE with no error reported. Any other case must return LOAD_FAILED, stay unloaded
// and report exactly one error of the given kind. That error's newerVersion and corrupt flags must
// match the expected outcome, one set and the other clear.
template <class Data>
void RunFileCases(const std::vector<FileCase>& cases, const char* kind)
{
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder made inside the loop keeps each case's errors apart from the others'.
        LoadErrorRecorder recorder;
        Data data;
        CMemoryFile file(c.bytes());
        const int result = data.LoadFrom(file);
        if (c.expect == Loads) {
            EXPECT_EQ(result, Data::LOAD_DONE);
            EXPECT_TRUE(recorder.errors.empty());
            EXPECT_TRUE(data.IsLoaded());
            continue;
        }
        EXPECT_EQ(result, Data::LOAD_FAILED);
        EXPECT_FALSE(data.IsLoaded());
        ASSERT_EQ(recorder.errors.size(), 1u);
        EXPECT_EQ(recorder.errors[0].kind, QString::fromLatin1(kind));
        EXPECT_EQ(recorder.errors[0].newerVersion, c.expect == Newer);
        EXPECT_EQ(recorder.errors[0].corrupt, c.expect == Damaged);
    }
}

// These helpers prefix the record bytes with the element or converter signature.
QByteArray Elem(RecordList r) { return r.Bytes(MAGIC_ELEMENTS); }
QByteArray Conv(RecordList r) { return r.Bytes(MAGIC_CONVERTER); }

} // namespace

// Versions up to 1.0 load, while 1.2 and 2.0 are refused as newer; a major version of -1 counts as
// newer too. A wrong or missing signature, truncation, missing or mistyped records, and entry
// counts that disagree with the entries all count as damage. Mass and offset texts that are not
// numbers still load.
TEST(DataFiles, MalformedElementFiles)
{
    auto version = [](int32_t major, int32_t minor) {
        ElemOptions o;
        o.major = major;
        o.minor = minor;
        return Elem(ElemRecords(TwoEntries(), o));
    };
    const std::vector<FileCase> cases = {
        {"well formed", [] { return Elem(ElemRecords(TwoEntries())); }, Loads},
        {"version 0.9", [&] { return version(0, 9); }, Loads},
        {"version 1.0", [&] { return version(1, 0); }, Loads},
        {"version 1.2", [&] { return version(1, 2); }, Newer},
        {"version 2.0", [&] { return version(2, 0); }, Newer},
        {"version -1 (unsigned: huge)", [&] { return version(-1, 0); }, Newer},
        {"converter signature", [] { return ElemRecords(TwoEntries()).Bytes(MAGIC_CONVERTER); }, Damaged},
        {"empty file", [] { return QByteArray(); }, Damaged},
        {"signature only", [] { return QByteArray(MAGIC_ELEMENTS, FILE_MAGIC_SIZE); }, Damaged},
        {"truncated block", [] { return Elem(ElemRecords(TwoEntries())).chopped(9); }, Damaged},
        {"no version", [] { return Elem(ElemRecords(TwoEntries()).Remove(ELEM_KEY_VERSION_MINOR)); }, Damaged},
        {"no separators", [] { return Elem(ElemRecords(TwoEntries()).Remove(ELEM_KEY_SEPARATORS)); }, Damaged},
        {"mistyped flag", [] { return Elem(ElemRecords(TwoEntries()).ReplaceInt(ELEM_KEY_BRACKETS_ALLOWED, 1)); }, Damaged},
        {"second entry without mass", [] { return Elem(ElemRecords(TwoEntries()).Remove(ELEM_KEY_ENTRY_MASS, 1)); }, Damaged},
        {"entry without composition", [] { return Elem(ElemRecords(TwoEntries()).Remove(ELEM_KEY_ENTRY_COMPOSITION, 1)); }, Damaged},
        {"count above the entries", [] { return Elem(ElemRecords(TwoEntries()).ReplaceInt(ELEM_KEY_ENTRY_COUNT, 3)); }, Damaged},
        {"huge count", [] { return Elem(ElemRecords(TwoEntries()).ReplaceInt(ELEM_KEY_ENTRY_COUNT, INT32_MAX)); }, Damaged},
        {"negative count", [] { return Elem(ElemRecords(TwoEntries()).ReplaceInt(ELEM_KEY_ENTRY_COUNT, -1)); }, Damaged},
        {"mass not a number", [] { return Elem(ElemRecords(TwoEntries()).ReplaceText(ELEM_KEY_ENTRY_MASS, "abc")); }, Loads},
        {"mass with trailing text", [] { return Elem(ElemRecords(TwoEntries()).ReplaceText(ELEM_KEY_ENTRY_MASS, "1.0x")); }, Loads},
        {"empty mass", [] { return Elem(ElemRecords(TwoEntries()).ReplaceText(ELEM_KEY_ENTRY_MASS, "")); }, Loads},
        {"offset not a number", [] { return Elem(ElemRecords(TwoEntries()).ReplaceText(ELEM_KEY_MASS_OFFSET, "-")); }, Loads},
        {"no entries", [] { return Elem(ElemRecords({})); }, Loads},
    };
    RunFileCases<CElementDatabase>(cases, "Elements");
}

TEST(DataFiles, ElementDatabaseContents)
{
    CElementDatabase db;
    // Four entries: H; OH, which ends a group; Ac, which starts one and is the default start; and
    // Lone, with no composition.
    CMemoryFile file(Elem(ElemRecords({{"H", "1.008", 0, "1,1"},
                                       {"OH", "17", ELEM_FLAG_END_GROUP, "8,1|1,1"},
                                       {"Ac", "43", ELEM_FLAG_START_GROUP | ELEM_FLAG_DEFAULT_START, ""},
                                       {"Lone", "5", 0, ""}})));
    ASSERT_EQ(db.LoadFrom(file), CElementDatabase::LOAD_DONE);
    const CElementDatabaseInfo& info = db.Info();
    // Index 0 here; the empty database below gives -1.
    EXPECT_EQ(info.lastElementIndex, 0);
    EXPECT_EQ(info.hasStartGroups, ELEM_FLAG_START_GROUP);
    EXPECT_EQ(info.hasEndGroups, ELEM_FLAG_END_GROUP); // the flag itself, not a count
    // From "Lone", the longest of the four symbols.
    EXPECT_EQ(info.longestSymbolLength, 4);
    EXPECT_EQ(db.EntryCount(), 4); // listed, though never matched
    EXPECT_EQ(db.Entries()[1].composition, (std::vector<CElementPair>{{8, 1}, {1, 1}}));
    CMemoryFile again(file.Data());
    // A second load into the same object returns LOAD_ALREADY, even from the same bytes.
    EXPECT_EQ(db.LoadFrom(again), CElementDatabase::LOAD_ALREADY);

    CElementDatabase empty;
    CMemoryFile none(Elem(ElemRecords({})));
    ASSERT_EQ(empty.LoadFrom(none), CElementDatabase::LOAD_DONE);
    EXPECT_EQ(empty.Info().lastElementIndex, -1);
}

TEST(DataFiles, MassTextsThatAreNoNumberSpoilOnlyTheirOwnEntry)
{
    // "N/A" and an empty text read as not-a-number: the database loads,
    // formulas without those entries weigh as before.
    CElementDatabase db;
    ElemOptions plain;
    // Entries are not read as compositions here, so only the mass texts matter.
    plain.compositionBased = false;
    CMemoryFile file(Elem(ElemRecords({{"H", "N/A", 0, ""}, {"He", "", 0, ""}, {"O", "15.999", 0, ""}}, plain)));
    LoadErrorRecorder recorder;
    ASSERT_EQ(db.LoadFrom(file), CElementDatabase::LOAD_DONE);
    EXPECT_TRUE(recorder.errors.empty());
    std::string special;
    // HPASpecialText returns 1 for a mass that is not a number and names it "NaN".
    EXPECT_EQ(HPASpecialText(db.Entries()[0].mass, special), 1);
    EXPECT_EQ(special, "NaN");
    EXPECT_EQ(HPASpecialText(db.Entries()[1].mass, special), 1);
    CFormulaParser parser;
    parser.SetDatabase(&db);
    ASSERT_TRUE(parser.Calculate(QStringLiteral("O2")));
    // 2 × 15.999 = 31.998.
    EXPECT_NEAR(HPAToDouble(parser.MolarMass()), 31.998, 1e-9);
    EXPECT_FALSE(parser.WeighsUnknownMass());
    parser.Reset();
    ASSERT_TRUE(parser.Calculate(QStringLiteral("H2O")));
    EXPECT_TRUE(parser.WeighsUnknownMass()); // never taken for a mass of 16
}

// A file of 19 text bytes that the loader refuses. Both Load calls fail and each one adds an
// error, the second naming the path, and no entries are kept. A missing converter file then adds a
// third error.
TEST(DataFiles, FailedLoadReportsAgainAndStaysEmpty)
{
    LoadErrorRecorder recorder;
    const QString path = TestSupport::ScratchDir() + "/not an elem.elem";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("halvorenelem___0002");
    f.close();
    CElementDatabase db(path);
    EXPECT_EQ(db.Load(), CElementDatabase::LOAD_FAILED);
    EXPECT_EQ(db.Load(), CElementDatabase::LOAD_FAILED);
    ASSERT_EQ(recorder.errors.size(), 2u);
    EXPECT_EQ(recorder.errors[1].path, path);
    EXPECT_EQ(db.EntryCount(), 0);

    CConverterData missing(TestSupport::ScratchDir() + "/missing.conv");
    EXPECT_EQ(missing.Load(), CConverterData::LOAD_FAILED);
    EXPECT_EQ(recorder.errors.size(), 3u);
}

TEST(DataFiles, CompositionTexts)
{
    struct Case {
        const char* text;
        std::vector<CElementPair> pairs;
    };
    // An empty piece after a bar adds a zero pair, as in "6,2|" and "|". A number too large for
    // int32 becomes INT32_MAX in either place of a pair.
    const Case cases[] = {
        {"6,2|1,3", {{6, 2}, {1, 3}}},
        {"6:2", {{6, 2}}},
        {"", {}},
        {"6,2|", {{6, 2}, {0, 0}}},
        {"|", {{0, 0}, {0, 0}}},
        {"x,2", {{0, 0}}}, // no digits read as 0; the comma is the one skipped character
        {"99999999999999,5", {{INT32_MAX, 5}}},
        {"200,1|7,99999999999", {{200, 1}, {7, INT32_MAX}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseElementComposition(QString::fromLatin1(c.text)), c.pairs);
    }
}

// Version 0.5 loads and 1.1 is refused as newer. Operation codes 23 and -1 count as damage, while
// an empty operand for square root or add loads, as do "pi" and "Pi". A missing unit flags record
// or step operand, and counts that are huge or negative, count as damage. A file with no units
// loads.
TEST(DataFiles, MalformedConverterFiles)
{
    auto withStep = [](int32_t op, const char* operand) {
        return Conv(ConvRecords({{"a", 0, {}}, {"b", 0, {{op, operand}}}}));
    };
    const std::vector<FileCase> cases = {
        {"well formed", [] { return Conv(ConvRecords(TwoUnits())); }, Loads},
        {"version 0.5", [] { return Conv(ConvRecords(TwoUnits(), 0, 5)); }, Loads},
        {"version 1.1", [] { return Conv(ConvRecords(TwoUnits(), 1, 1)); }, Newer},
        {"element signature", [] { return ConvRecords(TwoUnits()).Bytes(MAGIC_ELEMENTS); }, Damaged},
        {"truncated", [] { return Conv(ConvRecords(TwoUnits())).left(40); }, Damaged},
        {"operation 23", [&] { return withStep(23, "1"); }, Damaged},
        {"operation -1", [&] { return withStep(-1, "1"); }, Damaged},
        {"square root, empty operand", [&] { return withStep(CONV_OP_SQRT, ""); }, Loads},
        {"multiply by pi", [&] { return withStep(CONV_OP_MULTIPLY, "pi"); }, Loads},
        {"multiply by Pi (read as number text)", [&] { return withStep(CONV_OP_MULTIPLY, "Pi"); }, Loads},
        {"add nothing", [&] { return withStep(CONV_OP_ADD, ""); }, Loads},
        {"unit without flags", [] { return Conv(ConvRecords(TwoUnits()).Remove(CONV_KEY_UNIT_FLAGS, 1)); }, Damaged},
        {"step without operand", [] { return Conv(ConvRecords(TwoUnits()).Remove(CONV_KEY_STEP_OPERAND)); }, Damaged},
        {"huge unit count", [] { return Conv(ConvRecords(TwoUnits()).ReplaceInt(CONV_KEY_UNIT_COUNT, INT32_MAX)); }, Damaged},
        {"negative unit count", [] { return Conv(ConvRecords(TwoUnits()).ReplaceInt(CONV_KEY_UNIT_COUNT, -2)); }, Damaged},
        {"huge step count", [] { return Conv(ConvRecords(TwoUnits()).ReplaceInt(CONV_KEY_STEP_COUNT, INT32_MAX, 1)); }, Damaged},
        {"no units", [] { return Conv(ConvRecords({})); }, Loads},
    };
    RunFileCases<CConverterData>(cases, "Converter");
}

TEST(DataFiles, DatabaseListChoosesDefaults)
{
    // Valid files named as each case needs, in a scratch folder.
    const QString dir = TestSupport::ScratchDir() + "/lists";
    QDir().mkpath(dir + "/pt");
    // Each file is a copy of the default periodic table, so every database in the list is valid
    // and only its name and folder matter.
    auto file = [&](const QString& name) {
        const QString path = dir + "/" + name;
        // Removed first because QFile::copy does not overwrite a file left from an earlier case or
        // run.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(DefaultPeriodicTablePath(), path));
        return path;
    };
    // Entries from main come first, then those from tables, so table indexes start after the main
    // ones. In "both folders", for example, c is 1 and "T (Default)" is 2.
    struct Case {
        const char* name;
        QStringList main, tables;
        int defaultIndex, tableIndex;
    };
    // A name containing "(Default)", searched in main first and then among the tables, picks the
    // default; without one, entry 0 is taken. The periodic table index is the tables' "(Default)"
    // entry, else their first entry, or -1 when there are no tables.
    const Case cases[] = {
        {"no default anywhere", {file("a.elem"), file("b.elem")}, {file("pt/c.elem")}, 0, 2},
        {"only periodic tables", {}, {file("pt/c.elem")}, 0, 0},
        {"default in the main folder", {file("a.elem"), file("x (Default).elem")}, {file("pt/c.elem")}, 1, 2},
        {"default only among the tables", {file("a.elem")}, {file("pt/c.elem"), file("pt/T (Default).elem")}, 2, 2},
        {"both folders", {file("x (Default).elem")}, {file("pt/c.elem"), file("pt/T (Default).elem")}, 0, 2},
        {"case matters", {file("a (default).elem")}, {}, 0, -1},
        {"nothing", {}, {}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadErrorRecorder recorder;
        CElementDatabaseList list;
        // Build returns 1, then 0 for the same lists.
        EXPECT_EQ(list.Build(c.main, c.tables), 1);
        EXPECT_EQ(list.Build(c.main, c.tables), 0);
        EXPECT_EQ(list.DefaultIndex(), c.defaultIndex);
        EXPECT_EQ(list.PeriodicTableIndex(), c.tableIndex);
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list.At(i)->Info().listIndex, i);
            // Entries from the tables list carry periodicTableFolder 1.
            EXPECT_EQ(list.At(i)->Info().periodicTableFolder, i >= c.main.size() ? 1 : 0);
            // Only the chosen databases are loaded up front.
            EXPECT_EQ(list.At(i)->IsLoaded(), i == c.defaultIndex || i == c.tableIndex);
        }
        EXPECT_EQ(list.At(list.Count()), nullptr);
        EXPECT_EQ(list.At(-1), nullptr);
        EXPECT_TRUE(recorder.errors.empty());
    }
}

// An exact full path wins. Otherwise the file name, taken after either kind of slash, is matched
// case-sensitively to the first entry with that name. A bare name matches only an entry whose
// whole stored path is that name, and an empty path matches nothing.
TEST(DataFiles, FindDatabaseByStoredPath)
{
    LoadErrorRecorder recorder; // the paths do not exist: the up-front loads fail
    CElementDatabaseList list;
    list.Build({"/home/a/Molar Mass Calculator/x.elem", "/opt/k/Molar Mass Calculator/y.elem", "z.elem"},
               {"/opt/k/Molar Mass Calculator/Periodic Tables/x.elem"});
    struct Case {
        const char* path;
        int index;
    };
    const Case cases[] = {
        {"/opt/k/Molar Mass Calculator/Periodic Tables/x.elem", 3}, // exact path first
        {"C:\\Users\\someone\\Documents\\x.elem", 0},           // same name elsewhere: first in list
        {"/elsewhere/y.elem", 1},
        {"y.elem", -1}, // a bare name matches only a whole path
        {"z.elem", 2},
        {"/elsewhere/Y.elem", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(list.Find(QString::fromLatin1(c.path)), c.index < 0 ? nullptr : list.At(c.index));
    }
}

TEST(DataFiles, EveryGeneratedFileLoads)
{
    LoadErrorRecorder recorder;
    // Counts .elem files in the generated folder and its subfolders; each must load with at least
    // one entry.
    int elemFiles = 0;
    QDirIterator elems(GeneratedDataDir() + "/Molar Mass Calculator", {"*.elem"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (elems.hasNext()) {
        CElementDatabase db(elems.next());
        SCOPED_TRACE(db.Info().path.toStdString());
        EXPECT_EQ(db.Load(), CElementDatabase::LOAD_DONE);
        EXPECT_GT(db.EntryCount(), 0);
        ++elemFiles;
    }
    EXPECT_EQ(elemFiles, 2);

    // The periodic table holds the parser's own symbols, 1 to 118, in order.
    CElementDatabase table(DefaultPeriodicTablePath());
    ASSERT_EQ(table.Load(), CElementDatabase::LOAD_DONE);
    ASSERT_EQ(table.EntryCount(), 118);
    // The periodic table's entry z − 1 is element z. Its symbol is the parser's, its number text
    // is z, and its composition is the single pair {z, 1}.
    for (int z = 1; z <= 118; ++z) {
        const CElementEntry& e = table.Entries()[static_cast<size_t>(z - 1)];
        EXPECT_EQ(e.symbol, QString::fromLatin1(CFormulaParser::ElementSymbol(z)));
        EXPECT_EQ(e.number, QString::number(z));
        EXPECT_EQ(e.composition, (std::vector<CElementPair>{{z, 1}}));
        EXPECT_GT(HPAToDouble(e.mass), z); // every mass is above its atomic number
    }
    // Both a middle dot and a full stop count as separators.
    EXPECT_TRUE(table.Info().separators.contains(QStringLiteral("·")));
    EXPECT_TRUE(table.Info().separators.contains(QStringLiteral(".")));

    CElementDatabase amino(AminoAcidPath());
    ASSERT_EQ(amino.Load(), CElementDatabase::LOAD_DONE);
    EXPECT_TRUE(amino.Info().compositionBased);
    EXPECT_TRUE(amino.Info().hasStartGroups && amino.Info().hasEndGroups);

    // The twelve categories the generated converter files must cover, compared after sorting.
    const QStringList categories = {"Length", "Area", "Volume", "Mass", "Temperature", "Pressure", "Energy",
                                    "Power", "Time", "Speed", "Angle", "Amount of Substance"};
    QDirIterator convs(GeneratedDataDir() + "/Converter Calculator", {"*.conv"}, QDir::Files);
    QStringList found;
    while (convs.hasNext()) {
        CConverterData c(convs.next());
        SCOPED_TRACE(c.Info().path.toStdString());
        ASSERT_EQ(c.Load(), CConverterData::LOAD_DONE);
        found << c.CategoryText();
        EXPECT_EQ(c.Info().name, c.CategoryText());
        EXPECT_GE(c.DefaultUnitIndex(true), 0);
        EXPECT_GE(c.DefaultUnitIndex(false), 0);
        // Every unit goes to each other unit and back to where it started.
        const int n = static_cast<int>(c.Units().size());
        // For every ordered pair, 1.5 goes from a to b and back and must return within 1e-12. With
        // n units that makes n² round trips, including each unit to itself.
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < n; ++b) {
                CHPANumber v = HPAParseText("1.5");
                // ASSERT ends the whole test at the first failing call.
                ASSERT_GT(c.Convert(v, a, b), 0) << a << " " << b;
                ASSERT_GT(c.Convert(v, b, a), 0);
                EXPECT_NEAR(HPAToDouble(v), 1.5, 1e-12) << c.Units()[a].name.toStdString() << " -> "
                                                        << c.Units()[b].name.toStdString();
            }
        }
    }
    found.sort();
    QStringList expected = categories;
    expected.sort();
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(recorder.errors.empty());
}

TEST(DataFiles, ProcessWideListsFromTheDataFolders)
{
    // The program's data folder is where the build generated its files; the
    // user's copy of one category hides the program's.
    KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, GeneratedDataDir());
    const QString user = KnownFolders::Documents() + "/" + USER_DATA_FOLDER_NAME + "/Converter Calculator";
    QDir().mkpath(user);
    // Removed first because QFile::copy does not overwrite.
    QFile::remove(user + "/Length.conv");
    ASSERT_TRUE(QFile::copy(ConverterPath("Length"), user + "/Length.conv"));
    LoadErrorRecorder recorder;

    EXPECT_EQ(BuildElementDatabaseList(), 1);
    EXPECT_EQ(BuildElementDatabaseList(), 0);
    CElementDatabaseList& elements = ElementDatabaseList();
    ASSERT_EQ(elements.Count(), 2);
    EXPECT_EQ(elements.At(0)->Info().path, AminoAcidPath());
    EXPECT_EQ(elements.At(1)->Info().path, DefaultPeriodicTablePath());
    // Amino acids sort first. The periodic table, at 1, is both the default and the periodic
    // table, and only it is loaded.
    EXPECT_EQ(elements.DefaultIndex(), 1);
    EXPECT_EQ(elements.PeriodicTableIndex(), 1);
    EXPECT_TRUE(elements.At(1)->IsLoaded());
    EXPECT_FALSE(elements.At(0)->IsLoaded());
    // Found by file name, though the stored path differs.
    EXPECT_EQ(FindElementDatabase("C:\\Data\\Amino Acid Residues.elem"), elements.At(0));

    EXPECT_EQ(BuildConverterList(), 1);
    EXPECT_EQ(BuildConverterList(), 0);
    QStringList texts;
    for (int i = 0; i < ConverterList().Count(); ++i)
        texts << GetConverterData(i)->CategoryText();
    // The user's Length comes first, and the program's own Length is left out; the rest follow in
    // name order.
    EXPECT_EQ(texts, (QStringList{"Length", "Amount of Substance", "Angle", "Area", "Energy", "Mass", "Power",
                                  "Pressure", "Speed", "Temperature", "Time", "Volume"}));
    EXPECT_EQ(GetConverterData(0)->Info().path, user + "/Length.conv");
    // Index 12 is one past the twelve categories.
    EXPECT_EQ(GetConverterData(12), nullptr);
    EXPECT_TRUE(recorder.errors.empty());
    KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QString());
}
