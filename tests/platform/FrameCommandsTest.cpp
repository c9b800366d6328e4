// Command routing along a chain of targets, update handlers, accelerators.
#include "platform/framework/FrameAccel.h"
#include "platform/framework/CmdRouting.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <string>
#include <vector>

namespace {

// A link of the chain: handles what it was told to and passes the rest on.
class Link : public CCmdTarget {
public:
    // Keeps the log by pointer, so every link of a chain writes into one shared vector in the
    // order its handlers run; next may be null, and that ends the route.
    Link(std::string name, std::vector<std::string>* log, CCmdTarget* next) : m_name(std::move(name)), m_log(log), m_next(next) {}
    // The handler records "name:id", for example "frame:101", and the tests compare the whole log
    // against the order they expect.
    void Handle(unsigned id) { MapCommand(id, [this, id] { m_log->push_back(m_name + ":" + std::to_string(id)); }); }
    void Decline(unsigned id)
    {
        // The handler returns false after logging, so the command counts as not taken and routing
        // goes on to the next target.
        MapCommandEx(id, [this](unsigned) {
            m_log->push_back(m_name + ":declined");
            return false;
        });
    }
    void Update(unsigned id, std::function<void(CCmdUI*)> f) { MapUpdate(id, std::move(f)); }
    // Asks this target's own maps first, and only on a miss or a decline hands the same id, code
    // and UI on to the next link; the result is true as soon as any link takes it.
    bool OnCmdMsg(unsigned id, CmdCode code, CCmdUI* ui) override
    {
        return CCmdTarget::OnCmdMsg(id, code, ui) || (m_next && m_next->OnCmdMsg(id, code, ui));
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    CCmdTarget* m_next;
};

// Each link points at the one declared just before it, so a route started at view runs view, doc,
// child, frame, app, and stops at app.
struct Chain {
    std::vector<std::string> log;
    Link app{"app", &log, nullptr};
    Link frame{"frame", &log, &app};
    Link child{"child", &log, &frame};
    Link doc{"doc", &log, &child};
    Link view{"view", &log, &doc};
};

} // namespace

TEST(CommandRouting, FirstHandlerOnTheRouteTakesTheCommand)
{
    Chain c;
    c.view.Handle(100);
    c.frame.Handle(100);
    c.frame.Handle(101);
    c.app.Handle(102);
    c.doc.Decline(101);
    EXPECT_TRUE(RouteCommand(&c.view, 100));
    // Trace: view has no 101, doc logs its decline, child has none, and frame logs "frame:101".
    EXPECT_TRUE(RouteCommand(&c.view, 101)); // the document declines, the frame takes it
    EXPECT_TRUE(RouteCommand(&c.view, 102));
    EXPECT_FALSE(RouteCommand(&c.view, 103)); // nobody
    EXPECT_EQ(c.log, (std::vector<std::string>{"view:100", "doc:declined", "frame:101", "app:102"}));
}

TEST(CommandRouting, UpdateHandlersDecideStateAndDisabledCommandsAreNotSent)
{
    Chain c;
    c.view.Handle(200);
    c.frame.Handle(201);
    bool canRun = false;
    c.doc.Update(200, [&](CCmdUI* ui) { ui->Enable(canRun); });
    c.child.Update(201, [](CCmdUI* ui) {
        ui->SetRadio(true);
        ui->SetText("Blue");
    });
    // child already answers 201, so this disabling handler is never asked and 201 stays enabled.
    c.app.Update(201, [](CCmdUI* ui) { ui->Enable(false); }); // further down the route: never asked

    CCmdUI ui200(200);
    QueryCommandState(&c.view, ui200);
    EXPECT_FALSE(ui200.IsEnabled());
    // The disabled state is checked before any handler runs, so view's own handler for 200 is
    // skipped and nothing is logged.
    EXPECT_FALSE(RouteCommand(&c.view, 200));
    EXPECT_TRUE(c.log.empty());
    canRun = true;
    EXPECT_TRUE(RouteCommand(&c.view, 200));

    CCmdUI ui201(201);
    QueryCommandState(&c.view, ui201);
    EXPECT_TRUE(ui201.IsEnabled());
    EXPECT_TRUE(ui201.IsRadio());
    // Check reads 1 because SetRadio(true) set it; the update handler makes no separate check
    // call.
    EXPECT_EQ(ui201.Check().value_or(-1), 1);
    EXPECT_EQ(ui201.Text().value_or(""), "Blue");

    // No update handler: enabled exactly when some target handles the command.
    CCmdUI handled(300), unhandled(999);
    c.frame.Handle(300);
    QueryCommandState(&c.view, handled);
    QueryCommandState(&c.view, unhandled);
    EXPECT_TRUE(handled.IsEnabled());
    EXPECT_FALSE(unhandled.IsEnabled());
}

TEST(CommandRouting, ASubclassMapComesBeforeItsBase)
{
    std::vector<std::string> log;
    struct Base : Link {
        explicit Base(std::vector<std::string>* l) : Link("base", l, nullptr)
        {
            Handle(7);
            Handle(8);
        }
    };
    struct Derived : Base {
        std::vector<std::string>* out;
        explicit Derived(std::vector<std::string>* l) : Base(l), out(l)
        {
            // These are mapped after the base's handlers on the same object, and are tried first:
            // 7 stops at derived, while 8 declines and falls through to the base's mapping, which
            // gives the logged order.
            MapCommand(7, [this] { out->push_back("derived"); });
            MapCommandEx(8, [this](unsigned) {
                out->push_back("derived declined");
                return false;
            });
        }
    } d(&log);
    RouteCommand(&d, 7);
    RouteCommand(&d, 8);
    EXPECT_EQ(log, (std::vector<std::string>{"derived", "derived declined", "base:8"}));
}

TEST(Accelerators, KeysWithExactModifiersGiveTheirCommands)
{
    // An entry fires only on its exact set of modifiers, so Ctrl+Shift+S matches no entry and
    // Translate returns 0 for it.
    const CAcceleratorTable table({{FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
                                   {FVIRTKEY | FCONTROL | FALT, 'E', 23519},
                                   {FVIRTKEY | FCONTROL | FALT | FSHIFT, 'E', 33070},
                                   {FVIRTKEY | FSHIFT, 0x70, ID_CONTEXT_HELP},
                                   {FVIRTKEY, 0x70, ID_HELP},
                                   {FVIRTKEY | FSHIFT, 0x2E, ID_EDIT_CUT}});
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        unsigned cmd;
    };
    const Case cases[] = {
        {Qt::Key_S, Qt::ControlModifier, ID_FILE_SAVE},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_S, Qt::NoModifier, 0},
        {Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, 23519},
        {Qt::Key_E, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, 33070},
        {Qt::Key_F1, Qt::NoModifier, ID_HELP},
        {Qt::Key_F1, Qt::ShiftModifier, ID_CONTEXT_HELP},
        {Qt::Key_Delete, Qt::ShiftModifier, ID_EDIT_CUT},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(table.Translate(&e), c.cmd) << c.key << " " << c.mods.toInt();
    }
}
