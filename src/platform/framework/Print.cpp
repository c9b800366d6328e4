/*
 * Prints a view's pages to a printer or a PDF file, and shows them in a print preview. OnFilePrint
 * and OnFilePrintDirect name the job after the document, pass through OnPreparePrinting (the print
 * dialog, unless the job is direct or a preview) and hand the view to PrintView, whose RunPages
 * calls the view's OnBeginPrinting, then OnPrepareDC and OnPrint for each page, then
 * OnEndPrinting; a failure is reported in a message box. Every job uses the one printer object
 * from ApplicationPrinter, and g_setupChoseFile, set by Print Setup and cleared by the print
 * dialog, decides whether FindPrinter leaves a PDF file in place. CPreviewView makes the same view
 * calls on an image the size of the printer page: BeginJob opens the job, RenderPage paints and
 * caches each page, EndJob closes it, and Place works out where the pages and scroll bars go at
 * each zoom.
 */
#include "platform/framework/Print.h"

#include "platform/framework/App.h"
#include "platform/framework/Doc.h"
#include "platform/framework/Frame.h"
#include "platform/framework/DocView.h"
#include "platform/framework/PrintOutput.h"
#include "platform/system/LoopOwner.h"
#include "platform/system/UiServices.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

// The grey margin round the previewed pages and between two of them.
constexpr int kPageGap = 24;

// When set, RunPrintDialog and RunPrintSetupDialog call these instead of showing a QPrintDialog.
PrintDialogHook g_printDialog;
PrintSetupHook g_printSetup;
// A PDF file chosen in Print Setup is where the following jobs go, also when
// a printer is there; one chosen for a single job in the print dialog is not.
bool g_setupChoseFile = false;

// The application's printer when there is an application; otherwise a single high-resolution
// printer made on the first call and returned by every later one, so its settings carry from job
// to job.
QPrinter* ApplicationPrinter()
{
    if (CWinApp* app = AfxGetApp())
        return app->GetPrinter();
    static QPrinter printer(QPrinter::HighResolution);
    return &printer;
}

// The frame the preview goes into: the MDI frame of the view's child frame when there is one, else
// the nearest MDI frame among the view's parents, else null.
CMDIFrameWnd* MainFrameOf(CView* view)
{
    if (CMDIChildWnd* child = view->GetParentFrame())
        if (child->GetMDIFrame())
            return child->GetMDIFrame();
    for (CWnd* w = view->GetParent(); w; w = w->GetParent())
        if (auto* f = dynamic_cast<CMDIFrameWnd*>(w))
            return f;
    return nullptr;
}

// The PDF file a document prints into by default, as the print dialog names
// it: the document's name without its extension, and ".pdf".
QString PdfFileNameFor(const QString& docName)
{
    // Only a dot after the first character with a last part free of spaces counts as an extension:
    // "Report.txt" gives "Report.pdf", ".profile" gives ".profile.pdf", "Draft." gives
    // "Draft..pdf" and "v2.final copy" gives "v2.final copy.pdf".
    const qsizetype dot = docName.lastIndexOf(QLatin1Char('.'));
    const bool extension = dot > 0 && dot + 1 < docName.size() &&
                           std::none_of(docName.begin() + dot + 1, docName.end(), [](QChar c) { return c.isSpace(); });
    return (extension ? docName.left(dot) : docName) + QStringLiteral(".pdf");
}

// The job carries the document's name (the print queue and a PDF's title
// show it). A PDF file chosen for another document's job is named after this
// document, in the same folder: the print dialog offers that name, and Quick
// Print writes there instead of over the other document's pages. Another job
// of the same document keeps the file it printed into.
void NamePrintJob(const CView* view, QPrinter* printer)
{
    const CDocument* doc = view->GetDocument();
    const QString name = doc ? doc->GetTitle() : QString();
    const QString before = printer->docName();
    const QString file = printer->outputFileName();
    // Only a PDF job with a file, whose name changes from one non-empty name to another, moves the
    // file: "/out/A.pdf" printed for "A.txt" becomes "/out/B.pdf" for "B.txt", while the first job
    // named keeps its file.
    if (printer->outputFormat() == QPrinter::PdfFormat && !file.isEmpty() && !before.isEmpty() && !name.isEmpty() &&
        before != name)
        printer->setOutputFileName(QFileInfo(file).dir().filePath(PdfFileNameFor(name)));
    printer->setDocName(name);
}

// A job into a file that is already there would replace it: the user is
// asked first, as the print dialog asks for a file chosen in it. True to go on.
bool MayReplacePrintFile(CWnd* owner, const QPrinter* printer)
{
    const QString target = printer->outputFileName();
    // A job without a file name, or with nothing at that path, goes on without a question.
    if (target.isEmpty() || !QFileInfo(target).isFile())
        return true;
    const QString text = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(target);
    // No is the default button, so Enter keeps the file.
    return MessageBox(owner, text, QStringLiteral("Quick Print"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// A failed job says so, with the reason; an empty reason is a job done.
void ReportPrintFailure(CWnd* owner, const QString& reason)
{
    if (!reason.isEmpty())
        MessageBox(owner, PrintFailureText(reason), QStringLiteral("Print Error"), MB_OK | MB_ICONERROR);
}

} // namespace

PrintDialogHook SetPrintDialogHook(PrintDialogHook hook)
{
    // The swap hands back the hook in force, so the caller can put it back later; an empty hook
    // brings the dialogs back.
    std::swap(g_printDialog, hook);
    return hook;
}

PrintSetupHook SetPrintSetupHook(PrintSetupHook hook)
{
    std::swap(g_printSetup, hook);
    return hook;
}

void FindPrinter(QPrinter* printer)
{
    // The print system may have started (or a printer come) since the
    // printer object was made; a printer that is gone is replaced too, and
    // a printer that wrote a PDF file last prints on paper again when there
    // is a printer.
    if (g_setupChoseFile && printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        return;
    // With no printer listed, the printer is left as it was, any PDF file included.
    const QStringList all = QPrinterInfo::availablePrinterNames();
    if (all.isEmpty())
        return;
    // No file name: a printer that still held one would print into it.
    if (printer->outputFormat() != QPrinter::NativeFormat)
        printer->setOutputFileName(QString());
    // A native printer that is still listed is kept; otherwise the default printer is chosen, or
    // the first one listed when there is no default, and naming a printer switches QPrinter to
    // native output, which is why the file name was cleared first.
    if (printer->outputFormat() == QPrinter::NativeFormat && all.contains(printer->printerName()))
        return;
    const QString name = QPrinterInfo::defaultPrinterName();
    printer->setPrinterName(name.isEmpty() ? all.front() : name);
}

QString PrintFailureText(const QString& reason)
{
    return QStringLiteral("The document could not be printed.\n\n") + reason;
}

bool RunPrintDialog(QPrinter* printer, CPrintInfo* info)
{
    // The printer is checked before the hook too, so either dialog starts on a printer that is
    // there.
    FindPrinter(printer);
    if (g_printDialog)
        return g_printDialog(printer, info);
    QPrintDialog dialog(printer, QApplication::activeWindow());
    // The page range is bounded only when the view knows its page count.
    if (info->GetMaxPage() != CPrintInfo::kUnknownPageCount)
        dialog.setMinMax(static_cast<int>(info->GetMinPage()), static_cast<int>(info->GetMaxPage()));
    // While exec runs, the scope holds a call that rejects the dialog.
    const CModalLoopScope listed([&dialog] { dialog.reject(); });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A PDF file chosen here serves this job alone: the next job's FindPrinter replaces it when a
    // printer is there.
    g_setupChoseFile = false;
    // Only an explicit range is passed on; otherwise the info's from and to pages stay as they
    // were.
    if (printer->printRange() == QPrinter::PageRange)
        info->SetPageRange(static_cast<unsigned>(printer->fromPage()), static_cast<unsigned>(printer->toPage()));
    return true;
}

bool RunPrintSetupDialog(QPrinter* printer)
{
    // The printer (or a PDF file) and its paper, for the jobs that follow:
    // the print dialog without the choices of one job.
    bool accepted = false;
    if (g_printSetup) {
        accepted = g_printSetup(printer);
    } else {
        FindPrinter(printer);
        QPrintDialog dialog(printer, QApplication::activeWindow());
        dialog.setWindowTitle(QStringLiteral("Print Setup"));
        // With only these options the dialog offers the printer or a PDF file and the paper size,
        // and no page range.
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        // The OK button is found by type and relabelled; a dialog without such a button keeps its
        // own.
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                ok->setText(QStringLiteral("OK"));
        const CModalLoopScope listed([&dialog] { dialog.reject(); });
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // Only an accepted setup, hook or dialog, changes the flag: a PDF target with a file name
    // keeps later jobs going into it, and anything else clears it.
    if (accepted)
        g_setupChoseFile = printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty();
    return accepted;
}

namespace {

// Begin, each page, end; false when the printer could not start, take a
// page or finish.
bool RunPages(CView* view, CPrintInfo* info, QPrinter* printer, int* printed)
{
    QPainter painter;
    // A printer that cannot start fails before any view call, so neither OnBeginPrinting nor
    // OnEndPrinting runs.
    if (!painter.begin(printer))
        return false;
    bool failed = false;
    {
        // The context lives in its own block, so it is destroyed before painter.end().
        CDC dc(&painter);
        view->OnBeginPrinting(&dc, info);
        // The dialog's range is clamped to the view's bounds: a range of 0 to 9 over pages 1 to 4
        // prints pages 1 to 4.
        const unsigned from = std::max(info->GetFromPage(), info->GetMinPage());
        const unsigned to = std::min(info->GetToPage(), info->GetMaxPage());
        for (unsigned page = from; page <= to; ++page) {
            info->m_nCurPage = page;
            // Reset for each page: a view's OnPrepareDC clears it to stop the job before the page
            // is printed.
            info->m_bContinuePrinting = true;
            view->OnPrepareDC(&dc, info);
            if (!info->m_bContinuePrinting)
                break;
            // A new sheet is started only between pages, so the first page goes onto the sheet
            // begin opened; a refused sheet fails the job.
            if (*printed > 0 && !printer->newPage()) {
                failed = true;
                break;
            }
            // The drawing rectangle is the whole printer page in device pixels.
            info->m_rectDraw = CRect(0, 0, printer->width(), printer->height());
            // Saving and restoring around OnPrint keeps one page's changes to the context from
            // reaching the next page.
            const int saved = dc.SaveDC();
            view->OnPrint(&dc, info);
            dc.RestoreDC(saved);
            ++*printed;
        }
        // Runs after a stop or a failed sheet as well.
        view->OnEndPrinting(&dc, info);
    }
    if (!painter.end())
        failed = true;
    // The job succeeds only when the painter ended and the printer is in neither the Error nor the
    // Aborted state.
    return !failed && printer->printerState() != QPrinter::Error && printer->printerState() != QPrinter::Aborted;
}

QString PrinterRefusal(const QPrinter* printer, const QString& systemReason)
{
    const QString name = printer->printerName();
    // A printer that is no longer listed is reported as unreachable and the system's reason is
    // dropped; otherwise the reason, when there is one, follows on its own line.
    if (!QPrinterInfo::availablePrinterNames().contains(name))
        return QStringLiteral("The printer \"%1\" cannot be reached. Is the print system running?").arg(name);
    QString text = QStringLiteral("The printer \"%1\" did not accept the job.").arg(name);
    if (!systemReason.isEmpty())
        text += QLatin1Char('\n') + systemReason;
    return text;
}

} // namespace

int PrintView(CView* view, CPrintInfo* info, QPrinter* printer, QString* reason)
{
    // Returns -1 on failure, with reason set except for a null view, or else the number of pages
    // printed, which may be 0; reason must point to a string.
    if (!view)
        return -1;
    const QString noPrinter = QStringLiteral("No printer is available. Is the print system running?");
    int printed = 0;
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        if (printer->outputFileName().isEmpty()) {
            *reason = noPrinter;
            return -1;
        }
        CPdfJobOutput output(printer);
        const QString target = output.Target();
        QString why;
        // IsReady, the pages and Deliver run in that order, each only when the one before
        // succeeded; a failure puts the target file on the first line and the reason, or a general
        // one, beneath it.
        if (!output.IsReady(&why) || !RunPages(view, info, printer, &printed) || !output.Deliver(&why)) {
            *reason =
                target + QLatin1Char('\n') + (why.isEmpty() ? QStringLiteral("The file could not be written.") : why);
            return -1;
        }
        return printed;
    }
    // A native job without a printer name fails at once with the same text as a PDF job without a
    // file.
    if (printer->printerName().isEmpty()) {
        *reason = noPrinter;
        return -1;
    }
    const bool ran = RunPages(view, info, printer, &printed);
    // A job for a printer (not into a file) ends with its hand-over to the
    // print system, whose answer Qt does not pass on.
    QString systemReason;
    // A native printer holding a file name counts as handed over; otherwise the print system is
    // asked about the last job, also when the pages failed, and its reason is kept for the
    // message.
    const bool took = !printer->outputFileName().isEmpty() || PrintSystemTookLastJob(&systemReason);
    if (!took || !ran) {
        *reason = PrinterRefusal(printer, systemReason);
        return -1;
    }
    return printed;
}

// ---------------------------------------------------------------- view printing

bool CView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
// By default a printed page is the view's screen drawing, made on the printer's context.
void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}
void CView::OnEndPrintPreview(CDC*, CPrintInfo*, CPoint, CPreviewView*) {}

bool CView::DoPreparePrinting(CPrintInfo* info)
{
    // A preview or Quick Print goes on without the dialog, to the printer as last set.
    if (info->m_bPreview || info->m_bDirect)
        return true;
    return RunPrintDialog(ApplicationPrinter(), info);
}

void CView::OnFilePrint()
{
    CPrintInfo info;
    QString reason;
    // Named before OnPreparePrinting, so a dialog shown there already has this document's name and
    // file.
    NamePrintJob(this, ApplicationPrinter());
    if (!OnPreparePrinting(&info))
        return;
    // A negative count shows the reason; any other count passes an empty reason, which shows
    // nothing.
    ReportPrintFailure(this, PrintView(this, &info, ApplicationPrinter(), &reason) < 0 ? reason : QString());
}

void CView::OnFilePrintDirect()
{
    CPrintInfo info;
    QString reason;
    info.m_bDirect = true;
    NamePrintJob(this, ApplicationPrinter());
    if (!OnPreparePrinting(&info))
        return;
    // No dialog ran to find a printer, so it is found here before the file question.
    FindPrinter(ApplicationPrinter());
    // Made before the question opens, so a view destroyed while the box is open is noticed once it
    // closes.
    const CLoopOwnerWatch alive(this);
    if (!MayReplacePrintFile(this, ApplicationPrinter()) || !alive)
        return; // kept the file, or the sheet closed under the question
    ReportPrintFailure(this, PrintView(this, &info, ApplicationPrinter(), &reason) < 0 ? reason : QString());
}

bool CView::DoPrintPreview(CPreviewView* preview)
{
    // The preview is owned here until it is handed to the frame: on any failure it is deleted, a
    // passed-in one included.
    std::unique_ptr<CPreviewView> owned(preview ? preview : new CPreviewView);
    CMDIFrameWnd* frame = MainFrameOf(this);
    // A view whose OnPreparePrinting refuses gives no preview.
    if (!frame || !owned->Begin(this, frame))
        return false;
    if (!owned->Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), frame))
        return false;
    frame->ShowPreview(owned.release());
    return true;
}

// ---------------------------------------------------------------- preview

CPreviewView::CPreviewView()
{
    MapCommand(AFX_ID_PREVIEW_CLOSE, [this] { OnPreviewClose(); });
    MapCommand(AFX_ID_PREVIEW_PRINT, [this] { OnPreviewPrint(); });
    MapCommand(AFX_ID_PREVIEW_NEXT, [this] { SetCurrentPage(m_page + 1); });
    // Next is enabled while the last page on screen comes before the last page: with 5 pages and
    // two shown, page 3 shows 3-4 and 4 < 5 enables it, while page 4 gives 5 < 5 and disables it.
    MapUpdate(AFX_ID_PREVIEW_NEXT,
              [this](CCmdUI* ui) { ui->Enable(m_page + static_cast<unsigned>(PagesOnScreen()) - 1 < GetPageCount()); });
    MapCommand(AFX_ID_PREVIEW_PREV, [this] { SetCurrentPage(m_page > 1 ? m_page - 1 : 1); });
    MapUpdate(AFX_ID_PREVIEW_PREV, [this](CCmdUI* ui) { ui->Enable(m_page > 1); });
    // Toggles between one and two pages; SetPagesShown keeps one page for a document of one page.
    MapCommand(AFX_ID_PREVIEW_NUMPAGE, [this] { SetPagesShown(m_pagesShown == 1 ? 2 : 1); });
    MapUpdate(AFX_ID_PREVIEW_NUMPAGE, [this](CCmdUI* ui) {
        ui->SetText(m_pagesShown == 1 ? QStringLiteral("Two Pages") : QStringLiteral("One Page"));
        // Offered only with more than one page and the zoom off; the handler's text becomes the
        // button's label.
        ui->Enable(GetPageCount() > 1 && m_zoom == 0);
    });
    MapCommand(AFX_ID_PREVIEW_ZOOMIN, [this] {
        // Three zoom steps: 0 fits the page, 1 and 2 scale it (see Place); each change scrolls
        // back to the top left.
        m_zoom = std::min(2, m_zoom + 1);
        ScrollToStart();
        UpdateToolbar();
    });
    MapUpdate(AFX_ID_PREVIEW_ZOOMIN, [this](CCmdUI* ui) { ui->Enable(m_zoom < 2); });
    MapCommand(AFX_ID_PREVIEW_ZOOMOUT, [this] {
        m_zoom = std::max(0, m_zoom - 1);
        ScrollToStart();
        SetCurrentPage(m_page); // two pages shown again end at the last
        UpdateToolbar();
    });
    MapUpdate(AFX_ID_PREVIEW_ZOOMOUT, [this](CCmdUI* ui) { ui->Enable(m_zoom > 0); });
}

// EndJob does nothing once the job is closed, so both OnDestroy and the destructor may call it.
CPreviewView::~CPreviewView() { EndJob(); }

// A view that is no longer a window counts as gone, like a null one.
CView* CPreviewView::GetSourceView() const { return m_view && m_view->IsWindow() ? m_view.data() : nullptr; }

bool CPreviewView::Begin(CView* view, CMDIFrameWnd* frame)
{
    // The view and frame are kept even when Begin fails; OnPreparePrinting sees m_bPreview, so the
    // default DoPreparePrinting shows no dialog.
    m_view = view;
    m_frame = frame;
    m_info = std::make_unique<CPrintInfo>();
    m_info->m_bPreview = true;
    if (!view || !view->OnPreparePrinting(m_info.get()))
        return false;
    BeginJob();
    return true;
}

QSize CPreviewView::PagePixels() const
{
    QPrinter* printer = ApplicationPrinter();
    const QRect r = printer->pageLayout().paintRectPixels(Dpi());
    // A printer page without size falls back to 8 by 11 inches at the preview's resolution: at 96
    // dpi, 768 by 1056 pixels.
    return r.isValid() && !r.isEmpty() ? r.size() : QSize(Dpi() * 8, Dpi() * 11);
}

void CPreviewView::BeginJob()
{
    if (m_jobOpen || !GetSourceView())
        return;
    // The reference image stands for the printer page for the whole job: OnBeginPrinting and
    // OnEndPrinting draw on it, and every page is rendered at its size.
    m_reference = QImage(PagePixels(), QImage::Format_RGB32);
    // Dots per metre from dots per inch: 96 / 0.0254 = 3779.5, rounded to 3780.
    const int dpm = static_cast<int>(std::lround(Dpi() / 0.0254));
    m_reference.setDotsPerMeterX(dpm);
    m_reference.setDotsPerMeterY(dpm);
    m_refPainter = std::make_unique<QPainter>(&m_reference);
    m_refDC = std::make_unique<CDC>(m_refPainter.get());
    m_info->m_rectDraw = CRect(0, 0, m_reference.width(), m_reference.height());
    m_view->OnBeginPrinting(m_refDC.get(), m_info.get());
    m_jobOpen = true;
    // Pages rendered for an earlier job are dropped.
    m_cache.clear();
}

void CPreviewView::EndJob()
{
    if (!m_jobOpen)
        return;
    m_jobOpen = false;
    if (CView* v = GetSourceView())
        v->OnEndPrinting(m_refDC.get(), m_info.get());
    // The context goes before the painter it draws with, both after OnEndPrinting has used them.
    m_refDC.reset();
    m_refPainter.reset();
    m_cache.clear();
}

void CPreviewView::Relayout()
{
    // The page survives the restart; SetCurrentPage clamps it to the new page count.
    const unsigned page = m_page;
    EndJob();
    BeginJob();
    SetCurrentPage(page);
    UpdateScrollBars();
    Invalidate();
}

void CPreviewView::ScrollBy(int dx, int dy)
{
    // Only a zoomed page scrolls, and only once the bars exist.
    if (m_zoom == 0 || !m_hBar || !m_vBar)
        return;
    // The bars hold the ranges of the zoomed page (0 where it fits).
    m_hBar->setValue(m_hBar->value() + dx);
    m_vBar->setValue(m_vBar->value() + dy);
}

unsigned CPreviewView::GetPageCount() const
{
    if (!m_info)
        return 0;
    const unsigned max = m_info->GetMaxPage();
    // An unknown page count previews one page; a maximum below the minimum counts as the minimum,
    // so min 1 and max 0 give 1.
    return max == CPrintInfo::kUnknownPageCount ? 1 : std::max(max, m_info->GetMinPage());
}

void CPreviewView::SetCurrentPage(unsigned page)
{
    const unsigned count = std::max(1u, GetPageCount());
    page = std::clamp(page, 1u, count);
    // Two pages on screen end at the last page: with 5 pages, page 5 becomes 4 and shows 4-5; a
    // one-page document stays at 1.
    if (PagesOnScreen() == 2 && page > 1 && page == count)
        page = count - 1;
    // The scroll is reset only when the page really changes; the toolbar is refreshed every time.
    if (page != m_page) {
        m_page = page;
        ScrollToStart();
    }
    UpdateToolbar();
}

void CPreviewView::SetPagesShown(int pages)
{
    // Two pages need at least two pages to show; any other request gives one, and the view learns
    // the count through m_nNumPreviewPages.
    m_pagesShown = pages == 2 && GetPageCount() > 1 ? 2 : 1;
    if (m_info)
        m_info->m_nNumPreviewPages = static_cast<unsigned>(m_pagesShown);
    SetCurrentPage(m_page);
    UpdateScrollBars();
    Invalidate();
}

QImage CPreviewView::RenderPage(unsigned page)
{
    // A cached page is returned as it was until EndJob or BeginJob clears the cache.
    if (auto it = m_cache.find(page); it != m_cache.end())
        return it->second;
    CView* view = GetSourceView();
    // Without a view or an open job the image is null and not cached, so the page is tried again
    // at the next paint.
    if (!view || !m_jobOpen)
        return {};
    QImage image(m_reference.size(), QImage::Format_RGB32);
    image.setDotsPerMeterX(m_reference.dotsPerMeterX());
    image.setDotsPerMeterY(m_reference.dotsPerMeterY());
    // Each page starts white, in its own image the size of the reference page.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CDC dc(&painter);
        m_info->m_nCurPage = page;
        m_info->m_bContinuePrinting = true;
        view->OnPrepareDC(&dc, m_info.get());
        // A page the view declines stays blank and is cached blank.
        if (m_info->m_bContinuePrinting) {
            m_info->m_rectDraw = CRect(0, 0, image.width(), image.height());
            view->OnPrint(&dc, m_info.get());
        }
    }
    m_cache[page] = image;
    return image;
}

int CPreviewView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName("PreviewToolbar");
    m_toolbar->setAttribute(Qt::WA_StyledBackground);
    auto* h = new QHBoxLayout(m_toolbar);
    h->setContentsMargins(8, 4, 8, 4);
    h->setSpacing(4);
    // The page label goes right after Next (see below), between Next and Two Pages.
    const std::pair<unsigned, const char*> buttons[] = {
        {AFX_ID_PREVIEW_PRINT, "Print"},      {AFX_ID_PREVIEW_PREV, "Previous"},
        {AFX_ID_PREVIEW_NEXT, "Next"},           {AFX_ID_PREVIEW_NUMPAGE, "Two Pages"},
        {AFX_ID_PREVIEW_ZOOMIN, "Zoom In"},      {AFX_ID_PREVIEW_ZOOMOUT, "Zoom Out"},
        {AFX_ID_PREVIEW_CLOSE, "Close Preview"},
    };
    for (const auto& [id, text] : buttons) {
        auto* b = new QToolButton(m_toolbar);
        b->setText(text);
        b->setObjectName(QString("PreviewButton%1").arg(id));
        b->setFocusPolicy(Qt::TabFocus); // in the main window's Tab round; a click leaves the focus on the pages
        b->setAutoRaise(true);
        const unsigned cmd = id;
        // A click is routed as a command from the frame when there is one, else from the preview,
        // so the handlers mapped in the constructor can answer it.
        QObject::connect(b, &QToolButton::clicked, this, [this, cmd] {
            if (m_frame)
                RouteCommand(m_frame, cmd);
            else
                RouteCommand(this, cmd);
        });
        h->addWidget(b);
        // Kept by id for UpdateToolbar and for Enter in OnKeyDown.
        m_buttons[id] = b;
        if (id == AFX_ID_PREVIEW_NEXT) {
            m_pageLabel = new QLabel(m_toolbar);
            h->addSpacing(8);
            h->addWidget(m_pageLabel);
            h->addSpacing(8);
        }
    }
    h->addStretch(1);
    // A zoomed page larger than the window scrolls; the keys stay with the
    // preview.
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_vBar = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {m_hBar, m_vBar}) {
        bar->setObjectName(bar == m_hBar ? "PreviewHorizontalBar" : "PreviewVerticalBar");
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        // Any scroll repaints, since Place takes the pages' origin from the bars' values.
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this] { update(); });
    }
    m_toolbar->setStyleSheet("#PreviewToolbar { background: #f5f6f8; border-bottom: 1px solid #dadce0; }"
                             "QToolButton { padding: 4px 10px; border-radius: 3px; }"
                             "QToolButton:hover { background: rgba(43, 87, 154, 38); }");
    SetCurrentPage(1);
    UpdateToolbar();
    return 0;
}

void CPreviewView::UpdateToolbar()
{
    if (m_pageLabel) {
        // With 5 pages, two shown from page 3 read "Pages 3-4 of 5"; one page shown, or the last
        // page, reads "Page n of 5".
        m_pageLabel->setText(PagesOnScreen() == 2 && m_page < GetPageCount()
                                 ? QString("Pages %1-%2 of %3").arg(m_page).arg(m_page + 1).arg(GetPageCount())
                                 : QString("Page %1 of %2").arg(m_page).arg(GetPageCount()));
    }
    for (const auto& [id, button] : m_buttons) {
        CCmdUI ui(id);
        // Each button takes its state from the update handlers mapped in the constructor, asked
        // from the frame when there is one; a handler's text replaces the button's text.
        QueryCommandState(m_frame ? static_cast<CCmdTarget*>(m_frame) : this, ui);
        button->setEnabled(ui.IsEnabled());
        if (ui.Text())
            button->setText(*ui.Text());
    }
}

void CPreviewView::OnSize(UINT, int cx, int)
{
    // The toolbar spans the top at its preferred height; the pages' area starts below it.
    if (m_toolbar)
        m_toolbar->setGeometry(0, 0, cx, m_toolbar->sizeHint().height());
    UpdateScrollBars();
}

CPreviewView::Placement CPreviewView::Place() const
{
    Placement at;
    const int top = m_toolbar ? m_toolbar->height() : 0;
    const QRect area(0, top, width(), std::max(0, height() - top));
    at.viewport = area;
    at.shown = PagesOnScreen();
    // Before the job opens, the printer page's size is used; after, the reference image's.
    const QSize page = m_reference.isNull() ? PagePixels() : m_reference.size();
    // The zoom is a multiple of the size at which the pages fit the whole
    // area, so that showing a scroll bar does not change it.
    const double fit = std::min((area.width() - kPageGap * (at.shown + 1)) / double(at.shown * page.width()),
                                (area.height() - 2.0 * kPageGap) / page.height());
    // Zoom steps 1 and 2 multiply the fit by 1.6 and 2.4; the scale never falls below 0.05,
    // however small the area.
    const double scale = std::max(0.05, fit * (m_zoom == 0 ? 1.0 : m_zoom == 1 ? 1.6 : 2.4));
    at.page = QSize(int(page.width() * scale), int(page.height() * scale));
    const int pagesWidth = at.shown * at.page.width() + (at.shown - 1) * kPageGap;
    at.content = QSize(pagesWidth + 2 * kPageGap, at.page.height() + 2 * kPageGap);
    if (m_zoom > 0 && m_hBar && m_vBar) {
        // One bar takes room from the other's direction: decide twice.
        const int barH = m_hBar->sizeHint().height(), barW = m_vBar->sizeHint().width();
        for (int pass = 0; pass < 2; ++pass) {
            at.verticalBar = at.content.height() > area.height() - (at.horizontalBar ? barH : 0);
            at.horizontalBar = at.content.width() > area.width() - (at.verticalBar ? barW : 0);
        }
        at.viewport.setRight(area.right() - (at.verticalBar ? barW : 0));
        at.viewport.setBottom(area.bottom() - (at.horizontalBar ? barH : 0));
    }
    const QRect& v = at.viewport;
    // With a bar, the origin moves back by the bar's value from the margin; without one, the pages
    // are centred with at least kPageGap round them.
    at.origin.setX(at.horizontalBar ? v.left() + kPageGap - m_hBar->value()
                                    : v.left() + std::max(kPageGap, (v.width() - pagesWidth) / 2));
    at.origin.setY(at.verticalBar ? v.top() + kPageGap - m_vBar->value()
                                  : v.top() + std::max(kPageGap, (v.height() - at.page.height()) / 2));
    return at;
}

void CPreviewView::UpdateScrollBars()
{
    if (!m_hBar || !m_vBar)
        return;
    const Placement at = Place();
    const QRect& v = at.viewport;
    m_hBar->setGeometry(v.left(), v.bottom() + 1, v.width(), m_hBar->sizeHint().height());
    m_vBar->setGeometry(v.right() + 1, v.top(), m_vBar->sizeHint().width(), v.height());
    // The range is how far the content overhangs the viewport: content 1700 wide in a viewport
    // 1000 wide scrolls from 0 to 700.
    m_hBar->setRange(0, at.horizontalBar ? at.content.width() - v.width() : 0);
    m_vBar->setRange(0, at.verticalBar ? at.content.height() - v.height() : 0);
    m_hBar->setPageStep(std::max(1, v.width()));
    m_vBar->setPageStep(std::max(1, v.height()));
    m_hBar->setSingleStep(40);
    m_vBar->setSingleStep(40);
    m_hBar->setVisible(at.horizontalBar);
    m_vBar->setVisible(at.verticalBar);
}

void CPreviewView::ScrollToStart()
{
    UpdateScrollBars();
    if (m_hBar && m_vBar) {
        m_hBar->setValue(0);
        m_vBar->setValue(0);
    }
    Invalidate();
}

void CPreviewView::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    const int top = m_toolbar ? m_toolbar->height() : 0;
    const QRect area = QRect(0, top, width(), height() - top);
    p->fillRect(area, QColor(0xD8, 0xDB, 0xE0));
    const unsigned count = GetPageCount();
    // No pages, or the view is gone: a message instead of pages.
    if (count == 0 || !GetSourceView()) {
        p->setPen(QColor(0x55, 0x55, 0x55));
        p->drawText(area, Qt::AlignCenter, "Nothing to preview");
        return;
    }
    const Placement at = Place();
    // Clipped to the viewport, so a zoomed page does not paint under the scroll bars or the
    // toolbar.
    p->setClipRect(at.viewport);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    int x = at.origin.x();
    for (int i = 0; i < at.shown; ++i) {
        const unsigned n = m_page + static_cast<unsigned>(i);
        // A pair that runs past the last page stops at it.
        if (n > count)
            break;
        const QRect target(QPoint(x, at.origin.y()), at.page);
        p->fillRect(target.translated(3, 3), QColor(0, 0, 0, 40));
        p->drawImage(target, RenderPage(n));
        p->setPen(QColor(0xB0, 0xB4, 0xBA));
        p->drawRect(target.adjusted(0, 0, -1, -1));
        x += at.page.width() + kPageGap;
    }
}

BOOL CPreviewView::OnMouseWheel(UINT, short delta, CPoint)
{
    if (m_zoom > 0) {
        // Zoomed, the wheel moves the vertical bar when it shows, else the horizontal one, by the
        // delta; unzoomed, up turns back a page and down forward.
        QScrollBar* bar = m_vBar && m_vBar->isVisible() ? m_vBar : m_hBar;
        if (bar)
            bar->setValue(bar->value() - delta);
    } else if (delta > 0) {
        SetCurrentPage(m_page > 1 ? m_page - 1 : 1);
    } else if (delta < 0) {
        SetCurrentPage(m_page + 1);
    }
    // The wheel is always taken as handled.
    return TRUE;
}

void CPreviewView::OnKeyDown(UINT nChar, UINT, UINT)
{
    // Enter on a button of the toolbar presses it, as Space does.
    if (nChar == VK_RETURN)
        for (const auto& [id, button] : m_buttons)
            if (button->hasFocus() && button->isEnabled()) {
                // The click goes through the button's own signal, as a mouse click would.
                button->click();
                return;
            }
    // Zoomed, the arrows and Page Up and Down scroll; any other key, Escape included, falls
    // through to the keys below.
    if (m_zoom > 0 && m_hBar && m_vBar) {
        // A zoomed page scrolls; the toolbar turns the pages.
        switch (nChar) {
        case VK_DOWN: m_vBar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
        case VK_UP: m_vBar->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
        case VK_NEXT: m_vBar->triggerAction(QAbstractSlider::SliderPageStepAdd); return;
        case VK_PRIOR: m_vBar->triggerAction(QAbstractSlider::SliderPageStepSub); return;
        case VK_RIGHT: m_hBar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
        case VK_LEFT: m_hBar->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
        default: break;
        }
    }
    switch (nChar) {
    case VK_NEXT:
    // Unzoomed, Down and Page Down turn forward; SetCurrentPage stops at the last page.
    case VK_DOWN: SetCurrentPage(m_page + 1); break;
    case VK_PRIOR:
    case VK_UP: SetCurrentPage(m_page > 1 ? m_page - 1 : 1); break;
    case VK_ESCAPE: OnPreviewClose(); break;
    default: break;
    }
}

void CPreviewView::OnPreviewClose()
{
    // A preview the frame shows is ended by the frame; one it does not show destroys its own
    // window.
    if (m_frame && m_frame->GetPreview() == this)
        m_frame->EndPreview();
    else
        DestroyWindow();
}

void CPreviewView::OnPreviewPrint()
{
    // The view is held in a QPointer before the preview closes; the pointer turns null if the view
    // is deleted meanwhile, and only a live view gets the print command.
    QPointer<CView> view = GetSourceView();
    OnPreviewClose();
    if (view && view->IsWindow())
        view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
}

void CPreviewView::OnDestroy()
{
    // The job ends before the view hears of the preview's end; the view gets no device context.
    EndJob();
    if (CView* v = GetSourceView())
        v->OnEndPrintPreview(nullptr, m_info.get(), CPoint(0, 0), this);
}
