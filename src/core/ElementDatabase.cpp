/*
 * Reads element database files and keeps the list of them. ParseElementComposition turns a stored
 * composition text into number pairs. CElementDatabase fills its info and entries in ReadRecords,
 * which runs inside the shared data-file load that Load and LoadFrom start through Loader.
 * CElementDatabaseList makes one database per listed file, element folder first and then the
 * periodic-table folder, and loads only the periodic table and the default when built.
 * BuildElementDatabaseList enumerates both folders into one list and builds the process-wide list
 * once.
 */
#include "core/ElementDatabase.h"

#include "core/DataFileSupport.h"
#include "core/ControlFile.h"
#include "core/DataFolders.h"

#include <algorithm>

// Pairs read as number, any one character, number, bar; for example, "6:2|1:6" gives (6,2) and
// (1,6). A non-digit where a number belongs reads as 0. When the text ends early, the remaining
// pairs keep the values a default CElementPair has. Empty text gives no pairs.
std::vector<CElementPair> ParseElementComposition(const QString& text)
{
    std::vector<CElementPair> pairs;
    if (text.isEmpty())
        return pairs;
    // One pair more than there are bars; bounded by the text's length.
    pairs.resize(static_cast<size_t>(text.count(QLatin1Char('|'))) + 1);
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto readRun = [&](int32_t& out) {
        const qsizetype start = i;
        while (i < n && p[i] >= QLatin1Char('0') && p[i] <= QLatin1Char('9'))
            ++i;
        out = SaturatingDigitValue(p + start, i - start);
    };
    for (CElementPair& pair : pairs) {
        if (i >= n)
            break;
        readRun(pair.atomicNumber);
        if (i < n)
            ++i; // the character between the two numbers
        if (i >= n)
            break;
        readRun(pair.count);
        if (i < n)
            ++i; // the bar
    }
    return pairs;
}

void CElementDatabase::Reset()
{
    // Keeps path, list index and folder flag so a cleared database can still be found and loaded
    // again; everything else, the loaded flag included, returns to its default.
    CElementDatabaseInfo fresh;
    fresh.path = m_info.path;
    fresh.listIndex = m_info.listIndex;
    fresh.periodicTableFolder = m_info.periodicTableFolder;
    m_info = fresh;
}

void CElementDatabase::Clear()
{
    Reset();
    m_entries.clear();
    // shrink_to_fit also gives back the memory a large table held.
    m_entries.shrink_to_fit();
}

CDataFileLoad CElementDatabase::Loader()
{
    // The result refers to m_info.path and m_info.loaded and captures this, so it is only valid
    // while this database lives.
    return {MAGIC_ELEMENTS, "Elements",          m_info.path,
            m_info.loaded,  [this] { Clear(); }, [this](CControlFile& records) { return ReadRecords(records); }};
}

void CElementDatabase::ShowLoadError(bool newerVersion) { FailDataFileLoad(Loader(), newerVersion); }

int CElementDatabase::Load() { return LoadDataFile(Loader()); }

int CElementDatabase::LoadFrom(CFileObject& file) { return LoadDataFileFrom(file, Loader()); }

DataReadResult CElementDatabase::ReadRecords(CControlFile& r)
{
    // The version pair comes first; Damaged or Newer ends the read before any header field is
    // taken.
    const DataReadResult version =
        ReadDataFileVersion(r, ELEM_KEY_VERSION_MAJOR, ELEM_KEY_VERSION_MINOR, ELEM_VERSION_MAJOR, ELEM_VERSION_MINOR);
    if (version != DataReadResult::Ok)
        return version;

    uint8_t brackets = 0, counts = 0, composition = 0, byComposition = 0, carbonFirst = 0;
    int32_t entryCount = 0;
    CElementDatabaseInfo& in = m_info;
    // && stops at the first record that fails, so the fields after it are not read and the file
    // counts as Damaged.
    const bool header =
        ReadRecordText(r, ELEM_KEY_TITLE, in.title) && ReadRecordText(r, ELEM_KEY_SOURCE, in.source) &&
        ReadRecordText(r, ELEM_KEY_NUMBER_HEADING, in.numberHeading) && ReadRecordText(r, ELEM_KEY_UNIT, in.unit) &&
        ReadRecordText(r, ELEM_KEY_MASS_OFFSET, in.offsetText) && ReadRecordInt(r, ELEM_KEY_DECIMALS, in.decimals) &&
        ReadRecordInt(r, ELEM_KEY_FIXED_DECIMALS, in.fixedDecimals) &&
        ReadRecordByte(r, ELEM_KEY_COUNTS_ALLOWED, counts) && ReadRecordByte(r, ELEM_KEY_BRACKETS_ALLOWED, brackets) &&
        ReadRecordByte(r, ELEM_KEY_COMPOSITION_BASED, composition) &&
        ReadRecordByte(r, ELEM_KEY_BREAKDOWN_BY_COMPOSITION, byComposition) &&
        ReadRecordText(r, ELEM_KEY_START_LABEL, in.startGroupLabel) &&
        ReadRecordText(r, ELEM_KEY_END_LABEL, in.endGroupLabel) &&
        ReadRecordByte(r, ELEM_KEY_CARBON_FIRST, carbonFirst) &&
        ReadRecordText(r, ELEM_KEY_SEPARATORS, in.separators) && ReadRecordInt(r, ELEM_KEY_ENTRY_COUNT, entryCount);
    // A negative entry count is treated as damage, like a missing header record.
    if (!header || entryCount < 0)
        return DataReadResult::Damaged;
    // The byte flags are copied into the info only once the whole header has read.
    in.bracketsAllowed = brackets;
    in.countsAllowed = counts;
    in.compositionBased = composition;
    in.breakdownByComposition = byComposition;
    in.carbonFirst = carbonFirst;
    in.massOffset = HPAParseText(in.offsetText.toUtf8().constData());
    // Reset here and raised by the entry loop to the longest symbol seen, counted in UTF-16 code
    // units.
    in.longestSymbolLength = 0;

    // The count is only a claim: entries are read while their records last,
    // so a huge count in a short file fails at the first missing record
    // instead of reserving memory for it.
    m_entries.reserve(static_cast<size_t>(std::min(entryCount, r.GetCount() / 6 + 1)));
    // The reserve above is capped at one entry per six records, plus one; for example, a claimed
    // count of 1000000 with 60 records reserves 11.
    for (int32_t i = 0; i < entryCount; ++i) {
        CElementEntry e;
        QString composition;
        // Any missing entry record fails the whole file; entries read so far stay in m_entries
        // until the load's clear empties them.
        if (!ReadRecordText(r, ELEM_KEY_ENTRY_NUMBER, e.number) ||
            !ReadRecordText(r, ELEM_KEY_ENTRY_SYMBOL, e.symbol) || !ReadRecordText(r, ELEM_KEY_ENTRY_NAME, e.name) ||
            !ReadRecordText(r, ELEM_KEY_ENTRY_MASS, e.massText) || !ReadRecordInt(r, ELEM_KEY_ENTRY_FLAGS, e.flags))
            return DataReadResult::Damaged;
        // A mass that is no number ("N/A") reads as not-a-number: formulas
        // with that entry cannot be weighed, the rest of the table can.
        e.mass = HPAParseText(e.massText.toUtf8().constData());
        in.longestSymbolLength = std::max(in.longestSymbolLength, static_cast<int>(e.symbol.size()));
        // lastElementIndex is set at the first terminal-group entry while it is still -1, to the
        // index before it; if entry 118 is that entry it becomes 117. A group at entry 0 leaves it
        // at -1, so the next group entry sets it.
        if (e.IsTerminalGroup()) {
            // These fields hold the flag bit itself, not 1.
            if (e.flags & ELEM_FLAG_START_GROUP)
                in.hasStartGroups |= ELEM_FLAG_START_GROUP;
            if (e.flags & ELEM_FLAG_END_GROUP)
                in.hasEndGroups |= ELEM_FLAG_END_GROUP;
            if (in.lastElementIndex == -1)
                in.lastElementIndex = i - 1;
        }
        if (!ReadRecordText(r, ELEM_KEY_ENTRY_COMPOSITION, composition))
            return DataReadResult::Damaged;
        e.composition = ParseElementComposition(composition);
        m_entries.push_back(std::move(e));
    }
    // A table without group entries ends its elements at the last entry.
    if (in.lastElementIndex == -1)
        in.lastElementIndex = entryCount - 1;
    return DataReadResult::Ok;
}

// ---------------------------------------------------------------------------

QString CElementDatabaseInfo::ListText() const
{
    // Lists a database without a path by its title; otherwise by its file name with a trailing
    // ".elem" dropped in any case, so "C:\Data\Organic.ELEM" lists as "Organic".
    if (path.isEmpty())
        return title;
    const QString name = path.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    return name.endsWith(QStringLiteral(".elem"), Qt::CaseInsensitive) ? name.chopped(5) : name;
}

CElementDatabaseList::~CElementDatabaseList() { ClearForTesting(); }

void CElementDatabaseList::ClearForTesting()
{
    // The list owns each database; clearing also lets Build run again.
    for (CElementDatabase* db : m_databases)
        delete db;
    m_databases.clear();
    m_built = false;
    m_defaultIndex = -1;
    m_periodicTableIndex = -1;
}

CElementDatabase* CElementDatabaseList::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_databases[static_cast<size_t>(index)];
}

int CElementDatabaseList::Build(const QStringList& elementFiles, const QStringList& periodicTableFiles)
{
    // Once built, returns 0 without change until ClearForTesting runs.
    if (m_built)
        return 0;
    m_periodicTableIndex = -1;
    const int firstFolderCount = static_cast<int>(elementFiles.size());
    const QStringList all = elementFiles + periodicTableFiles;
    for (int i = 0; i < all.size(); ++i) {
        auto* db = new CElementDatabase(all[i]);
        db->Info().listIndex = i;
        // Indices at or above firstFolderCount come from the periodic-table folder.
        db->Info().periodicTableFolder = i >= firstFolderCount ? 1 : 0;
        m_databases.push_back(db);
    }

    int defaultIndex = -1;
    // The first file in either folder whose name holds "(Default)" becomes the default. The first
    // such file in the periodic-table folder becomes the periodic table; without one, the first
    // periodic-table file is used.
    for (int i = 0; i < Count(); ++i) {
        if (!DataFileNamePart(all[i]).contains(QStringLiteral("(Default)")))
            continue;
        if (defaultIndex < 0)
            defaultIndex = i;
        if (m_periodicTableIndex < 0 && i >= firstFolderCount)
            m_periodicTableIndex = i;
    }
    if (m_periodicTableIndex < 0 && Count() > firstFolderCount)
        m_periodicTableIndex = firstFolderCount;
    if (m_periodicTableIndex >= 0)
        At(m_periodicTableIndex)->Load();

    // Without a "(Default)" file the first database is the default; with an empty list nothing
    // loads and m_defaultIndex is not changed. Load results are not checked: a file that fails
    // stays listed, unloaded, and is reported as a load error.
    if (defaultIndex < 0)
        defaultIndex = 0;
    if (defaultIndex < Count()) {
        At(defaultIndex)->Load();
        m_defaultIndex = defaultIndex;
    }
    m_built = true;
    return 1;
}

CElementDatabase* CElementDatabaseList::Find(const QString& path) const
{
    const QString name = DataFileNamePart(path);
    CElementDatabase* sameName = nullptr;
    for (CElementDatabase* db : m_databases) {
        // An exact path match returns at once; otherwise the first database with the same file
        // name is returned, so a path from another folder still finds its file. An empty name
        // never matches by name.
        if (db->Info().path == path)
            return db;
        if (!sameName && !name.isEmpty() && DataFileNamePart(db->Info().path) == name)
            sameName = db;
    }
    return sameName;
}

CElementDatabaseList& ElementDatabaseList()
{
    // Never deleted, so the list's destructor does not run at exit.
    static CElementDatabaseList* list = new CElementDatabaseList; // lives until the program ends
    return *list;
}

int BuildElementDatabaseList()
{
    CElementDatabaseList& list = ElementDatabaseList();
    if (list.IsBuilt())
        return 0;
    // One file list for both folders, so a name listed from the element
    // folder is not listed again from the periodic-table folder.
    QStringList folders, files;
    GetDataSearchFolders(folders, QString::fromLatin1(DATA_KIND_ELEMENTS.folder));
    EnumerateDataFiles(files, folders, QString::fromLatin1(DATA_KIND_ELEMENTS.extension), 1);
    // firstFolderCount marks where the element-folder files end, so the two mid calls split the
    // one list back into the two lists Build takes.
    const qsizetype firstFolderCount = files.size();
    GetDataSearchFolders(folders, QString::fromLatin1(DATA_KIND_PERIODIC_TABLES.folder));
    EnumerateDataFiles(files, folders, QString::fromLatin1(DATA_KIND_ELEMENTS.extension), 0);
    return list.Build(files.mid(0, firstFolderCount), files.mid(firstFolderCount));
}

CElementDatabase* FindElementDatabase(const QString& path) { return ElementDatabaseList().Find(path); }
