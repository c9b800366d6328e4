#pragma once
// Unit-converter categories (.conv files). Each unit of a category is a short
// chain of arithmetic steps that turns a value in the unit into the
// category's base unit; a conversion runs the from-unit's chain forward and
// the to-unit's chain backward.
#include "core/DataFileSupport.h"
#include "core/HPANumber.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class CControlFile;
class CFileObject;

// Record keys of a converter file.
enum : int {
    CONV_KEY_NAME = 1800,
    CONV_KEY_SOURCE = 1801,
    CONV_KEY_VERSION_MAJOR = 1802,
    CONV_KEY_VERSION_MINOR = 1803,
    CONV_KEY_UNIT_COUNT = 1804,
    CONV_KEY_DEFAULT_FROM = 1805,
    CONV_KEY_DEFAULT_TO = 1806,
    CONV_KEY_UNIT_NAME = 1807,
    CONV_KEY_UNIT_SYMBOL = 1808,
    CONV_KEY_UNIT_NOTE = 1809,
    CONV_KEY_UNIT_FLAGS = 1810,
    CONV_KEY_STEP_COUNT = 1811,
    CONV_KEY_STEP_OPERATION = 1812,
    CONV_KEY_STEP_OPERAND = 1813,
};

// Versions read: 0.x and 1.0.
inline constexpr uint32_t CONV_VERSION_MAJOR = 1;
inline constexpr uint32_t CONV_VERSION_MINOR = 0;

// Unit flags (record 1810).
enum : int32_t { CONV_UNIT_APPROXIMATE = 1 };

// Step operations: forward form / inverse form.
enum ConversionOp : uint32_t {
    CONV_OP_MULTIPLY = 0, // x * v  / x / v
    CONV_OP_DIVIDE = 1,   // x / v  / x * v
    CONV_OP_ADD = 2,      // x + v  / x - v
    CONV_OP_SUBTRACT = 3, // x - v  / x + v
    CONV_OP_SQRT = 4,     // sqrt   / square
    CONV_OP_EXP = 5,      // e^x    / ln
    CONV_OP_EXP2 = 6,
    CONV_OP_EXP10 = 7,
    CONV_OP_LOG = 8, // ln     / e^x
    CONV_OP_LOG2 = 9,
    CONV_OP_LOG10 = 10,
    CONV_OP_TAN = 11, // trigonometric ones work in radians
    CONV_OP_COS = 12,
    CONV_OP_SIN = 13,
    CONV_OP_ATAN = 14,
    CONV_OP_ACOS = 15,
    CONV_OP_ASIN = 16,
    CONV_OP_TANH = 17,
    CONV_OP_COSH = 18,
    CONV_OP_SINH = 19,
    CONV_OP_ATANH = 20,
    CONV_OP_ACOSH = 21,
    CONV_OP_ASINH = 22,
    CONV_OP_LAST = 22,
};

// pi rounded to the 112-bit mantissa.
CHPANumber ConverterPi();

class CConversionTerm {
public:
    // Sets the step; false for an operation above 22. The operand text "pi"
    // (exactly) is the constant pi, any other text is parsed as a number.
    bool Set(uint32_t operation, const QString& operandText);
    // One step on the way to the base unit (forward) or back from it.
    CHPANumber Apply(const CHPANumber& x, bool forward) const;

    uint32_t operation = 0;
    CHPANumber operand;
    QString operandText;
};

struct CConverterUnit {
    QString name;
    QString symbol;
    QString note; // stored with the unit, read by nothing
    int32_t flags = 0;
    std::vector<CConversionTerm> steps;
};

struct CConverterInfo {
    QString name;
    QString source;
    QString path;
    QString defaultFrom;
    QString defaultTo;
    int loaded = 0;
    int listIndex = -1;
};

class CConverterData {
public:
    enum { LOAD_FAILED = DATA_LOAD_FAILED, LOAD_DONE = DATA_LOAD_DONE, LOAD_ALREADY = DATA_LOAD_ALREADY };
    // Results of Convert.
    enum { CONVERT_FAILED = -1, CONVERT_APPROXIMATE = 1, CONVERT_EXACT = 2 };

    CConverterData() = default;
    explicit CConverterData(const QString& path) { m_info.path = path; }

    // Loads the file once: LOAD_DONE now, LOAD_ALREADY before, LOAD_FAILED
    // (the load error is reported; the next call tries again).
    int Load();
    int LoadFrom(CFileObject& file);
    // Empties the category; the path and the list index stay.
    void Clear();
    void ShowLoadError(bool newerVersion);

    // Converts value in place from one unit to another. CONVERT_EXACT or
    // CONVERT_APPROXIMATE; CONVERT_FAILED for an unloaded category, a unit
    // index outside the list, or a failing step (then value is 0 and
    // g_nHPAError holds the step's code).
    int Convert(CHPANumber& value, int from, int to) const;

    // The unit's symbol trimmed, "(No Symbol)" when nothing is left; false
    // (out unchanged) for an unloaded category or an index outside.
    bool GetUnitSymbol(QString& out, int unit) const;
    // The unit preselected on the from side (or the to side): the first unit
    // whose name equals the default name ignoring case, -1 when none.
    int DefaultUnitIndex(bool fromSide) const;
    // The text of the category list: the file name without folder and
    // extension, or the name where there is no path.
    QString CategoryText() const;

    bool IsLoaded() const { return m_info.loaded != 0; }
    const CConverterInfo& Info() const { return m_info; }
    CConverterInfo& Info() { return m_info; }
    const std::vector<CConverterUnit>& Units() const { return m_units; }

private:
    // The parts of this object the shared data-file load works on.
    CDataFileLoad Loader();
    DataReadResult ReadRecords(CControlFile& records);

    CConverterInfo m_info;
    std::vector<CConverterUnit> m_units;
};

class CConverterList {
public:
    // Creates one category per file, in order; loads none. 1 on the first
    // call, 0 afterwards.
    int Build(const QStringList& files);
    bool IsBuilt() const { return m_built; }
    int Count() const { return static_cast<int>(m_categories.size()); }
    CConverterData* At(int index) const;
    // Forgets every category, so that the next Build lists the folders again
    // (tests; no window may be using a category).
    void ClearForTesting();

    CConverterList() = default;
    ~CConverterList();
    CConverterList(const CConverterList&) = delete;
    CConverterList& operator=(const CConverterList&) = delete;

private:
    std::vector<CConverterData*> m_categories;
    bool m_built = false;
};

// The one list of the process; it lives until the program ends.
CConverterList& ConverterList();
// Builds the process-wide list from the "Converter Calculator" data folders.
int BuildConverterList();
CConverterData* GetConverterData(int index);
