#pragma once
// Small pieces shared by the readers of the calculators' data files (.elem,
// .conv): strict number texts, saturating digit runs, opening a file behind
// its signature, the version check, the load itself and the load-error
// report.
#include "core/DataLoadError.h"
#include "core/HPANumber.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class CControlFile;
class CFileObject;

// The value of a run of decimal digits, saturating at INT32_MAX.
int32_t SaturatingDigitValue(const QChar* digits, qsizetype n);


// Typed reads of a record container; false when the record is missing or of
// another type (consumed all the same).
bool ReadRecordText(CControlFile& records, int key, QString& out);
bool ReadRecordInt(CControlFile& records, int key, int32_t& out);
bool ReadRecordByte(CControlFile& records, int key, uint8_t& out);

// How the records of a data file read.
enum class DataReadResult { Ok, Damaged, Newer };

// Reads the version pair at the head of a data file's records: Damaged when
// either record is missing, Newer when above newestMajor.newestMinor (both
// numbers taken as unsigned, so a negative one is a huge version), else Ok.
DataReadResult ReadDataFileVersion(CControlFile& records, int majorKey, int minorKey, uint32_t newestMajor,
                                   uint32_t newestMinor);

// The file-name part of a path: after the last '/' or '\'; empty when the
// path holds neither.
QString DataFileNamePart(const QString& path);

// Results of a data file's load.
enum : int { DATA_LOAD_FAILED = 0, DATA_LOAD_DONE = 1, DATA_LOAD_ALREADY = 2 };

// What the load of a data file needs of the object it fills; the load runs
// the same way for every kind.
struct CDataFileLoad {
    const char* magic;           // the signature at the head of the file
    const char* kind;            // the kind as the load error names it: "Elements", "Converter"
    const QString& path;         // the file, named in the load error; emptying keeps it
    int& loaded;                 // the object's flag: 1 once loaded
    std::function<void()> clear; // empties the object
    std::function<DataReadResult(CControlFile&)> readRecords; // fills it from the records
};

// Loads the file at load.path once: DATA_LOAD_DONE when it loaded now,
// DATA_LOAD_ALREADY when it was loaded before, DATA_LOAD_FAILED (the object
// is emptied and the load error reported; the next call tries again).
int LoadDataFile(const CDataFileLoad& load);
// The same from an open file positioned at its signature.
int LoadDataFileFrom(CFileObject& file, const CDataFileLoad& load);
// Empties the object and reports the load error: a newer version, else a
// damaged file.
void FailDataFileLoad(const CDataFileLoad& load, bool newerVersion);
