/*
 * Provides the shared parts of the concentration calculators. CalcUnits fills unit combos with
 * seven prefixed units whose item data holds the power, and reads the selected power back.
 * CalcFields switches fields between input and result and shows results or error texts.
 * CConcentrationWnd paints the labels into the back buffer, keeps the list row, and saves and
 * loads fields as records under consecutive keys, calling the subclass's own-record hooks after
 * the base records.
 */
#include "calculators/CalcWndSupport.h"

#include "controls/CustomButton.h"
#include "foundation/ColourTable.h"
#include "core/ControlFile.h"
#include "foundation/DrawKit.h"
#include "shell/WndLayout.h"

namespace CalcUnits {

namespace {
constexpr int kTallFieldHeight = 14;

// Going through intptr_t keeps negative powers: -3 is stored and read back as -3 by Selected.
DWORD_PTR AsItemData(int power) { return static_cast<DWORD_PTR>(static_cast<intptr_t>(power)); }
} // namespace

QString UnitText(List list, int index)
{
    // Index 0..6 picks the prefix and the list picks the base: index 3 with List::Volume gives
    // "mL". Any other index gives an empty text.
    static const char16_t* const prefixes[7] = {u"p", u"n", u"\u03BC", u"m", u"c", u"d", u""};
    const char16_t* base = list == List::Molar ? u"M" : list == List::Volume ? u"L" : u"g";
    if (index < 0 || index > 6)
        return QString();
    return QString::fromUtf16(prefixes[index]) + QString::fromUtf16(base);
}

void Fill(CCustomComboBox& combo, List list, int defaultPower, bool tall)
{
    // Item i shows prefix i and carries kPowers[i] as its data, so the shown unit and the stored
    // power stay paired.
    for (int i = 0; i < 7; ++i) {
        const int at = combo.AddString(UnitText(list, i));
        combo.SetItemData(at, AsItemData(kPowers[i]));
    }
    combo.SelectItemData(AsItemData(defaultPower));
    if (tall)
        combo.SetItemHeight(-1, kTallFieldHeight);
    // The dropped list is widened to fit its items after all seven are in.
    combo.FitDroppedWidth();
}

ConcCalc::Unit Selected(const CCustomComboBox& combo)
{
    // With nothing selected the unit is nullopt; SavedPower then stores 0.
    if (combo.GetCurSel() < 0)
        return std::nullopt;
    return static_cast<int>(static_cast<intptr_t>(combo.GetSelectedItemData()));
}

int32_t SavedPower(const CCustomComboBox& combo) { return Selected(combo).value_or(0); }

void SelectPower(CCustomComboBox& combo, int32_t power) { combo.SelectItemData(AsItemData(power)); }

} // namespace CalcUnits

namespace CalcFields {

void SetResultRole(CHPANumberRichEditCtrl& field, bool result)
{
    // Result fields are read-only and subscribe to format changes once; turning the role off
    // removes every subscription.
    field.SetReadOnly(result ? TRUE : FALSE);
    if (result) {
        if (field.GetSubscriptionCount() == 0)
            field.SubscribeFormatChange();
    } else {
        while (field.UnsubscribeFormatChange()) {
        }
    }
}

void ShowResult(CHPANumberRichEditCtrl& field, const ConcCalc::Result& result)
{
    // A result shows either its number or its error text, never both.
    if (result.IsValue())
        field.SetValue(result.value);
    else
        field.SetWindowText(result.ErrorText());
}

void ClearErrorText(CCustomRichEditCtrl& field)
{
    // Only a field that holds error text is cleared; numbers typed by the user stay.
    if (ConcCalc::IsErrorText(field.GetWindowText()))
        field.SetWindowText(QString());
}

} // namespace CalcFields

// --- the window base -------------------------------------------------------------------

int CConcentrationWnd::RebuildBackBuffer(int redraw)
{
    // The base rebuilds without redrawing; if it fails the labels are not drawn and 0 is returned.
    if (!CBaseWnd::RebuildBackBuffer(0))
        return 0;
    // Labels are painted into the back buffer, not live, except in EXPAND_NONE or when there is no
    // image.
    if (m_nExpandState != EXPAND_NONE && !m_imgBack.isNull()) {
        QPainter painter(&m_imgBack);
        painter.setFont(g_fontLabel.GetQFont());
        painter.setPen(KitQColor(14));
        painter.setBackgroundMode(Qt::TransparentMode);
        DrawLabels(painter);
    }
    // The one repaint comes after the labels are in the buffer.
    if (redraw)
        RepaintWhole();
    return 1;
}

bool CConcentrationWnd::CreateNumberField(CNumberRichEditCtrl& field, UINT id)
{
    if (!field.Create(WS_CHILD | WS_BORDER | WS_TABSTOP, CRect(0, 0, 50, 20), this, id))
        return false;
    if (CNumberValidator* v = field.GetNumberValidator())
        v->m_bAllowSign = false;
    return true;
}

bool CConcentrationWnd::MakeCombo(std::unique_ptr<CCustomComboBox>& combo, UINT id, void (*filler)(CCustomComboBox&))
{
    combo = std::make_unique<CCustomComboBox>();
    if (!combo->Create(WS_CHILD | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 50, 200), this, id))
        return false;
    // The combo is filled only after it was created.
    filler(*combo);
    return true;
}

bool CConcentrationWnd::MakeRadio(std::unique_ptr<CCustomRadioButton>& button, const QString& caption, UINT id,
                                  bool startsGroup)
{
    button = std::make_unique<CCustomRadioButton>();
    return button->Create(caption, this, id, startsGroup ? RadioGroup::Starts : RadioGroup::Continues) != FALSE;
}

void CConcentrationWnd::MarkCalcModified()
{
    // Quiet mode suppresses the modified mark on the sheet.
    if (m_bQuiet)
        return;
    if (ISheetHost* host = GetSheetHost())
        host->MarkModified(MOD_VALUE_CHANGED);
}

void CConcentrationWnd::SetListInfo(const QString& information)
{
    CKestrumListEntry& row = ListRow();
    // The row grows to two cells: the caption in the first, the information in the second.
    if (row.m_cells.size() < 2)
        row.m_cells.resize(2);
    row.m_cells[0] = m_strCaption;
    row.m_cells[1] = information;
    RefreshListEntry();
}

QString CConcentrationWnd::GetListInfo() const
{
    const CKestrumListEntry& row = ListRowConst();
    // A row with fewer than two cells has no information.
    return row.m_cells.size() >= 2 ? row.m_cells[1] : QString();
}

QString CConcentrationWnd::ValueWithUnit(CWnd* field, CComboBox* unit)
{
    QString out;
    FormatValueWithUnit(out, field, unit);
    return out;
}

void CConcentrationWnd::DrawAt(QPainter& painter, int x, int y, const QString& text)
{
    DrawMarkedText(painter, -1, text, false, x, y);
}

void CConcentrationWnd::DrawMarkedAt(QPainter& painter, int x, int y, const QString& text)
{
    DrawMarkedText(painter, -1, text, false, x, y);
}

bool CConcentrationWnd::SaveRecords(CControlFile& file, QString* error)
{
    if (!CBaseWnd::SaveRecords(file, error))
        return false;
    // Own records are written only after the base records succeeded; if they fail, RecordFailure
    // gives the result (false marks a save).
    return SaveOwnRecords(file) || RecordFailure(file, false, error);
}

bool CConcentrationWnd::LoadRecords(CControlFile& file, CWnd* progressDialog, QString* error)
{
    if (!CBaseWnd::LoadRecords(file, progressDialog, error))
        return false;
    // As for saving, with true for a load.
    return LoadOwnRecords(file) || RecordFailure(file, true, error);
}

bool CConcentrationWnd::LoadOwnRecords(CControlFile& file)
{
    bool result = true;
    {
        // The guard lasts only for ApplyOwnRecords, so FollowLoadedRecords always runs after it
        // ends, even when applying failed.
        ApplyingRecords applying(*this);
        result = ApplyOwnRecords(file);
    }
    FollowLoadedRecords();
    return result;
}

bool CConcentrationWnd::SaveTexts(CControlFile& file, std::initializer_list<const CCustomRichEditCtrl*> fields,
                                  int firstKey)
{
    // Keys count up from firstKey in field order; the first failed write stops the rest, and
    // records already added stay in the file.
    int key = firstKey;
    for (const CCustomRichEditCtrl* field : fields) {
        const QString text = field->GetWindowText();
        if (!file.AddData(&text, CF_TYPE_TEXT, key++))
            return false;
    }
    return true;
}

bool CConcentrationWnd::LoadTexts(CControlFile& file, std::initializer_list<CCustomRichEditCtrl*> fields, int firstKey)
{
    int key = firstKey;
    for (CCustomRichEditCtrl* field : fields) {
        QString text;
        if (!file.GetData(&text, CF_TYPE_TEXT, key++))
            return false;
        // Each field takes its text as soon as it is read, so a later missing record leaves the
        // earlier fields changed.
        field->SetWindowText(text);
    }
    return true;
}

bool CConcentrationWnd::SaveUnits(CControlFile& file, std::initializer_list<const CCustomComboBox*> units, int firstKey)
{
    int key = firstKey;
    for (const CCustomComboBox* unit : units) {
        // A combo with no selection is saved as power 0.
        const int32_t power = CalcUnits::SavedPower(*unit);
        if (!file.AddData(&power, CF_TYPE_INT, key++))
            return false;
    }
    return true;
}

bool CConcentrationWnd::LoadUnits(CControlFile& file, std::initializer_list<CCustomComboBox*> units, int firstKey)
{
    int key = firstKey;
    for (CCustomComboBox* unit : units) {
        int32_t power = 0;
        if (!file.GetData(&power, CF_TYPE_INT, key++))
            return false;
        // The combo is selected by the item whose data matches the stored power.
        CalcUnits::SelectPower(*unit, power);
    }
    return true;
}
