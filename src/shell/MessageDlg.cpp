#include "shell/MessageDlg.h"

#include "platform/system/IconWithoutPictures.h"
#include "shell/DialogArt.h"

#include <QPixmap>

namespace {

// Dialog 478, 310 x 68 dialog units, no caption.
const DialogTemplate kMessageTemplate{
    "",
    310,
    68,
    {
        {DialogItem::Picture, IDC_MESSAGE_PICTURE, "", 7, 7, 21, 20},
        {DialogItem::LText, IDC_MESSAGE_TEXT, "", 35, 12, 268, 10, SS_NOPREFIX},
        {DialogItem::LText, IDC_MESSAGE_DETAIL, "", 35, 30, 268, 24, SS_NOPREFIX},
    },
};

} // namespace

CMessageDlg::CMessageDlg(CWnd* owner) : CDialogEx(&kMessageTemplate, owner), m_pOwner(owner)
{
    // Without a caption there is no icon to show. (Shown by a sheet read at
    // the start, before the main window's first picture, the application's
    // icon would have every size drawn and sent to the window system first.)
    // Done while the box has no parent yet.
    HoldIconWithoutPictures(this);
}

BOOL CMessageDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // No caption: a plain frameless box.
    ModifyStyle(WS_CAPTION | WS_SYSMENU, WS_BORDER);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    if (auto* picture = GetDlgItemAs<CStatic>(IDC_MESSAGE_PICTURE))
        picture->SetBitmap(QPixmap::fromImage(DialogPictureImage()));
    // Centred over its owner.
    CWnd* owner = GetParent() ? GetParent() : m_pOwner;
    if (owner && owner->IsWindow()) {
        const CRect o = owner->GetWindowRect();
        const CRect w = GetWindowRect();
        MoveWindow(o.left + (o.Width() - w.Width()) / 2, o.top + (o.Height() - w.Height()) / 2, w.Width(), w.Height());
    }
    return TRUE;
}
