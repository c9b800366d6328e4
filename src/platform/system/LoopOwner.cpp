#include "platform/system/LoopOwner.h"

#include "platform/system/Wnd.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<CModalLoopScope*> g_loops; // outermost first
} // namespace

CLoopOwnerWatch::CLoopOwnerWatch(CWnd* owner, std::function<void()> end)
    : m_owner(owner), m_watching(owner != nullptr), m_end(std::move(end))
{
    if (!owner)
        return;
    connect(owner, &CWnd::WindowEnded, this, &CLoopOwnerWatch::Ended);
    connect(owner, &QObject::destroyed, this, &CLoopOwnerWatch::Ended);
}

CLoopOwnerWatch::~CLoopOwnerWatch() = default;

bool CLoopOwnerWatch::OwnerAlive() const { return !m_watching || (m_owner && !m_ended); }

void CLoopOwnerWatch::Ended()
{
    m_ended = true;
    // Once only: the window ends first and the object goes later.
    std::function<void()> end = std::move(m_end);
    m_end = nullptr;
    if (end)
        end();
}

CModalLoopScope::CModalLoopScope(std::function<void()> end) : m_end(std::move(end)) { g_loops.push_back(this); }

CModalLoopScope::~CModalLoopScope() { g_loops.erase(std::remove(g_loops.begin(), g_loops.end(), this), g_loops.end()); }

bool IsModalLoopRunning() { return !g_loops.empty(); }

void EndModalLoops()
{
    // Ending one may end others: walk a copy and skip the ones already gone.
    const std::vector<CModalLoopScope*> loops = g_loops;
    for (auto it = loops.rbegin(); it != loops.rend(); ++it)
        if (std::find(g_loops.begin(), g_loops.end(), *it) != g_loops.end() && (*it)->m_end)
            (*it)->m_end();
}
