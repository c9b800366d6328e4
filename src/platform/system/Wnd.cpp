/*
 * Runs windows as Qt widgets that receive numbered messages. CreateEx applies the style to the
 * widget's window flags and registers a new handle. It then sends WM_CREATE, WM_SIZE and WM_MOVE,
 * and shows the window last if WS_VISIBLE was asked for. Dispatch saves the message being handled,
 * calls WindowProc, which decodes the message into the matching On... handler, and restores it
 * afterwards. Messages no handler takes reach DefWindowProc, which hands the Qt input event to a
 * hosted widget or passes wheel, context-menu and cursor messages up to the parent. DestroyWindow
 * runs WM_DESTROY, then destroys the child windows, tears down the handle and timers, and last
 * calls PostNcDestroy; the handle registry is shared under a mutex, and the capture is shared
 * globally.
 */
#include "platform/system/Wnd.h"

#include "platform/system/Dialog.h"
#include "platform/system/WndInput.h"
#include "platform/system/WndPump.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutex>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <vector>

namespace WndShared {
// The window holding mouse capture; being a QPointer it becomes null by itself when that widget is
// deleted, and ReleaseCapture, DestroyWindow and TearDown also clear it.
QPointer<CWnd> g_capture;
// Window that SetCursor applies the cursor to when no window holds the capture.
QPointer<CWnd> g_inputWnd;
std::function<BOOL(MSG*)> g_appFilter;
} // namespace WndShared

using namespace WndInput;
using WndShared::g_capture;
using WndShared::g_inputWnd;
using WndShared::ChildWindowsOf;

namespace {

// Handles name windows for as long as they exist; they are never reused.
QMutex g_registryLock;
// Maps each live handle to its window; IsWindow and FromHandle read it only under g_registryLock.
QHash<HWND, CWnd*> g_registry;
// Last handle given out; the first window gets 1, so a null handle is never registered.
uintptr_t g_lastHandle = 0;

// The cursor last given to SetCursor, returned by the next call as the previous one.
HCURSOR g_lastCursor = IDC_ARROW;

// Each call takes the next number: windows made in turn get handles 1, 2, 3. A destroyed window's
// number is not given out again, so a stale handle fails IsWindow and FromHandle gives nullptr for
// it.
HWND RegisterWindow(CWnd* wnd)
{
    QMutexLocker lock(&g_registryLock);
    HWND h = reinterpret_cast<HWND>(++g_lastHandle);
    g_registry.insert(h, wnd);
    return h;
}

void UnregisterWindow(HWND h)
{
    QMutexLocker lock(&g_registryLock);
    g_registry.remove(h);
}

} // namespace

// Worked out once on the first call and kept; false on the offscreen and minimal platforms.
bool WndShared::PlatformGrabsMouse()
{
    static const bool grabs = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                              QGuiApplication::platformName() != QLatin1String("minimal");
    return grabs;
}

// Marker values compared by address only; they are not windows and must never be dereferenced.
CWnd* const CWnd::wndTop = reinterpret_cast<CWnd*>(uintptr_t(0));
CWnd* const CWnd::wndBottom = reinterpret_cast<CWnd*>(uintptr_t(1));
CWnd* const CWnd::wndTopMost = reinterpret_cast<CWnd*>(uintptr_t(-1));
CWnd* const CWnd::wndNoTopMost = reinterpret_cast<CWnd*>(uintptr_t(-2));

// ---------------------------------------------------------------------------
// Free functions

BOOL IsWindow(HWND hwnd)
{
    if (!hwnd)
        return FALSE;
    QMutexLocker lock(&g_registryLock);
    return g_registry.contains(hwnd);
}

BOOL ReleaseCapture()
{
    // The capture is cleared before WM_CAPTURECHANGED is sent, so its handler already sees no
    // window holding capture. The Qt mouse grab is released only when that window holds it.
    QPointer<CWnd> old = g_capture;
    if (!old)
        return TRUE;
    g_capture = nullptr;
    if (QWidget::mouseGrabber() == old)
        old->releaseMouse();
    old->Dispatch(WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

BOOL GetCursorPos(CPoint* point)
{
    if (!point)
        return FALSE;
    *point = CPoint(QCursor::pos());
    return TRUE;
}

// The cursor id serves as the cursor itself; the first argument is ignored.
HCURSOR LoadCursor(std::nullptr_t, int idc) { return idc; }

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR prev = g_lastCursor;
    g_lastCursor = cursor;
    // The captured window takes the cursor, otherwise the input window; with neither, the cursor
    // is only remembered.
    CWnd* target = g_capture ? g_capture.data() : g_inputWnd.data();
    if (target)
        target->setCursor(ToQtCursor(cursor));
    return prev;
}

namespace {
bool AnyWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) { return w->isVisible(); });
}
} // namespace

// The wait cursor is set only while some top-level window is visible, and the destructor restores
// only what was set, which keeps Qt's override-cursor stack balanced.
CWaitCursor::CWaitCursor() : m_shown(AnyWindowShown())
{
    if (m_shown)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

CWaitCursor::~CWaitCursor()
{
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------
// CWnd

std::vector<CWnd*> WndShared::ChildWindowsOf(const QWidget* w, bool withHandleOnly)
{
    // Goes down through widgets that are not windows but stops at each window, so only the nearest
    // window descendants are returned, not windows inside them. withHandleOnly drops windows
    // without a handle.
    std::vector<CWnd*> out;
    for (QObject* o : w->children()) {
        if (!o->isWidgetType())
            continue;
        if (auto* c = qobject_cast<CWnd*>(o)) {
            if (!withHandleOnly || c->GetSafeHwnd())
                out.push_back(c);
        } else {
            auto sub = ChildWindowsOf(static_cast<QWidget*>(o), withHandleOnly);
            out.insert(out.end(), sub.begin(), sub.end());
        }
    }
    return out;
}

CWnd::CWnd()
{
    // Mouse tracking makes WM_MOUSEMOVE arrive with no button down. Closing never deletes the
    // object; deletion is left to PostNcDestroy.
    WndShared::EnsurePump();
    setMouseTracking(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CWnd::~CWnd()
{
    // Child windows end with their parent; their objects stay with their owners.
    std::vector<QPointer<CWnd>> children;
    // QPointers are kept because destroying one child can delete another.
    for (CWnd* c : ChildWindowsOf(this, false))
        children.emplace_back(c);
    for (auto& c : children)
        if (c && c->GetSafeHwnd())
            c->DestroyWindow();
    // The destructor tears down without dispatching WM_DESTROY.
    if (GetSafeHwnd())
        TearDown(true);
    if (QWidget* f = QApplication::focusWidget(); f && (f == this || isAncestorOf(f)))
        f->clearFocus();
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    // Children that do not delete themselves are detached so that QWidget's destructor does not
    // delete them with this widget; self-deleting children stay and go with it.
    for (auto& c : children)
        if (c && !c->m_bAutoDelete) {
            c->hide();
            c->setParent(nullptr);
        }
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    QMutexLocker lock(&g_registryLock);
    return g_registry.value(hwnd, nullptr);
}

// Returns the widget itself if it is a window, otherwise its nearest window ancestor; nullptr if
// there is none.
CWnd* CWnd::FromWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* wnd = qobject_cast<CWnd*>(const_cast<QWidget*>(w)))
            return wnd;
    return nullptr;
}

void CWnd::ApplyWindowFlags(CWnd* parent)
{
    // A child with a parent lives inside the parent's ChildContainer as a plain widget; WS_CHILD
    // without a parent falls through and becomes a top-level window.
    if ((m_style & WS_CHILD) && parent) {
        setParent(parent->ChildContainer(), Qt::Widget);
        return;
    }
    Qt::WindowFlags flags = Qt::Window;
    // A popup is frameless unless every bit of WS_CAPTION is set.
    if ((m_style & WS_POPUP) && (m_style & WS_CAPTION) != WS_CAPTION)
        flags |= Qt::FramelessWindowHint;
    if (m_exStyle & WS_EX_TOOLWINDOW)
        flags = (flags & ~Qt::Window) | Qt::Tool;
    if (m_exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    // A window that is never activated is not activated by a click either.
    if (m_exStyle & WS_EX_NOACTIVATE)
        flags |= Qt::WindowDoesNotAcceptFocus;
    // Set on each call, so it is cleared again when the style lacks WS_EX_NOACTIVATE.
    setAttribute(Qt::WA_ShowWithoutActivating, (m_exStyle & WS_EX_NOACTIVATE) != 0);
    setParent(parent, flags);
}

BOOL CWnd::Create(const QString& windowName, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, windowName, style, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, const QString& windowName, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    // A window that already has a handle is left unchanged.
    if (GetSafeHwnd())
        return FALSE;
    // WS_VISIBLE and WS_DISABLED are not kept in m_style; setEnabled and the closing ShowWindow
    // carry them out.
    m_style = style & ~(WS_VISIBLE | WS_DISABLED);
    m_exStyle = exStyle;
    m_nID = id;
    m_text = windowName;
    hide();
    ApplyWindowFlags(parent);
    if (isWindow())
        setWindowTitle(windowName);
    setEnabled(!(style & WS_DISABLED));
    setGeometry(rect.ToQRect());
    // The size is told here without SendSizeAndMoveIfChanged: a hosted
    // widget made with the window fills it now, before WM_SIZE may place it
    // otherwise (a hidden window gets Qt's resize event only when it shows).
    if (m_inner)
        m_inner->setGeometry(QWidget::rect());
    // Recorded so that later size and move changes are compared against the geometry set here.
    m_lastSize = size();
    m_lastPos = pos();
    // The handle exists before WM_CREATE because Dispatch does nothing for a window without one.
    m_hWnd = RegisterWindow(this);

    QPointer<CWnd> guard(this);
    CREATESTRUCT cs{windowName, style, exStyle, rect, parent, id};
    // A WM_CREATE handler returning -1 aborts creation: the window is destroyed, if it still
    // exists, and FALSE is returned.
    if (Dispatch(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (guard)
            DestroyWindow();
        return FALSE;
    }
    // Any handler may have destroyed or deleted the window, so each message is followed by this
    // check.
    if (!guard || !GetSafeHwnd())
        return FALSE;
    ApplyFocusPolicy();
    // Width goes in the low word and height in the high word; a 300×200 window sends lParam low
    // 300, high 200, which WindowProc splits back with LOWORD and HIWORD.
    Dispatch(WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<unsigned>(width()), static_cast<unsigned>(height())));
    if (!guard || !GetSafeHwnd())
        return FALSE;
    Dispatch(WM_MOVE, 0, MAKELPARAM(static_cast<unsigned>(x()), static_cast<unsigned>(y())));
    if (!guard || !GetSafeHwnd())
        return FALSE;
    if (style & WS_VISIBLE)
        ShowWindow((exStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    return guard && GetSafeHwnd();
}

BOOL CWnd::DestroyWindow()
{
    // m_destroying stops re-entry, for example a WM_DESTROY handler calling DestroyWindow again.
    if (!GetSafeHwnd() || m_destroying)
        return FALSE;
    m_destroying = true;
    QPointer<CWnd> guard(this);
    // Capture is dropped here without WM_CAPTURECHANGED, unlike ReleaseCapture.
    if (g_capture == this) {
        g_capture = nullptr;
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
    }
    hide();
    if (!guard)
        return TRUE;
    // The parent gets WM_DESTROY while its children still exist; they are destroyed afterwards.
    Dispatch(WM_DESTROY, 0, 0);
    if (!guard)
        return TRUE;
    std::vector<QPointer<CWnd>> children;
    for (CWnd* c : ChildWindowsOf(this))
        children.emplace_back(c);
    for (auto& c : children)
        if (c)
            c->DestroyWindow();
    if (!guard)
        return TRUE;
    // m_destroying is reset before PostNcDestroy because a self-deleting window is only scheduled
    // for deletion there.
    TearDown(false);
    m_destroying = false;
    PostNcDestroy();
    return TRUE;
}

void CWnd::TearDown(bool fromDestructor)
{
    (void)fromDestructor;
    // Plain timers are killed and forgotten; precise timers are stopped but stay in their map.
    for (auto& [id, qtId] : m_timers)
        killTimer(qtId);
    m_timers.clear();
    for (auto& [id, timer] : m_preciseTimers)
        timer->Stop();
    // exchange makes a second TearDown find no handle, so it neither unregisters again nor emits
    // WindowEnded twice.
    const HWND h = m_hWnd.exchange(nullptr);
    if (h)
        UnregisterWindow(h);
    if (g_capture == this)
        g_capture = nullptr;
    if (h)
        emit WindowEnded();
}

void CWnd::PostNcDestroy()
{
    // deleteLater rather than delete because the call may come from inside this window's own
    // member functions and dispatch.
    if (m_bAutoDelete)
        deleteLater();
}

// --- Messages ----------------------------------------------------------------

LRESULT CWnd::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, const QVariant* payload)
{
    // A window without a handle returns 0 and no handler runs.
    if (!GetSafeHwnd())
        return 0;
    QPointer<CWnd> guard(this);
    // A nested Dispatch, such as a SendMessage made from a handler, saves the outer message and
    // payload and puts them back afterwards. For example, a WM_SIZE sent during WM_COMMAND leaves
    // m_curMsg at WM_COMMAND again once it returns.
    QVariant savedPayload = std::move(m_payload);
    m_payload = payload ? *payload : QVariant();
    const UINT savedMsg = m_curMsg;
    const WPARAM savedW = m_curWParam;
    const LPARAM savedL = m_curLParam;
    m_curMsg = msg;
    m_curWParam = wParam;
    m_curLParam = lParam;
    ++m_dispatchDepth;
    const LRESULT result = WindowProc(msg, wParam, lParam);
    // If the handler deleted the window, no member is touched again.
    if (!guard)
        return result;
    --m_dispatchDepth;
    m_curMsg = savedMsg;
    m_curWParam = savedW;
    m_curLParam = savedL;
    m_payload = std::move(savedPayload);
    return result;
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam, const QVariant& payload)
{
    return Dispatch(msg, wParam, lParam, &payload);
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam, QVariant payload)
{
    return ::PostMessage(GetSafeHwnd(), msg, wParam, lParam, std::move(payload));
}

LRESULT CWnd::NotifyParent(UINT code)
{
    CWnd* parent = GetParent();
    if (!parent)
        return 0;
    // The low word of wParam is this window's id and the high word is the code; lParam is this
    // window's handle. Without a parent the result is 0.
    return parent->SendMessage(WM_COMMAND, MAKEWPARAM(m_nID, code), HandleToLParam(GetSafeHwnd()));
}

BOOL CWnd::WalkPreTranslateTree(MSG* msg)
{
    // Relies on the key and character messages lying in the numeric range WM_KEYDOWN to
    // WM_SYSCHAR.
    const bool key = msg->message >= WM_KEYDOWN && msg->message <= WM_SYSCHAR;
    // Offers the message to the target window and then to each ancestor; the first that returns
    // TRUE stops the walk.
    for (QPointer<CWnd> w = FromHandle(msg->hwnd); w; w = w->GetParent()) {
        if (w->PreTranslateMessage(msg))
            return TRUE;
        // A window deleted by its own PreTranslateMessage counts as having handled the message.
        if (!w)
            return TRUE;
        // A dialog keeps the keys typed into it: they never reach its owner's
        // accelerators or key handlers.
        if (key && qobject_cast<CDialog*>(w.data()))
            return FALSE;
    }
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG* msg)
{
    (void)msg;
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Signed decoding keeps negative coordinates, such as a captured mouse left of the window;
    // only mouse messages use pt.
    const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const UINT flags = static_cast<UINT>(wParam);
    switch (msg) {
    case WM_CREATE: return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_SIZE:
        OnSize(flags, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_MOVE: OnMove(pt.x, pt.y); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return 0;
    case WM_ENABLE: OnEnable(static_cast<BOOL>(wParam)); return 0;
    case WM_ACTIVATE: OnActivate(LOWORD(wParam), FromHandle(LParamToHandle(lParam)), HIWORD(wParam) != 0); return 0;
    // Commands that OnCommand leaves unhandled go on to DefWindowProc.
    case WM_COMMAND:
        if (OnCommand(wParam, lParam))
            return 0;
        return DefWindowProc(msg, wParam, lParam);
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, pt); return 0;
    case WM_LBUTTONUP: OnLButtonUp(flags, pt); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, pt); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, pt); return 0;
    case WM_RBUTTONUP: OnRButtonUp(flags, pt); return 0;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(flags, pt); return 0;
    case WM_MBUTTONDOWN: OnMButtonDown(flags, pt); return 0;
    case WM_MBUTTONUP: OnMButtonUp(flags, pt); return 0;
    case WM_MBUTTONDBLCLK: OnMButtonDblClk(flags, pt); return 0;
    case WM_MOUSEMOVE: OnMouseMove(flags, pt); return 0;
    case WM_MOUSELEAVE: OnMouseLeave(); return 0;
    case WM_MOUSEWHEEL:
        // The delta is cast to short so a negative wheel delta stays negative; the handler's
        // result is returned.
        return OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), static_cast<short>(GET_WHEEL_DELTA_WPARAM(wParam)), pt);
    case WM_SETCURSOR:
        return OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(static_cast<uintptr_t>(lParam)),
                           HIWORD(static_cast<uintptr_t>(lParam)));
    case WM_CAPTURECHANGED: OnCaptureChanged(FromHandle(LParamToHandle(lParam))); return 0;
    case WM_KEYDOWN:
        OnKeyDown(flags, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_KEYUP:
        OnKeyUp(flags, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_CHAR:
        OnChar(flags, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_SYSKEYDOWN:
        OnSysKeyDown(flags, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_SYSKEYUP:
        OnSysKeyUp(flags, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_SYSCHAR:
        OnSysChar(flags, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_SETFOCUS: OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return 0;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return 0;
    case WM_CONTEXTMENU: OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), pt); return 0;
    case WM_VSCROLL: OnVScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(LParamToHandle(lParam))); return 0;
    case WM_HSCROLL: OnHScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(LParamToHandle(lParam))); return 0;
    default: return DefWindowProc(msg, wParam, lParam);
    }
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A hosted widget gets the input event that this message came from.
    if (m_inner && m_pendingInnerEvent && !m_pendingInnerForwarded) {
        const auto t = m_pendingInnerEvent->type();
        bool matches = false;
        if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
            // For a typed 'a', the KeyPress carries text, so WM_KEYDOWN does not forward it and
            // WM_CHAR does; the hosted widget receives the key once.
            const bool hasChars =
                t == QEvent::KeyPress && !CharsOf(static_cast<QKeyEvent*>(m_pendingInnerEvent)).empty();
            matches = hasChars ? (msg == WM_CHAR || msg == WM_SYSCHAR)
                               : (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP);
        } else if (t == QEvent::Wheel) {
            matches = msg == WM_MOUSEWHEEL;
        } else if (t == QEvent::ContextMenu) {
            matches = msg == WM_CONTEXTMENU;
        } else {
            auto* me = static_cast<QMouseEvent*>(m_pendingInnerEvent);
            matches = msg == MouseMessage(t, me->button());
        }
        if (matches) {
            m_pendingInnerForwarded = true;
            // True only while the hosted widget handles the forwarded event.
            m_forwardingToInner = true;
            QCoreApplication::sendEvent(m_inner, m_pendingInnerEvent);
            m_forwardingToInner = false;
            return 0;
        }
    }
    // A character sent by the program goes to a hosted widget as if typed.
    if (m_inner && !m_pendingInnerEvent && msg == WM_CHAR) {
        const UINT c = static_cast<UINT>(wParam);
        int key = 0;
        Qt::KeyboardModifiers mods = Qt::NoModifier;
        QString text(QChar(static_cast<char16_t>(c)));
        switch (c) {
        case 8: key = Qt::Key_Backspace; break;
        case '\r': key = Qt::Key_Return; break;
        case '\t': key = Qt::Key_Tab; break;
        case 27: key = Qt::Key_Escape; break;
        default:
            // Codes 1 to 26 become Ctrl+letter: 3 gives Key_A+2, which is Key_C with Control. 8, 9
            // and 13 were already taken as Backspace, Tab and Return.
            if (c >= 1 && c <= 26) {
                key = Qt::Key_A + static_cast<int>(c) - 1;
                mods = Qt::ControlModifier;
            }
            break;
        }
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        m_forwardingToInner = true;
        QCoreApplication::sendEvent(m_inner, &press);
        QCoreApplication::sendEvent(m_inner, &release);
        m_forwardingToInner = false;
        return 0;
    }
    switch (msg) {
    case WM_MOUSEWHEEL:
        // An unhandled wheel message climbs through child windows to their parents; a top-level
        // window ends it with 0.
        if ((m_style & WS_CHILD) && GetParent())
            return GetParent()->SendMessage(WM_MOUSEWHEEL, wParam, lParam);
        return 0;
    case WM_CONTEXTMENU:
        if ((m_style & WS_CHILD) && GetParent())
            GetParent()->SendMessage(WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_SETCURSOR: {
        // The parent decides first, and TRUE ends it. Otherwise the class cursor is set only when
        // the pointer is over this window itself rather than over a child.
        if ((m_style & WS_CHILD) && GetParent() && GetParent()->SendMessage(WM_SETCURSOR, wParam, lParam))
            return TRUE;
        CWnd* under = FromHandle(reinterpret_cast<HWND>(wParam));
        if (under == this)
            setCursor(ToQtCursor(m_classCursor));
        return FALSE;
    }
    default: return 0;
    }
}
