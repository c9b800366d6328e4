/*
 * Shows popup notification bubbles along the bottom of the desktop work area, plus a single
 * overflow bubble at its top once kMaxNotifyBubbles are open. Open bubbles are tracked through
 * their entries in g_bubbles, oldest first, and through g_overflow. RelayoutNotifyBubbles gives
 * each entry a slot, starting at the right edge and moving left, and slides moved bubbles there on
 * a timer. A bubble closes on a click, on its menu's Dismiss, when its display timer runs out,
 * when its source window closes, or on Dismiss All; clicks and dismissals also end the source
 * timer's alert through INotifyBubbleSource. Each bubble deletes itself after its window is
 * destroyed.
 */
#include "alerts/NotifyBubble.h"

#include "foundation/ColourTable.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "platform/drawing/Gdi.h"
#include "platform/framework/App.h"
#include "platform/framework/Frame.h"
#include "platform/system/Desktop.h"
#include "shell/AppSettings.h"
#include "shell/BaseWnd.h"
#include "shell/NotifyHub.h"
#include "shell/SheetHost.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Entries of the open non-overflow bubbles, oldest first; the overflow bubble is kept only in
// g_overflow.
std::list<CNotifyBubbleEntry*> g_bubbles;
CNotifyBubble* g_overflow = nullptr;
// "Dismiss All" chosen in a bubble's menu and posted to the main window, not
// yet carried out: bubbles whose display time runs out meanwhile wait for it.
bool g_bDismissAllOnItsWay = false;

const char kOverflowTitle[] = "Too Many Kestrum Notifications!";
const char kOverflowText[] = "Some timers were not displayed in a popup\nnotification. The timers were still alerted.";

// Topmost at a fixed size, shown without taking focus.
void Place(CNotifyBubble* bubble, int x, int y)
{
    bubble->SetWindowPos(CWnd::wndTopMost, x, y, kBubbleWidth, kBubbleHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

} // namespace

// Cosine ease from 0 at step 0 to 1 at step 10, clamped outside that range; step 5 gives (1 -
// cos(pi/2)) / 2 = 0.5.
double BubbleSlideFactor(int step)
{
    if (step <= 0)
        return 0.0;
    if (step >= 10)
        return 1.0;
    return (1.0 - std::cos(M_PI * step / 10.0)) / 2.0;
}

const std::list<CNotifyBubbleEntry*>& NotifyBubbleList() { return g_bubbles; }

int NotifyBubbleCount() { return int(g_bubbles.size()); }

CNotifyBubble* OverflowNotifyBubble() { return g_overflow; }

CNotifyBubble::CNotifyBubble(const QString& title, const QString& text, CBaseWnd* source)
    : m_strTitle(title), m_strText(text)
{
    m_entry.bubble = this;
    m_entry.source = source;
    m_menu.SetTarget(source);
}

// Removing the entry is harmless when OnDestroy already did it, and clearing g_overflow keeps it
// from pointing at a deleted bubble.
CNotifyBubble::~CNotifyBubble()
{
    g_bubbles.remove(&m_entry);
    if (g_overflow == this)
        g_overflow = nullptr;
}

BOOL CNotifyBubble::CreateBubble()
{
    const CRect rect(0, 0, kBubbleWidth, kBubbleHeight);
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, QString(), WS_POPUP, rect, nullptr);
}

int CNotifyBubble::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    if (CNotifyHub* hub = GetAppHub(); hub && hub->GetSubscriberCount(APP_EVENT_WINDOW_CLOSED) >= 0)
        hub->Subscribe(this, APP_EVENT_WINDOW_CLOSED);
    return 0;
}

void CNotifyBubble::OnDestroy()
{
    if (CNotifyHub* hub = GetAppHub())
        hub->Unsubscribe(this, APP_EVENT_WINDOW_CLOSED);
    g_bubbles.remove(&m_entry);
    CWnd::OnDestroy();
}

// Bubbles must be heap-allocated: the object deletes itself once its window is gone.
void CNotifyBubble::PostNcDestroy()
{
    CWnd::PostNcDestroy();
    deleteLater();
}

// Renders the bubble once into m_back, which has 9 extra rows at the top that OnPaint skips. A
// bubble with a source gets its skin tinted with the source's colour; the overflow bubble or one
// without a source gets the plain skin drawn at x = 40 when it loads.
void CNotifyBubble::Compose()
{
    m_back = QImage(kBubbleWidth, kBubbleBufferHeight, QImage::Format_RGB32);
    m_back.fill(KitQColor(kBubbleColourBack));
    QPainter p(&m_back);
    CBaseWnd* source = m_entry.source.data();
    const bool overflow = g_overflow == this;
    RegisterToolWindowSkins();
    const QImage skin = LoadKitImage(kBubbleSkinBitmap);
    if (source && !overflow) {
        const QImage overlay = LoadKitImage(source->m_nSkinOverlayBitmap);
        // Without its skin the bubble's own background stands in: never undefined pixels.
        QImage base = skin;
        if (base.isNull()) {
            base = QImage(kBubbleWidth, kBubbleBufferHeight, QImage::Format_RGB32);
            base.fill(KitQColor(kBubbleColourBack));
        }
        DrawSkinBackground(p, base, overlay, source->GetIconColor(), CSize(kBubbleWidth, kBubbleBufferHeight), false);
    } else if (!skin.isNull()) {
        p.drawImage(40, 0, skin);
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 9, kBubbleWidth - 1, kBubbleBufferHeight - 9 - 1);
    // The overflow bubble's text panel runs almost to the right border; other bubbles leave 74
    // pixels free on the right.
    const int right = overflow ? 6 : 74;
    CRect panel(6, 9 + 6, kBubbleWidth - right, kBubbleBufferHeight - 6);
    DrawShade(p, 230, panel.left, panel.top, panel.right, panel.bottom);

    CDC dc(&p);
    dc.SetBkMode(TRANSPARENT);
    CRect title(panel.left + 6, panel.top + 6, panel.right - 6, panel.bottom - 6);
    CFont* old = dc.SelectObject(&g_fontLabel);
    dc.SetTextColor(KitColour(kBubbleColourTitle));
    const unsigned titleFlags = DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX | DT_WORD_ELLIPSIS;
    // Measuring "X" for an empty title still gives the body a title line's height to start below.
    const int h = dc.GetTextExtent(m_strTitle.isEmpty() ? QStringLiteral("X") : m_strTitle).cy;
    dc.DrawText(m_strTitle, title, titleFlags);

    CRect body(title.left + 20, title.top + h - 1, title.right, title.bottom);
    dc.SelectObject(&g_fontList);
    dc.SetTextColor(KitColour(kBubbleColourText));
    const QStringList lines = m_strText.split(u'\n');
    std::vector<int> heights;
    int block = 1;
    for (const QString& line : lines) {
        heights.push_back(dc.GetTextExtent(line.isEmpty() ? QStringLiteral("X") : line).cy);
        block += heights.back();
    }
    // Vertically centres the lines when they fit: two 14-pixel lines give block 29, and a body
    // from 40 to 80 has mid 60, so drawing starts at 60 - 14 = 46. Text taller than the body
    // starts at its top.
    const int mid = (body.top + body.bottom) / 2;
    if (mid - block / 2 > body.top)
        body.top = mid - block / 2;
    for (int i = 0; i < lines.size(); ++i) {
        CRect r(body.left, body.top, body.right, body.top + heights[size_t(i)] + 1);
        dc.DrawText(lines[i], r, DT_SINGLELINE | DT_NOPREFIX | DT_WORD_ELLIPSIS);
        body.top += heights[size_t(i)] + 1;
    }
    dc.SelectObject(old);
}

void CNotifyBubble::OnPaint()
{
    // Every pixel of the window is painted: without a compositor nothing
    // else fills a top-level window's background.
    QPainter p(this);
    // The fill covers any part of the window that m_back, drawn from its row 9 down, does not
    // reach.
    if (m_back.width() < width() || m_back.height() - 9 < height())
        p.fillRect(rect(), KitQColor(kBubbleColourBack));
    p.drawImage(0, 0, m_back, 0, 9, kBubbleWidth, kBubbleHeight);
}

LRESULT CNotifyBubble::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SHEETWND_CLOSED) {
        // Closes only when the closed window is this bubble's own source and that source still
        // exists.
        if (reinterpret_cast<CWnd*>(lParam) == static_cast<CWnd*>(m_entry.source.data()) && m_entry.source)
            Close();
        return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

void CNotifyBubble::EndSourceAlert()
{
    if (auto* source = dynamic_cast<INotifyBubbleSource*>(m_entry.source.data()))
        source->EndAlertFromBubble();
}

void CNotifyBubble::OnLButtonUp(UINT flags, CPoint point)
{
    CWnd::OnLButtonUp(flags, point);
    EndSourceAlert();
    Close();
}

void CNotifyBubble::OnRButtonDown(UINT flags, CPoint point)
{
    CWnd::OnRButtonDown(flags, point);
    CPoint screen = point;
    ClientToScreen(&screen);
    m_menu.SetTarget(m_entry.source.data());
    m_bMenuUp = true;
    if (!m_menu.Show(this, &screen, nullptr))
        return; // closed with its source window, or all dismissed, while the menu was up
    m_bMenuUp = false;
    // The display time ran out while the user was choosing: the bubble closes
    // after the chosen command, which is posted to it, has been carried out.
    if (m_bCloseAfterMenu) {
        m_bCloseAfterMenu = false;
        PostMessage(WM_TIMER, kBubbleTimerClose, 0);
    }
}

BOOL CNotifyBubble::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == ID_BUBBLE_DISMISS) {
        EndSourceAlert();
        Close();
        return TRUE;
    }
    // Dismiss All is carried out by the main window when the post succeeds; the flag holds back
    // timed closes until then. Without a main window to post to, everything is dismissed right
    // here.
    if (id == ID_BUBBLE_DISMISS_ALL) {
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd && app->m_pMainWnd->PostMessage(WM_COMMAND, ID_BUBBLE_DISMISS_ALL, 0))
            g_bDismissAllOnItsWay = true;
        else
            DismissAllNotifyBubbles();
        return TRUE;
    }
    // Commands the bubble does not handle are passed on to the source window by post, so they run
    // after the menu has returned.
    if (!CWnd::OnCommand(wParam, lParam) && m_entry.source)
        m_entry.source->PostMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
}

void CNotifyBubble::OnTimer(UINT_PTR id)
{
    if (id == kBubbleTimerClose) {
        KillTimer(kBubbleTimerClose);
        // Not from under the bubble's own menu: it closes once the menu is done.
        // Nor ahead of a Dismiss All the user chose: that one closes it and
        // ends its timer's alert.
        if (m_bMenuUp)
            m_bCloseAfterMenu = true;
        else if (!g_bDismissAllOnItsWay)
            Close();
        return;
    }
    if (id == kBubbleTimerSlide) {
        SlideStepOnce();
        return;
    }
    CWnd::OnTimer(id);
}

// Restarts the step count but reuses a running timer, so a relayout during a slide continues from
// the bubble's current position.
void CNotifyBubble::StartSlide()
{
    m_nSlideStep = 0;
    if (!m_nSlideTimer)
        m_nSlideTimer = SetTimer(kBubbleTimerSlide, kBubbleSlideMs);
}

void CNotifyBubble::SlideStepOnce()
{
    ++m_nSlideStep;
    const double f = BubbleSlideFactor(m_nSlideStep);
    // startX and startY are the position at the time of the relayout, so each step moves the
    // bubble along that straight line.
    const int x = int(m_entry.startX + (m_entry.targetX - m_entry.startX) * f);
    const int y = int(m_entry.startY + (m_entry.targetY - m_entry.startY) * f);
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Step 10 already reaches the target, since the factor is 1; the timer stops at step 11.
    if (m_nSlideStep >= 11) {
        KillTimer(kBubbleTimerSlide);
        m_nSlideTimer = 0;
    }
}

// The overflow bubble holds no slot, so closing it moves no other bubble.
void CNotifyBubble::Close()
{
    if (g_overflow == this) {
        g_overflow = nullptr;
        DestroyWindow();
        return;
    }
    DestroyWindow();
    RelayoutNotifyBubbles();
}

// Nothing is shown when notifications are off or have a zero duration. Once the list is full, one
// overflow bubble stands in for every further notification until it closes.
void ShowNotifyBubble(const QString& title, const QString& text, CBaseWnd* source, const CAppSettings& shown)
{
    if (!shown.showNotifications() || !shown.showNotificationsDuration())
        return;
    const bool full = int(g_bubbles.size()) >= kMaxNotifyBubbles;
    if (full && g_overflow)
        return;
    auto* bubble =
        full ? new CNotifyBubble(QString::fromLatin1(kOverflowTitle), QString::fromLatin1(kOverflowText), nullptr)
             : new CNotifyBubble(title, text, source);
    if (full)
        g_overflow = bubble;
    // A bubble whose window failed to be created is deleted directly, because PostNcDestroy will
    // never run for it.
    if (!bubble->CreateBubble()) {
        if (g_overflow == bubble)
            g_overflow = nullptr;
        delete bubble;
        return;
    }
    if (!full)
        g_bubbles.push_back(&bubble->Entry());
    bubble->Compose();
    const CRect work = Desktop::WorkArea();
    int x = work.right - kBubblePitch;
    if (full) {
        x = std::min(std::max(x, work.left + 5), work.right - kBubblePitch);
        Place(bubble, x, work.top + 5);
        return;
    }
    // The new bubble starts one pitch left of the newest visible bubble, never right of the
    // right-edge slot. Its target equals its start, so it does not slide until a relayout.
    for (auto it = g_bubbles.rbegin(); it != g_bubbles.rend(); ++it) {
        if ((*it)->bubble == bubble || !(*it)->bubble->IsWindowVisible())
            continue;
        x = std::min(x, (*it)->targetX - kBubblePitch);
        break;
    }
    // The clamp keeps the left edge at least 5 pixels inside the work area, while the right-edge
    // limit wins when the work area is too narrow for both.
    x = std::min(std::max(x, work.left + 5), work.right - kBubblePitch);
    const int y = work.bottom - 95;
    CNotifyBubbleEntry& e = bubble->Entry();
    e.targetX = e.startX = x;
    e.targetY = e.startY = y;
    Place(bubble, x, y);
    if (!shown.showNotificationsForever())
        bubble->SetTimer(kBubbleTimerClose, UINT(shown.showNotificationsDuration()) * 1000u);
}

// The oldest bubble takes the rightmost slot and each later one sits a pitch further left,
// stopping at work.left + 5. With a right edge of 1920 and a pitch of 200, the slots are 1720,
// 1520 and so on. Vertical positions are kept.
void RelayoutNotifyBubbles()
{
    const CRect work = Desktop::WorkArea();
    int a = work.right - kBubblePitch;
    for (CNotifyBubbleEntry* e : g_bubbles) {
        const CRect now = e->bubble->GetWindowRect();
        e->startX = now.left;
        e->startY = now.top;
        e->targetX = a;
        e->targetY = now.top;
        a = std::max(a - kBubblePitch, work.left + 5);
        if (e->targetX != e->startX || e->targetY != e->startY)
            e->bubble->StartSlide();
    }
}

// Clears the pending flag first, then ends each bubble's alert and destroys it.
void DismissAllNotifyBubbles()
{
    g_bDismissAllOnItsWay = false;
    // Ending an alert may close windows: walk a copy.
    const std::vector<CNotifyBubbleEntry*> copy(g_bubbles.begin(), g_bubbles.end());
    // QPointer notices a bubble destroyed by an earlier alert's ending, so a deleted bubble is
    // never used.
    std::vector<QPointer<CNotifyBubble>> bubbles;
    bubbles.reserve(copy.size());
    for (CNotifyBubbleEntry* e : copy)
        bubbles.emplace_back(e->bubble);
    for (const QPointer<CNotifyBubble>& b : bubbles) {
        if (!b)
            continue;
        if (auto* source = dynamic_cast<INotifyBubbleSource*>(b->Entry().source.data()))
            source->EndAlertFromBubble();
        if (b)
            b->DestroyWindow();
    }
    // OnDestroy has removed each destroyed bubble already; clearing the list also drops entries
    // whose bubbles were deleted during the walk.
    g_bubbles.clear();
    if (CNotifyBubble* overflow = g_overflow) {
        // g_overflow is cleared before DestroyWindow so that nothing that runs during the
        // destruction sees the dying bubble as the overflow one.
        g_overflow = nullptr;
        overflow->DestroyWindow();
    }
}
