#pragma once
// The rows of the breakdown list of a molar-mass result: one per database
// entry in the formula with its count, mass (or composition) and share,
// the list's title summary and the order of its columns.
#include "core/HPANumber.h"

#include <QString>

#include <array>
#include <vector>

class CFormulaParser;

struct CBreakdownRow {
    int entry = -1;
    QString number; // the entry's number text
    QString symbol;
    CHPANumber massPercent, countPercent, count, entryMass;
    bool terminal = false;
    std::array<QString, 5> cells;
    friend bool operator==(const CBreakdownRow&, const CBreakdownRow&) = default;
};

struct CBreakdownTable {
    std::vector<CBreakdownRow> rows; // database order
    bool byComposition = false;
    CHPANumber unitTotal, molarMass;
    int terminalCount = 0;
    std::array<QString, 5> captions;
    friend bool operator==(const CBreakdownTable&, const CBreakdownTable&) = default;
};

// The rows of a parser's result; empty without a database.
CBreakdownTable BuildBreakdownTable(const CFormulaParser& parser);
// The mass cell of a row in mass mode: count x entry mass (decimals -1:
// the number format of the registered control host).
QString BreakdownMassText(const CBreakdownRow& row, int decimals);
// "Breakdown (12 elements, 2 termini)".
QString BreakdownTitle(const CBreakdownTable& table, const QString& caption);
// Negative, zero or positive, by the column's rule.
int CompareBreakdownRows(const CBreakdownTable& table, const CBreakdownRow& a, const CBreakdownRow& b, int column);
// The leading whole numbers of two texts compared by their digits, so that
// long digit texts never overflow: -1, 0, 1; `bothNonZero` tells whether
// both texts begin with a number other than 0.
int CompareLeadingIntegers(const QString& a, const QString& b, bool* bothNonZero);
