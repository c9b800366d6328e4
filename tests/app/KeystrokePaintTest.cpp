// What a keystroke in a molar-mass window repaints of the side pane: the
// breakdown rows that changed and its caption, not the panel below the list
// (moved along when the list grows or shrinks), and pixels on screen that
// equal a full repaint of the pane after every key, the list's border whole.
#include "MolarMassProgram.h"

#include "foundation/ColourTable.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include <map>

// The file's own names, apart from those of the files it shares a unity batch with.
namespace KeystrokePaintTestFile {

namespace {

// The region each widget painted, in the coordinates of `origin`.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* origin) : m_origin(origin) { qApp->installEventFilter(this); }
    ~PaintRecorder() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w == m_origin || m_origin->isAncestorOf(w))
                painted[w] += static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(m_origin, QPoint()));
        }
        return QObject::eventFilter(o, e);
    }
    // What a widget and its children painted, in `origin`'s coordinates.
    QRegion Within(QWidget* w) const
    {
        QRegion r;
        for (const auto& [painter, region] : painted)
            if (painter == w || w->isAncestorOf(painter))
                r += region;
        return r;
    }
    std::map<QWidget*, QRegion> painted;

private:
    QWidget* m_origin;
};

std::string Describe(const QRegion& r)
{
    std::string out;
    for (const QRect& x : r)
        out += QStringLiteral("(%1,%2 %3x%4) ").arg(x.x()).arg(x.y()).arg(x.width()).arg(x.height()).toStdString();
    return out;
}

class KeystrokePaintTest : public MassWindowTest {
protected:
    // A row's area in the list, in the bar's coordinates.
    QRect RowArea(int row) const
    {
        CElementsListCtrl& list = bar->List();
        const QRect r(0, list.GetRowTop(row), list.width(), list.GetRowHeight());
        return r.translated(list.mapTo(bar, QPoint()));
    }
    QRect CaptionArea() const
    {
        CElementsListCtrl& list = bar->List();
        return list.GetCaptionRect().ToQRect().translated(list.mapTo(bar, QPoint()));
    }
};

// A key that changes counts repaints the cells that changed and the caption:
// neither the header, the cells that stay, the buttons below the rows nor the
// panel below the list.
TEST_F(KeystrokePaintTest, CountChangeRepaintsTheChangedCellsAndTheCaptionOnly)
{
    ASSERT_NO_FATAL_FAILURE(StartTyping());
    CElementsListCtrl& list = bar->List();
    struct Step {
        const char* before; // typed first, not watched
        char key;
        int rows;
    };
    // One element's count; two elements whose counts (and shares) change.
    for (const Step& step : {Step{"C", '6', 1}, Step{"H4", '4', 2}}) {
        SCOPED_TRACE(step.key);
        Type(QString::fromLatin1(step.before));
        const int rowsBefore = list.GetRowCount();
        PaintRecorder rec(bar);
        Type(QString(QLatin1Char(step.key)));
        ASSERT_EQ(list.GetRowCount(), step.rows);
        ASSERT_EQ(rowsBefore, step.rows);
        QRegion allowed = CaptionArea();
        for (int row = 0; row < step.rows; ++row)
            allowed += RowArea(row);
        const QRegion listPainted = rec.Within(&list);
        EXPECT_FALSE(listPainted.isEmpty());
        EXPECT_TRUE((listPainted - allowed).isEmpty()) << Describe(listPainted - allowed);
        // Each element's number and symbol stay: their columns are not drawn again.
        const QRect unchangedColumns =
            QRect(0, list.GetRowTop(0), list.GetColumnLeft(2), list.GetRowHeight() * step.rows)
                .translated(list.mapTo(bar, QPoint()));
        EXPECT_FALSE(listPainted.intersects(unchangedColumns)) << Describe(listPainted & unchangedColumns);
        EXPECT_TRUE(rec.Within(&bar->PeriodicTable()).isEmpty()) << Describe(rec.Within(&bar->PeriodicTable()));
        EXPECT_EQ(rec.painted.count(bar), 0u) << Describe(rec.painted[bar]);
    }
}

// A key that leaves the molar mass as it was ("C" -> "C1") repaints the
// formula typed into, not the mass and amount fields, which show the same
// texts; a key that changes the mass repaints both.
TEST_F(KeystrokePaintTest, FieldsWhoseTextStaysAreNotRepainted)
{
    ASSERT_NO_FATAL_FAILURE(StartTyping());
    QWidget* formula = w->FormulaField()->GetLineEdit();
    QWidget* mass = w->MolarMassField()->GetLineEdit();
    QWidget* amount = w->AmountField()->GetLineEdit();
    // A new window slides in from outside the sheet; its fields paint once it
    // stands in its place.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !program.ActiveSheet()->Motion().IsAnimating() && !amount->visibleRegion().isEmpty(); }, 5000));
    FlushPaints();
    struct Step {
        char key;
        bool valuesChange;
    };
    Type(QStringLiteral("C"));
    for (const Step& step : {Step{'1', false}, Step{'H', true}}) {
        SCOPED_TRACE(step.key);
        const QString massBefore = w->MolarMassField()->GetWindowText();
        PaintRecorder rec(w);
        Type(QString(QLatin1Char(step.key)));
        ASSERT_EQ(w->MolarMassField()->GetWindowText() != massBefore, step.valuesChange);
        EXPECT_FALSE(rec.Within(formula).isEmpty());
        EXPECT_EQ(rec.Within(mass).isEmpty(), !step.valuesChange) << Describe(rec.Within(mass));
        EXPECT_EQ(rec.Within(amount).isEmpty(), !step.valuesChange) << Describe(rec.Within(amount));
    }
}

// A key that adds a row moves the panel below the list down with its pixels;
// one that removes a row moves it up, repainting at most the strip the list
// left where the panel now stands.
TEST_F(KeystrokePaintTest, RowAddedOrRemovedMovesThePanelBelowWithItsPixels)
{
    ASSERT_NO_FATAL_FAILURE(StartTyping());
    Type(QStringLiteral("CH4"));
    CPeriodicTableCtrl& table = bar->PeriodicTable();
    const int rowHeight = bar->List().GetRowHeight();
    struct Step {
        char key; // '<' Backspace
        int rows;
        int tableMoves;
        int paintedHeight; // at most
    };
    const int strip = rowHeight - CBarBaseWnd::kGap;
    for (const Step& step : {Step{'O', 3, rowHeight, 0}, Step{'<', 2, -rowHeight, strip}}) {
        SCOPED_TRACE(step.key);
        const int tableTop = table.y();
        PaintRecorder rec(bar);
        Type(QString(QLatin1Char(step.key)));
        ASSERT_EQ(bar->List().GetRowCount(), step.rows);
        ASSERT_EQ(table.y(), tableTop + step.tableMoves);
        const QRect painted = rec.Within(&table).boundingRect();
        EXPECT_LE(painted.height(), step.paintedHeight) << Describe(rec.Within(&table));
    }
}

// A key that adds or removes a row repaints the rows from there down and the
// footer that moves with them, but neither the header, the symbols and
// numbers of the rows that stay, nor the view button above the header.
TEST_F(KeystrokePaintTest, RowAddedOrRemovedLeavesTheHeaderAndTheCellsThatStay)
{
    ASSERT_NO_FATAL_FAILURE(StartTyping());
    CElementsListCtrl& list = bar->List();
    Type(QStringLiteral("CH4"));
    struct Step {
        char key; // '<' Backspace
        int rows;
    };
    for (const Step& step : {Step{'O', 3}, Step{'<', 2}}) {
        SCOPED_TRACE(step.key);
        PaintRecorder rec(bar);
        Type(QString(QLatin1Char(step.key)));
        ASSERT_EQ(list.GetRowCount(), step.rows);
        const QRegion listPainted = rec.Within(&list);
        EXPECT_FALSE(listPainted.isEmpty());
        const QPoint at = list.mapTo(bar, QPoint());
        const QRect header = list.GetHeaderRect().ToQRect().translated(at);
        EXPECT_FALSE(listPainted.intersects(header)) << Describe(listPainted & header);
        // C and H stay in the first two rows, with their numbers and symbols.
        const QRect stayed = QRect(0, list.GetRowTop(0), list.GetColumnLeft(2), list.GetRowHeight() * 2).translated(at);
        EXPECT_FALSE(listPainted.intersects(stayed)) << Describe(listPainted & stayed);
        QWidget* viewButton = list.ViewButton(CElementsListCtrl::VIEW_BREAKDOWN);
        EXPECT_TRUE(rec.Within(viewButton).isEmpty()) << Describe(rec.Within(viewButton));
        // The footer's buttons are painted where they now stand.
        QWidget* copy = list.CopyButton();
        EXPECT_TRUE(rec.Within(copy).contains(QRect(copy->mapTo(bar, QPoint()), copy->size())));
    }
}

// After every key the pane on screen equals the pane painted afresh, with
// the list sorted by a column and a row selected before typing.
TEST_F(KeystrokePaintTest, PixelsAfterEveryKeyEqualAFullRepaint)
{
    ASSERT_NO_FATAL_FAILURE(StartTyping());
    CElementsListCtrl& list = bar->List();
    Type(QStringLiteral("CH4"));
    // Sorted by symbol (a click on its caption), then a row selected.
    const CRect header = list.GetHeaderRect();
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(list.GetColumnLeft(1) + 10, header.top + header.Height() / 2));
    ASSERT_EQ(list.GetSortColumn(), 1);
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(20, list.GetRowTop(1) + 3));
    ASSERT_EQ(list.GetCurSel(), 1);
    ASSERT_NO_FATAL_FAILURE(FocusFormula());

    // Down to no rows (the footer's buttons disabled) and back to one.
    for (QChar k : QStringLiteral("O6<<2<<<<C")) {
        SCOPED_TRACE(w->FormulaField()->GetWindowText().toStdString() + " then " + k.toLatin1());
        Type(QString(k));
        const QImage shown = ShownPixels(bar);
        ASSERT_FALSE(shown.isNull());
        bar->update();
        for (QWidget* child : bar->findChildren<QWidget*>())
            child->update();
        FlushPaints();
        EXPECT_TRUE(shown == ShownPixels(bar)) << "the pane on screen differs from the pane painted afresh";
    }
    EXPECT_EQ(list.GetRowCount(), 1);
}

// The caption strip on screen follows the caption's text at every key: a
// count typed anew shows a picture of its own, a count seen before (after a
// Backspace) the picture it showed then.
TEST_F(KeystrokePaintTest, CaptionPictureFollowsItsTextAtEveryKey)
{
    ASSERT_NO_FATAL_FAILURE(StartTyping());
    CElementsListCtrl& list = bar->List();
    std::map<QString, QImage> seen;
    for (QChar k : QStringLiteral("CH4<O2<<<")) {
        Type(QString(k));
        const QString caption = list.GetCaption();
        SCOPED_TRACE(w->FormulaField()->GetWindowText().toStdString() + " shows " + caption.toStdString());
        const QImage shown = ShownPixels(bar).copy(CaptionArea());
        ASSERT_FALSE(shown.isNull());
        for (const auto& [text, picture] : seen)
            EXPECT_EQ(picture == shown, text == caption) << "caption pictured as " << text.toStdString();
        seen[caption] = shown;
    }
    EXPECT_GE(seen.size(), 4u);
}

// The list's border is on screen on all four sides after every key, though
// keys repaint only rows and cells within it.
TEST_F(KeystrokePaintTest, ListBorderStaysOnEverySideAfterEveryKey)
{
    ASSERT_NO_FATAL_FAILURE(StartTyping());
    CElementsListCtrl& list = bar->List();
    const QColor border = KitQColor(36);
    for (QChar k : QStringLiteral("CH4O2<<<")) {
        SCOPED_TRACE(w->FormulaField()->GetWindowText().toStdString() + " then " + k.toLatin1());
        Type(QString(k));
        const QImage shown = ShownPixels(bar);
        ASSERT_FALSE(shown.isNull());
        const QRect r = list.geometry();
        int top = 0, bottom = 0, left = 0, right = 0;
        for (int x = r.left(); x <= r.right(); ++x) {
            top += shown.pixelColor(x, r.top()) != border;
            bottom += shown.pixelColor(x, r.bottom()) != border;
        }
        for (int y = r.top(); y <= r.bottom(); ++y) {
            left += shown.pixelColor(r.left(), y) != border;
            right += shown.pixelColor(r.right(), y) != border;
        }
        EXPECT_EQ(top + bottom + left + right, 0)
            << "border pixels not in the border colour: top " << top << ", bottom " << bottom << ", left " << left
            << ", right " << right << "; the list at " << r.x() << "," << r.y() << " " << r.width() << "x"
            << r.height() << " in a bar of " << bar->width() << "x" << bar->height();
    }
}

} // namespace

} // namespace KeystrokePaintTestFile
