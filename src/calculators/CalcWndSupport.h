#pragma once
// What the concentration calculator windows share: the unit lists and their
// fillers, the result-field rule (read-only and following the number format
// exactly while a field is a result), the error texts in fields, and a tool
// window base that draws its labels and keeps its list row.
#include "core/ConcentrationCalc.h"
#include "controls/ComboBoxes.h"
#include "controls/CustomButton.h"
#include "controls/RichEditCtrl.h"
#include "shell/BaseWnd.h"

#include <QPainter>

#include <functional>
#include <initializer_list>
#include <memory>

namespace CalcUnits {

enum class List { Molar, Volume, Mass };

// The seven powers of ten of every unit list, pico to the base unit.
inline constexpr int kPowers[7] = {-12, -9, -6, -3, -2, -1, 0};
// The entry texts of a list, in list order ("μ" is U+03BC).
QString UnitText(List list, int index);
// Fills a combo box with a list, selects the default power and fits the
// dropped width; tall sets the selection field to 14 pixels.
void Fill(CCustomComboBox& combo, List list, int defaultPower, bool tall);

inline void AddMolarUnits(CCustomComboBox& c) { Fill(c, List::Molar, 0, false); }
inline void AddMolarUnitsTall(CCustomComboBox& c) { Fill(c, List::Molar, 0, true); }
inline void AddVolumeUnits(CCustomComboBox& c) { Fill(c, List::Volume, 0, true); }
inline void AddVolumeUnitsMl(CCustomComboBox& c) { Fill(c, List::Volume, -3, false); }
inline void AddMassUnits(CCustomComboBox& c) { Fill(c, List::Mass, 0, false); }
inline void AddMassUnitsTall(CCustomComboBox& c) { Fill(c, List::Mass, 0, true); }

// The power of ten of the selection; none without a selection.
ConcCalc::Unit Selected(const CCustomComboBox& combo);
// The value saved for a unit: its power, 0 without a selection.
int32_t SavedPower(const CCustomComboBox& combo);
// Selects the entry of a saved power; a power no entry has changes nothing.
void SelectPower(CCustomComboBox& combo, int32_t power);

} // namespace CalcUnits

namespace CalcFields {

// Makes the field a result (read-only, following the number format once)
// or an input (editable, not following it). Idempotent.
void SetResultRole(CHPANumberRichEditCtrl& field, bool result);
// Shows a computed result: the number through the number format, or the
// error text.
void ShowResult(CHPANumberRichEditCtrl& field, const ConcCalc::Result& result);
// An error text left in a field that became an input is removed.
void ClearErrorText(CCustomRichEditCtrl& field);

} // namespace CalcFields

// The base of the concentration calculators: field and combo creation,
// labels drawn into the back buffer, the list row and the modified mark.
class CConcentrationWnd : public CBaseWnd {
    Q_OBJECT

public:
    int RebuildBackBuffer(int redraw) override;
    // The shared records, then the window's own (SaveOwnRecords); false
    // with the reason when one is not written.
    bool SaveRecords(CControlFile& file, QString* error) override;
    // The shared records, then the window's own (LoadOwnRecords); false
    // with the reason when one is missing.
    bool LoadRecords(CControlFile& file, CWnd* progressDialog, QString* error) override;
    // The list row's "Information" cell.
    QString GetListInfo() const;

protected:
    // The window's own records; false when one is not written.
    virtual bool SaveOwnRecords(CControlFile& file) = 0;
    // The window's own records; false when one is missing. By default they
    // are applied as read with no recalculation (ApplyOwnRecords), and what
    // was applied stays while the results follow it (FollowLoadedRecords).
    virtual bool LoadOwnRecords(CControlFile& file);
    virtual bool ApplyOwnRecords(CControlFile&) { return true; }
    virtual void FollowLoadedRecords() {}
    // Texts of fields under consecutive record keys from firstKey.
    static bool SaveTexts(CControlFile& file, std::initializer_list<const CCustomRichEditCtrl*> fields, int firstKey);
    // Applies saved texts as read; false at the first one missing.
    static bool LoadTexts(CControlFile& file, std::initializer_list<CCustomRichEditCtrl*> fields, int firstKey);
    // Saved powers of unit lists under consecutive record keys from firstKey.
    static bool SaveUnits(CControlFile& file, std::initializer_list<const CCustomComboBox*> units, int firstKey);
    // Applies saved powers as read; false at the first one missing.
    static bool LoadUnits(CControlFile& file, std::initializer_list<CCustomComboBox*> units, int firstKey);

    // A number field with the mantissa sign turned off.
    template <class Field>
    bool MakeField(std::unique_ptr<Field>& field, UINT id)
    {
        field = std::make_unique<Field>();
        return CreateNumberField(*field, id);
    }
    bool CreateNumberField(CNumberRichEditCtrl& field, UINT id);
    bool MakeCombo(std::unique_ptr<CCustomComboBox>& combo, UINT id, void (*filler)(CCustomComboBox&));
    bool MakeRadio(std::unique_ptr<CCustomRadioButton>& button, const QString& caption, UINT id, bool startsGroup);
    // The labels of the expand state, in the label colour and font.
    virtual void DrawLabels(QPainter& painter) = 0;
    // Marks the sheet modified (a calculator value), unless quiet.
    void MarkCalcModified();
    void SetListInfo(const QString& information);
    // One control of a layout row: (gap, width).
    static CWndLayout::Item Row(CWnd* wnd, int gap, int width) { return {wnd, gap, width}; }
    // Text of a field for the list row, with its unit.
    static QString ValueWithUnit(CWnd* field, CComboBox* unit);

    // Shows the controls a layout places.
    static void ShowControls(std::initializer_list<CWnd*> controls)
    {
        for (CWnd* w : controls)
            w->ShowWindow(SW_SHOWNOACTIVATE);
    }

    // A child's rectangle in this window's coordinates.
    static CRect RectInParent(const CWnd* w) { return CRect(w->geometry()); }
    static void DrawAt(QPainter& painter, int x, int y, const QString& text);

    // Set while a load puts saved values into the controls one by one: no
    // recalculation then, so that no saved input is overwritten by a result
    // of the window's state before the load.
    bool m_bApplyingRecords = false;
    // Set once the window's controls are made.
    bool m_bCreated = false;
    struct ApplyingRecords {
        explicit ApplyingRecords(CConcentrationWnd& w) : wnd(w) { wnd.m_bApplyingRecords = true; }
        ~ApplyingRecords() { wnd.m_bApplyingRecords = false; }
        CConcentrationWnd& wnd;
    };
    static void DrawMarkedAt(QPainter& painter, int x, int y, const QString& text);
};
