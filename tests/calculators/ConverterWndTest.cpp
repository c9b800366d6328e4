// The unit converter window on the generated categories: typing converts,
// "=" or "≈" between the values and in the list row, errors, records.
#include "CalcWndFixture.h"
#include "../core/CalcFixtures.h"

#include "core/ConverterData.h"
#include "calculators/ConverterWnd.h"
#include "core/ControlFile.h"
#include "platform/base/KnownFolders.h"
#include "TestSupport.h"
#include "foundation/ColourTable.h"
#include "foundation/DrawKit.h"

#include <QPainter>

namespace {

// Points Documents at a scratch directory and ProgramData at the generated data, so the window
// finds the generated categories. The shared converter list is emptied both here and in the
// destructor, so each test rebuilds it from those folders.
class ConverterWndTest : public CalcWndTest {
protected:
    ConverterWndTest()
    {
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, TestSupport::ScratchDir());
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, CalcTest::GeneratedDataDir());
        ConverterList().ClearForTesting();
    }
    // Clears made, then undoes the constructor's steps, so no converter list or folder override
    // carries over to the next test.
    ~ConverterWndTest() override
    {
        made.clear();
        ConverterList().ClearForTesting();
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, QString());
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QString());
    }
};

// Steps the result field through its states: "Missing Data" for empty input, a formatted number,
// "Overflow", and "Invalid Data" for a lone sign. SignText is "=" for exact results, "≈" for
// approximate ones, and empty when there is no number.
TEST_F(ConverterWndTest, TypedValuesConvertWithTheirSign)
{
    CConverterWnd* w = Make<CConverterWnd>(WT_CONVERTER);
    ASSERT_NE(w, nullptr);
    ASSERT_GT(w->CategoryList()->GetCount(), 5);
    EXPECT_EQ(Text(w->ResultField()), "Missing Data");
    EXPECT_TRUE(w->ResultField()->IsReadOnly());

    Pick(w->CategoryList(), "Pressure");
    Pick(w->FromUnitList(), "atmosphere");
    Pick(w->ToUnitList(), "torr");
    Type(w->InputField(), "1");
    // With the default digit setting a result shows six significant figures, as in 760.000.
    EXPECT_EQ(Text(w->ResultField()), "760.000");
    EXPECT_EQ(w->SignText(), "=");
    // The list row joins the input, the from unit, the sign, the result and the to unit with
    // spaces.
    EXPECT_EQ(w->GetListInfo(), "1 atmosphere = 760.000 torr");

    // The mercury units are exact: a millimetre of mercury is a torr only
    // approximately, through an exact 133.322387415 Pa.
    Pick(w->FromUnitList(), "millimetre of mercury");
    // Picking a unit converts the current input again at once, without retyping.
    Pick(w->ToUnitList(), "pascal");
    EXPECT_EQ(Text(w->ResultField()), "133.322");
    EXPECT_EQ(w->GetResultState(), CConverterWnd::RESULT_EXACT);
    EXPECT_EQ(w->GetSelectedUnitSymbol(true), "mmHg");

    Pick(w->ToUnitList(), QString::fromUtf8("inch of water (39.2 °F)"));
    EXPECT_EQ(w->SignText(), QString(QChar(0x2248)));
    EXPECT_TRUE(w->GetListInfo().contains(QString::fromUtf8(" ≈ "))) << w->GetListInfo().toStdString();
    // The same unit on both sides shows the value itself, exactly.
    Pick(w->FromUnitList(), QString::fromUtf8("inch of water (39.2 °F)"));
    Type(w->InputField(), "2.5");
    EXPECT_EQ(Text(w->ResultField()), "2.50000");
    EXPECT_EQ(w->SignText(), "=");

    // 1e4930 is accepted as input, but its conversion to pascal overflows, which also blanks the
    // sign.
    Type(w->InputField(), "1e4930");
    Pick(w->ToUnitList(), "pascal");
    EXPECT_EQ(Text(w->ResultField()), "Overflow");
    EXPECT_EQ(w->SignText(), "");
    Type(w->InputField(), "-");
    EXPECT_EQ(Text(w->ResultField()), "Invalid Data");
    Type(w->InputField(), "");
    EXPECT_EQ(Text(w->ResultField()), "Missing Data");

    Type(w->InputField(), "12");
    // Three digits reformat only the result: 12 inches of water shows as 2990 pascal, while the
    // typed text stays as it was.
    SetDigits(3);
    EXPECT_EQ(Text(w->ResultField()), "2990");
    EXPECT_EQ(Text(w->InputField()), "12");
}

// Saves the category, units and input to a control file and restores them into a fresh window,
// which recomputes the result. Hand-built records then show that the category text "Len" selects
// Length.
TEST_F(ConverterWndTest, RecordsRestoreByPrefix)
{
    CConverterWnd* w = Make<CConverterWnd>(WT_CONVERTER);
    ASSERT_NE(w, nullptr);
    Pick(w->CategoryList(), "Length");
    Pick(w->FromUnitList(), "inch");
    Pick(w->ToUnitList(), "metre");
    Type(w->InputField(), "10");
    ASSERT_EQ(Text(w->ResultField()), "0.254000");

    CControlFile file;
    ASSERT_TRUE(w->SaveRecords(file, nullptr));
    CConverterWnd* back = Make<CConverterWnd>(WT_CONVERTER);
    ASSERT_TRUE(back->LoadRecords(file, nullptr, nullptr));
    EXPECT_EQ(back->CategoryList()->GetWindowText(), "Length");
    EXPECT_EQ(back->FromUnitList()->GetWindowText(), "inch");
    EXPECT_EQ(Text(back->ResultField()), "0.254000");

    // An empty saved unit text selects nothing new: the category's defaults stay.
    CControlFile blank;
    QString t = QStringLiteral("Len");
    // Only the base-class records are written here; the converter's own records are then added by
    // hand with chosen texts.
    ASSERT_TRUE(w->CBaseWnd::SaveRecords(blank, nullptr));
    blank.AddData(&t, CF_TYPE_TEXT, CConverterWnd::REC_CATEGORY);
    t.clear();
    blank.AddData(&t, CF_TYPE_TEXT, CConverterWnd::REC_FROM_UNIT);
    t = QStringLiteral("zzz");
    // "zzz" matches no unit and, like the empty text, leaves the default selection in place.
    blank.AddData(&t, CF_TYPE_TEXT, CConverterWnd::REC_TO_UNIT);
    t = QStringLiteral("3");
    blank.AddData(&t, CF_TYPE_TEXT, CConverterWnd::REC_INPUT);
    CConverterWnd* third = Make<CConverterWnd>(WT_CONVERTER);
    ASSERT_TRUE(third->LoadRecords(blank, nullptr, nullptr));
    EXPECT_EQ(third->CategoryList()->GetWindowText(), "Length");
    // Checks only that some unit is selected, not which one.
    EXPECT_GE(third->FromUnitList()->GetCurSel(), 0);
    EXPECT_GE(third->ToUnitList()->GetCurSel(), 0);
    EXPECT_EQ(Text(third->InputField()), "3");
}

// Compares the window's symbol area with the same symbol drawn bold and plain on the same
// background. The shown picture must hold as much symbol-coloured ink as the bold drawing and more
// than the plain one. Its lowest inked row must equal the bold one and lie above the picture's
// last row.
TEST_F(ConverterWndTest, UnitSymbolsAreBoldWithTheirLoweredLetters)
{
    CConverterWnd* w = Make<CConverterWnd>(WT_CONVERTER);
    ASSERT_NE(w, nullptr);
    Pick(w->CategoryList(), "Energy");
    Pick(w->FromUnitList(), "calorie (thermochemical)");
    ASSERT_EQ(w->GetSelectedUnitSymbol(true), "cal_th");
    const CRect r = w->GetSymbolRect(true);
    const QImage shown = w->FrameImage().copy(r.ToQRect());
    // The background colour is sampled one pixel in from the corner, where no ink is expected.
    const QColor back = shown.pixelColor(1, 1);
    // The same symbol drawn on the same ground, bold and plain.
    auto drawn = [&](bool bold) {
        QImage img(shown.size(), shown.format());
        img.fill(back);
        QPainter p(&img);
        p.setPen(KitQColor(14));
        DrawMarkedLabelCentered(p, "cal_th", 0, 0, img.width(), img.height(), bold);
        return img;
    };
    // Pixels in (nearly) the symbol colour; the lowest row holding one.
    const QColor symbol = KitQColor(14);
    // Counts a pixel as ink when the summed RGB difference from the symbol colour is under 90,
    // which admits anti-aliased pixels close to that colour.
    auto isInk = [&](const QColor& c) {
        return std::abs(c.red() - symbol.red()) + std::abs(c.green() - symbol.green()) +
                   std::abs(c.blue() - symbol.blue()) < 90;
    };
    // Rows are scanned from top to bottom, so lowest ends at the last row that holds ink. It keeps
    // the caller's starting value of 0 when there is no ink.
    auto ink = [&](const QImage& img, int* lowest) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (isInk(img.pixelColor(x, y))) {
                    ++n;
                    *lowest = y;
                }
        return n;
    };
    int shownLowest = 0, boldLowest = 0, plainLowest = 0;
    const int shownInk = ink(shown, &shownLowest);
    const int boldInk = ink(drawn(true), &boldLowest);
    const int plainInk = ink(drawn(false), &plainLowest);
    EXPECT_EQ(shownInk, boldInk);
    EXPECT_GT(shownInk, plainInk);
    // Nothing of the lowered "t" is cut off at the bottom of its place.
    EXPECT_EQ(shownLowest, boldLowest);
    EXPECT_LT(shownLowest, shown.height() - 1);
}

} // namespace
