// Writes the program's element databases and converter categories from their
// text sources (see data/converter/README.txt and the heads of the files in
// data/elements). Usage: kestrum_datagen <output folder> <source>...
//
// Every source names its output below the output folder ("file = ..."). A
// source with a mistake stops the build with the file and line.
#include "core/ConverterData.h"
#include "core/ElementDatabase.h"
#include "core/ControlFile.h"
#include "core/ModeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <map>

namespace {

// Carries a "file:line: what" message. Fail throws it and only main catches it, so the first
// mistake in any source stops every source after it.
struct SourceError {
    QString message;
};

[[noreturn]] void Fail(const QString& file, int line, const QString& what)
{
    throw SourceError{QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(what)};
}

// Accepts an optional sign, then digits with an optional point and fraction, or a point followed
// by digits, then an optional exponent. For example "12", "-3.", ".5" and "1e-3" pass, while "",
// ".", "1e" and " 1" fail. Callers pass trimmed text.
bool IsNumber(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return re.match(s).hasMatch();
}

// One parsed source. It holds the name = value pairs given before the section, the line of each
// pair for error messages, the single section name, and every later non-blank, non-comment line
// with its line number.
struct Source {
    QString path;
    std::map<QString, QString> header;
    std::map<QString, int> headerLines;
    QString section;
    std::vector<std::pair<int, QString>> rows; // line number, text
};

// Lines are trimmed, and blank lines and lines starting with '#' are skipped. A bracketed line
// opens the section, and a second bracketed line fails. Before the section, each line must be name
// = value with a name not used before. The value is everything after the first '=', so "title = A
// = B" stores "A = B". After the section, lines are kept unparsed for the builders.
Source ReadSource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        Fail(path, 0, QStringLiteral("cannot open"));
    Source src;
    src.path = path;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    int line = 0;
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        ++line;
        const QString text = raw.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
            if (!src.section.isEmpty())
                Fail(path, line, QStringLiteral("a second section"));
            src.section = text.mid(1, text.size() - 2);
            continue;
        }
        if (src.section.isEmpty()) {
            const qsizetype eq = text.indexOf(QLatin1Char('='));
            if (eq < 0)
                Fail(path, line, QStringLiteral("expected name = value"));
            const QString key = text.left(eq).trimmed();
            if (src.header.count(key))
                Fail(path, line, QStringLiteral("%1 given twice").arg(key));
            src.header[key] = text.mid(eq + 1).trimmed();
            src.headerLines[key] = line;
        } else {
            src.rows.emplace_back(line, text);
        }
    }
    return src;
}

QString Need(const Source& src, const char* key)
{
    auto it = src.header.find(QString::fromLatin1(key));
    if (it == src.header.end())
        Fail(src.path, 0, QStringLiteral("missing header line %1").arg(QLatin1String(key)));
    return it->second;
}

// Need has already succeeded by the time headerLines.at runs, so the key is present and the error
// can point at its line.
int32_t NeedInt(const Source& src, const char* key)
{
    bool ok = false;
    const int32_t v = Need(src, key).toInt(&ok);
    if (!ok)
        Fail(src.path, src.headerLines.at(QString::fromLatin1(key)), QStringLiteral("%1 is not an integer").arg(QLatin1String(key)));
    return v;
}

// Any integer other than 0 or 1 fails, for example 2 or -1.
uint8_t NeedFlag(const Source& src, const char* key)
{
    const int32_t v = NeedInt(src, key);
    if (v != 0 && v != 1)
        Fail(src.path, src.headerLines.at(QString::fromLatin1(key)), QStringLiteral("%1 must be 0 or 1").arg(QLatin1String(key)));
    return static_cast<uint8_t>(v);
}

// Each wrapper passes the address of its own typed parameter, so the type tag always matches the
// value behind the pointer.
void AddText(CControlFile& c, int key, const QString& value) { c.AddData(&value, CF_TYPE_TEXT, key); }
void AddInt(CControlFile& c, int key, int32_t value) { c.AddData(&value, CF_TYPE_INT, key); }
void AddByte(CControlFile& c, int key, uint8_t value) { c.AddData(&value, CF_TYPE_BYTE, key); }

// Splits "a | b | c" into at most n fields; the last field keeps any further bars.
QStringList SplitRow(const QString& row, int n)
{
    QStringList out;
    qsizetype from = 0;
    // Cuts at most n - 1 bars; with fewer bars the list comes back short, and callers reject that.
    // With n = 6, "1 | X | Name | 2.5 | 0 | 6,2|1,3" gives a sixth field of "6,2|1,3", which keeps
    // its bars.
    while (out.size() < n - 1) {
        const qsizetype bar = row.indexOf(QLatin1Char('|'), from);
        if (bar < 0)
            break;
        out << row.mid(from, bar - from).trimmed();
        from = bar + 1;
    }
    out << row.mid(from).trimmed();
    return out;
}

// The records follow the order of the calls: the two version numbers, the header texts,
// mass-offset, the integers and flags, the labels, separators and the entry count equal to the row
// count, then six records per row. Mass-offset is checked as a number but stored as text.
void BuildElements(const Source& src, CControlFile& c)
{
    if (src.section != QLatin1String("entries"))
        Fail(src.path, 0, QStringLiteral("an element database needs an [entries] section"));
    AddInt(c, ELEM_KEY_VERSION_MAJOR, ELEM_VERSION_MAJOR);
    AddInt(c, ELEM_KEY_VERSION_MINOR, ELEM_VERSION_MINOR);
    AddText(c, ELEM_KEY_TITLE, Need(src, "title"));
    AddText(c, ELEM_KEY_SOURCE, Need(src, "source"));
    AddText(c, ELEM_KEY_NUMBER_HEADING, Need(src, "number-heading"));
    AddText(c, ELEM_KEY_UNIT, Need(src, "unit"));
    const QString offset = Need(src, "mass-offset");
    if (!IsNumber(offset))
        Fail(src.path, src.headerLines.at(QStringLiteral("mass-offset")), QStringLiteral("mass-offset is not a number"));
    AddText(c, ELEM_KEY_MASS_OFFSET, offset);
    AddInt(c, ELEM_KEY_DECIMALS, NeedInt(src, "decimals"));
    AddInt(c, ELEM_KEY_FIXED_DECIMALS, NeedInt(src, "fixed-decimals"));
    AddByte(c, ELEM_KEY_COUNTS_ALLOWED, NeedFlag(src, "counts-allowed"));
    AddByte(c, ELEM_KEY_BRACKETS_ALLOWED, NeedFlag(src, "brackets-allowed"));
    AddByte(c, ELEM_KEY_COMPOSITION_BASED, NeedFlag(src, "composition-based"));
    AddByte(c, ELEM_KEY_BREAKDOWN_BY_COMPOSITION, NeedFlag(src, "breakdown-by-composition"));
    AddText(c, ELEM_KEY_START_LABEL, Need(src, "start-group-label"));
    AddText(c, ELEM_KEY_END_LABEL, Need(src, "end-group-label"));
    AddByte(c, ELEM_KEY_CARBON_FIRST, NeedFlag(src, "carbon-first"));
    AddText(c, ELEM_KEY_SEPARATORS, Need(src, "separators"));
    AddInt(c, ELEM_KEY_ENTRY_COUNT, static_cast<int32_t>(src.rows.size()));

    // The composition may be empty or comma pairs of digits joined by bars, such as "6,2|1,3".
    // Spaces are not accepted.
    static const QRegularExpression composition(QStringLiteral("^(\\d+,\\d+(\\|\\d+,\\d+)*)?$"));
    bool terminalSeen = false;
    for (const auto& [line, row] : src.rows) {
        const QStringList f = SplitRow(row, 6);
        if (f.size() != 6)
            Fail(src.path, line, QStringLiteral("expected number | symbol | name | mass | flags | composition"));
        if (f[1].isEmpty())
            Fail(src.path, line, QStringLiteral("empty symbol"));
        if (!IsNumber(f[3]))
            Fail(src.path, line, QStringLiteral("mass is not a number"));
        bool ok = false;
        const int32_t flags = f[4].toInt(&ok);
        // A row is terminal when either of the low two flag bits is set. Once a terminal row has
        // appeared, every later row must also be terminal. For example, flags 2 after flags 1
        // pass, but flags 4 after flags 1 fail. The number and name fields are stored without
        // checks.
        if (!ok || flags < 0 || flags > 15)
            Fail(src.path, line, QStringLiteral("flags must be 0 to 15"));
        const bool terminal = (flags & 3) != 0;
        if (!terminal && terminalSeen)
            Fail(src.path, line, QStringLiteral("an element after a terminal group would never be matched"));
        terminalSeen = terminalSeen || terminal;
        if (!composition.match(f[5]).hasMatch())
            Fail(src.path, line, QStringLiteral("composition must be pairs like 6,2|1,3"));
        AddText(c, ELEM_KEY_ENTRY_NUMBER, f[0]);
        AddText(c, ELEM_KEY_ENTRY_SYMBOL, f[1]);
        AddText(c, ELEM_KEY_ENTRY_NAME, f[2]);
        AddText(c, ELEM_KEY_ENTRY_MASS, f[3]);
        AddInt(c, ELEM_KEY_ENTRY_FLAGS, flags);
        AddText(c, ELEM_KEY_ENTRY_COMPOSITION, f[5]);
    }
}

// Needs a [units] section and name, source, from and to headers. From and to must match the first
// field of some unit, ignoring case. Exactly one unit may have no steps.
void BuildConverter(const Source& src, CControlFile& c)
{
    if (src.section != QLatin1String("units"))
        Fail(src.path, 0, QStringLiteral("a converter category needs a [units] section"));
    AddInt(c, CONV_KEY_VERSION_MAJOR, CONV_VERSION_MAJOR);
    AddInt(c, CONV_KEY_VERSION_MINOR, CONV_VERSION_MINOR);
    AddText(c, CONV_KEY_NAME, Need(src, "name"));
    AddText(c, CONV_KEY_SOURCE, Need(src, "source"));
    AddInt(c, CONV_KEY_UNIT_COUNT, static_cast<int32_t>(src.rows.size()));
    const QString from = Need(src, "from"), to = Need(src, "to");
    AddText(c, CONV_KEY_DEFAULT_FROM, from);
    AddText(c, CONV_KEY_DEFAULT_TO, to);

    bool fromFound = false, toFound = false;
    int baseUnits = 0;
    for (const auto& [line, row] : src.rows) {
        const QStringList f = SplitRow(row, 5);
        if (f.size() != 5)
            Fail(src.path, line, QStringLiteral("expected name | symbol | note | flags | steps"));
        bool ok = false;
        const int32_t flags = f[3].toInt(&ok);
        if (!ok || (flags != 0 && flags != 1))
            Fail(src.path, line, QStringLiteral("flags must be 0 or 1"));
        fromFound = fromFound || f[0].compare(from, Qt::CaseInsensitive) == 0;
        toFound = toFound || f[0].compare(to, Qt::CaseInsensitive) == 0;

        std::vector<std::pair<int32_t, QString>> steps;
        // Steps are separated by ';', and empty parts are skipped. A step is either "op N operand"
        // with N from 0 to 22, or starts with *, /, + or -, which map to 0 through 3 with the rest
        // as the operand. For example "* 1000; + 32" gives (0, "1000") and (2, "32").
        for (const QString& rawStep : f[4].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString step = rawStep.trimmed();
            static const std::map<QChar, int32_t> ops = {
                {QLatin1Char('*'), 0}, {QLatin1Char('/'), 1}, {QLatin1Char('+'), 2}, {QLatin1Char('-'), 3}};
            int32_t op = -1;
            QString operand;
            if (step.startsWith(QLatin1String("op "))) {
                const QStringList parts = step.mid(3).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
                // "op" with no number leaves op at -1, and the range check then fails it.
                op = parts.isEmpty() ? -1 : parts[0].toInt(&ok);
                if (!ok || op < 0 || op > 22)
                    Fail(src.path, line, QStringLiteral("operation must be 0 to 22"));
                operand = parts.size() > 1 ? parts[1] : QString();
            } else if (!step.isEmpty() && ops.count(step[0])) {
                op = ops.at(step[0]);
                operand = step.mid(1).trimmed();
            } else {
                Fail(src.path, line, QStringLiteral("unknown step \"%1\"").arg(step));
            }
            // Only operations 0 to 3 need a number or "pi". So "op 1" with no operand fails, while
            // "op 5 x" is kept as it is.
            if (op <= 3 && operand != QLatin1String("pi") && !IsNumber(operand))
                Fail(src.path, line, QStringLiteral("operand \"%1\" is not a number").arg(operand));
            steps.emplace_back(op, operand);
        }
        if (steps.empty())
            ++baseUnits;
        AddText(c, CONV_KEY_UNIT_NAME, f[0]);
        AddText(c, CONV_KEY_UNIT_SYMBOL, f[1]);
        AddText(c, CONV_KEY_UNIT_NOTE, f[2]);
        AddInt(c, CONV_KEY_UNIT_FLAGS, flags);
        AddInt(c, CONV_KEY_STEP_COUNT, static_cast<int32_t>(steps.size()));
        for (const auto& [op, operand] : steps) {
            AddInt(c, CONV_KEY_STEP_OPERATION, op);
            AddText(c, CONV_KEY_STEP_OPERAND, operand);
        }
    }
    if (!fromFound || !toFound)
        Fail(src.path, 0, QStringLiteral("the from and to units must be units of the category"));
    if (baseUnits != 1)
        Fail(src.path, 0, QStringLiteral("a category needs exactly one base unit (a unit without steps)"));
}

// The "file" header both chooses the builder and signature by its extension and gives the output
// path below outDir. Missing parent folders are created. The output is the signature of
// FILE_MAGIC_SIZE bytes followed by the saved records. A failed Save, a CFileException and a
// failed Close are each turned into a SourceError.
void Generate(const QString& outDir, const QString& sourcePath)
{
    const Source src = ReadSource(sourcePath);
    const QString relative = Need(src, "file");
    CControlFile records;
    const char* magic = nullptr;
    if (relative.endsWith(QLatin1String(".elem"))) {
        BuildElements(src, records);
        magic = MAGIC_ELEMENTS;
    } else if (relative.endsWith(QLatin1String(".conv"))) {
        BuildConverter(src, records);
        magic = MAGIC_CONVERTER;
    } else {
        // Need has already found "file", so headerLines.at finds it too.
        Fail(sourcePath, src.headerLines.at(QStringLiteral("file")), QStringLiteral("file must end in .elem or .conv"));
    }

    const QString target = QDir(outDir).filePath(relative);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        Fail(sourcePath, 0, QStringLiteral("cannot create the folder of %1").arg(target));
    CModeFile file;
    if (!file.OpenForSave(target))
        Fail(sourcePath, 0, QStringLiteral("cannot write %1: %2").arg(target, file.GetErrorString()));
    try {
        file.Write(magic, FILE_MAGIC_SIZE);
        if (!records.Save(file))
            Fail(sourcePath, 0, QStringLiteral("cannot write the records of %1").arg(target));
    } catch (const CFileException& e) {
        Fail(sourcePath, 0, QStringLiteral("cannot write %1: %2").arg(target, e.GetErrorMessage()));
    }
    if (!file.Close())
        Fail(sourcePath, 0, QStringLiteral("cannot write %1: %2").arg(target, file.GetErrorString()));
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means a usage error and 1 means a bad source. Sources are handled in the order
    // given, and outputs written before a failure remain.
    if (argc < 3) {
        std::fprintf(stderr, "usage: kestrum_datagen <output folder> <source>...\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    try {
        for (int i = 2; i < argc; ++i)
            Generate(outDir, QString::fromLocal8Bit(argv[i]));
    } catch (const SourceError& e) {
        std::fprintf(stderr, "kestrum_datagen: %s\n", qPrintable(e.message));
        return 1;
    }
    return 0;
}
