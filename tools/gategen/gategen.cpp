// gategen <gateways.txt> <output folder>
// Writes one ".gate" file per "[file] Title" section of the text source:
// the signature, then one record block with the version 1.0, the title, a
// description, the count and a name/template pair per gateway.
#include "core/Notifier.h"
#include "core/ControlFile.h"
#include "core/ModeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

// A section holds the file name taken from the brackets, the title after them, and its
// name/template pairs in source order.
struct Section {
    QString file;
    QString title;
    QList<std::pair<QString, QString>> gateways;
};

// The record keys are literal numbers, and the count written always equals the number of pairs
// that follow. A section with no gateways still gets a file with a count of 0. If Save fails or a
// CFileException is thrown, the file is aborted and false returned; otherwise the result of Close
// decides.
bool WriteGateFile(const QString& path, const Section& s)
{
    CControlFile records;
    const int32_t major = 1, minor = 0, count = int32_t(s.gateways.size());
    const QString description = QStringLiteral("E-mail-to-SMS gateways documented by the carriers");
    records.AddData(&major, CF_TYPE_INT, 2101);
    records.AddData(&minor, CF_TYPE_INT, 2102);
    records.AddData(&s.title, CF_TYPE_TEXT, 2100);
    records.AddData(&description, CF_TYPE_TEXT, 2103);
    records.AddData(&count, CF_TYPE_INT, 2104);
    for (const auto& [name, tmpl] : s.gateways) {
        records.AddData(&name, CF_TYPE_TEXT, 2105);
        records.AddData(&tmpl, CF_TYPE_TEXT, 2106);
    }
    CModeFile file;
    if (!file.OpenForSave(path))
        return false;
    try {
        file.Write(MAGIC_GATEWAY, FILE_MAGIC_SIZE);
        if (!records.Save(file)) {
            file.Abort();
            return false;
        }
    } catch (const CFileException&) {
        file.Abort();
        return false;
    }
    return file.Close();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        fprintf(stderr, "usage: gategen <gateways.txt> <output folder>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fprintf(stderr, "gategen: cannot read %s\n", argv[1]);
        return 1;
    }
    // A bracketed name of letters, digits, '_' or '-', then whitespace and a non-empty title. For
    // example "[north] North Carriers" writes north.gate.
    const QRegularExpression header(QStringLiteral("^\\[([A-Za-z0-9_-]+)\\]\\s+(.+)$"));
    QList<Section> sections;
    QTextStream text(&in);
    int lineNo = 0;
    while (!text.atEnd()) {
        const QString line = text.readLine().trimmed();
        ++lineNo;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const auto m = header.match(line);
        if (m.hasMatch()) {
            sections.append({m.captured(1), m.captured(2).trimmed(), {}});
            continue;
        }
        // Other lines are split at the first '|', so a template may contain further bars. A bar at
        // position 0 or no bar at all (-1) is rejected, as is any line before the first section
        // and any template that IsValidGatewayTemplate refuses.
        const qsizetype bar = line.indexOf('|');
        const QString name = line.left(bar).trimmed();
        const QString tmpl = line.mid(bar + 1).trimmed();
        if (sections.isEmpty() || bar <= 0 || name.isEmpty() || !IsValidGatewayTemplate(tmpl)) {
            fprintf(stderr, "gategen: %s:%d: not a section or \"name|template\" line with one %%s and a domain\n",
                    argv[1], lineNo);
            // The whole source is read before any file is written, so a bad line leaves no output
            // at all.
            return 1;
        }
        sections.last().gateways.append({name, tmpl});
    }
    // The output folder is not created here. Writing stops at the first file that fails, and files
    // written before it remain.
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (const Section& s : sections) {
        const QString path = out.filePath(s.file + QStringLiteral(".gate"));
        if (!WriteGateFile(path, s)) {
            fprintf(stderr, "gategen: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
