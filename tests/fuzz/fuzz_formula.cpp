// Parses arbitrary text as a formula against the built-in periodic table and
// a composition database with terminal groups and odd options.
// links: core
#include "core/ElementDatabase.h"
#include "core/FormulaParser.h"
#include "core/ControlFile.h"
#include "core/HPANumber.h"
#include "core/ModeFile.h"

#include <cstddef>
#include <cstdint>

namespace {

// AddData takes the value by address together with a type tag, so each of these helpers passes a
// pointer to a local of the C++ type that matches its tag.
void AddText(CControlFile& c, int key, const char* text)
{
    const QString s = QString::fromUtf8(text);
    c.AddData(&s, CF_TYPE_TEXT, key);
}
void AddInt(CControlFile& c, int key, int32_t v) { c.AddData(&v, CF_TYPE_INT, key); }
void AddByte(CControlFile& c, int key, uint8_t v) { c.AddData(&v, CF_TYPE_BYTE, key); }

CElementDatabase* MakeDatabase(bool brackets, bool counts, const char* separators)
{
    // Columns are symbol, mass, flags and composition. Besides plain rows, the table holds an
    // empty symbol, a symbol "·" that also appears among the first database's separators, a row
    // with an empty composition and a three-letter symbol, so every input meets them.
    static const char* const kEntries[][4] = {
        {"H", "1.00794", "0", "1,1"}, {"C", "12.0107", "0", "6,1"},   {"O", "15.9994", "0", "8,1"},
        {"Cl", "35.453", "0", "17,1"}, {"Co", "58.933195", "0", "27,1"}, {"Uuo", "294", "0", "118,1"},
        {"Ph", "77.1", "0", "6,6|1,5"}, {"", "1", "0", "1,1"},           {"·", "3", "0", ""},
        {"Me", "15.03", "5", "6,1|1,3"}, {"OH", "17.007", "10", "8,1|1,1"}, {"Z", "9", "0", "300,4"},
    };
    CControlFile c;
    AddInt(c, ELEM_KEY_VERSION_MAJOR, 1);
    AddInt(c, ELEM_KEY_VERSION_MINOR, 1);
    for (int key : {ELEM_KEY_TITLE, ELEM_KEY_SOURCE, ELEM_KEY_NUMBER_HEADING, ELEM_KEY_UNIT, ELEM_KEY_START_LABEL,
                    ELEM_KEY_END_LABEL})
        AddText(c, key, "x");
    AddText(c, ELEM_KEY_MASS_OFFSET, "0.5");
    AddInt(c, ELEM_KEY_DECIMALS, 4);
    AddInt(c, ELEM_KEY_FIXED_DECIMALS, 0);
    AddByte(c, ELEM_KEY_COUNTS_ALLOWED, counts);
    AddByte(c, ELEM_KEY_BRACKETS_ALLOWED, brackets);
    AddByte(c, ELEM_KEY_COMPOSITION_BASED, 1);
    AddByte(c, ELEM_KEY_BREAKDOWN_BY_COMPOSITION, 0);
    AddByte(c, ELEM_KEY_CARBON_FIRST, 1);
    AddText(c, ELEM_KEY_SEPARATORS, separators);
    // The count goes in before the entries, which follow as six records each under the same six
    // keys; here it is 12.
    AddInt(c, ELEM_KEY_ENTRY_COUNT, static_cast<int32_t>(std::size(kEntries)));
    for (const auto& e : kEntries) {
        AddText(c, ELEM_KEY_ENTRY_NUMBER, "1");
        AddText(c, ELEM_KEY_ENTRY_SYMBOL, e[0]);
        AddText(c, ELEM_KEY_ENTRY_NAME, e[0]);
        AddText(c, ELEM_KEY_ENTRY_MASS, e[1]);
        // Flags are kept as text in the table and turned into an integer here, so "10" is stored
        // as 10 and "0" as 0.
        AddInt(c, ELEM_KEY_ENTRY_FLAGS, QByteArray(e[2]).toInt());
        AddText(c, ELEM_KEY_ENTRY_COMPOSITION, e[3]);
    }
    CMemoryFile file;
    // The file magic goes in front of the control block, and the rewind makes LoadFrom read from
    // the magic rather than from the end of what was written.
    file.Write(MAGIC_ELEMENTS, FILE_MAGIC_SIZE);
    c.Save(file);
    file.Rewind();
    auto* db = new CElementDatabase;
    db->LoadFrom(file);
    return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As a function-local static this is built on the first call only, and the same three
    // databases serve every later input for the life of the process.
    static CElementDatabase* databases[] = {
        MakeDatabase(true, true, ".·-"),
        MakeDatabase(false, true, ""),
        MakeDatabase(true, false, "(C"), // separators that are also a bracket and a symbol
    };
    // An empty input has no first byte to pick the database and groups from.
    if (size < 1)
        return 0;
    CElementDatabase* db = databases[data[0] % 3];
    // Both values range from -1 to 12, one before and one past the 12 entry indices. For a first
    // byte of 90: 90 % 3 = 0 picks the first database, (90 >> 2) % 14 - 1 = 7 and (90 >> 4) % 14 -
    // 1 = 4.
    const int start = (data[0] >> 2) % 14 - 1, end = (data[0] >> 4) % 14 - 1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    CFormulaParser parser;
    parser.SetDatabase(db);
    parser.SetTerminalGroups(start, end);
    const bool ok = parser.Calculate(text);
    const int length = static_cast<int>(text.size());
    // Every span the parser reports must lie within the input text, whether or not the calculation
    // succeeded.
    for (const TFormulaSpan& s : parser.InputSpans()) {
        if (s.start < 0 || s.length < 0 || s.start + s.length > length)
            __builtin_trap();
    }
    if (ok) {
        // The groups are swapped after Calculate and before the reduced field is asked for, and
        // the reduced field's spans must still lie within its own text.
        parser.SetTerminalGroups(end, start);
        const TFormulaText& reduced = parser.ReducedField();
        for (const TFormulaSpan& s : reduced.spans) {
            if (s.start < 0 || s.start + s.length > reduced.text.size())
                __builtin_trap();
        }
    } else if (parser.ErrorText().isEmpty() || !HPAIsZero(parser.MolarMass())) {
        __builtin_trap();
    }
    return 0;
}
