// Reads arbitrary bytes as an element database file, then weighs a formula
// with whatever loaded.
// links: foundation calculators
#include "calculators/DataFileSupport.h"
#include "calculators/ElementDatabase.h"
#include "calculators/FormulaParser.h"
#include "foundation/ModeFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        SetDataLoadErrorHandler([](const CDataLoadError&) {});
        return true;
    }();
    (void)quiet;
    CMemoryFile file(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    CElementDatabase db;
    if (db.LoadFrom(file) != CElementDatabase::LOAD_DONE)
        return 0;
    CFormulaParser parser;
    parser.SetDatabase(&db);
    parser.SetTerminalGroups(db.EntryCount() - 1, 0);
    QString formula;
    for (const CElementEntry& e : db.Entries())
        formula += QStringLiteral("(") + e.symbol + QStringLiteral("2)3.");
    parser.Calculate(formula.left(CFormulaParser::kMaxFormulaLength));
    return 0;
}
