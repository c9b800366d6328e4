#pragma once
// Views: windows that show a document.
//
// CView is a CWnd and a command target: commands it does not handle go to
// its document. It paints through OnDraw (with OnPrepareDC first), prints
// through the paging hooks of Print.h, and hears about activation in its
// frame (OnActivateView) and document changes (OnUpdate).
//
// CScrollView scrolls a canvas: its child windows live on the canvas, so
// they move with the scroll position, and their positions (MoveWindow,
// SetWindowPos) are canvas coordinates; ScreenToClient on the view gives
// client coordinates, which are canvas coordinates minus GetScrollPosition().
// SetScrollSizes gives the canvas size and the page and line steps; the
// scroll bars report SB_ codes to OnScroll as WM_VSCROLL/WM_HSCROLL would.
//
// User-interface thread only.
#include "platform/framework/CmdRouting.h"
#include "platform/drawing/Gdi.h"
#include "platform/system/Wnd.h"

class CDocument;
class CMDIChildWnd;
class CPrintInfo;
class CPreviewView;
class QScrollBar;

class CView : public CWnd, public CCmdTarget {
    Q_OBJECT

public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // Joins the document (the document lists its views).
    void SetDocument(CDocument* doc);
    CMDIChildWnd* GetParentFrame() const;

    virtual void OnInitialUpdate();
    // The document changed; the default repaints.
    virtual void OnUpdate(CView* sender, intptr_t hint);
    // This view became (activate) or stopped being the active view of the frame.
    virtual void OnActivateView(bool activate, CView* activateView, CView* deactiveView);

    // Drawing.
    virtual void OnDraw(CDC* dc);
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);

    // Printing hooks (Print.h runs them in this order).
    virtual bool OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrintPreview(CDC* dc, CPrintInfo* info, CPoint point, CPreviewView* preview);
    // For OnPreparePrinting: the print dialog unless previewing or printing
    // directly; false when cancelled.
    bool DoPreparePrinting(CPrintInfo* info);

    // The standard print commands; a view maps the ids it offers to these.
    void OnFilePrint();
    void OnFilePrintDirect();
    // Opens the print preview in the main frame (`preview` may be a
    // subclass; nullptr makes a plain one). False when the view declined
    // in OnPreparePrinting.
    bool DoPrintPreview(CPreviewView* preview = nullptr);

    bool OnCmdMsg(unsigned id, CmdCode code, CCmdUI* ui) override;

protected:
    void OnPaint() override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSetFocus(CWnd* oldWnd) override;

private:
    CDocument* m_pDocument = nullptr;
};

// Scroll-bar codes for OnScroll: the low byte is the horizontal code, the
// high byte the vertical one; 0xFF means no scrolling in that direction.
constexpr unsigned ScrollCode(unsigned horizontal, unsigned vertical)
{
    return (horizontal & 0xff) | ((vertical & 0xff) << 8);
}

class CScrollView : public CView {
    Q_OBJECT

public:
    CScrollView();
    ~CScrollView() override;

    // The canvas size; page and line steps (zero: a tenth of the canvas for
    // the page and a hundredth for the line, as the class library does).
    // Sizes not larger than the client area need no scrolling.
    void SetScrollSizes(CSize total, CSize page = CSize(0, 0), CSize line = CSize(0, 0));
    CSize GetTotalSize() const { return m_total; }
    CPoint GetScrollPosition() const { return m_pos; }
    // The largest scroll position in each direction.
    CPoint GetScrollLimit() const;
    void ScrollToPosition(CPoint pos);
    // Scroll bars shown even when not needed (then disabled).
    void ShowDisabledScrollBars(bool show);

    // WM_HSCROLL/WM_VSCROLL as one call (see ScrollCode); `pos` is the
    // thumb position for SB_THUMBTRACK and SB_THUMBPOSITION.
    virtual bool OnScroll(unsigned scrollCode, unsigned pos, bool doScroll = true);
    virtual bool OnScrollBy(CSize sizeScroll, bool doScroll = true);

    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
    QWidget* ChildContainer() override;
    QScrollBar* HorizontalBar() const { return m_hbar; }
    QScrollBar* VerticalBar() const { return m_vbar; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;
    void OnHScroll(UINT code, UINT pos, CWnd* scrollBar) override;

private:
    void Relayout();
    void SyncBars();
    // On an X server a scroll moves the pixels in the server's copy of the
    // window, and Qt then sends that whole moved part again with every later
    // paint of the window (a clock's tick copies the whole view) until it is
    // painted afresh: once the scrolling has stopped, the view is painted once.
    void RefreshAfterScroll();
    QWidget* m_viewport = nullptr; // clips the canvas
    QWidget* m_canvas = nullptr;
    QScrollBar* m_hbar = nullptr;
    QScrollBar* m_vbar = nullptr;
    CSize m_total{0, 0};
    CSize m_page{0, 0};
    CSize m_line{0, 0};
    CPoint m_pos{0, 0};
    bool m_showDisabled = false;
    bool m_syncing = false;
    QTimer* m_scrollSettle = nullptr; // see RefreshAfterScroll
};
