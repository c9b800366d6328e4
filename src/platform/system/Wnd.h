#pragma once
// CWnd: a QWidget that behaves like a window of the classic Windows class
// library, so that window code can be written in its terms.
//
//  - Every window has numbered messages: WindowProc(msg, wParam, lParam) is the
//    one virtual entry; its default turns the platform messages into the
//    OnXxx handlers below. SendMessage calls it at once and returns its
//    result; PostMessage queues the message (in order, from any thread) and
//    drops it when the window is gone by the time it would run.
//  - Qt's input, paint, resize and focus events arrive as the same messages
//    (WM_LBUTTONDOWN with MK_ flags, WM_KEYDOWN with virtual-key codes and the
//    repeat bit, WM_CHAR, WM_PAINT, WM_SIZE, WM_SETFOCUS ...), so a handler
//    sees the same thing whether the user or another window caused it.
//  - The C++ object and its window are separate, as in the class library:
//    the object is made first, Create() makes the window (WM_CREATE),
//    DestroyWindow() ends it (WM_DESTROY, children first destroyed after
//    their parent's WM_DESTROY, timers killed, the handle forgotten). The
//    object belongs to whoever made it; destroying a parent never deletes a
//    child object, unless that child was marked auto-delete, in which case it
//    is deleted later from the event loop (never inside its own handler).
//    Call DestroyWindow before deleting an object whose window is alive: the
//    destructor can no longer reach the derived class's OnDestroy. To delete
//    a window from one of its own handlers (or a child's), DestroyWindow it
//    and then deleteLater() it.
//
// Threads: everything here is for the user-interface thread, except
// ::PostMessage(HWND, ...), which any thread may call.
#include "platform/system/Geometry.h"
#include "platform/base/Messages.h"
#include "platform/system/PreciseTimer.h"

#include <QPointer>
#include <QRegion>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <unordered_map>

class CWnd;

// Window styles (the subset the program uses).
inline constexpr DWORD WS_OVERLAPPED = 0x00000000u;
inline constexpr DWORD WS_TABSTOP = 0x00010000u;
inline constexpr DWORD WS_GROUP = 0x00020000u;
inline constexpr DWORD WS_THICKFRAME = 0x00040000u;
inline constexpr DWORD WS_SYSMENU = 0x00080000u;
inline constexpr DWORD WS_HSCROLL = 0x00100000u;
inline constexpr DWORD WS_VSCROLL = 0x00200000u;
inline constexpr DWORD WS_DLGFRAME = 0x00400000u;
inline constexpr DWORD WS_BORDER = 0x00800000u;
inline constexpr DWORD WS_CAPTION = 0x00C00000u;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000u;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000u;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000u;
inline constexpr DWORD WS_DISABLED = 0x08000000u;
inline constexpr DWORD WS_VISIBLE = 0x10000000u;
inline constexpr DWORD WS_MINIMIZE = 0x20000000u;
inline constexpr DWORD WS_CHILD = 0x40000000u;
inline constexpr DWORD WS_POPUP = 0x80000000u;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000u;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008u;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020u;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080u;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200u;
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000u;
inline constexpr DWORD WS_EX_COMPOSITED = 0x02000000u;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// SetWindowPos flags.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;

// GetWindow relations.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_CHILD = 5;

// RedrawWindow flags.
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_FRAME = 0x0400;

// Hit-test code passed with WM_SETCURSOR.
inline constexpr UINT HTCLIENT = 1;

// Cursors: HCURSOR is a cursor shape; 0 is no cursor.
using HCURSOR = int;
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_IBEAM = 32513;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_SIZENWSE = 32642;
inline constexpr int IDC_SIZENESW = 32643;
inline constexpr int IDC_SIZEWE = 32644;
inline constexpr int IDC_SIZENS = 32645;
inline constexpr int IDC_SIZEALL = 32646;
inline constexpr int IDC_NO = 32648;
inline constexpr int IDC_HAND = 32649;
HCURSOR LoadCursor(std::nullptr_t, int idc);
// Sets the cursor of the window that holds the mouse capture, else of the
// window whose mouse message is being handled. Returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);

// Shows the wait cursor for its lifetime over the program's windows on the
// screen. While none is shown yet (a sheet read as the program starts, before
// its main window appears) it sets nothing: the cursor, read from the
// desktop's theme for each new window, would only hold the first picture up.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    const bool m_shown;
};

struct CREATESTRUCT {
    QString name;
    DWORD style = 0;
    DWORD exStyle = 0;
    CRect rect;
    CWnd* parent = nullptr;
    UINT id = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// Any thread. Queues the message for the window; false when the handle names
// no window. The payload travels by value and is readable by the handler
// through CWnd::MessagePayload().
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0, QVariant payload = {});
// UI thread. Runs the window's handler now; 0 when the handle names no window.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0, const QVariant& payload = {});
// Any thread: whether the handle still names a window.
BOOL IsWindow(HWND hwnd);
// Releases the mouse capture (the holder gets WM_CAPTURECHANGED).
BOOL ReleaseCapture();
// The cursor position in screen coordinates.
BOOL GetCursorPos(CPoint* point);

// Carries a window handle in a message parameter and back.
inline LPARAM HandleToLParam(HWND h) { return static_cast<LPARAM>(reinterpret_cast<intptr_t>(h)); }
inline HWND LParamToHandle(LPARAM l) { return reinterpret_cast<HWND>(static_cast<intptr_t>(l)); }

class CWnd : public QWidget {
    Q_OBJECT

public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // --- Creation and destruction ---------------------------------------
    // Makes the window: a child of `parent` with WS_CHILD, else a top-level
    // window (owned by `parent` when given). `rect` is in the parent's client
    // coordinates (screen coordinates for a top-level window). Sends
    // WM_CREATE (OnCreate returning -1 fails the creation), then WM_SIZE and
    // WM_MOVE, and shows the window when the style has WS_VISIBLE.
    virtual BOOL Create(const QString& windowName, DWORD style, const CRect& rect, CWnd* parent, UINT id = 0);
    BOOL CreateEx(DWORD exStyle, const QString& windowName, DWORD style, const CRect& rect, CWnd* parent, UINT id = 0);
    // Ends the window: WM_DESTROY to it, then its child windows are destroyed,
    // its timers killed, its handle forgotten (pending posted messages are
    // dropped) and PostNcDestroy called. Safe from inside the window's own
    // handlers. The object stays alive unless it is auto-delete.
    virtual BOOL DestroyWindow();
    // An auto-delete object is deleted (later, from the event loop) once its
    // window is destroyed, or when its parent window object is deleted.
    void SetAutoDelete(bool autoDelete) { m_bAutoDelete = autoDelete; }

    HWND GetSafeHwnd() const { return m_hWnd.load(); }
    BOOL IsWindow() const { return GetSafeHwnd() != nullptr; }
    // The window object of a handle; nullptr when the window is gone.
    static CWnd* FromHandle(HWND hwnd);
    // The nearest window object at or above a widget.
    static CWnd* FromWidget(const QWidget* widget);

    // --- Messages ----------------------------------------------------------
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0, const QVariant& payload = {});
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0, QVariant payload = {});
    // The payload of the message being handled (empty when none).
    const QVariant& MessagePayload() const { return m_payload; }
    // Sends WM_COMMAND (id, code, this window) to the parent: how a control
    // tells its owner about a click or change.
    LRESULT NotifyParent(UINT code);

    // Filters every key and mouse message before it is handled: first the
    // application's filter, then PreTranslateMessage of the target window and
    // each window above it. A filter returning TRUE consumes the message.
    static void SetApplicationMessageFilter(std::function<BOOL(MSG*)> filter);
    static BOOL WalkPreTranslateTree(MSG* msg);

    // --- Timers ------------------------------------------------------------
    // Starts timer `id` (re-arms it when it already runs); WM_TIMER every
    // `elapseMs` milliseconds (0: as soon as the event loop is idle) until
    // killed. Returns id, or 0 without a window.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* unused = nullptr);
    // One WM_TIMER `id` at the CLOCK_MONOTONIC instant `monotonicNs`
    // (MonotonicNs terms; see PreciseTimer.h), never before it. Setting either
    // kind of timer again under the same id re-arms it; KillTimer stops it.
    // Returns id, or 0 without a window.
    UINT_PTR SetPreciseTimer(UINT_PTR id, int64_t monotonicNs);
    BOOL KillTimer(UINT_PTR id);
    bool IsTimerRunning(UINT_PTR id) const;

    // --- Mouse capture ------------------------------------------------------
    // Routes every mouse message to this window until released. The window
    // that loses the capture gets WM_CAPTURECHANGED: on ReleaseCapture, on a
    // capture taken by another window, when the keyboard focus goes to
    // another top-level window (or the program loses it), and when this
    // window is hidden.
    CWnd* SetCapture();
    static CWnd* GetCapture();
    // Asks for one WM_MOUSELEAVE when the pointer next leaves the window.
    void TrackMouseLeave() { m_trackLeave = true; }

    // --- Focus ---------------------------------------------------------------
    CWnd* SetFocus();
    static CWnd* GetFocus();
    BOOL IsChild(const CWnd* wnd) const;

    // --- Family ---------------------------------------------------------------
    CWnd* GetParent() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const { return static_cast<int>(m_nID); }
    // Children in creation order (GW_CHILD, GW_HWNDNEXT, GW_HWNDPREV ...).
    CWnd* GetWindow(UINT relation) const;
    CWnd* GetNextWindow(UINT relation = GW_HWNDNEXT) const { return GetWindow(relation); }
    // The widget that hosts this window's child windows (a view can use a
    // viewport); `this` by default.
    virtual QWidget* ChildContainer() { return this; }

    // --- Geometry -----------------------------------------------------------
    void GetClientRect(CRect* rect) const;
    CRect GetClientRect() const;
    void GetWindowRect(CRect* rect) const; // screen coordinates
    CRect GetWindowRect() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const CRect& rect, BOOL repaint = TRUE);
    // Z-order targets for SetWindowPos.
    static CWnd* const wndTop;
    static CWnd* const wndBottom;
    static CWnd* const wndTopMost;
    static CWnd* const wndNoTopMost;
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void ScreenToClient(CPoint* point) const;
    void ScreenToClient(CRect* rect) const;
    void ClientToScreen(CPoint* point) const;
    void ClientToScreen(CRect* rect) const;
    // Maps from this window's client coordinates to `to`'s (nullptr: screen).
    void MapWindowPoints(const CWnd* to, CRect* rect) const;
    void MapWindowPoints(const CWnd* to, CPoint* point) const;
    // The window under a screen point (the innermost one), or nullptr.
    static CWnd* WindowFromPoint(CPoint screenPoint);

    // --- State ---------------------------------------------------------------
    BOOL ShowWindow(int command);          // returns whether it was visible before
    BOOL IsWindowVisible() const;          // it and all its parents are shown
    BOOL EnableWindow(BOOL enable = TRUE); // returns whether it was disabled
    BOOL IsWindowEnabled() const { return isEnabled(); }
    virtual void SetWindowText(const QString& text);
    virtual QString GetWindowText() const;
    void GetWindowText(QString& text) const { text = GetWindowText(); }
    DWORD GetStyle() const;
    DWORD GetExStyle() const { return m_exStyle; }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
    void SetRedraw(BOOL redraw = TRUE) { setUpdatesEnabled(redraw != FALSE); }
    // The cursor shown over the client area when no handler sets one.
    void SetClassCursor(HCURSOR cursor);

    // --- Painting -------------------------------------------------------------
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const CRect* rect, BOOL erase = TRUE);
    // Paints now whatever is invalid.
    void UpdateWindow();
    BOOL RedrawWindow(const CRect* rect = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // While WM_PAINT is handled: the region being painted
    // (a paint device context clips to them).
    const QRegion& PaintRegion() const { return m_paintRegion; }
    bool IsPainting() const { return m_painting; }
    // While WM_PAINT is handled: whether the window itself asked for this
    // paint (Invalidate, InvalidateRect, RedrawWindow) over part of the
    // region, rather than the system showing again what it already drew
    // (a move, a sibling or the parent repainted).
    bool IsPaintAsked() const { return m_paintAsked; }
    // How many times the window has been invalidated. A window that draws
    // into a buffer of its own notes the count when it draws it: a paint
    // asked for before that count brings nothing new to the buffer, it only
    // shows the buffer where the window comes into sight.
    quint64 InvalidationCount() const { return m_invalidations; }
    // What the window asked to paint that no paint has covered yet (while
    // WM_PAINT is handled: besides the region being painted).
    const QRegion& InvalidRegion() const { return m_invalid; }

signals:
    // The window has ended (DestroyWindow, or the object deleted with its
    // window alive): its handle is gone. Menus and dialogs run for it end here.
    void WindowEnded();

protected:
    // --- Message handling ----------------------------------------------------
    // The one entry of every message. Override it for private messages and
    // call the base for the rest.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // What happens to a message nobody handled.
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Default() { return DefWindowProc(m_curMsg, m_curWParam, m_curLParam); }
    // TRUE consumes a key or mouse message before it reaches its window.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Called once the window is gone (after WM_NCDESTROY).
    virtual void PostNcDestroy();

    virtual int OnCreate(LPCREATESTRUCT cs);
    virtual void OnDestroy() {}
    virtual void OnClose() { DestroyWindow(); }
    virtual void OnSize(UINT type, int cx, int cy)
    {
        (void)type;
        (void)cx;
        (void)cy;
    }
    virtual void OnMove(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void OnPaint() {}
    virtual void OnShowWindow(BOOL show, UINT status)
    {
        (void)show;
        (void)status;
    }
    virtual void OnEnable(BOOL enable) { (void)enable; }
    // Top-level windows: WA_ACTIVE or WA_INACTIVE when the window gains or loses activation.
    virtual void OnActivate(UINT state, CWnd* other, BOOL minimized)
    {
        (void)state;
        (void)other;
        (void)minimized;
    }
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void OnTimer(UINT_PTR id) { (void)id; }

    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    virtual void OnMButtonDown(UINT flags, CPoint point);
    virtual void OnMButtonUp(UINT flags, CPoint point);
    virtual void OnMButtonDblClk(UINT flags, CPoint point);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnMouseLeave();
    // `point` in screen coordinates. The default passes the wheel to the parent.
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    virtual void OnCaptureChanged(CWnd* newCapture);

    // nChar: a virtual-key code (key messages) or a character (OnChar);
    // flags: the high word of lParam (KF_REPEAT for an auto-repeat).
    virtual void OnKeyDown(UINT nChar, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT nChar, UINT repeat, UINT flags);
    virtual void OnChar(UINT nChar, UINT repeat, UINT flags);
    virtual void OnSysKeyDown(UINT nChar, UINT repeat, UINT flags);
    virtual void OnSysKeyUp(UINT nChar, UINT repeat, UINT flags);
    virtual void OnSysChar(UINT nChar, UINT repeat, UINT flags);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);
    // `point` in screen coordinates, (-1, -1) when raised from the keyboard.
    // The default passes the request to the parent.
    virtual void OnContextMenu(CWnd* wnd, CPoint point);
    virtual void OnVScroll(UINT code, UINT pos, CWnd* scrollBar)
    {
        (void)code;
        (void)pos;
        (void)scrollBar;
    }
    virtual void OnHScroll(UINT code, UINT pos, CWnd* scrollBar)
    {
        (void)code;
        (void)pos;
        (void)scrollBar;
    }

    // Hosting a Qt widget that does the work of a platform control: the inner
    // widget fills the client area, takes the focus for the window, and its
    // key and mouse events arrive as this window's messages first; the
    // inner widget gets them only when the message reaches DefWindowProc.
    void HostWidget(QWidget* inner);
    // Stops the inner widget from painting itself (an owner-drawn face).
    void SetHostedWidgetPaints(bool paints) { m_innerPaints = paints; }

    bool m_bAutoDelete = false;

    // QWidget
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    friend class CWndPump;
    friend LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM, const QVariant&);
    friend BOOL PostMessage(HWND, UINT, WPARAM, LPARAM, QVariant);
    friend HCURSOR SetCursor(HCURSOR);
    friend BOOL ReleaseCapture();

    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, const QVariant* payload = nullptr);
    LRESULT DispatchMouse(UINT msg, const QMouseEvent* e, QPoint clientPos);
    void DispatchKey(QKeyEvent* e, bool down);
    void TearDown(bool fromDestructor);
    void SendSizeAndMoveIfChanged();
    void ApplyWindowFlags(CWnd* parent);
    void ApplyFocusPolicy();

    std::atomic<HWND> m_hWnd{nullptr};
    UINT m_nID = 0;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    QString m_text;
    QVariant m_payload;
    UINT m_curMsg = 0;
    WPARAM m_curWParam = 0;
    LPARAM m_curLParam = 0;
    int m_dispatchDepth = 0;
    bool m_destroying = false;
    bool m_trackLeave = false;
    bool m_painting = false;
    bool m_paintAsked = false;
    QRegion m_paintRegion;
    QRegion m_invalid;
    quint64 m_invalidations = 0;
    QSize m_lastSize{-1, -1};
    QPoint m_lastPos{INT_MIN, INT_MIN};
    HCURSOR m_classCursor = IDC_ARROW;
    std::unordered_map<UINT_PTR, int> m_timers; // id -> Qt timer id
    std::unordered_map<UINT_PTR, std::unique_ptr<CPreciseTimer>> m_preciseTimers;
    QWidget* m_inner = nullptr;
    bool m_innerPaints = true;
    QEvent* m_pendingInnerEvent = nullptr; // input event waiting for DefWindowProc
    bool m_pendingInnerForwarded = false;
    bool m_forwardingToInner = false;
};
