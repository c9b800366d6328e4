#pragma once
// The popup notification settings dialog: whether alerts show bubbles, how
// long a bubble stays (or until dismissed), and a button that closes every
// bubble now. Its values are the settings "ShowNotifications",
// "ShowNotificationsDuration" and "ShowNotificationsForever", changed on OK.
#include "platform/system/Dialog.h"

class CAppSettings;

#include <functional>

enum : int {
    IDD_POPUP_SETTINGS = 554,
    IDC_POPUP_SHOW = 1129,
    IDC_POPUP_SECONDS = 1130,
    IDC_POPUP_SPIN = 1131,
    IDC_POPUP_FOREVER = 1132,
    IDC_POPUP_DELAY = 1133,
    IDC_POPUP_SECONDS_LABEL = 1134,
    IDC_POPUP_DISMISS_ALL = 1135,
    IDC_POPUP_HEADER = 1136,
    IDC_POPUP_PICTURE = 1137,
};

class CPopupNotificationSettingsDlg : public CDialogEx {
    Q_OBJECT

public:
    static constexpr int kMaxBubbles = 20;
    static constexpr int kMaxSeconds = 99999;
    static constexpr UINT_PTR kIdleTimer = 1; // keeps "Dismiss All..." current
    static constexpr UINT kIdleMs = 200;

    // settings: where the bubble values are read and, on OK, kept.
    explicit CPopupNotificationSettingsDlg(CAppSettings& settings, CWnd* parent = nullptr);

    // The bubbles: how many are listed now, and closing them all. Unset:
    // none are listed.
    std::function<int()> m_bubbleCount;
    std::function<void()> m_dismissAll;

    int m_nShow = 1;
    int m_nSeconds = 12;
    int m_nDisplayChoice = 1; // 0 forever, 1 after a delay

    // Takes the controls' values and enables the controls that apply; when
    // the seconds field holds no whole number says "Enter an integer." and
    // returns false.
    bool UpdateControlStates();
    void UpdateDismissButton();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(bool save) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // Takes the controls' values; false when the seconds are no whole number.
    bool TakeValues();
    // "Enter an integer.", then the focus to the seconds field.
    void RefuseSeconds();
    CAppSettings& m_settings;
    bool m_bSecondsValid = true;
};
