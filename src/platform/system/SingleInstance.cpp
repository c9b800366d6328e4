#include "platform/system/SingleInstance.h"

#include "platform/base/DebugLog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString g_directory;
constexpr int kReceiveTimeoutMs = 2000;
constexpr char kAck = 'K';
// The answer of an instance that is ending: the path is not taken, and the
// start waits for the instance to end (or to take it after all).
constexpr char kEnding = 'E';

QString SocketName() { return SingleInstance::Directory() + QStringLiteral("/kestrum-instance"); }

QString LockName() { return SingleInstance::Directory() + QStringLiteral("/kestrum-instance.lock"); }

QByteArray Record(const QString& path)
{
    QByteArray out(SingleInstance::kRecordBytes, '\0');
    for (qsizetype i = 0; i < path.size(); ++i)
        qToLittleEndian(path.at(i).unicode(), out.data() + 2 * i);
    return out;
}

// The path of a record; false when the record holds no terminating NUL.
bool PathOf(const QByteArray& record, QString* path)
{
    path->clear();
    for (int i = 0; i + 1 < record.size(); i += 2) {
        const char16_t c = qFromLittleEndian<char16_t>(record.constData() + i);
        if (c == 0)
            return true;
        path->append(QChar(c));
    }
    return false;
}

// The socket address of `path`; false when the path does not fit one.
bool AddressOf(const QByteArray& path, sockaddr_un* address)
{
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

QString SystemError(const char* what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Connects to the listener at `path` within `timeoutMs`; -1 when nobody listens there.
int ConnectTo(const QByteArray& path, int timeoutMs)
{
    sockaddr_un address;
    if (!AddressOf(path, &address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (errno == EINPROGRESS || errno == EAGAIN) {
        // A full backlog: the listener takes the connection when it next runs.
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        if (::poll(&p, 1, std::max(1, timeoutMs)) == 1 &&
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            return fd;
    }
    ::close(fd);
    return -1;
}

// Sends all of `bytes` within the deadline; false when the peer went or the time ran out.
bool SendAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        pollfd p{fd, POLLOUT, 0};
        if (deadline.hasExpired() || ::poll(&p, 1, int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000))) < 0)
            return false;
    }
    return true;
}

} // namespace

// The first instance's listening socket and the connections taken from it,
// each read for one record and answered once, all on the owner's thread.
class SingleInstance::Listener {
public:
    // Listening at `path`; null with the reason when the socket cannot be made.
    static std::unique_ptr<Listener> Open(const QString& path, std::function<void(const QString&)> onPath,
                                          QString* error);
    // Closes the listener and every connection (those not yet answered stay
    // unanswered) and removes the socket file.
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // While ending, each record is answered "ending" and not taken.
    void SetEnding(bool ending) { m_ending = ending; }

private:
    struct Peer {
        int fd = -1;
        std::unique_ptr<QSocketNotifier> notifier;
        QByteArray record;
        bool done = false;
    };

    Listener(int fd, QByteArray path, std::function<void(const QString&)> onPath);
    void Accept();
    void Read(std::list<Peer>::iterator peer);
    void Drop(std::list<Peer>::iterator peer);

    int m_fd;
    QByteArray m_path;
    std::function<void(const QString&)> m_onPath;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::list<Peer> m_peers;
    bool m_ending = false;
};

std::unique_ptr<SingleInstance::Listener>
SingleInstance::Listener::Open(const QString& path, std::function<void(const QString&)> onPath, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address;
    if (!AddressOf(name, &address)) {
        *error = QStringLiteral("the socket's path is too long: ") + path;
        return nullptr;
    }
    // Made in a folder of its own (mode 0700), given the user's mode there
    // and then moved into place, so it is never reachable by others.
    QByteArray folder = name + ".XXXXXX";
    if (!::mkdtemp(folder.data())) {
        *error = SystemError("mkdtemp");
        return nullptr;
    }
    const QByteArray inFolder = folder + "/s";
    sockaddr_un temporary;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const char* failed = nullptr;
    if (fd < 0)
        failed = "socket";
    else if (!AddressOf(inFolder, &temporary) ||
             ::bind(fd, reinterpret_cast<const sockaddr*>(&temporary), sizeof temporary) != 0)
        failed = "bind";
    else if (::chmod(inFolder.constData(), S_IRWXU) != 0)
        failed = "chmod";
    else if (::listen(fd, 50) != 0)
        failed = "listen";
    else if (::rename(inFolder.constData(), name.constData()) != 0)
        failed = "rename";
    if (failed)
        *error = SystemError(failed);
    ::unlink(inFolder.constData());
    ::rmdir(folder.constData());
    if (failed) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<Listener>(new Listener(fd, name, std::move(onPath)));
}

SingleInstance::Listener::Listener(int fd, QByteArray path, std::function<void(const QString&)> onPath)
    : m_fd(fd), m_path(std::move(path)), m_onPath(std::move(onPath)),
      m_notifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read))
{
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { Accept(); });
}

SingleInstance::Listener::~Listener()
{
    while (!m_peers.empty())
        Drop(m_peers.begin());
    m_notifier.reset();
    ::close(m_fd);
    ::unlink(m_path.constData());
}

void SingleInstance::Listener::Accept()
{
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return; // none waiting (or the peer went before it was taken)
        }
        m_peers.push_back(Peer{fd, std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read), {}, false});
        const auto peer = std::prev(m_peers.end());
        QSocketNotifier* notifier = peer->notifier.get();
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, peer] { Read(peer); });
        // A peer that never completes its record is dropped.
        QTimer::singleShot(kReceiveTimeoutMs, notifier, [this, peer] { Drop(peer); });
    }
}

void SingleInstance::Listener::Read(std::list<Peer>::iterator peer)
{
    char buffer[SingleInstance::kRecordBytes];
    // What comes after the record is read and left unread.
    const qsizetype want = peer->done ? qsizetype(sizeof buffer) : SingleInstance::kRecordBytes - peer->record.size();
    const ssize_t n = ::recv(peer->fd, buffer, size_t(want), 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) { // the peer went (or failed)
        Drop(peer);
        return;
    }
    if (peer->done)
        return;
    peer->record.append(buffer, n);
    if (peer->record.size() < SingleInstance::kRecordBytes)
        return;
    peer->done = true;
    QString path;
    if (!PathOf(peer->record, &path) || (!path.isEmpty() && !QDir::isAbsolutePath(path))) {
        TRACE("hand-off refused: malformed record");
        Drop(peer);
        return;
    }
    peer->record.clear();
    if (m_ending) {
        ::send(peer->fd, &kEnding, 1, MSG_NOSIGNAL);
        Drop(peer);
        return;
    }
    ::send(peer->fd, &kAck, 1, MSG_NOSIGNAL);
    // Last: the receiver may end this listener.
    if (m_onPath)
        m_onPath(path);
}

void SingleInstance::Listener::Drop(std::list<Peer>::iterator peer)
{
    peer->notifier.reset();
    ::close(peer->fd);
    m_peers.erase(peer);
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    m_listener.reset();
    if (m_lockFd >= 0)
        ::close(m_lockFd); // releases the lock
}

QString SingleInstance::Directory()
{
    if (!g_directory.isEmpty())
        return g_directory;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

void SingleInstance::SetDirectoryForTesting(const QString& directory) { g_directory = directory; }

bool SingleInstance::Acquire()
{
    if (m_lockFd >= 0)
        return true;
    const QString dir = Directory();
    if (dir.isEmpty())
        return false;
    QDir().mkpath(dir);
    const QByteArray name = QFile::encodeName(LockName());
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

bool SingleInstance::Listen(std::function<void(const QString&)> onPath, QString* error)
{
    if (m_lockFd < 0) {
        if (error)
            *error = QStringLiteral("not the first instance");
        return false;
    }
    m_onPath = std::move(onPath);
    if (m_listener)
        return true;
    const QString name = SocketName();
    // We hold the lock, so a socket left under this name is a dead one.
    ::unlink(QFile::encodeName(name).constData());
    QString reason;
    m_listener = Listener::Open(
        name,
        [this](const QString& path) {
            if (m_onPath)
                m_onPath(path);
        },
        &reason);
    if (m_listener)
        m_listener->SetEnding(m_ending);
    if (!m_listener && error)
        *error = reason;
    return m_listener != nullptr;
}

void SingleInstance::RefuseHandOffs(bool refuse)
{
    m_ending = refuse;
    if (m_listener)
        m_listener->SetEnding(refuse);
    else if (!refuse && m_lockFd >= 0 && m_onPath)
        Listen(m_onPath);
}

SingleInstance::StartResult SingleInstance::Start(const QString& path, int waitMs, int intervalMs)
{
    if (Acquire())
        return StartResult::First;
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (absolute.size() > kMaxPathChars)
        return StartResult::TooLong;
    const QByteArray record = Record(absolute);
    QDeadlineTimer deadline(std::max(0, waitMs));
    for (bool firstTry = true;; firstTry = false) {
        if (!firstTry) {
            if (deadline.hasExpired())
                return StartResult::NoAnswer;
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(intervalMs, deadline.remainingTime())));
            // The holder may have ended since.
            if (Acquire())
                return StartResult::First;
        }
        const int fd =
            ConnectTo(QFile::encodeName(SocketName()),
                      static_cast<int>(std::min<qint64>(1000, std::max<qint64>(1, deadline.remainingTime()))));
        if (fd < 0)
            continue; // not listening yet
        // Connected: the record goes once to this holder. A busy holder
        // reads it when it next runs its event loop; its answer is awaited
        // up to the end of the wait.
        bool connected = SendAll(fd, record, deadline);
        char answer = 0;
        ssize_t got = -1;
        while (connected) {
            got = ::recv(fd, &answer, 1, 0);
            if (got >= 0 || (errno != EAGAIN && errno != EINTR)) {
                connected = false; // answered, or closed without an answer
                break;
            }
            pollfd p{fd, POLLIN, 0};
            if (deadline.hasExpired())
                break;
            ::poll(&p, 1, int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
        }
        ::close(fd);
        if (got == 1 && answer == kEnding) {
            // The holder is ending (or asking whether to): wait for it to
            // end, or to take the path after all, for as long as it says so.
            deadline = QDeadlineTimer(std::max(0, waitMs));
            continue;
        }
        if (got == 1)
            return answer == kAck ? StartResult::HandedOff : StartResult::NoAnswer;
        if (connected)
            return StartResult::NoAnswer;
        // Dropped without an answer, so not taken: the holder ended (its
        // successor, or this process, takes it on the next round).
    }
}
