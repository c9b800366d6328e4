/*
 * Builds the about box from a fixed dialog template. When it opens, it sets the window icon and
 * then puts the 32-pixel application image into the picture control.
 */
#include "shell/AboutDlg.h"

#include "shell/AppIcon.h"

#include <QPixmap>

namespace {
const DialogTemplate kAboutTemplate{
    "About Kestrum",
    170,
    62,
    {
        {DialogItem::Picture, IDC_ABOUT_PICTURE, "", 10, 10, 21, 20},
        {DialogItem::LText, IDC_ABOUT_TEXT, "Kestrum, Version 1.1", 40, 12, 120, 8, SS_NOPREFIX},
        {DialogItem::LText, -1, "Timers, counters and calculators for the bench.", 40, 24, 125, 8, SS_NOPREFIX},
        {DialogItem::DefPushButton, IDOK, "OK", 113, 41, 50, 14, WS_GROUP},
    },
};
} // namespace

CAboutDlg::CAboutDlg(CWnd* parent) : CDialogEx(&kAboutTemplate, parent) {}

BOOL CAboutDlg::OnInitDialog()
{
    setWindowIcon(KestrumAppIcon());
    CDialogEx::OnInitDialog();
    // The lookup may find no CStatic with this id; in that case the picture is left empty.
    if (auto* picture = GetDlgItemAs<CStatic>(IDC_ABOUT_PICTURE))
        picture->SetBitmap(QPixmap::fromImage(KestrumIconImage(32)));
    return TRUE;
}
