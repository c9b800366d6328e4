/*
 * Remembers a stretch value for each font request text in a process-wide map guarded by one mutex,
 * and keeps the map in a small text file in the program's data folder. The file is read on the
 * first Find or Keep. Each change made by Keep rewrites the whole file through QSaveFile. A header
 * line and a Qt version line must both match, so a file written under another Qt version is
 * ignored. Forget empties the map and marks it unread, so the next call reads the file again.
 */
#include "platform/drawing/FontStretchMemo.h"

#include "platform/base/KnownFolders.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QtGlobal>

#include <mutex>

namespace {

constexpr char kHeader[] = "kestrum font stretches 1";
constexpr QLatin1String kFileName("/font-stretches");
constexpr qint64 kMaxFileBytes = 64 * 1024;
constexpr int kMaxEntries = 512;
constexpr int kMaxStretch = 4000; // QFont's own limit
constexpr int kMaxRequestLength = 512;

struct Memo {
    std::mutex lock;
    bool read = false;
    QHash<QString, int> stretches;
};

Memo& TheMemo()
{
    static Memo memo;
    return memo;
}

QString QtLine() { return QStringLiteral("qt ") + QString::fromLatin1(qVersion()); }

// Reads the kept stretches; anything that does not read as the file this
// program writes, for this Qt version, is left out.
QHash<QString, int> ReadFile(const QString& path)
{
    QHash<QString, int> stretches;
    QFile file(path);
    // A file over 64 KiB is ignored entirely, and the read never takes more than that.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return stretches;
    const QStringList lines = QString::fromUtf8(file.read(kMaxFileBytes)).split(QLatin1Char('\n'));
    // Both lines must match exactly; otherwise the result is an empty map.
    if (lines.size() < 2 || lines[0] != QLatin1String(kHeader) || lines[1] != QtLine())
        return stretches;
    // Each line is a stretch, a tab, then the request. Example: "1250\tSans Bold" keeps 1250 for
    // "Sans Bold". Lines with no number before the tab, or with values out of range, are skipped.
    // A later duplicate replaces an earlier one.
    for (qsizetype i = 2; i < lines.size() && stretches.size() < kMaxEntries; ++i) {
        const QString& line = lines[i];
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab <= 0)
            continue;
        bool ok = false;
        const int stretch = line.left(tab).toInt(&ok);
        const QString request = line.mid(tab + 1);
        if (ok && stretch >= 0 && stretch <= kMaxStretch && !request.isEmpty() && request.size() <= kMaxRequestLength)
            stretches.insert(request, stretch);
    }
    return stretches;
}

void EnsureRead(Memo& memo)
{
    // Callers hold memo.lock, and every access goes through this check.
    if (memo.read)
        return;
    memo.stretches = ReadFile(FontStretchMemo::FilePath());
    memo.read = true;
}

} // namespace

namespace FontStretchMemo {

QString FilePath()
{
    const QString folder = KnownFolders::ApplicationDataPath();
    return folder.isEmpty() ? QString() : folder + kFileName;
}

bool Find(const QString& request, int* stretch)
{
    Memo& memo = TheMemo();
    std::lock_guard<std::mutex> guard(memo.lock);
    EnsureRead(memo);
    const auto it = memo.stretches.constFind(request);
    if (it == memo.stretches.constEnd())
        return false;
    if (stretch)
        *stretch = *it;
    return true;
}

bool Keep(const QString& request, int stretch, QString* error)
{
    Memo& memo = TheMemo();
    std::lock_guard<std::mutex> guard(memo.lock);
    EnsureRead(memo);
    // A newline would split the entry's line in the file. Tabs are allowed, because ReadFile
    // splits only at the first tab and a number holds none.
    if (request.isEmpty() || request.size() > kMaxRequestLength || request.contains(QLatin1Char('\n')) ||
        stretch < 0 || stretch > kMaxStretch) {
        if (error)
            *error = QStringLiteral("The font request cannot be kept.");
        return false;
    }
    // An unchanged value causes no write.
    if (memo.stretches.value(request, -1) == stretch)
        return true;
    // At 512 entries the whole map is emptied rather than one entry dropped, so the rewritten file
    // holds only the new entry.
    if (memo.stretches.size() >= kMaxEntries)
        memo.stretches.clear();
    // The value enters the map before the write, so a failed write still leaves it findable until
    // Forget.
    memo.stretches.insert(request, stretch);

    const QString folder = KnownFolders::ApplicationDataFolder();
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("The program's data folder cannot be made.");
        return false;
    }
    QString text = QLatin1String(kHeader) + QLatin1Char('\n') + QtLine() + QLatin1Char('\n');
    // QHash order is arbitrary; ReadFile does not depend on line order.
    for (auto it = memo.stretches.constBegin(); it != memo.stretches.constEnd(); ++it)
        text += QString::number(it.value()) + QLatin1Char('\t') + it.key() + QLatin1Char('\n');
    QSaveFile file(folder + kFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

void Forget()
{
    Memo& memo = TheMemo();
    std::lock_guard<std::mutex> guard(memo.lock);
    // Clearing read makes the next Find or Keep read the file again.
    memo.read = false;
    memo.stretches.clear();
}

} // namespace FontStretchMemo
