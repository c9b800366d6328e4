#include "platform/drawing/StartWarmUp.h"

#include "platform/drawing/FontMatch.h"
#include "platform/drawing/FontSubstitute.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>

#include <future>
#include <utility>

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
    std::promise<void> read;
    m_fontconfigRead = read.get_future().share();
    m_threads.emplace_back([read = std::move(read)]() mutable {
        NameThread();
        // Parsing the configuration's XML and mapping the font caches.
        // fontconfig sets its configuration once, atomically: a font asked
        // for meanwhile on the main thread loads a configuration of its own
        // rather than wait for this one.
        FcInit();
        read.set_value();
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
    m_threads.emplace_back([job = std::move(job), read = m_fontconfigRead] {
        NameThread();
        // The jobs open fonts: one that did so before the configuration is
        // read would read a second one beside it.
        read.wait();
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
