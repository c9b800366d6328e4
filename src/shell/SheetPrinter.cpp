/*
 * Prints a sheet's window lists from a snapshot copied into four groups. TakeSnapshot fills each
 * group's caption, column captions, widths and rows, and reads the print flags and the font size
 * from the profile. Prepare makes the fonts and, through PrepareLayout, derives the metrics from
 * the device's resolution and rescales the column widths to the printable width. LayoutPages turns
 * the flagged groups into per-page lists of items with their y positions. RenderPage lays them out
 * again on each call, then draws the header, the footer and the items of one page with the fonts
 * Prepare made.
 */
#include "shell/SheetPrinter.h"

#include "controls/ListMan.h"
#include "controls/WndListCtrl.h"
#include "platform/drawing/Gdi.h"
#include "platform/framework/DocView.h"
#include "platform/framework/Print.h"
#include "platform/base/Profile.h"
#include "shell/TimeText.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// v x mul / div, rounded to the nearest integer (halves away from zero).
int MulDivRound(int v, int mul, int div)
{
    // A zero divisor answers -1; here the divisor is always 72 or a resolution that
    // CPrintMetrics::For keeps at 1 or more.
    if (div == 0)
        return -1;
    // Computed in double so v x mul cannot overflow int; 8 pt at 96 dpi gives 8 x 96 / 72 = 10.67,
    // which rounds to 11.
    return static_cast<int>(std::llround(static_cast<double>(v) * mul / div));
}

// One line, centred vertically, '&' printed as it is, and a word that does not fit cut short with
// an ellipsis.
constexpr unsigned kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_WORD_ELLIPSIS;

QString Section() { return QString::fromLatin1(kPrintSection); }

// Replaces `font` with a new Arial of the given weight, destroying the one it held; false when it
// cannot be made, the unmade object staying in `font`.
bool MakeFont(std::unique_ptr<CFont>& font, int height, int weight)
{
    font = std::make_unique<CFont>();
    // The negative height asks for a character height of `height` pixels rather than a cell
    // height, as GDI reads a negative font height.
    return font->CreateFont(-height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, QStringLiteral("Arial"));
}

} // namespace

// ---------------------------------------------------------------- groups

void CPrintingGroup::Assign(const QString& caption, const CKestrumListModel& list)
{
    // Clearing first keeps a second Assign from appending to the columns and rows of the first.
    Clear();
    m_strCaption = caption;
    for (int c = 0; c < list.GetColumnCount(); ++c) {
        m_columnCaptions.push_back(list.GetColumn(c).caption);
        m_columnWidths.push_back(list.GetColumn(c).width);
    }
    m_rows.reserve(static_cast<size_t>(list.GetRowCount()));
    for (int r = 0; r < list.GetRowCount(); ++r)
        m_rows.push_back(list.GetEntry(r));
}

void CPrintingGroup::Clear()
{
    m_strCaption.clear();
    m_rows.clear();
    m_columnCaptions.clear();
    m_columnWidths.clear();
}

// ---------------------------------------------------------------- metrics

CPrintMetrics CPrintMetrics::For(int dpiX, int dpiY, int pointSize)
{
    // Example at 600 dpi and 8 pt: a = 67, textInset 22, rowHeight 111, entryHeight 222, margins
    // 300, groupGap 200, edgeWidth and lineHeight 9; entryHeight always comes out as exactly two
    // row heights.
    CPrintMetrics m;
    // A resolution of zero or less becomes 1, so m.dpiY can serve as a divisor in DrawItem.
    m.dpiX = std::max(1, dpiX);
    m.dpiY = std::max(1, dpiY);
    // abs keeps the height positive even for a negative point size.
    m.fontHeight = std::abs(MulDivRound(pointSize, m.dpiY, 72));
    const int a = m.fontHeight;
    m.textInset = a / 3;
    m.rowHeight = a + 2 * (a / 3);
    m.entryHeight = 2 * a + 4 * (a / 3);
    m.marginX = m.dpiX / 2;
    m.marginY = m.dpiY / 2;
    m.groupGap = std::max(1, m.dpiY / 3);
    m.edgeWidth = std::max(1, m.dpiX / 64);
    m.lineHeight = std::max(1, m.dpiY / 64);
    return m;
}

// ---------------------------------------------------------------- printer

CSheetPrinter::CSheetPrinter()
{
    // Captions come from the static container table, and the metrics are those of a 96 dpi screen
    // until Prepare or PrepareLayout runs.
    const auto& table = CListMan::ContainerTable();
    for (int i = 0; i < kPrintGroupCount; ++i)
        m_groups[static_cast<size_t>(i)].m_strCaption = QString::fromLatin1(table[static_cast<size_t>(i)].caption);
    m_metrics = CPrintMetrics::For(96, 96, m_nFontSize);
}

CSheetPrinter::~CSheetPrinter() = default;

void CSheetPrinter::TakeSnapshot(const CListMan& lists, const IListedSheet* sheet)
{
    // A null sheet leaves every model null, so each group gets the table's caption and columns and
    // no rows.
    std::array<const CKestrumListModel*, kPrintGroupCount> models{};
    for (int i = 0; i < kPrintGroupCount; ++i)
        if (CListContainer* container = lists.GetContainerAt(i))
            models[static_cast<size_t>(i)] = sheet ? container->GetList(sheet) : nullptr;
    // The delegate resets each caption to the table's, so a container's own non-empty caption has
    // to be applied after it.
    TakeSnapshot(models);
    for (int i = 0; i < kPrintGroupCount; ++i)
        if (CListContainer* container = lists.GetContainerAt(i); container && !container->GetCaption().isEmpty())
            m_groups[static_cast<size_t>(i)].m_strCaption = container->GetCaption();
}

void CSheetPrinter::TakeSnapshot(const std::array<const CKestrumListModel*, kPrintGroupCount>& lists)
{
    // The print time is fixed here, so the header and footer of every page show the same moment.
    m_printTime = CMsTime::Now();
    const auto& table = CListMan::ContainerTable();
    for (int i = 0; i < kPrintGroupCount; ++i) {
        CPrintingGroup& group = m_groups[static_cast<size_t>(i)];
        const auto& info = table[static_cast<size_t>(i)];
        const QString caption = QString::fromLatin1(info.caption);
        // A given list is copied whole; a null one gets the columns of its table entry and no
        // rows.
        if (const CKestrumListModel* list = lists[static_cast<size_t>(i)]) {
            group.Assign(caption, *list);
        } else {
            group.Clear();
            group.m_strCaption = caption;
            for (const CListColumn& column : info.columns) {
                group.m_columnCaptions.push_back(column.caption);
                group.m_columnWidths.push_back(column.width);
            }
        }
        group.m_bPrint = ReadGroupSetting(i);
    }
    // The stored size replaces any size set by SetFontSize before the snapshot.
    m_nFontSize = ReadFontSetting();
}

void CSheetPrinter::ClearGroups()
{
    for (CPrintingGroup& group : m_groups)
        group.Clear();
}

int CSheetPrinter::ReadFontSetting()
{
    const int size = Profile::GetInt(Section(), QStringLiteral("PrintFont"), kDefaultPrintFont);
    // Example: a stored 0 prints at 1 pt, a stored 150 at 99 pt.
    return std::clamp(size, kMinPrintFont, kMaxPrintFont);
}

int CSheetPrinter::ReadGroupSetting(int group)
{
    // A group never stored prints (default 1), and any non-zero value counts as 1; group 2 reads
    // the entry "PrintGroup-2".
    return Profile::GetInt(Section(), QStringLiteral("PrintGroup-%1").arg(group), 1) != 0 ? 1 : 0;
}

void CSheetPrinter::SaveSettings() const
{
    // Flags are written as 0 or 1 under the keys ReadGroupSetting reads, so a later snapshot gets
    // them back.
    for (int i = 0; i < kPrintGroupCount; ++i)
        Profile::WriteInt(Section(), QStringLiteral("PrintGroup-%1").arg(i), m_groups[static_cast<size_t>(i)].m_bPrint);
    Profile::WriteInt(Section(), QStringLiteral("PrintFont"), m_nFontSize);
}

void CSheetPrinter::SetFontSize(int points) { m_nFontSize = std::clamp(points, kMinPrintFont, kMaxPrintFont); }

int CSheetPrinter::GetPrintFlag(int group) const
{
    // A group outside 0..kPrintGroupCount-1 answers 0, as if not printed; SetPrintFlag ignores
    // such a group.
    return group >= 0 && group < kPrintGroupCount ? m_groups[static_cast<size_t>(group)].m_bPrint : 0;
}

void CSheetPrinter::SetPrintFlag(int group, bool print)
{
    if (group >= 0 && group < kPrintGroupCount)
        m_groups[static_cast<size_t>(group)].m_bPrint = print ? 1 : 0;
}

QString CSheetPrinter::PageLabel(const QString& title, int page, int pageCount)
{
    // Composed, never used as a format: a title may hold '%'.
    return title + QStringLiteral(" - Page ") + QString::number(page) + QStringLiteral(" of ") +
           QString::number(pageCount);
}

QString CSheetPrinter::FitPageLabel(const QString& title, int page, int pageCount, int width,
                                    const std::function<int(const QString&)>& measure)
{
    // The whole label is used when it fits.
    const QString full = PageLabel(title, page, pageCount);
    if (measure(full) <= width)
        return full;
    // The longest head of the title that leaves room for the ellipsis and
    // the whole page number.
    const QString tail = QStringLiteral("...") + PageLabel(QString(), page, pageCount);
    // Binary search for the head's length, which assumes a longer text never measures narrower;
    // every head longer than hi is known not to fit.
    int lo = 0, hi = static_cast<int>(title.size());
    while (lo < hi) {
        // mid rounds up so that lo = mid always moves and the loop ends. Example: "Budget" with
        // room for three letters: mid 3 fits (lo 3), mid 5 and 4 do not (hi 4, then 3), giving
        // "Bud... - Page 2 of 5".
        const int mid = (lo + hi + 1) / 2;
        if (measure(title.left(mid) + tail) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    // A cut between the halves of a surrogate pair drops the lone high half as well.
    if (lo > 0 && title.at(lo - 1).isHighSurrogate())
        --lo;
    // When even the bare tail is too wide, lo is 0 and the tail alone comes back, wider than
    // `width`.
    return title.left(lo) + tail;
}

void CSheetPrinter::DeleteFonts()
{
    m_captionFont.reset();
    m_titleFont.reset();
    m_headerFont.reset();
    m_cellFont.reset();
}

bool CSheetPrinter::Prepare(CDC* dc)
{
    // Fonts of an earlier device go first, so a null device or a failure leaves none.
    DeleteFonts();
    if (!dc)
        return false;
    // MM_TEXT makes one logical unit one device pixel, which the dpi-based metrics and the page
    // size in pixels assume.
    dc->SetMapMode(MM_TEXT);
    const int dpiX = dc->GetDeviceCaps(LOGPIXELSX);
    const int dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    // All four fonts share this height; the caption, title and header fonts are bold, the cell
    // font normal.
    const int a = CPrintMetrics::For(dpiX, dpiY, m_nFontSize).fontHeight;
    if (!MakeFont(m_captionFont, a, FW_BOLD) || !MakeFont(m_titleFont, a, FW_BOLD) ||
        !MakeFont(m_headerFont, a, FW_BOLD) || !MakeFont(m_cellFont, a, FW_NORMAL)) {
        // Fonts made before the failing one are dropped too, so none is kept.
        DeleteFonts();
        return false;
    }
    // HORZRES and VERTRES give the printable area in pixels, which becomes m_rcPage.
    PrepareLayout(dpiX, dpiY, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
    return true;
}

void CSheetPrinter::PrepareLayout(int dpiX, int dpiY, int pageWidth, int pageHeight)
{
    // The font size at this moment decides the metrics, so LayoutPages follows a later SetFontSize
    // only after another call.
    m_metrics = CPrintMetrics::For(dpiX, dpiY, m_nFontSize);
    m_rcPage = CRect(0, 0, std::max(0, pageWidth), std::max(0, pageHeight));
    // The columns are rescaled in place: afterwards the widths in the groups are device pixels
    // adding up to the printable width.
    ScaleColumns();
}

void CSheetPrinter::ScaleColumns()
{
    // A page narrower than its margins prints columns of no width, never
    // of a negative one.
    const int width = std::max(0, m_rcPage.right - 2 * (m_metrics.marginX + m_metrics.edgeWidth) - m_rcPage.left);
    for (CPrintingGroup& group : m_groups) {
        std::vector<int>& widths = group.m_columnWidths;
        const int n = static_cast<int>(widths.size());
        if (n == 0)
            continue;
        // The sum is long long so many wide columns cannot overflow it; negative widths count as
        // 0.
        long long sum = 0;
        for (int& w : widths) {
            w = std::max(0, w);
            sum += w;
        }
        int used = 0;
        for (int i = 0; i < n - 1; ++i) {
            // Columns of no width at all share the page evenly.
            int& w = widths[static_cast<size_t>(i)];
            // Each column but the last is scaled and truncated. Example: widths 100, 200, 100 (sum
            // 400) on 4182 give 1045 and 2091; three columns all of width 0 give 1394 each.
            w = sum > 0 ? static_cast<int>(static_cast<double>(w) * width / static_cast<double>(sum)) : width / n;
            used += widths[static_cast<size_t>(i)];
        }
        // The last column takes what the truncation left, so the columns add up to `width`: 4182 -
        // 3136 = 1046.
        widths[static_cast<size_t>(n - 1)] = std::max(0, width - used);
    }
}

// Pure layout from m_metrics, m_rcPage, the print flags and the row counts; nothing is drawn and
// no device is needed.
std::vector<std::vector<CPrintItem>> CSheetPrinter::LayoutPages() const
{
    const CPrintMetrics& m = m_metrics;
    const int top = m_rcPage.top + m.marginY;
    const int bottom = m_rcPage.bottom - m.marginY;
    // A group's head is its top black line, caption band and column header band: at 600 dpi, 9 + 2
    // x 111 = 231.
    const int head = m.lineHeight + 2 * m.rowHeight;
    // Starting with one page means that with no flagged group the page count is still 1.
    std::vector<std::vector<CPrintItem>> pages(1);
    auto put = [&](CPrintItem::Kind kind, int group, int row, int y) { pages.back().push_back({kind, group, row, y}); };
    auto newPage = [&] { pages.emplace_back(); };

    std::vector<int> printed;
    // Only flagged groups are laid out, in group order; k counts among them to know whether a gap
    // follows.
    for (int i = 0; i < kPrintGroupCount; ++i)
        if (m_groups[static_cast<size_t>(i)].m_bPrint)
            printed.push_back(i);

    int y = top;
    for (size_t k = 0; k < printed.size(); ++k) {
        const int g = printed[k];
        const int n = static_cast<int>(m_groups[static_cast<size_t>(g)].m_rows.size());
        // 1. The group's head and first entry must fit, unless the page is new.
        if (y != top && y + head + (n > 0 ? m.entryHeight : 0) > bottom) {
            // Only a page already used is given up: a group started at the top stays there even
            // when its head and first entry overrun the bottom.
            newPage();
            y = top;
        }
        // 2. Caption and column headers.
        put(CPrintItem::GroupCaption, g, -1, y);
        // The headers sit below the caption's black line and caption band.
        put(CPrintItem::ColumnHeaders, g, -1, y + m.lineHeight + m.rowHeight);
        int h = y + head;
        bool broken = false;
        // 3. The first entry goes below its head whatever happens.
        if (n > 0) {
            put(CPrintItem::Entry, g, 0, h);
            h += m.entryHeight;
            // The first entry stays on this page even past the bottom; the break comes after it,
            // and broken makes what follows start the new page.
            if (h > bottom) {
                put(CPrintItem::Line, g, -1, h - m.entryHeight);
                newPage();
                h = top;
                broken = true;
            }
        }
        // 4. The other entries; a group continued on a new page repeats its
        // column headers below a black line, not its caption.
        for (int r = 1; r < n;) {
            // At the top of a new page no fit is checked: line, headers and entry are placed
            // together. At 600 dpi from top 300: line at 300, headers at 309, entry at 420, next h
            // 642.
            if (broken) {
                put(CPrintItem::Line, g, -1, h);
                put(CPrintItem::ColumnHeaders, g, -1, h + m.lineHeight);
                put(CPrintItem::Entry, g, r, h + m.lineHeight + m.rowHeight);
                h += m.lineHeight + m.rowHeight + m.entryHeight;
                broken = false;
                ++r;
            } else if (h + m.entryHeight > bottom) {
                put(CPrintItem::Line, g, -1, h);
                newPage();
                h = top;
                broken = true;
            } else {
                put(CPrintItem::Entry, g, r, h);
                h += m.entryHeight;
                ++r;
            }
        }
        // 5. The closing line.
        put(CPrintItem::Line, g, -1, h);
        // The next group starts below the closing line.
        y = h + m.lineHeight;
        // 6. The gap before the next group.
        if (k + 1 < printed.size()) {
            y += m.groupGap;
            // A gap that runs past the bottom starts a new page; one that ends above it leaves
            // step 1 to decide.
            if (y > bottom) {
                newPage();
                y = top;
            }
        }
    }
    return pages;
}

int CSheetPrinter::RenderPage(CDC* dc, CPrintInfo* info, bool draw)
{
    // The layout is made on every call, so print flags changed between calls change the pages at
    // once.
    const std::vector<std::vector<CPrintItem>> pages = LayoutPages();
    const int count = static_cast<int>(pages.size());
    // Counting touches neither dc nor info.
    if (!draw)
        return count;
    if (!dc || !info)
        return 0;
    // Pages are numbered from 1; a page outside 1..count draws nothing and answers 0.
    const int page = static_cast<int>(info->m_nCurPage);
    if (page < 1 || page > count)
        return 0;
    // SaveDC and RestoreDC put back the background mode, fonts and colours changed while drawing
    // the page.
    const int saved = dc->SaveDC();
    dc->SetBkMode(TRANSPARENT);
    DrawHeaderFooter(dc, page, count);
    for (const CPrintItem& item : pages[static_cast<size_t>(page - 1)])
        DrawItem(dc, item);
    dc->RestoreDC(saved);
    return page == count ? count : 0;
}

// ---------------------------------------------------------------- drawing

CRect CSheetPrinter::BandRect(int y, int height) const
{
    // A band spans the page between the side margins, from y down by height.
    return CRect(m_rcPage.left + m_metrics.marginX, y, m_rcPage.right - m_metrics.marginX, y + height);
}

void CSheetPrinter::DrawBand(CDC* dc, int y, int height, COLORREF fill)
{
    // The fill covers the band; the black edges are then drawn over its outer edgeWidth on each
    // side.
    const CRect band = BandRect(y, height);
    dc->FillSolidRect(band, fill);
    const int edge = m_metrics.edgeWidth;
    dc->FillSolidRect(band.left, band.top, edge, band.Height(), kEdge);
    dc->FillSolidRect(band.right - edge, band.top, edge, band.Height(), kEdge);
}

void CSheetPrinter::DrawBlackLine(CDC* dc, int y) { dc->FillSolidRect(BandRect(y, m_metrics.lineHeight), kEdge); }

void CSheetPrinter::DrawText(CDC* dc, const QString& text, CRect rect, CFont* font)
{
    // A cell narrower than two text insets, or a column scaled to no width, gets no text.
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    // With no font the DC's current one draws; the old font is put back only when one was
    // selected.
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    dc->SetTextColor(RGB(0, 0, 0));
    dc->DrawText(text, &rect, kTextFormat);
    if (old)
        dc->SelectObject(old);
}

void CSheetPrinter::DrawCells(CDC* dc, int y, const CPrintingGroup& group, const std::vector<QString>& texts,
                              CFont* font)
{
    const CPrintMetrics& m = m_metrics;
    // x starts inside the band's left edge and moves by each scaled column width.
    int x = BandRect(y, m.rowHeight).left + m.edgeWidth;
    for (size_t i = 0; i < group.m_columnWidths.size(); ++i) {
        const int w = group.m_columnWidths[i];
        // From the second column on, a separator edgeWidth wide is drawn over the end of the
        // previous column, in the title band's colour.
        if (i > 0)
            dc->FillSolidRect(x - m.edgeWidth, y, m.edgeWidth, m.rowHeight, kTitleBand);
        // Fewer texts than columns leave the last cells empty; texts beyond the columns are not
        // drawn.
        if (i < texts.size())
            DrawText(dc, texts[i], CRect(x + m.textInset, y, x + w - m.textInset, y + m.rowHeight), font);
        x += w;
    }
}

void CSheetPrinter::DrawItem(CDC* dc, const CPrintItem& item)
{
    const CPrintMetrics& m = m_metrics;
    // item.group comes from LayoutPages, which uses only indices of flagged groups.
    const CPrintingGroup& group = m_groups[static_cast<size_t>(item.group)];
    switch (item.kind) {
    case CPrintItem::Line: DrawBlackLine(dc, item.y); break;
    case CPrintItem::GroupCaption: {
        DrawBlackLine(dc, item.y);
        const int y = item.y + m.lineHeight;
        DrawBand(dc, y, m.rowHeight, kCaptionBand);
        CRect text = BandRect(y, m.rowHeight);
        text.DeflateRect(m.edgeWidth + m.textInset, 0);
        DrawText(dc, group.m_strCaption, text, m_captionFont.get());
        break;
    }
    case CPrintItem::ColumnHeaders:
        DrawBand(dc, item.y, m.rowHeight, kHeaderBand);
        DrawCells(dc, item.y, group, group.m_columnCaptions, m_headerFont.get());
        break;
    case CPrintItem::Entry: {
        // A row outside the snapshot draws nothing.
        if (item.row < 0 || item.row >= static_cast<int>(group.m_rows.size()))
            break;
        const CKestrumListEntry& row = group.m_rows[static_cast<size_t>(item.row)];
        DrawBand(dc, item.y, m.rowHeight, kTitleBand);
        const CRect band = BandRect(item.y, m.rowHeight);
        const int textLeft = band.left + m.edgeWidth;
        // The colour box is square on paper, whatever the device's aspect.
        const int boxHeight = std::max(0, m.rowHeight - 2 * m.textInset);
        // Example with dpiX 600 and dpiY 300 at 8 pt: rowHeight 55 and inset 11 give a box 33
        // pixels tall and 33 x 600 / 300 = 66 wide, both 0.11 inch.
        const int boxWidth = MulDivRound(boxHeight, m.dpiX, m.dpiY);
        const CRect box(textLeft + m.textInset, item.y + m.textInset, textLeft + m.textInset + boxWidth,
                        item.y + m.textInset + boxHeight);
        dc->FillSolidRect(box, row.m_crBox);
        // The title starts a quarter inset more than one inset after the box: an inset of 22 gives
        // 27.
        DrawText(dc, row.m_strTitle,
                 CRect(box.right + m.textInset * 5 / 4, item.y, band.right - m.edgeWidth - m.textInset,
                       item.y + m.rowHeight),
                 m_titleFont.get());
        // The cells band sits right below the title band, filling the entry's second row height.
        const int cellsY = item.y + m.rowHeight;
        DrawBand(dc, cellsY, m.rowHeight, kCellBand);
        DrawCells(dc, cellsY, group, row.m_cells, m_cellFont.get());
        break;
    }
    }
}

void CSheetPrinter::DrawHeaderFooter(CDC* dc, int page, int pageCount)
{
    // Always 8 pt, whatever the size of the table's font.
    CFont font;
    // The height follows the device's dpi kept in m_metrics: at 600 dpi, 8 x 600 / 72 rounds to
    // 67.
    const int height = CPrintMetrics::For(m_metrics.dpiX, m_metrics.dpiY, kDefaultPrintFont).fontHeight;
    // Without this font neither header nor footer is drawn.
    if (!font.CreateFont(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, QStringLiteral("Arial")))
        return;
    QString when;
    // With no time text source the default CTimeTextSettings decide the form of the time.
    FormatDateTime(0, m_printTime, when, 0, m_pTimeTexts ? m_pTimeTexts->GetTimeTextSettings() : CTimeTextSettings{});
    const int left = m_rcPage.left + m_metrics.marginX;
    const int right = m_rcPage.right - m_metrics.marginX;
    // The header fills the top margin and the footer the bottom margin, both between the side
    // margins; they show the same label and time.
    const CRect bands[2] = {CRect(left, m_rcPage.top, right, m_rcPage.top + m_metrics.marginY),
                            CRect(left, m_rcPage.bottom - m_metrics.marginY, right, m_rcPage.bottom)};
    CFont* old = dc->SelectObject(&font);
    dc->SetTextColor(RGB(0, 0, 0));
    // The date and the page number stay whole: a long title gives way,
    // shortened with an ellipsis, and keeps clear of the date by a few blanks.
    CRect dateRect(0, 0, 0, 0);
    // DT_CALCRECT only measures: dateRect gets the width of the time text and nothing is drawn.
    dc->DrawText(when, &dateRect, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    const int labelRight = right - dateRect.Width();
    // The width of four blanks keeps the label clear of the time.
    const int room = labelRight - left - dc->GetTextExtent(QStringLiteral("    ")).cx;
    const QString label = FitPageLabel(m_strDocTitle, page, pageCount, room,
                                       [dc](const QString& text) { return dc->GetTextExtent(text).cx; });
    for (CRect band : bands) {
        // The label's rectangle ends where the time begins, never left of its own start; the time
        // is drawn right-aligned across the whole band.
        CRect r(band.left, band.top, std::max(band.left, labelRight), band.bottom);
        dc->DrawText(label, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
        r = band;
        dc->DrawText(when, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_RIGHT);
    }
    // The old font goes back before `font` is destroyed at the end of the function.
    dc->SelectObject(old);
}
