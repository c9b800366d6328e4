// The sheet printer as a model: metrics at fixed resolutions, column
// scaling, pagination over the four groups, the header and footer text, the
// print choices in the profile, and drawing a page into an image.
#include "controls/KestrumListModel.h"
#include "platform/drawing/Gdi.h"
#include "platform/framework/DocView.h"
#include "platform/framework/Print.h"
#include "platform/base/Profile.h"
#include "shell/SheetPrinter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A list with the columns of one window-list group and `rows` rows.
class ListOf : public CKestrumListModel {
public:
    ListOf(std::initializer_list<CListColumn> columns, int rows)
    {
        std::vector<CListColumn> cols(columns);
        SetColumnCount(static_cast<int>(cols.size()));
        SetColumns(cols.data());
        for (int r = 0; r < rows; ++r) {
            CKestrumListEntry e(static_cast<int>(cols.size()));
            e.m_strTitle = QStringLiteral("%1) Window").arg(r + 1);
            for (size_t c = 0; c < cols.size(); ++c)
                e.m_cells[c] = QStringLiteral("cell %1.%2").arg(r).arg(c);
            InsertRow(r, e);
        }
    }
};

void ResetPrintSettings()
{
    for (int i = 0; i < kPrintGroupCount; ++i)
        Profile::WriteInt(kPrintSection, QStringLiteral("PrintGroup-%1").arg(i), 1);
    Profile::WriteInt(kPrintSection, QStringLiteral("PrintFont"), 8);
}

struct MetricsCase {
    int dpi, points;
    int a, inset, row, entry, margin, gap, edge;
};

TEST(SheetPrinterTest, MetricsFollowTheResolutionAndFontSize)
{
    const MetricsCase cases[] = {
        {600, 8, 67, 22, 111, 222, 300, 200, 9},
        {96, 8, 11, 3, 17, 34, 48, 32, 1},
        {72, 1, 1, 0, 1, 2, 36, 24, 1},
        {300, 20, 83, 27, 137, 274, 150, 100, 4},
    };
    for (const MetricsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi " << c.points << " pt");
        const CPrintMetrics m = CPrintMetrics::For(c.dpi, c.dpi, c.points);
        EXPECT_EQ(m.fontHeight, c.a);
        EXPECT_EQ(m.textInset, c.inset);
        EXPECT_EQ(m.rowHeight, c.row);
        EXPECT_EQ(m.entryHeight, c.entry);
        EXPECT_EQ(m.marginX, c.margin);
        EXPECT_EQ(m.marginY, c.margin);
        EXPECT_EQ(m.groupGap, c.gap);
        EXPECT_EQ(m.edgeWidth, c.edge);
        EXPECT_EQ(m.lineHeight, c.edge);
    }
}

TEST(SheetPrinterTest, PrepareReadsTheDeviceResolution)
{
    QImage page(5100, 6600, QImage::Format_RGB32); // letter at 600 dpi
    const int dpm = static_cast<int>(600 / 0.0254 + 0.5);
    page.setDotsPerMeterX(dpm);
    page.setDotsPerMeterY(dpm);
    QPainter painter(&page);
    CDC dc(&painter);
    CSheetPrinter printer;
    ASSERT_TRUE(printer.Prepare(&dc));
    EXPECT_EQ(printer.Metrics().fontHeight, 67);
    EXPECT_EQ(printer.Metrics().rowHeight, 111);
    EXPECT_EQ(printer.PageRect(), CRect(0, 0, 5100, 6600));
}

TEST(SheetPrinterTest, ColumnsFillThePrintableWidthAndNeverGoNegative)
{
    ResetPrintSettings();
    ListOf alarms({{165, "Alarm Time", 0}, {100, "Remaining", 0}}, 0);
    ListOf calcs({{0, "A", 0}, {0, "B", 0}, {0, "C", 0}}, 0); // no widths at all
    CSheetPrinter printer;
    printer.TakeSnapshot({&alarms, nullptr, nullptr, &calcs});
    printer.PrepareLayout(96, 96, 816, 1056);
    const int width = 816 - 2 * (48 + 1);
    EXPECT_EQ(printer.Group(0).m_columnWidths, (std::vector<int>{width * 165 / 265, width - width * 165 / 265}));
    EXPECT_EQ(printer.Group(3).m_columnWidths, (std::vector<int>{width / 3, width / 3, width - 2 * (width / 3)}));
    // A missing list keeps the lists pane's caption and columns.
    EXPECT_EQ(printer.Group(1).m_strCaption, QStringLiteral("Count Up Timers"));
    EXPECT_EQ(printer.Group(1).m_columnCaptions.size(), 3u);

    printer.PrepareLayout(96, 96, 50, 1056); // narrower than the margins
    for (int g = 0; g < kPrintGroupCount; ++g)
        for (int w : printer.Group(g).m_columnWidths)
            EXPECT_GE(w, 0);
    EXPECT_GE(printer.LayoutPages().size(), 1u);
}

// Counts items of a kind on a page.
int Count(const std::vector<CPrintItem>& page, CPrintItem::Kind kind, int group)
{
    int n = 0;
    for (const CPrintItem& item : page)
        n += item.kind == kind && item.group == group;
    return n;
}

TEST(SheetPrinterTest, AllGroupsOffGiveOneEmptyPage)
{
    ResetPrintSettings();
    for (int i = 0; i < kPrintGroupCount; ++i)
        Profile::WriteInt(kPrintSection, QStringLiteral("PrintGroup-%1").arg(i), 0);
    ListOf alarms({{165, "Alarm Time", 0}, {100, "Remaining", 0}}, 30);
    CSheetPrinter printer;
    printer.TakeSnapshot({&alarms, nullptr, nullptr, nullptr});
    printer.PrepareLayout(96, 96, 816, 1056);
    const auto pages = printer.LayoutPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].empty());
    CPrintInfo info;
    EXPECT_EQ(printer.RenderPage(nullptr, &info, false), 1);
    ResetPrintSettings();
}

TEST(SheetPrinterTest, EmptyGroupsNeedNoRoomForAnEntry)
{
    ResetPrintSettings();
    // 96 dpi: top 48, head 35, entry 34, gap 32. After the first empty group
    // y = 48 + 35 + 1 + 32 = 116; a bottom of 160 holds a second head (151)
    // but not a head and an entry (185).
    auto layout = [](int calculatorRows) {
        ListOf calcs({{165, "Calculator Type", 0}, {600, "Information", 0}}, calculatorRows);
        ListOf counts({{85, "Until Next", 0}}, 0);
        CSheetPrinter printer;
        printer.TakeSnapshot({nullptr, &counts, nullptr, &calcs});
        printer.SetPrintFlag(0, false);
        printer.SetPrintFlag(2, false);
        printer.PrepareLayout(96, 96, 816, 160 + 48);
        return printer.LayoutPages();
    };
    const auto empty = layout(0);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(Count(empty[0], CPrintItem::GroupCaption, 1), 1);
    EXPECT_EQ(Count(empty[0], CPrintItem::GroupCaption, 3), 1);
    EXPECT_EQ(Count(empty[0], CPrintItem::ColumnHeaders, 3), 1);
    EXPECT_EQ(Count(empty[0], CPrintItem::Line, 3), 1); // the closing line
    const auto one = layout(1);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(Count(one[0], CPrintItem::GroupCaption, 3), 0);
    EXPECT_EQ(Count(one[1], CPrintItem::GroupCaption, 3), 1);
    EXPECT_EQ(Count(one[1], CPrintItem::Entry, 3), 1);
}

TEST(SheetPrinterTest, AGroupSplitOverPagesRepeatsItsHeadersNotItsCaption)
{
    ResetPrintSettings();
    ListOf alarms({{165, "Alarm Time", 0}, {100, "Remaining", 0}}, 40);
    ListOf calcs({{165, "Calculator Type", 0}, {600, "Information", 0}}, 2);
    CSheetPrinter printer;
    printer.TakeSnapshot({&alarms, nullptr, nullptr, &calcs});
    printer.PrepareLayout(96, 96, 816, 1056);
    const CPrintMetrics& m = printer.Metrics();
    const int top = 48, bottom = 1056 - 48;
    const auto pages = printer.LayoutPages();
    ASSERT_GE(pages.size(), 2u);

    // Page 1: caption, headers and as many rows as fit, then the closing line.
    EXPECT_EQ(Count(pages[0], CPrintItem::GroupCaption, 0), 1);
    const int firstPageRows = Count(pages[0], CPrintItem::Entry, 0);
    EXPECT_EQ(firstPageRows, (bottom - top - (m.lineHeight + 2 * m.rowHeight)) / m.entryHeight);
    // Page 2: no caption; a black line at the top, the headers, the rows.
    EXPECT_EQ(Count(pages[1], CPrintItem::GroupCaption, 0), 0);
    ASSERT_GE(pages[1].size(), 3u);
    EXPECT_EQ(pages[1][0].kind, CPrintItem::Line);
    EXPECT_EQ(pages[1][0].y, top);
    EXPECT_EQ(pages[1][1].kind, CPrintItem::ColumnHeaders);
    EXPECT_EQ(pages[1][1].y, top + m.lineHeight);
    EXPECT_EQ(pages[1][2].kind, CPrintItem::Entry);
    EXPECT_EQ(pages[1][2].row, firstPageRows);

    // Every row printed once, in order, and nothing below the bottom margin.
    std::vector<int> rows;
    for (const auto& page : pages)
        for (const CPrintItem& item : page) {
            if (item.kind == CPrintItem::Entry && item.group == 0)
                rows.push_back(item.row);
            EXPECT_LE(item.y, bottom);
        }
    ASSERT_EQ(rows.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(rows[static_cast<size_t>(i)], i);
    // The second group follows on the last page with its caption.
    EXPECT_EQ(Count(pages.back(), CPrintItem::GroupCaption, 3), 1);
    CPrintInfo info;
    EXPECT_EQ(printer.RenderPage(nullptr, &info, false), static_cast<int>(pages.size()));
}

TEST(SheetPrinterTest, FontSizeChangeRepaginatesTheSameSnapshot)
{
    ResetPrintSettings();
    auto alarms = std::make_unique<ListOf>(std::initializer_list<CListColumn>{{165, "Alarm Time", 0}}, 10);
    CSheetPrinter printer;
    printer.TakeSnapshot({alarms.get(), nullptr, nullptr, nullptr});
    alarms.reset(); // the list goes; the snapshot stays
    printer.PrepareLayout(96, 96, 816, 1056);
    EXPECT_EQ(printer.LayoutPages().size(), 1u);
    printer.SetFontSize(40);
    printer.PrepareLayout(96, 96, 816, 1056);
    EXPECT_GT(printer.LayoutPages().size(), 1u);
    EXPECT_EQ(printer.Group(0).m_rows.size(), 10u);
    printer.SetFontSize(500);
    EXPECT_EQ(printer.GetFontSize(), 99);
}

TEST(SheetPrinterTest, PageLabelAndTheStoredChoices)
{
    EXPECT_EQ(CSheetPrinter::PageLabel(QStringLiteral("Bench 3"), 2, 5), QStringLiteral("Bench 3 - Page 2 of 5"));
    EXPECT_EQ(CSheetPrinter::PageLabel(QStringLiteral("100%s %d"), 1, 1), QStringLiteral("100%s %d - Page 1 of 1"));

    struct {
        int stored, read;
    } const fonts[] = {{8, 8}, {0, 1}, {-5, 1}, {99, 99}, {100, 99}, {12, 12}};
    for (const auto& c : fonts) {
        Profile::WriteInt(kPrintSection, QStringLiteral("PrintFont"), c.stored);
        EXPECT_EQ(CSheetPrinter::ReadFontSetting(), c.read) << c.stored;
    }
    CSheetPrinter printer;
    printer.SetPrintFlag(1, false);
    printer.SetFontSize(14);
    printer.SaveSettings();
    EXPECT_EQ(CSheetPrinter::ReadGroupSetting(0), 1);
    EXPECT_EQ(CSheetPrinter::ReadGroupSetting(1), 0);
    EXPECT_EQ(CSheetPrinter::ReadFontSetting(), 14);
    ResetPrintSettings();
}

TEST(SheetPrinterTest, DrawsBandsHeaderAndFooterIntoAPage)
{
    ResetPrintSettings();
    ListOf alarms({{165, "Alarm Time", 0}, {100, "Remaining", 0}}, 3);
    CSheetPrinter printer;
    printer.TakeSnapshot({&alarms, nullptr, nullptr, nullptr});
    printer.SetDocumentTitle(QStringLiteral("Bench"));
    QImage page(816, 1056, QImage::Format_RGB32);
    page.setDotsPerMeterX(3780);
    page.setDotsPerMeterY(3780);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        CDC dc(&painter);
        ASSERT_TRUE(printer.Prepare(&dc));
        CPrintInfo info;
        info.m_nCurPage = 1;
        EXPECT_EQ(printer.RenderPage(&dc, &info, true), 1); // the last page answers the count
    }
    const CPrintMetrics& m = printer.Metrics();
    const int top = m.marginY;
    // The caption band of the first group, its left edge black.
    EXPECT_EQ(page.pixel(400, top + m.lineHeight + 1) & 0xffffff, 0xa0a0ffu);
    EXPECT_EQ(page.pixel(m.marginX, top + m.lineHeight + 1) & 0xffffff, 0u);
    // The header band of the columns, and a white cells band.
    EXPECT_EQ(page.pixel(700, top + m.lineHeight + m.rowHeight + 1) & 0xffffff, 0xc8c8ffu);
    const int entry = top + m.lineHeight + 2 * m.rowHeight;
    EXPECT_EQ(page.pixel(790 - m.marginX, entry + 1) & 0xffffff, 0xe6e6ffu);
    // Something written in the header band at the top left.
    bool ink = false;
    for (int y = 0; y < m.marginY && !ink; ++y)
        for (int x = m.marginX; x < m.marginX + 100 && !ink; ++x)
            ink = (page.pixel(x, y) & 0xffffff) != 0xffffffu;
    EXPECT_TRUE(ink);
}

TEST(SheetPrinterTest, HeaderAndFooterStayAtEightPointWhateverTheTableFont)
{
    ResetPrintSettings();
    auto render = [](int points) {
        CSheetPrinter printer;
        printer.TakeSnapshot({nullptr, nullptr, nullptr, nullptr});
        printer.SetDocumentTitle(QStringLiteral("Bench"));
        printer.SetPrintTime(CMsTime(1700000000, 0));
        printer.SetFontSize(points);
        QImage page(816, 1056, QImage::Format_RGB32);
        page.setDotsPerMeterX(3780);
        page.setDotsPerMeterY(3780);
        page.fill(Qt::white);
        QPainter painter(&page);
        CDC dc(&painter);
        EXPECT_TRUE(printer.Prepare(&dc));
        CPrintInfo info;
        printer.RenderPage(&dc, &info, true);
        painter.end();
        return page;
    };
    const QImage eight = render(8), twenty = render(20);
    const int margin = 48;
    EXPECT_EQ(eight.copy(0, 0, 816, margin), twenty.copy(0, 0, 816, margin));
    EXPECT_EQ(eight.copy(0, 1056 - margin, 816, margin), twenty.copy(0, 1056 - margin, 816, margin));
    EXPECT_NE(eight.copy(0, margin, 816, 200), twenty.copy(0, margin, 816, 200)); // the table itself grew
}

} // namespace

// A long title gives way in the header and footer: the date stays whole
// where a short title leaves it, and the page number and count are printed
// clear of it, so that they still tell the pages apart.
TEST(SheetPrinterTest, ALongTitleLeavesThePageNumberAndTheDateWhole)
{
    ResetPrintSettings();
    constexpr int kWidth = 816, kHeight = 1056, kMargin = 48;
    // The header and footer bands of one page, side by side.
    auto bands = [](const QString& title, int rows, int page, int* pageCount) {
        ListOf alarms({{165, "Alarm Time", 0}, {100, "Remaining", 0}}, rows);
        CSheetPrinter printer;
        printer.TakeSnapshot({&alarms, nullptr, nullptr, nullptr});
        printer.SetDocumentTitle(title);
        printer.SetPrintTime(CMsTime(1700000000, 0));
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            CDC dc(&painter);
            EXPECT_TRUE(printer.Prepare(&dc));
            CPrintInfo info;
            *pageCount = printer.RenderPage(nullptr, &info, false);
            info.m_nCurPage = static_cast<unsigned>(page);
            printer.RenderPage(&dc, &info, true);
        }
        QImage out(kWidth, 2 * kMargin, QImage::Format_RGB32);
        QPainter join(&out);
        join.drawImage(0, 0, image.copy(0, 0, kWidth, kMargin));
        join.drawImage(0, kMargin, image.copy(0, kHeight - kMargin, kWidth, kMargin));
        return out;
    };
    auto blankColumn = [](const QImage& image, int x) {
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xffffff) != 0xffffffu)
                return false;
        return true;
    };
    // Rows enough for a job of two and of three pages.
    auto rowsFor = [&](int pages) {
        for (int rows = 1; rows < 500; ++rows) {
            int count = 0;
            bands(QStringLiteral("Bench"), rows, 1, &count);
            if (count == pages)
                return rows;
        }
        return -1;
    };
    const int two = rowsFor(2), three = rowsFor(3);
    ASSERT_GT(two, 0);
    ASSERT_GT(three, 0);

    // With a short title the date starts right of the widest gap.
    int count = 0;
    const QImage shortTitle = bands(QStringLiteral("Bench"), two, 1, &count);
    int dateLeft = 0, bestGap = 0;
    for (int x = 0, run = 0; x < kWidth; ++x) {
        run = blankColumn(shortTitle, x) ? run + 1 : 0;
        if (run > bestGap) {
            bestGap = run;
            dateLeft = x + 1;
        }
    }
    ASSERT_GT(bestGap, 100);
    ASSERT_LT(dateLeft, kWidth - kMargin);
    const QImage date = shortTitle.copy(dateLeft, 0, kWidth - dateLeft, 2 * kMargin);

    const QString words = QStringLiteral("Buffer exchange of the membrane proteins ");
    // A title that would run under the date, one that would push the page
    // number off the page, and one of many lines' length.
    for (const QString& title : {words + words + words.left(28), words.repeated(3), words.repeated(12)}) {
        SCOPED_TRACE(testing::Message() << "a title of " << title.size() << " characters");
        const QImage page1of2 = bands(title, two, 1, &count);
        // The date is as it stands beside a short title, with blank room
        // before it.
        EXPECT_TRUE(page1of2.copy(dateLeft, 0, kWidth - dateLeft, 2 * kMargin) == date);
        int blank = 0;
        for (int x = dateLeft - 8; x < dateLeft; ++x)
            blank += blankColumn(page1of2, x) ? 1 : 0;
        EXPECT_EQ(blank, 8);
        // The page number and the page count both show.
        EXPECT_FALSE(bands(title, two, 2, &count) == page1of2);
        EXPECT_FALSE(bands(title, three, 1, &count) == page1of2);
        // The title, cut short, fills the room up to there.
        bool ink = false;
        for (int x = dateLeft - 120; x < dateLeft - 8 && !ink; ++x)
            ink = !blankColumn(page1of2, x);
        EXPECT_TRUE(ink);
    }
}
