/*
 * Turns SIGTERM into a call on the event loop through a file-scope pipe. The handler writes a
 * byte, and a QSocketNotifier on the read end wakes OnReadable, which drains the pipe and runs the
 * callback. The object that finds the pipe closed installs the handler; objects made while it
 * lives stay inactive.
 */
#include "platform/system/TerminationSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's ends; the handler sees only the write end.
int g_pipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up: losing this byte loses nothing.
    (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void ClosePipe()
{
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace

TerminationSignal::TerminationSignal(std::function<void()> onTerminate, QObject* parent)
    : QObject(parent), m_onTerminate(std::move(onTerminate))
{
    if (g_pipe[0] >= 0)
        return; // another object holds the signal
    // Non-blocking ends mean the handler never stalls on a full pipe and OnReadable's read loop
    // ends once the pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0) {
        ClosePipe();
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::OnReadable);
}

TerminationSignal::~TerminationSignal()
{
    if (!m_notifier)
        return;
    // The handler is reset before the pipe closes, so no later signal writes to a descriptor
    // already closed.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ClosePipe();
}

void TerminationSignal::OnReadable()
{
    char bytes[16];
    bool received = false;
    // Several signals collapse into one call: every waiting byte is read, then the callback runs
    // once.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0)
        received = true;
    if (received && m_onTerminate)
        m_onTerminate();
}
