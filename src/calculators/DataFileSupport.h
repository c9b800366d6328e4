#pragma once
// Small pieces shared by the readers of the calculators' data files (.elem,
// .conv): strict number texts, saturating digit runs, opening a file behind
// its signature, and the load-error report.
#include "foundation/DataLoadError.h"
#include "foundation/HPANumber.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class CControlFile;
class CFileObject;

// True when the text is one decimal number: blanks, an optional sign, digits
// with at most one decimal point (at least one digit), an optional exponent
// "e"/"E" with optional sign and digits, blanks. Anything else (an empty
// text, "12abc", "1.2.3", "--1") is not a number.
bool IsNumberText(const QString& text);

// The value of a run of decimal digits, saturating at INT32_MAX.
int32_t SaturatingDigitValue(const QChar* digits, qsizetype n);

// The not-a-number pattern the number parser gives for a text without digits
// (exponent word 0, mantissa not zero).
bool IsHPANotANumber(const CHPANumber& value);

// Typed reads of a record container; false when the record is missing or of
// another type (consumed all the same).
bool ReadRecordText(CControlFile& records, int key, QString& out);
bool ReadRecordInt(CControlFile& records, int key, int32_t& out);
bool ReadRecordByte(CControlFile& records, int key, uint8_t& out);

// Checks the 20-byte signature and reads the one record block that follows;
// false on a wrong signature, a damaged block or any file error.
bool ReadSignedRecordBlock(CFileObject& file, const char* magic, CControlFile& records);

// The file-name part of a path: after the last '/' or '\'; empty when the
// path holds neither.
QString DataFileNamePart(const QString& path);

