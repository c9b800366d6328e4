/*
 * Each folder comes from its test override when one is set, otherwise from Qt's standard
 * locations, cleaned to '/' with no trailing separator. ProgramData is derived from Program's
 * path, so an override of Program also moves it.
 */
#include "platform/base/KnownFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>

namespace KnownFolders {
namespace {

// Indexed by the Folder value; an empty string means no override.
std::array<QString, 4> g_overrides;

// An empty path stays empty, so it still means "no folder" or "no override".
QString Clean(const QString& path) { return path.isEmpty() ? path : QDir::cleanPath(path); }

QString InstalledDataFolder(const QString& programFolder)
{
    const QDir dir(programFolder);
    // For example /opt/x/bin gives /opt/x/share/kestrum when that folder exists, otherwise
    // /opt/x/bin itself.
    if (dir.dirName() == QLatin1String("bin")) {
        QString shared = QDir::cleanPath(programFolder + QStringLiteral("/../share/kestrum"));
        if (QFileInfo(shared).isDir())
            return shared;
    }
    return programFolder;
}

} // namespace

QString Path(Folder folder)
{
    const QString& override = g_overrides[static_cast<size_t>(folder)];
    if (!override.isEmpty())
        return override;
    switch (folder) {
    case Folder::Documents: return Clean(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    case Folder::LocalAppData: return Clean(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    case Folder::Program: return Clean(QCoreApplication::applicationDirPath());
    case Folder::ProgramData: return InstalledDataFolder(Path(Folder::Program));
    }
    // Reached only for a value outside the enumeration.
    return {};
}

QString ApplicationDataPath()
{
    const QString base = LocalAppData();
    return base.isEmpty() ? QString() : base + QStringLiteral("/Halvoren Rovidizozo/Kestrum");
}

QString ApplicationDataFolder()
{
    QString folder = ApplicationDataPath();
    if (folder.isEmpty())
        return {};
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            return {};
        // The owner-only mode is set only on a folder just made; an existing folder keeps its
        // mode, and parents made by mkpath keep the default.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

void SetForTesting(Folder folder, const QString& path) { g_overrides[static_cast<size_t>(folder)] = Clean(path); }

} // namespace KnownFolders
