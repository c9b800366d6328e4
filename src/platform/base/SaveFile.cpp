/*
 * Saves a file by writing it through a buffer into a uniquely named temporary file beside the
 * target, then renaming that file over the target in Commit, so the target is either the old file
 * or the whole new one. Open resolves and checks the target, sweeps away dead leftovers and
 * creates the temporary file. Write buffers and flushes through WriteOut. Commit flushes, syncs,
 * closes and renames. Every failure goes through Fail, which records the reason and lets Discard
 * remove the temporary file. A process-wide set of live temporary paths lets the sweep tell this
 * process's saves in progress from its abandoned ones.
 */
#include "platform/base/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary files this process is writing now (they are no leftovers).
std::mutex g_liveMutex;
// A path is in the set from its creation in Open until it is renamed or unlinked. g_liveMutex lets
// saves on different threads share the set.
std::set<QString> g_live;

void SetLive(const QString& path, bool live)
{
    std::lock_guard lock(g_liveMutex);
    if (live)
        g_live.insert(path);
    else
        g_live.erase(path);
}

bool IsLive(const QString& path)
{
    std::lock_guard lock(g_liveMutex);
    return g_live.count(path) != 0;
}

// Signal 0 only probes. EPERM means the process exists under another user, so only ESRCH counts as
// gone.
bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// Eight characters drawn from 36 form the random end of the name. Open draws a fresh tag after
// each collision.
QString RandomTag()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 8; ++i)
        tag += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return tag;
}

} // namespace

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

QString SystemErrorText(int error) { return qt_error_string(error); }

QString NotARegularFileText() { return QStringLiteral("It is not a regular file (a device, pipe or socket)."); }

// A zero size becomes 1, so any Write that adds a byte fills the buffer and flushes at once.
CSaveFile::CSaveFile(size_t bufferSize) : m_bufferSize(bufferSize == 0 ? 1 : bufferSize) {}

CSaveFile::~CSaveFile() { Discard(); }

QString CSaveFile::TemporaryPrefix(const QString& target)
{
    const QFileInfo info(target);
    // The temporary name must fit where the target's name fits: a name as
    // long as the folder takes gives up its end, whole characters at a time.
    long limit = ::pathconf(QFile::encodeName(info.absolutePath()).constData(), _PC_NAME_MAX);
    // When pathconf fails or reports no limit, 255 bytes are assumed.
    if (limit <= 0)
        limit = 255;
    // "." before the name; ".save-", the process id (up to 10 digits), "-"
    // and the 8-letter tag after it.
    constexpr long kAround = 1 + 6 + 10 + 1 + 8;
    QString name = info.fileName();
    // Example: with a limit of 255 and 26 bytes around the name, the name keeps at most 229
    // encoded bytes and is chopped from its end until it fits. A high surrogate left bare by a
    // chop goes too, so no half character remains.
    while (!name.isEmpty() && QFile::encodeName(name).size() > limit - kAround) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return info.absolutePath() + QStringLiteral("/.") + name + QStringLiteral(".save-");
}

bool CSaveFile::Open(const QString& target)
{
    Discard();
    m_error.clear();
    m_size = 0;
    m_buffer.clear();
    // A link is followed: the file it names is the one replaced.
    const QFileInfo info(target);
    // A dangling link does not exist, so its own path is kept and the rename replaces the link
    // itself.
    m_target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    // Only a regular file is replaced: renamed over a device, a pipe or a
    // socket, the new file would take the node's place (and its name).
    mode_t mode = 0666;
    struct stat st {};
    // When stat fails, for example because the target does not exist yet, mode stays 0666 and open
    // narrows it by the umask.
    if (::stat(QFile::encodeName(m_target).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            m_error = SystemErrorText(EISDIR);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            m_error = NotARegularFileText();
            return false;
        }
        // The new file keeps the permissions of the one it replaces.
        mode = st.st_mode & 07777;
    }
    RemoveLeftovers();

    const QString prefix = TemporaryPrefix(m_target) + QString::number(::getpid()) + QLatin1Char('-');
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString temp = prefix + RandomTag();
        const int fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            // open filters its mode through the umask, so fchmod restores the copied bits exactly.
            // This includes setuid, setgid and sticky bits.
            if (mode != 0666)
                ::fchmod(fd, mode);
            m_fd = fd;
            m_temp = temp;
            SetLive(temp, true);
            return true;
        }
        // O_EXCL reports a taken name as EEXIST. That error and EINTR are retried with a new tag.
        // After 16 tries the save gives up with EEXIST.
        if (errno != EEXIST && errno != EINTR) {
            m_error = SystemErrorText(errno);
            return false;
        }
    }
    m_error = SystemErrorText(EEXIST);
    return false;
}

bool CSaveFile::Write(const void* data, size_t n)
{
    if (m_fd < 0) {
        if (m_error.isEmpty())
            m_error = SystemErrorText(EBADF);
        return false;
    }
    // m_size counts every byte accepted, including bytes still in the buffer.
    m_buffer.append(static_cast<const char*>(data), static_cast<qsizetype>(n));
    m_size += static_cast<int64_t>(n);
    // Example: with the 64 KiB default, ten writes of 10 KiB each flush on the seventh, because 70
    // KiB is not less than 65536 bytes.
    return m_buffer.size() < static_cast<qsizetype>(m_bufferSize) || WriteOut();
}

bool CSaveFile::WriteOut()
{
    const char* p = m_buffer.constData();
    size_t left = static_cast<size_t>(m_buffer.size());
    while (left > 0) {
        // Partial writes advance p and retry the rest. A zero return is taken as a full disk.
        const ssize_t put = SysWrite(m_fd, p, left);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            // Fail also closes the file, so every later Write or Commit fails while keeping this
            // reason rather than EBADF.
            return Fail(errno);
        }
        if (put == 0)
            return Fail(ENOSPC);
        p += put;
        left -= static_cast<size_t>(put);
    }
    m_buffer.clear();
    return true;
}

bool CSaveFile::Commit()
{
    if (m_fd < 0) {
        if (m_error.isEmpty())
            m_error = SystemErrorText(EBADF);
        return false;
    }
    if (!WriteOut())
        return false;
    // The data is synced before the rename, so the name never points at a file whose contents are
    // still only in memory.
    if (SysSync(m_fd) != 0)
        return Fail(errno);
    const int fd = m_fd;
    // Clearing m_fd first stops Discard from closing the descriptor a second time after a failed
    // close. EINTR from close is not treated as a failure.
    m_fd = -1; // closed whatever close says
    if (SysClose(fd) != 0 && errno != EINTR)
        return Fail(errno);
    if (SysRename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0)
        return Fail(errno);
    // After the rename, m_temp names nothing, so it is cleared and no later Discard unlinks
    // anything.
    SetLive(m_temp, false);
    m_temp.clear();
    // The rename itself reaches the disk with the folder.
    const int dir =
        ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or sync the folder is ignored, because the save has already replaced the
    // target.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void CSaveFile::Discard()
{
    // Each step checks its own state first, so the destructor, Open and Fail may all call Discard
    // on a save in any state.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(QFile::encodeName(m_temp).constData());
        SetLive(m_temp, false);
        m_temp.clear();
    }
    m_buffer.clear();
}

bool CSaveFile::Fail(int error)
{
    // The reason is stored before Discard runs. Discard leaves m_error alone, so ErrorString still
    // reports it.
    m_error = SystemErrorText(error);
    Discard();
    return false;
}

void CSaveFile::RemoveLeftovers() const
{
    const QString prefix = TemporaryPrefix(m_target);
    const QFileInfo prefixInfo(prefix);
    const QDir dir = prefixInfo.absoluteDir();
    const QString namePrefix = prefixInfo.fileName();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!name.startsWith(namePrefix))
            continue;
        // ".<name>.save-<pid>-<tag>"
        const QString rest = name.mid(namePrefix.size());
        const qsizetype dash = rest.indexOf(QLatin1Char('-'));
        bool ok = false;
        // Example: with the prefix ".a.txt.save-", the name ".a.txt.save-4711-k3x9q0z2" gives pid
        // 4711. Names without a positive numeric pid before a dash, or with nothing after the
        // dash, are skipped.
        const qint64 pid = dash > 0 ? rest.left(dash).toLongLong(&ok) : 0;
        if (!ok || pid <= 0 || dash + 1 >= rest.size())
            continue;
        const QString path = dir.filePath(name);
        const bool ours = pid == ::getpid();
        // A file carrying this process's id but absent from the live set belongs to no save in
        // progress here. Another process's file goes only once kill reports that process gone.
        if ((ours && !IsLive(path)) || (!ours && !ProcessRuns(static_cast<pid_t>(pid))))
            ::unlink(QFile::encodeName(path).constData());
    }
}

// Each Sys function forwards to its system call; a subclass can override them to fail at a chosen
// step.
ssize_t CSaveFile::SysWrite(int fd, const void* data, size_t n) { return ::write(fd, data, n); }

int CSaveFile::SysSync(int fd) { return ::fsync(fd); }

int CSaveFile::SysClose(int fd) { return ::close(fd); }

int CSaveFile::SysRename(const char* from, const char* to) { return ::rename(from, to); }
