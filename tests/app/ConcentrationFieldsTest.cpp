// The fields of the molarity and dilution calculators as a user edits them
// in the whole program: real focus, clicks and keys.
#include "calculators/DilutionWnd.h"
#include "calculators/MolarityWnd.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerView.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "AppProgram.h"
#include "TestSupport.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace ConcentrationFieldsTestFile {

namespace {

class ConcentrationFieldsTest : public ShownProgramTest {
protected:
    template <class Wnd>
    Wnd* AddCalculator(UINT command)
    {
        CWimbrellTimerView* sheet = m_program->ActiveSheet();
        if (!sheet)
            return nullptr;
        m_program->Frame()->SendMessage(WM_COMMAND, command, 0);
        TestSupport::DeliverPosted();
        const auto& windows = sheet->Collection().GetWindows();
        return windows.empty() ? nullptr : dynamic_cast<Wnd*>(windows.back());
    }
    // The user clicks into the field and types over its text.
    static void TypeInto(CCustomRichEditCtrl* field, const QString& text)
    {
        AppProgram::Click(field->GetLineEdit());
        ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == field; }, 5000));
        field->SetSel(0, -1);
        AppProgram::Type(text);
    }
};

} // namespace

// The user types into a field and then, the focus still in it, makes that
// field the one solved for: it now shows the result, and Escape leaves the
// result there. It put back the text the field had when the user came into
// it, a value that no longer agrees with the others (and went into the
// calculators list as the result).
TEST_F(ConcentrationFieldsTest, EscapeInAFieldThatBecameTheResultKeepsTheResult)
{
    // Molarity: mass typed, then solved for.
    auto* molarity = AddCalculator<CMolarityWnd>(ID_BUTTON_ADDMOLARITY);
    ASSERT_NE(molarity, nullptr);
    TypeInto(molarity->ConcentrationField(), "0.1");
    TypeInto(molarity->VolumeField(), "0.25");
    TypeInto(molarity->MolarMassField(), "58.44");
    ASSERT_EQ(molarity->MassField()->GetWindowText(), QStringLiteral("1.46100"));
    AppProgram::Click(molarity->GetDlgItem(CMolarityWnd::IDC_SOLVE_CONCENTRATION));
    TypeInto(molarity->MassField(), "2.922");
    ASSERT_EQ(molarity->ConcentrationField()->GetWindowText(), QStringLiteral("0.200000"));
    AppProgram::Click(molarity->GetDlgItem(CMolarityWnd::IDC_SOLVE_MASS));
    ASSERT_EQ(CWnd::GetFocus(), molarity->MassField()) << "the solve-for button leaves the focus in the field";
    ASSERT_EQ(molarity->MassField()->GetWindowText(), QStringLiteral("2.92200"));
    AppProgram::Key(Qt::Key_Escape);
    EXPECT_EQ(molarity->MassField()->GetWindowText(), QStringLiteral("2.92200"));
    EXPECT_EQ(molarity->GetListInfo(), QStringLiteral("Mass = 2.92200 g"));

    // Dilution: the final volume typed, then solved for.
    auto* dilution = AddCalculator<CDilutionWnd>(ID_BUTTON_ADDDILUTION);
    ASSERT_NE(dilution, nullptr);
    auto* c1 = dynamic_cast<CCustomRichEditCtrl*>(dilution->GetDlgItem(CDilutionWnd::IDC_C1));
    auto* c2 = dynamic_cast<CCustomRichEditCtrl*>(dilution->GetDlgItem(CDilutionWnd::IDC_C2));
    auto* v1 = dynamic_cast<CCustomRichEditCtrl*>(dilution->GetDlgItem(CDilutionWnd::IDC_V1));
    auto* v2 = dynamic_cast<CCustomRichEditCtrl*>(dilution->GetDlgItem(CDilutionWnd::IDC_V2));
    ASSERT_TRUE(c1 && c2 && v1 && v2);
    TypeInto(c1, "1");
    TypeInto(c2, "0.1");
    TypeInto(v2, "0.05");
    ASSERT_EQ(v1->GetWindowText(), QStringLiteral("0.00500000"));
    AppProgram::Click(dilution->GetDlgItem(CDilutionWnd::IDC_SOLVE_V2));
    TypeInto(v1, "0.02");
    ASSERT_EQ(v2->GetWindowText(), QStringLiteral("0.200000"));
    AppProgram::Click(dilution->GetDlgItem(CDilutionWnd::IDC_SOLVE_V1));
    ASSERT_EQ(CWnd::GetFocus(), v1);
    ASSERT_EQ(v1->GetWindowText(), QStringLiteral("0.0200000"));
    AppProgram::Key(Qt::Key_Escape);
    EXPECT_EQ(v1->GetWindowText(), QStringLiteral("0.0200000"));
    EXPECT_EQ(dilution->GetListInfo(), QStringLiteral("Stock (V1) = 0.0200000 L, Final (V2) = 0.200000 L"));

    // In a field the user may type into, Escape still takes the typing back.
    TypeInto(v2, "0.4");
    ASSERT_EQ(v1->GetWindowText(), QStringLiteral("0.0400000"));
    AppProgram::Key(Qt::Key_Escape);
    EXPECT_EQ(v2->GetWindowText(), QStringLiteral("0.200000"));
    EXPECT_EQ(v1->GetWindowText(), QStringLiteral("0.0200000"));
}

// The user clicks into a result that shows an error, then makes another
// field the one solved for: the error text leaves the field, which the user
// may now type into. Escape there put the error text back into the field as
// if the user had typed it, and the calculator read it as a number.
TEST_F(ConcentrationFieldsTest, EscapeInAFormerResultDoesNotBringBackItsErrorText)
{
    // A click into the result showing its error, a click on another field's
    // solve button, then Escape in the field the user was given back.
    const auto EscapeInTheFormerResult = [](CHPANumberRichEditCtrl* result, CWnd* solveOther) {
        ASSERT_EQ(result->GetWindowText(), QStringLiteral("Missing Data"));
        AppProgram::Click(result->GetLineEdit());
        ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == result; }, 5000));
        AppProgram::Click(solveOther);
        ASSERT_EQ(CWnd::GetFocus(), result);
        ASSERT_EQ(result->GetWindowText(), QString());
        AppProgram::Key(Qt::Key_Escape);
        EXPECT_EQ(result->GetWindowText(), QString());
    };
    auto* molarity = AddCalculator<CMolarityWnd>(ID_BUTTON_ADDMOLARITY);
    ASSERT_NE(molarity, nullptr);
    TypeInto(molarity->VolumeField(), "0.25");
    TypeInto(molarity->MolarMassField(), "58.44");
    CHPANumberRichEditCtrl* mass = molarity->MassField();
    ASSERT_NO_FATAL_FAILURE(EscapeInTheFormerResult(mass, molarity->GetDlgItem(CMolarityWnd::IDC_SOLVE_CONCENTRATION)));
    EXPECT_EQ(molarity->ConcentrationField()->GetWindowText(), QStringLiteral("Missing Data"));
    TypeInto(mass, "2.922");
    EXPECT_EQ(molarity->ConcentrationField()->GetWindowText(), QStringLiteral("0.200000"));

    auto* dilution = AddCalculator<CDilutionWnd>(ID_BUTTON_ADDDILUTION);
    ASSERT_NE(dilution, nullptr);
    TypeInto(dilution->C1Field(), "1");
    TypeInto(dilution->C2Field(), "0.1");
    ASSERT_NO_FATAL_FAILURE(
        EscapeInTheFormerResult(dilution->V1Field(), dilution->GetDlgItem(CDilutionWnd::IDC_SOLVE_V2)));
    EXPECT_EQ(dilution->V2Field()->GetWindowText(), QStringLiteral("Missing Data"));
    EXPECT_EQ(dilution->GetListInfo(), QStringLiteral("Stock (V1) = <empty>, Final (V2) = Missing Data"));
}

// Pasted text goes into a field as the number it is: blanks and commas that
// group thousands drop out, and zeros that follow the digits or the point
// already in the field stay digits. "05" pasted after "58." made 58.5.
TEST_F(ConcentrationFieldsTest, PastedTextKeepsItsZerosAfterTheDigitsOfTheField)
{
    auto* molarity = AddCalculator<CMolarityWnd>(ID_BUTTON_ADDMOLARITY);
    ASSERT_NE(molarity, nullptr);
    TypeInto(molarity->ConcentrationField(), "1");
    TypeInto(molarity->VolumeField(), "1");
    struct Case {
        const char* typed;
        const char* pasted;
        const char* shown;
        const char* mass;
    };
    const Case cases[] = {
        {"58.", "05", "58.05", "58.0500"}, {"1", "007", "1007", "1007.00"},    {"1.", "0", "1.0", "1.00000"},
        {"", "007", "7", "7.00000"},       {"", " 1,000 ", "1000", "1000.00"}, {"", "2 500.5", "2500.5", "2500.50"},
        {"", ".5", "0.5", "0.500000"},     {"2", "0.5", "20.5", "20.5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " + " + c.pasted);
        TypeInto(molarity->MolarMassField(), c.typed);
        if (*c.typed == 0)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        TestSupport::DeliverPosted();
        EXPECT_EQ(molarity->MolarMassField()->GetWindowText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(molarity->MassField()->GetWindowText(), QString::fromLatin1(c.mass));
    }
}

// Keys alone change what a calculator solves for: Tab goes on from the title,
// the last of the fields, to the solve-for buttons (and the dilution's mode)
// one by one, Space checks the one it is on, Shift+Tab goes back.
TEST_F(ConcentrationFieldsTest, TabReachesTheSolveForButtonsAndSpaceChecksThem)
{
    const auto focusTitle = [](CBaseWnd* wnd) {
        AppProgram::Click(wnd->GetTitleField()->GetLineEdit());
        return QTest::qWaitFor([&] { return CWnd::GetFocus() == wnd->GetTitleField(); }, 5000);
    };
    const auto tabTo = [](CWnd* button) {
        AppProgram::Key(Qt::Key_Tab);
        return CWnd::GetFocus() == button;
    };

    auto* molarity = AddCalculator<CMolarityWnd>(ID_BUTTON_ADDMOLARITY);
    ASSERT_NE(molarity, nullptr);
    TypeInto(molarity->ConcentrationField(), "0.2");
    TypeInto(molarity->VolumeField(), "0.5");
    TypeInto(molarity->MolarMassField(), "58.44");
    ASSERT_EQ(molarity->MassField()->GetWindowText(), QStringLiteral("5.84400"));
    ASSERT_TRUE(focusTitle(molarity));
    CWnd* solveConc = molarity->GetDlgItem(CMolarityWnd::IDC_SOLVE_CONCENTRATION);
    CWnd* solveVolume = molarity->GetDlgItem(CMolarityWnd::IDC_SOLVE_VOLUME);
    CWnd* solveMass = molarity->GetDlgItem(CMolarityWnd::IDC_SOLVE_MASS);
    ASSERT_TRUE(tabTo(solveConc));
    ASSERT_EQ(molarity->GetSolved(), ConcCalc::MolaritySolve::Mass);
    AppProgram::Key(Qt::Key_Space);
    EXPECT_EQ(molarity->GetSolved(), ConcCalc::MolaritySolve::Concentration);
    EXPECT_EQ(molarity->ConcentrationField()->GetWindowText(), QStringLiteral("0.200000"));
    EXPECT_EQ(CWnd::GetFocus(), solveConc);
    EXPECT_TRUE(tabTo(solveVolume));
    EXPECT_TRUE(tabTo(solveMass));
    AppProgram::Key(Qt::Key_Space);
    EXPECT_EQ(molarity->GetSolved(), ConcCalc::MolaritySolve::Mass);
    AppProgram::Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(CWnd::GetFocus(), solveVolume);

    auto* dilution = AddCalculator<CDilutionWnd>(ID_BUTTON_ADDDILUTION);
    ASSERT_NE(dilution, nullptr);
    ASSERT_TRUE(focusTitle(dilution));
    ASSERT_TRUE(tabTo(dilution->GetDlgItem(CDilutionWnd::IDC_SOLVE_V1)));
    ASSERT_TRUE(tabTo(dilution->GetDlgItem(CDilutionWnd::IDC_SOLVE_V2)));
    ASSERT_TRUE(dilution->IsV1Solved());
    AppProgram::Key(Qt::Key_Space);
    EXPECT_FALSE(dilution->IsV1Solved());
    ASSERT_TRUE(tabTo(dilution->GetDlgItem(CDilutionWnd::IDC_BY_MOLARITY)));
    ASSERT_TRUE(tabTo(dilution->GetDlgItem(CDilutionWnd::IDC_BY_MASS)));
    CWnd* c1Mass = dilution->GetDlgItem(CDilutionWnd::IDC_C1_MASS);
    ASSERT_FALSE(c1Mass->isVisible());
    AppProgram::Key(Qt::Key_Space);
    EXPECT_FALSE(dilution->IsByMolarity());
    EXPECT_TRUE(c1Mass->isVisible()) << "the mass units show in By Mass mode";
    // Space on the button already checked changes nothing.
    AppProgram::Key(Qt::Key_Space);
    EXPECT_FALSE(dilution->IsByMolarity());
}

} // namespace ConcentrationFieldsTestFile
