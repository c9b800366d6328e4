/*
 * Parses a formula text against an element database and weighs it. Calculate wraps the text in
 * '\n' and '\r', which act as the outermost bracket pair. A recursive descent (ParseSegment,
 * ParseGroup) then builds a tree of TGroup nodes: a bracket group holds one segment per
 * separator-delimited part, and a segment holds per-entry counts and a leading coefficient.
 * ComputeTotals multiplies the counts down the tree into per-entry totals and the mass;
 * FinishResults builds the reduced formula, adds the terminal groups and derives the elemental
 * formula from the entries' compositions. SetDatabase must come first; SetTerminalGroups reruns
 * only FinishResults on the saved totals.
 */
#include "core/FormulaParser.h"

#include "core/ElementDatabase.h"
#include "core/HPAFormat.h"

#include <algorithm>
#include <string>

namespace {

// Indexed by atomic number; slot 0 is the symbol used for unknown or out-of-range numbers.
const char* const kSymbols[119] = {
    "?",  "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na",  "Mg", "Al",  "Si", "P",   "S",
    "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni",  "Cu", "Zn",  "Ga", "Ge",  "As",
    "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh",  "Pd", "Ag",  "Cd", "In",  "Sn",
    "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm",  "Eu", "Gd",  "Tb", "Dy",  "Ho",
    "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au",  "Hg", "Tl",  "Pb", "Bi",  "Po",
    "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np", "Pu", "Am", "Cm",  "Bk", "Cf",  "Es", "Fm",  "Md",
    "No", "Lr", "Rf", "Db", "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Uut", "Fl", "Uup", "Lv", "Uus", "Uuo",
};

// Negative, so it never passes the c > 0 tests of the bracket and separator checks.
constexpr int kEnd = -1;

CHPANumber Zero() { return CHPANumber{}; }
CHPANumber One() { return HPAFromUInt(1); }

// A count in the formula's text is written whole, with no decimals: the
// display settings of numbers play no part in it.
QString FormatCount(const CHPANumber& value) { return FormatHPANumber(value, 0, DefaultHPAFormatSettings()); }

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

} // namespace

void TFormulaText::AppendSubscript(const QString& s)
{
    // The span starts at the text's length before the append. Example: "C" then "12" gives a span
    // at 1 with length 2.
    spans.push_back({static_cast<int>(text.size()), static_cast<int>(s.size()), TFormulaSpan::Subscript});
    text += s;
}

TGroup::TGroup() : multiplier(HPAFromUInt(1)) {}

TGroup::~TGroup() { FreeChildren(); }

void TGroup::FreeChildren()
{
    // Detach every descendant onto an explicit stack before it is destroyed,
    // so each destructor finds no children of its own.
    std::vector<std::unique_ptr<TGroup>> stack;
    stack.swap(children);
    while (!stack.empty()) {
        std::unique_ptr<TGroup> node = std::move(stack.back());
        stack.pop_back();
        for (auto& child : node->children)
            stack.push_back(std::move(child));
        // The moved-from slots are empty; clearing them leaves node with no children when it is
        // destroyed at the end of this iteration.
        node->children.clear();
    }
}

const char* CFormulaParser::ElementSymbol(int atomicNumber)
{
    if (atomicNumber < 0 || atomicNumber > 118)
        return kSymbols[0];
    return kSymbols[atomicNumber];
}

CFormulaParser::CFormulaParser() = default;
CFormulaParser::~CFormulaParser() = default;

void CFormulaParser::SetDatabase(CElementDatabase* database)
{
    m_database = database;
    // The totals are sized to the database's entries. Clearing the result stops SetTerminalGroups
    // from finishing totals that belong to the previous database.
    m_databaseIndex = database ? database->Info().listIndex : -1;
    m_entryTotals.assign(database ? static_cast<size_t>(database->EntryCount()) : 0, Zero());
    m_formulaTotals.clear();
    m_haveResult = false;
}

QString CFormulaParser::GetUnitText() const { return m_database ? m_database->Info().unit : QString(); }

void CFormulaParser::Reset()
{
    m_wrapped.clear();
    m_cursor = 0;
    m_root.FreeChildren();
    m_root.bracket = 0;
    m_root.multiplier = One();
    m_root.counts.clear();
    m_root.total = Zero();
    m_unitTotal = Zero();
    m_distinctCount = 0;
    // The database may have been loaded since it was attached.
    m_entryTotals.assign(m_database ? static_cast<size_t>(m_database->EntryCount()) : 0, Zero());
    m_formulaTotals.clear();
    m_formulaMass = Zero();
    m_haveResult = false;
    m_inputSpans.clear();
}

void CFormulaParser::ZeroResults()
{
    m_unitTotal = Zero();
    m_distinctCount = 0;
    std::fill(m_entryTotals.begin(), m_entryTotals.end(), Zero());
    m_elementTotals.fill(Zero());
    m_root.total = Zero();
    m_elementalText.clear();
}

bool CFormulaParser::IsOpenBracket(int c) const { return c > 0 && m_openBrackets.contains(QChar(c)); }
bool CFormulaParser::IsCloseBracket(int c) const { return c > 0 && m_closeBrackets.contains(QChar(c)); }
bool CFormulaParser::IsSeparator(int c) const
{
    return c > 0 && m_database && m_database->Info().separators.contains(QChar(c));
}
bool CFormulaParser::Matches(int open, int close) const
{
    const qsizetype i = m_openBrackets.indexOf(QChar(open));
    return i >= 0 && i == m_closeBrackets.indexOf(QChar(close));
}

bool CFormulaParser::Calculate(const QString& text)
{
    m_errorText.clear();
    m_reduced.Clear();
    m_reducedBody.Clear();
    m_elemental.Clear();
    if (!m_database) {
        // Reset still runs without a database, so the error result shows no parts of an earlier
        // formula.
        Reset();
        m_inputCopy = text;
        ZeroResults();
        m_errorText = QStringLiteral("No Database");
        return false;
    }
    Reset();
    m_inputCopy = text;
    m_wrapped.reserve(text.size() + 2);
    // The added '\n' and '\r' form the outer bracket pair, so the whole input parses as one group.
    // The shift they cause is why wrapped positions are one more than input positions.
    m_wrapped += QChar(u'\n');
    m_wrapped += text;
    m_wrapped += QChar(u'\r');

    const CElementDatabaseInfo& info = m_database->Info();
    if (info.bracketsAllowed) {
        m_openBrackets = QStringLiteral("({[\n");
        m_closeBrackets = QStringLiteral(")}]\r");
    } else {
        m_openBrackets = QStringLiteral("\n");
        m_closeBrackets = QStringLiteral("\r");
    }
    BuildSymbolIndex();

    bool ok;
    if (text.size() > kMaxFormulaLength) {
        // Fail takes a wrapped position, so the error mark starts at input position
        // kMaxFormulaLength and covers everything past the limit.
        Fail("Invalid Formula", kMaxFormulaLength + 1);
        ok = false;
    } else {
        ok = ParseSegment(&m_root, 0);
        // The root segment also stops at a separator or close bracket that is left after the outer
        // group has closed, so unread text here means unbalanced brackets.
        if (ok && m_cursor < m_wrapped.size()) {
            Fail("Missing Bracket", m_cursor - 1);
            ok = false;
        }
    }
    if (!ok) {
        ZeroResults();
        // On failure, both formula texts show the error message in place of a result.
        m_reduced.text = m_errorText;
        m_elemental.text = m_errorText;
        return false;
    }
    ComputeTotals();
    // Marked before FinishResults, so that a later SetTerminalGroups may finish this result again.
    m_haveResult = true;
    FinishResults();
    return true;
}

// ---------------------------------------------------------------------------
// Grammar

int CFormulaParser::Peek()
{
    const qsizetype n = m_wrapped.size();
    // Skipping blanks moves the cursor itself, so callers that read m_cursor directly call Peek
    // first.
    while (m_cursor < n && (m_wrapped[m_cursor] == QLatin1Char(' ') || m_wrapped[m_cursor] == QLatin1Char('\t')))
        ++m_cursor;
    return m_cursor < n ? m_wrapped[m_cursor].unicode() : kEnd;
}

bool CFormulaParser::ReadNumber(CHPANumber& value, bool subscript)
{
    // When false is returned, only blanks have been consumed.
    if (!m_database->Info().countsAllowed || !IsDigit(Peek()))
        return false;
    const int start = m_cursor;
    std::string digits;
    while (m_cursor < m_wrapped.size() && IsDigit(m_wrapped[m_cursor].unicode()))
        digits += static_cast<char>(m_wrapped[m_cursor++].unicode());
    // Only the digit run is handed to the number parser: a letter that
    // follows (an "e" of an element, say) is never read as an exponent.
    value = HPAParseText(digits.c_str());
    if (subscript)
        m_inputSpans.push_back({start - 1, m_cursor - start, TFormulaSpan::Subscript});
    return true;
}

int CFormulaParser::MatchEntry(int& length) const
{
    const int c = m_cursor < m_wrapped.size() ? m_wrapped[m_cursor].unicode() : kEnd;
    if (c == kEnd)
        return -1;
    // Characters from 128 up share the last bucket. Buckets are sorted longest symbol first, so
    // "He" is tried before "H" and the longest match wins.
    const std::vector<int>& bucket = m_symbolIndex[c < 128 ? c : 128];
    const auto& entries = m_database->Entries();
    const qsizetype rest = m_wrapped.size() - m_cursor;
    for (int index : bucket) {
        const QString& symbol = entries[static_cast<size_t>(index)].symbol;
        if (symbol.size() > rest)
            continue;
        if (QStringView(m_wrapped).mid(m_cursor, symbol.size()) == symbol) {
            length = static_cast<int>(symbol.size());
            return index;
        }
    }
    return -1;
}

void CFormulaParser::BuildSymbolIndex()
{
    const int count = m_database->EntryCount();
    // Only entries up to lastElementIndex can be typed in a formula; with -1 none are indexed.
    const int last = std::min(m_database->Info().lastElementIndex, count - 1);
    // The index is kept while the database, its entry count and its last element are unchanged.
    if (m_indexedDatabase == m_database && m_indexedEntryCount == count && m_indexedLast == last)
        return;
    for (auto& bucket : m_symbolIndex)
        bucket.clear();
    const auto& entries = m_database->Entries();
    for (int i = 0; i <= last; ++i) {
        const QString& symbol = entries[static_cast<size_t>(i)].symbol;
        if (symbol.isEmpty())
            continue; // an empty symbol would match without consuming anything
        const char16_t first = symbol[0].unicode();
        m_symbolIndex[first < 128 ? first : 128].push_back(i);
    }
    for (auto& bucket : m_symbolIndex) {
        // The stable sort keeps file order among symbols of equal length, so the earlier entry of
        // two equal symbols wins.
        std::stable_sort(bucket.begin(), bucket.end(), [&](int a, int b) {
            return entries[static_cast<size_t>(a)].symbol.size() > entries[static_cast<size_t>(b)].symbol.size();
        });
    }
    m_indexedDatabase = m_database;
    m_indexedEntryCount = count;
    m_indexedLast = last;
}

bool CFormulaParser::ParseSegment(TGroup* segment, int depth)
{
    CHPANumber coefficient;
    // A leading coefficient scales the whole segment. Example: in "2H2O" the segment multiplier
    // becomes 2.
    if (ReadNumber(coefficient, false))
        segment->multiplier = HPAMultiply(segment->multiplier, coefficient);

    // Bracket groups and entries may alternate, as in "H(OH)2O". The loop repeats while something
    // was read and fails on the first character that is neither a group, an entry nor a
    // terminator.
    for (;;) {
        bool matched = false;
        for (int c = Peek(); IsOpenBracket(c); c = Peek()) {
            ++m_cursor;
            if (depth >= kMaxBracketDepth + 1) {
                // The outer group counts as one level; the user's brackets
                // may nest kMaxBracketDepth deep.
                Fail("Invalid Formula", m_cursor - 1);
                return false;
            }
            auto group = std::make_unique<TGroup>();
            group->bracket = static_cast<char16_t>(c);
            TGroup* raw = group.get();
            segment->children.push_back(std::move(group));
            if (!ParseGroup(raw, depth + 1))
                return false;
            matched = true;
        }
        for (;;) {
            // Called for its blank skipping only, because MatchEntry reads at m_cursor without
            // skipping.
            Peek();
            int length = 0;
            const int entry = MatchEntry(length);
            if (entry < 0)
                break;
            m_cursor += length;
            matched = true;
            CHPANumber count;
            // A missing count and a count of zero both read as 1.
            if (!ReadNumber(count, true) || HPAIsZero(count))
                count = One();
            AddCount(segment, entry, count);
        }
        const int c = Peek();
        if (c == kEnd || IsSeparator(c) || IsCloseBracket(c))
            return true;
        if (!matched) {
            Fail("Invalid Formula", m_cursor);
            return false;
        }
    }
}

bool CFormulaParser::ParseGroup(TGroup* group, int depth)
{
    for (;;) {
        // Each separator starts a new segment with its own coefficient. Example: with '.' as a
        // separator, "CuSO4.5H2O" gives two segments, the second with multiplier 5.
        auto segment = std::make_unique<TGroup>();
        TGroup* raw = segment.get();
        group->children.push_back(std::move(segment));
        if (!ParseSegment(raw, depth))
            return false;
        const int c = Peek();
        if (c == kEnd) {
            // The text ended inside this group; the mark goes on the last wrapped character.
            Fail("Missing Bracket(s)", static_cast<int>(m_wrapped.size()) - 1);
            return false;
        }
        // The separator or close bracket is consumed before it is checked, so the error positions
        // below are m_cursor - 1.
        ++m_cursor;
        if (IsSeparator(c))
            continue;
        // A segment ends only at a separator, the end or a close bracket.
        if (!Matches(group->bracket, c)) {
            // Past the end, the final '\r' closed a user bracket, so user brackets are unclosed.
            // In the outer '\n' group, a close bracket has no open bracket. Any other mismatch
            // pairs different brackets.
            const char* text = m_cursor >= m_wrapped.size() ? "Missing Bracket(s)"
                               : group->bracket == u'\n'    ? "Missing Bracket"
                                                            : "Incorrect Bracket";
            Fail(text, m_cursor - 1);
            return false;
        }
        CHPANumber count;
        if (ReadNumber(count, true))
            group->multiplier = count;
        return true;
    }
}

void CFormulaParser::Fail(const char* text, int wrappedStart)
{
    m_errorText = QString::fromLatin1(text);
    MarkError(wrappedStart - 1);
}

void CFormulaParser::MarkError(int inputStart)
{
    // Input positions are wrapped positions less the leading '\n'.
    const int userLength = static_cast<int>(m_inputCopy.size());
    const int start = std::clamp(inputStart, 0, userLength);
    // The error mark runs from its start to the end of the input.
    m_inputSpans.push_back({start, userLength - start, TFormulaSpan::ErrorMark});
}

void CFormulaParser::AddCount(TGroup* node, int entry, const CHPANumber& count)
{
    // Counts are allocated only for nodes that hold an entry. Repeats add up, so "HOH" gives H a
    // count of 2.
    if (node->counts.empty())
        node->counts.assign(static_cast<size_t>(m_database->EntryCount()), Zero());
    CHPANumber& slot = node->counts[static_cast<size_t>(entry)];
    slot = HPAAdd(slot, count, 0);
}

// ---------------------------------------------------------------------------
// Totals

bool CFormulaParser::WeighsUnknownMass() const
{
    if (!m_database)
        return false;
    auto unknown = [](const CHPANumber& mass) {
        std::string special;
        return HPASpecialText(mass, special) != 0;
    };
    // True when the offset or the mass of any entry the formula uses is one for which
    // HPASpecialText reports special text.
    if (unknown(m_database->Info().massOffset))
        return true;
    const auto& entries = m_database->Entries();
    for (size_t i = 0; i < m_entryTotals.size() && i < entries.size(); ++i)
        if (!HPAIsZero(m_entryTotals[i]) && unknown(entries[i].mass))
            return true;
    return false;
}

void CFormulaParser::ComputeTotals()
{
    std::fill(m_entryTotals.begin(), m_entryTotals.end(), Zero());
    Accumulate(&m_root, One());
    // The database's mass offset is added once, at the root.
    m_root.total = HPAAdd(m_root.total, m_database->Info().massOffset, 0);
    // The saved totals and mass let FinishResults start over without parsing again.
    m_formulaTotals = m_entryTotals;
    m_formulaMass = m_root.total;
}

CHPANumber CFormulaParser::Accumulate(TGroup* node, const CHPANumber& outer)
{
    node->total = Zero();
    if (!node->counts.empty()) {
        const auto& entries = m_database->Entries();
        for (size_t i = 0; i < node->counts.size(); ++i) {
            if (HPAIsZero(node->counts[i]))
                continue; // adds nothing
            // The effective count is the product of the multipliers above, the count and this
            // node's multiplier. Example: "2(OH)3": the outer segment multiplier 2 and the group
            // multiplier 3 give O an effective count of 1 * 2 * 3 = 6.
            const CHPANumber effective = HPAMultiply(HPAMultiply(outer, node->counts[i]), node->multiplier);
            node->total = HPAAdd(node->total, HPAMultiply(effective, entries[i].mass), 0);
            m_entryTotals[i] = HPAAdd(m_entryTotals[i], effective, 0);
        }
    }
    const CHPANumber inner = HPAMultiply(outer, node->multiplier);
    for (auto& child : node->children)
        node->total = HPAAdd(node->total, Accumulate(child.get(), inner), 0);
    return node->total;
}

void CFormulaParser::AddComposition(int entry, const CHPANumber& count)
{
    // Only composition-based databases fill the element totals, so for other databases the
    // elemental formula stays empty.
    if (!m_database->Info().compositionBased)
        return;
    const CElementEntry& e = m_database->Entries()[static_cast<size_t>(entry)];
    // An entry with no composition counts into slot 0, the unknown element.
    if (e.composition.empty()) {
        m_elementTotals[0] = HPAAdd(m_elementTotals[0], count, 0);
        return;
    }
    for (const CElementPair& pair : e.composition) {
        const int z = std::clamp(pair.atomicNumber, 0, 118);
        const CHPANumber add = HPAMultiply(HPAFromUInt(static_cast<uint32_t>(pair.count)), count);
        m_elementTotals[static_cast<size_t>(z)] = HPAAdd(m_elementTotals[static_cast<size_t>(z)], add, 0);
    }
}

void CFormulaParser::FinishResults()
{
    const auto& entries = m_database->Entries();
    const int count = m_database->EntryCount();
    // Restarting from the saved formula totals keeps terminal groups from being added twice when
    // SetTerminalGroups runs this again.
    m_entryTotals = m_formulaTotals;
    m_entryTotals.resize(static_cast<size_t>(count), Zero());
    m_root.total = m_formulaMass;
    m_unitTotal = Zero();
    m_distinctCount = 0;
    m_elementTotals.fill(Zero());
    m_reducedBody.Clear();

    const CHPANumber one = One();
    const int last = std::min(m_database->Info().lastElementIndex, count - 1);
    // Entries past lastElementIndex do not appear in the reduced formula or its unit total. A
    // total of exactly 1 gets no subscript.
    for (int i = 0; i <= last; ++i) {
        const CHPANumber& total = m_entryTotals[static_cast<size_t>(i)];
        if (HPAIsZero(total))
            continue;
        AddComposition(i, total);
        m_reducedBody.AppendPlain(entries[static_cast<size_t>(i)].symbol);
        m_unitTotal = HPAAdd(m_unitTotal, total, 0);
        ++m_distinctCount;
        if (HPACompare(total, one) > 0)
            m_reducedBody.AppendSubscript(FormatCount(total));
    }

    m_reduced.Clear();
    // Terminal groups are added only when the formula holds at least one entry.
    if (m_distinctCount > 0) {
        // A terminal group counts one more copy of its entry; an entry that
        // is both the start and the end group is one row with two copies.
        auto apply = [&](int row) {
            // A row of -1 or one outside the database adds nothing.
            if (row < 0 || row >= count)
                return false;
            AddComposition(row, one);
            CHPANumber& total = m_entryTotals[static_cast<size_t>(row)];
            if (HPAIsZero(total))
                ++m_distinctCount;
            total = HPAAdd(total, one, 0);
            m_root.total = HPAAdd(m_root.total, entries[static_cast<size_t>(row)].mass, 0);
            return true;
        };
        int shift = 0;
        if (apply(m_startRow)) {
            m_reduced.text = entries[static_cast<size_t>(m_startRow)].symbol + QLatin1Char('-');
            // The body's subscript spans shift by the prefix length. Example: a start group "Ac"
            // gives "Ac-" and a shift of 3.
            shift = static_cast<int>(m_reduced.text.size());
        }
        m_reduced.text += m_reducedBody.text;
        for (TFormulaSpan span : m_reducedBody.spans) {
            span.start += shift;
            m_reduced.spans.push_back(span);
        }
        if (apply(m_endRow))
            m_reduced.text += QLatin1Char('-') + entries[static_cast<size_t>(m_endRow)].symbol;
    }
    WriteElementalFormula();
}

void CFormulaParser::WriteElementalFormula()
{
    m_elementalText.clear();
    m_elemental.Clear();
    const bool carbonFirst = m_database && m_database->Info().carbonFirst;
    // Unlike the reduced formula, each element is written with its count, including a count of 1.
    auto write = [&](int z) {
        const CHPANumber& total = m_elementTotals[static_cast<size_t>(z)];
        if (HPAIsZero(total))
            return;
        const QString symbol = QString::fromLatin1(kSymbols[z]);
        const QString count = FormatCount(total);
        m_elemental.AppendPlain(symbol);
        m_elemental.AppendSubscript(count);
        m_elementalText += symbol;
        m_elementalText += count;
    };
    // With carbonFirst set, carbon leads and is skipped in the loop. Otherwise the order is by
    // atomic number, with the unknown slot 0 first.
    if (carbonFirst)
        write(6);
    for (int z = 0; z <= 118; ++z) {
        if (!(carbonFirst && z == 6))
            write(z);
    }
}

void CFormulaParser::SetTerminalGroups(int startRow, int endRow)
{
    m_startRow = startRow;
    m_endRow = endRow;
    // Without a finished result, the rows are only stored and take effect in the next Calculate.
    if (m_distinctCount == 0 || !m_haveResult || !m_database)
        return;
    FinishResults();
}
