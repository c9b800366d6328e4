#pragma once
// Single instance: the first start of the program for a user holds the
// instance lock and listens; a later start hands the file name of its command
// line to it and ends.
//
// The lock is an flock() on "kestrum-instance.lock" and the listener a
// Unix-domain stream socket "kestrum-instance" (mode 0700, removed when the
// listener closes), both in the user's runtime folder (XDG_RUNTIME_DIR, mode
// 0700), so only this user can reach them. The kernel drops the lock when the
// holder dies, and the next first instance then replaces the stale socket.
// The sockets are plain ones watched by the event loop: the program's start
// does not load a network library for them.
//
// Hand-off record: exactly 522 bytes, 261 UTF-16LE code units holding the
// absolute path (at most 260 code units, empty when none) and a NUL. The
// receiver reads no more than that, takes only an empty or absolute path and
// answers one byte once it has taken it.
//
// A start that cannot take the lock never runs as a second instance: it
// waits (bounded) for the holder, which may still be starting or busy, and
// takes the lock itself when the holder ends meanwhile. A holder that is
// ending answers so, and the start waits for it as long as it does.
//
//     SingleInstance instance;
//     switch (instance.Start(fileName)) {
//     case SingleInstance::StartResult::First: break;        // go on starting
//     case SingleInstance::StartResult::HandedOff: return 0; // the running instance has it
//     default: tell the user; return 1;
//     }
//     instance.Listen([](const QString& path) { ... });
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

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
    // An instance that is ending refuses hand-offs: it answers each record
    // "ending" without taking the path and keeps the lock, so a second start
    // waits for it to end and then runs as the first instance. `false` takes
    // them again (the end was called off), and a start still waiting hands
    // its path over.
    void RefuseHandOffs(bool refuse);

    // How long a second start waits for the running instance by default.
    static constexpr int kStartWaitMs = 30000;

    enum class StartResult {
        First,     // this process holds the lock
        HandedOff, // the running instance took the path
        NoAnswer,  // the running instance did not take it within the wait
        TooLong,   // the absolute path does not fit the record (nothing sent)
    };
    // Takes the lock, or hands `path` (made absolute against the current
    // folder) to the instance that holds it; tries again `intervalMs` apart
    // until `waitMs` passed. A record is sent again only when the holder
    // dropped it unanswered (it ended) or answered that it is ending, so no
    // path opens twice; each "ending" answer starts the wait again, so a
    // start waits as long as the holder is ending and answers. Blocks the
    // calling thread.
    StartResult Start(const QString& path, int waitMs = kStartWaitMs, int intervalMs = 100);

    // The folder that holds the lock and the socket.
    static QString Directory();
    // Tests: use `directory` instead of the runtime folder; empty restores it.
    static void SetDirectoryForTesting(const QString& directory);

private:
    class Listener;

    int m_lockFd = -1;
    std::unique_ptr<Listener> m_listener;
    std::function<void(const QString&)> m_onPath;
    bool m_ending = false;
};
