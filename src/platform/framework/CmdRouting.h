#pragma once
// Command routing. A command is a number (the id of a ribbon element, menu item
// or accelerator). It travels along a chain of command targets - the active
// view, its document, the child frame, the main frame, the application - and
// stops at the first target that handles it. Before a command is sent, and
// whenever a ribbon or menu shows its elements (and at idle time), the same
// chain is asked for the command's state: enabled, checked, radio, text.
//
// A target maps ids to handlers in its constructor:
//
//     MapCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
//     MapUpdate(ID_FILE_SAVE, [this](CCmdUI* ui) { ui->Enable(IsModified()); });
//
// and a target that passes commands on overrides OnCmdMsg:
//
//     bool OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) override {
//         return CCmdTarget::OnCmdMsg(id, code, ui) || (m_doc && m_doc->OnCmdMsg(id, code, ui));
//     }
//
// Within one target, later maps come first, so a subclass that maps an id
// its base maps too takes the command (or declines it to the base's).
//
// A command with neither an update handler nor a command handler on the
// route is disabled, and a disabled command is never sent.
//
// User-interface thread only.
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Standard command ids, numbered as the class library numbers them.
enum : unsigned {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PAGE_SETUP = 57605,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616, // recent files: 57616 + index
    ID_FILE_MRU_LAST = 57631,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_FINDER = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_WINDOW_MANAGER = 131,
    ID_VIEW_STATUS_BAR = 59393,
    AFX_ID_PREVIEW_CLOSE = 58112,
    AFX_ID_PREVIEW_NUMPAGE = 58113,
    AFX_ID_PREVIEW_NEXT = 58114,
    AFX_ID_PREVIEW_PREV = 58115,
    AFX_ID_PREVIEW_PRINT = 58116,
    AFX_ID_PREVIEW_ZOOMIN = 58117,
    AFX_ID_PREVIEW_ZOOMOUT = 58118,
};

// The state of one command, as an update handler sets it. A fresh CCmdUI is
// enabled, with no check, radio or text given.
class CCmdUI {
public:
    explicit CCmdUI(unsigned id = 0) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    void Enable(bool on = true) { m_enabled = on; }
    // 0 clear, 1 checked, 2 indeterminate.
    void SetCheck(int check = 1) { m_check = check; }
    void SetRadio(bool on = true)
    {
        m_check = on ? 1 : 0;
        m_radio = true;
    }
    void SetText(const QString& text) { m_text = text; }

    bool IsEnabled() const { return m_enabled; }
    std::optional<int> Check() const { return m_check; }
    bool IsRadio() const { return m_radio; }
    const std::optional<QString>& Text() const { return m_text; }

    unsigned m_nID;

private:
    bool m_enabled = true;
    std::optional<int> m_check;
    bool m_radio = false;
    std::optional<QString> m_text;
};

// What OnCmdMsg is asked: run the command, fill in its state, or only say
// whether a command handler exists.
enum class CmdCode { Command, UpdateUI, HasHandler };

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Handles `id` here (the default looks only at this target's maps);
    // returns true when this target took it. `ui` is set for CmdCode::UpdateUI.
    virtual bool OnCmdMsg(unsigned id, CmdCode code, CCmdUI* ui);

protected:
    void MapCommand(unsigned id, std::function<void()> handler);
    void MapCommandRange(unsigned first, unsigned last, std::function<void(unsigned id)> handler);
    // A handler that may decline: returning false lets the command go on
    // along the route.
    void MapCommandEx(unsigned id, std::function<bool(unsigned id)> handler);
    void MapUpdate(unsigned id, std::function<void(CCmdUI*)> handler);
    void MapUpdateRange(unsigned first, unsigned last, std::function<void(CCmdUI*)> handler);

private:
    struct CommandEntry {
        unsigned first, last;
        std::function<bool(unsigned)> handler;
    };
    struct UpdateEntry {
        unsigned first, last;
        std::function<void(CCmdUI*)> handler;
    };
    std::vector<CommandEntry> m_commands;
    std::vector<UpdateEntry> m_updates;
};

// Asks the route that starts at `start` for the state of `ui.m_nID`: the
// first update handler decides; without one the command is enabled only when
// some target has a command handler for it.
void QueryCommandState(CCmdTarget* start, CCmdUI& ui);

// Sends a command along the route after asking its state. Returns true when
// a handler ran; false when the command is disabled or nobody handles it.
bool RouteCommand(CCmdTarget* start, unsigned id);
