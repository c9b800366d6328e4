// The breakdown's comma-separated text, as golden text for a plain and a
// composition-based database, and its save.
#include "../core/CalcFixtures.h"
#include "PrintQString.h"

#include "calculators/BreakdownExport.h"
#include "core/ElementDatabase.h"
#include "core/FormulaParser.h"
#include "core/HPAFormat.h"
#include "core/ControlFile.h"
#include "core/ModeFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace CalcTest;

namespace {

// Loads the shipped periodic table and amino-acid databases in the constructor. The Load results
// are not checked here, so a failed load shows up only in the golden comparisons.
struct Databases {
    CElementDatabase table{DefaultPeriodicTablePath()};
    CElementDatabase amino{AminoAcidPath()};
    Databases()
    {
        table.Load();
        amino.Load();
    }
};

// Made on the first call and never deleted, so every test in this file shares one loaded pair of
// databases and none is destroyed at exit.
Databases& Dbs()
{
    static Databases* d = new Databases;
    return *d;
}

QString Dump(const QString& text)
{
    QString t = text;
    // The export ends its lines with CRLF, as the plain test checks; turning each into LF lets the
    // golden strings be written with \n alone.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // When KESTRUM_DUMP_EXPORT is set, the normalized text is printed between --- lines on stderr,
    // so a mismatch can be read in full.
    if (qEnvironmentVariableIsSet("KESTRUM_DUMP_EXPORT"))
        fprintf(stderr, "---\n%s\n---\n", t.toUtf8().constData());
    return t;
}

TEST(BreakdownExport, PlainDatabaseGolden)
{
    // A database of plain entries, its title with quotes to double.
    ElemOptions plain;
    plain.compositionBased = false;
    // H, C and O get masses 1, 12 and 16. C is in the table but not in H2O, so it gets no row,
    // while O keeps its table position 3 in the AN column.
    RecordList records = ElemRecords({{"H", "1", 0, ""}, {"C", "12", 0, ""}, {"O", "16", 0, ""}}, plain);
    records.ReplaceText(ELEM_KEY_TITLE, QStringLiteral("Test \"small\" table"));
    CElementDatabase db;
    CMemoryFile file(records.Bytes(MAGIC_ELEMENTS));
    ASSERT_EQ(db.LoadFrom(file), CElementDatabase::LOAD_DONE);
    CFormulaParser parser;
    parser.SetDatabase(&db);
    ASSERT_TRUE(parser.Calculate(QStringLiteral("H2O")));
    CBreakdownExportSource src;
    src.primary = &parser;
    src.reducedText = parser.ReducedField().text;
    src.molarMass = parser.MolarMass();
    // Moles in one gram, scaled to millimoles: 1 / 18 x 10^3 = 55.5556, the value on the "1 g:"
    // line with the mmol text beside it.
    src.amount = HPAMultiply(HPADivide(kHPAOne, parser.MolarMass()), HPAPowInt(kHPATen, 3));
    src.molPrefixText = QStringLiteral("mmol");
    src.savedOn = QStringLiteral("12/12/2026 18:00:00.0");
    const QString text = BuildBreakdownExportText(src, DefaultHPAFormatSettings());
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n")));
    EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n")));
    // Quotes in the title come out doubled, "Elements:" counts atoms (2 H + 1 O = 3), and % Mass
    // is each row's mass over 18: 2 / 18 = 11.1111, 16 / 18 = 88.8889.
    EXPECT_EQ(Dump(text), QString::fromUtf8(
        "\"Kestrum Molar Mass Calculator\"\n"
        "\"http://www.halvoren.com/kestrum\"\n"
        "\"Saved On:\",=\"12/12/2026 18:00:00.0\"\n"
        "\"Table:\",\"Test \"\"small\"\" table\"\n"
        "\"Table Notes:\",\"tests\"\n"
        "\"Formula:\",\"H2O\"\n"
        "\"Reduced:\",\"H2O\"\n"
        "\"Elements:\",3\n"
        "\"Molar Mass:\",18.0000,\"g/mol\"\n"
        "\"1 g:\",55.5556,\"mmol\"\n"
        "\n"
        "\"AN\",\"Sym\",\"#\",\"Mass\",\"% Mass\"\n"
        "\"1\",\"H\",2,2.00000,11.1111\n"
        "\"3\",\"O\",1,16.0000,88.8889"));
}

TEST(BreakdownExport, CompositionDatabaseHasTwoBlocks)
{
    CFormulaParser primary, table;
    primary.SetDatabase(&Dbs().amino);
    table.SetDatabase(&Dbs().table);
    ASSERT_TRUE(primary.Calculate(QStringLiteral("GlyAla")));
    // The amino-acid result's elemental formula is recalculated against the periodic table, and
    // that second parser fills the "Chemical Elements" block.
    ASSERT_TRUE(table.Calculate(primary.ElementalText()));
    CBreakdownExportSource src;
    src.primary = &primary;
    src.periodicTable = &table;
    src.reducedText = primary.ReducedField().text;
    src.molarMass = table.MolarMass();
    // Micromoles per gram: 10^6 / 128.129 = 7804.62.
    src.amount = HPAMultiply(HPADivide(kHPAOne, table.MolarMass()), HPAPowInt(kHPATen, 6));
    src.molPrefixText = QString::fromUtf16(u"\u03BCmol");
    src.savedOn = QStringLiteral("12/12/2026 18:00:00.0");
    // The residue block heads its number column "#", shows the reduced formula in sorted order and
    // counts 2 residues; the element block counts 17 atoms of C5H8N2O2 (5 + 8 + 2 + 2).
    EXPECT_EQ(Dump(BuildBreakdownExportText(src, DefaultHPAFormatSettings())), QString::fromUtf8(
        "\"Kestrum Molar Mass Calculator\"\n"
        "\"http://www.halvoren.com/kestrum\"\n"
        "\"Saved On:\",=\"12/12/2026 18:00:00.0\"\n"
        "\"Table:\",\"Amino Acid Residues\"\n"
        "\"Table Notes:\",\"Residue compositions of the proteinogenic amino acids; masses from the IUPAC 2007 standard atomic weights\"\n"
        "\"Formula:\",\"GlyAla\"\n"
        "\"Reduced:\",\"AlaGly\"\n"
        "\"Elements:\",2\n"
        "\"N-terminus\",\"\"\n"
        "\"C-terminus\",\"\"\n"
        "\"Molar Mass:\",128.129,\"g/mol\"\n"
        "\"1 g:\",7804.62,\"μmol\"\n"
        "\n"
        "\"#\",\"Sym\",\"#\",\"Mass\",\"% Mass\"\n"
        "\"1\",\"Ala\",1,71.0779,55.4736\n"
        "\"8\",\"Gly\",1,57.0513,44.5264\n"
        "\n"
        "\"Chemical Elements\"\n"
        "\"Table:\",\"Periodic Table (IUPAC 2007)\"\n"
        "\"Table Notes:\",\"IUPAC 2007 standard atomic weights (Pure Appl. Chem. 81, 2131, 2009); mass number of the longest-lived isotope where no standard weight exists\"\n"
        "\"Formula:\",\"C5H8N2O2\"\n"
        "\"Elements:\",17\n"
        "\n"
        "\"AN\",\"Sym\",\"#\",\"Mass\",\"% Mass\"\n"
        "\"1\",\"H\",8,8.06352,6.29327\n"
        "\"6\",\"C\",5,60.0535,46.8695\n"
        "\"7\",\"N\",2,28.0134,21.8634\n"
        "\"8\",\"O\",2,31.9988,24.9739"));

    // Without the periodic-table block there is nothing to export.
    src.periodicTable = nullptr;
    // The result is an empty string, not the header lines alone.
    EXPECT_EQ(BuildBreakdownExportText(src, DefaultHPAFormatSettings()), QString());
}

TEST(BreakdownExport, SaveCommitsOnlyOnSuccessAndKeepsMicro)
{
    const QString dir = TestSupport::ScratchDir();
    const QString path = dir + QStringLiteral("/breakdown.csv");
    // Removing any file left by an earlier run makes the exists check below depend on this run
    // only.
    QFile::remove(path);
    // Empty text returns NothingToExport and leaves no file behind.
    EXPECT_EQ(SaveBreakdownExport(path, QString()), ExportResult::NothingToExport);
    EXPECT_FALSE(QFile::exists(path));
    // The micro sign is a non-ASCII character; reading the file back as UTF-8 and getting the same
    // text shows it survives the save.
    const QString text = QStringLiteral("\"1 g:\",1,\"") + QString::fromUtf16(u"\u03BCmol") + QLatin1Char('"');
    EXPECT_EQ(SaveBreakdownExport(path, text), ExportResult::Done);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), text);
    f.close();
    // A folder that does not exist: failure, nothing written.
    EXPECT_EQ(SaveBreakdownExport(dir + QStringLiteral("/no/such/folder/x.csv"), text), ExportResult::Failed);
}

} // namespace
