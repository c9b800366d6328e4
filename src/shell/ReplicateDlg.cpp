/*
 * Runs the replicate dialog. The caller fills the public fields and calls DoModal. OnInitDialog
 * seeds the count and status choice from the settings, sets the count's range from kCountDigits
 * and, unless the status choice is wanted, hides it and shrinks the dialog. The sheet combo holds
 * view pointers as item data; FollowSheets hooks document, rename and active-child signals so that
 * FillSheets rebuilds the combo while the dialog is up, keeping the selection and the
 * current-sheet mark. OnOK writes the choices back to the settings and sets m_pChosenSheet only to
 * a view that is still open. F1 reaches the dialog's help topic through WM_COMMANDHELP.
 */
#include "shell/ReplicateDlg.h"

#include "foundation/KestrumMessages.h"
#include "platform/framework/App.h"
#include "platform/framework/Doc.h"
#include "platform/framework/DocView.h"
#include "platform/framework/Frame.h"
#include "platform/system/HelpTopics.h"
#include "shell/AppSettings.h"
#include "shell/DialogArt.h"
#include "shell/SheetViewKind.h"

#include <QPixmap>

#include <algorithm>

namespace {

// Id shared by the labels that no code looks up by id.
constexpr int IDC_STATIC = -1;

// Dialog 565. The status choice sits last, above the buttons, so that
// hiding it only moves the buttons up.
const DialogTemplate kReplicateTemplate{
    "Replicate Window",
    220,
    132,
    {
        {DialogItem::Picture, IDC_REPLICATE_PICTURE, "", 7, 7, 21, 20},
        {DialogItem::LText, IDC_STATIC, "Replicating:", 35, 9, 48, 8},
        {DialogItem::LText, IDC_REPLICATE_NAME, "", 84, 9, 129, 8, SS_NOPREFIX},
        {DialogItem::LText, IDC_REPLICATE_MAX, "Number of replicants (Max %d):", 35, 25, 130, 8},
        {DialogItem::EditText, IDC_REPLICATE_COUNT, "", 166, 23, 30, 12, ES_NUMBER},
        {DialogItem::UpDown, IDC_REPLICATE_SPIN, "", 196, 23, 10, 12,
         UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT},
        {DialogItem::LText, IDC_STATIC, "Replicate to sheet:", 35, 41, 112, 8},
        {DialogItem::ComboBox, IDC_REPLICATE_SHEET, "", 35, 51, 178, 80},
        {DialogItem::LText, IDC_REPLICATE_STATUS, "Status of replicants:", 35, 70, 112, 8},
        {DialogItem::RadioButton, IDC_REPLICATE_PRESERVE, "Preserve play/pause/stop/ended status", 43, 81, 170, 10,
         WS_GROUP | WS_TABSTOP},
        {DialogItem::RadioButton, IDC_REPLICATE_RESET, "Reset timers", 43, 93, 170, 10},
        {DialogItem::DefPushButton, IDOK, "Replicate!", 106, 111, 50, 14},
        {DialogItem::PushButton, IDCANCEL, "Cancel", 163, 111, 50, 14},
    },
};

// Multiplies 10 by itself `digits` times; with kCountDigits of 2 it gives 100, so the count's
// maximum is 99.
int PowerOfTen(int digits)
{
    int v = 1;
    for (int i = 0; i < digits; ++i)
        v *= 10;
    return v;
}

} // namespace

CReplicateDlg::CReplicateDlg(CAppSettings& settings, CWnd* parent)
    : CDialogEx(&kReplicateTemplate, parent), m_settings(settings)
{
}

// The status radios have consecutive ids, preserve then reset, so choice 0 or 1 added to
// IDC_REPLICATE_PRESERVE picks the button. On save only the reset button is tested, so anything
// but a checked reset reads as 0.
void CReplicateDlg::DoDataExchange(bool save)
{
    DDX_Text(save, IDC_REPLICATE_NAME, m_strWindowName);
    DDX_Text(save, IDC_REPLICATE_COUNT, m_nCount);
    if (save)
        m_nStatusChoice = IsDlgButtonChecked(IDC_REPLICATE_RESET) == BST_CHECKED ? 1 : 0;
    else
        CheckRadioButton(IDC_REPLICATE_PRESERVE, IDC_REPLICATE_RESET, IDC_REPLICATE_PRESERVE + m_nStatusChoice);
}

BOOL CReplicateDlg::OnInitDialog()
{
    setWindowIcon(DialogWindowIcon());
    if (auto* picture = GetDlgItemAs<CStatic>(IDC_REPLICATE_PICTURE))
        picture->SetBitmap(QPixmap::fromImage(DialogPictureImage()));

    if (!m_nShowStatusChoice)
        HideStatusChoice();

    auto* combo = GetDlgItemAs<CComboBox>(IDC_REPLICATE_SHEET);
    // With sorting off, the list keeps the order of OpenSheets rather than title order.
    if (combo)
        combo->ModifyStyle(CBS_SORT, 0);
    // With kCountDigits of 2: the edit takes at most 2 characters, the spin runs 0 to 99, and the
    // label reads "Number of replicants (Max 99):".
    const int maxCount = PowerOfTen(kCountDigits) - 1;
    if (auto* count = GetDlgItemAs<CEdit>(IDC_REPLICATE_COUNT))
        count->SetLimitText(kCountDigits);
    if (auto* spin = GetDlgItemAs<CSpinButtonCtrl>(IDC_REPLICATE_SPIN))
        spin->SetRange32(0, maxCount);
    SetDlgItemText(IDC_REPLICATE_MAX, QStringLiteral("Number of replicants (Max %1):").arg(maxCount));

    // Preserve maps to 0 and reset to 1, the radio order DoDataExchange uses. Both fields are set
    // before the base initialisation runs.
    m_nStatusChoice = m_settings.preserveReplicateStatus() ? 0 : 1;
    m_nCount = m_settings.replicateCount();
    CDialogEx::OnInitDialog();

    // The sheet the dialog was opened for starts with the " (Current Sheet)" mark; FollowSheets
    // then fills the combo, selecting that sheet on the first fill.
    m_pFrontSheet = m_pCurrentSheet;
    FollowSheets();
    return TRUE;
}

void CReplicateDlg::HideStatusChoice()
{
    CWnd* combo = GetDlgItem(IDC_REPLICATE_SHEET);
    CWnd* reset = GetDlgItem(IDC_REPLICATE_RESET);
    if (!combo || !reset)
        return;
    // Distance in screen pixels from the combo's bottom to the reset radio's bottom. This is the
    // height the hidden rows take, by which the buttons move up and the dialog shrinks.
    const int shift = reset->GetWindowRect().bottom - combo->GetWindowRect().bottom;
    for (int id : {IDC_REPLICATE_PRESERVE, IDC_REPLICATE_RESET, IDC_REPLICATE_STATUS})
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(SW_HIDE);
    for (int id : {IDOK, IDCANCEL}) {
        if (CWnd* button = GetDlgItem(id)) {
            CRect r = button->GetWindowRect();
            // Window rects are in screen coordinates, while moving a child takes the dialog's
            // client coordinates.
            ScreenToClient(&r);
            button->MoveWindow(r.left, r.top - shift, r.Width(), r.Height());
        }
    }
    const CRect wr = GetWindowRect();
    MoveWindow(wr.left, wr.top, wr.Width(), wr.Height() - shift);
}

std::vector<CView*> CReplicateDlg::OpenSheets()
{
    std::vector<CView*> sheets;
    CWinApp* app = AfxGetApp();
    if (!app)
        return sheets;
    for (const auto& docTemplate : app->DocTemplates())
        for (CDocument* doc : docTemplate->Documents())
            if (!CDocTemplate::IsOpening(doc))
                for (CView* view : doc->Views())
                    if (dynamic_cast<ISheetView*>(view))
                        sheets.push_back(view);
    return sheets;
}

void CReplicateDlg::FillSheets()
{
    auto* combo = GetDlgItemAs<CComboBox>(IDC_REPLICATE_SHEET);
    if (!combo)
        return;
    const std::vector<CView*> sheets = OpenSheets();
    auto isOpen = [&sheets](CView* view) { return std::find(sheets.begin(), sheets.end(), view) != sheets.end(); };
    // The sheet chosen stays chosen; when it has closed, the choice goes
    // back to the sheet of the window being replicated.
    CView* chosen = m_pCurrentSheet;
    // An empty combo means this is the first fill, so the current sheet is chosen; later fills
    // keep the user's pick. No selection gives null, which then selects nothing.
    if (combo->GetCount() > 0) {
        const int sel = combo->GetCurSel();
        chosen = sel != CB_ERR ? reinterpret_cast<CView*>(combo->GetItemData(sel)) : nullptr;
        if (chosen && !isOpen(chosen))
            chosen = m_pCurrentSheet;
    }
    // A front sheet that has closed loses the mark, so no item is marked.
    if (!isOpen(m_pFrontSheet))
        m_pFrontSheet = nullptr;
    combo->ResetContent();
    for (CView* view : sheets) {
        QString text = view->GetDocument() ? view->GetDocument()->GetTitle() : QString();
        if (view == m_pFrontSheet)
            text += QStringLiteral(" (Current Sheet)");
        const int index = combo->AddString(text);
        // A failed add (negative index) is skipped and its view gets no item.
        if (index < 0)
            continue;
        combo->SetItemData(index, reinterpret_cast<DWORD_PTR>(view));
        if (view == chosen)
            combo->SetCurSel(index);
    }
}

void CReplicateDlg::FollowSheets()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (const auto& docTemplate : app->DocTemplates()) {
        // UniqueConnection stops repeated FollowSheets or SheetsChanged calls from connecting a
        // slot twice, which would rebuild the combo more than once per signal.
        connect(docTemplate.get(), &CDocTemplate::documentAdded, this, &CReplicateDlg::SheetsChanged,
                Qt::UniqueConnection);
        connect(docTemplate.get(), &CDocTemplate::documentRemoved, this, &CReplicateDlg::SheetsChanged,
                Qt::UniqueConnection);
    }
    if (auto* frame = app->m_pMainWnd)
        connect(frame, &CMDIFrameWnd::activeChildChanged, this, &CReplicateDlg::FrontChanged, Qt::UniqueConnection);
    SheetsChanged();
}

void CReplicateDlg::SheetsChanged()
{
    // A renamed sheet (one opened meanwhile too) shows its new title.
    if (CWinApp* app = AfxGetApp())
        for (const auto& docTemplate : app->DocTemplates())
            for (CDocument* doc : docTemplate->Documents())
                connect(doc, &CDocument::changed, this, &CReplicateDlg::FillSheets, Qt::UniqueConnection);
    FillSheets();
}

void CReplicateDlg::FrontChanged()
{
    CWinApp* app = AfxGetApp();
    auto* frame = app ? app->m_pMainWnd : nullptr;
    CView* front = frame ? frame->GetActiveView() : nullptr;
    // Only a sheet view is marked; any other active view, or none, clears the mark.
    m_pFrontSheet = dynamic_cast<ISheetView*>(front) ? front : nullptr;
    FillSheets();
}

void CReplicateDlg::OnOK()
{
    // Reads the count and the status choice from the controls before they are stored in the
    // settings.
    UpdateData(TRUE);
    m_settings.setPreserveReplicateStatus(m_nStatusChoice == 0);
    m_settings.setReplicateCount(m_nCount);
    m_pChosenSheet = nullptr;
    if (auto* combo = GetDlgItemAs<CComboBox>(IDC_REPLICATE_SHEET)) {
        const int sel = combo->GetCurSel();
        auto* view = sel != CB_ERR ? reinterpret_cast<CView*>(combo->GetItemData(sel)) : nullptr;
        // Never a sheet that has closed.
        const std::vector<CView*> sheets = OpenSheets();
        // The selection is checked against the sheets open now, so a sheet closed since the last
        // fill yields null.
        if (std::find(sheets.begin(), sheets.end(), view) != sheets.end())
            m_pChosenSheet = view;
    }
    EndDialog(IDOK);
}

BOOL CReplicateDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        // F1 is turned into WM_COMMANDHELP, so the key and any other sender of that message reach
        // the same handler in WindowProc.
        SendMessage(WM_COMMANDHELP, 0, 0);
        return TRUE;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

LRESULT CReplicateDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMANDHELP) {
        // The topic id is HID_DIALOG_BASE plus IDD_REPLICATE, that is 0x20000 + 565.
        HelpTopics::ShowTopic(static_cast<uint32_t>(HID_DIALOG_BASE + IDD_REPLICATE));
        return 1;
    }
    return CDialogEx::WindowProc(msg, wParam, lParam);
}
