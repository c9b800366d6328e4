#include "controls/ComboBoxes.h"

#include "controls/ControlHost.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "platform/Gdi.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

int CKitComboBase::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_pCombo = new QComboBox(this);
    m_pCombo->setFont(g_fontLabel);
    HostWidget(m_pCombo);
    connect(m_pCombo, &QComboBox::activated, this, [this](int) {
        if (!m_bQuiet && IsWindow())
            NotifyParent(CBN_SELCHANGE);
    });
    return 0;
}

int CKitComboBase::AddString(const QString& text)
{
    if (!m_pCombo)
        return -1;
    m_bQuiet = true;
    m_pCombo->addItem(text, QVariant::fromValue<qlonglong>(0));
    if (m_pCombo->count() == 1)
        m_pCombo->setCurrentIndex(-1);
    m_bQuiet = false;
    return m_pCombo->count() - 1;
}

int CKitComboBase::GetCount() const { return m_pCombo ? m_pCombo->count() : 0; }
int CKitComboBase::GetCurSel() const { return m_pCombo ? m_pCombo->currentIndex() : -1; }

int CKitComboBase::SetCurSel(int index)
{
    if (!m_pCombo)
        return -1;
    m_bQuiet = true;
    m_pCombo->setCurrentIndex(index >= 0 && index < m_pCombo->count() ? index : -1);
    m_bQuiet = false;
    Invalidate();
    return m_pCombo->currentIndex();
}

QString CKitComboBase::GetLBText(int index) const { return m_pCombo ? m_pCombo->itemText(index) : QString(); }

intptr_t CKitComboBase::GetItemData(int index) const
{
    if (!m_pCombo || index < 0 || index >= m_pCombo->count())
        return 0;
    return static_cast<intptr_t>(m_pCombo->itemData(index).toLongLong());
}

int CKitComboBase::SetItemData(int index, intptr_t data)
{
    if (!m_pCombo || index < 0 || index >= m_pCombo->count())
        return -1;
    m_pCombo->setItemData(index, QVariant::fromValue<qlonglong>(data));
    return 0;
}

void CKitComboBase::ResetContent()
{
    if (m_pCombo)
        m_pCombo->clear();
}

void CKitComboBase::FitDroppedWidth()
{
    if (!m_pCombo)
        return;
    const QFontMetrics fm(m_pCombo->font());
    int widest = 0;
    for (int i = 0; i < m_pCombo->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(m_pCombo->itemText(i)) + fm.averageCharWidth());
    const int edge = 2;
    const int scroll = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_nDroppedWidth = widest + 2 * edge + scroll;
    if (m_pCombo->view())
        m_pCombo->view()->setMinimumWidth(m_nDroppedWidth);
}

// ---- owner-drawn combo box ---------------------------------------------------

BOOL CCustomComboBox::Create(const QString& name, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(name, style | WS_VSCROLL, rect, parent, id);
}

int CCustomComboBox::OnCreate(LPCREATESTRUCT cs)
{
    if (CKitComboBase::OnCreate(cs) == -1)
        return -1;
    m_pCombo->setEditable(false);
    SetHostedWidgetPaints(false);
    return 0;
}

intptr_t CCustomComboBox::GetSelectedItemData() const
{
    const int sel = GetCurSel();
    return sel < 0 ? 0 : GetItemData(sel);
}

void CCustomComboBox::SelectItemData(intptr_t value)
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetItemData(i) == value) {
            SetCurSel(i);
            return;
        }
}

void CCustomComboBox::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
}

void CCustomComboBox::DrawFace(CDC* dc)
{
    const CRect client = GetClientRect();
    dc->FillSolidRect(client, FromQColor(palette().color(QPalette::Window).darker(130)));
    CRect inner = client;
    inner.DeflateRect(1, 1);
    const bool focused = CWnd::GetFocus() == this;
    dc->FillSolidRect(inner, KitColour(focused ? 2 : 1));
    if (QPainter* p = dc->GetPainter()) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::black);
        const QPoint arrow[3] = {QPoint(client.right - 16, client.top + 8), QPoint(client.right - 6, client.top + 8),
                                 QPoint(client.right - 11, client.top + 13)};
        p->drawPolygon(arrow, 3);
        const int sel = GetCurSel();
        m_strShown = sel >= 0 ? GetLBText(sel) : QString();
        p->setFont(g_fontLabel);
        p->setPen(KitQColor(5));
        const QRect text(client.left + 3, client.top + 2, client.right - 20 - (client.left + 3),
                         client.bottom - 1 - (client.top + 2));
        p->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_strShown);
        p->restore();
    }
}

void CCustomComboBox::OnPaint()
{
    CPaintDC dc(this);
    DrawFace(&dc);
}

void CCustomComboBox::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    if (IToolWindow* tool = FindToolWindowAbove(this))
        tool->MakeCurrent();
    Invalidate();
}

void CCustomComboBox::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    Invalidate();
}

// ---- standard combo box --------------------------------------------------------

int CStandardComboBox::OnCreate(LPCREATESTRUCT cs)
{
    if (CKitComboBase::OnCreate(cs) == -1)
        return -1;
    return 0;
}

void CStandardComboBox::SetListBrush(const QBrush& brush)
{
    m_listBrush = brush;
    if (m_pCombo && m_pCombo->view()) {
        QPalette pal = m_pCombo->view()->palette();
        pal.setBrush(QPalette::Base, brush);
        m_pCombo->view()->setPalette(pal);
    }
}

void CStandardComboBox::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMBO_FOCUS_CHANGED, 1, HandleToLParam(GetSafeHwnd()));
}

void CStandardComboBox::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMBO_FOCUS_CHANGED, 0, HandleToLParam(GetSafeHwnd()));
}
