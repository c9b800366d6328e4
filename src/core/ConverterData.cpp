/*
 * Loads unit-converter categories from record files and converts values between units through a
 * shared base unit. A CConversionTerm is one parsed step that can run forward or inverted. A
 * CConverterData loads its file on demand through the shared data-file loader and runs the
 * from-unit's steps forward, then the to-unit's steps in reverse and inverted. CConverterList owns
 * one unloaded category per file found in the converter data folders and is built at most once per
 * process.
 */
#include "core/ConverterData.h"

#include "core/DataFileSupport.h"
#include "core/ControlFile.h"
#include "core/DataFolders.h"
#include "core/HPAMath.h"

#include <algorithm>

// Copies eight fixed 16-bit words straight into the number's word array; no parsing or rounding
// happens at run time.
CHPANumber ConverterPi()
{
    CHPANumber pi;
    const uint16_t words[8] = {0x4000, 0xC90F, 0xDAA2, 0x2168, 0xC234, 0xC4C6, 0x628B, 0x80DC};
    std::copy(words, words + 8, pi.w);
    return pi;
}

bool CConversionTerm::Set(uint32_t op, const QString& text)
{
    // Operations are numbered 0 to CONV_OP_LAST with no gaps, so one upper bound check covers
    // every unknown code.
    if (op > CONV_OP_LAST)
        return false;
    operation = op;
    operandText = text;
    // Only the exact lowercase text "pi" gets the built-in constant; any other spelling, such as
    // "Pi", goes to the number parser.
    if (text == QLatin1String("pi"))
        operand = ConverterPi();
    else
        operand = HPAParseText(text.toUtf8().constData());
    return true;
}

namespace {

// Takes the low 15 bits of the first word, which is how this file compares the magnitude of two
// numbers.
int Exponent(const CHPANumber& x) { return x.w[0] & 0x7fff; }

// A sum or difference that cancels the value down to its last binary places
// is exact zero rather than a residue of rounding.
CHPANumber CancelToZero(const CHPANumber& before, const CHPANumber& result)
{
    // For example, a value with exponent 16400 whose sum has exponent 16340 has fallen 60 binary
    // places and becomes 0, while a drop of 50 places or fewer is kept.
    if (Exponent(result) < Exponent(before) - 50)
        return CHPANumber{};
    return result;
}

} // namespace

// Each case pairs an operation with its inverse, so forward followed by backward returns x up to
// rounding. The sqrt inverse squares, so a negative value does not survive a round trip. The add
// and subtract cases pass a third argument of 0 or 1 to pick the direction shown in the header
// table. Only codes above 22, which Set refuses, reach the default and leave x unchanged.
CHPANumber CConversionTerm::Apply(const CHPANumber& x, bool forward) const
{
    switch (operation) {
    case CONV_OP_MULTIPLY: return forward ? HPAMultiply(x, operand) : HPADivide(x, operand);
    case CONV_OP_DIVIDE: return forward ? HPADivide(x, operand) : HPAMultiply(x, operand);
    case CONV_OP_ADD: return CancelToZero(x, HPAAdd(x, operand, forward ? 0 : 1));
    case CONV_OP_SUBTRACT: return CancelToZero(x, HPAAdd(x, operand, forward ? 1 : 0));
    case CONV_OP_SQRT: return forward ? HPASqrt(x) : HPAMultiply(x, x);
    case CONV_OP_EXP: return forward ? HPAExp(x) : HPALog(x);
    case CONV_OP_EXP2: return forward ? HPAExp2(x) : HPALog2(x);
    case CONV_OP_EXP10: return forward ? HPAExp10(x) : HPALog10(x);
    case CONV_OP_LOG: return forward ? HPALog(x) : HPAExp(x);
    case CONV_OP_LOG2: return forward ? HPALog2(x) : HPAExp2(x);
    case CONV_OP_LOG10: return forward ? HPALog10(x) : HPAExp10(x);
    case CONV_OP_TAN: return forward ? HPATan(x) : HPAAtan(x);
    case CONV_OP_COS: return forward ? HPACos(x) : HPAAcos(x);
    case CONV_OP_SIN: return forward ? HPASin(x) : HPAAsin(x);
    case CONV_OP_ATAN: return forward ? HPAAtan(x) : HPATan(x);
    case CONV_OP_ACOS: return forward ? HPAAcos(x) : HPACos(x);
    case CONV_OP_ASIN: return forward ? HPAAsin(x) : HPASin(x);
    case CONV_OP_TANH: return forward ? HPATanh(x) : HPAAtanh(x);
    case CONV_OP_COSH: return forward ? HPACosh(x) : HPAAcosh(x);
    case CONV_OP_SINH: return forward ? HPASinh(x) : HPAAsinh(x);
    case CONV_OP_ATANH: return forward ? HPAAtanh(x) : HPATanh(x);
    case CONV_OP_ACOSH: return forward ? HPAAcosh(x) : HPACosh(x);
    case CONV_OP_ASINH: return forward ? HPAAsinh(x) : HPASinh(x);
    default: return x;
    }
}

// ---------------------------------------------------------------------------

void CConverterData::Clear()
{
    // The path and listIndex are kept so that a later Load can find the file again and the
    // category keeps its place in the list.
    m_info.name.clear();
    m_info.source.clear();
    m_info.defaultFrom.clear();
    m_info.defaultTo.clear();
    m_info.loaded = 0;
    m_units.clear();
    // Releases the unit storage, not just the elements, so an unloaded category holds no unit
    // memory.
    m_units.shrink_to_fit();
}

CDataFileLoad CConverterData::Loader()
{
    // The callbacks capture this, so the returned loader must not be used after this category is
    // destroyed.
    return {MAGIC_CONVERTER, "Converter",         m_info.path,
            m_info.loaded,   [this] { Clear(); }, [this](CControlFile& records) { return ReadRecords(records); }};
}

void CConverterData::ShowLoadError(bool newerVersion) { FailDataFileLoad(Loader(), newerVersion); }

int CConverterData::Load() { return LoadDataFile(Loader()); }

int CConverterData::LoadFrom(CFileObject& file) { return LoadDataFileFrom(file, Loader()); }

DataReadResult CConverterData::ReadRecords(CControlFile& r)
{
    // The version is checked before any other record, so a newer or damaged version ends the read
    // before the category is touched.
    const DataReadResult version =
        ReadDataFileVersion(r, CONV_KEY_VERSION_MAJOR, CONV_KEY_VERSION_MINOR, CONV_VERSION_MAJOR, CONV_VERSION_MINOR);
    if (version != DataReadResult::Ok)
        return version;

    int32_t unitCount = 0;
    // unitCount is only tested for being negative after all five header records have been read.
    if (!ReadRecordText(r, CONV_KEY_NAME, m_info.name) || !ReadRecordText(r, CONV_KEY_SOURCE, m_info.source) ||
        !ReadRecordInt(r, CONV_KEY_UNIT_COUNT, unitCount) ||
        !ReadRecordText(r, CONV_KEY_DEFAULT_FROM, m_info.defaultFrom) ||
        !ReadRecordText(r, CONV_KEY_DEFAULT_TO, m_info.defaultTo) || unitCount < 0)
        return DataReadResult::Damaged;

    // Counts are claims checked against the records present: units and
    // steps are read while their records last, and nothing is reserved
    // beyond what the block can hold.
    m_units.reserve(static_cast<size_t>(std::min(unitCount, r.GetCount() / 5 + 1)));
    // Each unit takes its records in turn by key, so the n-th unit gets the n-th name, symbol,
    // note, flags and step-count records. A missing record marks the whole file as damaged.
    for (int32_t u = 0; u < unitCount; ++u) {
        CConverterUnit unit;
        int32_t stepCount = 0;
        if (!ReadRecordText(r, CONV_KEY_UNIT_NAME, unit.name) ||
            !ReadRecordText(r, CONV_KEY_UNIT_SYMBOL, unit.symbol) ||
            !ReadRecordText(r, CONV_KEY_UNIT_NOTE, unit.note) || !ReadRecordInt(r, CONV_KEY_UNIT_FLAGS, unit.flags) ||
            !ReadRecordInt(r, CONV_KEY_STEP_COUNT, stepCount) || stepCount < 0)
            return DataReadResult::Damaged;
        // Each step needs two records, so the reservation is bounded by half the records left. For
        // example, a claim of 100000 steps with 10 records left reserves 6.
        unit.steps.reserve(static_cast<size_t>(std::min(stepCount, r.GetCount() / 2 + 1)));
        for (int32_t s = 0; s < stepCount; ++s) {
            int32_t op = 0;
            QString operand;
            if (!ReadRecordInt(r, CONV_KEY_STEP_OPERATION, op) || !ReadRecordText(r, CONV_KEY_STEP_OPERAND, operand))
                return DataReadResult::Damaged;
            CConversionTerm term;
            if (!term.Set(static_cast<uint32_t>(op), operand))
                return DataReadResult::Damaged;
            // An operand that is no strict number ("Pi") is read as the engine
            // reads number text; only missing or mistyped records and unknown
            // operations make a file damaged.
            unit.steps.push_back(std::move(term));
        }
        m_units.push_back(std::move(unit));
    }
    return DataReadResult::Ok;
}

int CConverterData::Convert(CHPANumber& value, int from, int to) const
{
    // The loaded check comes first, so an unloaded category fails even when from equals to.
    if (!m_info.loaded)
        return CONVERT_FAILED;
    // Same-unit conversion returns before the range check and leaves value untouched, even for an
    // index outside the list.
    if (from == to)
        return CONVERT_EXACT;
    const int count = static_cast<int>(m_units.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return CONVERT_FAILED;
    const CConverterUnit& a = m_units[static_cast<size_t>(from)];
    const CConverterUnit& b = m_units[static_cast<size_t>(to)];

    // Example with a = km [MULTIPLY 1000] and b = ft [MULTIPLY 0.3048]: 2 km becomes 2000 going
    // forward, then 2000 / 0.3048 ≈ 6561.68 going backward.
    CHPANumber x = value;
    // The error code is cleared before each chain so that only a failure from these steps is seen.
    g_nHPAError = 0;
    for (const CConversionTerm& step : a.steps) {
        x = step.Apply(x, true);
        if (g_nHPAError != 0) {
            value = CHPANumber{};
            return CONVERT_FAILED;
        }
    }
    g_nHPAError = 0;
    // The to-unit's steps run from last to first, each one inverted, which undoes the chain that
    // leads to the base unit.
    for (auto it = b.steps.rbegin(); it != b.steps.rend(); ++it) {
        x = it->Apply(x, false);
        if (g_nHPAError != 0) {
            value = CHPANumber{};
            return CONVERT_FAILED;
        }
    }
    value = x;
    // The result is approximate when either unit carries the flag.
    return ((a.flags | b.flags) & CONV_UNIT_APPROXIMATE) ? CONVERT_APPROXIMATE : CONVERT_EXACT;
}

bool CConverterData::GetUnitSymbol(QString& out, int unit) const
{
    if (!m_info.loaded || unit < 0 || unit >= static_cast<int>(m_units.size()))
        return false;
    out = m_units[static_cast<size_t>(unit)].symbol.trimmed();
    if (out.isEmpty())
        out = QStringLiteral("(No Symbol)");
    return true;
}

int CConverterData::DefaultUnitIndex(bool fromSide) const
{
    if (!m_info.loaded)
        return -1;
    const QString& name = fromSide ? m_info.defaultFrom : m_info.defaultTo;
    for (size_t i = 0; i < m_units.size(); ++i) {
        // The first match wins; an empty default name matches the first unit with an empty name.
        if (m_units[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QString CConverterData::CategoryText() const
{
    if (m_info.path.isEmpty())
        return m_info.name;
    // Falls back to the whole path when no name part can be taken from it.
    QString name = DataFileNamePart(m_info.path);
    if (name.isEmpty())
        name = m_info.path;
    // Drops the last five characters whatever they are, for example "Length.conv" becomes
    // "Length"; a name shorter than five characters becomes empty.
    return name.left(std::max<qsizetype>(0, name.size() - 5)); // without ".conv"
}

// ---------------------------------------------------------------------------

CConverterList::~CConverterList() { ClearForTesting(); }

void CConverterList::ClearForTesting()
{
    // The list owns its categories, so any CConverterData pointer handed out earlier dangles after
    // this call.
    for (CConverterData* c : m_categories)
        delete c;
    m_categories.clear();
    m_built = false;
}

int CConverterList::Build(const QStringList& files)
{
    if (m_built)
        return 0;
    for (int i = 0; i < files.size(); ++i) {
        // listIndex records the file's position in the list, so At(listIndex) returns this
        // category.
        auto* c = new CConverterData(files[i]);
        c->Info().listIndex = i;
        m_categories.push_back(c);
    }
    m_built = true;
    return 1;
}

CConverterData* CConverterList::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_categories[static_cast<size_t>(index)];
}

CConverterList& ConverterList()
{
    // The list is created on first use and never deleted, so its destructor never runs at program
    // exit.
    static CConverterList* list = new CConverterList; // lives until the program ends
    return *list;
}

int BuildConverterList()
{
    CConverterList& list = ConverterList();
    // Checking IsBuilt here skips the folder search on later calls; Build would refuse them
    // anyway.
    if (list.IsBuilt())
        return 0;
    QStringList folders, files;
    GetDataSearchFolders(folders, QString::fromLatin1(DATA_KIND_CONVERTER.folder));
    EnumerateDataFiles(files, folders, QString::fromLatin1(DATA_KIND_CONVERTER.extension), 1);
    return list.Build(files);
}

CConverterData* GetConverterData(int index) { return ConverterList().At(index); }
