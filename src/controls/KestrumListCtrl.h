#pragma once
// The owner-drawn list window from which every list of the program derives:
// a titled panel with a header of column captions and a sort arrow, rows of
// one or two lines, check-box columns, colour boxes, its own scroll bar with
// smooth scrolling, column resizing, row dragging and keyboard navigation.
//
// The rows, columns and their arithmetic live in CKestrumListModel; this
// class paints them and turns mouse, wheel and key input into model changes.
#include "controls/KestrumListModel.h"
#include "controls/KestrumWnd.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/GdiObjects.h"

#include <QFont>

#include <array>
#include <climits>
#include <memory>
#include <vector>

class CScrollBar;

// Everything the header and row background images of a list are drawn from.
struct CListHeaderLook {
    std::array<int, 10> sizes{}; // widths, heights, insets, sort column and direction
    QFont font;
    std::array<COLORREF, 4> colours{};
    struct Column {
        int width = 0;
        int flags = 0;
        QString caption;
        friend bool operator==(const Column&, const Column&) = default;
    };
    std::vector<Column> columns;
    friend bool operator==(const CListHeaderLook&, const CListHeaderLook&) = default;
};

class CKestrumListCtrl : public CKestrumWnd, public CKestrumListModel {
    Q_OBJECT

public:
    // Timer ids of the list window.
    static constexpr UINT_PTR kDragTimer = 1;    // row-drag auto-scroll, 20 ms
    static constexpr UINT_PTR kSmoothTimer = 10; // smooth scrolling, 30 ms
    static constexpr int kScrollBarId = 1;

    CKestrumListCtrl();
    ~CKestrumListCtrl() override;

    // --- The panel's operations ---------------------------------------------------
    void Layout(int width) override;
    int HeightForWidth(int width) const override;
    void UpdateCaption() override;

    // --- Operations derived lists customise ----------------------------------------
    virtual void OnRowClick(int row, int left);
    virtual void OnRowDblClk(int row);
    virtual void OnEmptyClick(int left);
    virtual void ToggleCheck(int row, int column);
    virtual int CanDragRow(int row);
    virtual void DropRow();
    // (CompareRows, CanChangeCheck and OnCheckChanged come from the model.)
    virtual void Sort(int column, int refresh);
    virtual void SetCurSel(int row, int ensureVisible, int repaint, int smooth);
    virtual void DrawBackground(CDC* dc);
    virtual void DeleteAllEntries(int updateScrollBar);
    virtual void DeleteEntry(int row, int updateScrollBar);
    // A row reached a new index through SetEntryTitle; repaints it. Lists of
    // windows also renumber the row's window here.
    virtual void OnRowMoved(int row);

    // --- Columns and rows ------------------------------------------------------------
    void FitColumns(int from);
    int InsertEntry(int position, const CKestrumListEntry& entry, int ensureVisible);
    // Replaces every row, appended in order and then sorted by the sort
    // column, the current row cleared and the list at its top, as emptying
    // and filling it does. Under the same header, only the rows drawn
    // differently and the rows that came or went are repainted.
    void ReplaceAllEntries(const std::vector<CKestrumListEntry>& entries);
    void SetCellText(int row, int column, const QString& text);
    // Gives a row a new title and moves it to its sorted place; every row
    // whose index changed is passed to OnRowMoved, in index order.
    void SetEntryTitle(int row, const QString& title);
    int ResortEntry(int row);
    void SetCheck(int check, int row);
    void CheckAll(int check);
    void ToggleFirstCheck(int row);
    int GetCurSel() const { return GetCurrentRow(); }

    // --- IAccessibleControl: a list whose rows are its parts -----------------
    QAccessible::Role AccessibleRole() const override { return QAccessible::List; }
    QString AccessibleName() const override;
    int AccessiblePartCount() const override { return GetRowCount(); }
    // A list item named by the row's text cells; the first check column
    // makes it checkable, the current row is the selected one.
    AccessiblePart AccessiblePartAt(int row) const override;

    // --- Geometry, painting and scrolling -----------------------------------------------
    // Brings the header and row background images up to date and repaints the list.
    void UpdateHeader();
    void GetListRect(CRect* rect, int lessScrollBar) const;
    void GetFooterRect(CRect* rect) const;
    const CRect& GetHeaderRect() const { return m_rcHeader; }
    void InvalidateRow(int row);
    // The area InvalidateRow repaints, and the area of one cell of a row
    // (below the title line of two-line rows); empty for a row or cell out
    // of sight.
    CRect RowArea(int row) const;
    CRect CellArea(int row, int column) const;
    void RedrawList(int now);
    void UpdateScrollBar();
    void ScrollBy(int distance, int smooth);
    void ScrollToRow(int row, int updateScrollBar, int smooth);
    void EnsureVisible(int row, int smooth);
    void ShowCurSel();
    int SetMargins(int headerGap, int footerHeight, int notify);
    void RefreshLayout();
    // RefreshLayout after the rows changed in number, the rows already
    // invalidated where they changed: as the list grows or shrinks with its
    // rows, what stands above their end keeps its pixels.
    void RefreshLayoutForRows();
    void ResizeColumn(int column, int x);
    int GetScrollPos() const { return m_nScrollPos; }
    int GetPendingScroll() const { return m_nPendingScroll; }
    CScrollBar* GetScrollBar() const { return m_pScrollBar.get(); }
    bool IsScrollBarShown() const;

    // --- Row dragging ------------------------------------------------------------------
    void BeginDrag(int row);
    int CancelDrag();
    bool IsDragging() const { return m_nDragSource != -1; }
    int GetDropPosition() const { return m_nDropPosition; }

    // Options, set by derived lists in their constructors.
    int m_bColourBoxes = 0;
    int m_bCheckOnActivate = 0;
    int m_bKeyboard = 0;
    int m_bRowsSelectable = 1;
    int m_bScrollsItself = 0;
    int m_nHorzInset = 5;
    int m_nVertInset = 2;
    // Height of header plus rows area when the owner fixes it, -1 none.
    int m_nFixedHeight = -1;
    // Rows shown when the owner limits them, -1 all.
    int m_nMaxRows = -1;
    int m_nFooterHeight = 0;
    int m_nHeaderGap = 0;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnCaptureChanged(CWnd* newCapture) override;
    void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;
    void OnTimer(UINT_PTR id) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Brings the model's geometry (header bottom, rows-area height, line
    // height) up to date with the window.
    void SyncGeometry();
    // The height of the rows area (with the line below the last row).
    int RowsAreaHeight() const;
    // Where the header ends (the rows begin), from the caption and line heights.
    int HeaderBottom() const;
    // The height below the rows area: the footer and the lines around it.
    int BelowRowsHeight() const;
    // FitColumns without the repaint (header image rebuilt).
    void FitColumnsToWidth(int from);
    // A column's caption as the header shows it (with the sort arrow).
    QString HeaderCaption(int column) const;
    // Hands the model the width each caption needs in the header's font.
    void MeasureCaptions();
    // The row drawing into `dc`, a context on the row buffer; cells wholly
    // outside fromX..toX (the columns being painted) are left out.
    void BuildRowImage(CDC& dc, int row, int width, int fromX = 0, int toX = INT_MAX);
    void DrawCells(CDC& dc, const CKestrumListEntry& entry, int top, int rowWidth, int current, int fromX = 0,
                   int toX = INT_MAX);
    CListHeaderLook HeaderLook(int width, int headerWidth) const;
    // UpdateHeader without the repaint; true when the images are to be drawn
    // anew. They are drawn by the next paint (DrawHeaderImages): a list made
    // and then sized before it is first shown draws them once.
    bool UpdateHeaderImages();
    void DrawHeaderImages();
    CRect DropBandRect() const;
    void SetDropPosition(int position);
    void ClickRoutine(int left, CPoint point);
    void EndDrag();

    int m_nDragSource = -1;
    int m_nDropPosition = -1;
    int m_bDragMoved = 0;
    CPoint m_ptDragStart;
    // The last mouse point seen (client coordinates): the drag follows it.
    CPoint m_ptLastMouse;
    UINT_PTR m_nDragTimer = 0;
    HCURSOR m_hDividerCursor = 0;
    UINT_PTR m_nSmoothTimer = 0;
    int m_nResizedColumn = -1;
    // Set while Space activates the current row.
    bool m_bKeyActivation = false;
    // Set by OnRowClick while Space activates a row, when the activation
    // used the key up (it made another window current): the key goes no
    // further, so that the window just made current takes no lap from it.
    bool m_bKeyTaken = false;
    // Set while the parent lays the list out for a new number of rows.
    bool m_bResizingForRows = false;
    CSize m_sizeRowBuffer;
    CBitmap m_bmpRowBackground;
    CBitmap m_bmpRowBuffer;
    // Draws on m_bmpRowBuffer, which it follows when the buffer is made anew.
    CDC m_rowDC;
    CBitmap m_bmpHeader;
    CListHeaderLook m_headerLook;
    bool m_headerImagesDue = false; // m_headerLook not drawn yet
    CRect m_rcHeader;
    std::unique_ptr<CScrollBar> m_pScrollBar;
    QImage m_checkImages;
};
