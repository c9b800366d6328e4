// The notifiers dialog through its hooks: export (golden bytes of an empty
// export, a cancelled file dialog that loses nothing), import (damaged,
// missing and newer files, cleaning of what is read).
#include "AlertsUiFixture.h"
#include "NotifierListData.h"
#include "TestSupport.h"

#include "core/NotifierFile.h"
#include "alerts/NotifiersDlg.h"
#include "shell/LoadErrDlg.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace NotifierListData;

// The row of the list whose contact cell is `contact`.
int RowOf(const CNotifiersListCtrl& list, const QString& contact)
{
    // Scans the rows in order and matches on cell 2, the contact column. It returns -1 when
    // nothing matches, and the callers pass that result straight to ToggleCheckCell.
    for (int r = 0; r < list.GetRowCount(); ++r)
        if (list.GetEntry(r).m_cells[2] == contact)
            return r;
    return -1;
}

} // namespace

// m_nMode is left unset here, and the dialog opens for export: the submit button reads "Export
// Checked..." and Append is hidden.
TEST(NotifiersDlgTest, ExportOfNothingTickedWritesTheVersionRecordsOnly)
{
    QTemporaryDir dir;
    UiHooks hooks;
    const QString path = dir.filePath("none.mofo");
    // Each file dialog the dialog opens takes the next path from this list, in order.
    hooks.files = {path};
    const CNotifierList groups = Notifiers({Email("a@example.com"), Text("Acme", "%s@sms.example", "555 1234")});
    CNotifiersDlg dlg;
    dlg.m_list.FillFromList(groups);
    hooks.dialog = [](CDialog& d) {
        auto& n = static_cast<CNotifiersDlg&>(d);
        EXPECT_EQ(n.GetDlgItemText(IDC_NOTIFIERS_SUBMIT), "Export Checked...");
        EXPECT_TRUE(n.GetDlgItem(IDC_NOTIFIERS_APPEND)->isHidden());
        ASSERT_EQ(n.m_list.GetRowCount(), 2);
        EXPECT_EQ(n.m_list.GetEntry(0).m_cells[1], "Email"); // sorted by type
        // With every row unticked, Submit still writes a file; it just holds no notifier records.
        ClickButton(d, IDC_NOTIFIERS_UNCHECK_ALL);
        ClickButton(d, IDC_NOTIFIERS_SUBMIT);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strPath, path);
    ASSERT_EQ(hooks.fileRequests.size(), 1u);
    // open is false, so a save dialog was requested, not an open dialog.
    EXPECT_FALSE(hooks.fileRequests[0].open);
    EXPECT_EQ(hooks.fileRequests[0].defaultExt, "mofo");

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // QByteArray(const char*, 20) copies the 19 characters of the literal plus its terminating
    // NUL. Each value then adds 4 bytes, as the size check below confirms: 20 + 11 × 4 = 64.
    const QByteArray expected = QByteArray("halvorenmofo___0001", 20) +
                                TestSupport::Ints({100, 2, 24, 1501, 2, 1, 1502, 2, 0, 1}) + TestSupport::Ints({1});
    EXPECT_EQ(f.readAll(), expected);
    EXPECT_EQ(expected.size(), 64);
}

TEST(NotifiersDlgTest, CancelledSaveLosesNoUntickedNotifier)
{
    QTemporaryDir dir;
    UiHooks hooks;
    const QString path = dir.filePath("some.mofo");
    // An empty string answers the first save dialog as cancelled; the second request gets the real
    // path.
    hooks.files = {QString(), path}; // first save dialog cancelled
    // The first address appears twice, so the list starts with three groups.
    const CNotifierList groups = Notifiers({Email("a@example.com"), Email("b@example.com"), Email("a@example.com")});
    CNotifiersDlg dlg;
    dlg.m_list.FillFromList(groups);
    hooks.dialog = [](CDialog& d) {
        auto& n = static_cast<CNotifiersDlg&>(d);
        // Only b is unticked before the cancelled save. After that save, the list must still hold
        // all three groups, and b must be ready to be ticked again.
        n.m_list.ToggleCheckCell(RowOf(n.m_list, "b@example.com"), 0);
        ClickButton(d, IDC_NOTIFIERS_SUBMIT); // cancelled: stays open
        EXPECT_EQ(n.m_list.Groups().size(), 3u);
        n.m_list.ToggleCheckCell(RowOf(n.m_list, "b@example.com"), 0); // ticked again
        ClickButton(d, IDC_NOTIFIERS_SUBMIT);
    };
    // The file read back holds a and b once each, in that order. So the duplicate address is not
    // written twice.
    ASSERT_EQ(dlg.DoModal(), IDOK);
    CNotifierList read;
    ASSERT_EQ(ReadNotifierFile(path, read), NotifierFileOk);
    ASSERT_EQ(read.size(), 2u); // the duplicate written once
    EXPECT_EQ(read[0]->m_element.m_email, "a@example.com");
    EXPECT_EQ(read[1]->m_element.m_email, "b@example.com");
}

TEST(NotifiersDlgTest, ImportFailuresAndCleaning)
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath("garbage.mofo");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Arbitrary text that does not have the notifier file layout.
        f.write("not a notifier file at all, really not");
    }
    {
        UiHooks hooks;
        hooks.files = {garbage};
        CNotifiersDlg dlg;
        dlg.m_nMode = CNotifiersDlg::Import;
        // The callback only delivers posted events. After reporting the damaged file in one box,
        // the dialog is expected to end with IDCANCEL.
        hooks.dialog = [](CDialog& d) { TestSupport::DeliverPosted(); (void)d; };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(hooks.boxes, QStringList{"An error occurred while trying to load your notifiers! The file is not a "
                                           "notifiers file or it may be corrupt."});
    }
    {
        UiHooks hooks;
        // A path that does not exist. Here the dialog stays open with an empty list and a disabled
        // Check All, and the one box ends with the "not loaded" sentence.
        hooks.files = {dir.filePath("missing.mofo")};
        CNotifiersDlg dlg;
        dlg.m_nMode = CNotifiersDlg::Import;
        bool stayedOpen = false;
        hooks.dialog = [&](CDialog& d) {
            auto& n = static_cast<CNotifiersDlg&>(d);
            EXPECT_EQ(n.m_list.GetRowCount(), 0);
            EXPECT_FALSE(n.GetDlgItem(IDC_NOTIFIERS_CHECK_ALL)->IsWindowEnabled());
            stayedOpen = true;
        };
        dlg.DoModal();
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(hooks.boxes.size(), 1);
        EXPECT_TRUE(hooks.boxes[0].endsWith("\n\nYour notifiers have not been loaded."));
    }
    // A good file: what is imported is cleaned like typed input.
    const QString good = dir.filePath("good.mofo");
    // The file is written with padded values and a template holding CR LF plus a further header
    // line. The import checks below show what reading the file does to them.
    const CNotifierList groups = Notifiers({Email("  lab@example.com "), Text(" Acme ", "%s@sms.example", " 555 "),
                                            Text("Evil", "%s@x.example\r\nBcc: y@z", "1")});
    ASSERT_TRUE(WriteNotifierFile(good, groups));
    {
        UiHooks hooks;
        hooks.files = {good};
        CNotifiersDlg dlg;
        dlg.m_nMode = CNotifiersDlg::Import;
        hooks.dialog = [](CDialog& d) {
            auto& n = static_cast<CNotifiersDlg&>(d);
            EXPECT_EQ(n.GetDlgItemText(IDC_NOTIFIERS_SUBMIT), "Import Checked");
            EXPECT_FALSE(n.GetDlgItem(IDC_NOTIFIERS_APPEND)->isHidden());
            EXPECT_EQ(n.m_list.GetRowCount(), 3);
            // Replace is chosen before submitting, so m_nReplace reads 1 once DoModal returns.
            ClickButton(d, IDC_NOTIFIERS_REPLACE);
            ClickButton(d, IDC_NOTIFIERS_SUBMIT);
        };
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nReplace, 1);
        CNotifierList out;
        // CollectChecked still works after the dialog has closed. It returns the three rows in the
        // order they were written.
        dlg.CollectChecked(out);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[0]->m_element.m_email, "lab@example.com");
        EXPECT_EQ(out[1]->m_element.m_provider, "Acme");
        EXPECT_EQ(out[1]->m_element.m_phone, "555");
        EXPECT_EQ(out[1]->m_element.m_template, "%s@sms.example");
        // The template with CR LF in it is cleared to empty rather than kept.
        EXPECT_EQ(out[2]->m_element.m_template, ""); // not a usable template: nothing is sent
    }
}

TEST(NotifiersDlgTest, NewerFileShowsTheLoadErrorDialogAndAnEmptyList)
{
    QTemporaryDir dir;
    const QString newer = dir.filePath("newer.mofo");
    {
        QFile f(newer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The same layout as the empty export, except that the sixth value is 2 instead of 1 and
        // there is one more trailing value.
        f.write(QByteArray("halvorenmofo___0001", 20) + TestSupport::Ints({100, 2, 24, 1501, 2, 2, 1502, 2, 0, 1, 1}));
    }
    UiHooks hooks;
    hooks.files = {newer};
    int loadErrors = 0;
    int rows = -1;
    hooks.dialog = [&](CDialog& d) {
        // One hook serves both dialogs. dynamic_cast picks out the load-error dialog and returns
        // early, so rows records only the notifiers dialog.
        if (auto* err = dynamic_cast<CLoadErrDlg*>(&d)) {
            ++loadErrors;
            EXPECT_EQ(err->m_nNewerVersion, 1);
            EXPECT_EQ(err->m_strKind, "Notifiers");
            return;
        }
        rows = static_cast<CNotifiersDlg&>(d).m_list.GetRowCount();
    };
    CNotifiersDlg dlg;
    dlg.m_nMode = CNotifiersDlg::Import;
    dlg.DoModal();
    EXPECT_EQ(loadErrors, 1);
    // rows would stay at -1 if the notifiers dialog never opened. A value of 0 shows it opened,
    // but empty.
    EXPECT_EQ(rows, 0);
}
