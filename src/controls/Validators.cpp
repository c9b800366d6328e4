/*
 * Provides text checks and tidying for input fields. CStringValidator limits only the length.
 * CNumberValidator checks characters, sign and point positions and the range for each part of the
 * text, splitting an exponent off at the 'e', and stores the reason for a refusal in m_strMessage.
 * Tidy normalises text by dropping whitespace, properly grouped commas and leading zeros.
 * LeadingDouble and LeadingInt read the number at the start of a text, giving 0 when there is
 * none.
 */
#include "controls/Validators.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>

bool CStringValidator::Validate(const QString& text)
{
    // A limit of 0 means no limit. For example, with limit 2, "12" passes and "123" is refused as
    // too long.
    if (m_nMaxLength == 0 || text.size() <= m_nMaxLength)
        return true;
    m_strMessage = QString::fromLatin1(ValidatorText::kTooLong);
    return false;
}

// String texts are left as they are; the text before an insertion does not matter.
void CStringValidator::Normalise(QString&) const {}

void CStringValidator::NormaliseInserted(QString& text, const QString&) const { Normalise(text); }

namespace {

// True for texts that hold no digit yet; IsIncomplete treats these as a pending 0.
bool IsBare(const QString& part)
{
    return part.isEmpty() || part == QLatin1String("-") || part == QLatin1String("+") || part == QLatin1String(".") ||
           part == QLatin1String("-.") || part == QLatin1String("+.");
}

// An empty part, a lone sign or a lone point stand while typing, whatever the
// range; anything longer ("-.", an exponent's digits) is held to it.
bool IsExemptFromRange(const QString& part)
{
    return part.isEmpty() || part == QLatin1String("-") || part == QLatin1String("+") || part == QLatin1String(".");
}

} // namespace

bool CNumberValidator::CheckNumber(const QString& part, bool allowSign, bool allowDecimal, bool isExponent)
{
    // Two points are refused only when decimals are allowed. Otherwise, the first point is already
    // caught in the loop with the no-decimals message.
    if (allowDecimal && part.count(QLatin1Char('.')) > 1) {
        m_strMessage = QString::fromLatin1(ValidatorText::kSecondPoint);
        return false;
    }
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar c = part.at(i);
        // A sign may stand only at index 0: "1-2" is refused with the sign-at-start message. Where
        // signs are not allowed, a leading '-' gets the no-negative message and any other sign
        // gets only-numbers.
        if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            if (allowSign) {
                if (i == 0)
                    continue;
                m_strMessage = QString::fromLatin1(ValidatorText::kSignAtStart);
            } else {
                m_strMessage = QString::fromLatin1(i == 0 && c == QLatin1Char('-') ? ValidatorText::kNoNegative
                                                                                   : ValidatorText::kOnlyNumbers);
            }
            return false;
        }
        if (c == QLatin1Char('.')) {
            if (allowDecimal)
                continue;
            // A point in the exponent part gets its own message.
            m_strMessage =
                QString::fromLatin1(isExponent ? ValidatorText::kExponentDecimals : ValidatorText::kNoDecimals);
            return false;
        }
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            continue;
        m_strMessage = QString::fromLatin1(ValidatorText::kOnlyNumbers);
        return false;
    }
    // The range applies to the value of every part, mantissa and exponent.
    if (HasRange() && !IsExemptFromRange(part)) {
        // For example, with range 1..12, "0" and "13" are refused, while "" still passes. The
        // message shows the bounds truncated to ints.
        const double v = LeadingDouble(part);
        if (v < m_dMinimum || v > m_dMaximum) {
            m_strMessage =
                QString::asprintf(ValidatorText::kRange, static_cast<int>(m_dMinimum), static_cast<int>(m_dMaximum));
            return false;
        }
    }
    return true;
}

bool CNumberValidator::Validate(const QString& original)
{
    // Lowercasing makes 'E' count as the exponent mark. The mantissa always allows a point, and
    // the exponent always allows a sign but no point. For example, "1.5e-3" is checked as "1.5"
    // and "-3", each against the range.
    const QString text = original.toLower();
    if (m_bAllowExponent) {
        const qsizetype e = text.indexOf(QLatin1Char('e'));
        if (e >= 0)
            return CheckNumber(text.left(e), m_bAllowSign, true, false) &&
                   CheckNumber(text.mid(e + 1), true, false, true);
        return CheckNumber(text, m_bAllowSign, true, false);
    }
    return CheckNumber(text, m_bAllowSign, m_bAllowDecimal, false);
}

bool CNumberValidator::IsIncomplete(const QString& text) const
{
    // Bare texts stand for 0 when committed; a range may refuse that.
    if (!HasRange())
        return false;
    // Whitespace is ignored. For example, with range 1..12, an empty field is incomplete; with 0
    // inside the range, or with no range, it is not.
    QString t = text.trimmed();
    return IsBare(t) && (0 < m_dMinimum || 0 > m_dMaximum);
}

void CNumberValidator::Normalise(QString& text) const { Tidy(text, Start::OfNumber); }

void CNumberValidator::NormaliseInserted(QString& text, const QString& before) const
{
    const bool inside =
        std::any_of(before.begin(), before.end(), [](QChar c) { return c.isDigit() || c == QLatin1Char('.'); });
    Tidy(text, inside ? Start::InsideNumber : Start::OfNumber);
}

void CNumberValidator::Tidy(QString& text, Start start) const
{
    // An empty text becomes "0".
    if (text.isEmpty()) {
        text = QStringLiteral("0");
        return;
    }
    // Commas are group separators only where they stand in proper groups of
    // three; anywhere else they stay and the validator refuses them.
    const bool dropCommas = CommasGroupProperly(text);
    QString kept;
    // Leading zeros are dropped only at the start of a number, and a sign does not end that start.
    // For example, "-007" becomes "-7", "000" becomes "0", "0.5" becomes "0.5" (the dropped zero
    // is put back), ".5" becomes "0.5" and "-.5" becomes "-0.5". Inside a number, zeros are kept.
    bool leading = start == Start::OfNumber;
    for (const QChar c : text) {
        if (c == QLatin1Char('\b') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char(' '))
            continue;
        if (c == QLatin1Char(',') && dropCommas)
            continue;
        if (leading) {
            if (c == QLatin1Char('0'))
                continue;
            if (c.isDigit() || c == QLatin1Char('.'))
                leading = false;
        }
        kept += c;
    }
    // A number starts with a digit before its point; inside one, the
    // number's own digits come before the text.
    if (kept.isEmpty())
        kept = QStringLiteral("0");
    else if (start == Start::OfNumber && kept.startsWith(QLatin1Char('.')) && kept.size() > 1)
        kept.prepend(QLatin1Char('0'));
    else if (start == Start::OfNumber && kept.startsWith(QLatin1String("-.")))
        kept = QStringLiteral("-0") + kept.mid(1);
    text = kept;
}

bool CommasGroupProperly(const QString& raw)
{
    // Text without commas passes.
    if (!raw.contains(QLatin1Char(',')))
        return true;
    QString text = raw;
    // Removes the same whitespace characters that Tidy skips, so both look at the same text.
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\b'));
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    // The integer part runs to the first character that is neither a digit nor a comma.
    qsizetype end = i;
    while (end < text.size() && (text.at(end).isDigit() || text.at(end) == QLatin1Char(',')))
        ++end;
    if (text.indexOf(QLatin1Char(','), end) >= 0)
        return false; // a comma after the integer part
    // The first group needs 1 to 3 digits and each later group exactly 3. "1,234,567" and
    // "1,234.5" pass; "12,34", ",123" and "1.2,3" fail.
    const QStringList groups = text.mid(i, end - i).split(QLatin1Char(','));
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const qsizetype len = groups.at(g).size();
        if (g == 0 ? (len < 1 || len > 3) : len != 3)
            return false;
    }
    return true;
}

namespace {

// The span of the leading number the C library would read.
qsizetype LeadingNumberEnd(const QString& text, qsizetype& start, bool allowFraction)
{
    // Skips leading whitespace. A span with no digits returns start, so callers see it as empty.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        ++i;
        ++digits;
    }
    // For the integer form, the span stops at the first non-digit: "12.5" gives end 2.
    if (!allowFraction)
        return digits ? i : start;
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
            ++i;
            ++digits;
        }
    }
    if (!digits)
        return start;
    // An exponent is included only when digits follow it: "3e" ends after the 3, while "3e+2" is
    // taken whole. A fraction with no integer digits, such as "-.5", still counts.
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < text.size() && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        qsizetype expDigits = 0;
        while (j < text.size() && text.at(j) >= QLatin1Char('0') && text.at(j) <= QLatin1Char('9')) {
            ++j;
            ++expDigits;
        }
        if (expDigits)
            i = j;
    }
    return i;
}

} // namespace

double LeadingDouble(const QString& text)
{
    qsizetype start = 0;
    const qsizetype end = LeadingNumberEnd(text, start, true);
    if (end <= start)
        return 0;
    QString number = text.mid(start, end - start);
    // A trailing point is removed, so "5." converts as "5".
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    bool ok = false;
    const double v = number.toDouble(&ok);
    // A failed conversion gives 0.
    return ok ? v : 0;
}

int LeadingInt(const QString& text)
{
    qsizetype start = 0;
    const qsizetype end = LeadingNumberEnd(text, start, false);
    if (end <= start)
        return 0;
    bool ok = false;
    const long long v = text.mid(start, end - start).toLongLong(&ok);
    // A value too large for long long gives INT_MIN for a leading '-' and INT_MAX otherwise.
    // Values within long long are clamped, so "3000000000" gives INT_MAX.
    if (!ok) // too many digits
        return text.at(start) == QLatin1Char('-') ? INT_MIN : INT_MAX;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}
