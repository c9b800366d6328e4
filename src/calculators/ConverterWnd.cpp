/*
 * Runs the unit converter window. On creation it builds three sorted drop-down lists (category,
 * unit to convert from, unit to convert to) and two number fields, fills the category list from
 * the converter list, and fills the unit lists from the chosen category's data. Each edit of the
 * input, and each change of a unit or category, goes through Recalculate. Recalculate converts the
 * input with the category's data, writes either the value or an error text into the result field,
 * and records whether the result is exact or approximate. ComposeFrame then paints the unit
 * symbols and the "=" or "≈" sign on the frame, and the list row shows both values with their
 * units. The records keep the selected texts of the three lists and the input text; loading
 * reselects them by prefix and calculates once afterwards.
 */
#include "calculators/ConverterWnd.h"

#include "core/ConverterData.h"
#include "foundation/ColourTable.h"
#include "core/ControlFile.h"
#include "foundation/DrawKit.h"
#include "platform/drawing/Gdi.h"
#include "platform/system/Accessible.h"

namespace {
constexpr int kSymbolColour = 14;
constexpr int kTallField = 14;

// Widens an int to the item-data type with its sign kept, so that SelectedData gives back the same
// index, -1 included.
DWORD_PTR Data(int v) { return static_cast<DWORD_PTR>(static_cast<intptr_t>(v)); }

int SelectedData(const CCustomComboBox& c)
{
    // Gives the index stored by Data for the selected item, or -1 with no selection; the callers
    // here check for a selection before they use it.
    return c.GetCurSel() < 0 ? -1 : static_cast<int>(static_cast<intptr_t>(c.GetItemData(c.GetCurSel())));
}

// Selects the first item that begins with the text; an empty text (a prefix
// of every item) selects nothing, and no match leaves the selection.
void SelectPrefix(CCustomComboBox& combo, const QString& text)
{
    if (text.isEmpty())
        return;
    // A start of -1 searches the whole list from its first item. Because the lists are sorted, a
    // saved "Metre" lands on "Metre" rather than on a longer name sharing that prefix, since the
    // shorter text sorts first.
    const int i = combo.FindString(-1, text);
    if (i >= 0)
        combo.SetCurSel(i);
}
} // namespace

// Maps four named engine errors to their own texts. Any other code, HPA_ERR_NONE included, gives
// the invalid-data text.
QString ConversionErrorText(int hpaError)
{
    switch (hpaError) {
    case HPA_ERR_DIVIDE_BY_ZERO: return QStringLiteral("Division by Zero");
    case HPA_ERR_DOMAIN: return QStringLiteral("Out of Domain");
    case HPA_ERR_BAD_EXPONENT: return QStringLiteral("Bad Exponent");
    case HPA_ERR_OVERFLOW: return QStringLiteral("Overflow");
    default: return QString::fromLatin1(ConcCalc::kInvalidData);
    }
}

CConverterWnd::CConverterWnd()
{
    m_strCaption = QStringLiteral("Unit Converter");
    m_nSkinOverlayBitmap = 411;
}

CConverterWnd::~CConverterWnd()
{
    // The native window is destroyed in the destructor body, so it goes while the controls held by
    // the unique_ptr members still exist; those members are destroyed only after the body ends.
    if (IsWindow())
        DestroyWindow();
}

// Whether an index has data is up to GetConverterData, so every caller here tests the result for
// null.
CConverterData* CConverterWnd::Category() const { return GetConverterData(m_nCategory); }

// Returns -1, failing the creation, when the base or any control cannot be built; otherwise it
// returns 0.
int CConverterWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CConcentrationWnd::OnCreate(cs) == -1)
        return -1;
    BuildConverterList();
    // CBS_SORT means an item's position is not the order it was added in, so each item carries its
    // data index as item data and lookups go through that data, not through positions.
    const DWORD listStyle = WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT;
    m_pCategory = std::make_unique<CCustomComboBox>();
    m_pFrom = std::make_unique<CCustomComboBox>();
    m_pTo = std::make_unique<CCustomComboBox>();
    if (!m_pCategory->Create(listStyle, CRect(0, 0, 100, 300), this, IDC_CATEGORY) ||
        !m_pFrom->Create(listStyle, CRect(0, 0, 100, 300), this, IDC_FROM_UNIT) ||
        !m_pTo->Create(listStyle, CRect(0, 0, 100, 300), this, IDC_TO_UNIT))
        return -1;
    // Item -1 is the selection field, given the same 14-pixel height that the tall CalcUnits lists
    // use.
    for (CCustomComboBox* c : {m_pCategory.get(), m_pFrom.get(), m_pTo.get()})
        c->SetItemHeight(-1, kTallField);

    CConverterData* category = Category();
    // The data is loaded before the lists are filled; FillUnitLists leaves the unit lists empty
    // for a category whose data is not loaded.
    if (category)
        category->Load();
    for (int i = 0; i < ConverterList().Count(); ++i) {
        const int at = m_pCategory->AddString(ConverterList().At(i)->CategoryText());
        m_pCategory->SetItemData(at, Data(i));
    }
    m_pCategory->FitDroppedWidth();
    // The category's own item, when its text is the category's name.
    int named = -1;
    // The name is compared without regard to case. With no data for m_nCategory the loop does not
    // run, and both unit lists stay empty, just as when no item matches.
    for (int i = 0; category && i < m_pCategory->GetCount(); ++i)
        if (static_cast<int>(m_pCategory->GetItemData(i)) == m_nCategory &&
            m_pCategory->GetLBText(i).compare(category->Info().name, Qt::CaseInsensitive) == 0)
            named = i;
    if (named >= 0) {
        m_pCategory->SetCurSel(named);
        FillUnitLists(category);
    } else {
        FillUnitLists(nullptr);
    }

    if (!MakeField(m_pInput, IDC_INPUT) || !MakeField(m_pResult, IDC_RESULT))
        return -1;
    // Signs are turned back on after MakeField turned them off, because conversions may take and
    // give negative values.
    m_pInput->GetNumberValidator()->m_bAllowSign = true;
    m_pResult->GetNumberValidator()->m_bAllowSign = true;
    CalcFields::SetResultRole(*m_pResult, true);
    // The window paints no labels beside its fields: named here.
    SetFieldName(m_pCategory.get(), QStringLiteral("Category"));
    SetFieldName(m_pFrom.get(), QStringLiteral("From Unit"));
    SetFieldName(m_pTo.get(), QStringLiteral("To Unit"));
    SetFieldName(m_pInput.get(), QStringLiteral("Value"));
    SetFieldName(m_pResult.get(), QStringLiteral("Result"));

    CTabOrderList& order = FocusOrder();
    order.RemoveAll();
    for (CWnd* w : std::initializer_list<CWnd*>{m_pInput.get(), m_pTo.get(), m_pResult.get(), GetTitleField(),
                                                m_pCategory.get(), m_pFrom.get()})
        order.Add(w);
    m_bCreated = true;
    // The first result is computed under m_bQuiet, so creating the window does not mark the sheet
    // modified; the previous quiet state is restored afterwards.
    const int quiet = m_bQuiet;
    m_bQuiet = 1;
    Recalculate();
    m_bQuiet = quiet;
    return 0;
}

void CConverterWnd::FillUnitLists(CConverterData* category)
{
    // The lists are emptied first, so with no category, or data that is not loaded, they stay
    // empty, and Recalculate then shows the missing-data text.
    for (CCustomComboBox* c : {m_pFrom.get(), m_pTo.get()})
        c->ResetContent();
    if (!category || !category->IsLoaded())
        return;
    const auto& units = category->Units();
    for (int i = 0; i < static_cast<int>(units.size()); ++i)
        for (CCustomComboBox* c : {m_pFrom.get(), m_pTo.get()}) {
            const int at = c->AddString(units[static_cast<size_t>(i)].name);
            c->SetItemData(at, Data(i));
        }
    // Each side selects the category's own default unit for that side.
    m_pFrom->SelectItemData(Data(category->DefaultUnitIndex(true)));
    m_pTo->SelectItemData(Data(category->DefaultUnitIndex(false)));
    m_pFrom->FitDroppedWidth();
    m_pTo->FitDroppedWidth();
}

void CConverterWnd::OnCategoryChanged()
{
    // With no category selected, the current category and unit lists are left as they are.
    if (m_pCategory->GetCurSel() < 0)
        return;
    // m_bRefilling keeps Recalculate from running while the unit lists are only half filled; the
    // single call at the end sees both default units selected.
    m_bRefilling = 1;
    m_nCategory = SelectedData(*m_pCategory);
    CConverterData* category = Category();
    if (category)
        category->Load();
    FillUnitLists(category);
    m_bRefilling = 0;
    Recalculate();
}

void CConverterWnd::Recalculate()
{
    // Nothing is calculated before the controls exist or while the unit lists are being refilled.
    if (m_bRefilling || !m_bCreated)
        return;
    if (m_bApplyingRecords)
        return;
    // Every real recalculation marks the sheet modified, unless m_bQuiet is set.
    MarkCalcModified();
    // The state stays none unless a conversion succeeds, so no sign is drawn next to any error or
    // missing-data text.
    m_nResultState = RESULT_NONE;
    const QString input = m_pInput->GetWindowText().trimmed();
    CConverterData* category = Category();
    // The old text is kept to learn whether the result text changes below.
    const QString before = m_pResult->GetWindowText();
    if (m_pFrom->GetCurSel() < 0 || m_pTo->GetCurSel() < 0 || input.isEmpty() || m_pCategory->GetCurSel() < 0 ||
        !category) {
        m_pResult->SetWindowText(QString::fromLatin1(ConcCalc::kMissingData));
    } else {
        CHPANumber value;
        const QByteArray narrow = input.toLatin1();
        HPAFromText(narrow.constData(), value);
        // The engine error is cleared after parsing, so only an error raised by Convert picks the
        // text shown.
        g_nHPAError = HPA_ERR_NONE;
        if (ConcCalc::IsUnshowable(value)) {
            // A lone point or sign reads as no number at all.
            m_pResult->SetWindowText(QString::fromLatin1(ConcCalc::kInvalidData));
        } else {
            // Convert leaves its result in value and returns exact, approximate or failed; the
            // item data passed in are unit indexes into the category's units.
            m_nResultState = category->Convert(value, SelectedData(*m_pFrom), SelectedData(*m_pTo));
            if (m_nResultState == CConverterData::CONVERT_FAILED)
                m_pResult->SetWindowText(ConversionErrorText(g_nHPAError));
            else if (g_nHPAError == HPA_ERR_OVERFLOW || ConcCalc::IsUnshowable(value)) {
                m_nResultState = RESULT_NONE;
                m_pResult->SetWindowText(ConversionErrorText(HPA_ERR_OVERFLOW));
            } else
                m_pResult->SetValue(value);
        }
    }
    // When the text changes, the result field's change notice in OnCommand updates the list row,
    // so it is updated here only when the text stays the same.
    if (m_pResult->GetWindowText() == before)
        UpdateListRow(); // the sign may have changed with the same text
    // The frame is repainted at once because the sign is drawn on it, not in a control.
    Invalidate();
    UpdateWindow();
}

QString CConverterWnd::SignText() const
{
    switch (m_nResultState) {
    case RESULT_EXACT: return QStringLiteral("=");
    case RESULT_APPROXIMATE: return QString(QChar(0x2248));
    default: return QString();
    }
}

void CConverterWnd::UpdateListRow()
{
    if (!m_bCreated)
        return;
    // Every state except approximate, including none after an error, is joined with " = ".
    const QString sign = m_nResultState == RESULT_APPROXIMATE ? QStringLiteral(" \u2248 ") : QStringLiteral(" = ");
    SetListInfo(ValueWithUnit(m_pInput.get(), m_pFrom.get()) + sign + ValueWithUnit(m_pResult.get(), m_pTo.get()));
}

QString CConverterWnd::GetSelectedUnitSymbol(bool fromSide) const
{
    const CCustomComboBox* list = fromSide ? m_pFrom.get() : m_pTo.get();
    CConverterData* category = Category();
    QString symbol;
    // A false from GetUnitSymbol also gives an empty text, and ComposeFrame skips that side.
    if (!list || !category || list->GetCurSel() < 0 || !category->GetUnitSymbol(symbol, SelectedData(*list)))
        return QString();
    return symbol;
}

CRect CConverterWnd::GetSymbolRect(bool fromSide) const
{
    const CRect field(fromSide ? m_pInput->geometry() : m_pResult->geometry());
    // The full layout puts the symbol in a fixed band under its field, spanning the field's width.
    if (m_nExpandState == EXPAND_FULL)
        return CRect(field.left, 146, field.right, 167);
    const CRect list(fromSide ? m_pFrom->geometry() : m_pTo->geometry());
    // In the compact layout the symbol sits right of the field, 21 pixels high, ending 5 pixels
    // short of its list's right edge; for example, a field with right edge 120 and top 80 next to
    // a list with right edge 200 gives (125, 80, 195, 101).
    return CRect(field.right + 5, field.top, list.right - 5, field.top + 21);
}

BOOL CConverterWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Every notice from these five controls is reported as handled, even codes that are ignored;
    // other ids go on to the base.
    switch (id) {
    case IDC_FROM_UNIT:
    case IDC_TO_UNIT:
        if (code == CBN_SELCHANGE) {
            Recalculate();
            RebuildBackBuffer(1); // the symbols follow the units
        }
        return TRUE;
    case IDC_CATEGORY:
        if (code == CBN_SELCHANGE)
            OnCategoryChanged();
        return TRUE;
    case IDC_INPUT:
        if (code == EN_CHANGE)
            Recalculate();
        return TRUE;
    case IDC_RESULT:
        // The result field is read-only, so its text changes come from Recalculate and only
        // refresh the list row.
        if (code == EN_CHANGE)
            UpdateListRow();
        return TRUE;
    default: break;
    }
    return CConcentrationWnd::OnCommand(wParam, lParam);
}

void CConverterWnd::LayoutControls(int redraw)
{
    // Before the controls exist, only the base layout runs.
    if (!m_bCreated) {
        CConcentrationWnd::LayoutControls(redraw);
        return;
    }
    ShowControls({m_pCategory.get(), m_pFrom.get(), m_pTo.get(), m_pInput.get(), m_pResult.get()});
    const int mode = m_nExpandState;
    const int content = m_layout.GetContentRect(mode).Width();
    if (mode == EXPAND_FULL) {
        const int width = GetClientRect().Width();
        m_pCategory->MoveWindow(CRect(20, 50, width - 79, 70), TRUE);
        // Both rows split the content width evenly around a 40-pixel gap; for example, content 460
        // gives w = 200.
        const int w = (content - 60) / 2;
        const CWndLayout::Item r1[] = {Row(m_pFrom.get(), 0, w), Row(m_pTo.get(), 40, -1)};
        const CWndLayout::Item r2[] = {Row(m_pInput.get(), 0, w), Row(m_pResult.get(), 40, -1)};
        m_layout.LayoutRow(mode, 1, r1, 2);
        m_layout.LayoutRow(mode, 2, r2, 2);
    } else if (mode == EXPAND_COMPACT) {
        m_pCategory->MoveWindow(CRect(20, 56, 150, 76), TRUE);
        // The result lines up under the To list: the To list starts at 140 + m + 40 and the result
        // at 140 + 100 + (m - 60), both equal to 180 + m. With content 460, m = 130 and both start
        // at 310.
        const int m = (content - 200) / 2;
        const CWndLayout::Item r0[] = {Row(m_pFrom.get(), 140, m), Row(m_pTo.get(), 40, m)};
        const CWndLayout::Item r1[] = {Row(m_pInput.get(), 140, 100), Row(m_pResult.get(), m - 60, 100)};
        m_layout.LayoutRow(mode, 0, r0, 2);
        m_layout.LayoutRow(mode, 1, r1, 2);
    }
    CConcentrationWnd::LayoutControls(redraw);
}

void CConverterWnd::DrawLabels(QPainter& painter)
{
    if (!m_bCreated)
        return;
    CDC dc(&painter);
    // No text labels are drawn; an arrow between the From and To lists stands in for them, and the
    // full layout adds a second arrow.
    m_layout.DrawArrow(&dc, m_pFrom.get(), m_pTo.get(), 0);
    if (m_nExpandState == EXPAND_FULL)
        m_layout.DrawArrow(&dc, m_pFrom.get(), m_pTo.get(), 64);
}

void CConverterWnd::ComposeFrame(const CSize* size)
{
    CConcentrationWnd::ComposeFrame(size);
    // Extra painting goes over the frame the base composed, and none is done while the window is
    // collapsed.
    if (!m_bCreated || m_imgFrame.isNull() || m_nExpandState == EXPAND_NONE)
        return;
    QPainter painter(&m_imgFrame);
    painter.setPen(KitQColor(kSymbolColour));
    painter.setBackgroundMode(Qt::TransparentMode);
    for (bool from : {true, false}) {
        const QString symbol = GetSelectedUnitSymbol(from);
        if (symbol.isEmpty())
            continue;
        const CRect r = GetSymbolRect(from);
        DrawMarkedLabelCentered(painter, symbol, r.left, r.top, r.right, r.bottom, true);
    }
    // The label font is set after the symbols are drawn, for the sign that follows.
    painter.setFont(g_fontLabel.GetQFont());
    const QString sign = SignText();
    if (sign.isEmpty())
        return;
    if (m_nExpandState == EXPAND_FULL)
        DrawLabelBetween(painter, m_pInput.get(), m_pResult.get(), sign);
    else
        DrawLabelLeftOf(painter, m_pResult.get(), sign);
}

bool CConverterWnd::SaveOwnRecords(CControlFile& file)
{
    // The selected texts are saved, not item data, with an empty text for a list with no
    // selection; SelectPrefix ignores an empty text on load.
    auto selected = [](const CCustomComboBox& c) { return c.GetCurSel() < 0 ? QString() : c.GetLBText(c.GetCurSel()); };
    const QString texts[4] = {selected(*m_pCategory), selected(*m_pFrom), selected(*m_pTo), m_pInput->GetWindowText()};
    for (int i = 0; i < 4; ++i)
        if (!file.AddData(&texts[i], CF_TYPE_TEXT, REC_CATEGORY + i))
            return false;
    return true;
}

void CConverterWnd::FollowLoadedRecords()
{
    // After a load, the symbols of the loaded units are repainted, and the result that
    // ApplyOwnRecords held back is calculated.
    RebuildBackBuffer(1);
    Recalculate();
}

bool CConverterWnd::ApplyOwnRecords(CControlFile& file)
{
    QString text;
    if (!file.GetData(&text, CF_TYPE_TEXT, REC_CATEGORY))
        return false;
    SelectPrefix(*m_pCategory, text);
    // The unit lists are refilled for the chosen category before the saved unit texts are looked
    // up in them. When the saved category matches nothing, the current category is kept but its
    // lists are refilled, so the units fall back to their defaults unless the saved texts match.
    OnCategoryChanged();
    if (!file.GetData(&text, CF_TYPE_TEXT, REC_FROM_UNIT))
        return false;
    SelectPrefix(*m_pFrom, text);
    if (!file.GetData(&text, CF_TYPE_TEXT, REC_TO_UNIT))
        return false;
    SelectPrefix(*m_pTo, text);
    if (!file.GetData(&text, CF_TYPE_TEXT, REC_INPUT))
        return false;
    // While the records are applied, the change notice this raises does not recalculate;
    // FollowLoadedRecords does that once.
    m_pInput->SetWindowText(text);

    return true;
}
