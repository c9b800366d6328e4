#include "platform/system/Button.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

CButton::CButton() = default;

BOOL CButton::Create(const QString& caption, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(caption, style, rect, parent, id);
}

int CButton::OnCreate(LPCREATESTRUCT cs)
{
    const DWORD kind = cs->style & BS_TYPEMASK;
    switch (kind) {
    case BS_GROUPBOX:
        m_group = new QGroupBox(cs->name);
        HostWidget(m_group);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        return 0;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new QCheckBox(cs->name);
        box->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
        m_button = box;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(cs->name);
        radio->setAutoExclusive(false);
        m_button = radio;
        break;
    }
    default: {
        auto* push = new QPushButton(cs->name);
        push->setDefault(kind == BS_DEFPUSHBUTTON);
        push->setAutoDefault(false);
        m_button = push;
        break;
    }
    }
    m_button->setFocusPolicy((cs->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    HostWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, [this] { OnClicked(); });
    return 0;
}

void CButton::OnClicked()
{
    const DWORD kind = GetButtonStyle();
    if (kind == BS_CHECKBOX || kind == BS_3STATE || kind == BS_RADIOBUTTON) {
        // The plain kinds leave their state to the owner.
        m_button->blockSignals(true);
        m_button->toggle();
        m_button->blockSignals(false);
    } else if (kind == BS_AUTORADIOBUTTON) {
        SetCheck(BST_CHECKED);
        // Clear the other automatic radio buttons of the group: from the
        // group's first window up to the next window with WS_GROUP.
        CWnd* start = this;
        while (!(start->GetStyle() & WS_GROUP)) {
            CWnd* prev = start->GetWindow(GW_HWNDPREV);
            if (!prev)
                break;
            start = prev;
        }
        for (CWnd* w = start; w; w = w->GetWindow(GW_HWNDNEXT)) {
            if (w != start && (w->GetStyle() & WS_GROUP))
                break;
            auto* b = qobject_cast<CButton*>(w);
            if (b && b != this && b->GetButtonStyle() == BS_AUTORADIOBUTTON)
                b->SetCheck(BST_UNCHECKED);
        }
    }
    NotifyParent(BN_CLICKED);
}

int CButton::GetCheck() const
{
    auto* box = qobject_cast<QCheckBox*>(m_button);
    if (box)
        return box->checkState() == Qt::Checked            ? BST_CHECKED
               : box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                           : BST_UNCHECKED;
    return m_button && m_button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int check)
{
    if (!m_button)
        return;
    m_button->blockSignals(true);
    if (auto* box = qobject_cast<QCheckBox*>(m_button))
        box->setCheckState(check == BST_CHECKED         ? Qt::Checked
                           : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                        : Qt::Unchecked);
    else if (m_button->isCheckable())
        m_button->setChecked(check == BST_CHECKED);
    m_button->blockSignals(false);
}

void CButton::SetWindowText(const QString& text)
{
    CWnd::SetWindowText(text);
    if (m_button)
        m_button->setText(text);
    if (m_group)
        m_group->setTitle(text);
}

QString CButton::GetWindowText() const { return CWnd::GetWindowText(); }

void CButton::Click()
{
    if (m_button)
        m_button->click();
}
