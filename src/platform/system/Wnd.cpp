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
#include <QScreen>
#include <QStyle>
#include <QWheelEvent>
#include <QWindow>

#include <chrono>
#include <vector>

namespace WndShared {
QPointer<CWnd> g_capture;
QPointer<CWnd> g_inputWnd;
std::function<BOOL(MSG*)> g_appFilter;
} // namespace WndShared

using namespace WndInput;
using WndShared::g_capture;
using WndShared::g_inputWnd;

namespace {

// Handles name windows for as long as they exist; they are never reused.
QMutex g_registryLock;
QHash<HWND, CWnd*> g_registry;
uintptr_t g_lastHandle = 0;

HCURSOR g_lastCursor = IDC_ARROW;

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

// Headless platforms cannot grab the pointer; the pump routes captured input itself.
bool PlatformGrabsMouse()
{
    static const bool grabs = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                              QGuiApplication::platformName() != QLatin1String("minimal");
    return grabs;
}

} // namespace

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

HCURSOR LoadCursor(std::nullptr_t, int idc) { return idc; }

int GetSystemMetrics(int index)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    switch (index) {
    case SM_CXSCREEN: return screen ? screen->geometry().width() : 0;
    case SM_CYSCREEN: return screen ? screen->geometry().height() : 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CYCAPTION: return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return QApplication::startDragDistance();
    default: return 0;
    }
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR prev = g_lastCursor;
    g_lastCursor = cursor;
    CWnd* target = g_capture ? g_capture.data() : g_inputWnd.data();
    if (target)
        target->setCursor(ToQtCursor(cursor));
    return prev;
}

CWaitCursor::CWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
CWaitCursor::~CWaitCursor() { QGuiApplication::restoreOverrideCursor(); }

// ---------------------------------------------------------------------------
// CWnd

static std::vector<CWnd*> ChildWindowsOf(const QWidget* w, bool withHandleOnly = true)
{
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
    WndShared::EnsurePump();
    setMouseTracking(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CWnd::~CWnd()
{
    // Child windows end with their parent; their objects stay with their owners.
    std::vector<QPointer<CWnd>> children;
    for (CWnd* c : ChildWindowsOf(this, false))
        children.emplace_back(c);
    for (auto& c : children)
        if (c && c->GetSafeHwnd())
            c->DestroyWindow();
    if (GetSafeHwnd())
        TearDown(true);
    if (QWidget* f = QApplication::focusWidget(); f && (f == this || isAncestorOf(f)))
        f->clearFocus();
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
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

CWnd* CWnd::FromWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* wnd = qobject_cast<CWnd*>(const_cast<QWidget*>(w)))
            return wnd;
    return nullptr;
}

void CWnd::ApplyWindowFlags(CWnd* parent)
{
    if ((m_style & WS_CHILD) && parent) {
        setParent(parent->ChildContainer(), Qt::Widget);
        return;
    }
    Qt::WindowFlags flags = Qt::Window;
    if ((m_style & WS_POPUP) && (m_style & WS_CAPTION) != WS_CAPTION)
        flags |= Qt::FramelessWindowHint;
    if (m_exStyle & WS_EX_TOOLWINDOW)
        flags = (flags & ~Qt::Window) | Qt::Tool;
    if (m_exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    // A window that is never activated is not activated by a click either.
    if (m_exStyle & WS_EX_NOACTIVATE)
        flags |= Qt::WindowDoesNotAcceptFocus;
    setAttribute(Qt::WA_ShowWithoutActivating, (m_exStyle & WS_EX_NOACTIVATE) != 0);
    setParent(parent, flags);
}

BOOL CWnd::Create(const QString& windowName, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, windowName, style, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, const QString& windowName, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    if (GetSafeHwnd())
        return FALSE;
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
    m_lastSize = size();
    m_lastPos = pos();
    m_hWnd = RegisterWindow(this);

    QPointer<CWnd> guard(this);
    CREATESTRUCT cs{windowName, style, exStyle, rect, parent, id};
    if (Dispatch(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (guard)
            DestroyWindow();
        return FALSE;
    }
    if (!guard || !GetSafeHwnd())
        return FALSE;
    ApplyFocusPolicy();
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
    if (!GetSafeHwnd() || m_destroying)
        return FALSE;
    m_destroying = true;
    QPointer<CWnd> guard(this);
    if (g_capture == this) {
        g_capture = nullptr;
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
    }
    hide();
    if (!guard)
        return TRUE;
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
    TearDown(false);
    m_destroying = false;
    PostNcDestroy();
    return TRUE;
}

void CWnd::TearDown(bool fromDestructor)
{
    (void)fromDestructor;
    for (auto& [id, qtId] : m_timers)
        killTimer(qtId);
    m_timers.clear();
    for (auto& [id, timer] : m_preciseTimers)
        timer->Stop();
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
    if (m_bAutoDelete)
        deleteLater();
}

// --- Messages ----------------------------------------------------------------

LRESULT CWnd::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, const QVariant* payload)
{
    if (!GetSafeHwnd())
        return 0;
    QPointer<CWnd> guard(this);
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
    return parent->SendMessage(WM_COMMAND, MAKEWPARAM(m_nID, code), HandleToLParam(GetSafeHwnd()));
}

BOOL CWnd::WalkPreTranslateTree(MSG* msg)
{
    const bool key = msg->message >= WM_KEYDOWN && msg->message <= WM_SYSCHAR;
    for (QPointer<CWnd> w = FromHandle(msg->hwnd); w; w = w->GetParent()) {
        if (w->PreTranslateMessage(msg))
            return TRUE;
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
        if ((m_style & WS_CHILD) && GetParent())
            return GetParent()->SendMessage(WM_MOUSEWHEEL, wParam, lParam);
        return 0;
    case WM_CONTEXTMENU:
        if ((m_style & WS_CHILD) && GetParent())
            GetParent()->SendMessage(WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_SETCURSOR: {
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

int CWnd::OnCreate(LPCREATESTRUCT cs)
{
    (void)cs;
    return 0;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    return FALSE;
}

BOOL CWnd::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    (void)flags;
    (void)delta;
    (void)point;
    return static_cast<BOOL>(Default());
}

BOOL CWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd;
    (void)hitTest;
    (void)message;
    return static_cast<BOOL>(Default());
}

void CWnd::OnContextMenu(CWnd* wnd, CPoint point)
{
    (void)wnd;
    (void)point;
    Default();
}

// Unhandled input goes on to DefWindowProc (a hosted widget gets it there).
void CWnd::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnRButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnRButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnRButtonDblClk(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnMButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnMButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnMButtonDblClk(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnMouseMove(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnKeyDown(UINT nChar, UINT repeat, UINT flags)
{
    (void)nChar;
    (void)repeat;
    (void)flags;
    Default();
}

void CWnd::OnKeyUp(UINT nChar, UINT repeat, UINT flags)
{
    (void)nChar;
    (void)repeat;
    (void)flags;
    Default();
}

void CWnd::OnChar(UINT nChar, UINT repeat, UINT flags)
{
    (void)nChar;
    (void)repeat;
    (void)flags;
    Default();
}

void CWnd::OnSysKeyDown(UINT nChar, UINT repeat, UINT flags)
{
    (void)nChar;
    (void)repeat;
    (void)flags;
    Default();
}

void CWnd::OnSysKeyUp(UINT nChar, UINT repeat, UINT flags)
{
    (void)nChar;
    (void)repeat;
    (void)flags;
    Default();
}

void CWnd::OnSysChar(UINT nChar, UINT repeat, UINT flags)
{
    (void)nChar;
    (void)repeat;
    (void)flags;
    Default();
}

void CWnd::OnMouseLeave() { Default(); }

void CWnd::OnCaptureChanged(CWnd* newCapture)
{
    (void)newCapture;
    Default();
}

void CWnd::OnSetFocus(CWnd* oldWnd)
{
    (void)oldWnd;
    Default();
}

void CWnd::OnKillFocus(CWnd* newWnd)
{
    (void)newWnd;
    Default();
}

// --- Timers ----------------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void* unused)
{
    (void)unused;
    if (!GetSafeHwnd())
        return 0;
    if (auto it = m_timers.find(id); it != m_timers.end()) {
        killTimer(it->second);
        m_timers.erase(it);
    }
    if (auto it = m_preciseTimers.find(id); it != m_preciseTimers.end())
        it->second->Stop();
    const int qtId = startTimer(std::chrono::milliseconds(elapseMs), Qt::PreciseTimer);
    if (!qtId)
        return 0;
    m_timers[id] = qtId;
    return id;
}

UINT_PTR CWnd::SetPreciseTimer(UINT_PTR id, int64_t monotonicNs)
{
    if (!GetSafeHwnd())
        return 0;
    if (auto it = m_timers.find(id); it != m_timers.end()) {
        killTimer(it->second);
        m_timers.erase(it);
    }
    // The timer object stays for the window's life (a kill only stops it), so
    // a one-shot re-armed from its own WM_TIMER costs no allocation.
    auto& timer = m_preciseTimers[id];
    if (!timer)
        timer = std::make_unique<CPreciseTimer>([this, id] { Dispatch(WM_TIMER, id, 0); });
    timer->StartAt(monotonicNs);
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    if (auto p = m_preciseTimers.find(id); p != m_preciseTimers.end() && p->second->IsActive()) {
        p->second->Stop();
        return TRUE;
    }
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return FALSE;
    killTimer(it->second);
    m_timers.erase(it);
    return TRUE;
}

bool CWnd::IsTimerRunning(UINT_PTR id) const
{
    if (auto p = m_preciseTimers.find(id); p != m_preciseTimers.end() && p->second->IsActive())
        return true;
    return m_timers.count(id) != 0;
}

void CWnd::timerEvent(QTimerEvent* e)
{
    for (const auto& [id, qtId] : m_timers)
        if (qtId == e->timerId()) {
            const UINT_PTR userId = id;
            Dispatch(WM_TIMER, userId, 0);
            return;
        }
    QWidget::timerEvent(e);
}

// --- Capture and focus -----------------------------------------------------------

CWnd* CWnd::SetCapture()
{
    QPointer<CWnd> prev = g_capture;
    if (prev == this)
        return prev;
    g_capture = this;
    if (PlatformGrabsMouse())
        grabMouse();
    if (prev)
        prev->Dispatch(WM_CAPTURECHANGED, 0, HandleToLParam(GetSafeHwnd()));
    return prev;
}

CWnd* CWnd::GetCapture() { return g_capture.data(); }

CWnd* CWnd::SetFocus()
{
    CWnd* prev = GetFocus();
    QWidget* top = window();
    if (top && !top->isActiveWindow() && top->isVisible())
        top->activateWindow();
    if (m_inner)
        m_inner->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    return prev;
}

CWnd* CWnd::GetFocus() { return FromWidget(QApplication::focusWidget()); }

BOOL CWnd::IsChild(const CWnd* wnd) const { return wnd && wnd != this && isAncestorOf(wnd); }

// --- Family ------------------------------------------------------------------

CWnd* CWnd::GetParent() const { return FromWidget(parentWidget()); }

CWnd* CWnd::GetTopLevelParent() const { return FromWidget(window()); }

CWnd* CWnd::GetDlgItem(int id) const
{
    for (CWnd* c : ChildWindowsOf(this))
        if (c->GetDlgCtrlID() == id)
            return c;
    return nullptr;
}

CWnd* CWnd::GetWindow(UINT relation) const
{
    if (relation == GW_CHILD) {
        auto kids = ChildWindowsOf(this);
        return kids.empty() ? nullptr : kids.front();
    }
    CWnd* parent = GetParent();
    if (!parent || !(m_style & WS_CHILD))
        return nullptr;
    auto sibs = ChildWindowsOf(parent);
    if (sibs.empty())
        return nullptr;
    if (relation == GW_HWNDFIRST)
        return sibs.front();
    if (relation == GW_HWNDLAST)
        return sibs.back();
    for (size_t i = 0; i < sibs.size(); ++i)
        if (sibs[i] == this) {
            if (relation == GW_HWNDNEXT)
                return i + 1 < sibs.size() ? sibs[i + 1] : nullptr;
            if (relation == GW_HWNDPREV)
                return i > 0 ? sibs[i - 1] : nullptr;
        }
    return nullptr;
}

// --- Geometry ----------------------------------------------------------------------

void CWnd::GetClientRect(CRect* rect) const
{
    if (rect)
        *rect = GetClientRect();
}

CRect CWnd::GetClientRect() const { return CRect(0, 0, width(), height()); }

void CWnd::GetWindowRect(CRect* rect) const
{
    if (rect)
        *rect = GetWindowRect();
}

CRect CWnd::GetWindowRect() const
{
    if (isWindow())
        return CRect(geometry());
    return CRect(CPoint(mapToGlobal(QPoint(0, 0))), CSize(width(), height()));
}

void CWnd::SendSizeAndMoveIfChanged()
{
    const QSize s = size();
    const QPoint p = pos();
    QPointer<CWnd> guard(this);
    if (s != m_lastSize) {
        m_lastSize = s;
        const UINT type = isMaximized() ? SIZE_MAXIMIZED : isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED;
        Dispatch(WM_SIZE, type, MAKELPARAM(static_cast<unsigned>(s.width()), static_cast<unsigned>(s.height())));
        if (!guard)
            return;
    }
    if (p != m_lastPos) {
        m_lastPos = p;
        Dispatch(WM_MOVE, 0, MAKELPARAM(static_cast<unsigned>(p.x()), static_cast<unsigned>(p.y())));
    }
}

namespace {

// A window the user may not resize (its smallest and largest sizes are one)
// still takes every size its program gives it.
void FollowFixedSize(QWidget* w, const QSize& size)
{
    if (w->isWindow() && w->minimumSize() == w->maximumSize() && w->size() != size)
        w->setFixedSize(size);
}

} // namespace

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    FollowFixedSize(this, QSize(std::max(0, width), std::max(0, height)));
    setGeometry(x, y, std::max(0, width), std::max(0, height));
    SendSizeAndMoveIfChanged();
    if (repaint)
        update();
}

void CWnd::MoveWindow(const CRect& rect, BOOL repaint)
{
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    QRect g = geometry();
    if (!(flags & SWP_NOMOVE))
        g.moveTo(x, y);
    if (!(flags & SWP_NOSIZE))
        g.setSize(QSize(std::max(0, cx), std::max(0, cy)));
    const bool placeChanged = g != geometry();
    if (placeChanged) {
        FollowFixedSize(this, g.size());
        setGeometry(g);
    }
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == wndTop)
            raise();
        else if (insertAfter == wndBottom)
            lower();
        else if (insertAfter == wndTopMost || insertAfter == wndNoTopMost) {
            if (isWindow()) {
                const bool vis = isVisible();
                setWindowFlag(Qt::WindowStaysOnTopHint, insertAfter == wndTopMost);
                if (vis)
                    show();
            }
            raise();
        } else if (insertAfter && insertAfter->parentWidget() == parentWidget()) {
            stackUnder(const_cast<CWnd*>(insertAfter));
        }
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    SendSizeAndMoveIfChanged();
    // A window left where it stood keeps its pixels (unless its frame is redrawn).
    if ((placeChanged || (flags & SWP_FRAMECHANGED)) && !(flags & SWP_NOREDRAW))
        update();
    return TRUE;
}

void CWnd::ScreenToClient(CPoint* point) const
{
    if (point)
        *point = CPoint(mapFromGlobal(point->ToQPoint()));
}

void CWnd::ScreenToClient(CRect* rect) const
{
    if (!rect)
        return;
    const QPoint d = mapFromGlobal(QPoint(0, 0));
    rect->OffsetRect(d.x(), d.y());
}

void CWnd::ClientToScreen(CPoint* point) const
{
    if (point)
        *point = CPoint(mapToGlobal(point->ToQPoint()));
}

void CWnd::ClientToScreen(CRect* rect) const
{
    if (!rect)
        return;
    const QPoint d = mapToGlobal(QPoint(0, 0));
    rect->OffsetRect(d.x(), d.y());
}

void CWnd::MapWindowPoints(const CWnd* to, CRect* rect) const
{
    if (!rect)
        return;
    ClientToScreen(rect);
    if (to)
        to->ScreenToClient(rect);
}

void CWnd::MapWindowPoints(const CWnd* to, CPoint* point) const
{
    if (!point)
        return;
    ClientToScreen(point);
    if (to)
        to->ScreenToClient(point);
}

CWnd* CWnd::WindowFromPoint(CPoint screenPoint) { return FromWidget(QApplication::widgetAt(screenPoint.ToQPoint())); }

// --- State --------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int command)
{
    const BOOL wasVisible = !isHidden();
    const bool show = command != SW_HIDE;
    QPointer<CWnd> guard(this);
    if (GetSafeHwnd() && show != static_cast<bool>(wasVisible))
        Dispatch(WM_SHOWWINDOW, show, 0);
    if (!guard)
        return wasVisible;
    switch (command) {
    case SW_HIDE: hide(); break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE: {
        const bool had = testAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        QWidget::show();
        setAttribute(Qt::WA_ShowWithoutActivating, had);
        break;
    }
    case SW_MAXIMIZE: showMaximized(); break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: showMinimized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: isWindow() ? showNormal() : QWidget::show(); break;
    default: QWidget::show(); break;
    }
    if (guard)
        SendSizeAndMoveIfChanged();
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const { return isVisible(); }

BOOL CWnd::EnableWindow(BOOL enable)
{
    const BOOL wasDisabled = testAttribute(Qt::WA_ForceDisabled);
    setEnabled(enable != FALSE);
    return wasDisabled;
}

void CWnd::SetWindowText(const QString& text)
{
    m_text = text;
    if (isWindow())
        setWindowTitle(text);
}

QString CWnd::GetWindowText() const { return m_text; }

DWORD CWnd::GetStyle() const
{
    DWORD s = m_style;
    if (!isHidden())
        s |= WS_VISIBLE;
    if (testAttribute(Qt::WA_ForceDisabled))
        s |= WS_DISABLED;
    return s;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags)
{
    (void)swpFlags;
    const DWORD before = GetStyle();
    m_style = (m_style & ~remove) | add;
    if ((remove | add) & WS_TABSTOP)
        ApplyFocusPolicy();
    if ((remove | add) & WS_DISABLED)
        setEnabled(!(add & WS_DISABLED));
    if ((remove | add) & WS_VISIBLE)
        setVisible(add & WS_VISIBLE);
    m_style &= ~(WS_VISIBLE | WS_DISABLED);
    return before != GetStyle();
}

// A hosted control takes the focus by a click, and by Tab only with
// WS_TABSTOP, so that activating a window never hands the focus to the
// first control of its own accord.
void CWnd::ApplyFocusPolicy()
{
    if (!m_inner || m_inner->focusPolicy() == Qt::NoFocus)
        return;
    m_inner->setFocusPolicy((m_style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags)
{
    (void)swpFlags;
    const DWORD before = m_exStyle;
    m_exStyle = (m_exStyle & ~remove) | add;
    return before != m_exStyle;
}

void CWnd::SetClassCursor(HCURSOR cursor)
{
    m_classCursor = cursor;
    setCursor(ToQtCursor(cursor));
}

// --- Painting --------------------------------------------------------------------

void CWnd::Invalidate(BOOL erase)
{
    (void)erase;
    m_invalid = QRegion(rect());
    update();
}

void CWnd::InvalidateRect(const CRect* r, BOOL erase)
{
    (void)erase;
    if (!r) {
        Invalidate();
        return;
    }
    const QRect q = r->ToQRect().intersected(rect());
    if (q.isEmpty())
        return;
    m_invalid += q;
    update(q);
}

void CWnd::ValidateRect(const CRect* r)
{
    if (!r)
        m_invalid = QRegion();
    else
        m_invalid -= r->ToQRect();
}

void CWnd::UpdateWindow()
{
    if (m_invalid.isEmpty() || !isVisible() || !updatesEnabled())
        return;
    const QRegion region = m_invalid;
    repaint(region);
}

BOOL CWnd::RedrawWindow(const CRect* r, UINT flags)
{
    if (flags & RDW_INVALIDATE)
        InvalidateRect(r);
    if (flags & RDW_UPDATENOW)
        UpdateWindow();
    return TRUE;
}

void CWnd::paintEvent(QPaintEvent* e)
{
    m_invalid -= e->region();
    if (!GetSafeHwnd())
        return;
    const bool wasPainting = m_painting;
    const QRegion saved = m_paintRegion;
    m_painting = true;
    m_paintRegion = e->region();
    QPointer<CWnd> guard(this);
    Dispatch(WM_PAINT, 0, 0);
    if (!guard)
        return;
    m_painting = wasPainting;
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
    if (m_inner)
        m_inner->setGeometry(rect());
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

void CWnd::HostWidget(QWidget* inner)
{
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
