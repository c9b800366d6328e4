#pragma once
// Second threads for the first moments of a start: while the main thread
// connects to the display and builds the main window, one reads fontconfig's
// configuration (the first font would otherwise wait for it) and others run
// the jobs handed over once it is read. Nothing waits for them but the
// destructor: code that needs a result they have not finished makes that
// result itself.

#include <functional>
#include <future>
#include <thread>
#include <vector>

class CStartWarmUp {
public:
    // Starts fontconfig's initialisation on a thread of its own.
    CStartWarmUp();
    // Waits for the threads (by then long done, but for a start ended at once).
    ~CStartWarmUp();
    CStartWarmUp(const CStartWarmUp&) = delete;
    CStartWarmUp& operator=(const CStartWarmUp&) = delete;

    // Runs the job on a thread of its own, once fontconfig's configuration is
    // read: it must touch nothing the main thread changes unguarded.
    void Run(std::function<void()> job);
    // Waits for the threads started so far: before what their jobs use (the
    // application object) goes.
    void Wait();

    // For any part of the program, on the main thread: runs the job on a
    // thread of its own when the start has a warm-up that has not been
    // waited for (else false, and nothing runs).
    static bool RunBeside(std::function<void()> job);

private:
    std::vector<std::thread> m_threads;
    std::shared_future<void> m_fontconfigRead;
    bool m_waited = false;
};
