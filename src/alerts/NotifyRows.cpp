/*
 * Builds, lays out and paints the recipient rows of the notification panel, and keeps their values
 * in step with it. A row's OnCreate makes the remove button and measures the label column. The
 * subclasses then add their fields and register them with the row's tab order. Layout puts the
 * remove button at the right, centres the field beside it and, in a text-message row, puts the
 * provider list underneath; it returns the height the panel should give the row. Edits and
 * provider choices reach the panel through NotifyPanel, while SetAddress and SetValues load stored
 * values without that report. The provider list stays short until it first gets the focus, when
 * FillProviders loads every gateway.
 */
#include "alerts/NotifyRows.h"

#include "alerts/Gateways.h"
#include "alerts/TimerNotifyWnd.h"
#include "foundation/ColourTable.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "platform/drawing/Gdi.h"
#include "platform/system/Accessible.h"
#include "shell/BaseWnd.h"
#include "shell/KestrumPane.h"
#include "shell/LoadErrDlg.h"
#include "shell/SheetHost.h"

#include <QComboBox>

#include <algorithm>

namespace {

// Colour-table entries of the rows.
constexpr int kRowBackground = 35;
constexpr int kRowLine = 63;
constexpr int kFieldColour = 8;
constexpr int kFieldFocusColour = 9;
constexpr int kWarningColour = 42;
constexpr COLORREF kLabelColour = RGB(35, 0, 0);
constexpr int kRemoveButtonSize = 16;
constexpr int kRowLabelGap = 6; // between the label and its field

} // namespace

// --- CProviderComboBox -----------------------------------------------------------------

BOOL CProviderComboBox::PreTranslateMessage(MSG* msg)
{
    // Only a combo inside the settings pane moves the focus: first to the current tool window,
    // else to the row holding the combo. Either way the Enter press is still passed on to the base
    // class.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        IToolWindowFrame* frame = GetToolWindowFrame();
        CKestrumPane* pane = frame ? frame->GetSettingsPane() : nullptr;
        if (pane && pane->isAncestorOf(this)) {
            if (CBaseWnd* current = frame->GetCurrentWindow())
                current->SetFocus();
            else if (CWnd* row = GetParent())
                row->SetFocus();
        }
    }
    return CStandardComboBox::PreTranslateMessage(msg);
}

// --- CTimerNotifyCtrl -------------------------------------------------------------------

int CTimerNotifyCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Clipping the children keeps PaintRow's background fill from painting over the button and the
    // fields.
    ModifyStyle(0, WS_CLIPCHILDREN);
    if (!m_btnRemove.Create(QStringLiteral("Remove"), WS_CHILD | WS_VISIBLE,
                            CRect(0, 0, kRemoveButtonSize, kRemoveButtonSize), this, IDC_REMOVE))
        return -1;
    m_btnRemove.SetRemoveImage();
    CClientDC dc(this);
    dc.SelectObject(&g_fontLabel);
    // Both labels are measured, so an e-mail row and a text-message row start their fields at the
    // same x; the gap keeps the label text off the field.
    m_nLabelWidth = GetLabelSize(&dc).cx + kRowLabelGap;
    return 0;
}

CSize CTimerNotifyCtrl::GetLabelSize(CDC* dc)
{
    const CSize a = dc->GetTextExtent(QStringLiteral("Phone #:"));
    const CSize b = dc->GetTextExtent(QStringLiteral("Email:"));
    return CSize(std::max(a.cx, b.cx), std::max(a.cy, b.cy));
}

int CTimerNotifyCtrl::Layout(int width)
{
    const CRect r = m_btnRemove.GetWindowRect();
    // With a width of 300, the default margin of 10 and a 16-pixel button, the button goes to x =
    // 274, y = 10, and the row is 36 high.
    m_btnRemove.MoveWindow(width - m_nMargin - r.Width(), m_nMargin, r.Width(), r.Height());
    return m_nMargin + r.Height() + m_nMargin;
}

CRect CTimerNotifyCtrl::PlaceField(int width)
{
    // The base Layout is named explicitly so that a subclass's Layout, which calls PlaceField,
    // does not call itself again; it only moves the remove button.
    CTimerNotifyCtrl::Layout(width);
    CRect button = m_btnRemove.GetWindowRect();
    ScreenToClient(&button);
    const int left = m_nMargin + m_nLabelWidth;
    // The field is centred on the button: a 16-high button at y 10 and the 20-high field give top
    // = 10 + (16 - 20) / 2 = 8.
    const int top = button.top + (button.Height() - kFieldHeight) / 2;
    // The right edge stops one margin short of the button and never falls left of the field's
    // start, so a narrow row gets a zero-width field rather than a negative one.
    const CRect field(left, top, std::max(left, button.left - m_nMargin), top + kFieldHeight);
    Field().MoveWindow(field.left, field.top, field.Width(), field.Height());
    return field;
}

void CTimerNotifyCtrl::DestroyRowWindow()
{
    // A row whose window was never made or is already gone is left alone.
    if (GetSafeHwnd())
        DestroyWindow();
}

void CTimerNotifyCtrl::OnPaint()
{
    CPaintDC dc(this);
    PaintRow(dc);
}

void CTimerNotifyCtrl::PaintRow(CDC& dc)
{
    const CRect client = GetClientRect();
    // The background is filled first, then a one-pixel line is drawn along the top edge and along
    // the bottom edge.
    dc.FillSolidRect(client, KitColour(kRowBackground));
    dc.FillSolidRect(CRect(0, 0, client.right, 1), KitColour(kRowLine));
    dc.FillSolidRect(CRect(0, client.bottom - 1, client.right, client.bottom), KitColour(kRowLine));
    CRect field = Field().GetWindowRect();
    ScreenToClient(&field);
    dc.SelectObject(&g_fontLabel);
    dc.SetTextColor(kLabelColour);
    dc.SetBkMode(TRANSPARENT);
    // The label takes the strip from the margin to the field's left edge, over the field's height,
    // so it stays level with the field wherever Layout put it.
    CRect label(m_nMargin, field.top, field.left, field.bottom);
    dc.DrawText(LabelText(), &label, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

void CTimerNotifyCtrl::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    // Focus given to the row passes straight on to its field, for example when Enter in the
    // provider combo falls back to the row.
    Field().SetFocus();
}

CTimerNotifyWnd* CTimerNotifyCtrl::Panel() const { return qobject_cast<CTimerNotifyWnd*>(GetParent()); }

void CTimerNotifyCtrl::NotifyPanel()
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_NOTIFY_ROW_CHANGED, reinterpret_cast<WPARAM>(this), 0);
}

BOOL CTimerNotifyCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The remove button hands the row to the panel's RemoveRow, and the click counts as handled.
    if (LOWORD(wParam) == IDC_REMOVE && HIWORD(wParam) == BN_CLICKED) {
        if (CTimerNotifyWnd* panel = Panel())
            panel->RemoveRow(this);
        return TRUE;
    }
    // An EN_CHANGE from any child counts, so typing in either field reports the row as changed.
    if (HIWORD(wParam) == EN_CHANGE) {
        NotifyPanel();
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CTimerNotifyCtrl::PreTranslateMessage(MSG* msg)
{
    // GetKeyState is negative while a key is down. Ctrl-Tab is left to the base class, and Shift
    // reverses the direction of the move within the row's tab order.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
        // When the tab order does not move the focus, the key goes on to the base class.
        if (m_tabOrder.MoveFocus(GetKeyState(VK_SHIFT) >= 0, true))
            return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

// --- CEmailNotifyCtrl -------------------------------------------------------------------

int CEmailNotifyCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CTimerNotifyCtrl::OnCreate(cs) == -1)
        return -1;
    if (!m_address.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 0, 100, kFieldHeight), this,
                          IDC_ADDRESS))
        return -1;
    m_address.SetColours(kFieldColour, kFieldFocusColour, FALSE);
    SetFieldName(&m_address, QStringLiteral("Email:"));
    m_tabOrder.Add(&m_address);
    m_tabOrder.SetOwner(this);
    return 0;
}

void CEmailNotifyCtrl::SetAddress(const QString& address)
{
    // Suspending change notifications keeps a programmatic load from reaching the panel as an
    // edit.
    m_address.SuspendChangeNotifications(true);
    m_address.SetWindowText(address);
    m_address.SuspendChangeNotifications(false);
}

int CEmailNotifyCtrl::Layout(int width)
{
    const CRect field = PlaceField(width);
    return field.bottom + m_nMargin;
}

// --- CSMSNotifyCtrl ---------------------------------------------------------------------

int CSMSNotifyCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CTimerNotifyCtrl::OnCreate(cs) == -1)
        return -1;
    if (!m_phone.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 0, 100, kFieldHeight), this,
                        IDC_PHONE))
        return -1;
    m_phone.SetColours(kFieldColour, kFieldFocusColour, FALSE);
    if (!m_provider.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 100, 200), this,
                           IDC_PROVIDER))
        return -1;
    // Without sorting, "Select Provider:" stays at index 0, which GetValues, PaintRow and
    // SetValues read as no provider chosen.
    m_provider.ModifyStyle(CBS_SORT, 0);
    m_provider.InsertString(0, QString::fromLatin1(kSelectProvider));
    m_provider.SetCurSel(0);
    SetFieldName(&m_provider, QStringLiteral("Provider"));
    SetFieldName(&m_phone, QStringLiteral("Phone #:"));
    m_tabOrder.Add(&m_phone);
    m_tabOrder.Add(&m_provider);
    m_tabOrder.SetOwner(this);
    // The first text-message row loads the gateway files (once per process).
    if (LoadGateways() == GatewaysResult::FileFailed) {
        CLoadErrDlg err(this);
        err.m_strFiles = GetFailedGatewayFiles();
        err.m_strKind = QStringLiteral("Gateway");
        err.m_strLink = LoadErrLinkForKind(err.m_strKind);
        err.DoModal();
    }
    return 0;
}

int CSMSNotifyCtrl::Layout(int width)
{
    const CRect field = PlaceField(width);
    const int top = field.bottom + m_nMargin;
    const int height = m_provider.GetWindowRect().Height();
    // The list starts at the margin and ends at the field's right edge, clamped to zero width.
    // With the field bottom at 28, the list goes to y 38 and the row's height is 38 plus the
    // list's height plus 10.
    m_provider.MoveWindow(m_nMargin, top, std::max(0, field.right - m_nMargin), height);
    return top + height + m_nMargin;
}

void CSMSNotifyCtrl::AddUnlistedProvider()
{
    // Nothing is added when no provider is stored, when it is the placeholder, or when the list
    // already holds that name. The item data marks the entry as unlisted for GetValues and
    // FillProviders.
    if (m_strStoredProvider.isEmpty() || m_strStoredProvider == QLatin1String(kSelectProvider))
        return;
    if (m_provider.FindStringExact(-1, m_strStoredProvider) != CB_ERR)
        return;
    m_provider.Combo()->addItem(m_strStoredProvider, QVariant::fromValue(kUnlistedProviderData));
}

void CSMSNotifyCtrl::SetValues(const QString& provider, const QString& phone, const QString& addressTemplate)
{
    m_phone.SuspendChangeNotifications(true);
    m_phone.SetWindowText(phone);
    m_phone.SuspendChangeNotifications(false);
    // The stored provider and template must be set before the AddUnlistedProvider calls below,
    // which read them.
    m_strStoredProvider = provider;
    m_strStoredTemplate = addressTemplate;
    QComboBox* combo = m_provider.Combo();
    // A filled list already holds every gateway, so only a provider missing from it is appended
    // before the stored name is selected.
    if (m_provider.m_bFilled) {
        AddUnlistedProvider();
        // The row shows what it stores: no provider named is "Select Provider:".
        const int i = m_provider.FindStringExact(-1, provider);
        m_provider.SetCurSel(i != CB_ERR ? i : 0);
        return;
    }
    combo->clear();
    const bool named = !provider.isEmpty() && provider != QLatin1String(kSelectProvider);
    // When FillProviderComboWith succeeds, the placeholder goes in front of what it added and
    // index 1 is selected.
    if (named && FillProviderComboWith(combo, provider)) {
        m_provider.InsertString(0, QString::fromLatin1(kSelectProvider));
        m_provider.SetCurSel(1);
        return;
    }
    // Otherwise the list holds only the placeholder, so a named provider added as unlisted lands
    // at index 1.
    combo->clear();
    m_provider.InsertString(0, QString::fromLatin1(kSelectProvider));
    if (named) {
        AddUnlistedProvider();
        m_provider.SetCurSel(1);
    } else {
        m_provider.SetCurSel(0);
    }
}

bool CSMSNotifyCtrl::GetValues(QString& provider, QString& addressTemplate, QString& phone) const
{
    const int sel = m_provider.GetCurSel();
    addressTemplate.clear();
    // Index 0 is the placeholder and yields no template. Item data is either the unlisted marker,
    // which takes the stored template, or a position in GatewayList. Anything else, or data that
    // is not a number, leaves the template empty.
    if (sel > 0) {
        bool ok = false;
        const int data = m_provider.Combo()->itemData(sel).toInt(&ok);
        const QList<CGatewayData>& gateways = GatewayList();
        if (ok && data == kUnlistedProviderData)
            addressTemplate = m_strStoredTemplate;
        else if (ok && data >= 0 && data < gateways.size())
            addressTemplate = gateways[data].m_template;
    }
    // With no selection at all, the placeholder text is reported as the provider.
    provider = sel >= 0 ? m_provider.GetLBText(sel) : QString::fromLatin1(kSelectProvider);
    phone = m_phone.GetWindowText();
    return sel > 0;
}

void CSMSNotifyCtrl::FillProviders()
{
    if (m_provider.m_bFilled)
        return;
    // The shown text, and whether it was the unlisted entry, are read before the refill so the
    // same choice can be selected again afterwards.
    const int sel = m_provider.GetCurSel();
    const QString shown = sel >= 0 ? m_provider.GetLBText(sel) : QString();
    const bool unlisted = sel > 0 && m_provider.Combo()->itemData(sel).toInt() == kUnlistedProviderData;
    FillProviderCombo(m_provider.Combo());
    // Marking the list filled makes later focus reports skip the refill, and makes SetValues take
    // its filled branch.
    m_provider.m_bFilled = 1;
    if (unlisted)
        AddUnlistedProvider();
    const int i = m_provider.FindStringExact(-1, shown);
    // When the shown text is not found, the selection is left as the refill set it.
    if (i != CB_ERR)
        m_provider.SetCurSel(i);
}

void CSMSNotifyCtrl::PaintRow(CDC& dc)
{
    CTimerNotifyCtrl::PaintRow(dc);
    // A frame in the warning colour marks the list while no provider is chosen, that is, on the
    // placeholder or with no selection.
    if (m_provider.GetCurSel() > 0)
        return;
    CRect list = m_provider.GetWindowRect();
    ScreenToClient(&list);
    // The frame is a third of the margin thick (3 pixels with the default margin of 10), drawn as
    // four strips around the list's rectangle.
    const int w = m_nMargin / 3;
    CRect outer = list;
    outer.InflateRect(w, w);
    const COLORREF c = KitColour(kWarningColour);
    dc.FillSolidRect(CRect(outer.left, outer.top, outer.right, list.top), c);
    dc.FillSolidRect(CRect(outer.left, list.bottom, outer.right, outer.bottom), c);
    dc.FillSolidRect(CRect(outer.left, list.top, list.left, list.bottom), c);
    dc.FillSolidRect(CRect(list.right, list.top, outer.right, list.bottom), c);
}

BOOL CSMSNotifyCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_PROVIDER && HIWORD(wParam) == CBN_SELCHANGE) {
        // Repainting updates the warning frame for the new choice before the panel is told.
        Invalidate();
        NotifyPanel();
        return TRUE;
    }
    return CTimerNotifyCtrl::OnCommand(wParam, lParam);
}

LRESULT CSMSNotifyCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMBO_FOCUS_CHANGED) {
        // Filling waits until this row's provider list itself gets the focus; every focus report,
        // used or not, is answered with 0.
        if (wParam == COMBO_FOCUS_GAINED && lParam == HandleToLParam(m_provider.GetSafeHwnd()))
            FillProviders();
        return 0;
    }
    return CTimerNotifyCtrl::WindowProc(msg, wParam, lParam);
}
