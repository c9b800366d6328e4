#include "platform/base/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace {

QString g_directory;
std::unique_ptr<QSettings> g_settings;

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
    return true;
}

bool RemoveSection(const QString& section)
{
    QString s = section;
    s.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    Store().remove(s);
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

bool Flush()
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

QString FilePath() { return Store().fileName(); }

void SetDirectoryForTesting(const QString& directory)
{
    if (g_settings)
        g_settings->sync();
    g_settings.reset();
    g_directory = directory;
}

} // namespace Profile
