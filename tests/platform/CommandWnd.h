#pragma once
// A window that records the commands it receives.
#include "platform/system/Wnd.h"

#include <vector>

class CCommandWnd : public CWnd {
public:
    std::vector<WPARAM> commands;

protected:
    BOOL OnCommand(WPARAM w, LPARAM) override
    {
        commands.push_back(w);
        return TRUE;
    }
};
