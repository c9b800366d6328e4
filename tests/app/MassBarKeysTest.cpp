// The molar-mass window's side pane by keyboard: Tab reaches its view
// button, the decimals choice, "Save Data..." and "Copy Data" and the list of
// element databases, in the order they stand; a button reached so is pressed
// by Space.
#include "MolarMassProgram.h"

#include "controls/ComboBoxes.h"
#include "controls/StandardButton.h"
#include "controls/UpDownEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <vector>

namespace {

// The fixture adds nothing of its own; StartTyping, Type and bar come from MassWindowTest.
class MassBarKeysTest : public MassWindowTest {};

// True when w itself or any widget inside it holds the focus, so a composite control such as the
// decimals field, whose inner line edit takes the focus, counts as focused; false when either
// pointer is null.
bool HasFocus(const QWidget* w)
{
    const QWidget* f = QApplication::focusWidget();
    return f && w && (f == w || w->isAncestorOf(f));
}

TEST_F(MassBarKeysTest, TabReachesTheSidePanesControlsAndSpacePressesThem)
{
    ASSERT_NO_FATAL_FAILURE(StartTyping());
    Type(QStringLiteral("H2O"));
    CElementsListCtrl& list = bar->List();
    // Waits for Copy Data to become enabled, since Qt's Tab chain skips disabled widgets.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.CopyButton()->isEnabled(); }, 5000));
    std::vector<QWidget*> order;
    // Null or hidden controls are left out, so order lists only the reachable ones, in their
    // expected Tab order.
    for (QWidget* w : std::initializer_list<QWidget*>{list.ViewButton(CElementsListCtrl::VIEW_BREAKDOWN),
                                                      list.ViewButton(CElementsListCtrl::VIEW_PERIODIC_TABLE),
                                                      list.DatabaseChoice(), list.DecimalsBox(), list.DecimalsField(),
                                                      list.SaveButton(), list.CopyButton(),
                                                      bar->PeriodicTable().DatabaseList()})
        if (w && w->isVisible())
            order.push_back(w);
    ASSERT_GE(order.size(), 6u);
    QTest::mouseClick(list.DecimalsField()->GetLineEdit(), Qt::LeftButton);
    ASSERT_TRUE(HasFocus(list.DecimalsField()));
    // Index of the decimals field in order. If it sits at index 4, four Shift+Tabs must reach
    // indices 3, 2, 1 and 0 in turn; then Tabs walk forward through the whole list.
    const auto at = size_t(std::find(order.begin(), order.end(), list.DecimalsField()) - order.begin());
    for (size_t i = at; i > 0; --i) {
        // Each key goes to whichever widget holds the focus now, so every press continues from
        // where the last one left it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(HasFocus(order[i - 1])) << "Shift+Tab to control " << i - 1 << ", focus on "
                                            << QApplication::focusWidget()->metaObject()->className();
    }
    for (size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(HasFocus(order[i])) << "Tab to control " << i << ", focus on "
                                        << QApplication::focusWidget()->metaObject()->className();
    }

    // Space on "Copy Data" copies the breakdown.
    QApplication::clipboard()->clear();
    // Steps back with Shift+Tab until Copy Data has the focus, stopping once the focus leaves the
    // bar.
    while (!HasFocus(list.CopyButton()) && bar->isAncestorOf(QApplication::focusWidget()))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(HasFocus(list.CopyButton()));
    // The clipboard was cleared first, so text containing "H" can only come from this press
    // copying the H2O breakdown.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("H"))) << "Space did not copy";
}

} // namespace
