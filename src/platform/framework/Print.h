#pragma once
// Printing, print setup and print preview with Qt Print Support.
//
// The paging contract: a view's OnPreparePrinting(info) (calling
// DoPreparePrinting for the print dialog), OnBeginPrinting(dc, info) - where
// the view sets info->SetMaxPage(page count) -, then for each page
// OnPrepareDC(dc, info) (which may end the job by clearing
// m_bContinuePrinting) and OnPrint(dc, info) with m_nCurPage and m_rectDraw,
// and at the end OnEndPrinting(dc, info). Printing runs it on the printer of
// the application (CWinApp::GetPrinter); the preview runs the same hooks on
// page images at the printer's page size and shows them inside the main
// frame in place of the tabbed area, until it is closed.
//
// User-interface thread only.
#include "platform/framework/CmdRouting.h"
#include "platform/drawing/Gdi.h"
#include "platform/system/Wnd.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class CMDIFrameWnd;
class CView;
class QLabel;
class QPrinter;
class QScrollBar;
class QToolButton;

class CPrintInfo {
public:
    static constexpr unsigned kUnknownPageCount = 0xffff;

    void SetMaxPage(unsigned page) { m_nMaxPage = page; }
    unsigned GetMinPage() const { return m_nMinPage; }
    unsigned GetMaxPage() const { return m_nMaxPage; }
    // The range chosen in the print dialog (all pages by default).
    unsigned GetFromPage() const { return m_nFromPage; }
    unsigned GetToPage() const { return m_nToPage; }
    void SetPageRange(unsigned from, unsigned to)
    {
        m_nFromPage = from;
        m_nToPage = to;
    }

    bool m_bPreview = false;         // running for the preview
    bool m_bDirect = false;          // printing without the print dialog
    bool m_bContinuePrinting = true; // OnPrepareDC clears it to end the job
    unsigned m_nCurPage = 1;         // pages count from 1
    unsigned m_nNumPreviewPages = 1; // pages the preview shows side by side
    CRect m_rectDraw;                // the page's printable area in device pixels
    void* m_lpUserData = nullptr;

private:
    unsigned m_nMinPage = 1;
    unsigned m_nMaxPage = kUnknownPageCount;
    unsigned m_nFromPage = 1;
    unsigned m_nToPage = kUnknownPageCount;
};

// Runs the paging contract of `view` on `printer` (begin, each page, end);
// returns the number of pages printed, or -1 with the reason when there is
// no printer, the printer could not start, take a page or finish the job,
// the print system did not take the job or its PDF file was not written.
int PrintView(CView* view, CPrintInfo* info, QPrinter* printer, QString* reason);
// Points a printer without a (present) printer, or one that last wrote a PDF
// file, at the system's default printer, asked now: the print system may
// have started after the program. With no printer at all it stays as it is.
void FindPrinter(QPrinter* printer);
// "The document could not be printed." and the reason.
QString PrintFailureText(const QString& reason);

// The print dialog; tests answer in its place (true: print). nullptr
// restores the dialog.
using PrintDialogHook = std::function<bool(QPrinter* printer, CPrintInfo* info)>;
PrintDialogHook SetPrintDialogHook(PrintDialogHook hook);
bool RunPrintDialog(QPrinter* printer, CPrintInfo* info);
// The print setup dialog: the printer, or a PDF file, and the paper that the
// jobs without a print dialog use (a PDF file chosen here is kept although a
// printer is there). The hook answers whether the user pressed OK.
using PrintSetupHook = std::function<bool(QPrinter* printer)>;
PrintSetupHook SetPrintSetupHook(PrintSetupHook hook);
bool RunPrintSetupDialog(QPrinter* printer);

// The preview: a toolbar (Print, Previous, Next, One/Two Pages, Zoom In, Zoom
// Out, Close) over the pages. Its commands (AFX_ID_PREVIEW_...) go through
// the main frame's route, where the preview comes first. In the main
// window's Tab round the pages (whose keys turn them) come first, then the
// toolbar's buttons, which Space or Enter presses.
class CPreviewView : public CWnd, public CCmdTarget {
    Q_OBJECT

public:
    CPreviewView();
    ~CPreviewView() override;

    // Runs OnPreparePrinting and OnBeginPrinting of `view`; false when the
    // view declined. Called before the window is made.
    bool Begin(CView* view, CMDIFrameWnd* frame);
    // The previewed view; nullptr once its window is gone.
    CView* GetSourceView() const;
    void ForgetSourceView() { m_view = nullptr; }
    CMDIFrameWnd* GetMainFrame() const { return m_frame; }

    unsigned GetPageCount() const;
    unsigned GetCurrentPage() const { return m_page; }
    void SetCurrentPage(unsigned page);
    int GetPagesShown() const { return m_pagesShown; }
    // The pages drawn side by side now: a zoomed page is drawn alone.
    int PagesOnScreen() const { return m_zoom == 0 ? m_pagesShown : 1; }
    void SetPagesShown(int pages);
    int GetZoom() const { return m_zoom; }
    // The image of one page as the view prints it.
    QImage RenderPage(unsigned page);
    // Ends and begins the job again (new settings or printer) and shows the
    // same page again.
    void Relayout();
    // Moves a zoomed page by (dx, dy) pixels, within its edges; pages shown
    // whole stay where they are.
    void ScrollBy(int dx, int dy);

    virtual void OnPreviewClose();
    virtual void OnPreviewPrint();
    void UpdateToolbar();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;

private:
    // Where the shown pages go: the viewport (the page area less the scroll
    // bars), one page's size as drawn and the first page's top-left corner.
    struct Placement {
        QRect viewport;
        QSize page;
        int shown = 1;
        QPoint origin;
        bool horizontalBar = false, verticalBar = false;
        QSize content; // the pages with their margins
    };
    Placement Place() const;
    // Shows the scroll bars that a zoomed page needs, with its ranges.
    void UpdateScrollBars();
    void ScrollToStart();
    void BeginJob();
    void EndJob();
    QSize PagePixels() const;
    int Dpi() const { return 144; }

    QPointer<CView> m_view;
    CMDIFrameWnd* m_frame = nullptr;
    std::unique_ptr<CPrintInfo> m_info;
    QImage m_reference;
    std::unique_ptr<QPainter> m_refPainter;
    std::unique_ptr<CDC> m_refDC;
    bool m_jobOpen = false;
    unsigned m_page = 1;
    int m_pagesShown = 1;
    int m_zoom = 0; // 0 fit, 1 and 2 larger
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    std::map<unsigned, QImage> m_cache;
    QWidget* m_toolbar = nullptr;
    QLabel* m_pageLabel = nullptr;
    std::map<unsigned, QToolButton*> m_buttons;
};
