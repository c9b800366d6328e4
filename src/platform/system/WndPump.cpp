#include "platform/system/WndPump.h"

#include "platform/system/PopupHover.h"
#include "platform/system/WndInput.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include <optional>

using namespace WndInput;
using WndShared::g_appFilter;
using WndShared::g_capture;

// The message pump: runs the pre-translation filters for key and mouse input
// arriving at any widget, turns focus changes into WM_KILLFOCUS/WM_SETFOCUS,
// and tells the popup hover watch of windows shown and hidden.
class CWndPump : public QObject {
public:
    static void Ensure()
    {
        static CWndPump* pump = nullptr;
        if (pump || !qApp)
            return;
        pump = new CWndPump(qApp);
        qApp->installEventFilter(pump);
        QObject::connect(qApp, &QApplication::focusChanged, pump, &CWndPump::OnFocusChanged);
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, pump, &CWndPump::OnFocusWindowChanged);
    }

    static BOOL RunFilters(MSG* msg)
    {
        if (g_appFilter && g_appFilter(msg))
            return TRUE;
        return CWnd::WalkPreTranslateTree(msg);
    }

    explicit CWndPump(QObject* parent) : QObject(parent) {}

    // A key the user typed. While a screen reader listens, the desktop's
    // accessibility bridge holds each key until the reader has seen it and
    // then posts a copy, no longer marked spontaneous; the copy still
    // carries the keyboard's scan code, which keys the program makes never do.
    static bool FromKeyboard(const QKeyEvent* e) { return e->spontaneous() || e->nativeScanCode() != 0; }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const auto type = e->type();
        if (type == QEvent::Show || type == QEvent::Hide) {
            if (watched->isWidgetType())
                PopupHover::WindowShownOrHidden(static_cast<QWidget*>(watched), type == QEvent::Show);
            return false;
        }
        const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
        const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
        const bool wheel = type == QEvent::Wheel;
        if (!(key || mouse || wheel) || !watched->isWidgetType())
            return false;
        QWidget* w = static_cast<QWidget*>(watched);
        if (!e->spontaneous() && !(key && FromKeyboard(static_cast<QKeyEvent*>(e)))) {
            // Events the program sends itself skip the filters but still obey the capture.
            return mouse && RouteToCapture(w, static_cast<QMouseEvent*>(e));
        }
        // An event that a child ignored travels on to its parents; filter it once.
        const auto stamp = static_cast<QInputEvent*>(e)->timestamp();
        if (e == m_lastEvent && type == m_lastType && stamp == m_lastStamp && m_lastReceiver && w != m_lastReceiver &&
            w->isAncestorOf(m_lastReceiver))
            return false;
        m_lastEvent = e;
        m_lastType = type;
        m_lastStamp = stamp;
        m_lastReceiver = w;

        MSG msg;
        if (key) {
            // A key's message carries where the pointer was last seen: asking
            // the display for it would cost a round trip at every key.
            if (!m_lastPointer)
                m_lastPointer = QCursor::pos();
            msg.ptX = m_lastPointer->x();
            msg.ptY = m_lastPointer->y();
            auto* ke = static_cast<QKeyEvent*>(e);
            const bool down = type == QEvent::KeyPress;
            CWnd* target = CWnd::FromWidget(w);
            // A key typed into a dialog of Qt's own (a message box, a file
            // dialog) owned by one of our windows belongs to that dialog alone:
            // the owner's filters must not act on it (Return would press the
            // owner's default button as well).
            if (target && target->window() != w->window() && qobject_cast<QDialog*>(w->window()))
                target = nullptr;
            msg.hwnd = target ? target->GetSafeHwnd() : nullptr;
            msg.message = AltHeld(ke) ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
            msg.wParam = VirtualKey(ke);
            msg.lParam = KeyLParam(ke, down);
        } else {
            CWnd* target = g_capture ? g_capture.data() : CWnd::FromWidget(w);
            msg.hwnd = target ? target->GetSafeHwnd() : nullptr;
            if (wheel) {
                auto* we = static_cast<QWheelEvent*>(e);
                const QPoint g = we->globalPosition().toPoint();
                m_lastPointer = g;
                msg.ptX = g.x();
                msg.ptY = g.y();
                msg.message = WM_MOUSEWHEEL;
                msg.wParam = MAKEWPARAM(MouseKeyFlags(we->buttons(), we->modifiers()),
                                        static_cast<unsigned>(we->angleDelta().y()));
                msg.lParam = MAKELPARAM(static_cast<unsigned>(g.x()), static_cast<unsigned>(g.y()));
            } else {
                auto* me = static_cast<QMouseEvent*>(e);
                msg.message = MouseMessage(type, me->button());
                if (msg.message == WM_NULL)
                    return false;
                const QPoint g = me->globalPosition().toPoint();
                m_lastPointer = g;
                const QPoint c = target ? target->mapFromGlobal(g) : g;
                msg.wParam = MouseKeyFlags(me->buttons(), me->modifiers());
                msg.lParam = MAKELPARAM(static_cast<unsigned>(c.x()), static_cast<unsigned>(c.y()));
                msg.ptX = g.x();
                msg.ptY = g.y();
            }
        }
        if (RunFilters(&msg))
            return true;
        return mouse && RouteToCapture(w, static_cast<QMouseEvent*>(e));
    }

    // While a window holds the capture, every mouse message goes to it.
    static bool RouteToCapture(QWidget* receiver, QMouseEvent* me)
    {
        QPointer<CWnd> capture = g_capture;
        if (!capture || CWnd::FromWidget(receiver) == capture)
            return false;
        const UINT message = MouseMessage(me->type(), me->button());
        if (message == WM_NULL)
            return false;
        capture->DispatchMouse(message, me, capture->mapFromGlobal(me->globalPosition().toPoint()));
        return true;
    }

    void OnFocusChanged(QWidget* old, QWidget* now)
    {
        // The capture ends when the focus goes to another window, but not when
        // the capturing window was itself activated (a platform that activates
        // every window shown, whatever its flags, leaves no focus widget then).
        if (g_capture && (!now || now->window() != g_capture->window()) &&
            QApplication::activeWindow() != g_capture->window())
            ReleaseCapture();
        QPointer<CWnd> o = CWnd::FromWidget(old);
        QPointer<CWnd> n = CWnd::FromWidget(now);
        if (o == n)
            return;
        const HWND oh = o ? o->GetSafeHwnd() : nullptr;
        const HWND nh = n ? n->GetSafeHwnd() : nullptr;
        if (o)
            o->Dispatch(WM_KILLFOCUS, reinterpret_cast<WPARAM>(nh), 0);
        if (n)
            n->Dispatch(WM_SETFOCUS, reinterpret_cast<WPARAM>(oh), 0);
    }

    void OnFocusWindowChanged(QWindow* focus)
    {
        if (!g_capture)
            return;
        QWidget* top = g_capture->window();
        if (!focus || !top->windowHandle() || focus != top->windowHandle())
            ReleaseCapture();
    }

private:
    std::optional<QPoint> m_lastPointer; // from the last mouse or wheel event seen
    const QEvent* m_lastEvent = nullptr;
    QEvent::Type m_lastType = QEvent::None;
    quint64 m_lastStamp = 0;
    QPointer<QWidget> m_lastReceiver;
};

namespace WndShared {

void EnsurePump() { CWndPump::Ensure(); }

BOOL RunFilters(MSG* msg) { return CWndPump::RunFilters(msg); }

} // namespace WndShared

void CWnd::SetApplicationMessageFilter(std::function<BOOL(MSG*)> filter) { g_appFilter = std::move(filter); }

// ---------------------------------------------------------------------------
// Posting and sending

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, QVariant payload)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !IsWindow(hwnd))
        return FALSE;
    QMetaObject::invokeMethod(
        app,
        [hwnd, msg, wParam, lParam, p = std::move(payload)]() {
            if (CWnd* wnd = CWnd::FromHandle(hwnd))
                wnd->Dispatch(msg, wParam, lParam, &p);
        },
        Qt::QueuedConnection);
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, const QVariant& payload)
{
    CWnd* wnd = CWnd::FromHandle(hwnd);
    return wnd ? wnd->Dispatch(msg, wParam, lParam, &payload) : 0;
}
