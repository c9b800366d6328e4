#include "shell/PrintPreview.h"

#include "controls/ListMan.h"
#include "foundation/KestrumMessages.h"
#include "foundation/KestrumMessages.h"
#include "platform/framework/DocView.h"
#include "platform/framework/Frame.h"
#include "platform/system/LoopOwner.h"
#include "shell/NotifyHub.h"
#include "shell/PrintPane.h"
#include "shell/SheetHost.h"

namespace {

IPrintPreviewFrame* g_previewFrame = nullptr;

} // namespace

void SetPrintPreviewFrame(IPrintPreviewFrame* frame) { g_previewFrame = frame; }
IPrintPreviewFrame* GetPrintPreviewFrame() { return g_previewFrame; }

// ---------------------------------------------------------------- view hooks

bool BeginSheetPrinting(IPrintedSheet& sheet, CDC* dc, CPrintInfo* info)
{
    if (!sheet.GetKeepSnapshot())
        sheet.TakePrintSnapshot();
    sheet.SetKeepSnapshot(false);
    CSheetPrinter& printer = sheet.GetSheetPrinter();
    if (!printer.Prepare(dc)) {
        if (info)
            info->SetMaxPage(1);
        return false;
    }
    const int pages = printer.RenderPage(dc, info, false);
    if (info) {
        info->SetMaxPage(static_cast<unsigned>(pages));
        if (info->m_nCurPage > static_cast<unsigned>(pages))
            info->m_nCurPage = static_cast<unsigned>(pages);
    }
    return true;
}

void PrintSheetPage(IPrintedSheet& sheet, CDC* dc, CPrintInfo* info)
{
    sheet.GetSheetPrinter().RenderPage(dc, info, true);
}

// ---------------------------------------------------------------- preview

CKestrumPreviewView::CKestrumPreviewView()
{
    // While the preview is shown it comes first on the frame's route: Print
    // Preview again closes it, and Print and Quick Print are its Print.
    MapCommand(ID_FILE_PRINT_PREVIEW, [this] { OnPreviewClose(); });
    MapUpdate(ID_FILE_PRINT_PREVIEW, [](CCmdUI* ui) {
        ui->Enable(true);
        ui->SetCheck(1);
    });
    MapCommand(ID_FILE_PRINT, [this] { OnPreviewPrint(); });
    MapCommand(ID_FILE_PRINT_DIRECT, [this] { OnPreviewPrint(); });
}

CKestrumPreviewView::~CKestrumPreviewView() = default;

IPrintedSheet* CKestrumPreviewView::GetPrintedSheet() const { return dynamic_cast<IPrintedSheet*>(GetSourceView()); }

int CKestrumPreviewView::OnCreate(LPCREATESTRUCT cs)
{
    if (CPreviewView::OnCreate(cs) == -1)
        return -1;
    if (CNotifyHub* hub = GetAppHub()) {
        hub->Subscribe(this, APP_EVENT_SHEET_VIEW_CLOSED);
        hub->Subscribe(this, APP_EVENT_PRINT_SETUP_CHANGED);
        m_bSubscribed = true;
    }
    // The preview does not outlive its sheet view, also when the view goes
    // without telling the hub.
    if (CView* view = GetSourceView())
        QObject::connect(view, &QObject::destroyed, this, [this] { SourceGone(); });
    if (IPrintPreviewFrame* frame = GetPrintPreviewFrame()) {
        if (CDockablePane* lists = frame->GetPreviewListsPane()) {
            m_bListsShown = lists->IsPaneVisible();
            lists->ShowPane(false, false, false);
        }
        if (CDockablePane* settings = frame->GetPreviewSettingsPane()) {
            m_bSettingsShown = settings->IsPaneVisible();
            m_nSettingsSize = settings->GetPaneSize();
            settings->ShowPane(false, false, false);
        }
        if (CPrintPane* pane = frame->GetPrintPane()) {
            if (!pane->IsWindow() && GetMainFrame())
                pane->Create(GetMainFrame());
            if (pane->IsWindow())
                pane->ShowAtItsWidth();
        }
    }
    if (GetSourceView())
        PostMessage(kPreviewRefreshMessage, 0, 0);
    return 0;
}

void CKestrumPreviewView::OnRefresh()
{
    CView* view = GetSourceView();
    if (!view)
        return;
    IPrintPreviewFrame* frame = GetPrintPreviewFrame();
    if (frame)
        frame->ClearForPreview();
    if (CListMan* lists = GetListMan())
        lists->HideAllLists();
    if (frame)
        if (CPrintPane* pane = frame->GetPrintPane(); pane && pane->IsWindow())
            pane->PrintWnd().Bind(view, this);
}

void CKestrumPreviewView::SourceGone()
{
    // The groups and font size chosen in the panel live in the sheet's
    // printer: written back now, while the closing sheet still has it, they
    // are kept as when the preview is closed first.
    if (IPrintPreviewFrame* frame = GetPrintPreviewFrame())
        if (CPrintPane* pane = frame->GetPrintPane(); pane && pane->IsWindow()) {
            pane->PrintWnd().SaveSettings();
            pane->PrintWnd().Unbind();
        }
    ForgetSourceView();
    if (!m_bClosing && IsWindow()) {
        m_bClosing = true;
        PostMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    }
}

void CKestrumPreviewView::Relayout()
{
    if (IPrintedSheet* sheet = GetPrintedSheet())
        sheet->SetKeepSnapshot(true);
    CPreviewView::Relayout();
}

// Print from the preview prints at once, on the printer chosen in Print
// Setup, and the preview closes.
void CKestrumPreviewView::OnPreviewPrint() { PrintFromPreview(ID_FILE_PRINT_DIRECT); }

void CKestrumPreviewView::PrintFromPreview(UINT command)
{
    if (CView* view = GetSourceView()) {
        IPrintedSheet* sheet = GetPrintedSheet();
        if (sheet)
            sheet->SetKeepSnapshot(true);
        // Another sheet brought forward while a question of the job is up
        // (whether to replace the PDF file) closes the preview; the job still
        // prints the pages that were shown, and lets their snapshot go once
        // it has.
        const QPointer<CView> source(view);
        const CLoopOwnerWatch alive(this);
        m_bPrinting = true;
        view->SendMessage(WM_COMMAND, command, 0);
        if (!alive) {
            if (auto* printed = dynamic_cast<IPrintedSheet*>(source.data())) {
                printed->SetKeepSnapshot(false);
                printed->GetSheetPrinter().ClearGroups();
            }
            return;
        }
        m_bPrinting = false;
        // A job that never began (the dialog cancelled, the printer refused
        // to start) leaves the flag set; the next print takes its own snapshot.
        if ((sheet = GetPrintedSheet()))
            sheet->SetKeepSnapshot(false);
    }
    OnPreviewClose();
}

BOOL CKestrumPreviewView::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (GetZoom() > 0)
        return CPreviewView::OnMouseWheel(flags, delta, point);
    const unsigned first = GetCurrentPage();
    const unsigned count = GetPageCount();
    const unsigned shown = static_cast<unsigned>(GetPagesShown());
    if (delta > 0 && first > 1)
        SetCurrentPage(first - 1);
    else if (delta < 0 && first + shown < count + 1)
        SetCurrentPage(first + 1);
    return TRUE;
}

BOOL CKestrumPreviewView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (OnCmdMsg(LOWORD(wParam), CmdCode::Command, nullptr))
        return TRUE;
    return CPreviewView::OnCommand(wParam, lParam);
}

LRESULT CKestrumPreviewView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case kPreviewRefreshMessage: OnRefresh(); return 0;
    case WM_PRINT_SETUP_CHANGED: Relayout(); return 0;
    case WM_SHEET_VIEW_CLOSED:
        if (CView* view = GetSourceView(); view && reinterpret_cast<CWnd*>(lParam) == static_cast<CWnd*>(view))
            SourceGone();
        return 0;
    case WM_QUERY_AUTOSCROLL: return 1;
    default: break;
    }
    return CPreviewView::WindowProc(msg, wParam, lParam);
}

void CKestrumPreviewView::OnDestroy()
{
    IPrintPreviewFrame* frame = GetPrintPreviewFrame();
    CPrintPane* pane = frame ? frame->GetPrintPane() : nullptr;
    if (pane && pane->IsWindow()) {
        pane->PrintWnd().SaveSettings();
        pane->PrintWnd().Unbind();
    }
    // The pages are gone; so is the snapshot, unless a print from them is
    // still under way (it lets the snapshot go when it ends).
    CPreviewView::OnDestroy();
    if (IPrintedSheet* sheet = GetPrintedSheet(); sheet && !m_bPrinting)
        sheet->GetSheetPrinter().ClearGroups();
    if (m_bSubscribed)
        if (CNotifyHub* hub = GetAppHub()) {
            hub->Unsubscribe(this, APP_EVENT_SHEET_VIEW_CLOSED);
            hub->Unsubscribe(this, APP_EVENT_PRINT_SETUP_CHANGED);
        }
    m_bSubscribed = false;
    // The print pane's width is read before the settings pane takes the side again.
    if (pane && pane->IsWindow())
        pane->HideKeepingItsWidth();
    CDockablePane* settings = frame ? frame->GetPreviewSettingsPane() : nullptr;
    if (frame) {
        if (CDockablePane* lists = frame->GetPreviewListsPane())
            lists->ShowPane(m_bListsShown, false, false);
        if (settings)
            settings->ShowPane(m_bSettingsShown, false, false);
    }
    // The print pane shared the settings pane's side: the side would keep the
    // print pane's width, and the stored layout with it.
    if (settings && m_bSettingsShown)
        settings->SetPaneSize(m_nSettingsSize);
}
