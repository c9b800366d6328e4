// The ribbon's "More Colors..." dialog colours the window it was opened for:
// a timer that goes off while the dialog is up, and is brought forward from
// its question, does not take the colour chosen for another window.
#include "platform/framework/Ribbon.h"
#include "platform/system/UiServices.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "timers/TimerWnd.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "AppProgram.h"
#include "LoopProbe.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

class ColourDialogTest : public ClockedProgramTest {
protected:
    void SetUp() override
    {
        m_oldBox = SetMessageBoxHook([](const MessageBoxRequest&) {
            return IDYES; // "would you like to view this timer?"
        });
        ClockedProgramTest::SetUp();
        program->Settings().setShowDialogBox(true);
        // Wide enough for the ribbon to show its Icon Color button.
        ASSERT_TRUE(ShowMainWindowAt(*program, 1600, 1000));
    }
    void TearDown() override
    {
        ClockedProgramTest::TearDown();
        SetMessageBoxHook(m_oldBox);
    }

    // Icon Color's menu dropped down below its button, and its "More
    // Colors..." item clicked; `inDialog` runs inside the colour dialog's
    // loop, then the dialog's OK takes yellow.
    void ChooseYellowFromMoreColors(const std::function<void()>& inDialog)
    {
        CRibbonElement* element = program->Frame()->GetRibbonBar()->FindByID(ID_BUTTON_ICONCOLOR);
        ASSERT_NE(element, nullptr);
        auto* button = qobject_cast<QToolButton*>(element->Control());
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->menu(), nullptr);
        ASSERT_TRUE(button->isVisible());
        QMenu* menu = button->menu();
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
        QAction* more = nullptr;
        for (QAction* action : menu->actions())
            if (action->objectName() == QStringLiteral("RibbonMoreColors"))
                more = action;
        ASSERT_NE(more, nullptr);
        bool sawDialog = false;
        LoopProbe probe(
            LoopProbe::Modal,
            [&](QWidget* up) {
                auto* dialog = qobject_cast<QColorDialog*>(up);
                if (!dialog)
                    return;
                sawDialog = true;
                inDialog();
                dialog->setCurrentColor(QColor(255, 255, 0));
                if (auto* box = dialog->findChild<QDialogButtonBox*>())
                    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            },
            15000);
        menu->close();
        more->trigger();
        ASSERT_TRUE(WaitFor([&] { return probe.Acted() && !LoopProbe::Up(LoopProbe::Modal); }, 20000));
        EXPECT_TRUE(sawDialog);
        EXPECT_FALSE(probe.Rescued()) << "the colour dialog was not answered";
        TestSupport::DeliverPosted();
    }

private:
    MessageBoxHook m_oldBox;
};

TEST_F(ColourDialogTest, MoreColorsColoursTheWindowItWasOpenedFor)
{
    CTimerWnd* timer = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_TRUE(timer);
    ASSERT_EQ(program->Frame()->GetCurrentWindow(), timer);
    ChooseYellowFromMoreColors([] {});
    EXPECT_EQ(timer->GetIconColor(), RGB(255, 255, 0));
}

TEST_F(ColourDialogTest, AColourChosenWhileAnotherTimerCameForwardIsGivenToNeither)
{
    QPointer<CTimerWnd> other = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_TRUE(other);
    SetSteps(other->Model(), {MakeStep("Incubate", 1)});
    QPointer<CTimerWnd> opened = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_TRUE(opened);
    ASSERT_EQ(program->Frame()->GetCurrentWindow(), opened.data());
    const COLORREF openedBefore = opened->GetIconColor(), otherBefore = other->GetIconColor();

    bool otherCameForward = false;
    ChooseYellowFromMoreColors([&] {
        other->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
        clock.AdvanceMs(1000);
        otherCameForward =
            WaitFor([&] { return other && program->Frame()->GetCurrentWindow() == other.data(); }, 10000);
    });
    ASSERT_TRUE(otherCameForward) << "the other timer's question did not bring it forward";
    ASSERT_TRUE(opened && other);
    EXPECT_EQ(opened->GetIconColor(), openedBefore);
    EXPECT_EQ(other->GetIconColor(), otherBefore);
    other->SendMessage(WM_COMMAND, ID_TIMER_END_ALERT, 0);
}

} // namespace
