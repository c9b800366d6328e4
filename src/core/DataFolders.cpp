/*
 * Builds the data search paths and lists the data files. Join puts exactly one '/' between parts.
 * The four-argument GetDataSearchFolders puts the user folder under Documents before the program
 * data folder. EnumerateDataFiles walks the folders in the given order, so a name found first
 * keeps its place and later copies are dropped.
 */
#include "core/DataFolders.h"

#include "platform/base/KnownFolders.h"

#include <QDir>

namespace {

// An empty part returns base unchanged; Join("a/", "b") and Join("a", "b") both give "a/b".
QString Join(const QString& base, const QString& part)
{
    if (part.isEmpty())
        return base;
    return base.endsWith('/') ? base + part : base + '/' + part;
}

} // namespace

QString GetUserDataFolder() { return Join(KnownFolders::Documents(), USER_DATA_FOLDER_NAME); }

QString GetProgramDataFolder() { return KnownFolders::ProgramDataFolder(); }

void GetDataSearchFolders(QStringList& out, const QString& kindFolder, const QString& documentsFolder,
                          const QString& programDataFolder)
{
    out.clear();
    out.append(Join(Join(documentsFolder, USER_DATA_FOLDER_NAME), kindFolder));
    out.append(Join(programDataFolder, kindFolder));
}

void GetDataSearchFolders(QStringList& out, const QString& kindFolder)
{
    GetDataSearchFolders(out, kindFolder, KnownFolders::Documents(), GetProgramDataFolder());
}

QString DataFileName(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    // With no separator cut is -1, so mid(0) returns the whole path.
    return path.mid(cut + 1);
}

void EnumerateDataFiles(QStringList& out, const QStringList& folders, const QString& extension, int clearFirst)
{
    if (clearFirst)
        out.clear();
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : names) {
            if (name.startsWith('.') || !name.endsWith(extension, Qt::CaseInsensitive))
                continue;
            bool seen = false;
            // Checks every path already in out, including those from an earlier call made with
            // clearFirst 0, which is how a second enumeration skips names the first one listed.
            for (const QString& listed : out) {
                if (DataFileName(listed) == name) {
                    seen = true;
                    break;
                }
            }
            if (!seen)
                out.append(Join(folder, name));
        }
    }
}
