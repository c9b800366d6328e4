#include "platform/system/Dialog.h"
#include "platform/system/Accessible.h"
#include "platform/system/LoopOwner.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <QEventLoop>
#include <QFontMetrics>
#include <QScreen>

namespace {

DialogHook g_dialogHook;

// Rounds half away from zero.
int RoundToPixel(double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); }

constexpr double kBaseX = 6;  // average character width of the classic dialog font
constexpr double kBaseY = 13; // its height
constexpr int kDialogFontPixels = 11;

QFont DialogFont()
{
    QFont f = QApplication::font();
    f.setPixelSize(kDialogFontPixels);
    return f;
}

// The dialog font's base units: its mean letter width (of the 52 letters,
// as measured, not rounded to whole pixels) and its line height, never below
// the classic 6 x 13. A font whose letters are wider than the classic one's
// widens the dialog by as much, so the templates' texts keep their room; a
// mean rounded down to whole pixels would take that room away from them.
QSizeF BaseUnits()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {kBaseX, kBaseY};
    static const QSizeF units = [] {
        const QFontMetricsF fm(DialogFont());
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        return QSizeF(std::max(kBaseX, fm.horizontalAdvance(letters) / letters.size()),
                      std::max(kBaseY, std::ceil(fm.height())));
    }();
    return units;
}

} // namespace

DialogHook SetDialogHook(DialogHook hook)
{
    DialogHook old = std::move(g_dialogHook);
    g_dialogHook = std::move(hook);
    return old;
}

CDialog::CDialog(const DialogTemplate* tmpl, CWnd* parent) : m_template(tmpl), m_parentWnd(parent) {}

CDialog::~CDialog()
{
    if (m_loop)
        m_loop->quit();
}

void CDialog::MapDialogRect(CRect* rect)
{
    if (!rect)
        return;
    const QSizeF base = BaseUnits();
    rect->left = RoundToPixel(rect->left * base.width() / 4);
    rect->right = RoundToPixel(rect->right * base.width() / 4);
    rect->top = RoundToPixel(rect->top * base.height() / 8);
    rect->bottom = RoundToPixel(rect->bottom * base.height() / 8);
}

CRect CDialog::DialogToPixels(int x, int y, int cx, int cy)
{
    CRect r(x, y, x + cx, y + cy);
    MapDialogRect(&r);
    return r;
}

std::unique_ptr<CWnd> CDialog::MakeControl(const DialogItem& item)
{
    (void)item;
    return nullptr;
}

BOOL CDialog::Build(CWnd* parent, bool modal)
{
    (void)modal;
    if (!m_template)
        return FALSE;
    m_controls.clear();
    const CRect client = DialogToPixels(0, 0, m_template->cx, m_template->cy);
    // Centred over the owner, else on the screen.
    QRect area;
    if (parent && parent->window()->isVisible())
        area = parent->window()->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    CRect place(0, 0, client.Width(), client.Height());
    if (area.isValid())
        place.OffsetRect(area.center().x() - client.Width() / 2, area.center().y() - client.Height() / 2);

    setFont(DialogFont());
    if (!CreateEx(0, QString::fromUtf8(m_template->caption ? m_template->caption : ""),
                  WS_POPUP | WS_CAPTION | WS_SYSMENU, place, parent))
        return FALSE;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // A field is named by the text in front of it in the template, the
    // label a reader of the dialog sees before it, as that text reads when
    // the dialog fills it in.
    CStatic* label = nullptr;
    for (const DialogItem& item : m_template->items) {
        const CRect r = DialogToPixels(item.x, item.y, item.cx, item.cy);
        const QString text = QString::fromUtf8(item.text ? item.text : "");
        const UINT id = static_cast<UINT>(item.id);
        const DWORD base = WS_CHILD | WS_VISIBLE | item.style;
        std::unique_ptr<CWnd> made = MakeControl(item);
        CWnd* raw = made.get();
        BOOL ok = FALSE;
        switch (item.kind) {
        case DialogItem::LText:
        case DialogItem::CText:
        case DialogItem::RText:
        case DialogItem::Picture: {
            const DWORD ss = item.kind == DialogItem::CText     ? SS_CENTER
                             : item.kind == DialogItem::RText   ? SS_RIGHT
                             : item.kind == DialogItem::Picture ? SS_BITMAP
                                                                : SS_LEFT;
            if (!made)
                made = std::make_unique<CStatic>();
            if (auto* s = qobject_cast<CStatic*>(made.get()))
                ok = s->Create(text, base | ss, r, this, id);
            break;
        }
        case DialogItem::EditText:
            if (!made)
                made = std::make_unique<CEdit>();
            if (auto* e = qobject_cast<CEdit*>(made.get())) {
                ok = e->Create(base | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, r, this, id);
                if (ok)
                    e->SetWindowText(text);
            }
            break;
        case DialogItem::MultiLineText:
            if (!made)
                made = std::make_unique<CMultiLineEdit>();
            if (auto* e = qobject_cast<CMultiLineEdit*>(made.get())) {
                ok = e->Create(base | WS_TABSTOP | WS_BORDER | ES_MULTILINE, r, this, id);
                if (ok)
                    e->SetWindowText(text);
            }
            break;
        case DialogItem::PushButton:
        case DialogItem::DefPushButton:
        case DialogItem::CheckBox:
        case DialogItem::RadioButton:
        case DialogItem::GroupBox: {
            const DWORD bs = item.kind == DialogItem::DefPushButton ? BS_DEFPUSHBUTTON | WS_TABSTOP
                             : item.kind == DialogItem::CheckBox    ? BS_AUTOCHECKBOX | WS_TABSTOP
                             : item.kind == DialogItem::RadioButton ? BS_AUTORADIOBUTTON
                             : item.kind == DialogItem::GroupBox    ? BS_GROUPBOX
                                                                    : BS_PUSHBUTTON | WS_TABSTOP;
            if (!made)
                made = std::make_unique<CButton>();
            if (auto* b = qobject_cast<CButton*>(made.get()))
                ok = b->Create(text, base | bs, r, this, id);
            break;
        }
        case DialogItem::ComboBox:
            if (!made)
                made = std::make_unique<CComboBox>();
            if (auto* c = qobject_cast<CComboBox*>(made.get())) {
                const DWORD kind = (item.style & 0x3) ? 0 : CBS_DROPDOWNLIST;
                ok = c->Create(base | WS_TABSTOP | WS_VSCROLL | kind, r, this, id);
            }
            break;
        case DialogItem::ScrollBar:
            if (!made)
                made = std::make_unique<CScrollBar>();
            if (auto* s = qobject_cast<CScrollBar*>(made.get()))
                ok = s->Create(base, r, this, id);
            break;
        case DialogItem::UpDown:
            if (!made)
                made = std::make_unique<CSpinButtonCtrl>();
            if (auto* spin = qobject_cast<CSpinButtonCtrl*>(made.get())) {
                ok = spin->Create(base, r, this, id);
                if (ok && (item.style & UDS_AUTOBUDDY) && !m_controls.empty())
                    spin->SetBuddy(m_controls.back().get());
            }
            break;
        case DialogItem::Custom:
            if (!made)
                made = std::make_unique<CWnd>();
            break;
        }
        if (!ok && made && !made->GetSafeHwnd()) {
            // Anything else is a plain child window in the template's place.
            if ((raw && made.get() == raw) || item.kind == DialogItem::Custom)
                ok = made->Create(text, base, r, this, id);
        }
        if (!ok)
            return FALSE;
        switch (item.kind) {
        case DialogItem::LText:
        case DialogItem::CText:
        case DialogItem::RText: label = qobject_cast<CStatic*>(made.get()); break;
        case DialogItem::EditText:
        case DialogItem::MultiLineText:
        case DialogItem::ComboBox:
            if (label)
                label->SetLabelledField(made.get());
            label = nullptr;
            break;
        case DialogItem::UpDown: break; // the spin belongs to the field before it
        default: label = nullptr; break;
        }
        m_controls.push_back(std::move(made));
    }
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    if (CWnd::GetCapture())
        ReleaseCapture();
    m_ended = false;
    m_result = IDCANCEL;
    if (!Build(m_parentWnd, true)) {
        DestroyWindow();
        return -1;
    }
    QPointer<CDialog> guard(this);
    if (OnInitDialog()) {
        for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
            if ((c->GetStyle() & WS_TABSTOP) && c->IsWindowEnabled() && !c->isHidden()) {
                GotoDlgCtrl(c); // an edit starts with its text selected, so typing replaces it
                break;
            }
    }
    if (!guard)
        return IDCANCEL;
    FixSizeUnlessResizable();
    if (!m_ended) {
        if (g_dialogHook) {
            g_dialogHook(*this);
        } else {
            setWindowModality(Qt::ApplicationModal);
            ShowWindow(SW_SHOW);
            QEventLoop loop;
            m_loop = &loop;
            m_running = true;
            // The dialog's window ends with its owner's (a sheet or window
            // closed while it is up): the run ends as cancelled.
            const CLoopOwnerWatch window(this, [&loop] { loop.quit(); });
            const CModalLoopScope listed([this] { EndDialog(IDCANCEL); });
            if (!m_ended)
                loop.exec(QEventLoop::DialogExec);
            if (!guard)
                return IDCANCEL;
            m_running = false;
            m_loop = nullptr;
        }
    }
    if (!guard)
        return IDCANCEL;
    const int result = m_ended ? m_result : IDCANCEL;
    DestroyWindow();
    return result;
}

INT_PTR CDialog::DoModalFor(CWnd* subject)
{
    // The subject may also end before the loop runs, under a box or a file
    // dialog of OnInitDialog: the dialog then ends without being shown.
    const CLoopOwnerWatch watch(subject, [this] { EndDialog(IDCANCEL); });
    if (!watch)
        return IDCANCEL;
    return DoModal();
}

BOOL CDialog::CreateModeless(CWnd* parent)
{
    m_ended = false;
    if (!Build(parent ? parent : m_parentWnd, false)) {
        DestroyWindow();
        return FALSE;
    }
    OnInitDialog();
    FixSizeUnlessResizable();
    return TRUE;
}

void CDialog::FixSizeUnlessResizable()
{
    if (!m_bResizable && IsWindow())
        setFixedSize(size());
}

void CDialog::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    if (m_loop)
        m_loop->quit();
    else if (!m_running)
        ShowWindow(SW_HIDE);
    // A file dialog, box or menu opened over this one ends too: its answer
    // would go to a dialog that is over.
    emit dialogEnded();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnClose() { SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
    }
}

CWnd* CDialog::DefaultButton() const
{
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        if (auto* b = qobject_cast<CButton*>(c); b && b->GetButtonStyle() == BS_DEFPUSHBUTTON)
            return b;
    return nullptr;
}

namespace {

// The control after `from` (before it when `previous`) in the group of
// controls that `from` belongs to (`ControlGroupOf`), taken round. Controls
// that are hidden or disabled or never take the focus (labels, group boxes)
// are passed over; nullptr when no other control of the group can take it.
CWnd* NextInGroup(CWnd* from, bool previous)
{
    const std::vector<CWnd*> group = ControlGroupOf(from);
    const auto at = std::find(group.begin(), group.end(), from);
    if (at == group.end())
        return nullptr;
    const size_t n = group.size();
    const size_t i = static_cast<size_t>(at - group.begin());
    for (size_t step = 1; step < n; ++step) {
        CWnd* w = group[previous ? (i + n - step) % n : (i + step) % n];
        const QWidget* target = w->focusProxy() ? w->focusProxy() : w;
        if (w->IsWindowVisible() && w->IsWindowEnabled() && target->focusPolicy() != Qt::NoFocus)
            return w;
    }
    return nullptr;
}

} // namespace

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN || QApplication::activePopupWidget())
        return FALSE;
    // The arrow keys on a button move the focus through its group, and an
    // automatic radio button they reach is chosen: the radio buttons after
    // a group's first have no tab stop, and are reached this way.
    const bool previous = msg->wParam == VK_UP || msg->wParam == VK_LEFT;
    if (previous || msg->wParam == VK_DOWN || msg->wParam == VK_RIGHT) {
        auto* button = qobject_cast<CButton*>(GetFocus());
        if (!button || button->GetParent() != this)
            return FALSE;
        if (CWnd* next = NextInGroup(button, previous)) {
            next->SetFocus();
            if (auto* radio = qobject_cast<CButton*>(next);
                radio && radio->GetButtonStyle() == BS_AUTORADIOBUTTON && radio->GetCheck() != BST_CHECKED)
                radio->Click();
        }
        return TRUE;
    }
    if (msg->wParam == VK_ESCAPE) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    }
    if (msg->wParam == VK_RETURN) {
        CWnd* focus = GetFocus();
        if (qobject_cast<CMultiLineEdit*>(focus) && (focus->GetStyle() & ES_WANTRETURN))
            return FALSE;
        if (auto* b = qobject_cast<CButton*>(focus);
            b && (b->GetButtonStyle() == BS_PUSHBUTTON || b->GetButtonStyle() == BS_DEFPUSHBUTTON)) {
            b->Click();
            return TRUE;
        }
        CWnd* def = DefaultButton();
        if (def && !def->IsWindowEnabled())
            return TRUE;
        const int id = def ? def->GetDlgCtrlID() : IDOK;
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED),
                    def ? HandleToLParam(def->GetSafeHwnd()) : 0);
        return TRUE;
    }
    return FALSE;
}

BOOL CDialog::UpdateData(BOOL save)
{
    DoDataExchange(save != FALSE);
    return TRUE;
}

void CDialog::SetDlgItemText(int id, const QString& text)
{
    if (CWnd* c = GetDlgItem(id))
        c->SetWindowText(text);
}

QString CDialog::GetDlgItemText(int id) const
{
    CWnd* c = GetDlgItem(id);
    return c ? c->GetWindowText() : QString();
}

void CDialog::SetDlgItemInt(int id, int value, BOOL isSigned)
{
    SetDlgItemText(id, isSigned ? QString::number(value) : QString::number(static_cast<unsigned>(value)));
}

int CDialog::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    bool ok = false;
    const QString t = GetDlgItemText(id).trimmed();
    const int v = isSigned ? t.toInt(&ok) : static_cast<int>(t.toUInt(&ok));
    if (translated)
        *translated = ok;
    return ok ? v : 0;
}

void CDialog::CheckDlgButton(int id, int check)
{
    if (auto* b = GetDlgItemAs<CButton>(id))
        b->SetCheck(check);
}

int CDialog::IsDlgButtonChecked(int id) const
{
    auto* b = GetDlgItemAs<CButton>(id);
    return b ? b->GetCheck() : BST_UNCHECKED;
}

void CDialog::CheckRadioButton(int firstId, int lastId, int checkId)
{
    for (int id = firstId; id <= lastId; ++id)
        CheckDlgButton(id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (!control)
        return;
    control->SetFocus();
    if (auto* e = qobject_cast<CEdit*>(control))
        e->SetSel(0, -1);
}

void CDialog::DDX_Text(bool save, int id, QString& value)
{
    if (save)
        value = GetDlgItemText(id);
    else
        SetDlgItemText(id, value);
}

void CDialog::DDX_Text(bool save, int id, int& value)
{
    if (save)
        value = GetDlgItemInt(id);
    else
        SetDlgItemInt(id, value);
}

void CDialog::DDX_Check(bool save, int id, int& value)
{
    if (save)
        value = IsDlgButtonChecked(id);
    else
        CheckDlgButton(id, value);
}
