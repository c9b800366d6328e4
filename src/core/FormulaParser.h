#pragma once
// The chemical formula parser: reads a formula against one element
// database and gives the count of every database entry, the mass per mole,
// the reduced formula (database order), the elemental formula (atomic-number
// order) and, on failure, an error text with the offending part marked.
//
// The parser has no window. The formatting it would apply to the three
// fields of the molar-mass window comes back as spans over plain texts
// (subscripts and the error mark); the window applies them.
#include "core/HPANumber.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CElementDatabase;

// One formatted range of a field's text, in UTF-16 positions.
struct TFormulaSpan {
    enum Kind : int { Subscript = 1, ErrorMark = 2 };
    int start = 0;
    int length = 0;
    int kind = Subscript;
    friend bool operator==(const TFormulaSpan&, const TFormulaSpan&) = default;
};

// A field's text with its subscripts.
struct TFormulaText {
    QString text;
    std::vector<TFormulaSpan> spans;
    void Clear()
    {
        text.clear();
        spans.clear();
    }
    void AppendPlain(const QString& s) { text += s; }
    void AppendSubscript(const QString& s);
};

// One node of the parse tree. The root is a member of the parser; every
// other node is owned by its parent. Freeing a tree never recurses, so a
// deep tree cannot overflow the stack.
struct TGroup {
    char16_t bracket = 0;           // 0 for a segment, else the opening bracket
    CHPANumber multiplier;          // 1 at creation
    std::vector<CHPANumber> counts; // one per database entry, empty until used
    CHPANumber total;               // mass of the node, set by ComputeTotals
    std::vector<std::unique_ptr<TGroup>> children;

    TGroup();
    ~TGroup();
    TGroup(const TGroup&) = delete;
    TGroup& operator=(const TGroup&) = delete;
    // Frees every node below this one, depth first, without recursion.
    void FreeChildren();
};

class CFormulaParser {
public:
    // Nesting of brackets beyond this depth is refused ("Invalid Formula"
    // at the bracket that goes too deep).
    static constexpr int kMaxBracketDepth = 128;
    // Longer input is refused ("Invalid Formula" from this position on).
    static constexpr int kMaxFormulaLength = 4096;

    CFormulaParser();
    ~CFormulaParser();
    CFormulaParser(const CFormulaParser&) = delete;
    CFormulaParser& operator=(const CFormulaParser&) = delete;

    // Attaches a database (or none); the entry totals start at zero.
    void SetDatabase(CElementDatabase* database);
    // Empties the parse: tree, totals, entry totals. The error text, the
    // element totals, the elemental text and the terminal rows stay.
    void Reset();
    // Parses a formula and fills every result; false with an error text on
    // failure.
    bool Calculate(const QString& text);
    // The terminal groups as database rows (-1 none). Before a result exists
    // only stores them; afterwards recomputes the results with them, as a
    // new Calculate would.
    void SetTerminalGroups(int startRow, int endRow);
    // The database's mass unit text, or an empty text.
    QString GetUnitText() const;
    // True when the result weighs an entry whose mass (or the database's
    // offset) is no number: its molar mass is then unknown.
    bool WeighsUnknownMass() const;

    // Results.
    const QString& ErrorText() const { return m_errorText; }
    const CHPANumber& MolarMass() const { return m_root.total; }
    const CHPANumber& UnitTotal() const { return m_unitTotal; }
    const std::vector<CHPANumber>& EntryTotals() const { return m_entryTotals; }
    const std::array<CHPANumber, 119>& ElementTotals() const { return m_elementTotals; }
    int DistinctCount() const { return m_distinctCount; }
    int StartGroupRow() const { return m_startRow; }
    int EndGroupRow() const { return m_endRow; }
    const QString& InputCopy() const { return m_inputCopy; }
    const QString& ElementalText() const { return m_elementalText; }
    CElementDatabase* Database() const { return m_database; }
    int DatabaseIndex() const { return m_databaseIndex; }

    // What the three fields show: the input's subscripts and error mark, the
    // reduced formula and the elemental formula (the error text on failure).
    const std::vector<TFormulaSpan>& InputSpans() const { return m_inputSpans; }
    const TFormulaText& ReducedField() const { return m_reduced; }
    const TFormulaText& ElementalField() const { return m_elemental; }

    // The fixed symbol table: index 0 "?", 1..118 the elements.
    static const char* ElementSymbol(int atomicNumber);

private:
    bool ParseSegment(TGroup* segment, int depth);
    bool ParseGroup(TGroup* group, int depth);
    int Peek();
    bool ReadNumber(CHPANumber& value, bool subscript);
    int MatchEntry(int& length) const;
    void Fail(const char* text, int wrappedStart);
    void MarkError(int inputStart);
    void AddCount(TGroup* node, int entry, const CHPANumber& count);
    void ComputeTotals();
    CHPANumber Accumulate(TGroup* node, const CHPANumber& outer);
    void AddComposition(int entry, const CHPANumber& count);
    void FinishResults();
    void WriteElementalFormula();
    void ZeroResults();
    void BuildSymbolIndex();
    bool IsOpenBracket(int c) const;
    bool IsCloseBracket(int c) const;
    bool IsSeparator(int c) const;
    bool Matches(int open, int close) const;

    int m_databaseIndex = -1;
    CElementDatabase* m_database = nullptr;
    QString m_openBrackets, m_closeBrackets;
    std::array<CHPANumber, 119> m_elementTotals{};
    QString m_elementalText;
    TGroup m_root;
    int m_distinctCount = 0;
    int m_startRow = -1, m_endRow = -1;
    std::vector<CHPANumber> m_entryTotals;
    std::vector<CHPANumber> m_formulaTotals; // entry totals of the formula alone
    CHPANumber m_formulaMass;                // root total before terminal groups
    bool m_haveResult = false;
    CHPANumber m_unitTotal;
    QString m_wrapped;
    QString m_inputCopy;
    int m_cursor = 0;
    QString m_errorText;

    std::vector<TFormulaSpan> m_inputSpans;
    TFormulaText m_reduced;
    TFormulaText m_reducedBody; // the reduced formula without terminal groups
    TFormulaText m_elemental;

    // Entries that take part in matching, by the first UTF-16 unit of their
    // symbol (ASCII by value, anything else in one shared bucket): longest
    // symbol first, then database order.
    std::array<std::vector<int>, 129> m_symbolIndex;
    const CElementDatabase* m_indexedDatabase = nullptr;
    int m_indexedEntryCount = -1;
    int m_indexedLast = -2;
};
