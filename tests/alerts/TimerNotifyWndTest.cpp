// The notification panel and its recipient rows against a stand-in timer:
// caption and warning texts, binding, adding, editing, removing and
// importing rows, and providers whose gateway is not listed.
#include "AlertsUiFixture.h"
#include "TestSupport.h"

#include "alerts/Gateways.h"
#include "core/NotifierFile.h"
#include "alerts/NotifiersDlg.h"
#include "alerts/SmtpHostInfo.h"
#include "alerts/TimerNotifyWnd.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestSupport::WaitFor;

namespace {

// Owner of a plain notifier list with a fixed title and no window. NotifiersModified only counts
// the calls, and AddEmail and AddText append without calling it. So modified counts only the
// changes made by the panel: binding alone leaves it at 0.
class StandInTimer : public INotifierOwner {
public:
    CNotifierList& Notifiers() override { return list; }
    QString NotifierOwnerTitle() const override { return QStringLiteral("1) Count Down Timer"); }
    void NotifiersModified() override { ++modified; }
    CWnd* NotifierOwnerWnd() override { return nullptr; }
    void AddEmail(const QString& a)
    {
        CNotifierElement e;
        e.SetEmail(a);
        AppendNotifier(list, e);
    }
    void AddText(const QString& provider, const QString& tmpl, const QString& phone)
    {
        CNotifierElement e;
        e.SetText(provider, tmpl, phone);
        AppendNotifier(list, e);
    }
    CNotifierList list;
    int modified = 0;
};

class TimerNotifyWndTest : public ::testing::Test {
protected:
    // Gateways are read from a fresh empty temporary directory, so no provider has a listed
    // gateway.
    void SetUp() override
    {
        ResetGatewaysForTesting({gateDir.path()});
        // A no-op, so no message from the settings shows while a test runs.
        settings.m_showMessage = [](const QString&) {};
        // The panel reads the account state from these settings. Its caption changes after
        // SetHostInfo without the timer being bound again.
        panel.SetEmailSettings(&settings);
        ShowTopLevel(top, 420, 700);
        ASSERT_TRUE(panel.CreatePanel(&top, 100));
        panel.SetExpanded(1);
    }
    void TearDown() override
    {
        // The panel's window goes before the gateways are reset.
        panel.DestroyWindow();
        ResetGatewaysForTesting();
    }
    // The row the panel attached to element i; it is null once the panel is unbound.
    CTimerNotifyCtrl* RowOf(int i) { return dynamic_cast<CTimerNotifyCtrl*>(timer.list[i]->m_row); }

    QTemporaryDir gateDir;
    CEmailSettings settings;
    CWnd top;
    CTimerNotifyWnd panel;
    StandInTimer timer;
};

} // namespace

// When both flags are set, only "(Disabled!)" is shown, as the last row checks.
TEST(NotifyPanelCaption, CountsAndPrefixes)
{
    const struct {
        int texts, emails;
        bool disabled, notConfigured;
        const char* caption;
    } cases[] = {
        {2, 1, false, false, "Text Messages (2) & Emails (1)"},
        {2, 1, true, false, "(Disabled!) Text Messages (2) & Emails (1)"},
        {0, 3, false, true, "(Not Configured!) Text Messages (0) & Emails (3)"},
        {1, 1, true, true, "(Disabled!) Text Messages (1) & Emails (1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotifyPanelCaption(c.texts, c.emails, c.disabled, c.notConfigured), c.caption);
}

// With no account email or password, the caption starts "(Not Configured!)". It counts the two
// text rows, including the one with an empty provider, and the one email row.
TEST_F(TimerNotifyWndTest, BindingShowsRowsAndTheAccountState)
{
    timer.AddEmail("a@example.com");
    timer.AddText("Acme", "%s@sms.example", "555");
    timer.AddText("", "", "556");
    panel.SetNotifiers(&timer);
    EXPECT_EQ(panel.GetCaption(), "(Not Configured!) Text Messages (2) & Emails (1)");
    EXPECT_EQ(panel.WarningText(), "Configuration incomplete!");
    CTimerNotifyCtrl* first = RowOf(0);
    ASSERT_NE(first, nullptr);
    // Binding the timer that is already bound keeps the same row objects.
    panel.SetNotifiers(&timer); // the same timer: rows are not rebuilt
    EXPECT_EQ(RowOf(0), first);

    // Email and password make the account complete, and m_disable then decides between
    // "(Disabled!)" and no prefix.
    CSmtpHostInfo info = settings.HostInfo();
    info.m_email = "lab@example.com";
    info.m_password = "pw";
    info.m_disable = 1;
    settings.SetHostInfo(info); // complete, but disabled
    EXPECT_EQ(panel.GetCaption(), "(Disabled!) Text Messages (2) & Emails (1)");
    EXPECT_EQ(panel.WarningText(), "Disabled!");
    info.m_disable = 0;
    settings.SetHostInfo(info);
    EXPECT_EQ(panel.GetCaption(), "Text Messages (2) & Emails (1)");
    EXPECT_EQ(panel.WarningText(), "");
    // Caption and warning changes never call NotifiersModified.
    EXPECT_EQ(timer.modified, 0);

    // Unbinding clears m_row on every element.
    panel.SetNotifiers(nullptr);
    for (const auto& g : timer.list)
        EXPECT_EQ(g->m_row, nullptr);
}

// Each add button inserts its new element at index 0 and calls NotifiersModified once. After
// adding an email and then a text, the text is element 0 and its row is placed above.
TEST_F(TimerNotifyWndTest, AddEditAndRemoveRows)
{
    panel.SetNotifiers(&timer);
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(CTimerNotifyWnd::IDC_ADD_EMAIL, BN_CLICKED), 0);
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(CTimerNotifyWnd::IDC_ADD_TEXT, BN_CLICKED), 0);
    ASSERT_EQ(timer.list.size(), 2u);
    EXPECT_EQ(timer.list[0]->m_element.m_kind, CNotifierElement::Text); // newest on top
    EXPECT_EQ(timer.list[1]->m_element.m_kind, CNotifierElement::Email);
    EXPECT_EQ(timer.modified, 2);
    EXPECT_LT(RowOf(0)->GetWindowRect().top, RowOf(1)->GetWindowRect().top);

    auto* email = dynamic_cast<CEmailNotifyCtrl*>(RowOf(1));
    ASSERT_NE(email, nullptr);
    email->m_address.SetWindowText("  bob@example.com ");
    // WPARAM carries the row as a CTimerNotifyCtrl*. The static_cast gives the base-class pointer
    // before it is cast to an integer.
    panel.SendMessage(WM_NOTIFY_ROW_CHANGED, reinterpret_cast<WPARAM>(static_cast<CTimerNotifyCtrl*>(email)), 0);
    EXPECT_EQ(timer.list[1]->m_element.m_email, "bob@example.com");

    auto* sms = dynamic_cast<CSMSNotifyCtrl*>(RowOf(0));
    ASSERT_NE(sms, nullptr);
    // The spaces around the number are trimmed on store. A new text row keeps kSelectProvider and
    // an empty template.
    sms->m_phone.SetWindowText(" (555) 123 ");
    panel.SendMessage(WM_NOTIFY_ROW_CHANGED, reinterpret_cast<WPARAM>(static_cast<CTimerNotifyCtrl*>(sms)), 0);
    EXPECT_EQ(timer.list[0]->m_element.m_phone, "(555) 123");
    EXPECT_EQ(timer.list[0]->m_element.m_provider, kSelectProvider);
    EXPECT_EQ(timer.list[0]->m_element.m_template, "");
    // Saved so the removal can be shown to add exactly one modification.
    const int modifiedBefore = timer.modified;

    // The remove button of the text row: the row goes after its handler.
    QPointer<CTimerNotifyCtrl> removed(sms);
    // List, counts, caption and modification change at once inside the click, but the row object
    // is deleted only later. That is why the QPointer is polled with WaitFor.
    sms->m_btnRemove.Click();
    EXPECT_EQ(timer.list.size(), 1u);
    EXPECT_EQ(panel.m_nTextCount, 0);
    EXPECT_EQ(timer.modified, modifiedBefore + 1);
    EXPECT_EQ(panel.GetCaption(), "(Not Configured!) Text Messages (0) & Emails (1)");
    ASSERT_TRUE(WaitFor([&] { return removed.isNull(); }));

    // Removing the only row leaves the focus on the panel.
    RowOf(0)->Field().SetFocus();
    dynamic_cast<CTimerNotifyCtrl*>(timer.list[0]->m_row)->m_btnRemove.Click();
    EXPECT_TRUE(timer.list.empty());
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == &panel; }));
}

// "Gone Wireless" has no gateway in the empty directory. After FillProviders, GetValues still
// gives back the stored provider and template.
TEST_F(TimerNotifyWndTest, ProviderWithoutListedGatewayKeepsItsTemplate)
{
    timer.AddText("Gone Wireless", "%s@gone.example", "5551234");
    panel.SetNotifiers(&timer);
    auto* sms = dynamic_cast<CSMSNotifyCtrl*>(RowOf(0));
    ASSERT_NE(sms, nullptr);
    sms->FillProviders();
    QString provider, tmpl, phone;
    EXPECT_TRUE(sms->GetValues(provider, tmpl, phone));
    EXPECT_EQ(provider, "Gone Wireless");
    EXPECT_EQ(tmpl, "%s@gone.example");
    // An edit of the number keeps the provider and template.
    sms->m_phone.SetWindowText("5559999");
    panel.SendMessage(WM_NOTIFY_ROW_CHANGED, reinterpret_cast<WPARAM>(static_cast<CTimerNotifyCtrl*>(sms)), 0);
    EXPECT_EQ(timer.list[0]->m_element.m_provider, "Gone Wireless");
    EXPECT_EQ(timer.list[0]->m_element.m_template, "%s@gone.example");
}

// The file holds a, b, a and the timer already has a. Import skips every equal one and adds only b
// at index 0, with one modification, and it remembers the file's path.
TEST_F(TimerNotifyWndTest, ImportSkipsEqualNotifiersAndReplaceLeavesTheFileOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("team.mofo");
    CNotifierList file;
    for (const char* a : {"a@example.com", "b@example.com", "a@example.com"}) {
        CNotifierElement e;
        e.SetEmail(a);
        AppendNotifier(file, e);
    }
    ASSERT_TRUE(WriteNotifierFile(path, file));

    timer.AddEmail("a@example.com");
    panel.SetNotifiers(&timer);
    {
        UiHooks hooks;
        hooks.files = {path};
        hooks.dialog = [](CDialog& d) { ClickButton(d, IDC_NOTIFIERS_SUBMIT); };
        panel.OnImport();
    }
    ASSERT_EQ(timer.list.size(), 2u);
    EXPECT_EQ(timer.list[0]->m_element.m_email, "b@example.com");
    EXPECT_EQ(timer.modified, 1);
    EXPECT_EQ(panel.m_strLastFile, path);
    {
        UiHooks hooks;
        hooks.files = {path};
        hooks.dialog = [](CDialog& d) { ClickButton(d, IDC_NOTIFIERS_SUBMIT); };
        // Importing again adds nothing, yet NotifiersModified is still called once.
        panel.OnImport(); // all equal: nothing added, still modified
    }
    EXPECT_EQ(timer.list.size(), 2u);
    EXPECT_EQ(timer.modified, 2);

    timer.AddText("Acme", "%s@sms.example", "5551234");
    // Rebinding rebuilds the rows, so the counts include the text added directly.
    panel.SetNotifiers(nullptr);
    panel.SetNotifiers(&timer);
    {
        UiHooks hooks;
        hooks.files = {path};
        hooks.dialog = [](CDialog& d) {
            // Replace drops the current text and email. Only the file's two distinct emails stay,
            // because the repeated a is skipped here too: 2 emails, 0 texts.
            ClickButton(d, IDC_NOTIFIERS_REPLACE);
            ClickButton(d, IDC_NOTIFIERS_SUBMIT);
        };
        panel.OnImport();
    }
    ASSERT_EQ(timer.list.size(), 2u);
    EXPECT_EQ(panel.m_nTextCount, 0);
    EXPECT_EQ(panel.m_nEmailCount, 2);
}

TEST_F(TimerNotifyWndTest, GalleryStepPanelWithTwoRows)
{
    timer.AddEmail("lab.manager@example.com");
    timer.AddText("Gone Wireless", "%s@gone.example", "(555) 123-4567");
    panel.SetNotifiers(&timer);
    // Laid out at width 400 and painted before the grab. The shot must be taller than 150 pixels
    // and is saved under the gallery path.
    panel.Layout(400);
    QApplication::processEvents();
    const QImage shot = panel.grab().toImage();
    EXPECT_GT(shot.height(), 150);
    EXPECT_TRUE(shot.save(GalleryPath("notify-panel.png")));
}
