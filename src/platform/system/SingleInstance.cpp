#include "platform/system/SingleInstance.h"

#include "platform/base/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString g_directory;
constexpr int kReceiveTimeoutMs = 2000;
constexpr char kAck = 'K';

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

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    if (m_server) {
        m_server->close();
        delete m_server;
    }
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
    if (m_server)
        return true;
    const QString name = SocketName();
    // We hold the lock, so a socket left under this name is a dead one.
    QLocalServer::removeServer(name);
    auto* server = new QLocalServer;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        if (error)
            *error = server->errorString();
        delete server;
        return false;
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return true;
}

void SingleInstance::RefuseHandOffs(bool refuse)
{
    if (!refuse) {
        if (!m_server && m_lockFd >= 0 && m_onPath)
            Listen(m_onPath);
        return;
    }
    if (!m_server)
        return;
    // Its connections go with it, unanswered: their starts try again.
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // A peer that never completes its record is dropped.
        QTimer::singleShot(kReceiveTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void SingleInstance::OnReadyRead(QLocalSocket* socket)
{
    if (socket->property("done").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property("record").toByteArray();
    buffer += socket->read(kRecordBytes - buffer.size());
    if (buffer.size() < kRecordBytes) {
        socket->setProperty("record", buffer);
        return;
    }
    socket->setProperty("done", true);
    socket->setProperty("record", QVariant());
    QString path;
    if (!PathOf(buffer, &path) || (!path.isEmpty() && !QDir::isAbsolutePath(path))) {
        TRACE("hand-off refused: malformed record");
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->write(&kAck, 1);
    socket->flush();
    if (m_onPath)
        m_onPath(path);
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
        QLocalSocket socket;
        socket.connectToServer(SocketName());
        if (!socket.waitForConnected(
                static_cast<int>(std::min<qint64>(1000, std::max<qint64>(1, deadline.remainingTime())))))
            continue; // not listening yet
        // Connected: the record goes once to this holder. A busy holder
        // reads it when it next runs its event loop; its answer is awaited
        // up to the end of the wait.
        socket.write(record);
        char answer = 0;
        while (socket.state() == QLocalSocket::ConnectedState && socket.bytesAvailable() < 1 && !deadline.hasExpired())
            socket.waitForReadyRead(
                static_cast<int>(std::max<qint64>(1, std::min<qint64>(1000, deadline.remainingTime()))));
        if (socket.read(&answer, 1) == 1 && answer == kAck)
            return StartResult::HandedOff;
        if (socket.state() == QLocalSocket::ConnectedState)
            return StartResult::NoAnswer;
        // Dropped without an answer, so not taken: the holder ended (its
        // successor, or this process, takes it on the next round).
    }
}
