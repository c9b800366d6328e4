#pragma once
// The sheet's popped window: a small top-most tool window, outside the main
// window, that mirrors chosen timer and counter windows as a column of live
// rows (CPopChild). Each row paints its timer's texts and progress, offers
// Play, Pause and Reset for count-up and count-down timers, can be dragged
// to another place, and posts every command it does not handle itself to
// the mirrored window.
#include "platform/system/Wnd.h"
#include "shell/SheetHost.h"
#include "shell/WindowAnimator.h"
#include "shell/WindowMenu.h"

#include <QImage>
#include <QPointer>
#include <memory>
#include <vector>

class CBaseWnd;
class CPoppedWnd;
class CTimerWnd;
class QPainter;

inline constexpr int POPPED_CAPTION_HEIGHT = 21;
inline constexpr int POPPED_ROW_PITCH = 54;
inline constexpr int POPPED_ROW_HEIGHT = 55;
inline constexpr int POPPED_MIN_WIDTH = 160;
inline constexpr UINT ID_POPUP_REMOVE = 33097;
enum : UINT {
    ID_POPPED_HIDE = 33077,
    ID_POPPED_GOTO_SHEET = 33078,
    ID_POPPED_REMOVE_ALL = 33081,
    ID_POPPED_RESET_ALL = 33083,
    ID_POPPED_PAUSE_ALL = 33084,
    ID_POPPED_PLAY_ALL = 33085,
    ID_POPPED_END_ALERTS = 33086,
    ID_POPPED_SHOW_MS = 33087,
    ID_POPPED_HIDE_MS = 33088,
};

// Geometry of the column.
inline int PoppedHeight(int rows) { return POPPED_CAPTION_HEIGHT + POPPED_ROW_PITCH * rows + 1; }
inline int PoppedRowTop(int index) { return POPPED_CAPTION_HEIGHT + POPPED_ROW_PITCH * index; }
// The index a dragged row with the top `top` takes among `rows` rows.
int PoppedRowIndexAt(int top, int rows);
// The title shown for a document title: a ".kest" ending (any case) cut off.
QString PoppedTitle(const QString& documentTitle);

// Where the window goes for `rows` rows inside the work area; `fitting`
// receives how many rows fit (all of them, or fewer when the work area is
// too low; then the caller removes the rest and fits again).
CRect FitPoppedRect(const CRect& window, const CRect& workArea, int rows, int& fitting);

struct CPoppedEntry;

class CPopChild : public CWnd, public IPopupMirror, public IPopupMirrorMenuOwner {
    Q_OBJECT

public:
    CPopChild(CPoppedWnd* popped, CBaseWnd* wnd, CPoppedEntry* entry);
    using CWnd::Create;
    BOOL Create();

    // IPopupMirror
    void SetMirrorTexts(const QString (&texts)[6], double progress) override;
    void RepaintMirror() override;
    int GetMirrorIndex() const override;

    void LayoutButtons();
    // Renders the row's image (skin tinted with the window's colour, active or
    // inactive look, shading, menu arrow); kept until one of those changes.
    void RedrawImage();
    const QImage& Image() const { return m_image; }
    // The title line: the window's title, and for a count-down of several
    // steps or cycles " - " and its step text.
    QString TitleLine() const;
    const QString& Text(int i) const { return m_texts[size_t(i)]; }
    double Progress() const { return m_dProgress; }
    CWnd* Button(UINT id);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void paintEvent(QPaintEvent* e) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnCaptureChanged(CWnd* newCapture) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CTimerWnd* Timer() const;
    void DrawMenuArrow(QPainter& p) const;
    // What the image was rendered for.
    struct ImageKey {
        QSize size;
        bool current = false;
        COLORREF tint = 0;
        int overlay = 0;
        bool operator==(const ImageKey&) const = default;
    };
    ImageKey CurrentImageKey() const;
    CWindowMenu m_menu;
    QImage m_image;
    ImageKey m_imageKey;

    CPoppedWnd* m_pPopped;
    QPointer<CBaseWnd> m_wnd;
    CPoppedEntry* m_pEntry;
    std::array<QString, 6> m_texts;
    double m_dProgress = 0.0;
    std::array<std::unique_ptr<CWnd>, 3> m_buttons; // Play, Pause, Reset
    int m_nGrabY = 0;
    bool m_bDragging = false;
    int m_nDragStart = -1;
};

struct CPoppedEntry {
    std::unique_ptr<CPopChild> child;
    QPointer<CBaseWnd> wnd;
    int index = 0;
};

class CPoppedWnd : public CWnd {
    Q_OBJECT

public:
    explicit CPoppedWnd(ISheetHost* view = nullptr);
    ~CPoppedWnd() override;

    // Creates the window hidden, top-most, without caption.
    BOOL CreateForView(const QString& documentTitle);
    void UpdateTitle(const QString& documentTitle);
    const QString& Title() const { return m_strTitle; }

    // False (and the "Popup Full!" notice) when no row fits any more.
    bool AddTimer(CBaseWnd* wnd, bool append, int index);
    void RemoveTimer(CBaseWnd* wnd, bool relayout);
    void RemoveAll();
    void SortEntries();
    void MoveRow(CPopChild* row, int offset);
    // Slides a row to the place of its index (a drag that ended, a renumbering).
    void SlideRow(CPopChild* row);
    // A row being dragged leaves the slides.
    void StopSlide(CPopChild* row) { m_animator.Remove(row); }
    const CWindowAnimator& Animator() const { return m_animator; }
    void FitToWorkArea();
    void RunGroupCommand(UINT id);

    int GetEntryCount() const { return int(m_entries.size()); }
    const CPoppedEntry& Entry(int i) const { return *m_entries[size_t(i)]; }
    CPopChild* FindRow(const CBaseWnd* wnd) const;
    bool m_bPlacementPending = true;
    COLORREF m_crFrame = RGB(255, 255, 255);

protected:
    void paintEvent(QPaintEvent* e) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The window's frame takes the mouse before its rows do.
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    int HitZone(CPoint p) const;
    // Every left press: the balloon goes and the window comes back on top.
    void OnPress();
    // The caption's menu arrow with the 5 px before it, up to the right edge.
    bool InMenuArrow(CPoint p) const;
    // Every row not being dragged slides to the place of its index.
    void SlideRows();
    void Renumber();
    void PlaceRows();
    // The group menu at a screen point; kept clear of `clearOf` when given.
    void ShowMenu(CPoint screen, const CRect* clearOf = nullptr);
    void RemoveAt(int i);

    ISheetHost* m_pView;
    std::vector<std::unique_ptr<CPoppedEntry>> m_entries;
    CWindowAnimator m_animator;
    QString m_strTitle;
    int m_nZone = 0;
    CPoint m_grab;
    CSize m_grabSize;
};

std::vector<CPoppedWnd*>& PoppedWindows();
