/*
 * Implements the print settings panel, the sidebar that holds it and the docking pane that holds
 * the sidebar. The panel works on the sheet printer of a bound view: Bind loads the stored group
 * and font choices into the controls and the printer. Later clicks and edits change the printer
 * and relayout the bound preview. SaveSettings writes the choices back and must come before
 * Unbind, since only a bound panel reaches the printer. The pane remembers its own width across
 * hide and show.
 */
#include "shell/PrintPane.h"

#include "foundation/DrawKit.h"
#include "platform/drawing/Gdi.h"
#include "platform/framework/App.h"
#include "platform/framework/DocView.h"
#include "platform/framework/Print.h"
#include "platform/system/UiServices.h"
#include "shell/NotifyHub.h"
#include "shell/PrintPreview.h"
#include "shell/SheetHost.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

// Colour-table indices of the font-size field.
constexpr int kFieldColour = 8;
constexpr int kFieldFocusedColour = 9;
// Colour of the "Font Size:" label drawn in OnPaint.
constexpr int kLabelColour = 5;

// Uses the application's printer. Without an application object it falls back to one
// high-resolution printer, built on first call and kept for the rest of the run, so choices made
// in Print Setup persist between calls.
QPrinter* PrinterForSetup()
{
    if (CWinApp* app = AfxGetApp())
        return app->GetPrinter();
    static QPrinter printer(QPrinter::HighResolution);
    return &printer;
}

} // namespace

// ---------------------------------------------------------------- panel

CPrintWnd::CPrintWnd() { SetTitle(QStringLiteral("Print and Print Settings")); }

CPrintWnd::~CPrintWnd() = default;

// Each group box takes its caption from the container table at the same index and the control id
// IDC_PRINT_GROUP_FIRST plus that index. The widest sized box is kept so Layout can centre the
// column. Any failed Create fails the whole window.
int CPrintWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CKestrumWnd::OnCreate(cs) == -1)
        return -1;
    const auto& table = CListMan::ContainerTable();
    m_nWidestBox = 0;
    for (int i = 0; i < kPrintGroupCount; ++i) {
        CStandardCheckBox& box = m_groups[static_cast<size_t>(i)];
        if (!box.Create(QString::fromLatin1(table[static_cast<size_t>(i)].caption), WS_CHILD | WS_VISIBLE,
                        CRect(0, 0, 100, 16), this, static_cast<UINT>(IDC_PRINT_GROUP_FIRST + i)))
            return -1;
        box.SizeToText(-1, nullptr, DT_VCENTER | DT_SINGLELINE);
        m_nWidestBox = std::max(m_nWidestBox, box.GetWindowRect().Width());
    }
    if (!m_setup.Create(QStringLiteral("Print Setup..."), WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 25), this,
                        IDC_PRINT_SETUP) ||
        !m_print.Create(QStringLiteral("Print"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 25), this, IDC_PRINT_PRINT) ||
        !m_cancel.Create(QStringLiteral("Cancel"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 25), this, IDC_PRINT_CANCEL))
        return -1;
    if (!m_fontSize.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(0, 0, 54, 20), this,
                           IDC_PRINT_FONT_SIZE))
        return -1;
    m_fontSize.SetAlignment(Qt::AlignHCenter);
    // The validator takes whole unsigned numbers between the minimum and maximum print font;
    // together with the two-character limit, entries stay at two digits.
    if (CNumberValidator* v = m_fontSize.GetNumberValidator()) {
        v->m_dMinimum = kMinPrintFont;
        v->m_dMaximum = kMaxPrintFont;
        v->m_bAllowDecimal = false;
        v->m_bAllowSign = false;
    }
    m_fontSize.SetMaxLength(2);
    m_fontSize.SetColours(kFieldColour, kFieldFocusedColour, FALSE);
    // Notifications are suspended so that setting the default is not handled as a user edit.
    m_fontSize.SuspendChangeNotifications(true);
    m_fontSize.SetValue(kDefaultPrintFont);
    m_fontSize.SuspendChangeNotifications(false);
    m_tabOrder.SetOwner(this);
    // Top to bottom, as they stand.
    for (CStandardCheckBox& box : m_groups)
        m_tabOrder.Add(&box);
    m_tabOrder.Add(&m_fontSize);
    // Buttons join in the order Setup, Cancel, Print, matching their heights in Layout.
    for (CStandardButton* b : {&m_setup, &m_cancel, &m_print})
        m_tabOrder.Add(b);
    return 0;
}

// Example at width 295 with the widest box 150: boxes start at x 72, x0 is 77, f is 54, so the
// field sits at 143 and each button is 120 wide. At width 100, x0 falls to 10 and f to 14, giving
// 80-pixel buttons. The window height ends 10 pixels below the Print button, whose bottom is y +
// 122.
void CPrintWnd::Layout(int width)
{
    if (!IsExpanded()) {
        CKestrumWnd::Layout(width);
        return;
    }
    // The caption may wrap at this width: the groups go below all its lines.
    MeasureCaption(width);
    int y = GetCaptionHeight() + 10;
    const int boxX = std::max(10, (width - m_nWidestBox) / 2);
    for (CStandardCheckBox& box : m_groups) {
        const int h = box.GetWindowRect().Height();
        box.MoveWindow(boxX, y, box.GetWindowRect().Width(), h);
        y += h + 3;
    }
    const int x0 = std::max(10, (width - 140) / 2);
    const int f = std::max(0, std::min(54, width - 86));
    m_fontSize.MoveWindow(x0 + 66, y + 7, f, 20);
    m_setup.MoveWindow(x0, y + 37, f + 66, 25);
    m_cancel.MoveWindow(x0, y + 67, f + 66, 25);
    m_print.MoveWindow(x0, y + 97, f + 66, 25);
    SetWindowPos(nullptr, 0, 0, width, y + 132, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPrintWnd::OnPaint()
{
    CPaintDC dc(this);
    EraseBelowCaption(&dc);
    DrawCaption(&dc);
    if (QPainter* p = dc.GetPainter(); p && m_fontSize.IsWindow()) {
        p->setPen(KitQColor(kLabelColour));
        p->setFont(g_fontLabel.GetQFont());
        DrawLabelLeftOf(*p, &m_fontSize, QStringLiteral("Font Size:"));
    }
}

void CPrintWnd::OnSetFocus(CWnd* oldWnd)
{
    CKestrumWnd::OnSetFocus(oldWnd);
    if (m_fontSize.IsWindow())
        m_fontSize.SetFocus();
}

// Both pointers become null when their objects are destroyed, and the view must still have a
// window and implement IPrintedSheet. Otherwise the result is null, and every handler then does
// nothing.
IPrintedSheet* CPrintWnd::BoundSheet() const
{
    if (!m_pPreview || !m_pView || !m_pView->IsWindow())
        return nullptr;
    return dynamic_cast<IPrintedSheet*>(m_pView.data());
}

bool CPrintWnd::IsBound() const { return BoundSheet() != nullptr; }

// The boxes are set from the stored choices even when no sheet results; the printer flags are then
// copied from the boxes. The field is set with notifications suspended so that Bind does not
// trigger a second relayout.
void CPrintWnd::Bind(CView* view, CKestrumPreviewView* preview)
{
    m_pView = view;
    m_pPreview = preview;
    for (int i = 0; i < kPrintGroupCount; ++i)
        m_groups[static_cast<size_t>(i)].SetCheck(CSheetPrinter::ReadGroupSetting(i));
    const int size = CSheetPrinter::ReadFontSetting();
    if (IPrintedSheet* sheet = BoundSheet()) {
        CSheetPrinter& printer = sheet->GetSheetPrinter();
        for (int i = 0; i < kPrintGroupCount; ++i)
            printer.SetPrintFlag(i, m_groups[static_cast<size_t>(i)].GetCheck() != 0);
        printer.SetFontSize(size);
    }
    m_fontSize.SuspendChangeNotifications(true);
    m_fontSize.SetValue(size);
    m_fontSize.SuspendChangeNotifications(false);
}

void CPrintWnd::Unbind()
{
    m_pView = nullptr;
    m_pPreview = nullptr;
}

void CPrintWnd::SaveSettings()
{
    if (IPrintedSheet* sheet = BoundSheet())
        sheet->GetSheetPrinter().SaveSettings();
}

void CPrintWnd::OnGroupClicked(int group)
{
    IPrintedSheet* sheet = BoundSheet();
    if (!sheet)
        return;
    sheet->GetSheetPrinter().SetPrintFlag(group, m_groups[static_cast<size_t>(group)].GetCheck() != 0);
    m_pPreview->Relayout();
}

// Rounded to the nearest integer; a size equal to the printer's current one, such as 10 retyped
// over 10, causes no relayout.
void CPrintWnd::OnFontSizeChanged()
{
    IPrintedSheet* sheet = BoundSheet();
    if (!sheet)
        return;
    const double value = m_fontSize.GetNumber();
    if (!(value >= kMinPrintFont && value <= kMaxPrintFont))
        return; // an empty or unfinished entry changes nothing
    const int size = static_cast<int>(std::lround(value));
    CSheetPrinter& printer = sheet->GetSheetPrinter();
    if (size == printer.GetFontSize())
        return;
    printer.SetFontSize(size);
    m_pPreview->Relayout();
}

void CPrintWnd::OnPrint()
{
    // A preview whose sheet is gone is closing itself; nothing to print.
    if (BoundSheet())
        m_pPreview->OnPreviewPrint();
}

// Sent rather than posted, so the preview has closed when this returns.
void CPrintWnd::OnCancel()
{
    if (m_pPreview)
        m_pPreview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
}

// The low word of wParam is the control id and the high word the notification code. Group ids map
// to group indices, so id 4877 is group 2. Print Setup broadcasts a change after the dialog
// returns, whatever the user chose in it.
BOOL CPrintWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const int code = static_cast<int>(HIWORD(wParam));
    if (id >= IDC_PRINT_GROUP_FIRST && id < IDC_PRINT_GROUP_FIRST + kPrintGroupCount) {
        OnGroupClicked(id - IDC_PRINT_GROUP_FIRST);
        return TRUE;
    }
    switch (id) {
    case IDC_PRINT_SETUP:
        RunPrintSetupDialog(PrinterForSetup());
        if (CNotifyHub* hub = GetAppHub())
            hub->Broadcast(APP_EVENT_PRINT_SETUP_CHANGED, 0);
        return TRUE;
    case IDC_PRINT_PRINT: OnPrint(); return TRUE;
    case IDC_PRINT_CANCEL: OnCancel(); return TRUE;
    // Notifications other than EN_CHANGE from the field are consumed here without action.
    case IDC_PRINT_FONT_SIZE:
        if (code == EN_CHANGE)
            OnFontSizeChanged();
        return TRUE;
    default: break;
    }
    return CKestrumWnd::OnCommand(wParam, lParam);
}

// Only the three push buttons set pushButton; a focused check box is found but not treated as a
// push button, so Enter over a box prints. Tab without Ctrl moves the focus forward, with Shift
// backward, and is consumed. Space is swallowed on press and clicks on release, so a key-up whose
// press went elsewhere still clicks.
BOOL CPrintWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP)
        return CKestrumWnd::PreTranslateMessage(msg);
    // The push button or check box that has the focus, if any.
    CWnd* const focus = CWnd::GetFocus();
    CStandardButton* focused = nullptr;
    bool pushButton = false;
    for (CStandardButton* b : {static_cast<CStandardButton*>(&m_setup), static_cast<CStandardButton*>(&m_cancel),
                               static_cast<CStandardButton*>(&m_print)})
        if (focus == b) {
            focused = b;
            pushButton = true;
        }
    for (CStandardCheckBox& box : m_groups)
        if (focus == &box)
            focused = &box;
    if (msg->message == WM_KEYDOWN) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        switch (msg->wParam) {
        case VK_TAB:
            if (ctrl)
                break;
            m_tabOrder.MoveFocus(GetKeyState(VK_SHIFT) >= 0, true);
            return TRUE;
        case VK_ESCAPE: OnCancel(); return TRUE;
        case VK_RETURN:
            // Enter presses the button that has the focus, else prints.
            if (pushButton)
                focused->Click();
            else
                OnPrint();
            return TRUE;
        case VK_SPACE:
            // Space is the focused box's or button's (the sheet's preview
            // behind takes no keys); it acts when let go.
            if (focused)
                return TRUE;
            break;
        default: break;
        }
    }
    if (msg->message == WM_KEYUP && msg->wParam == VK_SPACE && focused) {
        focused->Click();
        return TRUE;
    }
    return CKestrumWnd::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- bar

CPrintBar::CPrintBar() = default;

// The panel window is destroyed here if it still exists.
CPrintBar::~CPrintBar()
{
    if (m_printWnd.IsWindow())
        m_printWnd.DestroyWindow();
}

void CPrintBar::RegisterPanels() { m_panels.push_back(&m_printWnd); }

// The panel is created 200 x 200 with control id 1.
int CPrintBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CBarBaseWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_printWnd.Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 200, 200), this, 1))
        return -1;
    m_printWnd.ShowWindow(SW_SHOW);
    return 0;
}

// ---------------------------------------------------------------- pane

CPrintPane::CPrintPane() = default;

CPrintPane::~CPrintPane()
{
    if (m_bar.IsWindow())
        m_bar.DestroyWindow();
}

BOOL CPrintPane::Create(CMDIFrameWnd* frame)
{
    if (!CDockablePane::Create(QStringLiteral("Kestrum Printing"), frame, CSize(kWidth, 550), kPaneId,
                               Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea, false))
        return FALSE;
    SetCaption(QStringLiteral("Kestrum Printing"));
    ShowPane(true, false, false);
    return TRUE;
}

// The pane is shown before its width is set.
void CPrintPane::ShowAtItsWidth()
{
    ShowPane(true, false, false);
    SetPaneSize(m_nWidth);
}

// The width is saved only while the pane is visible and its size is positive, so hiding an already
// hidden pane keeps the last good width.
void CPrintPane::HideKeepingItsWidth()
{
    if (IsPaneVisible())
        if (const int width = GetPaneSize(); width > 0)
            m_nWidth = width;
    ShowPane(false, false, false);
}

// The bar fills the client area, and WS_CLIPCHILDREN keeps the pane's own painting off it.
int CPrintPane::OnCreate(LPCREATESTRUCT cs)
{
    if (CDockablePaneBase::OnCreate(cs) == -1)
        return -1;
    ModifyStyle(0, WS_CLIPCHILDREN);
    const CRect client = GetClientRect();
    if (!m_bar.Create(client, this, CPrintBar::kBarId))
        return -1;
    m_bar.ShowWindow(SW_SHOW);
    SetRegisteredChildren({&m_bar});
    return 0;
}

// The bar is resized to fill the pane each time the pane changes size.
void CPrintPane::OnSize(UINT type, int cx, int cy)
{
    CDockablePaneBase::OnSize(type, cx, cy);
    if (m_bar.IsWindow())
        m_bar.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}
