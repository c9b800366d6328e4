#include "calculators/FormulaCalculatorBar.h"

#include "calculators/BreakdownExport.h"
#include "calculators/ElementDatabase.h"
#include "calculators/FormulaCalculatorWnd.h"
#include "controls/ControlHost.h"
#include "controls/ToolTipCtrl.h"
#include "platform/system/UiServices.h"
#include "shell/SheetHost.h"
#include "shell/TimeText.h"

#include <QApplication>
#include <QClipboard>

namespace {
int ShowMessage(CWnd* owner, const QString& text, const QString& caption, UINT type)
{
    return MessageBox(owner, text, caption, type);
}
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;
constexpr int kFooterHeight = 20 + kButtonHeight;
} // namespace

CElementsListCtrl::CElementsListCtrl()
{
    m_strTitle = QStringLiteral("Breakdown");
    static const CListColumn columns[] = {
        {40, QStringLiteral("#"), 2}, {65, QStringLiteral("Sym"), 2}, {40, QStringLiteral("#"), 2},
        {70, QStringLiteral("Mass"), 3}, {75, QStringLiteral("% Mass"), 3}};
    SetColumnCount(5);
    SetColumns(columns);
}

CElementsListCtrl::~CElementsListCtrl() = default;

int CElementsListCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CKestrumListCtrl::OnCreate(cs) == -1)
        return -1;
    m_pCopy = std::make_unique<CStandardButton>();
    m_pSave = std::make_unique<CStandardButton>();
    if (!m_pCopy->Create(QStringLiteral("Copy Data"), WS_CHILD | WS_VISIBLE, CRect(0, 0, kButtonWidth, kButtonHeight),
                         this, IDC_COPY_DATA) ||
        !m_pSave->Create(QStringLiteral("Save Data..."), WS_CHILD | WS_VISIBLE,
                         CRect(0, 0, kButtonWidth, kButtonHeight), this, IDC_SAVE_DATA))
        return -1;
    m_pCopy->EnableWindow(FALSE);
    m_pSave->EnableWindow(FALSE);
    m_pBreakdown = std::make_unique<CStandardButton>();
    m_pElements = std::make_unique<CStandardButton>();
    if (!m_pBreakdown->Create(QStringLiteral("Breakdown"), WS_CHILD | WS_VISIBLE, CRect(4, 0, 124, 20), this,
                              IDC_VIEW_BREAKDOWN) ||
        !m_pElements->Create(QStringLiteral("Periodic Table"), WS_CHILD, CRect(128, 0, 248, 20), this,
                             IDC_VIEW_PERIODIC_TABLE))
        return -1;
    m_pBreakdown->SetBorders();
    m_pElements->SetBorders();
    SetMargins(24, kFooterHeight, 0);
    UpdateCaption();
    return 0;
}

void CElementsListCtrl::Layout(int width)
{
    CKestrumListCtrl::Layout(width);
    PlaceButtons();
}

void CElementsListCtrl::PlaceButtons()
{
    if (!m_pCopy || !m_pSave)
        return;
    CRect footer;
    GetFooterRect(&footer);
    const int w = GetClientRect().Width();
    int left = (w - 2 * kButtonWidth - 5) / 2;
    int bw = kButtonWidth;
    if (left < 10) {
        left = 10;
        bw = (w - 25) / 2;
    }
    const int top = footer.top + 10;
    m_pSave->MoveWindow(CRect(left, top, left + bw, top + kButtonHeight), TRUE);
    m_pCopy->MoveWindow(CRect(left + bw + 5, top, left + 2 * bw + 5, top + kButtonHeight), TRUE);
}

void CElementsListCtrl::Update(CFormulaCalculatorWnd* window)
{
    m_pWnd = window;
    const CElementDatabase* primary = window ? window->Parser().Database() : nullptr;
    if (m_nView != VIEW_BREAKDOWN && (!primary || !primary->Info().compositionBased))
        m_nView = VIEW_BREAKDOWN;
    LayoutView();
    RebuildRows();
}

const CFormulaParser* CElementsListCtrl::ShownParser() const
{
    if (!m_pWnd)
        return nullptr;
    return m_nView == VIEW_PERIODIC_TABLE ? &m_pWnd->PeriodicTableParser() : &m_pWnd->Parser();
}

void CElementsListCtrl::SetView(int view)
{
    if (view == m_nView)
        return;
    if (view == VIEW_PERIODIC_TABLE && (!m_pWnd || !m_pWnd->PeriodicTableParser().Database()))
        return;
    DeleteAllEntries(0);
    m_nView = view;
    LayoutView();
    RebuildRows();
}

void CElementsListCtrl::LayoutView()
{
    if (!m_pBreakdown || !m_pElements)
        return;
    const CElementDatabase* primary = m_pWnd ? m_pWnd->Parser().Database() : nullptr;
    m_pElements->ShowWindow(primary && primary->Info().compositionBased ? SW_SHOWNOACTIVATE : SW_HIDE);
    // The button of the view shown is drawn pressed.
    m_pBreakdown->EnableWindow(m_nView != VIEW_BREAKDOWN);
    m_pElements->EnableWindow(m_nView != VIEW_PERIODIC_TABLE);
}

void CElementsListCtrl::RebuildRows()
{
    const CFormulaParser* parser = ShownParser();
    if (!parser || !parser->Database())
        return;
    // The rows point into the table: empty the list before replacing it.
    DeleteAllEntries(0);
    m_table = BuildBreakdownTable(*parser);
    for (int c = 0; c < 5; ++c)
        m_columns[static_cast<size_t>(c)].caption = m_table.captions[static_cast<size_t>(c)];
    for (CBreakdownRow& r : m_table.rows) {
        CKestrumListEntry entry(5);
        entry.m_pItem = &r;
        entry.m_bHideColourBox = 1;
        for (int c = 0; c < 5; ++c)
            entry.m_cells[static_cast<size_t>(c)] = r.cells[static_cast<size_t>(c)];
        InsertEntry(-2, entry, 0);
    }
    if (GetSortColumn() >= 0)
        Sort(GetSortColumn(), 0);
    const BOOL any = m_table.rows.empty() ? FALSE : TRUE;
    if (m_pCopy)
        m_pCopy->EnableWindow(any);
    if (m_pSave)
        m_pSave->EnableWindow(any);
    UpdateCaption();
    UpdateHeader();
    RefreshLayout();
}

void CElementsListCtrl::UpdateCaption()
{
    m_strCaption = BreakdownTitle(m_table, m_strTitle);
    if (IsWindow()) {
        SetWindowText(m_strCaption);
        InvalidateRect(&m_rcCaption, FALSE);
    }
}

int CElementsListCtrl::CompareRows(int a, int b)
{
    const auto* ra = static_cast<const CBreakdownRow*>(EntryAt(a).m_pItem);
    const auto* rb = static_cast<const CBreakdownRow*>(EntryAt(b).m_pItem);
    if (!ra || !rb)
        return 0;
    const int c = CompareBreakdownRows(m_table, *ra, *rb, GetSortColumn());
    return (c > 0) - (c < 0);
}

QString CElementsListCtrl::ExportText() const
{
    if (!m_pWnd)
        return QString();
    CBreakdownExportSource src;
    src.primary = &m_pWnd->Parser();
    src.periodicTable = &m_pWnd->PeriodicTableParser();
    src.reducedText = m_pWnd->ReducedField()->GetWindowText();
    src.molarMass = m_pWnd->MolarMass();
    src.amount = m_pWnd->AmountField()->GetValue();
    CCustomComboBox* prefix = m_pWnd->MolPrefix();
    src.molPrefixText = prefix->GetCurSel() < 0 ? QString() : prefix->GetLBText(prefix->GetCurSel());
    FormatDateTime(1, CMsTime::Now(), src.savedOn, 0);
    return BuildBreakdownExportText(src);
}

bool CElementsListCtrl::CopyData()
{
    const QString text = ExportText();
    if (text.isEmpty())
        return false;
    QApplication::clipboard()->setText(text);
    if (QApplication::clipboard()->text() != text) {
        ShowMessage(this, QStringLiteral("Kestrum could not open the clipboard. The data were not copied."),
                          QStringLiteral("Clipboard Error"), MB_ICONEXCLAMATION);
        return false;
    }
    if (CCustomToolTipCtrl* tip = ControlHost().GetTrackingToolTip())
        tip->ShowTip(m_pCopy.get(), QString::fromLatin1(BreakdownExportText::kCopiedTitle),
                     QString::fromLatin1(BreakdownExportText::kCopiedText), CCustomToolTipCtrl::IconInfo);
    return true;
}

void CElementsListCtrl::SaveData()
{
    const QString text = ExportText();
    if (text.isEmpty()) {
        ShowMessage(this, QString::fromLatin1(BreakdownExportText::kNothingToExport),
                          QString::fromLatin1(BreakdownExportText::kSaveErrorCaption), MB_ICONINFORMATION);
        return;
    }
    const QString prefix = QStringLiteral("Elements");
    const QString title = m_pWnd ? m_pWnd->GetTitleText() : QString();
    ISheetHost* host = m_pWnd ? m_pWnd->GetSheetHost() : nullptr;
    CFileDialog dlg(FALSE, QStringLiteral("csv"),
                    host ? host->GetExportFileName(prefix, title) : MakeExportFileName(prefix, title, QString()),
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    QStringLiteral("Comma Separated Values (Excel) (*.csv)|*.csv|All Files (*.*)|*.*||"), this);
    if (dlg.DoModal() != IDOK)
        return;
    const QString path = dlg.GetPathName();
    QString reason;
    if (SaveBreakdownExport(path, text, &reason) != ExportResult::Done)
        ShowMessage(this, SaveFailureText(QString::fromLatin1(BreakdownExportText::kSaveError), path, reason),
                    QString::fromLatin1(BreakdownExportText::kSaveErrorCaption), MB_ICONERROR);
}

BOOL CElementsListCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_COPY_DATA: CopyData(); return TRUE;
    case IDC_SAVE_DATA: SaveData(); return TRUE;
    case IDC_VIEW_BREAKDOWN: SetView(VIEW_BREAKDOWN); return TRUE;
    case IDC_VIEW_PERIODIC_TABLE: SetView(VIEW_PERIODIC_TABLE); return TRUE;
    default: return CKestrumListCtrl::OnCommand(wParam, lParam);
    }
}

// --- the bar ---------------------------------------------------------------------------

CFormulaCalculatorBar::CFormulaCalculatorBar() { m_strTitle = QStringLiteral("Molar Mass Calculator"); }
CFormulaCalculatorBar::~CFormulaCalculatorBar() = default;

int CFormulaCalculatorBar::OnCreate(LPCREATESTRUCT cs)
{
    if (!m_list.Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 230, 260), this, kListId) ||
        !m_table.Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 230, 260), this, kTableId))
        return -1;
    return CBarBaseWnd::OnCreate(cs);
}

void CFormulaCalculatorBar::RegisterPanels() { m_panels = {&m_list, &m_table}; }

void CFormulaCalculatorBar::SetTargetWnd(CWnd* target)
{
    CBarBaseWnd::SetTargetWnd(target);
    if (auto* wnd = dynamic_cast<CFormulaCalculatorWnd*>(target)) {
        // The database list is made by the first molar-mass window.
        if (m_table.DatabaseList() && m_table.DatabaseList()->GetCount() != ElementDatabaseList().Count())
            m_table.FillDatabaseList();
        const CElementDatabase* db = wnd->Parser().Database();
        m_table.SetDatabase(db ? db->Info().listIndex : -1);
        m_list.Update(wnd);
    }
}
