// Every way text enters a calculator's number field passes its validator,
// and a result too long for its field is shown from its start.
#include "CalcWndFixture.h"

#include "calculators/MolarityWnd.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>

#include <functional>

namespace {

using ConcCalc::MolaritySolve;

class CalcEntryPathsTest : public CalcWndTest {
protected:
    // Picks the unit of a power of ten as the user does.
    static void PickPower(CComboBox* combo, int power)
    {
        for (int i = 0; i < combo->GetCount(); ++i)
            if (static_cast<int>(static_cast<intptr_t>(combo->GetItemData(i))) == power) {
                PickIndex(combo, i);
                return;
            }
        ADD_FAILURE() << "no unit of power " << power;
    }
};

// Delivers text into a field the way one entry path does.
struct EntryPath {
    const char* name;
    std::function<void(CCustomRichEditCtrl*, const QString&)> deliver;
};

void PasteMenu(CCustomRichEditCtrl* field, const QString& text)
{
    QApplication::clipboard()->setText(text);
    QTest::mouseClick(field->GetLineEdit(), Qt::RightButton, {}, QPoint(5, 5));
    QMenu* menu = field->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions())
        if (a->data().toUInt() == CCustomRichEditCtrl::ID_EDIT_PASTE && a->isEnabled())
            a->trigger();
    menu->close();
}

void Drop(CCustomRichEditCtrl* field, const QString& text)
{
    QMimeData data;
    data.setText(text);
    const QPoint at(field->GetLineEdit()->width() - 4, 5);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field->GetLineEdit(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field->GetLineEdit(), &drop);
}

void CommitFromInputMethod(CCustomRichEditCtrl* field, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field->GetLineEdit(), &commit);
}

TEST_F(CalcEntryPathsTest, EveryEntryPathPassesTheValidator)
{
    const std::vector<EntryPath> paths = {
        {"Ctrl+V",
         [](CCustomRichEditCtrl* f, const QString& t) {
             QApplication::clipboard()->setText(t);
             QTest::keyClick(f->GetLineEdit(), Qt::Key_V, Qt::ControlModifier);
         }},
        {"Shift+Insert",
         [](CCustomRichEditCtrl* f, const QString& t) {
             QApplication::clipboard()->setText(t);
             QTest::keyClick(f->GetLineEdit(), Qt::Key_Insert, Qt::ShiftModifier);
         }},
        {"context menu Paste", PasteMenu},
        {"drop", Drop},
        {"input method commit", CommitFromInputMethod},
    };
    CMolarityWnd* w = Make<CMolarityWnd>(WT_MOLARITY);
    ASSERT_NE(w, nullptr);
    CHPANumberRichEditCtrl* conc = w->ConcentrationField();
    Type(w->VolumeField(), "250");
    PickPower(w->VolumeUnit(), -3);
    Type(w->MolarMassField(), "58.44");
    for (const EntryPath& path : paths) {
        SCOPED_TRACE(path.name);
        Type(conc, "");
        ASSERT_EQ(Text(w->MassField()), "Missing Data");
        conc->SetFocus();
        // A window title is no concentration: nothing of it gets in.
        path.deliver(conc, QStringLiteral("1) Molarity Calculator"));
        EXPECT_EQ(Text(conc), "");
        EXPECT_EQ(Text(w->MassField()), "Missing Data");
        // A number takes the same path.
        path.deliver(conc, QStringLiteral("0.1"));
        EXPECT_EQ(Text(conc), "0.1");
        EXPECT_EQ(Text(w->MassField()), "1.46100");
    }
}

TEST_F(CalcEntryPathsTest, LongResultShowsFromItsStart)
{
    // 1 nM x 1 uL x 100 g/mol: a long fraction of a gram whose leading "0."
    // is what the user must see.
    CMolarityWnd* w = Make<CMolarityWnd>(WT_MOLARITY, EXPAND_COMPACT);
    ASSERT_NE(w, nullptr);
    Type(w->ConcentrationField(), "1");
    PickPower(w->ConcentrationUnit(), -9);
    Type(w->VolumeField(), "1");
    PickPower(w->VolumeUnit(), -6);
    Type(w->MolarMassField(), "100");
    QLineEdit* mass = w->MassField()->GetLineEdit();
    ASSERT_EQ(mass->text(), "0.000000000000100000");
    ASSERT_GT(QFontMetrics(mass->font()).horizontalAdvance(mass->text()), mass->width());
    EXPECT_EQ(mass->cursorPosition(), 0);
    // The first character is drawn at the field's left, not scrolled away.
    EXPECT_LT(mass->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 10);
}

} // namespace
