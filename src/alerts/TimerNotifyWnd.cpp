/*
 * A collapsible panel that shows and edits the notifiers (e-mail addresses and text-message
 * targets) of one timer at a time, and marks the Configure button with a warning while the SMTP
 * account is disabled or incomplete. SetNotifiers switches timers: DetachRows destroys the old row
 * windows, and AddEmailRow or AddTextRow makes one row per notifier group, with group and row
 * linked both ways through m_row and m_group. Edits in a row come back as WM_NOTIFY_ROW_CHANGED
 * and are copied into the group's element, and MarkModified then tells the timer. Creating a text
 * row and running the import dialog can both run a nested event loop, so AddTextRow and OnImport
 * check m_pTimer and the owner's window again afterwards and send notifiers to their own timer
 * without rows. WM_SHEETWND_CLOSED drops the pointers to a timer whose window closed.
 */
#include "alerts/TimerNotifyWnd.h"

#include "alerts/Gateways.h"
#include "alerts/NotifiersDlg.h"
#include "alerts/SmtpHostInfo.h"
#include "foundation/ColourTable.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "foundation/KestrumMessages.h"
#include "platform/drawing/Gdi.h"
#include "platform/framework/Frame.h"
#include "platform/system/HelpTopics.h"
#include "platform/system/LoopOwner.h"
#include "shell/SheetHost.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

constexpr int kButtonGap = 5;
// Serves as the left margin, as the space above the first row of buttons and as the space between
// the last row of buttons and the first notifier row.
constexpr int kButtonLeft = 10;
constexpr int kButtonHeight = 25;
constexpr int kButtonWidth = 80;
constexpr int kWideButtonWidth = 130;
constexpr int kBorder = 3;
constexpr int kWarningGap = 6;
// Colour-table entries of the panel.
constexpr int kWarningText = 41;
constexpr int kWarningBorder = 42;

} // namespace

// The first "%d" in kTitle takes the text count and the second takes the e-mail count, and then a
// prefix may be added, with "disabled" checked before "not configured". For example, (2, 3, true,
// true) gives "(Disabled!) " followed by the title with 2 and 3.
QString NotifyPanelCaption(int textCount, int emailCount, bool disabled, bool notConfigured)
{
    QString caption = QString::fromLatin1(CTimerNotifyWnd::kTitle);
    caption.replace(caption.indexOf(QLatin1String("%d")), 2, QString::number(textCount));
    caption.replace(caption.indexOf(QLatin1String("%d")), 2, QString::number(emailCount));
    if (disabled)
        return QStringLiteral("(Disabled!) ") + caption;
    if (notConfigured)
        return QStringLiteral("(Not Configured!) ") + caption;
    return caption;
}

CTimerNotifyWnd::CTimerNotifyWnd()
{
    SetTitle(QString::fromLatin1(kTitle));
    m_bCollapsible = 1;
}

CTimerNotifyWnd::~CTimerNotifyWnd()
{
    // Destroys the window only while a native window still exists.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CTimerNotifyWnd::CreatePanel(CWnd* parent, UINT id)
{
    // The 300 by 100 rectangle is only a starting size: Layout later sets the width it is given
    // and a height that depends on the rows.
    return Create(QString(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 300, 100), parent, id);
}

int CTimerNotifyWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CKestrumWnd::OnCreate(cs) == -1)
        return -1;
    struct Spec {
        CStandardButton* button;
        const char* text;
        UINT id;
        int width;
    } const specs[] = {
        // In the order they stand, which Tab follows.
        {&m_btnConfigure, "Configure...", IDC_CONFIGURE, kButtonWidth},
        {&m_btnImport, "Import...", IDC_IMPORT, kButtonWidth},
        {&m_btnExport, "Export...", IDC_EXPORT, kButtonWidth},
        {&m_btnAddEmail, "Add Email", IDC_ADD_EMAIL, kButtonWidth},
        {&m_btnAddText, "Add Text Message", IDC_ADD_TEXT, kWideButtonWidth},
    };
    for (const Spec& s : specs) {
        // If any button fails to create, creation stops and the panel is not made.
        if (!s.button->Create(QString::fromLatin1(s.text), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                              CRect(0, 0, s.width, kButtonHeight), this, s.id))
            return -1;
    }
    // Both subscriptions are removed in OnDestroy; the e-mail settings event arrives as
    // WM_EMAIL_SETTINGS_CHANGED and calls RefreshEmailStatus.
    if (CNotifyHub* hub = GetAppHub())
        hub->Subscribe(this, APP_EVENT_WINDOW_CLOSED);
    if (m_pEmailSettings)
        m_pEmailSettings->Hub().Subscribe(this, HUB_SOLE_EVENT);
    m_bNotConfigured = -1; // forces the first refresh
    // RefreshEmailStatus only sets the flags to 0 or 1, so the -1 above cannot match, and the
    // caption is built on this first call.
    RefreshEmailStatus();
    // The panel starts collapsed, so Layout hides the buttons until it is expanded.
    SetExpanded(0);
    return 0;
}

void CTimerNotifyWnd::OnDestroy()
{
    if (CNotifyHub* hub = GetAppHub())
        hub->Unsubscribe(this, APP_EVENT_WINDOW_CLOSED);
    if (m_pEmailSettings)
        m_pEmailSettings->Hub().Unsubscribe(this, HUB_SOLE_EVENT);
    DetachRows();
    m_pTimer = nullptr;
    CKestrumWnd::OnDestroy();
}

void CTimerNotifyWnd::RefreshEmailStatus()
{
    // Without a settings object, a default-built account is judged, and its IsComplete result
    // decides "not configured".
    const CSmtpHostInfo info = m_pEmailSettings ? m_pEmailSettings->HostInfo() : CSmtpHostInfo{};
    const int notConfigured = info.IsComplete() ? 0 : 1;
    const int disabled = info.m_disable ? 1 : 0;
    // The caption is rebuilt and the panel repainted only when one of the two flags actually
    // changed.
    if (notConfigured == m_bNotConfigured && disabled == m_bDisabled)
        return;
    m_bNotConfigured = notConfigured;
    m_bDisabled = disabled;
    UpdateCaption();
    RedrawWindow();
}

void CTimerNotifyWnd::UpdateCaption()
{
    // The caption is highlighted under the same condition that makes OnPaint draw the warning
    // frame.
    m_bHighlighted = (m_bDisabled || m_bNotConfigured) ? 1 : 0;
    m_strCaption = NotifyPanelCaption(m_nTextCount, m_nEmailCount, m_bDisabled, m_bNotConfigured);
    MeasureCaption();
    InvalidateRect(&m_rcCaption);
}

void CTimerNotifyWnd::Layout(int width)
{
    CKestrumWnd::Layout(width);
    // Example with caption height H: Configure sits at H+10, Import and Export at H+40, and the
    // Add buttons at H+70. The first row then starts at H+105.
    int y = GetCaptionHeight() + kButtonLeft;
    // Collapsed, the buttons and rows are hidden under the caption: Tab
    // passes them by.
    const int show = IsExpanded() ? SW_SHOWNA : SW_HIDE;
    // Each button is moved and then shown or hidden with the same flag, so all of them follow the
    // expanded state together.
    const auto place = [show](CStandardButton& b, int x, int top, int w) {
        b.MoveWindow(x, top, w, kButtonHeight);
        b.ShowWindow(show);
    };
    place(m_btnConfigure, kButtonLeft, y, kButtonWidth);
    y += kButtonHeight + kButtonGap;
    place(m_btnImport, kButtonLeft, y, kButtonWidth);
    place(m_btnExport, kButtonLeft + kButtonWidth + kButtonGap, y, kButtonWidth);
    y += kButtonHeight + kButtonGap;
    place(m_btnAddEmail, kButtonLeft, y, kButtonWidth);
    place(m_btnAddText, kButtonLeft + kButtonWidth + kButtonGap, y, kWideButtonWidth);
    y += kButtonHeight + kButtonLeft;
    if (CNotifierList* list = List()) {
        for (const auto& g : *list) {
            auto* row = dynamic_cast<CTimerNotifyCtrl*>(g->m_row);
            // Groups without a live row window are skipped, for example while their rows are
            // detached.
            if (!row || !row->GetSafeHwnd())
                continue;
            row->MoveWindow(0, y, width, row->GetClientRect().Height());
            // The row's Layout returns the height it needs for this width, and the second move
            // applies that height.
            const int h = row->Layout(width);
            row->MoveWindow(0, y, width, h);
            row->ShowWindow(show);
            // Moving down by h-1 makes each row overlap the next one by one pixel.
            y += h - 1;
        }
    }
    // When collapsed, the rows are ignored and the panel is only the caption height plus 2.
    const int height = IsExpanded() ? y + 2 : GetCaptionHeight() + 2;
    CRect r = GetWindowRect();
    // The window's current top-left corner is kept in parent coordinates; only its width and
    // height change.
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&r);
    MoveWindow(r.left, r.top, width, height);
}

// The parent bar is asked to lay out again, because the panel's height may have changed with its
// rows.
void CTimerNotifyWnd::ResizeAndNotify()
{
    Layout(GetClientRect().Width());
    if (CWnd* bar = GetParent()) {
        bar->SendMessage(WM_BAR_RECALC_LAYOUT, 0, 0);
        bar->RedrawWindow();
    }
}

void CTimerNotifyWnd::MarkModified()
{
    if (m_pTimer)
        m_pTimer->NotifiersModified();
}

void CTimerNotifyWnd::SetNotifiers(INotifierOwner* timer)
{
    // Calling this again with the timer already shown does not rebuild its rows.
    if (timer == m_pTimer)
        return;
    BeginUpdate();
    DetachRows();
    m_pTimer = timer;
    if (CNotifierList* list = List()) {
        // The group pointers are gathered first, so the loop does not hold list iterators while
        // rows are being created.
        std::vector<CNotifierGroup*> groups;
        for (const auto& g : *list)
            groups.push_back(g.get());
        for (CNotifierGroup* g : groups) {
            // A text row's gateway error dialog may let the panel move on
            // to another timer, whose rows are then shown.
            if (m_pTimer != timer)
                break;
            const CNotifierElement& el = g->m_element;
            // Passing the existing group links the new row to it instead of adding a new notifier;
            // layout is left to the caller.
            if (el.m_kind == CNotifierElement::Text)
                AddTextRow(false, el.m_provider, el.m_template, el.m_phone, g);
            else if (el.m_kind == CNotifierElement::Email)
                AddEmailRow(false, el.m_email, g);
        }
    }
    EndUpdate();
    UpdateCaption();
    RedrawWindow();
}

// With a group, the new row is linked to it. Without one, a new group holding the row is put at
// the front of the list, with the address as its element. Returns null when there is no list or
// window creation fails.
CEmailNotifyCtrl* CTimerNotifyWnd::AddEmailRow(bool layoutNow, const QString& address, CNotifierGroup* group)
{
    CNotifierList* list = List();
    if (!list)
        return nullptr;
    auto* row = new CEmailNotifyCtrl;
    BeginUpdate();
    if (!row->Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 40), this, 1)) {
        // Ending the update here keeps BeginUpdate and EndUpdate balanced on the failure path.
        EndUpdate();
        delete row;
        return nullptr;
    }
    row->SetAddress(address);
    if (group) {
        group->m_row = row;
        row->m_group = group;
    } else {
        group = list->insert(list->begin(), std::make_unique<CNotifierGroup>(row))->get();
        group->m_element.SetEmail(address);
    }
    ++m_nEmailCount;
    UpdateCaption();
    EndUpdate();
    if (layoutNow)
        ResizeAndNotify();
    return row;
}

CSMSNotifyCtrl* CTimerNotifyWnd::AddTextRow(bool layoutNow, const QString& provider, const QString& addressTemplate,
                                            const QString& phone, CNotifierGroup* group)
{
    CNotifierList* list = List();
    if (!list)
        return nullptr;
    // The first text row of the run loads the gateway files and may show
    // their error dialog: while it is up, the panel can move on to another
    // timer (one brought forward from its question), and this one can close.
    INotifierOwner* const owner = m_pTimer;
    // Watches the owner's window across Create, which for the first text row may run a nested loop
    // under the gateway error dialog.
    const CLoopOwnerWatch ownerAlive(owner->NotifierOwnerWnd());
    auto* row = new CSMSNotifyCtrl;
    BeginUpdate();
    if (!row->Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 70), this, 1)) {
        EndUpdate();
        delete row;
        return nullptr;
    }
    if (m_pTimer != owner || !ownerAlive) {
        // The row is not for the timer shown now: it goes, and a notifier
        // asked for here still goes to its own timer, shown when that one is.
        row->DestroyRowWindow();
        delete row;
        EndUpdate();
        // A passed group is already in its timer's list, so only a newly requested notifier is
        // added. The list was fetched before Create, while the owner was the shown timer.
        if (!group && ownerAlive) {
            CNotifierElement asked;
            asked.SetText(provider, addressTemplate, phone);
            PrependNotifier(*list, asked);
            owner->NotifiersModified();
        }
        return nullptr;
    }
    row->SetValues(provider, phone, addressTemplate);
    if (group) {
        group->m_row = row;
        row->m_group = group;
    } else {
        group = list->insert(list->begin(), std::make_unique<CNotifierGroup>(row))->get();
        group->m_element.SetText(provider, addressTemplate, phone);
    }
    ++m_nTextCount;
    UpdateCaption();
    EndUpdate();
    if (layoutNow)
        ResizeAndNotify();
    return row;
}

void CTimerNotifyWnd::OnAddEmail()
{
    if (CEmailNotifyCtrl* row = AddEmailRow(true, QString(), nullptr))
        row->Field().SetFocus();
    RedrawWindow();
    MarkModified();
}

void CTimerNotifyWnd::OnAddText()
{
    // A new text row starts with kSelectProvider as its provider and an empty template and phone
    // number.
    CSMSNotifyCtrl* row = AddTextRow(true, QString::fromLatin1(kSelectProvider), QString(), QString(), nullptr);
    if (!row)
        return; // not made, or made for a timer that the panel no longer shows
    row->Field().SetFocus();
    RedrawWindow();
    MarkModified();
}

void CTimerNotifyWnd::OnRowChanged(CTimerNotifyCtrl* row)
{
    // A row whose group link was cleared by RemoveRow is ignored, so late change notices from it
    // change nothing.
    CNotifierGroup* group = row ? row->m_group : nullptr;
    if (!group)
        return;
    if (auto* sms = dynamic_cast<CSMSNotifyCtrl*>(row)) {
        QString provider, tmpl, phone;
        sms->GetValues(provider, tmpl, phone);
        // Values are trimmed before they are stored, so the element never keeps surrounding
        // spaces.
        group->m_element.SetText(provider.trimmed(), tmpl.trimmed(), phone.trimmed());
    } else if (auto* email = dynamic_cast<CEmailNotifyCtrl*>(row)) {
        group->m_element.SetEmail(email->GetAddress().trimmed());
    }
    MarkModified();
}

void CTimerNotifyWnd::RemoveRow(CTimerNotifyCtrl* row)
{
    CNotifierList* list = List();
    if (!list || !row)
        return;
    // The row is only removed when its group is in the shown list and still points back to this
    // same row.
    const auto at = std::find_if(list->begin(), list->end(), [&](const auto& g) { return g.get() == row->m_group; });
    if (at == list->end() || (*at)->m_row != row)
        return;
    const size_t index = size_t(at - list->begin());
    CNotifierGroup* group = at->get();
    if (dynamic_cast<CSMSNotifyCtrl*>(row))
        --m_nTextCount;
    else
        --m_nEmailCount;

    // The row's own remove button is still in its handler: the window goes
    // after it has returned.
    group->m_row = nullptr;
    row->m_group = nullptr;
    row->ShowWindow(SW_HIDE);
    // The QPointer lets the zero-delay callback skip a row that was already deleted by then.
    QPointer<CTimerNotifyCtrl> later(row);
    QTimer::singleShot(0, this, [later] {
        if (later) {
            later->DestroyRowWindow();
            delete later.data();
        }
    });

    // With fewer than two groups, the row being removed is the only one, so focus goes to the
    // panel. Otherwise it goes to the next row, or to the previous row when the last one is
    // removed; for example, removing index 2 of 3 focuses index 1.
    if (list->size() < 2) {
        SetFocus();
    } else {
        const CNotifierGroup* next = index + 1 < list->size() ? (*list)[index + 1].get() : (*list)[index - 1].get();
        if (auto* r = dynamic_cast<CTimerNotifyCtrl*>(next->m_row))
            r->Field().SetFocus();
    }
    // The group is erased only after focus was moved, so index+1 and index-1 still point at its
    // neighbours.
    list->erase(list->begin() + std::ptrdiff_t(index));

    ResizeAndNotify();
    UpdateCaption();
    MarkModified();
}

void CTimerNotifyWnd::RemoveAllRows()
{
    if (CNotifierList* list = List())
        list->clear();
    m_nEmailCount = m_nTextCount = 0;
    UpdateCaption();
}

// Only the row windows are destroyed and unlinked; the groups stay in the list, so the timer keeps
// its notifiers.
void CTimerNotifyWnd::DetachRows()
{
    if (CNotifierList* list = List()) {
        for (const auto& g : *list) {
            if (g->m_row) {
                g->m_row->DestroyRowWindow();
                delete g->m_row;
                g->m_row = nullptr;
            }
        }
    }
    m_nEmailCount = m_nTextCount = 0;
}

void CTimerNotifyWnd::OnExport()
{
    CNotifiersDlg dlg(this);
    dlg.m_nMode = CNotifiersDlg::Export;
    dlg.m_strPath = m_strLastFile;
    if (CNotifierList* list = List())
        dlg.m_list.FillFromList(*list);
    // Ends as cancelled when the timer closes while the dialog is up.
    if (dlg.DoModalFor(m_pTimer ? m_pTimer->NotifierOwnerWnd() : nullptr) == IDOK)
        m_strLastFile = dlg.m_strPath;
}

namespace {
// Whether the list has a notifier for this address already.
bool ListHolds(const CNotifierList& list, const CNotifierElement& element)
{
    // Two notifiers count as duplicates when their elements compare equal, whatever rows they
    // have.
    return std::any_of(list.begin(), list.end(), [&](const auto& g) { return g->m_element == element; });
}
} // namespace

void CTimerNotifyWnd::OnImport()
{
    if (!List())
        return;
    CNotifiersDlg dlg(this);
    dlg.m_nMode = CNotifiersDlg::Import;
    dlg.m_strPath = m_strLastFile;
    // While the dialog runs, WindowProc clears this pointer if that timer's window closes; the
    // exchange below reads it and resets it in one step.
    m_pImportTarget = m_pTimer;
    // Ends as cancelled when the timer closes while the dialog is up.
    const INT_PTR result = dlg.DoModalFor(m_pTimer->NotifierOwnerWnd());
    INotifierOwner* const target = std::exchange(m_pImportTarget, nullptr);
    if (result != IDOK)
        return;
    // The path is remembered even when the timer closed, as long as the dialog ended with OK.
    m_strLastFile = dlg.m_strPath;
    if (!target) // the timer closed while the dialog ran
        return;
    CNotifierList collected;
    dlg.CollectChecked(collected);
    if (target != m_pTimer) {
        // The panel shows another timer by now (one that went off was
        // brought forward from its question): the notifiers still go to the
        // timer the dialog was opened for, which has no rows meanwhile.
        CNotifierList& list = target->Notifiers();
        if (dlg.m_nReplace)
            list.clear();
        for (const auto& c : collected) {
            if (ListHolds(list, c->m_element))
                continue;
            auto group = std::make_unique<CNotifierGroup>();
            group->m_element = c->m_element;
            // Each notifier goes to the front, so collected notifiers A then B end up as B, A.
            list.insert(list.begin(), std::move(group));
        }
        target->NotifiersModified();
        return;
    }
    if (dlg.m_nReplace)
        RemoveAllRows();
    // The first text row of the run may show the gateway files' error
    // dialog, under which the panel can move on to another timer or the
    // timer imported into can close.
    const CLoopOwnerWatch targetAlive(target->NotifierOwnerWnd());
    BeginUpdate();
    for (const auto& c : collected) {
        // Stops as soon as the imported-into timer's window is gone; the notifiers added before
        // then stay.
        if (!targetAlive)
            break;
        const CNotifierElement& el = c->m_element;
        if (target != m_pTimer) {
            // The rest still goes to the timer imported into, without rows.
            CNotifierList& list = target->Notifiers();
            if (!ListHolds(list, el)) {
                PrependNotifier(list, el);
                target->NotifiersModified();
            }
            continue;
        }
        // Skips elements the shown list already holds, including ones added earlier in this same
        // run.
        if (ListHolds(*List(), el))
            continue;
        if (el.m_kind == CNotifierElement::Text)
            AddTextRow(false, el.m_provider, el.m_template, el.m_phone, nullptr);
        else if (el.m_kind == CNotifierElement::Email)
            AddEmailRow(false, el.m_email, nullptr);
    }
    EndUpdate();
    if (target != m_pTimer)
        return; // the panel shows another timer, laid out for it already
    MarkModified();
    ResizeAndNotify();
}

void CTimerNotifyWnd::OnPaint()
{
    CPaintDC dc(this);
    EraseBelowCaption(&dc);
    DrawCaption(&dc);
    if (!m_bDisabled && !m_bNotConfigured)
        return;
    // The frame is built as four solid strips around Configure, widened by kBorder on each side; a
    // button from x 10 to 90 gets a frame from 7 to 93.
    CRect button = m_btnConfigure.GetWindowRect();
    ScreenToClient(&button);
    CRect outer = button;
    outer.InflateRect(kBorder, kBorder);
    const COLORREF c = KitColour(kWarningBorder);
    dc.FillSolidRect(CRect(outer.left, outer.top, outer.right, button.top), c);
    dc.FillSolidRect(CRect(outer.left, button.bottom, outer.right, outer.bottom), c);
    dc.FillSolidRect(CRect(outer.left, button.top, button.left, button.bottom), c);
    dc.FillSolidRect(CRect(button.right, button.top, outer.right, button.bottom), c);
    dc.SelectObject(&g_fontLabel);
    dc.SetTextColor(KitColour(kWarningText));
    dc.SetBkMode(TRANSPARENT);
    // The warning text runs from kWarningGap right of the button to the panel's right edge,
    // centred on the button's height.
    CRect text(button.right + kWarningGap, button.top, GetClientRect().right, button.bottom);
    dc.DrawText(WarningText(), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

QString CTimerNotifyWnd::WarningText() const
{
    if (m_bDisabled)
        return QStringLiteral("Disabled!");
    if (m_bNotConfigured)
        return QStringLiteral("Configuration incomplete!");
    return {};
}

BOOL CTimerNotifyWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Add, Import and Export do nothing while no timer is shown, but still report the click as
    // handled.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_ADD_EMAIL:
            if (m_pTimer)
                OnAddEmail();
            return TRUE;
        case IDC_ADD_TEXT:
            if (m_pTimer)
                OnAddText();
            return TRUE;
        case IDC_IMPORT:
            if (m_pTimer)
                OnImport();
            return TRUE;
        case IDC_EXPORT:
            if (m_pTimer)
                OnExport();
            return TRUE;
        case IDC_CONFIGURE: emit configureRequested(); return TRUE;
        default: break;
        }
    }
    return CKestrumWnd::OnCommand(wParam, lParam);
}

LRESULT CTimerNotifyWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // The changed row arrives as a pointer packed into wParam.
    case WM_NOTIFY_ROW_CHANGED: OnRowChanged(reinterpret_cast<CTimerNotifyCtrl*>(wParam)); return 0;
    case WM_EMAIL_SETTINGS_CHANGED: RefreshEmailStatus(); return 0;
    case WM_SHEETWND_CLOSED:
        // lParam carries the window that closed; clearing the import target here is how OnImport
        // learns that its timer went away.
        if (m_pImportTarget && reinterpret_cast<LPARAM>(m_pImportTarget->NotifierOwnerWnd()) == lParam)
            m_pImportTarget = nullptr;
        // If the shown timer closed, its rows are destroyed and the panel shows no timer until
        // SetNotifiers is called again.
        if (m_pTimer && reinterpret_cast<LPARAM>(m_pTimer->NotifierOwnerWnd()) == lParam) {
            DetachRows();
            m_pTimer = nullptr;
            UpdateCaption();
        }
        return 0;
    case WM_COMMANDHELP: HelpTopics::ShowTopic(uint32_t(kHelpTopic)); return 1;
    // Answers a help hit test with the panel's topic ID.
    case WM_HELPHITTEST: return kHelpTopic;
    default: break;
    }
    return CKestrumWnd::WindowProc(msg, wParam, lParam);
}
