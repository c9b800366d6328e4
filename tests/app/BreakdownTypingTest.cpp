// Typing a formula in a molar-mass window of the program: the breakdown in
// the settings pane follows every keystroke, the pane's panels stand where a
// full re-layout would put them, and nothing else of the window is repainted.
#include "MolarMassProgram.h"

#include "calculators/BreakdownTable.h"
#include "foundation/KestrumMessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <map>

namespace {

class BreakdownTypingTest : public MolarMassProgramTest {
protected:
    // The program with a new molar-mass window whose formula field has the
    // focus, and the side pane's bar.
    void StartTyping()
    {
        ASSERT_TRUE(program.Started());
        w = AddMassWindow(program);
        ASSERT_NE(w, nullptr);
        bar = MassBar(program);
        ASSERT_NE(bar, nullptr);
        w->FormulaField()->SetFocus();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::focusWidget() == w->FormulaField()->GetLineEdit(); }, 5000));
    }

    AppProgram program;
    CFormulaCalculatorWnd* w = nullptr;
    CFormulaCalculatorBar* bar = nullptr;
};

// symbol -> count cell of every row the list shows.
std::map<QString, QString> ShownCounts(CElementsListCtrl& list)
{
    std::map<QString, QString> counts;
    for (int i = 0; i < list.GetRowCount(); ++i)
        counts[list.EntryAt(i).m_cells[1]] = list.EntryAt(i).m_cells[2];
    return counts;
}

std::map<QString, QString> ExpectedCounts(const CFormulaCalculatorWnd& w)
{
    std::map<QString, QString> counts;
    for (const CBreakdownRow& r : BuildBreakdownTable(w.Parser()).rows)
        counts[r.cells[1]] = r.cells[2];
    return counts;
}

TEST_F(BreakdownTypingTest, BreakdownAndPaneLayoutFollowEveryKeystroke)
{
    ASSERT_NO_FATAL_FAILURE(StartTyping());
    CElementsListCtrl& list = bar->List();

    // Each step: the key, then the rows the list must show. Rows appear and
    // go (the list grows and shrinks), or stay as many with new counts.
    struct Step {
        char text; // 0: Backspace
        int rows;
    };
    const Step steps[] = {
        {'C', 1}, {'H', 2}, {'4', 2}, {'4', 2}, {'O', 3}, {'2', 3}, {0, 3}, {0, 2}, {0, 2},
    };
    QString typed;
    for (const Step& step : steps) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (step.text)
            QTest::keyClick(focus, step.text);
        else
            QTest::keyClick(focus, Qt::Key_Backspace);
        typed = step.text ? typed + QLatin1Char(step.text) : typed.left(typed.size() - 1);
        SCOPED_TRACE(typed.toStdString());
        ASSERT_EQ(w->FormulaField()->GetWindowText(), typed);
        ASSERT_EQ(list.GetRowCount(), step.rows);
        EXPECT_EQ(ShownCounts(list), ExpectedCounts(*w));
        EXPECT_EQ(list.GetCaption(), BreakdownTitle(BuildBreakdownTable(w->Parser()), QStringLiteral("Breakdown")));

        // Laid out as a full re-layout of the pane would lay it out.
        const CRect listRect = list.GetWindowRect();
        const CRect tableRect = bar->PeriodicTable().GetWindowRect();
        bar->SendMessage(WM_PANEL_LAYOUT_CHANGED);
        EXPECT_EQ(list.GetWindowRect(), listRect);
        EXPECT_EQ(bar->PeriodicTable().GetWindowRect(), tableRect);
    }
}

// Paint events of chosen widgets.
std::string Describe(const QRegion& r)
{
    std::string out;
    for (const QRect& x : r)
        out += QStringLiteral("(%1,%2 %3x%4) ").arg(x.x()).arg(x.y()).arg(x.width()).arg(x.height()).toStdString();
    return out;
}

class PaintCount : public QObject {
public:
    explicit PaintCount(std::vector<QWidget*> widgets) : watched(std::move(widgets)) { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            for (size_t i = 0; i < watched.size(); ++i)
                if (o == watched[i]) {
                    ++counts[i];
                    regions[i] += static_cast<QPaintEvent*>(e)->region();
                }
        return QObject::eventFilter(o, e);
    }
    void Reset()
    {
        std::fill(counts.begin(), counts.end(), 0);
        std::fill(regions.begin(), regions.end(), QRegion());
    }
    std::vector<QWidget*> watched;
    std::vector<int> counts = std::vector<int>(watched.size(), 0);
    std::vector<QRegion> regions = std::vector<QRegion>(watched.size());
};

// Delivers every pending repaint.
void FlushPaints()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Typing repaints what shows the result, not the sheet's scroll bars or its tab.
TEST_F(BreakdownTypingTest, KeystrokesLeaveTheSheetsScrollBarsAndTabUnpainted)
{
    ASSERT_NO_FATAL_FAILURE(StartTyping());
    CWimbrellTimerView* sheet = program.ActiveSheet();
    const QList<QScrollBar*> bars = sheet->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(bars.size(), 2);
    QTabWidget* tabs = nullptr;
    for (QWidget* p = sheet->parentWidget(); p && !tabs; p = p->parentWidget())
        tabs = qobject_cast<QTabWidget*>(p);
    ASSERT_NE(tabs, nullptr);
    // The first key marks the sheet modified, which its tab shows.
    QTest::keyClick(QApplication::focusWidget(), 'C');
    PaintCount first({&bar->List()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.counts[0] > 0; }, 5000));

    PaintCount paints({&bar->List(), bars[0], bars[1], tabs->tabBar()});
    for (char key : {'H', '4', 'O'}) {
        paints.counts[0] = 0;
        QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return paints.counts[0] > 0; }, 5000)) << key;
    }
    EXPECT_EQ(w->FormulaField()->GetWindowText(), "CH4O");
    EXPECT_EQ(paints.counts[1], 0);
    EXPECT_EQ(paints.counts[2], 0);
    EXPECT_EQ(paints.counts[3], 0);
}

// A keystroke paints the breakdown once and, beneath it, only what the list
// uncovered or pushed: neither the pane, its dock nor the main window, and
// not the whole bar.
TEST_F(BreakdownTypingTest, KeystrokePaintsTheBreakdownOnceAndNotThePaneBehindIt)
{
    ASSERT_NO_FATAL_FAILURE(StartTyping());
    CElementsListCtrl& list = bar->List();
    QTest::keyClick(QApplication::focusWidget(), 'C');
    QTest::keyClick(QApplication::focusWidget(), 'H');
    FlushPaints();
    ASSERT_EQ(list.GetRowCount(), 2);
    QWidget* pane = bar->parentWidget();
    QWidget* dock = pane->parentWidget();
    PaintCount paints({&list, bar, pane, dock, program.Frame()});

    struct Key {
        char text;
        int rows;
    };
    // As many rows with a new count, then a row more (the list grows and
    // the periodic table below it moves down).
    for (const Key key : {Key{'4', 2}, Key{'O', 3}}) {
        SCOPED_TRACE(key.text);
        paints.Reset();
        QTest::keyClick(QApplication::focusWidget(), key.text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return paints.counts[0] > 0; }, 5000));
        FlushPaints();
        ASSERT_EQ(list.GetRowCount(), key.rows);
        EXPECT_EQ(paints.counts[0], 1);
        EXPECT_FALSE(paints.regions[1].intersects(list.geometry())) << "the bar was repainted beneath the list";
        // At most the gap between the list and the periodic table.
        const QRect table = bar->PeriodicTable().geometry();
        const QRect gap(0, list.geometry().top(), bar->width(), table.top() - list.geometry().top());
        EXPECT_TRUE((paints.regions[1] - gap).isEmpty()) << "the bar was repainted beyond what the list uncovered";
        EXPECT_EQ(paints.counts[2], 0);
        EXPECT_EQ(paints.counts[3], 0);
        // The status bar's clock may repaint its strip of the main window
        // at any second; nothing behind the pane may be painted.
        const QRect dockArea(dock->mapTo(program.Frame(), QPoint()), dock->size());
        EXPECT_FALSE(paints.regions[4].intersects(dockArea)) << "main window painted " << Describe(paints.regions[4]);
    }
}

} // namespace
