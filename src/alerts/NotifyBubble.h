#pragma once
// Notification bubbles: small top-most windows that slide in along the
// bottom of the desktop work area when a timer goes off, oldest at the
// right, at most 20 of them plus one overflow bubble at the top. A left
// click ends the timer's alert and closes the bubble; a right click offers
// the timer's menu with "Dismiss All" and "Dismiss"; a bubble closes by
// itself after the display time unless bubbles stay until dismissed (a
// display time that runs out while the bubble's menu is open closes it when
// the menu closes).
//
// The bubbles never take the focus. User-interface thread only.
#include "platform/system/Wnd.h"
#include "shell/ToolWindowSkin.h"
#include "shell/WindowMenu.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <list>

class CAppSettings;
class CBaseWnd;

// The window a bubble is about, when it can end its alert (timer windows).
class INotifyBubbleSource {
public:
    virtual ~INotifyBubbleSource() = default;
    virtual void EndAlertFromBubble() = 0;
};

inline constexpr int kBubbleWidth = 270;
inline constexpr int kBubbleHeight = 90;
inline constexpr int kBubbleBufferHeight = 99;
inline constexpr int kBubblePitch = 275;
inline constexpr int kMaxNotifyBubbles = 20;
inline constexpr UINT_PTR kBubbleTimerClose = 1;
inline constexpr UINT_PTR kBubbleTimerSlide = 2;
inline constexpr UINT kBubbleSlideMs = 10;
inline constexpr int kBubbleSkinBitmap = kSkinBubble;
// Colour-table entries of the bubble: background, title, body.
inline constexpr int kBubbleColourBack = 74;
inline constexpr int kBubbleColourTitle = 75;
inline constexpr int kBubbleColourText = 76;
// Commands of the bubble's menu.
inline constexpr UINT ID_BUBBLE_DISMISS = 495;
inline constexpr UINT ID_BUBBLE_DISMISS_ALL = 496;

class CNotifyBubble;

struct CNotifyBubbleEntry {
    CNotifyBubble* bubble = nullptr;
    QPointer<CBaseWnd> source; // null for the overflow bubble
    int targetX = 0, targetY = 0;
    int startX = 0, startY = 0;
};

class CNotifyBubble : public CWnd, public INotifyBubbleMenuOwner {
    Q_OBJECT

public:
    CNotifyBubble(const QString& title, const QString& text, CBaseWnd* source);
    ~CNotifyBubble() override;

    virtual BOOL CreateBubble();
    // Draws the picture once: skin, frame, shaded text panel, title, lines.
    void Compose();
    // Ends the bubble (the overflow pointer cleared first); the others close the gap.
    void Close();

    const QString& Title() const { return m_strTitle; }
    const QString& Text() const { return m_strText; }
    const CNotifyBubbleEntry& Entry() const { return m_entry; }
    CNotifyBubbleEntry& Entry() { return m_entry; }
    const QImage& BackBuffer() const { return m_back; }
    bool IsSliding() const { return m_nSlideTimer != 0; }
    void StartSlide();
    void SlideStepOnce();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    void EndSourceAlert();

    CWindowMenu m_menu;
    QString m_strTitle;
    QString m_strText;
    CNotifyBubbleEntry m_entry;
    QImage m_back;
    UINT_PTR m_nSlideTimer = 0;
    int m_nSlideStep = 0;
    bool m_bMenuUp = false;         // the right-click menu is open
    bool m_bCloseAfterMenu = false; // the display time ran out while it was
};

// Shows one bubble (or the overflow bubble, or nothing) per `settings` (null:
// the current ones).
void ShowNotifyBubble(const QString& title, const QString& text, CBaseWnd* source, const CAppSettings& settings);
// Ends every listed bubble's timer alert and closes every bubble.
void DismissAllNotifyBubbles();
// Gives every listed bubble its place in the row and starts the slides.
void RelayoutNotifyBubbles();
// The listed bubbles, oldest first (the overflow bubble is not listed).
const std::list<CNotifyBubbleEntry*>& NotifyBubbleList();
int NotifyBubbleCount();
CNotifyBubble* OverflowNotifyBubble();
// The easing of a slide: 12 factors indexed by the step.
double BubbleSlideFactor(int step);
