#pragma once
// Element databases (.elem files): a table of symbols with their masses,
// optionally followed by terminal groups that the molar-mass window can put
// at either end of a formula. The program only reads these files.
//
// A composition-based database describes each entry by the elements it is
// made of (pairs of atomic number and count); such formulas are weighed by
// their element composition against a periodic-table database.
#include "core/DataFileSupport.h"
#include "core/HPANumber.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class CControlFile;
class CFileObject;

// Record keys of an element database file.
enum : int {
    ELEM_KEY_TITLE = 1700,
    ELEM_KEY_VERSION_MAJOR = 1701,
    ELEM_KEY_VERSION_MINOR = 1702,
    ELEM_KEY_SOURCE = 1703,
    ELEM_KEY_ENTRY_COUNT = 1704,
    ELEM_KEY_MASS_OFFSET = 1705,
    ELEM_KEY_UNIT = 1706,
    ELEM_KEY_DECIMALS = 1707,
    ELEM_KEY_FIXED_DECIMALS = 1708,
    ELEM_KEY_BRACKETS_ALLOWED = 1709,
    ELEM_KEY_COUNTS_ALLOWED = 1710,
    ELEM_KEY_START_LABEL = 1711,
    ELEM_KEY_END_LABEL = 1712,
    ELEM_KEY_NUMBER_HEADING = 1713,
    ELEM_KEY_ENTRY_NUMBER = 1714,
    ELEM_KEY_ENTRY_SYMBOL = 1715,
    ELEM_KEY_ENTRY_NAME = 1716,
    ELEM_KEY_ENTRY_MASS = 1717,
    ELEM_KEY_ENTRY_FLAGS = 1718,
    ELEM_KEY_COMPOSITION_BASED = 1719,
    ELEM_KEY_ENTRY_COMPOSITION = 1720,
    ELEM_KEY_BREAKDOWN_BY_COMPOSITION = 1721,
    ELEM_KEY_CARBON_FIRST = 1722,
    ELEM_KEY_SEPARATORS = 1723,
};

// Entry flags (record 1718).
enum : int32_t {
    ELEM_FLAG_START_GROUP = 1,
    ELEM_FLAG_END_GROUP = 2,
    ELEM_FLAG_DEFAULT_START = 4,
    ELEM_FLAG_DEFAULT_END = 8,
};

// Versions read: 0.x, 1.0 and 1.1.
inline constexpr uint32_t ELEM_VERSION_MAJOR = 1;
inline constexpr uint32_t ELEM_VERSION_MINOR = 1;

// Element slots of a composition: atomic numbers 0..118 (0 for "unknown").
inline constexpr int kElementSlots = 119;

struct CElementPair {
    int32_t atomicNumber = 0;
    int32_t count = 0;
    friend bool operator==(const CElementPair&, const CElementPair&) = default;
};

// Splits a composition text such as "6,2|1,3" into pairs. Pairs are
// separated by '|', the two numbers of a pair by any one character; each
// number is a run of digits (none reads as 0, long runs saturate). Pairs
// beyond the end of the text keep 0 and 0.
std::vector<CElementPair> ParseElementComposition(const QString& text);

struct CElementEntry {
    QString number; // entry number text, the atomic number for elements
    QString symbol;
    QString name;
    QString massText;
    CHPANumber mass;
    int32_t flags = 0;
    std::vector<CElementPair> composition;

    bool IsTerminalGroup() const { return (flags & (ELEM_FLAG_START_GROUP | ELEM_FLAG_END_GROUP)) != 0; }
};

struct CElementDatabaseInfo {
    QString path;
    int loaded = 0;
    QString title, source, unit, offsetText, numberHeading;
    int32_t decimals = 0;
    int32_t fixedDecimals = 1;
    int bracketsAllowed = 1;
    int countsAllowed = 1;
    int lastElementIndex = -1;
    QString separators;
    int carbonFirst = 0;
    int breakdownByComposition = 0;
    QString startGroupLabel, endGroupLabel;
    int hasStartGroups = 0;
    int hasEndGroups = 0;
    int compositionBased = 0;
    CHPANumber massOffset;
    int longestSymbolLength = 0;
    int listIndex = -1;
    int periodicTableFolder = 0;

    // The decimals masses are shown with: the database's own when fixed,
    // else -1 (the display settings decide).
    int MassDecimals() const { return fixedDecimals ? decimals : -1; }
    // How database lists name it: the file name without folder and
    // extension, or the title when it has no file.
    QString ListText() const;
};

class CElementDatabase {
public:
    // Results of Load.
    enum { LOAD_FAILED = DATA_LOAD_FAILED, LOAD_DONE = DATA_LOAD_DONE, LOAD_ALREADY = DATA_LOAD_ALREADY };

    CElementDatabase() = default;
    explicit CElementDatabase(const QString& path) { m_info.path = path; }

    // Loads the file at the path once: LOAD_DONE when it loaded now,
    // LOAD_ALREADY when it was loaded before, LOAD_FAILED (the load error
    // is reported and the database stays empty; the next call tries again).
    int Load();
    // The same from an open file positioned at its signature; the path is
    // only used in the error report.
    int LoadFrom(CFileObject& file);
    // Empties the database: defaults, no entries, not loaded. The path, the
    // list index and the folder flag stay.
    void Clear();
    // Clears the database and reports the load error.
    void ShowLoadError(bool newerVersion);

    bool IsLoaded() const { return m_info.loaded != 0; }
    const CElementDatabaseInfo& Info() const { return m_info; }
    CElementDatabaseInfo& Info() { return m_info; }
    const std::vector<CElementEntry>& Entries() const { return m_entries; }
    int EntryCount() const { return static_cast<int>(m_entries.size()); }

private:
    // The parts of this object the shared data-file load works on.
    CDataFileLoad Loader();
    DataReadResult ReadRecords(CControlFile& records);
    void Reset();

    CElementDatabaseInfo m_info;
    std::vector<CElementEntry> m_entries;
};

// The process-wide list of element databases.
class CElementDatabaseList {
public:
    // Builds the list from the files of the element folder and of the
    // periodic-table folder (each already in search order). Chooses the
    // default and periodic-table databases and loads both. Returns 1 on the
    // first call and 0 on every later call.
    int Build(const QStringList& elementFiles, const QStringList& periodicTableFiles);

    bool IsBuilt() const { return m_built; }
    int Count() const { return static_cast<int>(m_databases.size()); }
    // The database at a list index, or none outside the list.
    CElementDatabase* At(int index) const;
    int DefaultIndex() const { return m_defaultIndex; }
    int PeriodicTableIndex() const { return m_periodicTableIndex; }
    // The database of a stored path: the one with exactly that path, else
    // the first one with the same file name, else none.
    CElementDatabase* Find(const QString& path) const;
    // Forgets every database, so that the next Build lists the folders again
    // (tests; no window or parser may be using one).
    void ClearForTesting();

    CElementDatabaseList() = default;
    ~CElementDatabaseList();
    CElementDatabaseList(const CElementDatabaseList&) = delete;
    CElementDatabaseList& operator=(const CElementDatabaseList&) = delete;

private:
    std::vector<CElementDatabase*> m_databases;
    bool m_built = false;
    int m_defaultIndex = -1;
    int m_periodicTableIndex = -1;
};

// The one list of the process; it lives until the program ends.
CElementDatabaseList& ElementDatabaseList();
// Builds the process-wide list from the data folders ("Molar Mass
// Calculator" and "Molar Mass Calculator/Periodic Tables"): 1 on the first
// call, 0 afterwards.
int BuildElementDatabaseList();
CElementDatabase* FindElementDatabase(const QString& path);
