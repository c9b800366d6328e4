/*
 * Counts the sheet frames that exist, draws the two tab icons and hooks the print commands to the
 * print preview. The count rises in OnCreate only after the base frame is made, and falls once, in
 * OnDestroy or else in the destructor; m_bCounted keeps it from falling twice. The icons are
 * drawing functions handed to the kit's image registry. GetFrameIcon looks one of them up by id,
 * picking it from the active document's modified flag.
 */
#include "shell/ChildFrame.h"

#include "foundation/DrawKit.h"
#include "platform/framework/CmdRouting.h"
#include "platform/framework/Doc.h"

#include <QPainter>
#include <QPixmap>

namespace {
int s_frameCount = 0;

// Draws a 16 by 16 page: an outlined sheet with ruled lines at y = 4, 7 and 10. When modified, a
// red dot covers the lower right corner.
QImage DrawSheetIcon(bool modified)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(70, 90, 120));
    p.setBrush(QColor(245, 248, 252));
    p.drawRect(2, 1, 11, 13);
    p.setPen(QColor(150, 165, 190));
    for (int y = 4; y <= 11; y += 3)
        p.drawLine(4, y, 11, y);
    if (modified) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 60, 40));
        p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
    }
    return image;
}
QImage SavedIcon() { return DrawSheetIcon(false); }
QImage ModifiedIcon() { return DrawSheetIcon(true); }
} // namespace

void RegisterSheetIcons()
{
    // Every frame constructor calls this, and the static flag makes only the first call register
    // the two images.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterKitImage(kIconSheetSaved, &SavedIcon);
    RegisterKitImage(kIconSheetModified, &ModifiedIcon);
}

CChildFrame::CChildFrame()
{
    RegisterSheetIcons();
    // In the preview, Print and Quick Print print from the preview.
    auto printFromPreview = [this](unsigned) {
        if (!IsPreviewShown())
            return false;
        GetMDIFrame()->PostMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT, 0);
        return true;
    };
    MapCommandEx(ID_FILE_PRINT, printFromPreview);
    MapCommandEx(ID_FILE_PRINT_DIRECT, printFromPreview);
    // Print Preview again closes the preview.
    MapCommandEx(ID_FILE_PRINT_PREVIEW, [this](unsigned) {
        if (!IsPreviewShown())
            return false;
        GetMDIFrame()->PostMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
        return true;
    });
    MapUpdate(ID_FILE_PRINT_PREVIEW, [this](CCmdUI* ui) {
        ui->Enable(true);
        ui->SetCheck(IsPreviewShown() ? 1 : 0);
    });
}

CChildFrame::~CChildFrame()
{
    // A frame that never went through OnDestroy is still counted, and is taken off the count here.
    if (m_bCounted)
        --s_frameCount;
}

int CChildFrame::GetFrameCount() { return s_frameCount; }

int CChildFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CMDIChildWnd::OnCreate(cs) == -1)
        return -1;
    ++s_frameCount;
    m_bCounted = true;
    return 0;
}

void CChildFrame::OnDestroy()
{
    if (m_bCounted) {
        --s_frameCount;
        m_bCounted = false;
    }
    CMDIChildWnd::OnDestroy();
}

bool CChildFrame::IsPreviewShown() const
{
    CMDIFrameWnd* frame = GetMDIFrame();
    return frame && frame->IsPreviewShown();
}

int CChildFrame::GetFrameIconId() const
{
    CDocument* doc = GetActiveDocument();
    return doc && doc->IsModified() ? kIconSheetModified : kIconSheetSaved;
}

QIcon CChildFrame::GetFrameIcon() const { return QIcon(QPixmap::fromImage(LoadKitImage(GetFrameIconId()))); }
