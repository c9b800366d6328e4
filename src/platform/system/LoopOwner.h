#pragma once
// Menus, message boxes and dialogs run their own event loop, and a
// timer, an alert or a posted close can end the window that opened one while
// it runs. The platform's loops never make their widget a Qt child of such a
// window (the window would free it a second time) and end as soon as the
// window goes. Code that runs a loop from a window's handler keeps a watch
// and, once the loop returns, touches the window (and itself) only when the
// watch says it is still there:
//
//     CLoopOwnerWatch alive(this);
//     m_menu.Show(this, &at, nullptr);
//     if (!alive)
//         return; // the window ended while its menu was up
//
// Every loop the platform runs is also listed while it runs (CModalLoopScope),
// so that a close of a frame window that arrives inside one (a posted close,
// a termination signal) can end the loops first and come back once they have
// returned, rather than tear down the windows whose handlers are waiting.
//
// User-interface thread only.
#include <QObject>
#include <QPointer>

#include <functional>

class CWnd;

class CLoopOwnerWatch : public QObject {
    Q_OBJECT

public:
    // Watches `owner` (nullptr: nothing to watch, always alive); `end` runs
    // once, when the owner's window ends or the object is deleted, or a
    // dialog that the owner is or stands in is ended (CDialog::EndDialog).
    explicit CLoopOwnerWatch(CWnd* owner, std::function<void()> end = {});
    ~CLoopOwnerWatch() override;
    CLoopOwnerWatch(const CLoopOwnerWatch&) = delete;
    CLoopOwnerWatch& operator=(const CLoopOwnerWatch&) = delete;

    // True while the owner's object and window are both there and no dialog
    // it stands in has been ended since (or there was no owner).
    bool OwnerAlive() const;
    explicit operator bool() const { return OwnerAlive(); }

private:
    void Ended();

    QPointer<CWnd> m_owner;
    bool m_watching = false;
    bool m_ended = false;
    std::function<void()> m_end;
};

// Lists a running loop with the way to end it as cancelled.
class CModalLoopScope {
public:
    explicit CModalLoopScope(std::function<void()> end);
    ~CModalLoopScope();
    CModalLoopScope(const CModalLoopScope&) = delete;
    CModalLoopScope& operator=(const CModalLoopScope&) = delete;

private:
    friend void EndModalLoops();
    std::function<void()> m_end;
};

// Whether a menu, message box or dialog of the platform is running its loop.
bool IsModalLoopRunning();
// Ends every running loop as cancelled, innermost first; each returns to its
// caller once control gets back to it.
void EndModalLoops();
