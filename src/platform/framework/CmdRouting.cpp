/*
 * Per-target handler maps and the two entry points that walk them. Each target stores command and
 * update entries as inclusive id ranges in the order they were mapped, and OnCmdMsg scans them
 * from the last. QueryCommandState fills a CCmdUI from the first matching update handler, or
 * disables the command when no command handler matches; RouteCommand uses that state as a gate
 * before sending.
 */
#include "platform/framework/CmdRouting.h"

bool CCmdTarget::OnCmdMsg(unsigned id, CmdCode code, CCmdUI* ui)
{
    // Later maps first: a subclass's handlers come before its base's.
    if (code == CmdCode::UpdateUI) {
        for (auto it = m_updates.rbegin(); it != m_updates.rend(); ++it) {
            const auto& e = *it;
            // Inclusive bounds: the recent-file range 57616..57631 matches both ends.
            if (id >= e.first && id <= e.last) {
                // With no CCmdUI the entry still counts as having answered.
                if (ui)
                    e.handler(ui);
                return true;
            }
        }
        return false;
    }
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it) {
        const auto& e = *it;
        if (id < e.first || id > e.last)
            continue;
        // Only existence is reported; the handler is not called.
        if (code == CmdCode::HasHandler)
            return true;
        // Copy: the handler may remap or destroy this target.
        auto handler = e.handler;
        // A handler that declines (MapCommandEx) lets the scan go on to earlier entries, and then
        // false to the next target.
        if (handler(id))
            return true;
    }
    return false;
}

void CCmdTarget::MapCommand(unsigned id, std::function<void()> handler)
{
    // Wrapped so that it always reports the command as taken.
    m_commands.push_back({id, id, [h = std::move(handler)](unsigned) {
                              h();
                              return true;
                          }});
}

void CCmdTarget::MapCommandRange(unsigned first, unsigned last, std::function<void(unsigned id)> handler)
{
    m_commands.push_back({first, last, [h = std::move(handler)](unsigned id) {
                              h(id);
                              return true;
                          }});
}

void CCmdTarget::MapCommandEx(unsigned id, std::function<bool(unsigned id)> handler)
{
    m_commands.push_back({id, id, std::move(handler)});
}

void CCmdTarget::MapUpdate(unsigned id, std::function<void(CCmdUI*)> handler)
{
    m_updates.push_back({id, id, std::move(handler)});
}

void CCmdTarget::MapUpdateRange(unsigned first, unsigned last, std::function<void(CCmdUI*)> handler)
{
    m_updates.push_back({first, last, std::move(handler)});
}

void QueryCommandState(CCmdTarget* start, CCmdUI& ui)
{
    if (!start) {
        ui.Enable(false);
        return;
    }
    // An update handler decides the state alone, whatever it leaves set.
    if (start->OnCmdMsg(ui.m_nID, CmdCode::UpdateUI, &ui))
        return;
    // Without any update handler the command stays enabled only if some target on the route has a
    // command handler.
    if (!start->OnCmdMsg(ui.m_nID, CmdCode::HasHandler, nullptr))
        ui.Enable(false);
}

bool RouteCommand(CCmdTarget* start, unsigned id)
{
    if (!start)
        return false;
    CCmdUI ui(id);
    QueryCommandState(start, ui);
    // A disabled command is never sent.
    if (!ui.IsEnabled())
        return false;
    return start->OnCmdMsg(id, CmdCode::Command, nullptr);
}
