#include "platform/drawing/StartWarmUp.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>

namespace {

// Named apart from the main thread in `top` and in profiles.
void NameThread() { pthread_setname_np(pthread_self(), "kestrum-warm"); }

} // namespace

CStartWarmUp::CStartWarmUp()
{
    m_threads.emplace_back([] {
        NameThread();
        // Parsing the configuration's XML and mapping the font caches.
        // fontconfig sets its configuration once, atomically: a font asked
        // for meanwhile on the main thread loads a configuration of its own
        // rather than wait for this one.
        FcInit();
    });
}

void CStartWarmUp::Wait()
{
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
