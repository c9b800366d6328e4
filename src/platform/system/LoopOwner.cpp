#include "platform/system/LoopOwner.h"

#include "platform/system/Dialog.h"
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
    // A loop opened over a dialog (the dialog or one of its controls as its
    // owner) ends when the dialog is ended, also by code while the loop is
    // up: the dialog's window stays until its run returns, and that waits
    // for the loop.
    for (QWidget* w = owner; w; w = w->parentWidget())
        if (auto* dialog = qobject_cast<CDialog*>(w))
            connect(dialog, &CDialog::dialogEnded, this, &CLoopOwnerWatch::Ended);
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
