#pragma once
// The print preview of a sheet: the platform's preview with the print pane
// beside it. While it is open the lists pane and the settings pane are
// hidden, the print pane is shown and its panel bound to the previewed
// sheet; when it closes they are as before, the print choices are stored and
// the printer's snapshot is emptied. The preview closes when its sheet view
// goes.
#include "platform/framework/DocView.h"
#include "platform/framework/Print.h"
#include "shell/MouseScroller.h"
#include "shell/SheetPrinter.h"

#include <functional>

class CDockablePane;
class CPrintPane;

// What printing asks of a sheet view: its printer and its keep-snapshot
// flag (set before a re-pagination or a print from the preview, so that
// these use the snapshot already taken).
class IPrintedSheet {
public:
    virtual ~IPrintedSheet() = default;
    virtual CSheetPrinter& GetSheetPrinter() = 0;
    virtual void SetKeepSnapshot(bool keep) = 0;
    virtual bool GetKeepSnapshot() const = 0;
    // Takes the snapshot of the sheet's window lists.
    virtual void TakePrintSnapshot() = 0;
};

// The sheet view's print hooks. Begin: unless the keep-snapshot flag is set
// the snapshot is taken; the flag is cleared; the printer is prepared on the
// device and the page count becomes the job's last page (a current page
// beyond it is lowered to it). False when the printer could not be prepared.
bool BeginSheetPrinting(IPrintedSheet& sheet, CDC* dc, CPrintInfo* info);
void PrintSheetPage(IPrintedSheet& sheet, CDC* dc, CPrintInfo* info);

// What the preview asks of the main frame.
class IPrintPreviewFrame {
public:
    virtual ~IPrintPreviewFrame() = default;
    virtual CDockablePane* GetPreviewListsPane() = 0;
    virtual CDockablePane* GetPreviewSettingsPane() = 0;
    // The print pane (a member of the frame; its window made by the first
    // preview).
    virtual CPrintPane* GetPrintPane() = 0;
    // No current window, and zeros in the window-count, queue and state
    // panes, while the preview is shown.
    virtual void ClearForPreview() = 0;
};
void SetPrintPreviewFrame(IPrintPreviewFrame* frame);
IPrintPreviewFrame* GetPrintPreviewFrame();

// The message the preview posts itself when it becomes active (0x68A).
inline constexpr UINT kPreviewRefreshMessage = 0x68A;

// The mouse scroller moves a zoomed page; a page shown whole stays.
class CKestrumPreviewView : public CPreviewView, public IAutoScrollView {
    Q_OBJECT

public:
    CKestrumPreviewView();
    ~CKestrumPreviewView() override;

    // The previewed sheet; null once its view is gone.
    IPrintedSheet* GetPrintedSheet() const;
    // Paginates again with the same snapshot (other groups, font size or
    // printer) and shows the same page.
    void Relayout();

    // Print: after the print dialog, from the snapshot shown; then closes.
    void OnPreviewPrint() override;

    void AutoScrollBy(int dx, int dy) override { ScrollBy(dx, dy); }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    // Commands sent to the preview (the print panel's Cancel) run its own
    // command handlers.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // Sends the source view `command` (Print or Quick Print) with the
    // snapshot kept, then closes.
    void PrintFromPreview(UINT command);
    void OnRefresh();
    void SourceGone();

    bool m_bListsShown = false;
    bool m_bSettingsShown = false;
    int m_nSettingsSize = 0; // its width when the preview opened
    bool m_bSubscribed = false;
    bool m_bClosing = false;
    bool m_bPrinting = false; // a print from the preview is under way
};
