#include "controls/CommandsLayout.h"
#include "controls/SpinLogic.h"

#include <gtest/gtest.h>

namespace {

TEST(SpinLogic, StepWrapsOrStops)
{
    EXPECT_EQ(StepWithin(59, 1, 0, 59, true), 0);
    EXPECT_EQ(StepWithin(0, -1, 0, 59, true), 59);
    EXPECT_EQ(StepWithin(59, 1, 0, 59, false), 59);
    EXPECT_EQ(StepWithin(0, -1, 0, 59, false), 0);
    EXPECT_EQ(StepWithin(0, 0, 1, 12, true), 12); // an emptied 1..12 field
    EXPECT_EQ(StepWithin(0, 0, 1, 12, false), 1);
    EXPECT_EQ(StepWithin(30, 1, 0, 59, true), 31);
    EXPECT_EQ(StepWithin(INT_MAX, 1, 0, 59, true), 0);
    EXPECT_EQ(FormatSpinNumber(0, true, 2), QString("00"));
    EXPECT_EQ(FormatSpinNumber(7, true, 2), QString("07"));
    EXPECT_EQ(FormatSpinNumber(123, true, 2), QString("123"));
    EXPECT_EQ(FormatSpinNumber(7, false, 2), QString("7"));
}

TEST(SpinLogic, TwelveHourConversions)
{
    const struct {
        int hour24;
        int hour12;
        bool pm;
    } table[] = {{0, 12, false}, {1, 1, false}, {11, 11, false}, {12, 12, true}, {13, 1, true}, {23, 11, true}};
    for (const auto& c : table) {
        EXPECT_EQ(ToTwelveHour(c.hour24), (CTwelveHour{c.hour12, c.pm})) << c.hour24;
        EXPECT_EQ(FromTwelveHour(c.hour12, c.pm), c.hour24) << c.hour24;
    }
}

TEST(SpinLogic, SelectorRowWidths)
{
    EXPECT_EQ(TimeSelectorRowWidth(30, true, true), 146);
    EXPECT_EQ(TimeSelectorRowWidth(30, false, false), 159);
}

TEST(CommandStripLayout, ShrinksInProportionAndStretchesToTheEdge)
{
    const std::vector<CCommandSlot> stretching = {{74, 20, false}, {90, 20, true}};
    EXPECT_EQ(CommandSlotsTotalWidth(stretching), 169);
    const double s = (120.0 - 5) / (169 - 5);
    auto r = LayoutCommandSlots(stretching, 130, 26, true);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], CRect(5, 3, 5 + int(74 * s), 23));
    EXPECT_EQ(r[1].left, 5 + int(74 * s) + 5);
    EXPECT_EQ(r[1].right, 125);
    // The stretching entry reaches 5 pixels from the right edge at any width.
    for (int w : {300, 800})
        EXPECT_EQ(LayoutCommandSlots(stretching, w, 26, true)[1].right, w - 5);

    const std::vector<CCommandSlot> centred = {{74, 20, false}, {90, 20, false}};
    r = LayoutCommandSlots(centred, 130, 26, false);
    EXPECT_EQ(r[0].left, 5); // squeezed: T becomes W, so centring adds nothing
    EXPECT_EQ(r[1].Width(), int(90 * s));
    r = LayoutCommandSlots(centred, 400, 26, false);
    EXPECT_EQ(r[0].left, (390 - 169) / 2 + 5);
    EXPECT_EQ(r[1], CRect(r[0].left + 79, 3, r[0].left + 79 + 90, 23));
    // Far too narrow: the scale stops at 0.
    r = LayoutCommandSlots(centred, 5, 26, false);
    EXPECT_EQ(r[0].Width(), 0);
    EXPECT_TRUE(LayoutCommandSlots({}, 100, 26, false).empty());
}

} // namespace

#include "controls/ControlLogic.h"

namespace {

TEST(ControlLogic, LinkAddresses)
{
    const std::pair<const char*, const char*> table[] = {
        {"http://example.com/a", "http://example.com/a"},
        {"https://example.com", "https://example.com"},
        {"HTTPS://example.com", "HTTPS://example.com"},
        {"www.example.com/help", "http://www.example.com/help"},
        {"ftp://example.com", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"", nullptr},
    };
    for (const auto& [in, out] : table) {
        QString url;
        const bool ok = PrepareLinkAddress(in, &url);
        EXPECT_EQ(ok, out != nullptr) << in;
        if (out) {
            EXPECT_EQ(url, QString(out)) << in;
        }
    }
}

TEST(ControlLogic, HoverColour)
{
    EXPECT_EQ(LightenForHover(RGB(0, 0, 180)), RGB(70, 70, 250));
    EXPECT_EQ(LightenForHover(RGB(184, 185, 255)), RGB(254, 255, 255));
}

TEST(ControlLogic, InsertPlans)
{
    // Plain insertion over a selection.
    auto p = PlanInsert("hello world", "XY", 6, 11, false, 0, 0);
    EXPECT_EQ(p.wouldBe, QString("hello XY"));
    EXPECT_EQ(p.caret, 8);
    // Moving "hello" to the end: the caret ends after the moved text.
    p = PlanInsert("hello world", "hello", 11, 11, true, 0, 5);
    EXPECT_TRUE(p.isMove);
    EXPECT_EQ(p.wouldBe, QString(" worldhello"));
    EXPECT_EQ(p.caret, 11);
    // Moving "world" to the front.
    p = PlanInsert("hello world", "world", 0, 0, true, 6, 11);
    EXPECT_EQ(p.wouldBe, QString("worldhello "));
    EXPECT_EQ(p.caret, 5);
    // A drop that touches its own source is no move.
    p = PlanInsert("hello world", "hello", 5, 5, true, 0, 5);
    EXPECT_FALSE(p.isMove);
    EXPECT_EQ(p.wouldBe, QString("hellohello world"));
}

TEST(ControlLogic, FirstLetter)
{
    const QStringList ampm = {"AM", "PM"};
    EXPECT_EQ(MatchFirstLetter(ampm, 'p'), 1);
    EXPECT_EQ(MatchFirstLetter(ampm, 'A'), 0);
    EXPECT_EQ(MatchFirstLetter(ampm, 'x'), -1);
    EXPECT_EQ(MatchFirstLetter({"", "b"}, 'b'), 1);
}


// Where the strip may grow, entries that do not fit side by side go on to
// more rows at their own widths; a label stays with the field it names.
TEST(CommandStripLayout, WrapsIntoRowsKeepingALabelWithItsField)
{
    // A box, two buttons, a label and a stretching field: 60 + 74 + 74 + 35 + 90 and four gaps = 353.
    const std::vector<CCommandSlot> strip = {
        {60, 16, false}, {74, 20, false}, {74, 20, false}, {35, 20, false, true}, {90, 20, true}};
    struct Case {
        int width;
        std::vector<size_t> starts;
    };
    const Case cases[] = {
        {363, {0}},          // fits: one row, as without rows
        {362, {0, 3}},       // the label does not fit beside the field: both go on
        {230, {0, 3}},       // box and buttons (218) still fit a row
        {220, {0, 2}},       // the second button goes on; label and field follow it (209)
        {100, {0, 1, 2, 3}}, // a label wider with its field than the row still stays with it
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandRowStarts(strip, c.width), c.starts) << c.width;

    const std::vector<CRect> r = LayoutCommandRows(strip, 362, 26, true);
    ASSERT_EQ(r.size(), strip.size());
    EXPECT_EQ(r[0], CRect(5, 5, 65, 21));
    EXPECT_EQ(r[2], CRect(149, 3, 223, 23)) << "entries keep their widths";
    EXPECT_EQ(r[3], CRect(5, 29, 40, 49)) << "the second row starts at the left";
    EXPECT_EQ(r[4], CRect(45, 29, 357, 49)) << "the field stretches to the edge";
    EXPECT_EQ(LayoutCommandRows(strip, 363, 26, true), LayoutCommandSlots(strip, 363, 26, true));
}

} // namespace
