#pragma once
// The print pane shown beside the print preview: the panel "Print and Print
// Settings" with a check box per window-list group, the font size, and the
// buttons "Print Setup...", "Print" and "Cancel"; the sidebar that holds it;
// the docking pane "Kestrum Printing" that holds the sidebar.
#include "controls/BarBaseWnd.h"
#include "controls/KestrumWnd.h"
#include "controls/StandardButton.h"
#include "controls/UpDownEdit.h"
#include "foundation/TabOrderList.h"
#include "shell/KestrumPane.h"
#include "shell/SheetPrinter.h"

#include <QPointer>

#include <array>

class CKestrumPreviewView;
class CView;
class IPrintedSheet;

// Control ids of the panel.
enum PrintPanelId : int {
    IDC_PRINT_GROUP_FIRST = 4875, // 4875..4878, one per group in group order
    IDC_PRINT_SETUP = 458,
    IDC_PRINT_FONT_SIZE = 459,
    IDC_PRINT_PRINT = 460,
    IDC_PRINT_CANCEL = 461,
};

class CPrintWnd : public CKestrumWnd {
    Q_OBJECT

public:
    CPrintWnd();
    ~CPrintWnd() override;

    void Layout(int width) override;

    // Binds the panel to the previewed sheet view and its preview: the
    // boxes and the font size show the stored choices, and the printer
    // takes the font size.
    void Bind(CView* view, CKestrumPreviewView* preview);
    void Unbind();
    bool IsBound() const;
    // Writes the print choices of the bound printer to the profile.
    void SaveSettings();

    CStandardCheckBox& GroupBox(int group) { return m_groups[static_cast<size_t>(group)]; }
    CUpDownNumberEdit& FontSizeField() { return m_fontSize; }
    CStandardButton& SetupButton() { return m_setup; }
    CStandardButton& PrintButton() { return m_print; }
    CStandardButton& CancelButton() { return m_cancel; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    void OnSetFocus(CWnd* oldWnd) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    IPrintedSheet* BoundSheet() const;
    void OnGroupClicked(int group);
    void OnFontSizeChanged();
    void OnPrint();
    void OnCancel();

    std::array<CStandardCheckBox, kPrintGroupCount> m_groups;
    CStandardButton m_setup;
    CStandardButton m_print;
    CStandardButton m_cancel;
    CUpDownNumberEdit m_fontSize;
    CTabOrderList m_tabOrder;
    int m_nWidestBox = 0;
    QPointer<CView> m_pView;
    QPointer<CKestrumPreviewView> m_pPreview;
};

class CPrintBar : public CBarBaseWnd {
    Q_OBJECT

public:
    static constexpr int kBarId = 457;

    CPrintBar();
    ~CPrintBar() override;
    void RegisterPanels() override;
    CPrintWnd& PrintWnd() { return m_printWnd; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;

    CPrintWnd m_printWnd;
};

class CPrintPane : public CDockablePaneBase {
    Q_OBJECT

public:
    static constexpr UINT kPaneId = 476;

    CPrintPane();
    ~CPrintPane() override;

    using CDockablePaneBase::Create;
    // The docking pane "Kestrum Printing", 295 x 550, docked at the left
    // edge (dockable left and right), without gripper, and shown.
    BOOL Create(CMDIFrameWnd* frame);
    CPrintBar& Bar() { return m_bar; }
    CPrintWnd& PrintWnd() { return m_bar.PrintWnd(); }

    // The pane takes the side of the settings pane while a preview is shown:
    // shown, it comes back at its own width (the one it is made with, then
    // the one it had when it was last hidden), not at the settings pane's.
    void ShowAtItsWidth();
    void HideKeepingItsWidth();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;

    CPrintBar m_bar;

private:
    static constexpr int kWidth = 295;
    int m_nWidth = kWidth;
};
