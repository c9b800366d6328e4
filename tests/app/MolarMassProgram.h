#pragma once
// Program tests of the molar-mass calculator: the element tables of the
// build, documents in the scratch folder, message boxes answered at once;
// a new molar-mass window of the program's sheet and the side pane's bar.
#include "AppProgram.h"

#include "core/ElementDatabase.h"
#include "calculators/FormulaCalculatorBar.h"
#include "calculators/FormulaCalculatorWnd.h"
#include "platform/base/KnownFolders.h"
#include "platform/system/UiServices.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/WindowTypes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

class MolarMassProgramTest : public ::testing::Test {
protected:
    MolarMassProgramTest()
    {
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, TestSupport::ScratchDir());
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QStringLiteral(KESTRUM_DATA_OUTPUT_DIR));
        ElementDatabaseList().ClearForTesting();
        previousHook = SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });
        // A copy of its own, which no other test process running at the same
        // time takes for a first copy to hand its start over to.
        AppProgram::UseTestDesktop(QStringLiteral("instance-molar-mass"));
    }
    ~MolarMassProgramTest() override
    {
        AppProgram::EndTestDesktop();
        SetMessageBoxHook(previousHook);
        ElementDatabaseList().ClearForTesting();
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, QString());
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QString());
    }
    // A molar-mass window added from the ribbon; null when none was added.
    static CFormulaCalculatorWnd* AddMassWindow(AppProgram& program)
    {
        CWimbrellTimerView* sheet = program.ActiveSheet();
        if (!sheet)
            return nullptr;
        program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_ADDFWCALC, 0);
        const auto& windows = sheet->Collection().GetWindows();
        return windows.empty() ? nullptr : dynamic_cast<CFormulaCalculatorWnd*>(windows.back());
    }
    static CFormulaCalculatorBar* MassBar(AppProgram& program)
    {
        return dynamic_cast<CFormulaCalculatorBar*>(program.Frame()->GetSettingsPane()->FindBar(BAR_MOLAR_MASS));
    }

    MessageBoxHook previousHook;
};
