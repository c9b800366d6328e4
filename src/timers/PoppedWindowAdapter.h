#pragma once
// The popped window behind the sheet view's ISheetPoppedWindow; registered
// once at start-up so that every sheet view makes its own.
#include "shell/SheetPoppedWindow.h"

class CPoppedWnd;

class CSheetPoppedWindow final : public ISheetPoppedWindow {
public:
    CSheetPoppedWindow(ISheetHost& view, const QString& title);
    ~CSheetPoppedWindow() override;

    bool Add(CBaseWnd* wnd, bool append, int index) override;
    void Remove(CBaseWnd* wnd) override;
    bool Contains(const CBaseWnd* wnd) const override;
    int GetCount() const override;
    void Sort() override;
    void Show() override;
    void Hide() override;
    bool IsVisible() const override;
    void UpdateTitle(const QString& documentTitle) override;
    CRect GetRect() const override;
    void MoveTo(const CRect& rect) override;
    bool IsPlacementPending() const override;
    void SetPlacementPending(bool pending) override;
    void Destroy() override;

    CPoppedWnd& Window() { return *m_wnd; }

private:
    std::unique_ptr<CPoppedWnd> m_wnd;
};

// Every sheet view made from now on gets a popped window.
void InstallSheetPoppedWindows();
