#pragma once
// The base of every tool window on a sheet: the title field, the close,
// expand and contract buttons, the two off-screen buffers with the skin, the
// green highlight that fades out, the window's id, type and kind, its icon
// colour, its row in the window lists, its popup membership, the drag
// protocol with the sheet view, the context menu, the keyboard focus order,
// the help topic and the records every tool window saves.
//
// The sheet view and the window collection hold every window as a CBaseWnd
// and drive it through the virtual operations below.
#include "foundation/KestrumMessages.h"
#include "controls/BarBaseWnd.h"
#include "controls/ControlHost.h"
#include "controls/KestrumListModel.h"
#include "controls/ListedWnd.h"
#include "foundation/TabOrderList.h"
#include "platform/system/Accessible.h"
#include "platform/system/Wnd.h"
#include "shell/SheetHost.h"
#include "shell/WindowMenu.h"
#include "shell/WindowTypes.h"
#include "shell/WndId.h"
#include "shell/WndLayout.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <memory>

class CControlFile;
class CCustomButton;
class CCustomRichEditCtrl;
class CDC;
class QMouseEvent;

// Control and command ids of the base window.
enum BaseWndIds : UINT {
    IDC_TITLE_FIELD = 1000,
    ID_EXPAND_CONTRACT = IDM_EXPAND,      // 493
    ID_GO_TO_WINDOW = IDM_GO_TO,          // 494
    ID_CLOSE_WINDOW = IDM_CLOSE,          // 33164
    ID_SHOW_IN_POPUP = IDM_SHOW_IN_POPUP, // 33168
};

// Record keys of the common records.
enum BaseWndRecord : int {
    REC_CAPTION = 101,
    REC_VERSION = 102,
    REC_TYPE = 103,
    REC_KIND = 104,
    REC_TITLE = 400,
    REC_ICON_COLOUR = 401,
    REC_CANVAS_X = 402,
    REC_CANVAS_Y = 403,
    REC_IN_POPUP = 404,
    REC_POPUP_INDEX = 405,
    REC_ID_LOW = 1600,
    REC_ID_HIGH = 1601,
};

// Timer id of the highlight fade, and its period.
inline constexpr UINT_PTR kHighlightTimer = 1000;
inline constexpr UINT kHighlightPeriodMs = 20;
inline constexpr int kHighlightStep = 18;
inline constexpr int kMaxCanvasCoordinate = 32700;

// Colour-table indices of the title field: not current, current.
inline constexpr int kTitleColourIdle = 3;
inline constexpr int kTitleColourCurrent = 4;
// Button strip rows of the three buttons.
inline constexpr int kImageExpand = 5;
inline constexpr int kImageContract = 6;
inline constexpr int kImageClose = 7;

class CBaseWnd : public CWnd, public IListedWnd, public IHelpTarget, public IToolWindow, public IAccessibleControl {
    Q_OBJECT

public:
    CBaseWnd();
    ~CBaseWnd() override;

    // --- Virtual operations -------------------------------------------------
    virtual void UpdatePopupLabels() {}
    int GetHelpId() override = 0;
    // 0 without a window, else 1 after rebuilding both buffers.
    virtual int RebuildBackBuffer(int redraw);
    // The whole window composed and painted again by the event loop, before
    // the next input: painting at once would flush everything pending in the
    // main window as well.
    void RepaintWhole();
    // Background into the frame buffer over `size` (client size when null),
    // then the highlight; while a paint composes part of the frame
    // (ComposeRegion not empty), only within that part.
    virtual void ComposeFrame(const CSize* size);
    // Whether the window's ComposeFrame keeps to ComposeRegion, so that a
    // paint of a part that changed composes that part only.
    virtual bool ComposesInPart() const { return false; }
    // Whether the window's ComposeFrame draws on the frame beyond the
    // background (a display, symbols): without that and without a highlight
    // the frame is the background itself and takes no memory of its own.
    virtual bool DrawsOnFrame() const { return false; }
    const QRegion& ComposeRegion() const { return m_composeRegion; }
    virtual void LayoutControls(int redraw);
    // 0 when the window already was current.
    virtual int MakeCurrent();
    // 1 for a known or unchanged pair, 0 for an unknown one.
    virtual int SetTypeAndKind(int type, int kind);
    // 1 when the settings pane now shows this window's settings.
    virtual int ShowSettingsBar(int force);
    virtual int GetSettingsBarId() { return BAR_NONE; }
    virtual void OnClick() {}
    virtual void RenderTo(CDC* dc) { (void)dc; }
    virtual int Activate(int focusFirst);
    virtual void InvalidateDisplay() {}
    // False with the reason in *error (when given) at the first record that
    // cannot be added or read; what was applied before stays.
    virtual bool SaveRecords(CControlFile& file, QString* error);
    virtual bool LoadRecords(CControlFile& file, CWnd* progressDialog, QString* error);

    // --- Operations -----------------------------------------------------------
    // Creates the window as a child of the sheet view (or any parent).
    BOOL CreateToolWindow(CWnd* parent, const CRect& rect, UINT id = 0);
    void SetTitleText(const QString& text, int quiet);
    QString GetTitleText() const;
    void SetExpandState(int state);
    int GetExpandState() const { return m_nExpandState; }
    int ClearCurrent();
    void StartHighlight();
    void DrawHighlight();
    void SetIconColor(COLORREF colour);
    // The icon colour of a new window, before its window exists.
    void PresetIconColor(COLORREF colour) { m_crIcon = colour; }
    COLORREF GetIconColor() const { return m_crIcon; }
    void SetPopChild(IPopupMirror* mirror);
    void RefreshListEntry();
    void PlaceControl(CWnd* control, const CRect* rect, int row, UINT flags, int state);
    void ExcludeChildrenFromClip(CDC* dc);

    int GetWndType() const { return m_nWndType; }
    int GetWndKind() const { return m_nWndKind; }
    const CWndId& GetWndId() const { return m_id; }
    CWndId& WndId() { return m_id; }
    bool IsCurrent() const { return m_bCurrent != 0; }
    bool IsHeld() const { return m_bHeld != 0; }
    int GetHighlightAlpha() const { return m_nHighlightAlpha; }
    bool IsHighlightRunning() const { return m_nHighlightTimer != 0; }
    const QString& GetCaption() const { return m_strCaption; }
    // The title field, made now when it was left until needed.
    CCustomRichEditCtrl* GetTitleField() const;
    // Whether the title field is made (a window made before the main
    // window's first picture shows its title in the field's place until
    // then).
    bool IsTitleFieldMade() const { return m_pTitleField != nullptr; }
    CCustomButton* GetCloseButton() const { return m_pCloseButton.get(); }
    CCustomButton* GetExpandButton() const { return m_pExpandButton.get(); }
    CCustomButton* GetContractButton() const { return m_pContractButton.get(); }
    CTabOrderList& FocusOrder();
    CWindowMenu& Menu() { return m_menu; }
    const CRect& GetContentRect() const { return m_rcContent; }
    // The window's expanded (full) width and height: the width it was created
    // with and the expanded height, unless its kind sets its own.
    CSize GetFullSize() const { return CSize(m_nFullWidth, m_nFullHeight); }
    // The frame buffer (what the window shows); for tests and printing.
    const QImage& FrameImage() const { return m_imgFrame; }
    // The sheet view that hosts the window, null when the parent is not one.
    ISheetHost* GetSheetHost() const;
    // The row the window's list row is built from.
    CKestrumListEntry& ListRow() { return m_bSecondRow ? m_listRows[1] : m_listRows[0]; }
    // The tool tip of a child button as the window shows it.
    QString ButtonToolTip(const CWnd* button) const;

    // --- IToolWindow (what the window's controls ask) ----------------------------------
    void ActivateTool(int how) override { Activate(how); }
    void MakeToolCurrent() override { MakeCurrent(); }

    // --- IAccessibleControl: a window named by its title, else its kind -------------
    QAccessible::Role AccessibleRole() const override { return QAccessible::Window; }
    QString AccessibleName() const override;
    void MakeAccessibleChildren() override { MakeTitleField(); }

    // --- IListedWnd ---------------------------------------------------------------
    CWnd* ListedWindow() override { return this; }
    IListedSheet* ListedSheet() override;
    int GetListGroup() const override { return ListGroupFor(m_nWndType, m_nWndKind); }
    QString GetListTitle() const override { return GetTitleText(); }
    COLORREF GetListColour() const override { return m_crIcon; }
    int GetListCellCount() const override { return ListRowConst().GetCellCount(); }
    bool IsListedCurrent() const override { return m_bCurrent != 0; }
    int GetRowIndex() const override { return m_nRowIndex; }
    void SetRowIndex(int row) override { m_nRowIndex = row; }

    // --- Members (the derived windows read and set them) ----------------------------
    int m_bCanPop = 0;
    int m_bInPopup = 0;
    IPopupMirror* m_pPopChild = nullptr; // not owned
    QString m_popupTexts[6];
    double m_dPopupProgress = 0.0;
    CWndLayout m_layout;
    int m_bRepaint = 0;
    int m_bSecondRow = 0;
    unsigned m_displayCache[3] = {0, 0, 0};
    int m_bQuiet = 0;
    QString m_strCaption = QStringLiteral("Base Control");
    void* m_pArrangeEntry = nullptr; // the window's entry in the arrangement, not owned
    int m_nSkinBaseBitmap = 0;
    int m_nSkinOverlayBitmap = 0;
    int m_bShade = 1;
    int m_nLabelOffset = 12;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnCaptureChanged(CWnd* newCapture) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Tab past the last control: the next tool window of the sheet, then the
    // main window's visible panes, round again (Shift+Tab backward). False
    // when there is nowhere else to go.
    bool FocusNeighbour(bool forward);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Makes the title field when it is not made yet; false when it cannot be.
    bool MakeTitleField();
    bool ForwardToTitleField(QMouseEvent* e);

    // The title field changed (typed or set).
    virtual void OnTitleChanged();
    // Writes the cells of the window's list row (its second line) before the
    // row goes to its list; the calculators write theirs as results change.
    virtual void FillListCells(CKestrumListEntry& row) { (void)row; }
    void RepaintPopup();
    const CKestrumListEntry& ListRowConst() const { return m_bSecondRow ? m_listRows[1] : m_listRows[0]; }
    void AddToWindowList();
    void RemoveFromWindowList();

    CWndId m_id;
    CWindowMenu m_menu;
    QImage m_imgBack;  // skin and static parts
    QImage m_imgFrame; // background plus highlight, copied to the screen
    int m_nBufferWidth = 0;
    int m_nBufferHeight = 0;
    int m_nFullWidth = 0;
    int m_nFullHeight = kFullWindowHeight;
    bool m_bComposing = false; // the frame is being composed: the buffer is needed now
    // The frame no longer shows what the window holds (its background was
    // rebuilt, its highlight changed): the next paint composes it again.
    // A paint the window did not ask for (it was moved, a neighbour went
    // away) shows the frame as it stands.
    bool m_bFrameStale = true;
    // The window's invalidation count when the frame was last composed: a
    // paint asked for before then shows the frame as it stands.
    quint64 m_nComposedAt = 0;
    QRegion m_composeRegion; // see ComposeRegion
    CKestrumListEntry m_listRows[2];
    int m_nRowIndex = -1;
    std::unique_ptr<CCustomButton> m_pCloseButton;
    std::unique_ptr<CCustomButton> m_pExpandButton;
    std::unique_ptr<CCustomButton> m_pContractButton;
    CTabOrderList m_focusOrder;
    int m_bDragArmed = 0;
    CPoint m_ptPress;
    int m_bMoved = 0;
    std::unique_ptr<CCustomRichEditCtrl> m_pTitleField;
    int m_bCurrent = 0;
    int m_nWndType = 0;
    int m_nWndKind = 0;
    COLORREF m_crIcon = 0;
    int m_bHeld = 0;
    CRect m_rcContent;
    QString m_strTitle;
    CRect m_rcTitle; // the title field's place
    bool m_bMakingTitleField = false;
    bool m_bTitlePressForwarded = false; // a press in the title's place went on to the field made for it
    int m_nExpandState = EXPAND_FULL;
    UINT_PTR m_nHighlightTimer = 0;
    int m_nHighlightAlpha = 0;
    QImage m_imgOverlay;    // alive only while the fade runs
    bool m_bListed = false; // the row is in a window list
    // The sheet view hosting the window, found once for its parent: a window
    // asks for it at every change it reports. Looked up afresh after the
    // window is moved to another parent and once the window is being
    // destroyed (its parent may be going too).
    mutable ISheetHost* m_pHost = nullptr;
    mutable bool m_bHostKnown = false;
    bool m_bHostLookedUpEachTime = false;
};
