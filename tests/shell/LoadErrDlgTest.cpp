/*
 * Checks the data-file load error dialog in two ways: the texts GetTexts builds from the file
 * list, kind, newer-version flag and single-import flag, and what the modal dialog really shows,
 * read from its controls by a dialog hook that closes it at once. A newline in the file list means
 * several files, which turns the heading and message plural. The same case grows the file box, the
 * dialog and the OK button's offset by one extra height. A third path goes through the installed
 * data-load error handler, which must raise the same dialog for a reported file.
 */
#include "shell/LoadErrDlg.h"
#include "shell/DialogArt.h"

#include <QLabel>

#include <gtest/gtest.h>

// In these cases, one file gives singular texts and keeps the link it was given, and two
// newline-separated names give plurals. The newer-version flag replaces the message and points the
// link at the download address. A single import folds the newer-version case into the usual
// message.
TEST(LoadErrDlg, TextsFollowFileCountAndCase)
{
    CLoadErrDlg one;
    one.m_strFiles = "units.conv";
    one.m_strKind = "Converter";
    one.m_strLink = LoadErrLinkForKind("Converter");
    LoadErrTexts t = one.GetTexts();
    EXPECT_FALSE(t.severalFiles);
    EXPECT_EQ(t.caption, "Converter File Error");
    EXPECT_EQ(t.heading, "There was a problem loading the following Converter file:");
    EXPECT_TRUE(t.message.startsWith("The file may be corrupt, may not be a Kestrum Converter file,"));
    EXPECT_TRUE(t.message.endsWith("visit the Kestrum Converter site at:"));
    EXPECT_EQ(t.link, one.m_strLink);

    CLoadErrDlg two;
    two.m_strFiles = "a.conv\nb.conv";
    two.m_strKind = "Converter";
    t = two.GetTexts();
    EXPECT_TRUE(t.severalFiles);
    EXPECT_EQ(t.heading, "There was a problem loading the following Converter files:");
    EXPECT_TRUE(t.message.startsWith("The files may be corrupt, may not be Kestrum Converter files,"));

    // Set on the same object after a first call: GetTexts reads the fields again on each call, so
    // the new flag changes the result.
    two.m_nNewerVersion = 1;
    t = two.GetTexts();
    EXPECT_TRUE(t.message.startsWith("The files appear to come from a newer version of Kestrum"));
    EXPECT_EQ(t.link, KESTRUM_DOWNLOAD_URL);

    CLoadErrDlg import;
    import.m_strFiles = "list.mofo";
    import.m_strKind = "Notifiers";
    import.m_nSingleImport = 1;
    t = import.GetTexts();
    EXPECT_TRUE(t.message.startsWith("The file may be corrupt, may not be a Kestrum Notifiers file, or may come from a newer "
                                     "version of Kestrum. To look for a newer version"));
}

namespace {

// Snapshot of the open dialog, filled inside the hook while the dialog is shown: its texts, the
// file box's height and scroll style, the dialog's height, the OK button's offset from the
// dialog's top, and its picture and icon.
struct Shown {
    QString caption, heading, message, files, link;
    int editHeight = 0, dialogHeight = 0, okTop = 0;
    bool scrollBar = false;
    QImage picture, icon;
};

// The hook is called with the shown dialog. It copies everything into the snapshot and ends the
// dialog with IDOK, so DoModal returns IDOK. The hook that was there before is put back
// afterwards.
Shown Show(CLoadErrDlg& dlg)
{
    Shown s;
    const DialogHook old = SetDialogHook([&](CDialog& d) {
        auto& e = static_cast<CLoadErrDlg&>(d);
        s.caption = e.GetWindowText();
        s.heading = e.GetDlgItemText(IDC_LOADERR_HEADING);
        s.message = e.GetDlgItemText(IDC_LOADERR_MESSAGE);
        s.files = e.GetDlgItemText(IDC_LOADERR_FILES);
        s.link = e.GetLink().m_strAddress;
        CWnd* files = e.GetDlgItem(IDC_LOADERR_FILES);
        s.editHeight = files->GetWindowRect().Height();
        s.scrollBar = (files->GetStyle() & WS_VSCROLL) != 0;
        s.dialogHeight = e.GetWindowRect().Height();
        s.okTop = e.GetDlgItem(IDOK)->GetWindowRect().top - e.GetWindowRect().top;
        // If the picture control holds no QLabel, the picture stays a null image and the
        // comparison below fails.
        if (auto* label = e.GetDlgItem(IDC_LOADERR_PICTURE)->findChild<QLabel*>())
            s.picture = label->pixmap().toImage();
        s.icon = e.windowIcon().pixmap(16, 16).toImage();
        e.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    SetDialogHook(old);
    return s;
}

} // namespace

// One file gives no scroll bar. Two files with the newer-version flag give the plural heading, the
// download link and a scroll bar. The file box, the dialog and the OK button's offset each grow by
// exactly SEVERAL_FILES_EXTRA, so the button moves down with the box.
TEST(LoadErrDlg, SeveralFilesMakeTheListAndDialogTaller)
{
    CLoadErrDlg one;
    one.m_strFiles = "units.conv";
    one.m_strKind = "Converter";
    one.m_strLink = LoadErrLinkForKind("Converter");
    const Shown a = Show(one);
    EXPECT_EQ(a.caption, "Converter File Error");
    EXPECT_EQ(a.heading, "There was a problem loading the following Converter file:");
    EXPECT_EQ(a.message, one.GetTexts().message);
    EXPECT_EQ(a.files, "units.conv");
    EXPECT_EQ(a.link, one.m_strLink);
    EXPECT_FALSE(a.scrollBar);
    // The program's picture and small icon, as the other shell dialogs show them.
    EXPECT_EQ(a.picture.convertToFormat(QImage::Format_ARGB32),
              DialogPictureImage().convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(a.icon, DialogWindowIcon().pixmap(16, 16).toImage());
    // Without this, two null icons would compare equal and the check above would prove nothing.
    EXPECT_FALSE(a.icon.isNull());

    CLoadErrDlg two;
    two.m_strFiles = "a.conv\nb.conv";
    two.m_strKind = "Converter";
    two.m_nNewerVersion = 1;
    const Shown b = Show(two);
    EXPECT_EQ(b.heading, "There was a problem loading the following Converter files:");
    EXPECT_EQ(b.link, KESTRUM_DOWNLOAD_URL);
    EXPECT_TRUE(b.scrollBar);
    EXPECT_EQ(b.editHeight, a.editHeight + CLoadErrDlg::SEVERAL_FILES_EXTRA);
    EXPECT_EQ(b.dialogHeight, a.dialogHeight + CLoadErrDlg::SEVERAL_FILES_EXTRA);
    EXPECT_EQ(b.okTop, a.okTop + CLoadErrDlg::SEVERAL_FILES_EXTRA);
}

#include "platform/system/Dialog.h"

// After InstallDataLoadErrorDialog, a reported error must open a CLoadErrDlg. The hook copies its
// file list and link and ends any dialog with IDOK. Afterwards the hook is put back and the
// handler is replaced with an empty one, so later tests do not raise the dialog.
TEST(LoadErrDlg, InstalledDialogShowsReportedDataFileErrors)
{
    InstallDataLoadErrorDialog();
    QString shownFiles, shownLink;
    auto previous = SetDialogHook([&](CDialog& dlg) {
        if (auto* e = dynamic_cast<CLoadErrDlg*>(&dlg)) {
            shownFiles = e->m_strFiles;
            shownLink = e->m_strLink;
        }
        dlg.EndDialog(IDOK);
    });
    ReportDataLoadError({QStringLiteral("/data/Broken.conv"), QStringLiteral("Converter"), false, true});
    SetDialogHook(previous);
    SetDataLoadErrorHandler({});
    EXPECT_EQ(shownFiles, "/data/Broken.conv");
    // The link is the one chosen for the reported kind, not the download address.
    EXPECT_EQ(shownLink, LoadErrLinkForKind("Converter"));
}
