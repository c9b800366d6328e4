#pragma once
// The notification-area icon with its tip and callback. Where the desktop has
// no system tray the icon keeps the same state and answers the same calls but
// shows nothing. It shows no balloons.
//
// The callback gets the mouse message of the click, as the frame's tray
// message carries it in lParam: WM_LBUTTONDOWN (0x201) for a click,
// WM_LBUTTONDBLCLK (0x203) for a double click, WM_RBUTTONDOWN (0x204) for a
// context click, WM_MBUTTONDOWN (0x207) for the middle button.
//
// User-interface thread only.
#include <QIcon>
#include <QString>

#include <functional>
#include <memory>

class QSystemTrayIcon;

class TrayIcon {
public:
    static constexpr unsigned kLeftButtonDown = 0x201;
    static constexpr unsigned kLeftButtonDoubleClick = 0x203;
    static constexpr unsigned kRightButtonDown = 0x204;
    static constexpr unsigned kMiddleButtonDown = 0x207;
    static constexpr int kMaxTipChars = 127;

    using Handler = std::function<void(unsigned mouseMessage)>;

    TrayIcon();
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Shows the icon (an icon already shown is removed first). The tip is
    // cut to kMaxTipChars characters.
    void Add(const QIcon& icon, const QString& tip, Handler onClick);
    void Remove();
    bool IsAdded() const { return m_added; }
    QString Tip() const { return m_tip; }

    // Whether the desktop has a tray that shows icons.
    static bool IsSystemTrayAvailable();

    // Tests: behaves as if the user clicked the icon.
    void ClickForTesting(unsigned mouseMessage);

private:
    void Clicked(unsigned mouseMessage);

    bool m_added = false;
    QString m_tip;
    Handler m_onClick;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};
