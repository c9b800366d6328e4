// Dialogs from templates: placing in dialog units, data exchange, modal runs.
#include "platform/system/Dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

const DialogTemplate kClearData{
    "Clear Data",
    262,
    85,
    {
        {DialogItem::LText, -1, "Irreversibly clear the following data in the current sheet:", 7, 7, 182, 8},
        {DialogItem::CheckBox, 1154, "Sheet history data", 30, 27, 75, 10},
        {DialogItem::CheckBox, 1155, "Lap data of all windows", 30, 41, 91, 10},
        {DialogItem::EditText, 1200, "", 30, 55, 60, 12},
        {DialogItem::Custom, 1121, "Link", 120, 55, 40, 10},
        {DialogItem::DefPushButton, IDOK, "OK", 151, 64, 50, 14},
        {DialogItem::PushButton, IDCANCEL, "Cancel", 205, 64, 50, 14},
    },
};

class CClearDlg : public CDialog {
public:
    CClearDlg() : CDialog(&kClearData) {}
    int history = 0;
    int laps = 0;
    QString note;
    int initCalls = 0;

protected:
    BOOL OnInitDialog() override
    {
        ++initCalls;
        history = laps = BST_CHECKED; // both ticked every time it opens
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(bool save) override
    {
        DDX_Check(save, 1154, history);
        DDX_Check(save, 1155, laps);
        DDX_Text(save, 1200, note);
    }
};

struct HookGuard {
    explicit HookGuard(DialogHook h) : old(SetDialogHook(std::move(h))) {}
    ~HookGuard() { SetDialogHook(std::move(old)); }
    DialogHook old;
};

} // namespace

TEST(Dialog, DialogUnitsMapToPixels)
{
    // Never smaller than the classic 6/4 across and 13/8 down.
    const CRect r = CDialog::DialogToPixels(7, 7, 182, 8);
    EXPECT_GE(r.left, 11);
    EXPECT_GE(r.top, 11);
    EXPECT_GE(r.Width(), 273);
    EXPECT_GE(r.Height(), 13);
    CRect m(151, 64, 201, 78);
    CDialog::MapDialogRect(&m);
    EXPECT_EQ(m, CDialog::DialogToPixels(151, 64, 50, 14));
}

TEST(Dialog, TextsSizedForTheClassicFontFitInTheDialogFont)
{
    QFont f = QApplication::font();
    f.setPixelSize(11);
    const QFontMetrics fm(f);
    const struct {
        const char* text;
        int units;  // the control's width in dialog units
        int indent; // pixels taken by a check mark or radio dot
    } rows[] = {
        {"Pop up dialog box when timer goes off", 139, 16},
        {"Custom number of times:", 92, 16},
        {"While sound is playing", 86, 16},
        {"Times to Play Sound:", 68, 0},
    };
    for (const auto& row : rows)
        EXPECT_LE(fm.horizontalAdvance(QString::fromUtf8(row.text)) + row.indent,
                  CDialog::DialogToPixels(0, 0, row.units, 10).Width())
            << row.text;
}

TEST(Dialog, HookPlaysTheUserAndDataComesBack)
{
    CClearDlg dlg;
    bool shown = true;
    HookGuard hook([&](CDialog& d) {
        shown = d.isVisible();
        EXPECT_EQ(d.IsDlgButtonChecked(1154), BST_CHECKED);
        d.GetDlgItemAs<CButton>(1155)->Click(); // untick
        d.SetDlgItemText(1200, "gone");
        EXPECT_NE(d.GetDlgItem(1121), nullptr); // the placeholder is a window the owner can cover
        EXPECT_EQ(d.GetDlgItem(1121)->GetWindowRect().Width(), CDialog::DialogToPixels(120, 55, 40, 10).Width());
        d.GetDlgItemAs<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(shown);
    EXPECT_EQ(dlg.history, BST_CHECKED);
    EXPECT_EQ(dlg.laps, BST_UNCHECKED);
    EXPECT_EQ(dlg.note, "gone");
    EXPECT_FALSE(dlg.IsWindow());

    // Run again: initialised afresh; a hook that does nothing cancels.
    HookGuard idle([](CDialog&) {});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.initCalls, 2);
}

TEST(Dialog, RealModalLoopEndsOnEnterAndEscape)
{
    for (auto [key, expected] : {std::pair{Qt::Key_Return, IDOK}, std::pair{Qt::Key_Escape, IDCANCEL}}) {
        CClearDlg dlg;
        // Press the key once the dialog is up and has the focus; give up after a while.
        QTimer poll;
        int waited = 0;
        QObject::connect(&poll, &QTimer::timeout, [&, key = key] {
            QWidget* focus = QApplication::focusWidget();
            if (focus && dlg.isVisible() && dlg.isAncestorOf(focus)) {
                poll.stop();
                QTest::keyClick(focus, key);
            } else if (++waited > 500) {
                poll.stop();
                dlg.EndDialog(-2);
            }
        });
        poll.start(10);
        EXPECT_EQ(dlg.DoModal(), expected);
    }
}

// Return typed into a message box over a dialog answers the box alone: the
// dialog's default button does not fire with it (a refused field would ask again).
TEST(Dialog, ReturnInAMessageBoxOverADialogStaysInTheBox)
{
    struct Watched : CClearDlg {
        int oks = 0;
        void OnOK() override
        {
            ++oks;
            CClearDlg::OnOK();
        }
    } dlg;
    int boxResult = -1;
    QTimer poll;
    int waited = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* focus = QApplication::focusWidget();
        if (focus && dlg.isVisible() && dlg.isAncestorOf(focus)) {
            poll.stop();
            QMessageBox box(QMessageBox::Warning, "Kestrum", "Enter an integer.", QMessageBox::Ok, &dlg);
            QTimer user;
            int tries = 0;
            QObject::connect(&user, &QTimer::timeout, [&] {
                QWidget* inBox = QApplication::focusWidget();
                if (box.isVisible() && inBox && box.isAncestorOf(inBox)) {
                    user.stop();
                    QTest::keyClick(inBox, Qt::Key_Return);
                } else if (++tries > 500) {
                    user.stop();
                }
                if (tries > 500 || !user.isActive())
                    QTimer::singleShot(200, &box, [&box] { box.reject(); }); // should Return not reach it
            });
            user.start(10);
            boxResult = box.exec();
            dlg.EndDialog(IDCANCEL);
        } else if (++waited > 500) {
            poll.stop();
            dlg.EndDialog(-2);
        }
    });
    poll.start(10);
    dlg.DoModal();
    EXPECT_EQ(dlg.oks, 0) << "the dialog's OK ran too";
    EXPECT_EQ(boxResult, int(QMessageBox::Ok));
}

TEST(Dialog, EndDialogFromInitEndsWithoutRunning)
{
    struct CQuick : CDialog {
        CQuick() : CDialog(&kClearData) {}
        BOOL OnInitDialog() override
        {
            EndDialog(IDNO);
            return TRUE;
        }
    } dlg;
    EXPECT_EQ(dlg.DoModal(), IDNO);
}

TEST(Dialog, UpDownStepsItsBuddyWithinItsRange)
{
    static const DialogTemplate tmpl{
        "Replicate Window",
        200,
        60,
        {
            {DialogItem::EditText, 1144, "", 7, 7, 40, 14, ES_NUMBER},
            {DialogItem::UpDown, 1145, nullptr, 47, 7, 11, 14, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS},
            {DialogItem::DefPushButton, IDOK, "OK", 100, 40, 50, 14},
        },
    };
    struct CReplicate : CDialog {
        CReplicate() : CDialog(&tmpl) {}
        std::vector<int> reported;
        BOOL OnInitDialog() override
        {
            auto* spin = GetDlgItemAs<CSpinButtonCtrl>(1145);
            spin->SetRange32(0, 99);
            spin->SetPos32(98);
            return CDialog::OnInitDialog();
        }
        void OnVScroll(UINT code, UINT pos, CWnd*) override
        {
            if (code == SB_THUMBPOSITION) reported.push_back(static_cast<int>(pos));
        }
    } dlg;
    HookGuard hook([&](CDialog& d) {
        auto* spin = d.GetDlgItemAs<CSpinButtonCtrl>(1145);
        auto* edit = d.GetDlgItemAs<CEdit>(1144);
        ASSERT_NE(spin, nullptr);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetWindowText(), "98");
        spin->Step(+1);
        spin->Step(+1); // stops at the top without UDS_WRAP
        EXPECT_EQ(edit->GetWindowText(), "99");
        QTest::keyClick(edit->LineEdit(), Qt::Key_Down); // arrow keys in the buddy step too
        EXPECT_EQ(edit->GetWindowText(), "98");
        edit->SetWindowText("250");
        EXPECT_EQ(spin->GetPos32(), 99); // a typed number is read back clamped
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.reported, (std::vector<int>{99, 99, 98}));
}

TEST(Dialog, KeysTypedIntoADialogNeverReachItsOwnersKeyHandlers)
{
    // An owner that takes every key it is offered, as a main frame offers
    // keys to its accelerators and its current window.
    struct KeyTakingOwner : CWnd {
        int taken = 0;
        BOOL PreTranslateMessage(MSG* msg) override
        {
            if (msg->message == WM_KEYDOWN) {
                ++taken;
                return TRUE;
            }
            return CWnd::PreTranslateMessage(msg);
        }
    } owner;
    owner.CreateEx(0, "owner", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr);
    owner.ShowWindow(SW_SHOW);
    CDialog dlg(&kClearData, &owner);
    HookGuard hook([](CDialog& d) {
        auto* edit = d.GetDlgItemAs<CEdit>(1200);
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit->LineEdit(), Qt::Key_3);
        EXPECT_EQ(edit->GetWindowText(), "3");
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(owner.taken, 0);
    // Outside the dialog the owner still gets its keys.
    QTest::keyClick(&owner, Qt::Key_3);
    EXPECT_EQ(owner.taken, 1);
}

TEST(Dialog, AnEditThatStartsWithTheFocusHasItsTextSelected)
{
    static const DialogTemplate kCount{"Count", 120, 40,
                                       {{DialogItem::EditText, 1000, "", 7, 7, 40, 12},
                                        {DialogItem::DefPushButton, IDOK, "OK", 60, 7, 50, 14}}};
    struct CCountDlg : CDialog {
        CCountDlg() : CDialog(&kCount) {}
        BOOL OnInitDialog() override
        {
            CDialog::OnInitDialog();
            SetDlgItemText(1000, "10");
            return TRUE;
        }
    } dlg;
    QString selected;
    HookGuard hook([&](CDialog& d) {
        if (auto* edit = d.GetDlgItem(1000)->findChild<QLineEdit*>())
            selected = edit->selectedText();
    });
    dlg.DoModal();
    EXPECT_EQ(selected, "10");
}

// A control's own widget fills the control from the moment the dialog makes
// it: a label wraps its text at the control's width and centres it there, and
// an edit lies inside its frame.
TEST(Dialog, ControlsFillTheirPlacesFromTheStart)
{
    static const DialogTemplate kNotice{
        "Notice",
        300,
        80,
        {
            {DialogItem::LText, 1001,
             "In order to send email or text messages when a timer goes off you need an email account.  "
             "We suggest you set up a free account with a service such as Gmail to send these notifications.",
             35, 7, 258, 26},
            {DialogItem::CText, 1002, "Centred", 7, 36, 120, 8},
            {DialogItem::EditText, 1003, "", 7, 48, 120, 12},
            {DialogItem::DefPushButton, IDOK, "OK", 243, 60, 50, 14},
        },
    };
    CDialog dlg(&kNotice);
    bool checked = false;
    QTimer poll;
    int waited = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!dlg.isVisible() && ++waited < 500)
            return;
        poll.stop();
        for (int id : {1001, 1002}) {
            CWnd* control = dlg.GetDlgItem(id);
            ASSERT_NE(control, nullptr);
            auto* label = control->findChild<QLabel*>();
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->geometry(), QRect(QPoint(0, 0), control->size()))
                << id << ": " << label->width() << " x " << label->height() << " in " << control->width() << " x "
                << control->height();
        }
        CWnd* edit = dlg.GetDlgItem(1003);
        ASSERT_NE(edit, nullptr);
        auto* line = edit->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(QRect(QPoint(0, 0), edit->size()).contains(line->geometry())) << line->geometry().width();
        checked = true;
        dlg.EndDialog(IDOK);
    });
    poll.start(10);
    dlg.DoModal();
    EXPECT_TRUE(checked);
}

// The arrow keys on a button move the focus through its group, taken round
// and past the controls that cannot take it; an automatic radio button they
// reach is chosen, which leaves its group's other radio buttons clear. Tab
// and Shift+Tab into a group of radio buttons land on the one chosen.
TEST(Dialog, ArrowKeysWalkAGroupAndChooseItsRadioButtons)
{
    static const DialogTemplate kChoices{
        "Choices",
        200,
        120,
        {
            {DialogItem::RadioButton, 1, "Defaults", 7, 7, 60, 10, WS_GROUP | WS_TABSTOP},
            {DialogItem::PushButton, 2, "Edit...", 70, 7, 50, 14},
            {DialogItem::GroupBox, 3, "", 7, 22, 180, 60},
            {DialogItem::RadioButton, 4, "Custom", 15, 22, 60, 10},
            {DialogItem::RadioButton, 5, "Until clicked", 15, 40, 60, 10, WS_GROUP | WS_TABSTOP},
            {DialogItem::RadioButton, 6, "While playing", 15, 52, 60, 10},
            {DialogItem::RadioButton, 7, "Never", 15, 64, 60, 10},
            {DialogItem::EditText, 8, "", 90, 52, 40, 12, WS_GROUP},
            {DialogItem::DefPushButton, IDOK, "OK", 140, 100, 50, 14},
        },
    };
    struct CChoicesDlg : CDialog {
        CChoicesDlg() : CDialog(&kChoices) {}
        BOOL OnInitDialog() override
        {
            CDialog::OnInitDialog();
            CheckDlgButton(1, BST_CHECKED);
            CheckDlgButton(5, BST_CHECKED);
            GetDlgItem(7)->EnableWindow(FALSE);
            return TRUE;
        }
    } dlg;
    // Each step: the key pressed on the focus, then the control that has the
    // focus and the radio buttons that are chosen.
    struct Step {
        int from;
        Qt::Key key;
        int focus;
        std::vector<int> chosen;
    };
    const std::vector<Step> steps = {
        {5, Qt::Key_Down, 6, {1, 6}},  // the next radio button is chosen
        {6, Qt::Key_Down, 5, {1, 5}},  // past the disabled one, round to the first
        {5, Qt::Key_Up, 6, {1, 6}},    // back round, past the disabled one
        {1, Qt::Key_Right, 2, {1, 6}}, // a push button takes the focus, nothing chosen
        {2, Qt::Key_Down, 4, {4, 6}},  // past the group box
        {4, Qt::Key_Left, 2, {4, 6}},
        {2, Qt::Key_Left, 1, {1, 6}},
    };
    bool walked = false;
    QTimer poll;
    int waited = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The keys go to the focus, which a window has only while it is active.
        if (!dlg.isActiveWindow() && ++waited < 500) {
            if (dlg.isVisible())
                dlg.activateWindow();
            return;
        }
        poll.stop();
        for (const Step& s : steps) {
            SCOPED_TRACE(s.from);
            dlg.GetDlgItem(s.from)->SetFocus();
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            QTest::keyClick(QApplication::focusWidget(), s.key);
            EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(s.focus));
            std::vector<int> chosen;
            for (int id : {1, 4, 5, 6, 7})
                if (dlg.IsDlgButtonChecked(id) == BST_CHECKED)
                    chosen.push_back(id);
            EXPECT_EQ(chosen, s.chosen);
        }
        // 6 is chosen in the group whose tab stop is 5.
        for (auto [from, key] : {std::pair{2, Qt::Key_Tab}, std::pair{8, Qt::Key_Backtab}}) {
            SCOPED_TRACE(from);
            dlg.GetDlgItem(from)->SetFocus();
            QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_TRUE(TestSupport::WaitFor([&] { return CWnd::GetFocus() == dlg.GetDlgItem(6); }));
            EXPECT_EQ(dlg.IsDlgButtonChecked(6), BST_CHECKED);
        }
        walked = true;
        dlg.EndDialog(IDOK);
    });
    poll.start(10);
    dlg.DoModal();
    EXPECT_TRUE(walked);
}
