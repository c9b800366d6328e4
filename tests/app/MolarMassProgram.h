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

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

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

public:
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
    // Picks an item of a list (a side pane's database list, a unit list)
    // with the arrow keys, as the user does.
    static void PickWithKeys(QComboBox* list, const QString& text)
    {
        const int wanted = list->findText(text);
        ASSERT_GE(wanted, 0) << text.toStdString();
        list->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
        while (list->currentIndex() != wanted) {
            const int before = list->currentIndex();
            QTest::keyClick(list, before < wanted ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(list->currentIndex(), before);
        }
        TestSupport::DeliverPosted();
    }

protected:
    MessageBoxHook previousHook;
};

// The program on screen with a new molar-mass window and the side pane's bar
// shown, typed into with real keys.
class MassWindowTest : public MolarMassProgramTest {
protected:
    void OpenMassWindow()
    {
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.ShowActive());
        w = AddMassWindow(program);
        ASSERT_NE(w, nullptr);
        bar = MassBar(program);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 5000));
    }
    void FocusFormula()
    {
        w->FormulaField()->SetFocus();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::focusWidget() == w->FormulaField()->GetLineEdit(); }, 5000));
        FlushPaints();
    }
    // The program on screen with a new molar-mass window whose formula field
    // has the focus.
    void StartTyping()
    {
        ASSERT_NO_FATAL_FAILURE(OpenMassWindow());
        ASSERT_NO_FATAL_FAILURE(FocusFormula());
    }
    // Delivers every pending repaint.
    static void FlushPaints()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // Types into the focused field; '<' is a Backspace.
    static void Type(const QString& keys)
    {
        for (QChar k : keys) {
            if (k == QLatin1Char('<'))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            else
                QTest::keyClick(QApplication::focusWidget(), k.toLatin1());
        }
        FlushPaints();
    }

    AppProgram program;
    CFormulaCalculatorWnd* w = nullptr;
    CFormulaCalculatorBar* bar = nullptr;
};
