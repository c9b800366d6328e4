#pragma once
// Validators of the input fields: each decides on the whole text that a
// keystroke, paste or drop would produce.
#include <QString>

class CStringValidator {
public:
    virtual ~CStringValidator() = default;
    // True when the text is acceptable; otherwise m_strMessage explains why.
    virtual bool Validate(const QString& text);
    // Tidies a text before it is inserted or committed. Does nothing here.
    virtual void Normalise(QString& text) const;
    // Tidies a text about to be inserted after before, the text left of
    // where it goes; Normalise here.
    virtual void NormaliseInserted(QString& text, const QString& before) const;
    // True for a text accepted while typing that the committed value must
    // not keep (nothing here).
    virtual bool IsIncomplete(const QString&) const { return false; }

    int m_nMaxLength = 0; // 0: no limit
    QString m_strMessage;
    QString m_strTitle = QStringLiteral("Entry Error:");
};

class CNumberValidator : public CStringValidator {
public:
    bool Validate(const QString& text) override;
    void Normalise(QString& text) const override;
    // Zeros that lead the inserted text are digits of the number when it
    // goes in after a digit or the point ("05" after "1." is 1.05).
    void NormaliseInserted(QString& text, const QString& before) const override;
    bool IsIncomplete(const QString& text) const override;

    // One part of a number (a mantissa or an exponent).
    bool CheckNumber(const QString& part, bool allowSign, bool allowDecimal, bool isExponent);
    bool HasRange() const { return m_dMinimum < m_dMaximum; }

    bool m_bAllowDecimal = true;
    bool m_bAllowSign = true;
    bool m_bAllowExponent = false;
    double m_dMaximum = 0;
    double m_dMinimum = 1; // no range while minimum >= maximum

private:
    enum class Start { OfNumber, InsideNumber };
    void Tidy(QString& text, Start start) const;
};

// Refusal texts.
namespace ValidatorText {
inline const char* const kTooLong = "Text is too long";
inline const char* const kNoNegative = "Negative numbers are not allowed";
inline const char* const kSignAtStart = "A + or - must occur at the start of the number";
inline const char* const kNoDecimals = "Decimal points are not allowed";
inline const char* const kOnlyNumbers = "Only numbers are allowed";
inline const char* const kRange = "The number must be between %d and %d";
inline const char* const kReadOnly = "This text field is read only";
inline const char* const kTitle = "Entry Error:";
inline const char* const kSecondPoint = "There is already a decimal point";
inline const char* const kExponentDecimals = "Decimals are not allowed in the exponent";
} // namespace ValidatorText

// The leading number of a text as the C library reads it (blanks, sign,
// digits, point, exponent), 0 when there is none. Independent of the locale.
double LeadingDouble(const QString& text);
// The leading integer of a text, 0 when there is none (saturated to int).
int LeadingInt(const QString& text);
// True when every comma of the text separates proper groups of three digits
// in the integer part (1,000 and 12,345,678 but not 1,5 or 1,00).
bool CommasGroupProperly(const QString& text);
