#pragma once
// Printing a sheet: its four window lists ("Alarm Timers", "Count Up Timers",
// "Count Down Timers", "Calculators"), each a captioned table with a title
// band and a cells band per window, over as many pages as needed, with the
// document title, page number and print time above and below every page.
//
// The printer works on a snapshot: TakeSnapshot copies the lists once, and
// everything printed or previewed after it (also a re-pagination with other
// groups, font size or printer) shows the sheet as it was at that moment.
// Prepare computes the page metrics from the device's resolution; the
// pagination itself is a plain layout of items per page, so it is tested
// without a device.
#include "controls/KestrumListModel.h"
#include "core/TimeFormat.h"
#include "platform/drawing/GdiObjects.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CDC;
class CListMan;
class CPrintInfo;
class IListedSheet;

// Profile section and entries of the print choices.
inline constexpr const char* kPrintSection = "Kestrum Workspace";
inline constexpr int kPrintGroupCount = 4;
inline constexpr int kDefaultPrintFont = 8;
inline constexpr int kMinPrintFont = 1;
inline constexpr int kMaxPrintFont = 99;

// A copy of one window list.
class CPrintingGroup {
public:
    QString m_strCaption;
    std::vector<CKestrumListEntry> m_rows;
    std::vector<QString> m_columnCaptions;
    std::vector<int> m_columnWidths;
    int m_bPrint = 1;

    // Copies caption, columns and all rows of the list.
    void Assign(const QString& caption, const CKestrumListModel& list);
    void Clear();
};

// Page metrics for a device resolution and a font size. All divisions are
// integer divisions; the font height rounds to the nearest pixel.
struct CPrintMetrics {
    int dpiX = 96;
    int dpiY = 96;
    int fontHeight = 0;  // a: point size x dpiY / 72
    int textInset = 0;   // a / 3
    int rowHeight = 0;   // a + 2 x (a / 3)
    int entryHeight = 0; // two row heights
    int marginX = 0;     // half an inch
    int marginY = 0;
    int groupGap = 0;   // a third of an inch, at least 1
    int edgeWidth = 0;  // 1/64 inch across, at least 1
    int lineHeight = 0; // 1/64 inch down, at least 1

    static CPrintMetrics For(int dpiX, int dpiY, int pointSize);
};

// One thing laid out on a page.
struct CPrintItem {
    enum Kind {
        GroupCaption, // black line, then the caption band below it
        ColumnHeaders,
        Entry, // title band, then the cells band below it
        Line,  // a black line (the closing line of a group, and the
               // top line of a group continued on a new page)
    };
    Kind kind = Line;
    int group = 0;
    int row = -1;
    int y = 0;
};

class CSheetPrinter {
public:
    CSheetPrinter();
    ~CSheetPrinter();
    CSheetPrinter(const CSheetPrinter&) = delete;
    CSheetPrinter& operator=(const CSheetPrinter&) = delete;

    // The snapshot: print time = now, every group copied from the sheet's
    // list in its container, its print flag from "PrintGroup-%d", and the
    // font size from "PrintFont" (the preview's panel shows the stored size,
    // so its first pages and a print without a preview are laid out in it).
    void TakeSnapshot(const CListMan& lists, const IListedSheet* sheet);
    // The same from lists given directly (a null list leaves its group
    // with the caption and the columns of the lists pane and no rows).
    void TakeSnapshot(const std::array<const CKestrumListModel*, kPrintGroupCount>& lists);
    void ClearGroups();

    void SetDocumentTitle(const QString& title) { m_strDocTitle = title; }
    const QString& GetDocumentTitle() const { return m_strDocTitle; }

    // false when a font cannot be made (none is kept then).
    bool Prepare(CDC* dc);
    // Prepare's metrics and column scaling, without fonts.
    void PrepareLayout(int dpiX, int dpiY, int pageWidth, int pageHeight);

    // draw false: the page count (dc may be null). draw true: draws the
    // page info->m_nCurPage and answers the page count when it is the last
    // page, else 0.
    int RenderPage(CDC* dc, CPrintInfo* info, bool draw);

    // The pagination: the items of each page (there is always one page).
    std::vector<std::vector<CPrintItem>> LayoutPages() const;

    // "%s - Page %d of %d" of the header and footer.
    static QString PageLabel(const QString& title, int page, int pageCount);
    // The same, no wider than `width` as `measure` gives it: a title too long
    // is cut short with "..." and the page number is kept whole.
    static QString FitPageLabel(const QString& title, int page, int pageCount, int width,
                                const std::function<int(const QString&)>& measure);
    // "PrintFont" from the profile, clamped to 1..99; "PrintGroup-%d".
    static int ReadFontSetting();
    static int ReadGroupSetting(int group);
    // Writes the print flags and the font size to the profile.
    void SaveSettings() const;

    int GetFontSize() const { return m_nFontSize; }
    void SetFontSize(int points);
    int GetPrintFlag(int group) const;
    void SetPrintFlag(int group, bool print);
    const CPrintingGroup& Group(int group) const { return m_groups[static_cast<size_t>(group)]; }
    CPrintingGroup& Group(int group) { return m_groups[static_cast<size_t>(group)]; }
    const CPrintMetrics& Metrics() const { return m_metrics; }
    const CRect& PageRect() const { return m_rcPage; }
    void SetPrintTime(const CMsTime& time) { m_printTime = time; }
    // Where the header finds the form of the print time (nullptr: the built-in form).
    void SetTimeTextSource(const ITimeTextSettingsSource* source) { m_pTimeTexts = source; }

    static constexpr COLORREF kCaptionBand = RGB(160, 160, 255);
    static constexpr COLORREF kHeaderBand = RGB(200, 200, 255);
    static constexpr COLORREF kTitleBand = RGB(230, 230, 255);
    static constexpr COLORREF kCellBand = RGB(255, 255, 255);
    static constexpr COLORREF kEdge = RGB(0, 0, 0);

private:
    void DeleteFonts();
    void ScaleColumns();
    void DrawHeaderFooter(CDC* dc, int page, int pageCount);
    void DrawItem(CDC* dc, const CPrintItem& item);
    CRect BandRect(int y, int height) const;
    void DrawBand(CDC* dc, int y, int height, COLORREF fill);
    void DrawBlackLine(CDC* dc, int y);
    void DrawCells(CDC* dc, int y, const CPrintingGroup& group, const std::vector<QString>& texts, CFont* font);
    void DrawText(CDC* dc, const QString& text, CRect rect, CFont* font);

    CRect m_rcPage;
    CMsTime m_printTime;
    const ITimeTextSettingsSource* m_pTimeTexts = nullptr;
    QString m_strDocTitle;
    CPrintMetrics m_metrics;
    int m_nFontSize = kDefaultPrintFont;
    std::unique_ptr<CFont> m_captionFont;
    std::unique_ptr<CFont> m_titleFont;
    std::unique_ptr<CFont> m_headerFont;
    std::unique_ptr<CFont> m_cellFont;
    std::array<CPrintingGroup, kPrintGroupCount> m_groups;
};
