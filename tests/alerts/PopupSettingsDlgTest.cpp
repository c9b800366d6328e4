// The popup notification settings dialog through the dialog hook: control
// states, what OK stores, the seconds check and the "Dismiss All..." button.
#include "AlertsUiFixture.h"
#include "TestSupport.h"

#include "alerts/PopupSettingsDlg.h"
#include "shell/AppSettings.h"

#include <gtest/gtest.h>

using TestSupport::WaitFor;

namespace {

struct Scope {
    // Each test passes the steps to run on its dialog; they run inside DoModal, so the EXPECTs in
    // them check the live dialog and the asserts after DoModal check what was stored.
    explicit Scope(DialogHook hook) : old(SetDialogHook(std::move(hook)))
    {
        // Every message box is answered with IDOK without showing, and its text is kept in boxes
        // so a test can count the refusals.
        oldBox = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes << r.text;
            return IDOK;
        });
        // Known starting values: 12 seconds is the "12" the first test reads back, and Forever off
        // leaves the seconds field enabled.
        settings.setShowNotifications(true);
        settings.setShowNotificationsDuration(12);
        settings.setShowNotificationsForever(false);
    }
    // Both earlier hooks come back here, so the next test starts without this test's hooks.
    ~Scope()
    {
        SetDialogHook(old);
        SetMessageBoxHook(oldBox);
    }
    CAppSettings settings;
    DialogHook old;
    MessageBoxHook oldBox;
    QStringList boxes;
};

void Click(CDialog& d, int id) { d.GetDlgItemAs<CButton>(id)->Click(); }
bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }

} // namespace

// Clearing Show disables the forever, delay and seconds controls; choosing Forever disables the
// seconds field but keeps its text. OK then stores show on, forever on and the 0 typed into the
// disabled field.
TEST(PopupSettingsDlgTest, ControlStatesFollowShowAndChoice)
{
    Scope scope([](CDialog& d) {
        EXPECT_TRUE(d.GetDlgItemText(IDC_POPUP_HEADER).endsWith("A maximum of 20 notifications can be displayed at once."));
        EXPECT_EQ(d.GetDlgItemText(IDC_POPUP_SECONDS), "12");
        EXPECT_TRUE(Enabled(d, IDC_POPUP_SECONDS));
        // Show starts set by Scope, so one click clears it.
        Click(d, IDC_POPUP_SHOW); // cleared
        for (int id : {IDC_POPUP_FOREVER, IDC_POPUP_DELAY, IDC_POPUP_SECONDS_LABEL, IDC_POPUP_SECONDS})
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_TRUE(Enabled(d, IDC_POPUP_SPIN));
        Click(d, IDC_POPUP_SHOW); // set again
        Click(d, IDC_POPUP_FOREVER);
        EXPECT_TRUE(Enabled(d, IDC_POPUP_FOREVER));
        EXPECT_FALSE(Enabled(d, IDC_POPUP_SECONDS));
        EXPECT_EQ(d.GetDlgItemText(IDC_POPUP_SECONDS), "12");
        // The field is disabled at this point, yet its text is what OK stores: the duration
        // becomes 0, not 12.
        d.SetDlgItemText(IDC_POPUP_SECONDS, "0");
        Click(d, IDOK);
    });
    CPopupNotificationSettingsDlg dlg(scope.settings);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(scope.settings.showNotifications());
    EXPECT_EQ(scope.settings.showNotificationsDuration(), 0);
    EXPECT_TRUE(scope.settings.showNotificationsForever());
}

// OK with an empty seconds field shows one "Enter an integer." box and leaves the dialog open.
// Cancel then closes it, and the cleared Show is never stored.
TEST(PopupSettingsDlgTest, EmptySecondsIsRefusedOnceAndNothingApplied)
{
    Scope scope([&](CDialog& d) {
        d.CheckDlgButton(IDC_POPUP_SHOW, BST_UNCHECKED);
        d.SetDlgItemText(IDC_POPUP_SECONDS, "");
        Click(d, IDOK);
        // Reached only because the refused OK left the dialog open; DoModal then returns IDCANCEL.
        Click(d, IDCANCEL);
    });
    CPopupNotificationSettingsDlg dlg(scope.settings);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(scope.boxes, QStringList{"Enter an integer."});
    EXPECT_TRUE(scope.settings.showNotifications());
    EXPECT_EQ(scope.settings.showNotificationsDuration(), 12);
}

// An emptied seconds field is refused as soon as a choice changes, not only
// on OK, and the choice still takes effect.
TEST(PopupSettingsDlgTest, EmptySecondsIsRefusedWhenAChoiceChanges)
{
    // Three choice changes bring three boxes. Each change is still applied: Forever disables the
    // seconds field, Delay enables it again and puts the focus in it, and clearing Show disables
    // Delay.
    Scope scope([&](CDialog& d) {
        d.SetDlgItemText(IDC_POPUP_SECONDS, "");
        UserClick(d, IDC_POPUP_FOREVER);
        EXPECT_EQ(scope.boxes, QStringList{"Enter an integer."});
        EXPECT_FALSE(Enabled(d, IDC_POPUP_SECONDS));
        UserClick(d, IDC_POPUP_DELAY);
        EXPECT_EQ(scope.boxes.size(), 2);
        EXPECT_TRUE(Enabled(d, IDC_POPUP_SECONDS));
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDC_POPUP_SECONDS));
        UserClick(d, IDC_POPUP_SHOW);
        EXPECT_EQ(scope.boxes.size(), 3);
        EXPECT_FALSE(Enabled(d, IDC_POPUP_DELAY));
        Click(d, IDCANCEL);
    });
    CPopupNotificationSettingsDlg dlg(scope.settings);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Cancel leaves the cleared Show unstored.
    EXPECT_TRUE(scope.settings.showNotifications());
}

// The dialog reads the bubble count through m_bubbleCount and dismisses through m_dismissAll. Its
// button is enabled only while the count is above zero, and it follows later changes of the count
// without any input to the dialog.
TEST(PopupSettingsDlgTest, DismissAllFollowsTheBubbles)
{
    int bubbles = 2;
    int dismissed = 0;
    Scope scope([&](CDialog& d) {
        EXPECT_TRUE(Enabled(d, IDC_POPUP_DISMISS_ALL));
        // The seconds field takes at most 5 characters.
        EXPECT_EQ(d.GetDlgItemAs<CEdit>(IDC_POPUP_SECONDS)->GetLimitText(), 5);
        Click(d, IDC_POPUP_DISMISS_ALL);
        EXPECT_EQ(dismissed, 1);
        EXPECT_FALSE(Enabled(d, IDC_POPUP_DISMISS_ALL));
        // Only the captured variable changes here, so WaitFor polls until the dialog reads the new
        // count by itself.
        bubbles = 1; // a bubble came while the dialog is open
        EXPECT_TRUE(WaitFor([&] { return Enabled(d, IDC_POPUP_DISMISS_ALL); }));
        bubbles = 0; // and closed by itself
        EXPECT_TRUE(WaitFor([&] { return !Enabled(d, IDC_POPUP_DISMISS_ALL); }));
    });
    CPopupNotificationSettingsDlg dlg(scope.settings);
    // Set before DoModal so the dialog reads them from its first state.
    dlg.m_bubbleCount = [&] { return bubbles; };
    dlg.m_dismissAll = [&] {
        ++dismissed;
        // Zeroing the count here lets the check right after the click see the button disabled.
        bubbles = 0;
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
