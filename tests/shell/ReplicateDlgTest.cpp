/*
 * Drives the replicate dialog, the load-version error dialog and the message dialog through real
 * runs and checks what they show and what they write back. A Sheets fixture opens three documents
 * through a document template whose frame function makes each document's view, so the replicate
 * dialog's sheet combo has real sheets to list. RunAsUser installs a dialog hook that plays the
 * user while DoModal is running and then restores the previous hook. Each test therefore scripts
 * its clicks and typing inside the live dialog, and only afterwards checks the dialog's fields and
 * the settings it stored.
 */
#include "shell/ReplicateDlg.h"

#include "foundation/KestrumMessages.h"
#include "platform/framework/App.h"
#include "platform/framework/Doc.h"
#include "platform/framework/DocView.h"
#include "platform/system/HelpTopics.h"
#include "platform/base/KnownFolders.h"
#include "core/ProductLinks.h"
#include "shell/AppSettings.h"
#include "shell/LoadVerErrorDlg.h"
#include "shell/MessageDlg.h"
#include "shell/SheetViewKind.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// A view that also implements ISheetView, so it counts as a sheet. The first test expects three
// combo entries from four views, so the plain CView made for the second document is not listed.
class SheetView : public CView, public ISheetView {};

// Three open sheets ("Kestrum1" to "Kestrum3"); the second document also
// has a view that is not a sheet.
struct Sheets {
    CWinApp app{"Kestrum"};
    // views owns every view. sheets keeps raw pointers to the sheet views only, in the order the
    // documents opened, so sheets[1] is the second document's sheet.
    std::vector<std::unique_ptr<CView>> views;
    std::vector<CView*> sheets;

    Sheets()
    {
        // The template string gives the document name Kestrum, which is why the opened documents
        // show as Kestrum1 to Kestrum3 in the dialog's combo. The factory makes a fresh plain
        // CDocument for each open.
        auto tmpl = std::make_unique<CDocTemplate>("\nKestrum\nKestrum\nKestrum Files (*.kest)\n.kest",
                                                   [] { return std::make_unique<CDocument>(); });
        // Called once per opened document. Right after the push, sheets.size() is 2 only for the
        // second document, so only that document also gets a view that is not a sheet.
        tmpl->SetFrameFunctions(
            [this](CDocument* doc) {
                auto sheet = std::make_unique<SheetView>();
                sheet->SetDocument(doc);
                sheets.push_back(sheet.get());
                views.push_back(std::move(sheet));
                if (sheets.size() == 2) {
                    views.push_back(std::make_unique<CView>());
                    views.back()->SetDocument(doc);
                }
                return true;
            },
            {}, {});
        app.AddDocTemplate(std::move(tmpl));
        for (int i = 0; i < 3; ++i)
            app.OpenDocumentFile(QString());
    }
    ~Sheets() { views.clear(); }
};

// Runs the dialog with `play` as the user; returns DoModal's result.
INT_PTR RunAsUser(CDialog& dlg, const std::function<void(CReplicateDlg&)>& play)
{
    // The hook runs inside DoModal once the dialog is up. The static_cast means RunAsUser is only
    // used with CReplicateDlg. Putting the old hook back keeps later dialogs from replaying this
    // script.
    const DialogHook old = SetDialogHook([&](CDialog& d) { play(static_cast<CReplicateDlg&>(d)); });
    const INT_PTR result = dlg.DoModal();
    SetDialogHook(old);
    return result;
}

// Presses the button with this id as the user would, so its handler runs; IDOK and IDCANCEL end
// the dialog with that result.
void Click(CDialog& d, int id) { d.GetDlgItemAs<CButton>(id)->Click(); }

} // namespace

// The settings start with count 7 and preserve on. The dialog fills the combo from the open
// sheets, marks the current one and selects it. The user picks the third sheet, types 12 and picks
// Reset. After OK, both the dialog's fields and the settings hold those choices.
TEST(ReplicateDlg, ListsOpenSheetsAndReturnsTheChosenOne)
{
    Sheets s;
    CAppSettings settings;
    settings.setReplicateCount(7);
    settings.setPreserveReplicateStatus(true);
    CReplicateDlg dlg(settings);
    dlg.m_strWindowName = "2) Count Down Timer";
    // 1 shows the status radio buttons, so the Reset and Preserve choices are offered at all.
    dlg.m_nShowStatusChoice = 1;
    dlg.m_pCurrentSheet = s.sheets[1];
    const INT_PTR result = RunAsUser(dlg, [&](CReplicateDlg& d) {
        auto* combo = d.GetDlgItemAs<CComboBox>(IDC_REPLICATE_SHEET);
        ASSERT_EQ(combo->GetCount(), 3);
        EXPECT_EQ(combo->GetLBText(0), "Kestrum1");
        EXPECT_EQ(combo->GetLBText(1), "Kestrum2 (Current Sheet)");
        EXPECT_EQ(combo->GetLBText(2), "Kestrum3");
        EXPECT_EQ(combo->GetCurSel(), 1);
        EXPECT_EQ(d.GetDlgItemText(IDC_REPLICATE_NAME), "2) Count Down Timer");
        EXPECT_EQ(d.GetDlgItemText(IDC_REPLICATE_COUNT), "7");
        EXPECT_EQ(d.GetDlgItemText(IDC_REPLICATE_MAX), "Number of replicants (Max 99):");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_REPLICATE_PRESERVE), BST_CHECKED);
        combo->SetCurSel(2);
        d.SetDlgItemText(IDC_REPLICATE_COUNT, "12");
        // Reset yields m_nStatusChoice 1 and stores preserve as false in the settings, as the
        // checks after OK show.
        Click(d, IDC_REPLICATE_RESET);
        Click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_pChosenSheet, s.sheets[2]);
    EXPECT_EQ(dlg.m_nCount, 12);
    EXPECT_EQ(dlg.m_nStatusChoice, 1);
    EXPECT_EQ(settings.replicateCount(), 12);
    EXPECT_FALSE(settings.preserveReplicateStatus());

    // The next dialog opens with what was chosen; Cancel stores nothing.
    CReplicateDlg again(settings);
    again.m_nShowStatusChoice = 1;
    EXPECT_EQ(RunAsUser(again,
                  [&](CReplicateDlg& d) {
                      EXPECT_EQ(d.IsDlgButtonChecked(IDC_REPLICATE_RESET), BST_CHECKED);
                      EXPECT_EQ(d.IsDlgButtonChecked(IDC_REPLICATE_PRESERVE), BST_UNCHECKED);
                      EXPECT_EQ(d.GetDlgItemAs<CComboBox>(IDC_REPLICATE_SHEET)->GetCurSel(), CB_ERR);
                      // The 3 typed before Cancel is dropped: the stored count stays 12.
                      d.SetDlgItemText(IDC_REPLICATE_COUNT, "3");
                      Click(d, IDCANCEL);
                  }),
              IDCANCEL);
    EXPECT_EQ(settings.replicateCount(), 12);
}

// With the status choice hidden, the three status controls go and everything below them moves up
// by shift: the distance from the sheet combo's bottom to the Reset button's bottom. The dialog
// height and both button tops fall by exactly that amount.
TEST(ReplicateDlg, WithoutStatusChoiceTheDialogIsShorter)
{
    struct Shape {
        int height = 0, okTop = 0, cancelTop = 0;
        bool radiosShown = false;
        int shift = 0;
    };
    const auto measure = [](int showStatus) {
        Shape shape;
        CAppSettings settings;
        CReplicateDlg dlg(settings);
        dlg.m_nShowStatusChoice = showStatus;
        RunAsUser(dlg, [&](CReplicateDlg& d) {
            // Shown without activation so that window rects and visibility are real while the test
            // measures.
            d.ShowWindow(SW_SHOWNA);
            const CRect wr = d.GetWindowRect();
            shape.height = wr.Height();
            shape.okTop = d.GetDlgItem(IDOK)->GetWindowRect().top - wr.top;
            shape.cancelTop = d.GetDlgItem(IDCANCEL)->GetWindowRect().top - wr.top;
            shape.radiosShown = d.GetDlgItem(IDC_REPLICATE_RESET)->IsWindowVisible() &&
                                d.GetDlgItem(IDC_REPLICATE_PRESERVE)->IsWindowVisible() &&
                                d.GetDlgItem(IDC_REPLICATE_STATUS)->IsWindowVisible();
            shape.shift = d.GetDlgItem(IDC_REPLICATE_RESET)->GetWindowRect().bottom -
                          d.GetDlgItem(IDC_REPLICATE_SHEET)->GetWindowRect().bottom;
            d.EndDialog(IDCANCEL);
        });
        return shape;
    };
    const Shape full = measure(1);
    const Shape plain = measure(0);
    EXPECT_TRUE(full.radiosShown);
    EXPECT_FALSE(plain.radiosShown);
    ASSERT_GT(full.shift, 0);
    EXPECT_EQ(plain.height, full.height - full.shift);
    EXPECT_EQ(plain.okTop, full.okTop - full.shift);
    EXPECT_EQ(plain.cancelTop, full.cancelTop - full.shift);
}

// The count edit takes at most two characters, and the spin range caps the value at 99. OK stores
// the capped value. No sheets are open, so no sheet is chosen.
TEST(ReplicateDlg, CountTakesTwoDigitsAndTheSpinStopsAt99)
{
    CAppSettings settings;
    settings.setReplicateCount(1);
    CReplicateDlg dlg(settings);
    RunAsUser(dlg, [&](CReplicateDlg& d) {
        auto* edit = d.GetDlgItemAs<CEdit>(IDC_REPLICATE_COUNT);
        auto* spin = d.GetDlgItemAs<CSpinButtonCtrl>(IDC_REPLICATE_SPIN);
        d.ShowWindow(SW_SHOWNA);
        edit->SetWindowText("");
        edit->SetFocus();
        QTest::keyClicks(edit->LineEdit(), "987");
        EXPECT_EQ(edit->GetWindowText(), "98");
        // From 98, the first Up press gives 99. The second would go past the range's top of 99, so
        // the text stays 99.
        QTest::keyClick(edit->LineEdit(), Qt::Key_Up);
        QTest::keyClick(edit->LineEdit(), Qt::Key_Up);
        EXPECT_EQ(edit->GetWindowText(), "99");
        int lo = -1, hi = -1;
        spin->GetRange32(lo, hi);
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, 99);
        Click(d, IDOK);
    });
    EXPECT_EQ(dlg.m_nCount, 99);
    EXPECT_EQ(dlg.m_pChosenSheet, nullptr); // no sheets open
}

// Points the ProgramData folder at a temporary directory holding help/20235.html and swaps the URL
// opener for a recorder. F1 in the count edit must open exactly that local file, once.
TEST(ReplicateDlg, F1OpensTheDialogsHelpTopic)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/help");
    QFile page(dir.path() + "/help/20235.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html>replicate</html>");
    page.close();
    KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, dir.path());
    QList<QUrl> opened;
    HelpTopics::SetOpenerForTesting([&](const QUrl& u) {
        opened << u;
        return true;
    });
    CAppSettings settings;
    CReplicateDlg dlg(settings);
    RunAsUser(dlg, [&](CReplicateDlg& d) {
        d.ShowWindow(SW_SHOWNA);
        auto* edit = d.GetDlgItemAs<CEdit>(IDC_REPLICATE_COUNT);
        QTest::keyClick(edit->LineEdit(), Qt::Key_F1);
        d.EndDialog(IDCANCEL);
    });
    // Both overrides are reset before the ASSERT below, because a failing ASSERT returns at once
    // and would leave them in place for later tests.
    HelpTopics::SetOpenerForTesting({});
    KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, {});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith("/help/20235.html")) << opened[0].toString().toStdString();
}

// Only the file's version is set. The texts must name both versions, and the link control must
// stand over the IDC_LOADVER_LINK placeholder, since its centre lies inside the placeholder's
// rect.
TEST(LoadVerErrorDlg, ShowsBothVersionsAndTheDownloadLink)
{
    CLoadVerErrorDlg dlg;
    dlg.m_nFileMajor = 1;
    dlg.m_nFileMinor = 0;
    QString file, running, caption, link;
    CRect linkRect, placeholder;
    const DialogHook old = SetDialogHook([&](CDialog& d) {
        auto& e = static_cast<CLoadVerErrorDlg&>(d);
        caption = e.GetWindowText();
        file = e.GetDlgItemText(IDC_LOADVER_FILE);
        running = e.GetDlgItemText(IDC_LOADVER_RUNNING);
        link = e.GetLink().m_strAddress;
        linkRect = e.GetLink().GetWindowRect();
        placeholder = e.GetDlgItem(IDC_LOADVER_LINK)->GetWindowRect();
        e.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    SetDialogHook(old);
    EXPECT_EQ(caption, "Load Error");
    EXPECT_EQ(file, "The version of Kestrum that created the file was 1.0");
    EXPECT_EQ(running, "Your current version of Kestrum is 1.1");
    EXPECT_EQ(link, KESTRUM_DOWNLOAD_URL);
    EXPECT_TRUE(placeholder.PtInRect(linkRect.CenterPoint()));
}

// The owner spans (50, 60) to (850, 660), so its centre is (450, 360). The dialog must be
// frameless, the size of 310 x 68 dialog units, and centred over the owner to within one pixel.
TEST(MessageDlg, CaptionlessAndCentredOverItsOwner)
{
    CWnd owner;
    owner.CreateEx(0, "owner", WS_POPUP | WS_VISIBLE, CRect(50, 60, 850, 660), nullptr);
    CMessageDlg dlg(&owner);
    ASSERT_TRUE(dlg.CreateModeless(&owner));
    dlg.SetDlgItemText(IDC_MESSAGE_TEXT, "Replicating...");
    dlg.SetDlgItemText(IDC_MESSAGE_DETAIL, "3) Count Down Timer");
    dlg.ShowWindow(SW_SHOWNA);
    EXPECT_TRUE(dlg.windowFlags() & Qt::FramelessWindowHint);
    const CRect w = dlg.GetWindowRect();
    EXPECT_EQ(w.Size(), CDialog::DialogToPixels(0, 0, 310, 68).Size());
    EXPECT_NEAR(w.CenterPoint().x, 450, 1);
    EXPECT_NEAR(w.CenterPoint().y, 360, 1);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_MESSAGE_TEXT), "Replicating...");
    dlg.DestroyWindow();
    owner.DestroyWindow();
}
