/*
 * Connects each calculator window type code to a factory that builds its window, and adds the
 * molar-mass settings bar, so that a sheet can create these windows by type.
 */
#include "calculators/CalculatorWindows.h"

#include "calculators/ABDilutionWnd.h"
#include "calculators/ConverterWnd.h"
#include "calculators/DilutionWnd.h"
#include "calculators/FormulaCalculatorBar.h"
#include "calculators/FormulaCalculatorWnd.h"
#include "shell/KestrumPane.h"
#include "calculators/MolarityWnd.h"
#include "shell/WndFactory.h"

void RegisterCalculatorWindows()
{
    // Each factory ignores its int argument and builds a fresh window; the last two members of
    // every entry are left empty.
    WndFactory::Register(WT_MOLARITY, {[](int) -> CBaseWnd* { return new CMolarityWnd; }, {}, {}});
    WndFactory::Register(WT_DILUTION, {[](int) -> CBaseWnd* { return new CDilutionWnd; }, {}, {}});
    WndFactory::Register(WT_AB_DILUTION, {[](int) -> CBaseWnd* { return new CABDilutionWnd; }, {}, {}});
    WndFactory::Register(WT_MOLAR_MASS, {[](int) -> CBaseWnd* { return new CFormulaCalculatorWnd; }, {}, {}});
    CKestrumPane::RegisterBar(BAR_MOLAR_MASS, [] { return std::make_unique<CFormulaCalculatorBar>(); });
    WndFactory::Register(WT_CONVERTER, {[](int) -> CBaseWnd* { return new CConverterWnd; }, {}, {}});
}
