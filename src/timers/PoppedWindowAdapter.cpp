/*
 * Adapts a CPoppedWnd to the sheet view's ISheetPoppedWindow interface. Each adapter owns one
 * popped window, which it creates for its view at construction, and passes adding, removing,
 * sorting, showing and placing rows on to that window. Show, Hide, GetRect and MoveTo first check
 * that the native window exists, so once it is gone they do nothing or return an empty rect.
 * InstallSheetPoppedWindows registers a maker lambda, so each sheet view made afterwards gets its
 * own adapter.
 */
#include "timers/PoppedWindowAdapter.h"

#include "shell/BaseWnd.h"
#include "timers/PoppedWnd.h"

CSheetPoppedWindow::CSheetPoppedWindow(ISheetHost& view, const QString& title)
    : m_wnd(std::make_unique<CPoppedWnd>(&view))
{
    m_wnd->CreateForView(title);
}

// Destroy empties the rows before the window goes, which clears each mirrored window's row
// pointer.
CSheetPoppedWindow::~CSheetPoppedWindow() { Destroy(); }

bool CSheetPoppedWindow::Add(CBaseWnd* wnd, bool append, int index) { return m_wnd->AddTimer(wnd, append, index); }

void CSheetPoppedWindow::Remove(CBaseWnd* wnd) { m_wnd->RemoveTimer(wnd, true); }

bool CSheetPoppedWindow::Contains(const CBaseWnd* wnd) const { return m_wnd->FindRow(wnd) != nullptr; }

int CSheetPoppedWindow::GetCount() const { return m_wnd->GetEntryCount(); }

void CSheetPoppedWindow::Sort() { m_wnd->SortEntries(); }

void CSheetPoppedWindow::Show()
{
    if (m_wnd->IsWindow() && !m_wnd->isVisible())
        m_wnd->ShowWindow(SW_SHOWNA);
}

void CSheetPoppedWindow::Hide()
{
    if (m_wnd->IsWindow())
        m_wnd->ShowWindow(SW_HIDE);
}

bool CSheetPoppedWindow::IsVisible() const { return m_wnd->IsWindow() && m_wnd->isVisible(); }

void CSheetPoppedWindow::UpdateTitle(const QString& documentTitle) { m_wnd->UpdateTitle(documentTitle); }

CRect CSheetPoppedWindow::GetRect() const { return m_wnd->IsWindow() ? m_wnd->GetWindowRect() : CRect(); }

void CSheetPoppedWindow::MoveTo(const CRect& rect)
{
    if (!m_wnd->IsWindow())
        return;
    m_wnd->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    // After the move, FitToWorkArea pulls the window back into the work area and may drop rows
    // that no longer fit.
    m_wnd->FitToWorkArea();
}

bool CSheetPoppedWindow::IsPlacementPending() const { return m_wnd->m_bPlacementPending; }

void CSheetPoppedWindow::SetPlacementPending(bool pending) { m_wnd->m_bPlacementPending = pending; }

void CSheetPoppedWindow::Destroy()
{
    m_wnd->RemoveAll();
    if (m_wnd->IsWindow())
        m_wnd->DestroyWindow();
}

void InstallSheetPoppedWindows()
{
    SetSheetPoppedWindowMaker([](ISheetHost& view, const QString& title) -> std::unique_ptr<ISheetPoppedWindow> {
        return std::make_unique<CSheetPoppedWindow>(view, title);
    });
}
