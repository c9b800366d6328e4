#pragma once
// Fixtures of the calculator tests: data files built record by record in
// memory, the generated data files of the build, and a recorder of load
// errors.
#include "core/DataFileSupport.h"
#include "core/FormulaParser.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace CalcTest {

// The records of one data file, in order, with its signature.
class RecordList {
public:
    RecordList& Text(int key, const QString& value);
    RecordList& Int(int key, int32_t value);
    RecordList& Byte(int key, uint8_t value);
    // Removes the n-th record with the key (0 the first).
    RecordList& Remove(int key, int nth = 0);
    // Replaces the n-th record with the key by a text / an integer.
    RecordList& ReplaceText(int key, const QString& value, int nth = 0);
    RecordList& ReplaceInt(int key, int32_t value, int nth = 0);
    // Signature and record block, as written by the container.
    QByteArray Bytes(const char* magic) const;

private:
    struct Rec {
        int key;
        int type;
        QString text;
        int32_t number;
    };
    Rec* Find(int key, int nth);
    std::vector<Rec> m_recs;
};

struct ElemEntry {
    QString symbol;
    QString mass;
    int32_t flags = 0;
    QString composition;
};

struct ElemOptions {
    bool brackets = true;
    bool counts = true;
    bool compositionBased = true;
    bool carbonFirst = true;
    QString separators = QStringLiteral(".·");
    QString offset = QStringLiteral("0");
    int32_t major = 1, minor = 1;
};

RecordList ElemRecords(const std::vector<ElemEntry>& entries, const ElemOptions& options = {});

struct ConvUnit {
    QString name;
    int32_t flags = 0;
    std::vector<std::pair<int32_t, QString>> steps;
};
RecordList ConvRecords(const std::vector<ConvUnit>& units, int32_t major = 1, int32_t minor = 0);

// Where the build put the generated data files.
QString GeneratedDataDir();
QString DefaultPeriodicTablePath();
QString AminoAcidPath();
QString ConverterPath(const QString& category);

// Subscripts shown in braces: "H{2}O".
QString Render(const TFormulaText& text);

// Collects load errors while it lives.
class LoadErrorRecorder {
public:
    LoadErrorRecorder();
    ~LoadErrorRecorder();
    std::vector<CDataLoadError> errors;

private:
    DataLoadErrorHandler m_previous;
};

} // namespace CalcTest
