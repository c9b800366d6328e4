/*
 * Builds the inputs of the calculator tests. RecordList collects keyed text, integer and byte
 * records in order and lets a test remove or retype the n-th record of a key. It then serializes
 * the records through CControlFile behind a file signature. ElemRecords and ConvRecords fill a
 * RecordList with a complete element table or converter file, so a test can then damage single
 * records. The path helpers point at data files generated under the build directory, Render marks
 * subscript spans with braces, and LoadErrorRecorder swaps in a load-error handler for its
 * lifetime.
 */
#include "CalcFixtures.h"

#include "core/ConverterData.h"
#include "core/ElementDatabase.h"
#include "core/ControlFile.h"
#include "core/ModeFile.h"

namespace CalcTest {

RecordList& RecordList::Text(int key, const QString& value)
{
    m_recs.push_back({key, CF_TYPE_TEXT, value, 0});
    return *this;
}

RecordList& RecordList::Int(int key, int32_t value)
{
    m_recs.push_back({key, CF_TYPE_INT, {}, value});
    return *this;
}

RecordList& RecordList::Byte(int key, uint8_t value)
{
    // The byte is kept in the 32-bit number field; Bytes narrows it back to one byte before
    // handing it to the container.
    m_recs.push_back({key, CF_TYPE_BYTE, {}, value});
    return *this;
}

RecordList::Rec* RecordList::Find(int key, int nth)
{
    for (Rec& r : m_recs) {
        // nth is post-decremented on every match of the key, so nth 0 returns the first match and
        // nth 1 the second; with fewer matches, or a negative nth, the result is null.
        if (r.key == key && nth-- == 0)
            return &r;
    }
    return nullptr;
}

RecordList& RecordList::Remove(int key, int nth)
{
    for (auto it = m_recs.begin(); it != m_recs.end(); ++it) {
        // Erases at most one record, the n-th with the key; the break is required because erase
        // invalidates the iterator. With no such record the list is unchanged.
        if (it->key == key && nth-- == 0) {
            m_recs.erase(it);
            break;
        }
    }
    return *this;
}

RecordList& RecordList::ReplaceText(int key, const QString& value, int nth)
{
    if (Rec* r = Find(key, nth)) {
        // The type is rewritten too, so an integer or byte record becomes a text record at the
        // same key and position; with no n-th record nothing changes.
        r->type = CF_TYPE_TEXT;
        r->text = value;
    }
    return *this;
}

RecordList& RecordList::ReplaceInt(int key, int32_t value, int nth)
{
    // Likewise turns a text or byte record into an integer one; any old text stays in the record,
    // but Bytes ignores it for integers.
    if (Rec* r = Find(key, nth)) {
        r->type = CF_TYPE_INT;
        r->number = value;
    }
    return *this;
}

QByteArray RecordList::Bytes(const char* magic) const
{
    CControlFile container;
    for (const Rec& r : m_recs) {
        // AddData reads through a pointer whose pointee must match the record type: the QString
        // for text, a one-byte temporary for bytes, and the int32 number for every other type.
        if (r.type == CF_TYPE_TEXT) {
            container.AddData(&r.text, r.type, r.key);
        } else if (r.type == CF_TYPE_BYTE) {
            const uint8_t b = static_cast<uint8_t>(r.number);
            container.AddData(&b, r.type, r.key);
        } else {
            container.AddData(&r.number, r.type, r.key);
        }
    }
    CMemoryFile file;
    // The signature is written as exactly FILE_MAGIC_SIZE bytes ahead of the record block, so
    // magic must point at that many bytes.
    file.Write(magic, FILE_MAGIC_SIZE);
    container.Save(file);
    return file.Data();
}

RecordList ElemRecords(const std::vector<ElemEntry>& entries, const ElemOptions& o)
{
    RecordList r;
    r.Int(ELEM_KEY_VERSION_MAJOR, o.major).Int(ELEM_KEY_VERSION_MINOR, o.minor);
    r.Text(ELEM_KEY_TITLE, QStringLiteral("Test table")).Text(ELEM_KEY_SOURCE, QStringLiteral("tests"));
    r.Text(ELEM_KEY_NUMBER_HEADING, QStringLiteral("AN")).Text(ELEM_KEY_UNIT, QStringLiteral("g"));
    r.Text(ELEM_KEY_MASS_OFFSET, o.offset).Int(ELEM_KEY_DECIMALS, 4).Int(ELEM_KEY_FIXED_DECIMALS, 0);
    r.Byte(ELEM_KEY_COUNTS_ALLOWED, o.counts).Byte(ELEM_KEY_BRACKETS_ALLOWED, o.brackets);
    r.Byte(ELEM_KEY_COMPOSITION_BASED, o.compositionBased).Byte(ELEM_KEY_BREAKDOWN_BY_COMPOSITION, 0);
    r.Text(ELEM_KEY_START_LABEL, QStringLiteral("Start")).Text(ELEM_KEY_END_LABEL, QStringLiteral("End"));
    r.Byte(ELEM_KEY_CARBON_FIRST, o.carbonFirst).Text(ELEM_KEY_SEPARATORS, o.separators);
    // The count comes from the vector size. Each entry then adds six records in fixed order: a
    // number counting from 1, symbol, name (the symbol again), mass, flags and composition. Two
    // entries are therefore numbered "1" and "2".
    r.Int(ELEM_KEY_ENTRY_COUNT, static_cast<int32_t>(entries.size()));
    int n = 1;
    for (const ElemEntry& e : entries) {
        r.Text(ELEM_KEY_ENTRY_NUMBER, QString::number(n++)).Text(ELEM_KEY_ENTRY_SYMBOL, e.symbol);
        r.Text(ELEM_KEY_ENTRY_NAME, e.symbol).Text(ELEM_KEY_ENTRY_MASS, e.mass).Int(ELEM_KEY_ENTRY_FLAGS, e.flags);
        r.Text(ELEM_KEY_ENTRY_COMPOSITION, e.composition);
    }
    return r;
}

RecordList ConvRecords(const std::vector<ConvUnit>& units, int32_t major, int32_t minor)
{
    RecordList r;
    r.Int(CONV_KEY_VERSION_MAJOR, major).Int(CONV_KEY_VERSION_MINOR, minor);
    r.Text(CONV_KEY_NAME, QStringLiteral("Test")).Text(CONV_KEY_SOURCE, QStringLiteral("tests"));
    r.Int(CONV_KEY_UNIT_COUNT, static_cast<int32_t>(units.size()));
    // With no units, both default names are written as empty texts. Otherwise the first unit is
    // the default source and the last is the default target, the same unit when there is only one.
    r.Text(CONV_KEY_DEFAULT_FROM, units.empty() ? QString() : units.front().name);
    r.Text(CONV_KEY_DEFAULT_TO, units.empty() ? QString() : units.back().name);
    for (const ConvUnit& u : units) {
        r.Text(CONV_KEY_UNIT_NAME, u.name).Text(CONV_KEY_UNIT_SYMBOL, u.name).Text(CONV_KEY_UNIT_NOTE, QString());
        r.Int(CONV_KEY_UNIT_FLAGS, u.flags).Int(CONV_KEY_STEP_COUNT, static_cast<int32_t>(u.steps.size()));
        // Each step is one operation integer followed by its operand text, after the step count
        // written just above.
        for (const auto& [op, operand] : u.steps)
            r.Int(CONV_KEY_STEP_OPERATION, op).Text(CONV_KEY_STEP_OPERAND, operand);
    }
    return r;
}

QString GeneratedDataDir()
{
    // KESTRUM_BUILD_DIR is a string literal joined to the suffix at compile time.
    return QStringLiteral(KESTRUM_BUILD_DIR "/src/app");
}

QString DefaultPeriodicTablePath()
{
    return GeneratedDataDir() + QStringLiteral("/Molar Mass Calculator/Periodic Tables/Periodic Table (Default).elem");
}

QString AminoAcidPath()
{
    return GeneratedDataDir() + QStringLiteral("/Molar Mass Calculator/Amino Acid Residues.elem");
}

QString ConverterPath(const QString& category)
{
    return GeneratedDataDir() + QStringLiteral("/Converter Calculator/") + category + QStringLiteral(".conv");
}

QString Render(const TFormulaText& text)
{
    QString out = text.text;
    // Spans are visited from last to first, and each closing brace goes in before its opening one,
    // so no insertion shifts an offset still to be used. For "H2O" with a span at start 1, length
    // 1, the result is "H{2}O". This relies on the spans being in ascending start order.
    for (auto it = text.spans.rbegin(); it != text.spans.rend(); ++it) {
        out.insert(it->start + it->length, QLatin1Char('}'));
        out.insert(it->start, QLatin1Char('{'));
    }
    return out;
}

LoadErrorRecorder::LoadErrorRecorder()
{
    // The new handler captures this, so errors reach this object's vector while it lives; the
    // handler it replaced is kept for the destructor.
    m_previous = SetDataLoadErrorHandler([this](const CDataLoadError& e) { errors.push_back(e); });
}

LoadErrorRecorder::~LoadErrorRecorder()
{
    // Restoring the saved handler lets nested recorders unwind correctly when they are destroyed
    // in reverse order.
    SetDataLoadErrorHandler(m_previous);
}

} // namespace CalcTest
