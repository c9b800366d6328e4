#include "platform/drawing/StartWarmUp.h"

#include "platform/drawing/FontMatch.h"
#include "platform/drawing/FontSubstitute.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>

namespace {

// Named apart from the main thread in `top` and in profiles.
void NameThread() { pthread_setname_np(pthread_self(), "kestrum-warm"); }

// The start's warm-up, while it takes jobs (main thread only).
CStartWarmUp* g_current = nullptr;

} // namespace

CStartWarmUp::CStartWarmUp()
{
    // The program's own font match and substitutions are linked in and
    // answer Qt's.
    FontMatchByFileInstalled();
    FontSubstitutesRememberedInstalled();
    m_threads.emplace_back([] {
        NameThread();
        // Parsing the configuration's XML and mapping the font caches.
        // fontconfig sets its configuration once, atomically: a font asked
        // for meanwhile on the main thread loads a configuration of its own
        // rather than wait for this one.
        FcInit();
    });
    if (!g_current)
        g_current = this;
}

CStartWarmUp::~CStartWarmUp()
{
    Wait();
    if (g_current == this)
        g_current = nullptr;
}

void CStartWarmUp::Wait()
{
    // What the jobs use goes after this: no more are taken.
    m_waited = true;
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

void CStartWarmUp::Run(std::function<void()> job)
{
    m_threads.emplace_back([job = std::move(job)] {
        NameThread();
        job();
    });
}

bool CStartWarmUp::RunBeside(std::function<void()> job)
{
    if (!g_current || g_current->m_waited || !job)
        return false;
    g_current->Run(std::move(job));
    return true;
}
