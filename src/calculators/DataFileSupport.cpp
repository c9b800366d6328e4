/*
 * Provides the readers of the data files with small checks and reads. It has a strict scan of
 * number texts, a conversion of digit runs into capped integers, and a test on the words of a
 * parsed number. Typed record reads give false for a missing record, and a signature check is
 * followed by one record block, with file exceptions turned into false.
 */
#include "calculators/DataFileSupport.h"

#include "foundation/ControlFile.h"
#include "foundation/ModeFile.h"

#include <limits>
#include <utility>

// Scans with a single index and accepts only when the scan ends exactly at the end of the text. "
// 1.5e-3 " passes; ".e5" fails because it has no mantissa digits, and "1e" fails because it has no
// exponent digits.
bool IsNumberText(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto isBlank = [&](qsizetype k) { return text[k] == QLatin1Char(' ') || text[k] == QLatin1Char('\t'); };
    auto isDigit = [&](qsizetype k) { return text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9'); };
    while (i < n && isBlank(i))
        ++i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (i < n && isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        int expDigits = 0;
        while (i < n && isDigit(i)) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    while (i < n && isBlank(i))
        ++i;
    return i == n;
}

int32_t SaturatingDigitValue(const QChar* digits, qsizetype n)
{
    // The value is accumulated in 64 bits, so the check after each digit catches the overflow
    // before anything wraps. For example, "9999999999" passes INT32_MAX at its tenth digit and
    // returns INT32_MAX, and an empty run gives 0. Every character is taken to be 0–9.
    int64_t value = 0;
    for (qsizetype i = 0; i < n; ++i) {
        value = value * 10 + (digits[i].unicode() - '0');
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

bool IsHPANotANumber(const CHPANumber& value)
{
    if (value.w[0] != 0)
        return false;
    for (int i = 1; i < 8; ++i) {
        if (value.w[i] != 0)
            return true;
    }
    return false;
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

bool ReadSignedRecordBlock(CFileObject& file, const char* magic, CControlFile& records)
{
    try {
        // The signature is checked first, so a wrong one reads no block; a CFileException from
        // either step becomes false, while other exceptions pass on.
        return CheckFileMagic(file, magic) && records.Load(file);
    } catch (const CFileException&) {
        return false;
    }
}

QString DataFileNamePart(const QString& path)
{
    // Whichever separator comes last wins, so a path like a/b\c.elem gives "c.elem"; the maximum
    // is negative only when both searches find nothing.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QString() : path.mid(slash + 1);
}

