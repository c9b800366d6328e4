#pragma once
// Single instance: the first start of the program for a user holds the
// instance lock and listens; a later start hands the file name of its command
// line to it and ends.
//
// The lock is an flock() on "kestrum-instance.lock" and the listener a
// QLocalServer on the socket "kestrum-instance", both in the user's runtime
// folder (XDG_RUNTIME_DIR, mode 0700), so only this user can reach them.
// The kernel drops the lock when the holder dies, and the next first
// instance then replaces the stale socket.
//
// Hand-off record: exactly 522 bytes, 261 UTF-16LE code units holding the
// absolute path (at most 260 code units, empty when none) and a NUL. The
// receiver reads no more than that, takes only an empty or absolute path and
// answers one byte once it has taken it.
//
//     SingleInstance instance;
//     if (!instance.Acquire()
//         && SingleInstance::HandOff(fileName) == SingleInstance::HandOffResult::Delivered)
//         return 0;                     // the running instance has it
//     instance.Listen([](const QString& path) { ... });   // first instance
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPathChars = 260;
    static constexpr int kRecordBytes = (kMaxPathChars + 1) * 2;

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the instance lock; true when this process is the first instance.
    // The lock is held until this object is destroyed.
    bool Acquire();
    bool HoldsLock() const { return m_lockFd >= 0; }

    // First instance: accepts hand-offs from now on; `onPath` is called on
    // this object's thread with each path handed over (empty: the second
    // start had no file). Needs the lock.
    bool Listen(std::function<void(const QString& path)> onPath, QString* error = nullptr);

    enum class HandOffResult { Delivered, NoInstance, TooLong };
    // Second start: makes `path` absolute (against the current folder) and
    // hands it over, trying up to `attempts` times `intervalMs` apart while
    // the first instance is still starting. Blocks the calling thread.
    static HandOffResult HandOff(const QString& path, int attempts = 10, int intervalMs = 100);

    // The folder that holds the lock and the socket.
    static QString Directory();
    // Tests: use `directory` instead of the runtime folder; empty restores it.
    static void SetDirectoryForTesting(const QString& directory);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
    std::function<void(const QString&)> m_onPath;
};
