/*
 * Runs the notifier import/export dialog over a CNotifiersListCtrl that holds copies of notifiers.
 * In import mode OnInitDialog asks for a file straight away and fills the list from it; OK then
 * ends the dialog without changing anything, and the caller reads CollectChecked and m_nReplace
 * afterwards. In export mode OnSubmit writes the list's ticked notifiers to a file the user picks,
 * and the dialog stays open when the save is cancelled or fails. RecalcLayout places the controls
 * from the bottom up on every resize. Endings requested during setup are posted as
 * WM_NOTIFIERS_DLG_END and carried out in WindowProc.
 */
#include "alerts/NotifiersDlg.h"

#include "alerts/DialogHelp.h"
#include "core/NotifierFile.h"
#include "shell/DialogArt.h"
#include "shell/LoadErrDlg.h"

#include <QDir>

#include <algorithm>

namespace {

constexpr int kMargin = 10;

// The base layout in dialog units, with the controls in it. RecalcLayout later moves all of them
// except the instructions' top edge, keeping only their sizes.
const DialogTemplate kNotifiersTemplate{
    "Email and Text-Message Notifiers",
    320,
    220,
    {
        {DialogItem::LText, IDC_NOTIFIERS_INSTRUCTIONS, "Instructions", 7, 7, 306, 16},
        {DialogItem::PushButton, IDC_NOTIFIERS_CHECK_ALL, "Check All", 100, 150, 60, 14},
        {DialogItem::PushButton, IDC_NOTIFIERS_UNCHECK_ALL, "Uncheck All", 166, 150, 60, 14},
        {DialogItem::RadioButton, IDC_NOTIFIERS_APPEND, "Append to Existing Notifiers", 100, 168, 130, 10,
         WS_GROUP | WS_TABSTOP},
        {DialogItem::RadioButton, IDC_NOTIFIERS_REPLACE, "Replace Existing Notifiers", 100, 180, 130, 10},
        {DialogItem::DefPushButton, IDC_NOTIFIERS_SUBMIT, "<Submit...>", 94, 199, 64, 14},
        {DialogItem::PushButton, IDCANCEL, "Cancel", 162, 199, 64, 14},
    },
};

const char kImportText[] =
    "Check off the notifiers you would like to import from the file (duplicates will be ignored):";
const char kExportText[] = "Check off the notifiers you would like to save to a file (duplicates will be ignored):";
const char kSaveFailed[] = "An error occurred while saving the notifiers.";

// The child's rectangle in the parent's client coordinates, which is what MoveWindow expects.
CRect ClientRectOf(CWnd* parent, CWnd* child)
{
    CRect r = child->GetWindowRect();
    parent->ScreenToClient(&r);
    return r;
}

void ShowFileError(CWnd* owner, const QString& text)
{
    MessageBox(owner, text, QStringLiteral("Save Error"), MB_OK | MB_ICONERROR);
}

} // namespace

// Kinds other than Email and Text come back as a default-constructed element. An invalid gateway
// template becomes empty while provider and phone are kept.
CNotifierElement CleanImportedNotifier(const CNotifierElement& element)
{
    CNotifierElement out;
    if (element.m_kind == CNotifierElement::Email) {
        out.SetEmail(element.m_email.trimmed());
    } else if (element.m_kind == CNotifierElement::Text) {
        const QString tmpl = element.m_template.trimmed();
        out.SetText(element.m_provider.trimmed(), IsValidGatewayTemplate(tmpl) ? tmpl : QString(),
                    element.m_phone.trimmed());
    }
    return out;
}

CNotifiersDlg::CNotifiersDlg(CWnd* parent) : CDialogEx(&kNotifiersTemplate, parent) {}

// The radio IDs are consecutive, so APPEND + m_nReplace selects 1099 for append or 1100 for
// replace.
void CNotifiersDlg::DoDataExchange(bool save)
{
    if (save)
        m_nReplace = IsDlgButtonChecked(IDC_NOTIFIERS_REPLACE) == BST_CHECKED ? 1 : 0;
    else
        CheckRadioButton(IDC_NOTIFIERS_APPEND, IDC_NOTIFIERS_REPLACE, IDC_NOTIFIERS_APPEND + m_nReplace);
}

// The list is created with a placeholder rectangle that RecalcLayout replaces. Resetting
// m_nReplace before UpdateData(FALSE) makes every opening start with Append selected.
BOOL CNotifiersDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    setWindowIcon(DialogWindowIcon());
    SetResizable(true);
    setMinimumSize(kMinWidth, kMinHeight);
    m_nReplace = 0;
    SetDlgItemText(IDC_NOTIFIERS_INSTRUCTIONS, QString::fromLatin1(m_nMode == Import ? kImportText : kExportText));
    SetDlgItemText(IDC_NOTIFIERS_SUBMIT,
                   m_nMode == Import ? QStringLiteral("Import Checked") : QStringLiteral("Export Checked..."));
    if (!m_list.CreateList(this, CRect(0, 0, 100, 100)))
        return FALSE;
    UpdateData(FALSE);
    RecalcLayout();
    // Import loads its file before UpdateCheckButtons runs, so Check All and Uncheck All are
    // enabled only when the file produced rows.
    if (m_nMode == Import)
        LoadImportFile();
    UpdateCheckButtons();
    return TRUE;
}

// A cancelled file dialog and a non-notifier file end the whole dialog. A file that cannot be
// opened leaves the dialog open with an empty list. A missing or newer version shows the
// load-error dialog and then shows no rows.
void CNotifiersDlg::LoadImportFile()
{
    CFileDialog open(TRUE, QStringLiteral("mofo"), m_strPath, OFN_HIDEREADONLY,
                     QString::fromLatin1(kNotifierFileFilter), this);
    if (open.DoModal() != IDOK) {
        // Posted rather than ending here: the end takes effect when the message reaches
        // WindowProc, after OnInitDialog has returned.
        PostMessage(WM_NOTIFIERS_DLG_END, IDCANCEL, 0);
        return;
    }
    m_strPath = open.GetPathName();
    CNotifierList read;
    QString error;
    const NotifierFileResult result = ReadNotifierFile(m_strPath, read, &error);
    switch (result) {
    case NotifierFileCannotOpen:
        ShowFileError(this, error + QStringLiteral("\n\nYour notifiers have not been loaded."));
        return;
    case NotifierFileNotNotifiers:
        ShowFileError(this, QStringLiteral("An error occurred while trying to load your notifiers! The file is not a "
                                           "notifiers file or it may be corrupt."));
        PostMessage(WM_NOTIFIERS_DLG_END, IDCANCEL, 0);
        return;
    case NotifierFileNoVersion:
    case NotifierFileNewer: {
        // Whatever was read is discarded, so TakeGroups below receives an empty list.
        read.clear();
        CLoadErrDlg err(this);
        err.m_strFiles = m_strPath;
        err.m_strKind = QStringLiteral("Notifiers");
        err.m_nNewerVersion = result == NotifierFileNewer ? 1 : 0;
        err.m_nSingleImport = result == NotifierFileNoVersion ? 1 : 0;
        err.m_strLink = LoadErrLinkForKind(err.m_strKind);
        err.DoModal();
        break;
    }
    case NotifierFileOk: break;
    }
    m_list.TakeGroups(std::move(read));
}

void CNotifiersDlg::UpdateCheckButtons()
{
    const bool rows = m_list.GetRowCount() > 0;
    for (int id : {IDC_NOTIFIERS_CHECK_ALL, IDC_NOTIFIERS_UNCHECK_ALL})
        if (CWnd* b = GetDlgItem(id))
            b->EnableWindow(rows);
}

void CNotifiersDlg::CollectChecked(CNotifierList& out) const
{
    CNotifierList raw;
    m_list.CollectChecked(raw);
    for (const auto& g : raw) {
        const CNotifierElement clean = CleanImportedNotifier(g->m_element);
        bool seen = false;
        for (const auto& o : out)
            seen = seen || o->m_element == clean;
        if (!seen)
            AppendNotifier(out, clean);
    }
}

// Import needs nothing more than the radio choice saved by UpdateData; the caller collects the
// ticked rows after IDOK.
void CNotifiersDlg::OnSubmit()
{
    UpdateData(TRUE);
    if (m_nMode == Import) {
        EndDialog(IDOK);
        return;
    }
    // Export: the unticked notifiers stay in the list, so a cancelled file
    // dialog or a failed write loses nothing.
    CFileDialog save(FALSE, QStringLiteral("mofo"), m_strPath, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     QString::fromLatin1(kNotifierFileFilter), this);
    if (save.DoModal() != IDOK)
        return;
    m_strPath = save.GetPathName();
    CNotifierList checked;
    // Export writes the list's copies as they stand, not passed through CleanImportedNotifier.
    m_list.CollectChecked(checked);
    QString error;
    const bool ok = WriteNotifierFile(m_strPath, checked, &error);
    if (!ok) {
        // When the writer reports the generic save failure, that text is shown alone; any other
        // error is shown with the file's path before it and a note that nothing was saved.
        ShowFileError(this, error == QLatin1String(kSaveFailed)
                                ? error
                                : QDir::toNativeSeparators(m_strPath) + QStringLiteral("\n") + error +
                                      QStringLiteral("\n\nYour notifiers have not been saved."));
        return;
    }
    EndDialog(IDOK);
}

// Does nothing until all seven controls exist. For a client height of 300 and a button height of
// 23, the buttons' top is 300 - 10 - 23 = 267, and everything else is stacked above that.
void CNotifiersDlg::RecalcLayout()
{
    CWnd* submit = GetDlgItem(IDC_NOTIFIERS_SUBMIT);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    CWnd* check = GetDlgItem(IDC_NOTIFIERS_CHECK_ALL);
    CWnd* uncheck = GetDlgItem(IDC_NOTIFIERS_UNCHECK_ALL);
    CWnd* append = GetDlgItem(IDC_NOTIFIERS_APPEND);
    CWnd* replace = GetDlgItem(IDC_NOTIFIERS_REPLACE);
    CWnd* text = GetDlgItem(IDC_NOTIFIERS_INSTRUCTIONS);
    if (!submit || !cancel || !check || !uncheck || !append || !replace || !text)
        return;
    const CRect client = GetClientRect();
    const int mid = client.Width() / 2;
    const CRect rs = ClientRectOf(this, submit), rc = ClientRectOf(this, cancel);
    const int buttonTop = client.bottom - kMargin - rs.Height();
    // Submit ends 5 pixels left of the centre and Cancel starts 5 pixels right of it, leaving a
    // 10-pixel gap.
    submit->MoveWindow(mid - 5 - rs.Width(), buttonTop, rs.Width(), rs.Height());
    cancel->MoveWindow(mid + 5, buttonTop, rc.Width(), rc.Height());

    const CRect rk = ClientRectOf(this, check), ru = ClientRectOf(this, uncheck);
    int checkBottom = buttonTop - 5;
    const bool import = m_nMode == Import;
    append->ShowWindow(import ? SW_SHOW : SW_HIDE);
    replace->ShowWindow(import ? SW_SHOW : SW_HIDE);
    // The Append/Replace pair is shown and stacked above the buttons only in import mode;
    // otherwise the check buttons sit directly above Submit.
    if (import) {
        const CRect ra = ClientRectOf(this, append), rr = ClientRectOf(this, replace);
        const int left = mid - ra.Width() / 2;
        const int replaceTop = buttonTop - kMargin - rr.Height();
        const int appendTop = replaceTop - 5 - ra.Height();
        append->MoveWindow(left, appendTop, ra.Width(), ra.Height());
        replace->MoveWindow(left, replaceTop, rr.Width(), rr.Height());
        checkBottom = appendTop - 9;
    }
    check->MoveWindow(mid - 5 - rk.Width(), checkBottom - rk.Height(), rk.Width(), rk.Height());
    uncheck->MoveWindow(mid + 5, checkBottom - ru.Height(), ru.Width(), ru.Height());

    const CRect rt = ClientRectOf(this, text);
    text->MoveWindow(kMargin, rt.top, client.Width() - 2 * kMargin, rt.Height());
    // The list is skipped until its window exists; the std::max calls keep its size from going
    // negative when the dialog is very small.
    if (m_list.GetSafeHwnd()) {
        const int top = rt.bottom + kMargin;
        const int bottom = checkBottom - rk.Height() - kMargin;
        m_list.MoveWindow(2 * kMargin, top, std::max(0, client.Width() - 4 * kMargin), std::max(0, bottom - top));
        m_list.FitColumns(0);
        m_list.RefreshLayout();
    }
}

void CNotifiersDlg::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    RecalcLayout();
}

// Only button clicks on the three dialog buttons are handled here; Cancel and everything else go
// to the base class.
BOOL CNotifiersDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_NOTIFIERS_SUBMIT: OnSubmit(); return TRUE;
        case IDC_NOTIFIERS_CHECK_ALL: m_list.CheckAll(1); return TRUE;
        case IDC_NOTIFIERS_UNCHECK_ALL: m_list.CheckAll(0); return TRUE;
        default: break;
        }
    }
    return CDialogEx::OnCommand(wParam, lParam);
}

BOOL CNotifiersDlg::PreTranslateMessage(MSG* msg)
{
    if (RouteF1ToHelp(this, msg))
        return TRUE;
    return CDialogEx::PreTranslateMessage(msg);
}

LRESULT CNotifiersDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMANDHELP) {
        ShowDialogHelp(IDD_NOTIFIERS);
        return 1;
    }
    if (msg == WM_NOTIFIERS_DLG_END) {
        // wParam carries the result code given when the message was posted.
        EndDialog(int(wParam));
        return 0;
    }
    return CDialogEx::WindowProc(msg, wParam, lParam);
}
