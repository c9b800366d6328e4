/*
 * Shows a top-most, non-activating tool window that mirrors some timer windows of one sheet as
 * stacked rows. CPoppedWnd owns its rows through CPoppedEntry objects, each holding a mirrored
 * window, a slot index and a CPopChild row. Renumber makes the indexes equal to list positions
 * again after each edit. Dragging a row calls MoveRow, which reorders the entries as the mouse
 * moves while the animator slides the other rows into their slots. FitToWorkArea sizes the window
 * to its rows and drops rows from the end when the work area cannot hold them. PreTranslateMessage
 * hands mouse messages on the side edges to the window so they resize it, and PoppedWindows lists
 * every window so that new ones can be placed beside the others.
 */
#include "timers/PoppedWnd.h"

#include "controls/ControlHost.h"
#include "controls/StandardButton.h"
#include "controls/ToolTipCtrl.h"
#include "foundation/ColourTable.h"
#include "foundation/DrawKit.h"
#include "platform/system/Desktop.h"
#include "platform/system/UiServices.h"
#include "shell/MainFrame.h"
#include "timers/PopChildSkin.h"
#include "timers/TimerWnd.h"

#include <QCursor>
#include <QPainter>

#include <algorithm>

namespace {

// Width in px of the left and right zones that resize the window; it also widens the menu arrow's
// hit area to the left.
constexpr int kEdgeZone = 5;
constexpr int kMenuArrowWidth = 15;
constexpr int kMaxPoppedIndex = 99;
constexpr int kColourTitle = 21, kColourLabel = 22, kColourValue = 23, kColourEnded = 24;
constexpr int kColourProgress = 25, kColourProgressEnded = 26, kColourArrow = 13;
// The row's shading over its inner area, and the overlays of an alert and a highlight.
constexpr int kInnerShadeAlpha = 200;
constexpr QRgb kHighlightGreen = qRgb(200, 255, 200);
constexpr QRgb kFlashRed = qRgb(255, 20, 20);
// Play, pause and reset, in that order; LayoutButtons and Button index the ids, the texts and
// m_buttons by the same position.
const UINT kButtonIds[3] = {ID_TIMER_PLAY, ID_TIMER_PAUSE, ID_TIMER_RESET};
const char* const kButtonTexts[3] = {"\u25B6", "II", "\u25A0"};

// The caption menu; ShowMenu grays the group items according to the states of the mirrored timers.
const MenuTableItem kPoppedMenu[] = {
    {ID_POPPED_PLAY_ALL, "Play All", 0},
    {ID_POPPED_PAUSE_ALL, "Pause All", 0},
    {ID_POPPED_RESET_ALL, "Reset All", 0},
    {ID_POPPED_END_ALERTS, "End All Alerts", 0},
    {0, nullptr, MF_SEPARATOR},
    {ID_POPPED_SHOW_MS, "Show All MS", 0},
    {ID_POPPED_HIDE_MS, "Hide All MS", 0},
    {0, nullptr, MF_SEPARATOR},
    {ID_POPPED_GOTO_SHEET, "Go To Sheet\tDouble-Click", 0},
    {ID_POPPED_REMOVE_ALL, "Remove All From Popup", 0},
    {ID_POPPED_HIDE, "Hide Popup", 0},
};

// The kit colour with each channel multiplied by f and truncated, so 0.7 turns a channel of 200
// into 140.
QColor Scaled(int index, double f)
{
    const QColor c = KitQColor(index);
    return QColor(int(c.red() * f), int(c.green() * f), int(c.blue() * f));
}

// The main frame's balloon tip.
CCustomToolTipCtrl* TrackingTip()
{
    // The control host's tip is used when it has one; the main frame's tip is used only when it
    // has a native window. Null when neither is available.
    if (CCustomToolTipCtrl* tip = ControlHost().GetTrackingToolTip())
        return tip;
    CMainFrame* frame = GetMainFrame();
    return frame && frame->GetTrackingToolTip().IsWindow() ? &frame->GetTrackingToolTip() : nullptr;
}

void HideTrackingTip()
{
    if (CCustomToolTipCtrl* tip = TrackingTip())
        tip->HideTip();
}

// The popped window never takes the focus: a field of the main window keeps
// it, with what the user typed there, while a row's button or a menu of the
// popped window gives a command. The command takes the value the field
// shows, as a command of the main window does.
void CommitTypedEntry()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->CommitFocusedEntry();
}

} // namespace

// Function-local static, created on first use; each CPoppedWnd constructor appends to it and the
// destructor erases from it.
std::vector<CPoppedWnd*>& PoppedWindows()
{
    static std::vector<CPoppedWnd*> list;
    return list;
}

// Rounds a row's client top to the nearest slot by adding half a pitch before dividing. For
// example, a top one and a half pitches below the caption gives (1.5p + 0.5p) / p = 2. The result
// is clamped to 0..rows-1, and is 0 when there are no rows.
int PoppedRowIndexAt(int top, int rows)
{
    const int index = (top - POPPED_CAPTION_HEIGHT + POPPED_ROW_PITCH / 2) / POPPED_ROW_PITCH;
    return std::clamp(index, 0, std::max(0, rows - 1));
}

// Drops a trailing ".kest" in any case, so "Work.KEST" becomes "Work". Titles shorter than five
// characters are returned unchanged.
QString PoppedTitle(const QString& title)
{
    if (title.size() >= 5 && title.right(5).toLower() == QLatin1String(".kest"))
        return title.left(title.size() - 5);
    return title;
}

// The height comes from PoppedHeight(rows). The window keeps its top unless it sat on the work
// area's bottom or would run past it; in that case it is anchored to the bottom. It is then pushed
// down below the top, widened to POPPED_MIN_WIDTH if needed and shifted sideways into the work
// area.
CRect FitPoppedRect(const CRect& window, const CRect& work, int rows, int& fitting)
{
    const int needed = PoppedHeight(rows);
    CRect r = window;
    // Measured before the resize, so a window resting on the bottom edge grows upwards as rows are
    // added.
    const bool dockedBottom = window.bottom == work.bottom;
    r.bottom = r.top + needed;
    if (dockedBottom || r.bottom > work.bottom) {
        r.top = work.bottom - needed;
        r.bottom = work.bottom;
    }
    // When the needed height exceeds the work area, the whole rect moves down and keeps its
    // height, so it overruns the bottom. Through fitting, FitToWorkArea then drops rows until the
    // window fits.
    if (r.top < work.top) {
        r.bottom += work.top - r.top;
        r.top = work.top;
    }
    if (r.Width() < POPPED_MIN_WIDTH)
        r.right = r.left + POPPED_MIN_WIDTH;
    if (r.right > work.right) {
        const int w = r.Width();
        r.right = work.right;
        r.left = r.right - w;
    }
    if (r.left < work.left) {
        const int w = r.Width();
        r.left = work.left;
        r.right = r.left + w;
    }
    // Placing rows ends once none remain; a work area too low for one row keeps none.
    fitting = work.Height() >= needed ? rows : std::max(0, (work.Height() - 22) / POPPED_ROW_PITCH);
    // fitting never exceeds the rows asked for.
    fitting = std::min(fitting, rows);
    return r;
}

// --- Row ---------------------------------------------------------------------------------------

CPopChild::CPopChild(CPoppedWnd* popped, CBaseWnd* wnd, CPoppedEntry* entry)
    : m_pPopped(popped), m_wnd(wnd), m_pEntry(entry)
{
}

// The skins are registered before the child is created, because painting loads them. The rect is
// empty; the popped window positions the row afterwards.
BOOL CPopChild::Create()
{
    RegisterPopChildSkins();
    return CWnd::Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), m_pPopped, 1);
}

int CPopChild::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    LayoutButtons();
    return 0;
}

// Null when m_wnd holds null or the mirrored window is not a CTimerWnd; only timers get buttons,
// bars and labels.
CTimerWnd* CPopChild::Timer() const { return dynamic_cast<CTimerWnd*>(m_wnd.data()); }

// texts[0] is the main value and texts[1..5] are the values shown beside the labels; a negative
// progress marks an ended countdown in paintEvent. The buttons are laid out on every tick, even
// when nothing is repainted, so their enabled states keep up with the timer.
void CPopChild::SetMirrorTexts(const QString (&texts)[6], double progress)
{
    LayoutButtons();
    // A display tick that changes none of the row's texts repaints nothing.
    if (std::equal(m_texts.begin(), m_texts.end(), std::begin(texts)) && m_dProgress == progress)
        return;
    for (int i = 0; i < 6; ++i)
        m_texts[size_t(i)] = texts[i];
    m_dProgress = progress;
    update();
}

void CPopChild::RepaintMirror()
{
    LayoutButtons();
    update();
}

// -1 for a row without an entry.
int CPopChild::GetMirrorIndex() const { return m_pEntry ? m_pEntry->index : -1; }

CWnd* CPopChild::Button(UINT id)
{
    for (int i = 0; i < 3; ++i)
        if (kButtonIds[i] == id)
            return m_buttons[size_t(i)].get();
    return nullptr;
}

// Only count-up and count-down timers have buttons, and each button is created the first time it
// is needed. Play is hidden only when it is disabled and pause is enabled, so play and pause share
// one slot. For a running timer, pause sits at width-40 and reset at width-21; for a paused one,
// play sits at width-40.
void CPopChild::LayoutButtons()
{
    if (!IsWindow())
        return;
    CTimerWnd* timer = Timer();
    const int kind = m_wnd ? m_wnd->GetWndKind() : WK_PLAIN;
    if (!timer || (kind != KIND_COUNT_UP && kind != KIND_COUNT_DOWN)) {
        for (auto& b : m_buttons)
            if (b)
                b->ShowWindow(SW_HIDE);
        return;
    }
    bool enabled[3];
    for (int i = 0; i < 3; ++i) {
        if (!m_buttons[size_t(i)]) {
            auto b = std::make_unique<CStandardButton>();
            b->Create(QString::fromUtf8(kButtonTexts[i]), WS_CHILD, CRect(0, 0, 17, 18), this, kButtonIds[i]);
            m_buttons[size_t(i)] = std::move(b);
        }
        enabled[i] = !timer->IsCommandButtonDisabled(kButtonIds[i]);
        m_buttons[size_t(i)]->EnableWindow(enabled[i]);
    }
    const bool shown[3] = {!(!enabled[0] && enabled[1]), enabled[1], true};
    // The buttons start 40 px from the right and step 19 px, 17 wide plus a 2 px gap, inside the
    // strip to the right of the shaded area.
    int x = width() - 40;
    for (int i = 0; i < 3; ++i) {
        CWnd* b = m_buttons[size_t(i)].get();
        if (!shown[i]) {
            b->ShowWindow(SW_HIDE);
            continue;
        }
        b->SetWindowPos(nullptr, x, 5, 17, 18, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        x += 19;
    }
}

void CPopChild::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    LayoutButtons();
}

// Holds everything the cached background depends on. paintEvent compares it with m_imageKey, so a
// change of size, current state, tint or overlay redraws the image.
CPopChild::ImageKey CPopChild::CurrentImageKey() const
{
    ImageKey key;
    key.size = size();
    if (m_wnd) {
        key.current = m_wnd->IsCurrent();
        key.tint = m_wnd->GetIconColor();
        key.overlay = PopSkinOverlay(m_wnd->GetWndType(), m_wnd->GetWndKind());
    } else {
        key.overlay = kPopSkinOther;
    }
    return key;
}

// The triangle spans w-56 to w-47 with its tip at (w-51.5, 15). paintEvent draws it again after
// each fill that would cover the cached one.
void CPopChild::DrawMenuArrow(QPainter& p) const
{
    const int w = width();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Scaled(kColourArrow, 0.7));
    const QPointF arrow[3] = {{double(w - 56), 10}, {double(w - 47), 10}, {(2.0 * w - 103) / 2, 15}};
    p.drawPolygon(arrow, 3);
    p.restore();
}

void CPopChild::RedrawImage()
{
    // The key is stored first, so the next paint sees the image as up to date. The background is
    // drawn dimmed when the mirrored window is not the current one.
    m_imageKey = CurrentImageKey();
    const int w = std::max(1, width()), h = std::max(1, height());
    m_image = QImage(w, h, QImage::Format_RGB32);
    m_image.fill(Qt::black);
    QPainter p(&m_image);
    DrawSkinBackground(p, LoadKitImage(kPopSkinBase), LoadKitImage(m_imageKey.overlay), m_imageKey.tint, CSize(w, h),
                       !m_imageKey.current);
    DrawShade(p, kInnerShadeAlpha, 5, 5, w - 43, h - 5);
    DrawMenuArrow(p);
}

// Countdowns with more than one step, or with a step run several times, get the step text after "
// - ", without its leading ", ". Other windows show the bare title.
QString CPopChild::TitleLine() const
{
    QString title = m_wnd ? m_wnd->GetTitleText() : QString();
    CTimerWnd* timer = Timer();
    if (!timer || timer->Model().GetKind() != KIND_COUNT_DOWN)
        return title;
    const CCountDownSequence& seq = timer->Model().GetSequence();
    const CCountDownEntry* cur = seq.GetCurrent();
    if (!cur || (seq.GetCount() <= 1 && cur->step.m_nCycles <= 1))
        return title;
    QString step;
    timer->Model().GetStepText(step);
    if (step.startsWith(QLatin1String(", ")))
        step.remove(0, 2);
    return title + QStringLiteral(" - ") + step;
}

void CPopChild::paintEvent(QPaintEvent*)
{
    // The cached background is rebuilt only when it is missing or its key changed; the texts and
    // overlays are drawn fresh on each paint.
    if (m_image.isNull() || !(CurrentImageKey() == m_imageKey))
        RedrawImage();
    QPainter p(this);
    const int w = width(), h = height();
    p.drawImage(0, 0, m_image);
    // inner is the shaded area, ending 43 px from the right; text is inset 4 px left and 2 px top
    // from it, and holds the labels and values.
    const QRect inner(5, 5, std::max(0, w - 43 - 5), std::max(0, h - 10));
    const QRect text(9, 7, std::max(0, w - 45 - 9), std::max(0, h - 14));
    CTimerWnd* timer = Timer();
    // An ended timer covers the whole inner area, including the cached arrow, so the arrow is
    // drawn again.
    if (timer && timer->Model().GetState() == TIMER_ENDED) {
        p.fillRect(inner, KitQColor(kColourEnded));
        DrawMenuArrow(p);
    }
    // A highlight fading out wins over the alert flash, which follows the timer's own.
    int alpha = 0;
    QRgb overlay = kHighlightGreen;
    if (m_wnd && m_wnd->IsHighlightRunning()) {
        alpha = m_wnd->GetHighlightAlpha();
    } else if (timer && (timer->Model().IsFlashing() || timer->Model().GetFlashAlpha() > 0)) {
        alpha = timer->Model().GetFlashAlpha();
        overlay = kFlashRed;
    }
    alpha = std::clamp(alpha, 0, 255);
    if (alpha > 0) {
        QColor c = QColor::fromRgb(overlay);
        c.setAlpha(alpha);
        p.fillRect(text, c);
        DrawMenuArrow(p);
    }
    const int kind = m_wnd ? m_wnd->GetWndKind() : WK_PLAIN;
    if (kind == KIND_COUNT_DOWN) {
        // A 2 px bar along the bottom of the inner area. Progress 25 on an inner width of 200
        // draws 50 px; a negative progress draws full width in the ended colour.
        const int barWidth = m_dProgress < 0 ? inner.width() : int(inner.width() * m_dProgress / 100.0);
        p.fillRect(QRect(inner.left(), inner.bottom() - 1, std::max(0, barWidth), 2),
                   KitQColor(m_dProgress < 0 ? kColourProgressEnded : kColourProgress));
    }
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(KitQColor(kColourTitle));
    const int titleWidth = std::max(0, w - 56 - 2 - text.left());
    p.drawText(QRect(text.left(), text.top(), titleWidth, 13), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(TitleLine(), Qt::ElideRight, titleWidth));
    // Column 0 holds the main value. Each further column holds two label/value pairs: count-up
    // gets 3 columns, alarm gets 2, and every other kind gets 4.
    const int columns = kind == KIND_COUNT_UP ? 3 : (kind == KIND_ALARM ? 2 : 4);
    QFont big(QStringLiteral("Courier New"));
    big.setPixelSize(27);
    big.setBold(true);
    // With side columns the main value box is at most 180 px wide; otherwise it spans the whole
    // text area.
    const int mainRight = columns > 1 ? std::min(text.right() - 5, text.left() + 4 + 180) : text.right() - 5;
    const QRect mainBox(text.left() + 4, text.top() + 12, std::max(0, mainRight - text.left() - 4), 30);
    QFontMetrics fm(big);
    // The font shrinks in proportion to the value's width: a 27 px value measuring 240 px in a 180
    // px box drops to 27*180/240 = 20 px, and never below 8 px.
    if (!m_texts[0].isEmpty() && fm.horizontalAdvance(m_texts[0]) > mainBox.width())
        big.setPixelSize(
            std::max(8, big.pixelSize() * mainBox.width() / std::max(1, fm.horizontalAdvance(m_texts[0]))));
    p.setFont(big);
    p.setPen(KitQColor(kColourValue));
    // Even the narrowest font may leave the value too long: it then ends in an ellipsis.
    p.drawText(mainBox, Qt::AlignCenter, p.fontMetrics().elidedText(m_texts[0], Qt::ElideRight, mainBox.width()));
    QFont mono(QStringLiteral("Courier New"));
    mono.setPixelSize(11);
    p.setFont(mono);
    // A value too long for its box ends in an ellipsis rather than being
    // cut off mid-character.
    const QFontMetrics monoMetrics = p.fontMetrics();
    const QStringList labels = timer ? timer->Model().MirrorLabels() : QStringList();
    int pair = 1;
    // Pairs 1 to 5 fill the columns top to bottom, two per column. Four columns show pairs 1-2,
    // 3-4 and 5, and three show 1-4. A column that would start within 50 px of the right edge is
    // left out, together with every column after it.
    for (int col = 1; col < columns && pair < 6; ++col) {
        // Column 1 starts 194 px into the text area, and each further column 190 px to the right
        // of the one before.
        const int left = text.left() + 194 + 190 * (col - 1);
        if (left > text.right() - 50)
            break;
        // A column ends 5 px before the next; the last one shown runs on
        // to the right edge.
        const bool last = col + 1 >= columns || left + 190 > text.right() - 50;
        const int right = last ? text.right() : std::min(text.right(), left + 185);
        for (int row = 0; row < 2 && pair < 6; ++row, ++pair) {
            const int y = text.top() + 13 + 13 * row;
            const int valueWidth = std::max(0, right - left - 50);
            p.setPen(KitQColor(kColourLabel));
            // QStringList::value gives an empty string for a pair without a label.
            p.drawText(QRect(left, y, 50, 13), Qt::AlignLeft | Qt::AlignVCenter, labels.value(pair));
            p.setPen(KitQColor(kColourValue));
            p.drawText(QRect(left + 50, y, valueWidth, 13), Qt::AlignLeft | Qt::AlignVCenter,
                       monoMetrics.elidedText(m_texts[size_t(pair)], Qt::ElideRight, valueWidth));
        }
    }
}

// The arrow's hit box is x from w-58 to w-43 and y from 5 to 20. Any other press ends the alert,
// stops the row's slide, records the start index and the grab point, then raises the row and
// captures the mouse for a drag.
void CPopChild::OnLButtonDown(UINT flags, CPoint point)
{
    if (point.x >= width() - 58 && point.x < width() - 43 && point.y >= 5 && point.y <= 20) {
        // The mirrored window's menu under the arrow; its choice comes back as a command.
        if (m_wnd) {
            m_menu.SetTarget(m_wnd.data());
            const CRect area(width() - 58, 5, width() - 43, 20);
            (void)m_menu.Show(this, nullptr, &area); // nothing of the row is touched after it
        }
        return;
    }
    if (CTimerWnd* t = Timer())
        t->EndAlert();
    // Stopped so the animator does not move the row away from under the mouse.
    m_pPopped->StopSlide(this);
    m_nDragStart = m_pEntry ? m_pEntry->index : -1;
    m_nGrabY = point.y;
    m_bDragging = true;
    raise();
    SetCapture();
    CWnd::OnLButtonDown(flags, point);
}

void CPopChild::OnMouseMove(UINT flags, CPoint point)
{
    // point is in the row's own coordinates and the row follows the mouse, so point.y - m_nGrabY
    // is the movement since the last step.
    if (m_bDragging && CWnd::GetCapture() == this)
        m_pPopped->MoveRow(this, point.y - m_nGrabY);
    CWnd::OnMouseMove(flags, point);
}

void CPopChild::OnLButtonUp(UINT flags, CPoint point)
{
    // The sheet is marked modified only when the drag left the row at another index.
    if (m_bDragging && m_pEntry && m_pEntry->index != m_nDragStart && m_wnd)
        if (ISheetHost* host = m_wnd->GetSheetHost())
            host->MarkModified(MOD_COLOUR_OR_POPUP);
    m_nDragStart = -1;
    // Releasing the capture triggers OnCaptureChanged, which ends the drag and slides the row into
    // its slot.
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    CWnd::OnLButtonUp(flags, point);
}

void CPopChild::OnRButtonDown(UINT flags, CPoint point)
{
    if (m_wnd) {
        m_menu.SetTarget(m_wnd.data());
        const QPoint at = QCursor::pos();
        const CPoint screen(at.x(), at.y());
        if (!m_menu.Show(this, &screen, nullptr))
            return; // the row went with its timer while the menu was up
    }
    CWnd::OnRButtonDown(flags, point);
}

// Any loss of capture, including one taken by another window, ends the drag and sends the row to
// the slot of its index.
void CPopChild::OnCaptureChanged(CWnd* newCapture)
{
    if (m_bDragging) {
        m_bDragging = false;
        m_pPopped->SlideRow(this);
    }
    CWnd::OnCaptureChanged(newCapture);
}

void CPopChild::OnLButtonDblClk(UINT flags, CPoint point)
{
    // As "Go To Timer" of the menu: the timer's sheet comes to the front,
    // also when another sheet is shown, and scrolls to the timer.
    const QPointer<CPopChild> alive(this);
    if (m_wnd)
        m_wnd->SendMessage(WM_COMMAND, ID_GO_TO_WINDOW, 0);
    if (alive)
        CWnd::OnLButtonDblClk(flags, point);
}

BOOL CPopChild::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Commands come here from the row's buttons and from its menu.
    if (LOWORD(wParam) == ID_POPUP_REMOVE) {
        // Posted: the row is destroyed by the removal, after this handler.
        CBaseWnd* wnd = m_wnd.data();
        QPointer<CPoppedWnd> popped(m_pPopped);
        // The lambda runs later and removes the row only if both the popped window and the
        // mirrored window still exist.
        QMetaObject::invokeMethod(
            m_pPopped,
            [popped, wnd = QPointer<CBaseWnd>(wnd)] {
                if (popped && wnd)
                    popped->RemoveTimer(wnd.data(), true);
            },
            Qt::QueuedConnection);
        return TRUE;
    }
    // Everything else is the mirrored window's, as if clicked there.
    CommitTypedEntry();
    if (m_wnd)
        m_wnd->PostMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
}

// --- Popped window -------------------------------------------------------------------------------

CPoppedWnd::CPoppedWnd(ISheetHost* view) : m_pView(view)
{
    // The animator's slots start at the caption height and are one row pitch apart, matching
    // PoppedRowTop.
    PoppedWindows().push_back(this);
    m_animator.SetOwner(this);
    m_animator.SetGeometry(0, POPPED_CAPTION_HEIGHT, POPPED_ROW_PITCH);
}

CPoppedWnd::~CPoppedWnd()
{
    // The animator is stopped first, so no step touches rows that RemoveAll is destroying.
    m_animator.Stop();
    RemoveAll();
    auto& list = PoppedWindows();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

BOOL CPoppedWnd::CreateForView(const QString& documentTitle)
{
    // The starting width is 245 and the height 0; FitToWorkArea sets the height from the rows.
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "KestrumPopped", WS_POPUP | WS_CLIPCHILDREN,
                  CRect(0, 0, 245, 0), nullptr))
        return FALSE;
    // Clicks on it drive the mirrored timers without taking the focus from
    // the program the user works in.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    UpdateTitle(documentTitle);
    FitToWorkArea();
    // A screen added, removed or resized: the window fits itself again.
    Desktop::WatchWorkArea(this, [this] {
        if (IsWindow())
            FitToWorkArea();
    });
    return TRUE;
}

void CPoppedWnd::UpdateTitle(const QString& documentTitle)
{
    m_strTitle = PoppedTitle(documentTitle);
    update();
}

CPopChild* CPoppedWnd::FindRow(const CBaseWnd* wnd) const
{
    for (const auto& e : m_entries)
        if (e->wnd == wnd)
            return e->child.get();
    return nullptr;
}

bool CPoppedWnd::AddTimer(CBaseWnd* wnd, bool append, int index)
{
    // Returns false for a null window, a window already mirrored, or a work area without room for
    // one more row.
    if (!wnd || FindRow(wnd))
        return false;
    const CRect work = Desktop::WorkArea();
    if (work.Height() < height() + POPPED_ROW_HEIGHT) {
        // A balloon under the window: never a modal box in the middle of a sheet load.
        const QString title = QStringLiteral("Popup Full!"), text = QStringLiteral("No more room to add more popups!");
        // A balloon is shown when a tip exists; a message box is shown only when there is none and
        // the view is not loading.
        if (CCustomToolTipCtrl* tip = TrackingTip())
            tip->ShowTip(this, title, text, CCustomToolTipCtrl::IconNone);
        else if (!m_pView || !m_pView->IsLoading())
            MessageBox(this, text, title, MB_OK);
        return false;
    }
    auto entry = std::make_unique<CPoppedEntry>();
    entry->wnd = wnd;
    // An index read from a sheet file is held within a sheet's 100 windows; SortEntries renumbers.
    entry->index = append ? int(m_entries.size()) : std::clamp(index, 0, kMaxPoppedIndex);
    entry->child = std::make_unique<CPopChild>(this, wnd, entry.get());
    // The row's native window is created and placed only when the popped window already has one.
    if (IsWindow()) {
        entry->child->Create();
        entry->child->SetWindowPos(nullptr, 0, PoppedRowTop(entry->index), std::max(width(), POPPED_MIN_WIDTH),
                                   POPPED_ROW_HEIGHT, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CPopChild* child = entry->child.get();
    CPoppedEntry* raw = entry.get();
    // A mirrored window that goes away takes its row with it.
    QObject::connect(wnd, &QObject::destroyed, this, [this, raw] {
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].get() == raw) {
                raw->wnd = nullptr; // half destroyed: never called again
                RemoveAt(int(i));
                FitToWorkArea();
                Renumber();
                SlideRows();
                return;
            }
    });
    m_entries.push_back(std::move(entry));
    // Tells the mirrored window which row it has; RemoveAt sets this back to null.
    wnd->SetPopChild(child);
    // Grows the window to hold the new row.
    FitToWorkArea();
    return true;
}

// Takes the entry out of the list before destroying anything, so the list no longer holds it while
// its row goes. The entry and its row are freed when e leaves scope. Indexes are not renumbered
// here; callers do that.
void CPoppedWnd::RemoveAt(int i)
{
    std::unique_ptr<CPoppedEntry> e = std::move(m_entries[size_t(i)]);
    m_entries.erase(m_entries.begin() + i);
    if (e->wnd)
        QObject::disconnect(e->wnd.data(), &QObject::destroyed, this, nullptr);
    if (e->wnd)
        e->wnd->SetPopChild(nullptr);
    m_animator.Remove(e->child.get());
    if (e->child && e->child->IsWindow())
        e->child->DestroyWindow();
}

// With relayout false the other entries keep their indexes, gaps included, and nothing is resized
// or moved.
void CPoppedWnd::RemoveTimer(CBaseWnd* wnd, bool relayout)
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->wnd == wnd) {
            RemoveAt(int(i));
            break;
        }
    if (!relayout)
        return;
    FitToWorkArea();
    Renumber();
    SlideRows();
}

// Animates the row to the slot of its entry's current index; a row without a native window stays
// where it is.
void CPoppedWnd::SlideRow(CPopChild* row)
{
    for (const auto& e : m_entries)
        if (e->child.get() == row && row->IsWindow()) {
            m_animator.MoveTo(row, e->index);
            return;
        }
}

// The row under capture is skipped, since it follows the mouse.
void CPoppedWnd::SlideRows()
{
    for (const auto& e : m_entries)
        if (e->child && e->child->IsWindow() && CWnd::GetCapture() != e->child.get())
            m_animator.MoveTo(e->child.get(), e->index);
}

void CPoppedWnd::OnTimer(UINT_PTR id)
{
    if (id == CWindowAnimator::kTimerId)
        m_animator.Step();
    else
        CWnd::OnTimer(id);
}

void CPoppedWnd::RemoveAll()
{
    // Taken from the end, so no entry shifts; the list ends up empty, so there is nothing to
    // renumber.
    while (!m_entries.empty())
        RemoveAt(int(m_entries.size()) - 1);
}

void CPoppedWnd::Renumber()
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i]->index = int(i);
}

// Moves rows to their slots at once, without animation, at least POPPED_MIN_WIDTH wide; a row
// being dragged is left alone.
void CPoppedWnd::PlaceRows()
{
    const int w = std::max(width(), POPPED_MIN_WIDTH);
    for (const auto& e : m_entries)
        if (e->child && e->child->IsWindow() && CWnd::GetCapture() != e->child.get())
            e->child->SetWindowPos(nullptr, 0, PoppedRowTop(e->index), w, POPPED_ROW_HEIGHT,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPoppedWnd::SortEntries()
{
    // Stable, so entries with equal indexes, such as two read from a file, keep their order of
    // adding. Indexes 5, 2, 2 become 0, 1, 2 after Renumber.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const auto& a, const auto& b) { return a->index < b->index; });
    Renumber();
    FitToWorkArea();
    PlaceRows();
}

// The dragged row's top is clamped between the caption and the last slot, and its slot is taken
// from the rounded top. Dragging the first of A, B, C more than half a pitch down moves it to slot
// 1, which gives B, A, C, and B slides up.
void CPoppedWnd::MoveRow(CPopChild* row, int offset)
{
    int from = -1;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->child.get() == row)
            from = int(i);
    if (from < 0)
        return;
    CRect r = row->GetWindowRect();
    ScreenToClient(&r);
    const int top = std::clamp(int(r.top) + offset, POPPED_CAPTION_HEIGHT,
                               std::max(POPPED_CAPTION_HEIGHT, height() - POPPED_ROW_HEIGHT));
    row->SetWindowPos(nullptr, 0, top, r.Width(), POPPED_ROW_HEIGHT, SWP_NOZORDER | SWP_NOACTIVATE);
    const int to = PoppedRowIndexAt(top, int(m_entries.size()));
    if (to == from)
        return;
    std::unique_ptr<CPoppedEntry> e = std::move(m_entries[size_t(from)]);
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, std::move(e));
    Renumber();
    SlideRows(); // the dragged row follows the mouse
}

// Each pass computes the rect for the present rows. When they all fit, the window takes the rect;
// otherwise the tail rows are removed and the pass runs again. Only the tail goes, so the
// remaining indexes stay 0..n-1.
void CPoppedWnd::FitToWorkArea()
{
    if (!IsWindow())
        return;
    const CRect work = Desktop::WorkArea();
    for (;;) {
        int fitting = 0;
        const CRect r = FitPoppedRect(GetWindowRect(), work, int(m_entries.size()), fitting);
        if (fitting >= int(m_entries.size())) {
            // The top-most position is set again on each fit.
            SetWindowPos(CWnd::wndTopMost, r.left, r.top, r.Width(), r.Height(), SWP_NOACTIVATE);
            return;
        }
        // Rows that do not fit leave; the loop ends once none remain.
        while (int(m_entries.size()) > fitting)
            RemoveAt(int(m_entries.size()) - 1);
    }
}

void CPoppedWnd::RunGroupCommand(UINT id)
{
    CommitTypedEntry();
    // All timers share one timestamp, so those played or paused together stay in step. Rows that
    // are not timers are skipped, and each action runs only when the timer allows it.
    const CMsTime now = CMsTime::Now();
    for (const auto& e : m_entries) {
        auto* t = dynamic_cast<CTimerWnd*>(e->wnd.data());
        if (!t)
            continue;
        switch (id) {
        case ID_POPPED_PLAY_ALL:
            if (t->Model().CanPlay())
                t->Model().Play(&now, true);
            break;
        case ID_POPPED_PAUSE_ALL:
            if (t->Model().CanPause())
                t->Model().Pause(&now);
            break;
        case ID_POPPED_RESET_ALL:
            if (t->Model().CanReset())
                t->Reset();
            break;
        case ID_POPPED_END_ALERTS:
            if (t->IsAlerted())
                t->EndAlert();
            break;
        case ID_POPPED_SHOW_MS:
        case ID_POPPED_HIDE_MS: t->SetShowMilliseconds(id == ID_POPPED_SHOW_MS); break;
        default: break;
        }
    }
}

bool CPoppedWnd::InMenuArrow(CPoint p) const
{
    // The hit area runs from kEdgeZone px left of the 15 px arrow strip to the right border,
    // inside the caption.
    const int arrowLeft = width() - kMenuArrowWidth;
    return p.x >= arrowLeft - kEdgeZone && p.x < width() - 1 && p.y >= 1 && p.y < POPPED_CAPTION_HEIGHT - 1;
}

// 2 for the left edge, 3 for the right edge, 1 for the caption and 0 for the rows. Edges are
// tested first, so they win over the caption. With width 245, x below 5 gives 2 and x above 240
// gives 3.
int CPoppedWnd::HitZone(CPoint p) const
{
    if (p.x < kEdgeZone)
        return 2;
    if (p.x > width() - kEdgeZone)
        return 3;
    return p.y < POPPED_CAPTION_HEIGHT ? 1 : 0;
}

void CPoppedWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    const QColor frame = ToQColor(m_crFrame);
    p.fillRect(rect(), frame);
    p.setPen(Qt::black);
    p.drawRect(0, 0, w - 1, h - 1);
    // The caption is the frame colour at 148/255 of its brightness, so a channel of 200 becomes
    // 116.
    p.fillRect(QRect(1, 1, w - 2, POPPED_CAPTION_HEIGHT - 1),
               QColor(frame.red() * 148 / 255, frame.green() * 148 / 255, frame.blue() * 148 / 255));
    const int R = w - 1;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Scaled(kColourArrow, 0.7));
    // The triangle spans R-14 to R-5 with its tip at R-9.5; the title rect below stops at its
    // left.
    const QPointF arrow[3] = {{double(R - 14), 8}, {double(R - 5), 8}, {(2.0 * R - 19) / 2, 13}};
    p.drawPolygon(arrow, 3);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(KitQColor(kColourArrow));
    const QRect tr = QRect(QPoint(1, 1), QPoint(R - 14, POPPED_CAPTION_HEIGHT)).adjusted(4, 2, -4, -2);
    p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(m_strTitle, Qt::ElideRight, tr.width()));
}

// Group items are enabled when any mirrored timer allows them. Show MS, Hide MS and Remove All
// only need at least one row. With TPM_RETURNCMD the chosen id is returned and sent to this
// window's own OnCommand; clearOf keeps the menu off that rect.
void CPoppedWnd::ShowMenu(CPoint screen, const CRect* clearOf)
{
    CMenu menu = CMenu::FromTable(kPoppedMenu, std::size(kPoppedMenu));
    bool play = false, pause = false, reset = false, alerted = false;
    for (const auto& e : m_entries)
        if (auto* t = dynamic_cast<CTimerWnd*>(e->wnd.data())) {
            play = play || t->Model().CanPlay();
            pause = pause || t->Model().CanPause();
            reset = reset || t->Model().CanReset();
            alerted = alerted || t->IsAlerted();
        }
    const auto gray = [&menu](UINT id, bool on) {
        if (!on)
            menu.EnableMenuItem(id, MF_GRAYED);
    };
    gray(ID_POPPED_PLAY_ALL, play);
    gray(ID_POPPED_PAUSE_ALL, pause);
    gray(ID_POPPED_RESET_ALL, reset);
    gray(ID_POPPED_END_ALERTS, alerted);
    for (UINT id : {ID_POPPED_SHOW_MS, ID_POPPED_HIDE_MS, ID_POPPED_REMOVE_ALL})
        gray(id, !m_entries.empty());
    // A window that ends while the menu is up gets no command (0).
    const int id = clearOf ? menu.TrackPopupMenu(TPM_RETURNCMD, screen.x, screen.y, this, *clearOf)
                           : menu.TrackPopupMenu(TPM_RETURNCMD, screen.x, screen.y, this);
    if (id > 0)
        SendMessage(WM_COMMAND, WPARAM(id), 0);
}

// Runs for presses on the window and, through PreTranslateMessage, for presses on rows.
void CPoppedWnd::OnPress()
{
    HideTrackingTip();
    // Another top-most window may have come over it since.
    SetWindowPos(CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

BOOL CPoppedWnd::PreTranslateMessage(MSG* msg)
{
    const UINT m = msg->message;
    // Only these mouse messages are rerouted; every other message takes the normal path.
    if (m != WM_MOUSEMOVE && m != WM_LBUTTONDOWN && m != WM_LBUTTONUP && m != WM_LBUTTONDBLCLK && m != WM_RBUTTONDOWN)
        return CWnd::PreTranslateMessage(msg);
    CWnd* target = CWnd::FromHandle(msg->hwnd);
    // Messages of the window itself go to its handlers; while anything holds
    // the mouse (a row dragged, the window moved or sized) they go their way.
    if (!target || target == this || !isAncestorOf(target) || CWnd::GetCapture())
        return CWnd::PreTranslateMessage(msg);
    const QPoint local = mapFromGlobal(QPoint(msg->ptX, msg->ptY));
    const CPoint point(local.x(), local.y());
    // The point is in this window's client coordinates, so the edge zones are tested against the
    // window rather than the row.
    if (HitZone(point) == 0) {
        // On a row: the row has the press, after the window's own part of it.
        if (m == WM_LBUTTONDOWN)
            OnPress();
        return CWnd::PreTranslateMessage(msg);
    }
    // The edges beside the rows are the window's: the sizing arrow, and a
    // press there resizes rather than dragging the row.
    if (m == WM_MOUSEMOVE) {
        target->setCursor(Qt::SizeHorCursor);
        return TRUE;
    }
    // Sent at once with the client point of this window, so its handlers see the edge zone and
    // start a resize.
    SendMessage(m, msg->wParam, MAKELPARAM(static_cast<unsigned>(point.x), static_cast<unsigned>(point.y)));
    return TRUE;
}

void CPoppedWnd::OnLButtonDown(UINT flags, CPoint point)
{
    OnPress();
    // The zone, the grab point and the size are recorded for OnMouseMove, which needs them for a
    // move or a resize.
    m_nZone = HitZone(point);
    m_grab = point;
    m_grabSize = CSize(width(), height());
    // The arrow's rectangle reaches into the right edge's zone: a press there
    // opens the menu rather than starting a resize.
    if (InMenuArrow(point)) {
        // Under the arrow's rectangle, or above it when the screen has no
        // room below: never over it.
        CRect arrow(width() - kMenuArrowWidth - kEdgeZone, 1, width() - 1, POPPED_CAPTION_HEIGHT - 1);
        ClientToScreen(&arrow);
        // Zone 0, so moves while the menu is up neither move nor resize the window.
        m_nZone = 0;
        ShowMenu(CPoint(arrow.left, arrow.bottom), &arrow);
        return;
    }
    // A press on the caption or an edge captures the mouse; a press on the rows' area does not.
    if (m_nZone)
        SetCapture();
    CWnd::OnLButtonDown(flags, point);
}

void CPoppedWnd::OnMouseMove(UINT flags, CPoint point)
{
    if (!CWnd::GetCapture()) {
        const int zone = HitZone(point);
        setCursor(zone == 2 || zone == 3 ? Qt::SizeHorCursor : Qt::ArrowCursor);
    }
    // Zone 1 moves the window, keeping the grab offset, clamped into the work area. Zone 2 moves
    // the left edge and zone 3 the right edge, each keeping at least POPPED_MIN_WIDTH.
    if (CWnd::GetCapture() == this && m_nZone) {
        const CRect work = Desktop::WorkArea();
        CRect r = GetWindowRect();
        const QPoint cursor = QCursor::pos();
        if (m_nZone == 1) {
            // m_grab is a client point, so the window's left stays that far left of the cursor.
            int x = std::clamp(cursor.x() - m_grab.x, int(work.left),
                               std::max(int(work.left), int(work.right) - r.Width()));
            int y = std::clamp(cursor.y() - m_grab.y, int(work.top),
                               std::max(int(work.top), int(work.bottom) - r.Height()));
            SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (m_nZone == 2) {
            const int left = std::clamp(cursor.x(), int(work.left), int(r.right) - POPPED_MIN_WIDTH);
            SetWindowPos(nullptr, left, r.top, r.right - left, r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            // The upper bound is raised to the lower one when needed, because std::clamp requires
            // lo <= hi.
            const int right = std::clamp(cursor.x(), int(r.left) + POPPED_MIN_WIDTH,
                                         std::max(int(work.right), int(r.left) + POPPED_MIN_WIDTH));
            SetWindowPos(nullptr, r.left, r.top, right - r.left, r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    CWnd::OnMouseMove(flags, point);
}

void CPoppedWnd::OnLButtonUp(UINT flags, CPoint point)
{
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    m_nZone = 0;
    CWnd::OnLButtonUp(flags, point);
}

void CPoppedWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    // A double click on the caption or an edge brings the sheet forward; rows handle their own
    // double clicks.
    if (HitZone(point))
        SendMessage(WM_COMMAND, ID_POPPED_GOTO_SHEET, 0);
    CWnd::OnLButtonDblClk(flags, point);
}

void CPoppedWnd::OnRButtonDown(UINT flags, CPoint point)
{
    if (HitZone(point)) {
        HideTrackingTip();
        const QPoint at = QCursor::pos();
        ShowMenu(CPoint(at.x(), at.y()));
    }
    CWnd::OnRButtonDown(flags, point);
}

void CPoppedWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    PlaceRows();
    update();
}

void CPoppedWnd::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    // Hiding releases a capture held by the window or one of its rows, and closes the balloon.
    if (!show) {
        // A drag in progress ends with the window.
        CWnd* capture = CWnd::GetCapture();
        if (capture && (capture == this || capture->GetParent() == this))
            ReleaseCapture();
        HideTrackingTip();
        return;
    }
    // Windows already placed only refit when shown.
    if (!m_bPlacementPending) {
        if (show)
            FitToWorkArea();
        return;
    }
    m_bPlacementPending = false;
    const CRect work = Desktop::WorkArea();
    CRect r = GetWindowRect();
    const int w = std::max(r.Width(), POPPED_MIN_WIDTH);
    // Without other placed windows, the window goes to the right edge of the work area, 180 px
    // below its top. With work 0..1920 and width 245, left is 1675.
    int left = work.right - w, top = work.top + 180;
    const auto& list = PoppedWindows();
    // Scanned from the newest, the first placed window found wins: the new one goes to its left,
    // or 31 px lower when that would pass the work area's left edge, and the left is then clamped.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it == this || (*it)->m_bPlacementPending || !(*it)->IsWindow())
            continue;
        const CRect o = (*it)->GetWindowRect();
        top = o.top;
        left = o.left - w;
        if (left < work.left)
            top += 31;
        break;
    }
    left = std::max(left, int(work.left));
    top = std::max(top, int(work.top));
    SetWindowPos(nullptr, left, top, w, r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    FitToWorkArea();
}

BOOL CPoppedWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    switch (id) {
    case ID_POPPED_PLAY_ALL:
    case ID_POPPED_PAUSE_ALL:
    case ID_POPPED_RESET_ALL:
    case ID_POPPED_END_ALERTS:
    case ID_POPPED_SHOW_MS:
    case ID_POPPED_HIDE_MS: RunGroupCommand(id); return TRUE;
    case ID_POPPED_GOTO_SHEET:
        if (m_pView)
            m_pView->BringSheetToFront();
        return TRUE;
    // Afterwards FitToWorkArea shrinks the empty window to its caption.
    case ID_POPPED_REMOVE_ALL:
        RemoveAll();
        FitToWorkArea();
        return TRUE;
    case ID_POPPED_HIDE:
        // The sheet is marked modified with MOD_COLOUR_OR_POPUP before the window hides.
        if (m_pView)
            m_pView->MarkModified(MOD_COLOUR_OR_POPUP);
        ShowWindow(SW_HIDE);
        return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
    }
}

LRESULT CPoppedWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) { return CWnd::WindowProc(msg, wParam, lParam); }
