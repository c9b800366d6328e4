#pragma once
// SIGTERM as a call on the event loop: while a TerminationSignal lives, the
// signal no longer kills the process; `onTerminate` runs on the thread that
// made the object (the user-interface thread) so the program can quit in
// order, as its own Exit does. One object at a time; destroying it gives
// SIGTERM back its default action.
//
// The signal handler only writes one byte to a pipe (the self-pipe: the one
// thing a handler may safely do); a QSocketNotifier on the other end reads it.
//
//     TerminationSignal term([&] { frame->PostMessage(WM_COMMAND, ID_APP_EXIT); });
#include <QObject>

#include <functional>

class QSocketNotifier;

class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(std::function<void()> onTerminate, QObject* parent = nullptr);
    ~TerminationSignal() override;
    TerminationSignal(const TerminationSignal&) = delete;
    TerminationSignal& operator=(const TerminationSignal&) = delete;

    // False when the pipe or the handler could not be set up (SIGTERM then
    // keeps its default action).
    bool IsActive() const { return m_notifier != nullptr; }

private:
    void OnReadable();

    std::function<void()> m_onTerminate;
    QSocketNotifier* m_notifier = nullptr;
};
