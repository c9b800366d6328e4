#include "platform/system/Wnd.h"

#include "platform/system/Dialog.h"
#include "platform/system/WndInput.h"
#include "platform/system/WndPump.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>

using namespace WndInput;
using WndShared::g_capture;
using WndShared::g_inputWnd;

void CWnd::paintEvent(QPaintEvent* e)
{
    const bool asked = m_invalid.intersects(e->region());
    m_invalid -= e->region();
    if (!GetSafeHwnd())
        return;
    const bool wasPainting = m_painting;
    const bool wasAsked = m_paintAsked;
    const QRegion saved = m_paintRegion;
    m_painting = true;
    m_paintAsked = asked;
    m_paintRegion = e->region();
    QPointer<CWnd> guard(this);
    Dispatch(WM_PAINT, 0, 0);
    if (!guard)
        return;
    m_painting = wasPainting;
    m_paintAsked = wasAsked;
    m_paintRegion = saved;
}

// --- Qt events into messages ---------------------------------------------------------

bool CWnd::event(QEvent* e)
{
    // Key presses go to the window as they are: Tab is a key like any other.
    if (e->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return QWidget::event(e);
}

void CWnd::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    SendSizeAndMoveIfChanged();
}

void CWnd::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    SendSizeAndMoveIfChanged();
}

LRESULT CWnd::DispatchMouse(UINT msg, const QMouseEvent* e, QPoint clientPos)
{
    QPointer<CWnd> savedInput = g_inputWnd;
    g_inputWnd = this;
    QPointer<CWnd> guard(this);
    if (msg == WM_MOUSEMOVE && !g_capture)
        Dispatch(WM_SETCURSOR, reinterpret_cast<WPARAM>(GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    LRESULT r = 0;
    if (guard)
        r = Dispatch(msg, MouseKeyFlags(e->buttons(), e->modifiers()),
                     MAKELPARAM(static_cast<unsigned>(clientPos.x()), static_cast<unsigned>(clientPos.y())));
    g_inputWnd = savedInput;
    return r;
}

void CWnd::mousePressEvent(QMouseEvent* e)
{
    DispatchMouse(MouseMessage(e->type(), e->button()), e, e->position().toPoint());
    e->accept();
}

void CWnd::mouseReleaseEvent(QMouseEvent* e)
{
    DispatchMouse(MouseMessage(e->type(), e->button()), e, e->position().toPoint());
    e->accept();
}

void CWnd::mouseDoubleClickEvent(QMouseEvent* e)
{
    DispatchMouse(MouseMessage(e->type(), e->button()), e, e->position().toPoint());
    e->accept();
}

void CWnd::mouseMoveEvent(QMouseEvent* e)
{
    DispatchMouse(WM_MOUSEMOVE, e, e->position().toPoint());
    e->accept();
}

void CWnd::wheelEvent(QWheelEvent* e)
{
    const QPoint g = e->globalPosition().toPoint();
    Dispatch(WM_MOUSEWHEEL,
             MAKEWPARAM(MouseKeyFlags(e->buttons(), e->modifiers()), static_cast<unsigned>(e->angleDelta().y())),
             MAKELPARAM(static_cast<unsigned>(g.x()), static_cast<unsigned>(g.y())));
    e->accept();
}

void CWnd::DispatchKey(QKeyEvent* e, bool down)
{
    QPointer<CWnd> guard(this);
    const UINT vk = VirtualKey(e);
    const bool alt = AltHeld(e);
    const LPARAM lp = KeyLParam(e, down);
    if (vk)
        Dispatch(alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP), vk, lp);
    if (!down)
        return;
    for (UINT c : CharsOf(e)) {
        if (!guard || !GetSafeHwnd())
            return;
        MSG msg;
        msg.hwnd = GetSafeHwnd();
        msg.message = alt ? WM_SYSCHAR : WM_CHAR;
        msg.wParam = c;
        msg.lParam = lp;
        if (WndShared::RunFilters(&msg))
            continue;
        if (guard)
            Dispatch(msg.message, c, lp);
    }
}

void CWnd::keyPressEvent(QKeyEvent* e)
{
    DispatchKey(e, true);
    e->accept();
}

void CWnd::keyReleaseEvent(QKeyEvent* e)
{
    DispatchKey(e, false);
    e->accept();
}

void CWnd::contextMenuEvent(QContextMenuEvent* e)
{
    const LPARAM where =
        e->reason() == QContextMenuEvent::Keyboard
            ? MAKELPARAM(0xffff, 0xffff)
            : MAKELPARAM(static_cast<unsigned>(e->globalPos().x()), static_cast<unsigned>(e->globalPos().y()));
    Dispatch(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetSafeHwnd()), where);
    e->accept();
}

void CWnd::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    if (m_trackLeave) {
        m_trackLeave = false;
        Dispatch(WM_MOUSELEAVE, 0, 0);
    }
}

void CWnd::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (g_capture == this)
        ReleaseCapture();
}

void CWnd::closeEvent(QCloseEvent* e)
{
    e->ignore();
    if (GetSafeHwnd())
        Dispatch(WM_CLOSE, 0, 0);
}

void CWnd::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange && GetSafeHwnd())
        Dispatch(WM_ENABLE, isEnabled(), 0);
    if (e->type() == QEvent::ActivationChange && isWindow() && GetSafeHwnd())
        Dispatch(WM_ACTIVATE, MAKEWPARAM(isActiveWindow() ? WA_ACTIVE : WA_INACTIVE, isMinimized() ? 1 : 0), 0);
}

// --- Hosted widgets ------------------------------------------------------------------

namespace {
// A line edit shows its caret whenever it holds selected text, with the focus
// or without it. An edit here shows its caret only while it has the focus: a
// field that selects its text while another has the focus (as one does when
// it is refilled after the focus has left it) would otherwise keep a caret
// standing in it. A focus-out told to the edit alone, with the reason of a
// window going inactive, takes the caret away and keeps the selection; the
// focus itself stays where it is.
void ShowCaretOnlyWithFocus(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::selectionChanged, edit, [edit] {
        if (edit->hasSelectedText() && !edit->hasFocus()) {
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(edit, &out);
        }
    });
}
} // namespace

void CWnd::HostWidget(QWidget* inner)
{
    if (auto* edit = qobject_cast<QLineEdit*>(inner))
        ShowCaretOnlyWithFocus(edit);
    m_inner = inner;
    inner->setParent(this);
    inner->setGeometry(rect());
    inner->installEventFilter(this);
    inner->setContextMenuPolicy(Qt::DefaultContextMenu);
    setFocusProxy(inner);
    inner->show();
}

namespace {
// Whether `e` is the shortcut check Qt makes before it delivers the key press
// `key` (as it does for every key press sent within the program).
bool IsShortcutCheckOf(const QEvent* e, const QEvent* key)
{
    if (e->type() != QEvent::ShortcutOverride || !key || key->type() != QEvent::KeyPress)
        return false;
    const auto* check = static_cast<const QKeyEvent*>(e);
    const auto* press = static_cast<const QKeyEvent*>(key);
    return check->key() == press->key() && check->modifiers() == press->modifiers();
}
} // namespace

bool CWnd::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_inner && m_forwardingToInner && m_pendingInnerForwarded &&
        IsShortcutCheckOf(e, m_pendingInnerEvent)) {
        // The key press handed on to the hosted widget passed the shortcuts
        // before it came here; checking it once more would only ask the
        // widget again which keys it takes.
        e->accept();
        return true;
    }
    if (watched != m_inner || m_forwardingToInner)
        return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::Paint: return !m_innerPaints;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu: break;
    default: return QWidget::eventFilter(watched, e);
    }
    QPointer<CWnd> guard(this);
    QEvent* savedEvent = m_pendingInnerEvent;
    const bool savedForwarded = m_pendingInnerForwarded;
    m_pendingInnerEvent = e;
    m_pendingInnerForwarded = false;
    switch (e->type()) {
    case QEvent::KeyPress: DispatchKey(static_cast<QKeyEvent*>(e), true); break;
    case QEvent::KeyRelease: DispatchKey(static_cast<QKeyEvent*>(e), false); break;
    case QEvent::Wheel: wheelEvent(static_cast<QWheelEvent*>(e)); break;
    case QEvent::ContextMenu: contextMenuEvent(static_cast<QContextMenuEvent*>(e)); break;
    default: {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = m_inner->mapTo(this, me->position().toPoint());
        DispatchMouse(MouseMessage(e->type(), me->button()), me, p);
        break;
    }
    }
    if (!guard)
        return true;
    m_pendingInnerEvent = savedEvent;
    m_pendingInnerForwarded = savedForwarded;
    e->accept();
    return true;
}
