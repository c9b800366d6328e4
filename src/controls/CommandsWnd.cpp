/*
 * A command strip window holding entries: buttons, rich-edit fields, check boxes and labels that
 * the strip paints itself. Each entry creates its control as a child of the strip and owns it,
 * recording its natural width and height. AddEntry appends an entry and keeps the running width
 * and the last stretch flag. RecalcLayout, run on every resize, turns the entries into
 * CCommandSlot values, lays them out with CommandsLayout and moves the controls. OnPaint draws the
 * background, the labels and the disabled fields. Commands from the controls go on to the parent
 * as coming from the strip.
 */
#include "controls/CommandsWnd.h"

#include "controls/CommandsLayout.h"
#include "controls/KestrumLink.h"
#include "controls/KestrumWnd.h"
#include "controls/ControlHost.h"
#include "controls/RichEditCtrl.h"
#include "controls/StandardButton.h"
#include "controls/ToolTipCtrl.h"
#include "controls/ControlLogic.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "platform/drawing/Gdi.h"
#include "platform/system/Accessible.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

CCommandsWndEntry::CCommandsWndEntry(CWnd* parent, int kind, int commandId, const QString& text, int stretch)
    : m_nKind(kind), m_strText(text), m_bStretch(stretch), m_nCommandId(commandId)
{
    // Buttons are 74 pixels wide and fields 90, and a check box takes its text's size; any other
    // kind is a label with no control, measured from its text.
    switch (kind) {
    case Button: {
        auto button = std::make_unique<CStandardButton>();
        button->Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 74, 20), parent, commandId);
        m_nWidth = 74;
        m_pControl = std::move(button);
        break;
    }
    case Edit: {
        auto edit = std::make_unique<CCustomRichEditCtrl>();
        edit->Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 90, 20), parent, commandId);
        edit->SetWindowText(text);
        m_nWidth = 90;
        m_pControl = std::move(edit);
        break;
    }
    case CheckBox: {
        auto box = std::make_unique<CStandardCheckBox>();
        box->Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 20, 20), parent, commandId);
        box->SizeToText(-1, nullptr, 0);
        const CRect r = box->GetClientRect();
        m_nWidth = r.Width();
        m_nHeight = r.Height();
        m_pControl = std::move(box);
        break;
    }
    default:
        m_nCommandId = commandId;
        MeasureLabel();
        break;
    }
}

CCommandsWndEntry::~CCommandsWndEntry()
{
    // The control window is destroyed before the unique_ptr deletes the object.
    if (m_pControl && m_pControl->IsWindow())
        m_pControl->DestroyWindow();
}

void CCommandsWndEntry::MeasureLabel()
{
    m_nWidth = QFontMetrics(g_fontLabel.GetQFont()).horizontalAdvance(m_strText);
    m_nHeight = 20;
}

void CCommandsWndEntry::SetDisabled(int disabled)
{
    m_bDisabled = disabled;
    if (!m_pControl)
        return;
    // Only a field is hidden when disabled; other controls stay in place, greyed. Focus is moved
    // to the current tool window or the strip first, so it does not stay on a hidden control.
    if (m_nKind == Edit) {
        if (disabled) {
            CWnd* focus = CWnd::GetFocus();
            if (focus && (focus == m_pControl.get() || m_pControl->IsChild(focus))) {
                CWnd* target = ControlHost().GetCurrentToolWindow();
                if (!target)
                    target = m_pControl->GetParent();
                if (target)
                    target->SetFocus();
            }
            m_pControl->ShowWindow(SW_HIDE);
        } else {
            m_pControl->ShowWindow(SW_SHOWNA);
        }
    }
    m_pControl->EnableWindow(!disabled);
}

void CCommandsWndEntry::SetText(const QString& text)
{
    m_strText = text;
    // A label has no control; its new width reaches the layout through Slots() at the next
    // RecalcLayout.
    if (m_nKind == Label) {
        MeasureLabel();
        return;
    }
    if (m_pControl && m_pControl->GetWindowText() != text)
        m_pControl->SetWindowText(text);
}

// Caption keys and links always answer true, but a standard button does only when its direct
// parent is a command strip.
bool IsClickedBySpace(const QWidget* control)
{
    if (!control)
        return false;
    if (qobject_cast<const CPanelCaptionKey*>(control) || qobject_cast<const CKestrumLink*>(control))
        return true;
    return qobject_cast<const CStandardButton*>(control) &&
           qobject_cast<const CCommandsWnd*>(control->parentWidget());
}

// ---- the strip ----------------------------------------------------------------------

CCommandsWnd::CCommandsWnd() = default;

CCommandsWnd::~CCommandsWnd()
{
    // Entries and their controls go before the strip's own window.
    RemoveAll();
    if (IsWindow())
        DestroyWindow();
}

BOOL CCommandsWnd::Create(const CRect& rect, CWnd* parent)
{
    return CWnd::Create(QStringLiteral("Commands"), WS_CHILD | WS_VISIBLE, rect, parent, 1);
}

int CCommandsWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Clipping the children keeps the background fill in OnPaint from painting over the controls.
    ModifyStyle(0, WS_CLIPCHILDREN);
    return 0;
}

void CCommandsWnd::OnDestroy()
{
    RemoveAll();
    CWnd::OnDestroy();
}

CCommandsWndEntry* CCommandsWnd::AddEntry(int kind, int commandId, const QString& text, int stretch)
{
    auto entry = std::make_unique<CCommandsWndEntry>(this, kind, commandId, text, stretch);
    // A field is named by the label entry in front of it.
    if (kind == CCommandsWndEntry::Edit && entry->m_pControl && !m_entries.empty() &&
        m_entries.back()->m_nKind == CCommandsWndEntry::Label)
        SetFieldName(entry->m_pControl.get(), m_entries.back()->m_strText);
    if (!m_entries.empty())
        m_nTotalWidth += 5;
    m_nTotalWidth += entry->m_nWidth;
    // The strip keeps the stretch flag of the last added entry, which decides whether rows start
    // at the left or are centred.
    m_bStretch = stretch;
    m_entries.push_back(std::move(entry));
    return m_entries.back().get();
}

CCommandsWndEntry* CCommandsWnd::FindEntry(int commandId) const
{
    for (const auto& e : m_entries)
        if (e->m_nCommandId == commandId)
            return e.get();
    return nullptr;
}

void CCommandsWnd::RemoveAll()
{
    m_entries.clear();
    m_nTotalWidth = 0;
    m_bStretch = 0;
}

void CCommandsWnd::ShowCopiedTip(const QString& text)
{
    CCommandsWndEntry* copy = FindEntry(1003);
    // With no entry of command id 1003, or no control on it, no tip is shown.
    if (!copy || !copy->m_pControl)
        return;
    if (CCustomToolTipCtrl* tip = ControlHost().GetTrackingToolTip())
        tip->ShowTip(copy->m_pControl.get(), QStringLiteral("Copied to clipboard"), text, CCustomToolTipCtrl::IconInfo);
}

void CCommandsWnd::SetAutoScrollCheck(int checked)
{
    CCommandsWndEntry* e = FindEntry(997);
    // The kind is checked before the cast, since another entry may carry id 997.
    if (!e || e->m_nKind != CCommandsWndEntry::CheckBox || !e->m_pControl)
        return;
    static_cast<CStandardCheckBox*>(e->m_pControl.get())->SetCheck(checked);
    e->m_pControl->RedrawWindow();
}

std::vector<CCommandSlot> CCommandsWnd::Slots() const
{
    std::vector<CCommandSlot> out;
    for (const auto& e : m_entries)
        out.push_back({e->m_nWidth, e->m_nHeight, e->m_bStretch != 0, e->m_nKind == CCommandsWndEntry::Label});
    return out;
}

int CCommandsWnd::RowsForWidth(int width) const
{
    // An empty strip has no row starts but still counts as one row.
    return std::max<int>(1, static_cast<int>(CommandRowStarts(Slots(), width).size()));
}

void CCommandsWnd::FollowInTabOrder(QWidget* part)
{
    QWidget* last = part;
    for (const auto& e : m_entries) {
        QWidget* control = e->m_pControl.get();
        if (!control || !last)
            continue;
        QWidget::setTabOrder(last, control);
        // The next link starts from the control's focus proxy when it has one, since that widget
        // is the one that actually takes focus.
        last = control->focusProxy() ? control->focusProxy() : control;
    }
}

void CCommandsWnd::RecalcLayout()
{
    if (m_entries.empty())
        return;
    const CRect client = GetClientRect();
    // Several rows are used only when the width needs them and the height holds at least two;
    // otherwise every entry is squeezed into one row over the whole client height.
    const int rows = std::min(RowsForWidth(client.Width()), client.Height() / kRowHeight);
    const std::vector<CRect> rects = rows > 1
                                         ? LayoutCommandRows(Slots(), client.Width(), kRowHeight, m_bStretch != 0)
                                         : LayoutCommandSlots(Slots(), client.Width(), client.Height(), m_bStretch != 0);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        CCommandsWndEntry& e = *m_entries[i];
        e.m_rect = rects[i];
        if (e.m_pControl) {
            UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
            // A disabled field is moved without being shown, so it stays hidden.
            if (!(e.m_nKind == CCommandsWndEntry::Edit && e.m_bDisabled))
                flags |= SWP_SHOWWINDOW;
            e.m_pControl->SetWindowPos(nullptr, e.m_rect.left, e.m_rect.top, e.m_rect.Width(), e.m_rect.Height(),
                                       flags);
        }
    }
    Invalidate();
}

void CCommandsWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void CCommandsWnd::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    if (!p)
        return;
    // Colour 57 fills the background, the same colour the strip reports for WM_QUERY_BACKGROUND.
    p->fillRect(GetClientRect().ToQRect(), KitQColor(57));
    const QFontMetrics fm(g_fontLabel.GetQFont());
    for (const auto& e : m_entries) {
        if (e->m_nKind == CCommandsWndEntry::Label) {
            p->setFont(g_fontLabel.GetQFont());
            p->setPen(KitQColor(e->m_bDisabled ? 59 : 58));
            p->drawText(e->m_rect.ToQRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        ElideToFit(fm, e->m_strText, e->m_rect.Width()));
        } else if (e->m_nKind == CCommandsWndEntry::Edit && e->m_bDisabled && e->m_pControl) {
            // A disabled field's hidden control is drawn as a plain box at its geometry.
            const CRect r(e->m_pControl->geometry());
            p->fillRect(r.ToQRect(), KitQColor(60));
            p->setPen(KitQColor(61));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.left, r.top, r.Width() - 1, r.Height() - 1);
        }
    }
}

BOOL CCommandsWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CWnd::OnCommand(wParam, lParam);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, LOWORD(wParam), HandleToLParam(GetSafeHwnd()));
    return TRUE;
}

LRESULT CCommandsWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // wParam points to a COLORREF that receives the strip's background colour; a return of 1 means
    // it was filled.
    if (msg == WM_QUERY_BACKGROUND && wParam) {
        *reinterpret_cast<COLORREF*>(wParam) = KitColour(57);
        return 1;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}
