// Reads arbitrary bytes as an element database file, then weighs a formula
// with whatever loaded.
// links: core
#include "FuzzDataFile.h"
#include "core/ElementDatabase.h"
#include "core/FormulaParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CElementDatabase db;
    if (!LoadFuzzInput(db, data, size))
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
