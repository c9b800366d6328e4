#include "platform/base/Profile.h"

#include "platform/base/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString g_directory;
std::unique_ptr<QSettings> g_settings;
Profile::WriteFailureHandler g_writeFailure;
bool g_writeFailureTold = false;
bool g_checkPending = false;

// Why the profile's file cannot be written: its folder cannot be made, the
// file refuses to be opened for writing, or the folder refuses the new file
// that replaces it.
QString WhyNotWritten(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        const int error = ::mkdir(QFile::encodeName(folder).constData(), 0777) == 0 ? 0 : errno;
        return SystemErrorText(error != 0 ? error : EACCES);
    }
    const QByteArray file = QFile::encodeName(path);
    if (::access(file.constData(), F_OK) == 0) {
        const int fd = ::open(file.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return SystemErrorText(errno);
        ::close(fd);
    }
    QByteArray probe = QFile::encodeName(folder) + "/.Kestrum.ini.probe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return SystemErrorText(errno);
    ::close(fd);
    ::unlink(probe.constData());
    return QStringLiteral("The settings file could not be written.");
}

void ReportWriteFailure()
{
    if (g_writeFailureTold || !g_writeFailure)
        return;
    g_writeFailureTold = true;
    const QString path = Profile::FilePath();
    // A copy: the handler may replace itself while it is told.
    const Profile::WriteFailureHandler handler = g_writeFailure;
    handler(path, WhyNotWritten(path));
}

// A change is flushed from the event loop, so that a refusal is told while
// the program runs, not only when it ends.
void CheckSoon()
{
    if (g_checkPending || g_writeFailureTold || !g_writeFailure)
        return;
    g_checkPending = true;
    QTimer::singleShot(0, [] {
        g_checkPending = false;
        Profile::Flush();
    });
}

// Values carry their type in the INI file: "i:42", "s:text", "b:<base64>",
// so that a string that looks like a number stays a string.
QSettings& Store()
{
    if (!g_settings) {
        QString dir = g_directory;
        if (dir.isEmpty())
            dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/Halvoren Rovidizozo");
        QDir().mkpath(dir);
        g_settings = std::make_unique<QSettings>(dir + QStringLiteral("/Kestrum.ini"), QSettings::IniFormat);
    }
    return *g_settings;
}

QString Key(const QString& section, const QString& entry)
{
    // QSettings treats '/' and '\' as group separators; keep names flat.
    QString s = section, e = entry;
    s.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    e.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return s + QLatin1Char('/') + e;
}

bool Read(const QString& section, const QString& entry, QChar type, QString* payload)
{
    const QVariant v = Store().value(Key(section, entry));
    if (!v.isValid())
        return false;
    const QString text = v.toString();
    if (text.size() < 2 || text.at(0) != type || text.at(1) != QLatin1Char(':'))
        return false;
    *payload = text.mid(2);
    return true;
}

bool Write(const QString& section, const QString& entry, QChar type, const QString& payload)
{
    Store().setValue(Key(section, entry), QString(type) + QLatin1Char(':') + payload);
    CheckSoon();
    return Store().status() == QSettings::NoError;
}

} // namespace

namespace Profile {

int GetInt(const QString& section, const QString& entry, int defaultValue)
{
    QString p;
    if (!Read(section, entry, QLatin1Char('i'), &p))
        return defaultValue;
    bool ok = false;
    const int v = p.toInt(&ok);
    return ok ? v : defaultValue;
}

bool WriteInt(const QString& section, const QString& entry, int value)
{
    return Write(section, entry, QLatin1Char('i'), QString::number(value));
}

QString GetString(const QString& section, const QString& entry, const QString& defaultValue)
{
    QString p;
    return Read(section, entry, QLatin1Char('s'), &p) ? p : defaultValue;
}

bool WriteString(const QString& section, const QString& entry, const QString& value)
{
    return Write(section, entry, QLatin1Char('s'), value);
}

bool GetBinary(const QString& section, const QString& entry, QByteArray* value)
{
    QString p;
    if (!Read(section, entry, QLatin1Char('b'), &p))
        return false;
    *value = QByteArray::fromBase64(p.toLatin1());
    return true;
}

bool WriteBinary(const QString& section, const QString& entry, const QByteArray& value)
{
    return Write(section, entry, QLatin1Char('b'), QString::fromLatin1(value.toBase64()));
}

bool Exists(const QString& section, const QString& entry) { return Store().contains(Key(section, entry)); }

bool Remove(const QString& section, const QString& entry)
{
    Store().remove(Key(section, entry));
    CheckSoon();
    return true;
}

bool RemoveSection(const QString& section)
{
    QString s = section;
    s.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    Store().remove(s);
    CheckSoon();
    return true;
}

bool CanWrite()
{
    QFile file(Store().fileName());
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    if (!file.open(QIODevice::ReadWrite))
        return false;
    file.close();
    return true;
}

namespace {

bool SyncStore()
{
    QSettings& store = Store();
    store.sync();
    if (store.status() == QSettings::NoError)
        return true;
    // The status keeps its first error: a file that could not be parsed when
    // it was read leaves FormatError for good, also once the values have been
    // written over it. The file itself tells whether they were.
    if (store.status() != QSettings::FormatError)
        return false;
    QSettings written(store.fileName(), QSettings::IniFormat);
    written.allKeys();
    if (written.status() != QSettings::NoError)
        return false;
    g_settings.reset(); // the next use reads the file as written, without the stale error
    return true;
}

} // namespace

bool Flush()
{
    if (SyncStore())
        return true;
    ReportWriteFailure();
    return false;
}

void SetWriteFailureHandler(WriteFailureHandler handler)
{
    g_writeFailure = std::move(handler);
    g_writeFailureTold = false;
}

QString FilePath() { return Store().fileName(); }

void SetDirectoryForTesting(const QString& directory)
{
    if (g_settings)
        g_settings->sync();
    g_settings.reset();
    g_directory = directory;
}

} // namespace Profile
