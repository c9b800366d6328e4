/*
 * Runs the shared load path of the data files. LoadDataFile opens the file and hands it to
 * LoadDataFileFrom, which empties the object, reads the signed record block, lets the object's
 * readRecords fill it and sets the loaded flag only on Ok. Every failure goes through
 * FailDataFileLoad, which empties the object again and reports a CDataLoadError through
 * ReportDataLoadError, marked either newer or corrupt, never both.
 */
#include "core/DataFileSupport.h"

#include "core/ControlFile.h"
#include "core/ModeFile.h"

#include <limits>
#include <utility>

// The value is built in 64 bits and returns at the first digit that pushes it past INT32_MAX, so a
// run of any length cannot overflow; for example, "2147483648" gives 2147483647. The caller must
// pass digits only; n of 0 gives 0.
int32_t SaturatingDigitValue(const QChar* digits, qsizetype n)
{
    int64_t value = 0;
    for (qsizetype i = 0; i < n; ++i) {
        value = value * 10 + (digits[i].unicode() - '0');
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

bool ReadRecordText(CControlFile& records, int key, QString& out)
{
    return records.GetData(&out, CF_TYPE_TEXT, key) != 0;
}

bool ReadRecordInt(CControlFile& records, int key, int32_t& out)
{
    return records.GetData(&out, CF_TYPE_INT, key) != 0;
}

bool ReadRecordByte(CControlFile& records, int key, uint8_t& out)
{
    return records.GetData(&out, CF_TYPE_BYTE, key) != 0;
}

DataReadResult ReadDataFileVersion(CControlFile& records, int majorKey, int minorKey, uint32_t newestMajor,
                                   uint32_t newestMinor)
{
    int32_t major = 0, minor = 0;
    if (!ReadRecordInt(records, majorKey, major) || !ReadRecordInt(records, minorKey, minor))
        return DataReadResult::Damaged;
    // For example, a stored major of -1 becomes 4294967295 here and is reported as Newer.
    const uint32_t umajor = static_cast<uint32_t>(major), uminor = static_cast<uint32_t>(minor);
    if (umajor > newestMajor || (umajor == newestMajor && uminor > newestMinor))
        return DataReadResult::Newer;
    return DataReadResult::Ok;
}

QString DataFileNamePart(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QString() : path.mid(slash + 1);
}

void FailDataFileLoad(const CDataFileLoad& load, bool newerVersion)
{
    // Empties the object before reporting, so a half-filled read is never left behind.
    load.clear();
    CDataLoadError error;
    error.path = load.path;
    error.kind = QString::fromLatin1(load.kind);
    error.newerVersion = newerVersion;
    error.corrupt = !newerVersion;
    ReportDataLoadError(error);
}

int LoadDataFile(const CDataFileLoad& load)
{
    // A loaded object is left untouched and the file is not even opened.
    if (load.loaded)
        return DATA_LOAD_ALREADY;
    CModeFile file;
    if (!file.OpenForLoad(load.path)) {
        FailDataFileLoad(load, false);
        return DATA_LOAD_FAILED;
    }
    return LoadDataFileFrom(file, load);
}

int LoadDataFileFrom(CFileObject& file, const CDataFileLoad& load)
{
    if (load.loaded)
        return DATA_LOAD_ALREADY;
    // Emptying first keeps records of this read from mixing with whatever the object held.
    load.clear();
    CControlFile records;
    // A bad signature or record block reads as Damaged without calling readRecords.
    const DataReadResult result =
        ReadSignedRecordBlock(file, load.magic, records) ? load.readRecords(records) : DataReadResult::Damaged;
    if (result != DataReadResult::Ok) {
        FailDataFileLoad(load, result == DataReadResult::Newer);
        return DATA_LOAD_FAILED;
    }
    // Set only after Ok, so after any failure the next call reads the file again.
    load.loaded = 1;
    return DATA_LOAD_DONE;
}
