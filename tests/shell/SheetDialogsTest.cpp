/*
 * Drives two sheet dialogs as a user would. A dialog hook runs inside DoModal, reads or changes
 * the controls, then closes the dialog by clicking a button or sending a command. The resume
 * question must show the file name exactly as given, with '&', '%' and format marks left alone,
 * and return the button's result. The clear-data dialog must open with both boxes ticked, whatever
 * the member held, and hand the user's choice back in its members.
 */
#include "shell/SheetDialogs.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Installs `play` as the dialog hook for this one DoModal only, then puts back the previous hook
// so later dialogs are not answered by it. It returns whatever DoModal returns, which is the code
// the hook closed the dialog with.
INT_PTR RunAsUser(CDialog& dlg, const std::function<void(CDialog&)>& play)
{
    const DialogHook old = SetDialogHook(play);
    const INT_PTR result = dlg.DoModal();
    SetDialogHook(old);
    return result;
}

void Click(CDialog& d, int id) { d.GetDlgItemAs<CButton>(id)->Click(); }

} // namespace

TEST(SheetDialogs, ResumeShowsTheNameAsTextAndAnswers)
{
    struct Case {
        const char* name;
        std::function<void(CDialog&)> play;
        INT_PTR result;
    } cases[] = {
        {"Yes", [](CDialog& d) { Click(d, IDOK); }, IDOK},
        {"No", [](CDialog& d) { Click(d, IDCANCEL); }, IDCANCEL},
        {"Esc", [](CDialog& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); }, IDCANCEL},
    };
    // Each case builds a new dialog, because a dialog that has ended is not reused. The "Esc" case
    // closes through a WM_COMMAND with IDCANCEL rather than a click, and must give the same result
    // as the No button.
    for (const Case& c : cases) {
        CAskResumeDlg dlg;
        // The name holds '&', '%', "%s" and "%d" so that any mnemonic or format handling would
        // visibly change it.
        dlg.m_strName = QStringLiteral("R&D 100% %s %d.kest");
        QString shown, drawn;
        const INT_PTR result = RunAsUser(dlg, [&](CDialog& d) {
            shown = d.GetDlgItem(IDC_ASKRESUME_TEXT)->GetWindowText();
            // What the user reads: the '&' is no mnemonic mark here.
            if (auto* label = d.GetDlgItem(IDC_ASKRESUME_TEXT)->findChild<QLabel*>())
                drawn = label->text();
            c.play(d);
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(shown, QStringLiteral("Some alarm and count down timers were running when the following sheet was "
                                        "last saved:\n\nR&D 100% %s %d.kest\n\nWould you like to resume these timers "
                                        "and check if they became alerted since the last save?"))
            << c.name;
        // If the text control has no QLabel child, `drawn` stays empty and this check fails.
        // Otherwise the label must match the window text character for character, so no '&' has
        // been swallowed.
        EXPECT_EQ(drawn.toStdString(), shown.toStdString()) << c.name;
    }
}

TEST(SheetDialogs, ClearDataStartsTickedAndReturnsTheChoice)
{
    CClearDataDlg dlg;
    // Starts the member at 0 so the check below proves the boxes are ticked when the dialog opens,
    // not copied from this value.
    dlg.m_bClearHistory = 0;
    int historyAtStart = -1, lapsAtStart = -1;
    const INT_PTR result = RunAsUser(dlg, [&](CDialog& d) {
        historyAtStart = d.GetDlgItemAs<CButton>(IDC_CLEAR_HISTORY)->GetCheck();
        lapsAtStart = d.GetDlgItemAs<CButton>(IDC_CLEAR_LAPS)->GetCheck();
        d.GetDlgItemAs<CButton>(IDC_CLEAR_HISTORY)->SetCheck(0);
        d.GetDlgItemAs<CButton>(IDC_CLEAR_LAPS)->SetCheck(0);
        Click(d, IDOK);
    });
    EXPECT_EQ(historyAtStart, 1);
    EXPECT_EQ(lapsAtStart, 1);
    EXPECT_EQ(result, IDOK);
    // Both boxes were unticked before OK, so both members read 0 once the dialog has copied its
    // controls back.
    EXPECT_EQ(dlg.m_bClearHistory, 0);
    EXPECT_EQ(dlg.m_bClearLaps, 0);
}
